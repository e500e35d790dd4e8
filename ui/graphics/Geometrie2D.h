#pragma once
// Small plane geometry: points and vectors (TPoint2D) and straight lines (TDroite2D), used by
// the piecewise-linear curves of the recolouring engine.

#include <array>

class TPoint2D {
 public:
  TPoint2D() = default;
  TPoint2D(double AX, double AY) : FCoord{AX, AY} {}

  void Assign(const TPoint2D& APoint) { FCoord = APoint.FCoord; }

  // Coordinate by number: 0 = x, 1 = y.
  [[nodiscard]] double Coord(int AIndex) const { return FCoord[AIndex == 0 ? 0 : 1]; }
  void SetCoord(int AIndex, double AValeur) { FCoord[AIndex == 0 ? 0 : 1] = AValeur; }
  [[nodiscard]] double X() const { return FCoord[0]; }
  [[nodiscard]] double Y() const { return FCoord[1]; }

  [[nodiscard]] TPoint2D Plus(const TPoint2D& APoint) const;
  [[nodiscard]] TPoint2D Moins(const TPoint2D& APoint) const;
  void PlusEgale(const TPoint2D& APoint);
  void MoinsEgale(const TPoint2D& APoint);
  [[nodiscard]] double ProduitScalaire(const TPoint2D& APoint) const;
  [[nodiscard]] TPoint2D Multiplie(double AFacteur) const;
  [[nodiscard]] TPoint2D Divise(double AFacteur) const;  // a factor of 0 leaves the point as it is
  void MultiplieEgale(double AFacteur);
  void DiviseEgale(double AFacteur);

  [[nodiscard]] bool EstEgalA(const TPoint2D& APoint) const;  // within 1e-9
  void SetNull() { FCoord = {0.0, 0.0}; }
  [[nodiscard]] bool EstVecteurNul() const { return FCoord[0] == 0.0 && FCoord[1] == 0.0; }

  // (y, -x), normalised when asked; false for the null vector or a null target.
  bool GetVecteurNormal(TPoint2D* AVecteurNormal, bool ANorme) const;
  // Rotated by AAngle radians; false for the null vector or a null target.
  bool GetVecteurRotated(TPoint2D* AVecteurRotated, double AAngle) const;
  [[nodiscard]] double Norme() const;
  bool Normalise();  // false (unchanged) when the norm is 0 within 1e-9

  [[nodiscard]] static double Determinant(double AVct1x, double AVct1y, double AVct2x, double AVct2y) {
    return AVct1x * AVct2y - AVct1y * AVct2x;
  }
  [[nodiscard]] static double Determinant(const TPoint2D& AVct1, const TPoint2D& AVct2) {
    return Determinant(AVct1.X(), AVct1.Y(), AVct2.X(), AVct2.Y());
  }

 private:
  std::array<double, 2> FCoord{0.0, 0.0};
};

// A line given by a direction vector and one of its points; its general form is
// A·x + B·y + C = 0 with A = v.y, B = -v.x, C = v.x·P.y - v.y·P.x.
class TDroite2D {
 public:
  TDroite2D() = default;
  // AEstVecteur: direction AVecteur through APoint; otherwise the line through both points.
  TDroite2D(const TPoint2D& AVecteur, const TPoint2D& APoint, bool AEstVecteur);

  void Assign(const TDroite2D& ADroite) { *this = ADroite; }
  void ConstructFrom2Point(const TPoint2D& APremier, const TPoint2D& ASecond);
  void ConstructFromVecteurAndPoint(const TPoint2D& AVecteur, const TPoint2D& APoint);

  [[nodiscard]] const TPoint2D& Vecteur() const { return FVecteur; }
  [[nodiscard]] const TPoint2D& Point() const { return FPoint; }
  void SetVecteur(const TPoint2D* AVecteur) { if (AVecteur != nullptr) FVecteur = *AVecteur; }
  void SetPoint(const TPoint2D* APoint) { if (APoint != nullptr) FPoint = *APoint; }

  bool GetEquationForme(double& AA, double& AB, double& AC) const;
  bool CalcYFromX(double AX, double& AY) const;
  bool CalcXFromY(double AY, double& AX) const;
  bool GetOrd0(double& AOrd0) const;
  [[nodiscard]] bool EstParallele(const TDroite2D& ADroite) const;
  bool GetPointIntersection(const TDroite2D& ADroite, TPoint2D* APt) const;
  bool GetVecteurNormal(TPoint2D* AVecteurNormal, bool ANorme) const {
    return FVecteur.GetVecteurNormal(AVecteurNormal, ANorme);
  }
  [[nodiscard]] bool IsPointBelongTo(const TPoint2D& APoint) const;
  bool DistancePoint(const TPoint2D& APoint, double& ADistance, TPoint2D* APtOnDroite = nullptr) const;

 private:
  TPoint2D FVecteur;
  TPoint2D FPoint;
};
