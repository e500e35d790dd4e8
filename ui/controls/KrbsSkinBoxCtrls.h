#pragma once
// Skinned wrapper controls with a box: the edit (its own context menu; back to the start of its
// text when it loses the focus), the password edit, the scroll box and the list box (our own
// skinned scroll bars).

#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>

#include "ui/controls/KrbsSkinControle.h"
#include "ui/menus/KrSkinMenu.h"

class TKrbsSkinEdit : public TKrbsSkinControle<QLineEdit> {
 public:
  explicit TKrbsSkinEdit(QWidget* AParent = nullptr) : TKrbsSkinEdit(QStringLiteral("edit"), AParent) {}

  // The context menu, owned by the edit (replacing the previous one): "Annuler", "Couper",
  // "Copier", "Coller", "Supprimer", "Sélectionner tout", each enabled as the edit's state allows.
  TKrSkinPopupMenu* CreerMenuContextuel();
  [[nodiscard]] TKrSkinPopupMenu* MenuContextuel() const { return FMenu; }

 protected:
  TKrbsSkinEdit(const QString& ANomObjet, QWidget* AParent);
  void paintEvent(QPaintEvent* AEvent) override;
  void focusOutEvent(QFocusEvent* AEvent) override;
  void contextMenuEvent(QContextMenuEvent* AEvent) override;

 private:
  QPointer<TKrSkinPopupMenu> FMenu;
};

class TKrbsSkinPasswordEdit : public TKrbsSkinEdit {
 public:
  explicit TKrbsSkinPasswordEdit(QWidget* AParent = nullptr);
};

// A scroll area whose background takes the scheme's lightest colour.
class TKrbsSkinScrollBox : public TKrbsSkinControle<QScrollArea> {
 public:
  explicit TKrbsSkinScrollBox(QWidget* AParent = nullptr);
  [[nodiscard]] TColor Color() const { return FColor; }
  void SetColor(TColor AColor);

 protected:
  void paintEvent(QPaintEvent* AEvent) override;

 private:
  TColor FColor = clWindow;
};

// A list whose background takes the scheme's lightest colour, then OnPostInitSkinData fires.
class TKrbsSkinListBox : public TKrbsSkinControle<QListWidget> {
 public:
  explicit TKrbsSkinListBox(QWidget* AParent = nullptr);
  [[nodiscard]] TColor Color() const { return FColor; }
  void SetColor(TColor AColor);

  TEventInitSkinData OnPostInitSkinData;

 protected:
  void paintEvent(QPaintEvent* AEvent) override;

 private:
  TColor FColor = clWindow;
};
