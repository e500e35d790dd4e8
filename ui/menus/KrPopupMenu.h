#pragma once
// The program's owner-drawn popup menu: rounded flat window, a picture column, title rows,
// gradient or flat backgrounds. Items are QActions; a separator is a separator action (or one
// whose text is "-"), a title row an action with nothing connected to its triggered signal and
// no sub-menu. Sub-menus (AjouterSousMenu, or any QMenu added) are drawn with the same
// properties.

#include <QMenu>
#include <QPoint>
#include <functional>

#include "ui/menus/StyleMenu.h"

class TKrPopupMenu : public QMenu, public TProprietesMenu {
 public:
  using TypeNotification = std::function<void(TKrPopupMenu* ASender)>;

  explicit TKrPopupMenu(QWidget* AOwner = nullptr);
  ~TKrPopupMenu() override;

  // The items are always drawn by the menu.
  [[nodiscard]] bool OwnerDraw() const { return true; }
  // The window stays within its monitor like a menu bar's drop-down.
  bool PositionnementLikeBarMenu = false;
  TypeNotification OnInitBeforePopup;
  TypeNotification OnPopupClosed;

  // Shows the menu at (x, y) in screen coordinates and returns when it has closed. Menu
  // animation is off while it shows (restored afterwards, also when showing fails); when
  // showing raises, OnPopupClosed still fires before the error passes on.
  virtual void Popup(int x, int y);
  // Gives the sub-menus the menu's drawing.
  void AttacherItems();
  // A sub-menu drawn with the menu's properties, added at the end.
  QMenu* AjouterSousMenu(const QString& ATitre);

  [[nodiscard]] TStyleMenu* StyleMenu() const { return FStyle; }
  // True while Popup shows the menu.
  [[nodiscard]] bool EnAffichage() const { return FEnAffichage; }

 protected:
  // Runs the menu (modal, as a context menu); tests replace it.
  virtual void ExecuterPopup(const QPoint& APoint);
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
  void showEvent(QShowEvent* event) override;
  void actionEvent(QActionEvent* event) override;

 private:
  TStyleMenu* FStyle;
  bool FEnAffichage = false;
  bool FPremiereMiseEnForme = false;
  QPoint FPointPopup;
};
