/*
 * Recolours pictures from pairs of source and destination colours. The first ChangeImage() builds
 * a value curve and a saturation curve from the pairs, then sends the pixels through
 * ConvertirCouleur(). Computed colours join the given pairs in one table, so a repeated colour can
 * be looked up instead of recomputed. Add the pairs before the first pass: later passes reuse the
 * curves as they are until Clear() empties them.
 */
#include "ui/graphics/BitmapChangeColor.h"

#include <algorithm>

// Inserting before the first larger x keeps the points sorted, and the first point given for an x
// wins. An insertion drops the lines because they no longer match the points; CalculeYFromX()
// rebuilds them.
void TDroitesParMorceaux::AjoutePoint(double AX, double AY) {
  auto pos = FListePoints.begin();
  for (; pos != FListePoints.end(); ++pos) {
    if (pos->X() == AX) return;
    if (pos->X() > AX) break;
  }
  FListePoints.insert(pos, TPoint2D(AX, AY));
  FListeEquations.clear();
}

void TDroitesParMorceaux::ConstruireEquations() {
  FListeEquations.clear();
  if (FListePoints.size() < 2) return;
  for (size_t i = 0; i + 1 < FListePoints.size(); ++i)
    FListeEquations.emplace_back(FListePoints[i], FListePoints[i + 1], false);
}

bool TDroitesParMorceaux::CalculeYFromX(double AX, double& AY) {
  if (FListeEquations.empty()) ConstruireEquations();
  if (FListeEquations.empty()) return false;
  // The last line also serves x at or beyond the last point, as the first one serves x before the
  // first point. With points (0,0), (40,60) and (100,100), x = 70 passes 40, stops at 100 and
  // gives 80.
  size_t segment = FListeEquations.size() - 1;
  for (size_t k = 0; k < FListeEquations.size(); ++k) {
    if (FListePoints[k + 1].X() > AX) {
      segment = k;
      break;
    }
  }
  return FListeEquations[segment].CalcYFromX(AX, AY);
}

void TDroitesParMorceaux::Clear() {
  FListePoints.clear();
  FListeEquations.clear();
}

TBitmapChangeColor::TBitmapChangeColor() : FColorTransparent(TUtilitairesCouleur::GetRGB(clFuchsia)) {}

void TBitmapChangeColor::AjouterCouleursEnCorrespondance(TColor AColorSrc, TColor AColorDest) {
  FAssociationCouleurs.SetValeur(AColorSrc, AColorDest);
}

void TBitmapChangeColor::Clear() {
  FAssociationCouleurs.Vider();
  FCourbeValeur.Clear();
  FCourbeSaturation.Clear();
}

bool TBitmapChangeColor::ConstruireCourbes() {
  uint32_t source = 0;
  uint32_t destination = 0;
  for (bool encore = FAssociationCouleurs.PremierePaire(source, destination); encore;
       encore = FAssociationCouleurs.PaireSuivante(source, destination)) {
    double hs, ss, vs, hd, sd, vd;
    TUtilitairesCouleur::RGBtoHSV(source, hs, ss, vs);
    TUtilitairesCouleur::RGBtoHSV(destination, hd, sd, vd);
    FCourbeValeur.AjoutePoint(vs, vd);
    FCourbeSaturation.AjoutePoint(ss, sd);
    // Here 0 means no hue yet, so the first non-zero destination hue is kept.
    if (FTeinte == 0.0) FTeinte = hd;
  }
  // Added after the pairs, so a pair already at 0 or 100 keeps its own point. Even an empty table
  // leaves each curve with two points.
  for (TDroitesParMorceaux* courbe : {&FCourbeValeur, &FCourbeSaturation}) {
    courbe->AjoutePoint(0, 0);
    courbe->AjoutePoint(100, 100);
  }
  return FCourbeValeur.NombrePoints() >= 2;
}

// The order of the tests matters: the transparent colour, greys (when ignored), white and black
// return before the table is read, so a pair with such a source is not applied.
TColor TBitmapChangeColor::ConvertirCouleur(TColor c) {
  const TypeCouleurRGB rgb = TUtilitairesCouleur::GetRGB(c);
  if (FTransparent && TUtilitairesCouleur::CouleursIdentique(rgb, FColorTransparent)) return c;
  if (FIgnoreGris && TUtilitairesCouleur::EstUnNiveauDeGris(rgb)) return c;
  const bool connue = FAssociationCouleurs.Existe(c);
  if (FChangeSeulementCouleursDuJeuDeCouleur && !connue) return c;
  if (c == clWhite || c == clBlack) return c;
  if (connue) return FAssociationCouleurs.GetValeur(c);
  double h, s, v, nouvelleS, nouvelleV;
  TUtilitairesCouleur::RGBtoHSV(c, h, s, v);
  if (!FCourbeValeur.CalculeYFromX(v, nouvelleV) || !FCourbeSaturation.CalculeYFromX(s, nouvelleS)) return c;
  const TColor nouvelle = TUtilitairesCouleur::HSVtoRGB(FTeinte, nouvelleS, nouvelleV);
  FAssociationCouleurs.SetValeur(c, nouvelle);  // black is not kept
  return nouvelle;
}

bool TBitmapChangeColor::ChangeImage(QImage& ABitmap) {
  if (ABitmap.isNull() || ABitmap.width() == 0 || ABitmap.height() == 0) return false;
  try {
    if (FCourbeValeur.NombrePoints() == 0 && !ConstruireCourbes()) return false;
    QImage copie = ABitmap.convertToFormat(QImage::Format_RGB32);
    if (copie.isNull()) return false;
    if (copie.bits() == nullptr) return false;  // the copy's own pixels (detached)
    const int largeur = copie.width();
    for (int y = 0; y < copie.height(); ++y) {
      // RGB32 holds one QRgb per pixel with red above blue, whereas a TColor has red in the low
      // byte: pure red is 0xFFFF0000 here and 0x0000FF as a TColor.
      auto* ligne = reinterpret_cast<QRgb*>(copie.scanLine(y));
      for (int x = 0; x < largeur; ++x) {
        const TColor avant = DepuisQColor(ligne[x]);
        const TColor apres = ConvertirCouleur(avant);
        if (apres != avant) ligne[x] = qRgb(RougeDe(apres), VertDe(apres), BleuDe(apres));
      }
    }
    ABitmap = std::move(copie);
    return true;
  } catch (...) {
    return false;
  }
}
