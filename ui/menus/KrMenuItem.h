#pragma once
// An item of the owner-drawn menus: an action that can show a picture of its menu's image list.

#include <QAction>

class TKrMenuItem : public QAction {
 public:
  explicit TKrMenuItem(const QString& ATexte, QObject* AParent = nullptr) : QAction(ATexte, AParent) {}

  bool MenuContextuel = false;
  // The item's picture in its menu's image list; -1 for none (the action's icon then serves).
  int ImageIndex = -1;
};
