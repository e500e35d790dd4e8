/*
 * Slides a row of pictures or squares across a bar with a timer. SetPicture repeats the picture
 * into FRangee; each tick, Pas moves FPosition and composes FImageEtape from that row, or from
 * squares when there is no picture, and paintEvent copies the result inside the frame.
 * KCouleurTransparente ties the steps together: it fills the gaps of the row and is masked out
 * when the row is drawn.
 */
#include "ui/saisie/KrGaugeInfinie.h"

#include <QPainter>

#include "ui/graphics/BitmapChangeColor.h"
#include "ui/graphics/Graphique.h"
#include "ui/graphics/ImagesRessources.h"
#include "ui/graphics/JeuxCouleurs.h"
#include "ui/graphics/UtilitairesCouleur.h"

TKrGaugeInfinie::TKrGaugeInfinie(QWidget* AParent) : QWidget(AParent), TArrondissableDelegue(this) {
  TKrCustomArrondi& a = Arrondi();
  a.SetRayonCourbure(2);
  a.SetCoinsArrondis(KTousCoinsArrondis);
  a.SetParentRayonCourbure(false);
  a.SetParentCoinsArrondis(false);
  a.SetBordure(false);
  a.SetMAJRegion(true);
  resize(100, 17);
  FMinuterie.SurEcheance.Add(TMulticastEvent<TMinuterie*>::Fonction(this, [this](TMinuterie*) { Pas(); }));

  const std::unique_ptr<TGraphic> png = ChargerImageRessource(TKrPngImage::ClasseGraphique, QStringLiteral("ImageJaugeInfinie"));
  TBitmap bitmap;
  static_cast<const TKrPngImage&>(*png).InitTransparentBitmap(bitmap, KCouleurTransparente);
  SetPicture(bitmap.Image());
}

// The tick callback captures this, so the timer stops before the object goes.
TKrGaugeInfinie::~TKrGaugeInfinie() { FMinuterie.Arreter(); }

void TKrGaugeInfinie::SetStartAuto(bool AStartAuto) {
  FStartAuto = AStartAuto;
  if (AStartAuto)
    Demarrer();
  else
    Arreter();
}

void TKrGaugeInfinie::SetCouleurFond(TColor ACouleur) {
  FCouleurFond = ACouleur;
  update();
}

void TKrGaugeInfinie::SetNbImage(int ANbImage) {
  ANbImage = std::max(1, ANbImage);
  if (ANbImage == FNbImage) return;
  FNbImage = ANbImage;
  if (!FRangee.isNull()) ConstruireRangee();
}

void TKrGaugeInfinie::SetChangeCouleurPicture(bool AChange) {
  if (AChange == FChangeCouleurPicture) return;
  FChangeCouleurPicture = AChange;
  if (!FPicture.isNull()) RecolorerPicture();
}

void TKrGaugeInfinie::SetCouleur(TColor ACouleur) {
  if (ACouleur == FCouleur) return;
  FCouleur = ACouleur;
  if (FChangeCouleurPicture && !FPicture.isNull()) RecolorerPicture();
}

void TKrGaugeInfinie::SetPicture(const QImage& APicture) {
  // The conversion drops the alpha channel: from here on, transparency rests on the key colour
  // alone.
  FPicture = APicture.isNull() ? QImage() : APicture.convertToFormat(QImage::Format_RGB32);
  if (FPicture.isNull()) {
    FRangee = QImage();
    return;
  }
  resize(width(), FPicture.height() + 4);
  ConstruireRangee();
}

void TKrGaugeInfinie::ConstruireRangee() {
  if (FPicture.isNull()) return;
  const int l = FPicture.width();
  // Three pictures 13 wide start at 0, 15 and 30 and end at 43: the -2 drops the gap after the
  // last one.
  FRangee = QImage(FNbImage * (l + 2) - 2, FPicture.height(), QImage::Format_RGB32);
  FRangee.fill(VersQColor(KCouleurTransparente));
  QPainter p(&FRangee);
  for (int i = 0; i < FNbImage; ++i) p.drawImage(i * (l + 2), 0, FPicture);
}

void TKrGaugeInfinie::RecolorerPicture() {
  // FPicture is recoloured in place, so the colour to replace is read from its present state; the
  // earlier colours are not kept.
  const TColor source = TUtilitairesCouleur::CouleurDominante(FPicture);
  if (source == FCouleur) return;
  TBitmapChangeColor changeur;
  changeur.SetTransparent(true);
  changeur.SetTransparentColor(KCouleurTransparente);
  changeur.AjouterCouleursEnCorrespondance(source, FCouleur);
  if (changeur.ChangeImage(FPicture)) ConstruireRangee();
}

