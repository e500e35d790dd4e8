/*
 * Computes with plane vectors and straight lines. A line stores only a direction and a point;
 * GetEquationForme() derives its coefficients at each call, and the solving methods build on them.
 * Those methods return false when there is no single answer and then leave their output untouched.
 * Null vectors are detected by exact comparison with zero, whereas equality and normalisation use
 * a tolerance.
 */
#include "ui/graphics/Geometrie2D.h"

#include <cmath>

namespace {
// An absolute margin: it does not grow with the size of the coordinates.
constexpr double KEpsilon = 1e-9;
}

TPoint2D TPoint2D::Plus(const TPoint2D& APoint) const { return {X() + APoint.X(), Y() + APoint.Y()}; }
TPoint2D TPoint2D::Moins(const TPoint2D& APoint) const { return {X() - APoint.X(), Y() - APoint.Y()}; }
void TPoint2D::PlusEgale(const TPoint2D& APoint) { *this = Plus(APoint); }
void TPoint2D::MoinsEgale(const TPoint2D& APoint) { *this = Moins(APoint); }
double TPoint2D::ProduitScalaire(const TPoint2D& APoint) const { return X() * APoint.X() + Y() * APoint.Y(); }
TPoint2D TPoint2D::Multiplie(double AFacteur) const { return {X() * AFacteur, Y() * AFacteur}; }

TPoint2D TPoint2D::Divise(double AFacteur) const {
  if (AFacteur == 0.0) return *this;
  return {X() / AFacteur, Y() / AFacteur};
}

void TPoint2D::MultiplieEgale(double AFacteur) { *this = Multiplie(AFacteur); }
void TPoint2D::DiviseEgale(double AFacteur) { *this = Divise(AFacteur); }

bool TPoint2D::EstEgalA(const TPoint2D& APoint) const {
  return std::fabs(X() - APoint.X()) <= KEpsilon && std::fabs(Y() - APoint.Y()) <= KEpsilon;
}

// A quarter turn clockwise with y pointing up: (3,4) gives (4,-3), or (0.8,-0.6) when normalised.
bool TPoint2D::GetVecteurNormal(TPoint2D* AVecteurNormal, bool ANorme) const {
  if (AVecteurNormal == nullptr || EstVecteurNul()) return false;
  *AVecteurNormal = TPoint2D(Y(), -X());
  if (ANorme) AVecteurNormal->Normalise();
  return true;
}

// A positive angle turns from x towards y: (1,0) turned by pi/2 gives (0,1), up to rounding.
bool TPoint2D::GetVecteurRotated(TPoint2D* AVecteurRotated, double AAngle) const {
  if (AVecteurRotated == nullptr || EstVecteurNul()) return false;
  const double c = std::cos(AAngle);
  const double s = std::sin(AAngle);
  *AVecteurRotated = TPoint2D(X() * c - Y() * s, X() * s + Y() * c);
  return true;
}

// hypot avoids the overflow that squaring very large coordinates could cause.
double TPoint2D::Norme() const { return std::hypot(X(), Y()); }

bool TPoint2D::Normalise() {
  const double n = Norme();
  if (std::fabs(n) <= KEpsilon) return false;
  DiviseEgale(n);
  return true;
}

TDroite2D::TDroite2D(const TPoint2D& AVecteur, const TPoint2D& APoint, bool AEstVecteur) {
  if (AEstVecteur)
    ConstructFromVecteurAndPoint(AVecteur, APoint);
  else
    ConstructFrom2Point(AVecteur, APoint);
}

void TDroite2D::ConstructFrom2Point(const TPoint2D& APremier, const TPoint2D& ASecond) {
  FVecteur = ASecond.Moins(APremier);
  FPoint = APremier;
}

void TDroite2D::ConstructFromVecteurAndPoint(const TPoint2D& AVecteur, const TPoint2D& APoint) {
  FVecteur = AVecteur;
  FPoint = APoint;
}

