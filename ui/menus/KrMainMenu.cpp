/*
 * Sets up a menu bar whose drop-downs share one style object, and tells a handler when they open
 * and close. A drop-down is linked to the style and to the notifications when its action is added,
 * or later through AttacherItems. The default handler suspends the application's menu animation
 * between opening and closing. The style has to be detached from its users before it is deleted.
 */
#include "ui/menus/KrMainMenu.h"

#include <QActionEvent>
#include <QApplication>
#include <QPainter>

#include "ui/menus/MenuUtilitaires.h"

TKrMainMenu::TKrMainMenu(QWidget* AOwner)
    : QMenuBar(AOwner), FStyle(new TStyleMenu(*this, TGenreMenu::Principal, this)) {
  SeparatorHeight = 10;
  BarWidth = 26;
  Color = clWhite;
  SeparatorColor = 0x808080;
  SelectedBorderColor = clHighlight;
  SelectedColor = clHighlight;
  SelectedFontColor = clWhite;
  FontColor = clWhite;
  FlatMenu = false;
  NotifyEnterLoop = [this](bool AEntree) { BasculerAnimationMenu(AEntree); };
  // The own list: the check mark, 16 × 16, centred.
  QImage coche(16, 16, QImage::Format_ARGB32_Premultiplied);
  coche.fill(Qt::transparent);
  {
    QPainter p(&coche);
    p.drawImage(QPoint(1, 1), TMenuUtilitaires::ImageCoche(true));
  }
  // The first picture of the own list, hence the index 0 that DessinerCoche draws.
  FImagesPropres.Ajouter(coche);
  setStyle(FStyle);
}

TKrMainMenu::~TKrMainMenu() {
  // Drop-downs that are children of the bar are destroyed after this body, so they must let go of
  // FStyle first; one that was given another style keeps it.
  for (QAction* a : actions())
    if (a->menu() != nullptr && a->menu()->style() == FStyle) a->menu()->setStyle(nullptr);
  setStyle(nullptr);
  delete FStyle;
}

const TListeImages* TKrMainMenu::ListeImagesEnUsage() const {
  return FImages != nullptr ? FImages : &FImagesPropres;
}

void TKrMainMenu::DessinerCoche(QPainter& ACanvas, int x, int y, bool AActif) const {
  FImagesPropres.Dessiner(ACanvas, x, y, 0, AActif);
}

QMenu* TKrMainMenu::AjouterMenu(const QString& ATitre) {
  auto* menu = new TKrSousMenu(ATitre, FStyle, this);
  addMenu(menu);
  return menu;
}

void TKrMainMenu::AttacherItems() {
  for (QAction* a : actions())
    if (a->menu() != nullptr) Relier(a->menu());
}

void TKrMainMenu::Relier(QMenu* AMenu) {
  TMenuUtilitaires::Menu_SetItemEvent(AMenu, FStyle);
  // AttacherItems may link a menu that actionEvent has already linked; the unique connection keeps
  // each opening to one notification.
  connect(AMenu, &QMenu::aboutToShow, this, &TKrMainMenu::EntreeBoucleMenu, Qt::UniqueConnection);
  connect(AMenu, &QMenu::aboutToHide, this, &TKrMainMenu::SortieBoucleMenu, Qt::UniqueConnection);
}

void TKrMainMenu::EntreeBoucleMenu() {
  if (NotifyEnterLoop) NotifyEnterLoop(true);
}

void TKrMainMenu::SortieBoucleMenu() {
  if (NotifyEnterLoop) NotifyEnterLoop(false);
}

void TKrMainMenu::BasculerAnimationMenu(bool AEntree) {
  if (AEntree) {
    // The flag records that the animation was on and was switched off here. If it was already off,
    // the flag stays false and closing changes nothing.
    if (!FAnimationSuspendue && QApplication::isEffectEnabled(Qt::UI_AnimateMenu)) {
      QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
      FAnimationSuspendue = true;
    }
  } else if (FAnimationSuspendue) {
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, true);
    FAnimationSuspendue = false;
  }
}

void TKrMainMenu::actionEvent(QActionEvent* event) {
  QMenuBar::actionEvent(event);
  if (event->type() == QEvent::ActionAdded && event->action() != nullptr && event->action()->menu() != nullptr)
    Relier(event->action()->menu());
}