void TKrGaugeInfinie::Demarrer() {
  // A start refused while hidden is only postponed, since showEvent calls this again.
  if (!FStartAuto || !isVisible() || FMinuterie.Active()) return;
  // Must precede PositionDepart, which uses the width. In a bar 17 high the side is 13, and three
  // squares start at 2 - 3 * 15 = -43, out of sight on the left.
  FHauteurCarre = FLargeurCarre = std::max(0, height() - 4);
  if (!FDejaDemarree) {
    FPosition = PositionDepart();
    FDejaDemarree = true;
  }
  FMinuterie.Demarrer(KIntervalleAnimation, true);
}

// Unlike the stop in hideEvent, this moves the row back to 2, where a later start resumes. The
// repaint empties the bar, because paintEvent draws the row only while the timer runs.
void TKrGaugeInfinie::Arreter() {
  FMinuterie.Arreter();
  FPosition = 2;
  update();
}

void TKrGaugeInfinie::Pas() {
  ++FPosition;
  // At least 1 each way, so that a tiny bar, or a step taken before the first start, still gives
  // an image that can be painted on.
  const int largeur = std::max(1, width() - 4);
  const int hauteur = std::max(1, FHauteurCarre);
  FImageEtape = QImage(largeur, hauteur, QImage::Format_RGB32);
  FImageEtape.fill(VersQColor(FCouleurFond));
  {
    QPainter p(&FImageEtape);
    if (FPicture.isNull()) {
      p.setRenderHint(QPainter::Antialiasing, false);
      p.setPen(Qt::NoPen);
      p.setBrush(VersQColor(FCouleur));
      for (int i = 0; i < FNbImage; ++i)
        p.drawRoundedRect(QRect(i * FLargeurCarre + 2 * i + FPosition, 0, FLargeurCarre + 1, FHauteurCarre + 1), 2.5, 2.5);
    } else if (!FRangee.isNull()) {
      // The row with its transparent colour left out.
      QImage masquee = FRangee.convertToFormat(QImage::Format_ARGB32);
      // Compared with the alpha bits forced on; only exact matches become fully transparent.
      const QRgb transparente = VersQColor(KCouleurTransparente).rgb();
      for (int y = 0; y < masquee.height(); ++y) {
        auto* ligne = reinterpret_cast<QRgb*>(masquee.scanLine(y));
        for (int x = 0; x < masquee.width(); ++x)
          if ((ligne[x] | 0xFF000000u) == transparente) ligne[x] = 0;
      }
      p.drawImage(FPosition, 0, masquee);
    }
  }
  update();
  // In a bar 100 wide the row is drawn up to x = 98, past the 96 pixels of the inside, before it
  // goes back to the left.
  if (FPosition >= width() - 2) FPosition = PositionDepart();
}

void TKrGaugeInfinie::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QRegion region;
  if (GetMAJRegion()) AppliquerArrondis(true, nullptr, region, rect(), true);
  const QRect r = rect();
  p.setPen(VersQColor(JeuxCouleursNeutre().CouleurMoyen2));
  p.setBrush(VersQColor(FCouleurFond));
  // A one-pixel outline covers one pixel more than the rectangle's size, so shrinking it keeps the
  // right and bottom edges in view.
  p.drawRect(r.adjusted(0, 0, -1, -1));
  // One pixel inside each corner softens it.
  const int d = r.right();
  const int b = r.bottom();
  p.drawPoint(1, 1);
  p.drawPoint(d - 1, 1);
  p.drawPoint(1, b - 1);
  p.drawPoint(d - 1, b - 1);
  if (Animee() && !FImageEtape.isNull()) p.drawImage(2, 2, FImageEtape);
}

void TKrGaugeInfinie::resizeEvent(QResizeEvent* AEvent) {
  // paintEvent applies the rounded region only while this is set, and a new size needs a new
  // region.
  SetMAJRegion(true);
  QWidget::resizeEvent(AEvent);
}

void TKrGaugeInfinie::showEvent(QShowEvent* AEvent) {
  QWidget::showEvent(AEvent);
  Demarrer();
}

void TKrGaugeInfinie::hideEvent(QHideEvent* AEvent) {
  // Nothing to draw while hidden: the timer rests and resumes on the next show.
  FMinuterie.Arreter();
  QWidget::hideEvent(AEvent);
}
