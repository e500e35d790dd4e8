#pragma once
// The owner-drawn main menu of the program's windows: a menu bar whose drop-downs are drawn by
// the program (side bar, gradient background, highlighted selection, separators, check marks,
// title rows) and can be made flat with rounded corners.

#include <QAction>
#include <QMenuBar>
#include <functional>

#include "ui/menus/StyleMenu.h"

// An item of the main menu.
class TKrMenuItem : public QAction {
 public:
  explicit TKrMenuItem(const QString& ATexte, QObject* AParent = nullptr) : QAction(ATexte, AParent) {}
  bool MenuContextuel = false;
};

class TKrMainMenu : public QMenuBar, public TProprietesMenu {
 public:
  // Called with true when one of the menu's drop-downs opens and with false when it closes.
  using TypeNotifyEnterLoop = std::function<void(bool AEntree)>;

  explicit TKrMainMenu(QWidget* AOwner = nullptr);
  ~TKrMainMenu() override;

  TColor BorderColor = 0;
  // The default handler switches menu animation off while a drop-down is open
  // (BasculerAnimationMenu); a window may put its own.
  TypeNotifyEnterLoop NotifyEnterLoop;

  // A drop-down drawn by the menu, added at the end of the bar.
  QMenu* AjouterMenu(const QString& ATitre);
  // Gives every drop-down (and sub-menu) the menu's drawing.
  void AttacherItems();
  // The default NotifyEnterLoop: on entering, menu animation is switched off when on; on
  // leaving, switched back on when it was.
  void BasculerAnimationMenu(bool AEntree);

  [[nodiscard]] TStyleMenu* StyleMenu() const { return FStyle; }

 protected:
  void actionEvent(QActionEvent* event) override;

 private:
  void Relier(QMenu* AMenu);
  void EntreeBoucleMenu();
  void SortieBoucleMenu();

  TStyleMenu* FStyle;
  bool FAnimationSuspendue = false;
};