bool TDroite2D::GetEquationForme(double& AA, double& AB, double& AC) const {
  if (FVecteur.EstVecteurNul()) {
    AA = AB = AC = 0.0;
    return false;
  }
  // For the line through (40,60) and (100,100), the direction is (60,40), so A = 40, B = -60 and C
  // = 3600 - 1600 = 2000; the second point checks: 4000 - 6000 + 2000 = 0.
  AA = FVecteur.Y();
  AB = -FVecteur.X();
  AC = FVecteur.X() * FPoint.Y() - FVecteur.Y() * FPoint.X();
  return true;
}

bool TDroite2D::CalcYFromX(double AX, double& AY) const {
  double a, b, c;
  // B is 0 for a vertical line, which has no single y for an x; the test also avoids dividing by
  // zero.
  if (!GetEquationForme(a, b, c) || b == 0.0) return false;
  AY = -(a * AX + c) / b;
  return true;
}

bool TDroite2D::CalcXFromY(double AY, double& AX) const {
  double a, b, c;
  if (!GetEquationForme(a, b, c) || a == 0.0) return false;
  AX = -(b * AY + c) / a;
  return true;
}

bool TDroite2D::GetOrd0(double& AOrd0) const {
  if (FVecteur.EstVecteurNul()) return false;
  // A vertical line has no intercept on the y axis, so its x is returned instead, also with true.
  AOrd0 = FVecteur.X() != 0.0 ? FPoint.Y() - (FVecteur.Y() / FVecteur.X()) * FPoint.X() : FPoint.X();
  return true;
}

// Compares unit directions, so the sense counts: (1,0) and (2,0) match, (1,0) and (-1,0) do not.
// Copies are normalised, leaving both lines unchanged.
bool TDroite2D::EstParallele(const TDroite2D& ADroite) const {
  TPoint2D v1 = FVecteur;
  TPoint2D v2 = ADroite.FVecteur;
  if (v1.EstVecteurNul() || v2.EstVecteurNul()) return false;
  v1.Normalise();
  v2.Normalise();
  return v1.EstEgalA(v2);
}

bool TDroite2D::GetPointIntersection(const TDroite2D& ADroite, TPoint2D* APt) const {
  double a1, b1, c1, a2, b2, c2;
  if (!GetEquationForme(a1, b1, c1) || !ADroite.GetEquationForme(a2, b2, c2)) return false;
  if (EstParallele(ADroite)) return false;
  // Cramer's rule on the two general forms. For y = 0 (0, -1, 0) and x = 2 (1, 0, -2), the
  // determinant is 1 and the point is (2,0).
  const double det = TPoint2D::Determinant(a1, b1, a2, b2);
  if (det == 0.0) return false;  // opposite directions: still no single point
  if (APt != nullptr) *APt = TPoint2D((b1 * c2 - b2 * c1) / det, (c1 * a2 - c2 * a1) / det);
  return true;
}

bool TDroite2D::IsPointBelongTo(const TPoint2D& APoint) const {
  double a, b, c;
  GetEquationForme(a, b, c);
  // The left side equals the distance times the length of the direction vector, so a longer vector
  // narrows the accepted distance.
  return std::fabs(a * APoint.X() + b * APoint.Y() + c) <= KEpsilon;
}

bool TDroite2D::DistancePoint(const TPoint2D& APoint, double& ADistance, TPoint2D* APtOnDroite) const {
  TPoint2D normale;
  if (!GetVecteurNormal(&normale, true)) return false;
  // Its intersection with this line is the foot of the perpendicular. For the x axis and the point
  // (2,5), the foot is (2,0) and the distance 5.
  const TDroite2D perpendiculaire(normale, APoint, true);
  TPoint2D pied;
  if (!GetPointIntersection(perpendiculaire, &pied)) return false;
  ADistance = pied.Moins(APoint).Norme();
  if (APtOnDroite != nullptr) *APtOnDroite = pied;
  return true;
}
