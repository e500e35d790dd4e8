/*
 * Shows a styled context menu at a given point and returns once it has closed. Popup stores the
 * point and runs the menu through ExecuterPopup; showEvent, reached while the menu opens, uses
 * that point to keep it on the monitor. Sub-menus receive the same style when their action is
 * added or through AttacherItems, and give it back on destruction.
 */
#include "ui/menus/KrPopupMenu.h"

#include <QActionEvent>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "ui/menus/MenuUtilitaires.h"

namespace {

// Menu animation off for the life of the object, then back as it was.
class TAnimationMenuSuspendue {
 public:
  TAnimationMenuSuspendue() : FActive(QApplication::isEffectEnabled(Qt::UI_AnimateMenu)) {
    if (FActive) QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
  }
  ~TAnimationMenuSuspendue() {
    if (FActive) QApplication::setEffectEnabled(Qt::UI_AnimateMenu, true);
  }
  TAnimationMenuSuspendue(const TAnimationMenuSuspendue&) = delete;
  TAnimationMenuSuspendue& operator=(const TAnimationMenuSuspendue&) = delete;

 private:
  bool FActive;
};

}  // namespace

TKrPopupMenu::TKrPopupMenu(QWidget* AOwner)
    : QMenu(AOwner), FStyle(new TStyleMenu(*this, TGenreMenu::Popup, this)) {
  setStyle(FStyle);
}

TKrPopupMenu::~TKrPopupMenu() {
  // The sub-menus may outlive the menu; they go back to the application's style.
  for (QAction* a : actions())
    if (a->menu() != nullptr && a->menu()->style() == FStyle) a->menu()->setStyle(nullptr);
  // QWidget does not own its style, so the menu is detached before the style is deleted.
  setStyle(nullptr);
  delete FStyle;
}

void TKrPopupMenu::AttacherItems() {
  for (QAction* a : actions())
    if (a->menu() != nullptr) TMenuUtilitaires::Menu_SetItemEvent(a->menu(), FStyle);
}

QMenu* TKrPopupMenu::AjouterSousMenu(const QString& ATitre) {
  auto* sousMenu = new TKrSousMenu(ATitre, FStyle, this);
  addMenu(sousMenu);
  return sousMenu;
}

void TKrPopupMenu::Popup(int x, int y) {
  if (OnInitBeforePopup) OnInitBeforePopup(this);
  // Armed at each call so that showEvent corrects the position once per Popup.
  FPremiereMiseEnForme = true;
  update();
  // Declared outside the try block, so the animation comes back only after OnPopupClosed has run,
  // also when an exception passes through.
  const TAnimationMenuSuspendue animation;
  FEnAffichage = true;
  try {
    ExecuterPopup(QPoint(x, y));
  } catch (...) {
    FEnAffichage = false;
    if (OnPopupClosed) OnPopupClosed(this);
    throw;
  }
  FEnAffichage = false;
  if (OnPopupClosed) OnPopupClosed(this);
}

void TKrPopupMenu::ExecuterPopup(const QPoint& APoint) {
  FPointPopup = APoint;
  exec(APoint);
}

void TKrPopupMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
  QMenu::initStyleOption(option, action);
  // The style is told which action is concerned, since the option alone does not carry it.
  FStyle->NoterAction(this, action);
}

void TKrPopupMenu::showEvent(QShowEvent* event) {
  QMenu::showEvent(event);
  if (!PositionnementLikeBarMenu || !FPremiereMiseEnForme) return;
  FPremiereMiseEnForme = false;
  // Kept within the monitor of the point it opens at, as a menu bar's drop-down is.
  const QScreen* ecran = QGuiApplication::screenAt(FPointPopup);
  // The point lies on no screen: the position chosen by Qt stands.
  if (ecran == nullptr) return;
  const QRect moniteur = ecran->geometry();
  const int largeur = width();
  if (!isRightToLeft()) {
    // On a monitor from 0 to 1920, a menu 300 wide opened at x = 1700 would reach 2000, so it
    // moves to x = 1620.
    if (FPointPopup.x() + largeur > moniteur.left() + moniteur.width())
      move(moniteur.left() + moniteur.width() - largeur, FPointPopup.y());
  } else if (FPointPopup.x() - largeur < moniteur.left()) {
    // In right-to-left layouts the menu extends leftwards from the point, so the left edge is the
    // limit.
    move(moniteur.left(), FPointPopup.y());
  }
}

void TKrPopupMenu::actionEvent(QActionEvent* event) {
  QMenu::actionEvent(event);
  // An action that gets its sub-menu only after being added is not caught here and needs
  // AttacherItems.
  if (event->type() == QEvent::ActionAdded && event->action() != nullptr && event->action()->menu() != nullptr)
    TMenuUtilitaires::Menu_SetItemEvent(event->action()->menu(), FStyle);
}
