#pragma once
// Recolouring of pictures: a table of colour pairs (source TColor -> destination TColor) from
// which two piecewise-linear curves are drawn (value and saturation, in HSV); a pixel whose
// colour is a source of the table takes its destination, any other colour is moved along the
// curves and given the hue of the destinations.

#include <QImage>
#include <vector>

#include "foundation/kernel/AssociationTriee.h"
#include "ui/graphics/Couleur.h"
#include "ui/graphics/Geometrie2D.h"
#include "ui/graphics/UtilitairesCouleur.h"

// A curve through points of distinct x, sorted by x; straight between consecutive points and
// extended along the first and last segments.
class TDroitesParMorceaux {
 public:
  // A point whose x is already present (exactly) is ignored.
  void AjoutePoint(double AX, double AY);
  // False with fewer than two points or on a vertical segment.
  bool CalculeYFromX(double AX, double& AY);
  void Clear();
  [[nodiscard]] int NombrePoints() const { return static_cast<int>(FListePoints.size()); }

 private:
  void ConstruireEquations();

  std::vector<TPoint2D> FListePoints;
  std::vector<TDroite2D> FListeEquations;  // built on demand, one per pair of consecutive points
};

class TBitmapChangeColor {
 public:
  TBitmapChangeColor();
  TBitmapChangeColor(const TBitmapChangeColor&) = delete;
  TBitmapChangeColor& operator=(const TBitmapChangeColor&) = delete;

  // Stores or replaces a pair; a destination of black removes the source instead.
  void AjouterCouleursEnCorrespondance(TColor AColorSrc, TColor AColorDest);

  // Recolours the picture (switched to 32 bits per pixel, Format_RGB32). False, the picture
  // untouched, when it is empty, when the curves cannot be built or when the pass fails: the
  // pass works on a copy that replaces the picture only once every pixel is done.
  bool ChangeImage(QImage& ABitmap);

  // Empties the pair table and both curves.
  void Clear();

  [[nodiscard]] bool Transparent() const { return FTransparent; }
  void SetTransparent(bool v) { FTransparent = v; }
  [[nodiscard]] TColor TransparentColor() const { return TUtilitairesCouleur::SetRGB(FColorTransparent); }
  void SetTransparentColor(TColor c) { FColorTransparent = TUtilitairesCouleur::GetRGB(c); }
  [[nodiscard]] bool IgnoreNiveauxGris() const { return FIgnoreGris; }
  void SetIgnoreNiveauxGris(bool v) { FIgnoreGris = v; }
  [[nodiscard]] bool ChangeSeulementCouleursDuJeuDeCouleur() const { return FChangeSeulementCouleursDuJeuDeCouleur; }
  void SetChangeSeulementCouleursDuJeuDeCouleur(bool v) { FChangeSeulementCouleursDuJeuDeCouleur = v; }

  // The colour a pixel of colour c would take (c itself when it is left alone); computed
  // colours are kept in the pair table. The curves must have been built.
  [[nodiscard]] TColor ConvertirCouleur(TColor c);
  // Builds the curves from the pairs; true when the value curve has at least two points.
  bool ConstruireCourbes();

 private:
  bool FTransparent = true;
  TypeCouleurRGB FColorTransparent;
  bool FIgnoreGris = true;
  bool FChangeSeulementCouleursDuJeuDeCouleur = false;
  double FTeinte = 0.0;
  TDroitesParMorceaux FCourbeValeur;
  TDroitesParMorceaux FCourbeSaturation;
  TAssociationCardinalCardinal FAssociationCouleurs{0, false};
};
