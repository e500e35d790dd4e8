/*
 * Draws one cell of a six-cell strip according to the button's state, and keeps the finished
 * picture in FEtat between paints. State changes go through ConstruireEtat, which rebuilds that
 * picture at once; a change of transparency only empties it, and the next paint rebuilds it. Click
 * settles the down state, then tells the sibling buttons through InformerGroupe, and each sibling
 * decides in GroupeChange whether it belongs to the same group and must come up.
 */
#include "ui/controls/KrFlatBoutonImage.h"
#include "ui/controls/EnfantsDirects.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/controls/PeintureSkin.h"
#include "ui/graphics/ImagesRessources.h"
#include "ui/graphics/UtilitairesAffichage.h"

TKrFlatBoutonImage::TKrFlatBoutonImage(QWidget* AParent) : QWidget(AParent) {
  resize(20, 20);
  setFocusPolicy(Qt::NoFocus);
}

void TKrFlatBoutonImage::SetImage(const TGraphic* AImage) {
  if (AImage == nullptr) {
    FImage.reset();
    FEtat = QImage();
    update();
    return;
  }
  if (FImage == nullptr) FImage = std::make_unique<TBitmap>();
  // A PNG is merged over the transparent colour here, so that ConstruireImageEtat can later take
  // that colour out of the cell.
  if (const auto* png = dynamic_cast<const TKrPngImage*>(AImage); png != nullptr && FTransparent) {
    png->InitTransparentBitmap(*FImage, FTransparentColor);
  } else if (AImage != FImage.get()) {
    FImage->Assign(*AImage);
  }
  // A strip of 120 x 20 makes a button of 20 x 20.
  resize(FImage->Width() / KNombreCellules, FImage->Height());
  FEtat = QImage();
  ConstruireEtat();
}

void TKrFlatBoutonImage::ChargerImage(const QString& ANom) {
  const std::unique_ptr<TGraphic> image = ChargerImageRessource(TKrPngImage::ClasseGraphique, ANom);
  SetImage(image.get());
}

void TKrFlatBoutonImage::ChargerImageBitmap(const QString& ANom) {
  const std::unique_ptr<TGraphic> image = ChargerImageRessource(TBitmap::ClasseGraphique, ANom);
  SetImage(image.get());
}

void TKrFlatBoutonImage::ActualiserImage() {
  if (FImage != nullptr) SetImage(FImage.get());
}

void TKrFlatBoutonImage::SetEnfonce(bool AEnfonce) {
  // Only a button in a group can be put down from code. Raising one works even when AllowAllUp is
  // off, and neither way calls OnClick.
  if (FGroupIndex != 0 && AEnfonce) {
    if (FEnfonce) return;
    FEnfonce = true;
    ConstruireEtat();
    InformerGroupe();
  } else if (FEnfonce) {
    FEnfonce = false;
    ConstruireEtat();
  }
}

void TKrFlatBoutonImage::SetTransparent(bool v) {
  FTransparent = v;
  FEtat = QImage();
  update();
}

void TKrFlatBoutonImage::SetTransparentColor(TColor c) {
  FTransparentColor = c;
  FEtat = QImage();
  update();
}

void TKrFlatBoutonImage::SetAllowAllUp(bool v) {
  if (v == FAllowAllUp) return;
  FAllowAllUp = v;
  ConstruireEtat();
  // The siblings take over the new value in GroupeChange, so that the whole group follows one
  // rule.
  InformerGroupe();
}

void TKrFlatBoutonImage::SetCaption(const QString& ACaption) {
  if (ACaption == FCaption) return;
  FCaption = ACaption;
  ConstruireEtat();
}

int TKrFlatBoutonImage::Cellule() const {
  // The order decides: disabled hides every other state, and down comes before pressed or hot. A
  // button both down and hot gives 5, which starts at x = 100 in a strip of 120.
  if (!isEnabled()) return 1;
  if (FEnfonce && FHot) return 5;
  if (FEnfonce) return 3;
  if (FPresse) return 2;
  if (FHot) return 4;
  return 0;
}

void TKrFlatBoutonImage::ConstruireEtat() {
  if (ConstruireImageEtat()) update();
}

