/*
 * Turns a widget's rounding settings into a pixel region and puts it on the widget as its mask or
 * as a drawn frame. The setters that change the shape store a value, mark the region stale through
 * FMAJRegion and ask for a repaint; CalculerRegion then runs in the next AppliquerArrondis that
 * needs the region. Radius and corners also travel between widgets: RayonParent and CoinsParent
 * look up the tree, PropagerRayon and PropagerCoins go down it. A setter must store its value
 * before it propagates, because the children compare what they receive with what their ancestor
 * reports at that moment.
 */
#include "ui/controls/Arrondi.h"

#include <algorithm>
#include <cmath>

#include "ui/graphics/JeuxCouleurs.h"

namespace {

// The pixels of a rectangle (left, top, width, height) whose corners are cut by an ellipse of
// ew × eh pixels: the top rows are narrowed by the ellipse's upper half, the bottom rows by its
// lower half, symmetrically; a pixel belongs when its centre lies in the ellipse.
QRegion RectangleArrondi(int gauche, int haut, int largeur, int hauteur, int ew, int eh) {
  if (largeur <= 0 || hauteur <= 0) return {};
  // An ellipse under 2 pixels cuts nothing: radius 0 asks for 1 pixel and gets the plain
  // rectangle.
  if (ew < 2 || eh < 2) return QRegion(gauche, haut, largeur, hauteur);
  const double a = ew / 2.0;
  const double b = eh / 2.0;
  const int bande = eh / 2;
  const auto retrait = [&](int ligne) {  // ligne counted from the nearest edge, < bande
    const double dy = b - (ligne + 0.5);
    const double demi = a * std::sqrt(std::max(0.0, 1.0 - (dy / b) * (dy / b)));
    // The first pixel i whose centre, i + 0.5, is not left of the ellipse's edge at a - demi. With
    // a 17 × 17 ellipse, row 0 has dy = 8 and demi about 2.87, so 8.5 - 2.87 - 0.5 = 5.13 gives an
    // inset of 6; row 4 has demi = 7.5 and an inset of 1.
    return std::max(0, static_cast<int>(std::ceil(a - demi - 0.5)));
  };
  QRegion region;
  if (hauteur > 2 * bande) region += QRect(gauche, haut + bande, largeur, hauteur - 2 * bande);
  for (int ligne = 0; ligne < bande && ligne < hauteur; ++ligne) {
    const int r = std::min(retrait(ligne), largeur / 2);
    if (largeur - 2 * r <= 0) continue;
    region += QRect(gauche + r, haut + ligne, largeur - 2 * r, 1);
    // Mirrors the row at the bottom, unless that row lies in the top band and has its own inset
    // already.
    if (hauteur - 1 - ligne >= bande) region += QRect(gauche + r, haut + hauteur - 1 - ligne, largeur - 2 * r, 1);
  }
  return region;
}

}  // namespace

TKrCustomArrondi::TKrCustomArrondi(QWidget* AParent) : FCouleurBordure(AParent), FParent(AParent) {
  FCouleurBordure.SetCouleurActive(JeuxCouleursNeutre().CouleurMoyen1);
  FCouleurBordure.SetCouleurInactive(JeuxCouleursNeutre().CouleurMoyen1);
}

void TKrCustomArrondi::Invalider() {
  if (FParent) FParent->update();
}

void TKrCustomArrondi::SetRayonCourbure(int ARayonCourbure) {
  if (ARayonCourbure == FRayonCourbure) return;
  int rayonParent = 0;
  // During propagation the ancestor already holds the new radius, so the values match and
  // following goes on: the ancestor goes from 8 to 12, the child receives 12 and reads 12. A 10
  // set directly on that child differs and ends the following.
  if (FParentRayonCourbure && RayonParent(FParent, rayonParent) && rayonParent != ARayonCourbure)
    FParentRayonCourbure = false;
  FRayonCourbure = ARayonCourbure;
  PropagerRayon(FParent, ARayonCourbure);
  FMAJRegion = true;
  Invalider();
}

void TKrCustomArrondi::SetParentRayonCourbure(bool AParentRayonCourbure) {
  FParentRayonCourbure = AParentRayonCourbure;
  int rayonParent = 0;
  if (AParentRayonCourbure && RayonParent(FParent, rayonParent)) {
    FRayonCourbure = rayonParent;
    FMAJRegion = true;
    Invalider();
  }
}

