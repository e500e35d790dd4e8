/*
 * Paints a panel inside a rounded outline that is cached in a region and recomputed only when
 * flagged as due. The constructor and each resize raise that flag, and the next paint refreshes
 * the region, clips the content to it and then draws the border. Subclasses supply only the
 * content.
 */
#include "ui/controls/PanelArrondi.h"

#include <QPainter>

#include "ui/graphics/JeuxCouleurs.h"
#include "ui/graphics/Polices.h"

TKrCustomPanelArrondi::TKrCustomPanelArrondi(QWidget* AParent) : QWidget(AParent), TArrondissableDelegue(this) {
  setFont(PoliceArial(8));
  setAutoFillBackground(false);  // the parent's background shows through
  IArrondissable& a = *this;
  a.SetRayonCourbure(8);
  a.SetCoinsArrondis(KCoinsArrondisParDefaut);
  a.SetParentRayonCourbure(true);
  a.SetParentCoinsArrondis(true);
  a.SetBordure(false);
  a.SetLargeurBordure(1);
  a.GetCouleurBordure().SetCouleurActive(JeuxCouleursNeutre().CouleurMoyen1);
  a.GetCouleurBordure().SetCouleurInactive(JeuxCouleursNeutre().CouleurMoyen1);
  a.SetMAJRegion(true);
}

void TKrCustomPanelArrondi::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (GetMAJRegion()) AppliquerArrondis(true, nullptr, FRegion, rect(), true);
  if (!FRegion.isEmpty()) p.setClipRegion(FRegion);
  PeindreContenu(p);
  // The clip is lifted before the framing pass, so the border is not cut by the region it follows.
  p.setClipping(false);
  AppliquerArrondis(true, &p, FRegion, rect(), true);
}

void TKrCustomPanelArrondi::PeindreContenu(QPainter&) {}

void TKrCustomPanelArrondi::resizeEvent(QResizeEvent* AEvent) {
  SetMAJRegion(true);
  QWidget::resizeEvent(AEvent);
}

void TKrPanelArrondi::SetColor(TColor AColor) {
  FColor = AColor;
  FParentColor = false;
  update();
}

void TKrPanelArrondi::PeindreContenu(QPainter& APainter) {
  // Filling the whole rectangle is enough, because paintEvent has already clipped the painter to
  // the outline.
  if (!FParentColor) APainter.fillRect(rect(), VersQColor(FColor));
}