bool TKrFlatBoutonImage::ConstruireImageEtat() {
  if (FImage == nullptr || FImage->Empty()) return false;
  const int largeur = FImage->Width() / KNombreCellules;
  QImage etat = FImage->Image().copy(Cellule() * largeur, 0, largeur, FImage->Height());
  if (!FCaption.isEmpty()) {
    // The strip may be in a format QPainter cannot draw on, such as an indexed one, so the cell is
    // converted before the caption is written.
    etat = etat.convertToFormat(QImage::Format_ARGB32);
    QPainter p(&etat);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    TKrEcrireTexte::AfficherChaineDansCanvas(p, QRect(QPoint(0, 0), size()), FCaption, Qt::AlignCenter);
  }
  FEtat = FTransparent ? ImageAvecTransparence(etat, FTransparentColor) : etat;
  return true;
}

void TKrFlatBoutonImage::paintEvent(QPaintEvent*) {
  if (FImage == nullptr) return;
  // A cell that gives no picture (a strip narrower than its cells) draws nothing; asking for
  // another paint from here would repaint for ever.
  if (FEtat.isNull()) (void)ConstruireImageEtat();
  if (FEtat.isNull()) return;
  QPainter p(this);
  p.drawImage(0, 0, FEtat);
}

void TKrFlatBoutonImage::enterEvent(QEnterEvent* AEvent) {
  QWidget::enterEvent(AEvent);
  FHot = true;
  ConstruireEtat();
  if (OnMouseEnter) OnMouseEnter(this);
}

void TKrFlatBoutonImage::leaveEvent(QEvent* AEvent) {
  QWidget::leaveEvent(AEvent);
  FHot = false;
  ConstruireEtat();
  if (OnMouseLeave) OnMouseLeave(this);
}

void TKrFlatBoutonImage::mousePressEvent(QMouseEvent* AEvent) {
  if (AEvent->button() == Qt::LeftButton && isEnabled() && !FEnfonce) {
    FPresse = true;
    // Hot is dropped so that a button that stays down after the click shows cell 3, not 5, until
    // the mouse enters again.
    FHot = false;
    ConstruireEtat();
  }
}

void TKrFlatBoutonImage::mouseReleaseEvent(QMouseEvent* AEvent) {
  if (AEvent->button() != Qt::LeftButton) return;
  // The click does not depend on FPresse: a button already down never gets it, yet its release
  // must reach Click so that AllowAllUp can raise it. A release outside the button only ends the
  // pressed look.
  const bool clic = isEnabled() && rect().contains(AEvent->position().toPoint());
  if (FPresse) {
    FPresse = false;
    ConstruireEtat();
  }
  if (clic) Click();
}

void TKrFlatBoutonImage::Click() {
  // Without a group the button never stays down. In a group, a second click raises it only with
  // AllowAllUp; otherwise it stays down, and OnClick is called all the same.
  if (FGroupIndex == 0) {
    FEnfonce = false;
  } else if (!FEnfonce) {
    FEnfonce = true;
  } else if (FAllowAllUp) {
    FEnfonce = false;
  }
  ConstruireEtat();
  InformerGroupe();
  if (OnClick) OnClick(this);
}

void TKrFlatBoutonImage::InformerGroupe() {
  if (FGroupIndex == 0 || parentWidget() == nullptr) return;
  for (auto* b : EnfantsDirects<TKrFlatBoutonImage>(parentWidget()))
    if (b != this) b->GroupeChange(this);
}

void TKrFlatBoutonImage::GroupeChange(TKrFlatBoutonImage* AEmetteur) {
  if (AEmetteur->FGroupIndex != FGroupIndex) return;
  if (AEmetteur->FEnfonce && FEnfonce) {
    FEnfonce = false;
    ConstruireEtat();
  }
  // Written straight to the field, as the setter would send the change round the group again.
  FAllowAllUp = AEmetteur->FAllowAllUp;
}

void TKrFlatBoutonImage::changeEvent(QEvent* AEvent) {
  QWidget::changeEvent(AEvent);
  if (AEvent->type() == QEvent::EnabledChange) ConstruireEtat();
}