void TKrCustomArrondi::SetCoinsArrondis(TCoinsArrondis ACoinsArrondis) {
  if (ACoinsArrondis == FCoinsArrondis) return;
  TCoinsArrondis coinsParent;
  if (FParentCoinsArrondis && CoinsParent(FParent, coinsParent) && !(coinsParent == ACoinsArrondis))
    FParentCoinsArrondis = false;
  FCoinsArrondis = ACoinsArrondis;
  PropagerCoins(FParent, ACoinsArrondis);
  FMAJRegion = true;
  Invalider();
}

void TKrCustomArrondi::SetParentCoinsArrondis(bool AParentCoinsArrondis) {
  FParentCoinsArrondis = AParentCoinsArrondis;
  TCoinsArrondis coinsParent;
  if (AParentCoinsArrondis && CoinsParent(FParent, coinsParent)) {
    FCoinsArrondis = coinsParent;
    FMAJRegion = true;
    Invalider();
  }
}

void TKrCustomArrondi::SetBordure(bool ABordure) {
  if (ABordure == FBordure) return;
  FBordure = ABordure;
  FMAJRegion = true;
  Invalider();
}

void TKrCustomArrondi::SetLargeurBordure(uint32_t ALargeurBordure) {
  if (ALargeurBordure == FLargeurBordure) return;
  FLargeurBordure = ALargeurBordure;
  FMAJRegion = true;
  Invalider();
}

void TKrCustomArrondi::SetCouleurBordure(const TKrCouleurActive& ACouleurBordure) {
  // GetCouleurBordure hands out the member itself, so a caller may pass it back after changing it;
  // only the repaint is needed then. Colours do not alter the shape, so the region stays valid.
  if (&ACouleurBordure != &FCouleurBordure) FCouleurBordure.Assign(ACouleurBordure);
  Invalider();
}

QRegion TKrCustomArrondi::CalculerRegion(const QRect& ARect, TCoinsArrondis ACoinsArrondis, int ARayonCourbure) {
  const int gauche = ARect.left();
  const int haut = ARect.top();
  // Right and bottom are exclusive here, one past the last pixel, unlike QRect::right() and
  // bottom().
  const int droite = ARect.left() + ARect.width();
  const int bas = ARect.top() + ARect.height();
  const int w = droite - gauche;
  const int h = bas - haut;
  int r = std::max(0, ARayonCourbure);
  // A 10 × 30 rectangle with radius 8 is narrower than 16, so r becomes 10 and the ellipse below
  // is 10 × 21.
  if (w < 2 * r || h < 2 * r) r = std::max(0, std::min(w, h));
  // The ellipse of 2r + 1 pixels, never larger than the rectangle.
  QRegion region = RectangleArrondi(gauche, haut, w, h, std::min(2 * r + 1, w), std::min(2 * r + 1, h));
  if (region.isEmpty() || r == 0) return region;
  // The ellipse has cut all four corners; an r × r square fills back those that must stay square.
  // At radius 8 the cut bands are 17 / 2 = 8 rows high, which the square covers exactly.
  if (!ACoinsArrondis.Contient(akHautGauche)) region += QRect(gauche, haut, r, r);
  if (!ACoinsArrondis.Contient(akHautDroit)) region += QRect(droite - r, haut, r, r);
  if (!ACoinsArrondis.Contient(akBasGauche)) region += QRect(gauche, bas - r, r, r);
  if (!ACoinsArrondis.Contient(akBasDroit)) region += QRect(droite - r, bas - r, r, r);
  return region;
}

void TKrCustomArrondi::EncadrerRegion(QPainter& APainter, const QRegion& ARegion, const QColor& ACouleur, int AEpaisseur) {
  if (AEpaisseur <= 0 || ARegion.isEmpty()) return;
  // A pixel is interior when the pixels AEpaisseur away on its four sides are in the region too. A
  // 20 × 20 square framed by 2 keeps a 16 × 16 interior; a shape too thin to have one is painted
  // whole.
  const QRegion interieur = ARegion & ARegion.translated(AEpaisseur, 0) & ARegion.translated(-AEpaisseur, 0) &
                            ARegion.translated(0, AEpaisseur) & ARegion.translated(0, -AEpaisseur);
  const QRegion cadre = ARegion - interieur;
  for (const QRect& r : cadre) APainter.fillRect(r, ACouleur);
}

void TKrCustomArrondi::AppliquerArrondis(bool APourContour, QPainter* ACanvas, QRegion& ARegion, const QRect& ARect, bool) {
  // setMask can bring events back to the widget, so FWindowRgn makes a nested call return at once.
  if (FWindowRgn || !FParent) return;
  const QColor couleur = VersQColor(FCouleurBordure.Couleur(FParent->isEnabled()));
  const bool cadre = FBordure && FLargeurBordure != 0;
  // Bounded before the conversion, so that a huge unsigned width cannot become a negative int.
  const int epaisseur = static_cast<int>(std::min<uint32_t>(FLargeurBordure, 1u << 16));
  if (APourContour) {
    if (FMAJRegion) {
      ARegion = CalculerRegion(ARect, FCoinsArrondis, FRayonCourbure);
      ++FNombreCalculsRegion;
      FWindowRgn = true;
      FParent->setMask(ARegion);
      FWindowRgn = false;
      FMAJRegion = false;
      // The repaint requested here finds FMAJRegion cleared, so it does not compute or ask again.
      FParent->update();
    }
    // The frame follows the mask kept by the widget, so ARegion need not survive between paints in
    // this mode.
    if (cadre && ACanvas != nullptr) EncadrerRegion(*ACanvas, FParent->mask(), couleur, epaisseur);
    return;
  }
  if (cadre) {
    // In this mode the caller must keep ARegion from one paint to the next: it is refilled only
    // when stale. Without a border nothing is computed and FMAJRegion stays as it is.
    if (FMAJRegion) {
      ARegion = CalculerRegion(ARect, FCoinsArrondis, FRayonCourbure);
      ++FNombreCalculsRegion;
      FMAJRegion = false;
    }
    if (ACanvas != nullptr) EncadrerRegion(*ACanvas, ARegion, couleur, epaisseur);
  }
}

void TKrCustomArrondi::InvalidateNC() { Invalider(); }

bool TKrCustomArrondi::RayonParent(QWidget* AControl, int& ARayon) {
  // The search starts above AControl, so a rounded widget never finds itself; ARayon is left
  // untouched when there is no rounded ancestor.
  for (QWidget* p = AControl != nullptr ? AControl->parentWidget() : nullptr; p != nullptr; p = p->parentWidget()) {
    if (IArrondissable* a = Arrondissable(p)) {
      ARayon = a->GetRayonCourbure();
      return true;
    }
  }
  return false;
}

bool TKrCustomArrondi::CoinsParent(QWidget* AControl, TCoinsArrondis& ACoins) {
  for (QWidget* p = AControl != nullptr ? AControl->parentWidget() : nullptr; p != nullptr; p = p->parentWidget()) {
    if (IArrondissable* a = Arrondissable(p)) {
      ACoins = a->GetCoinsArrondis();
      return true;
    }
  }
  return false;
}

void TKrCustomArrondi::PropagerRayon(QWidget* AControl, int ARayon) {
  if (AControl == nullptr) return;
  for (QWidget* enfant : AControl->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (IArrondissable* a = Arrondissable(enfant)) {
      // The child's own setter carries the radius further down, so the walk stops here; a child
      // that no longer follows also shields its descendants.
      if (a->GetParentRayonCourbure()) a->SetRayonCourbure(ARayon);
    } else {
      PropagerRayon(enfant, ARayon);
    }
  }
}

void TKrCustomArrondi::PropagerCoins(QWidget* AControl, TCoinsArrondis ACoins) {
  if (AControl == nullptr) return;
  for (QWidget* enfant : AControl->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (IArrondissable* a = Arrondissable(enfant)) {
      if (a->GetParentCoinsArrondis()) a->SetCoinsArrondis(ACoins);
    } else {
      PropagerCoins(enfant, ACoins);
    }
  }
}

int32_t TArrondissableDelegue::QueryInterface(const TGUID& iid, void** obj) {
  if (obj == nullptr) return E_NOINTERFACE_;
  *obj = nullptr;
  if (iid == IArrondissable::IID)
    *obj = static_cast<IArrondissable*>(this);
  else if (iid == IInterface::IID)
    *obj = static_cast<IInterface*>(this);
  else
    return E_NOINTERFACE_;
  return S_OK_;
}
