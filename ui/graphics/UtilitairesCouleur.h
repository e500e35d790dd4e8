#pragma once
// Colour conversions of the toolkit (hue in degrees 0..360; saturation, lightness and value in
// percent 0..100, carried as doubles holding whole numbers), grey tests, the dominant colour of
// a picture, and the pair of state colours of bordered controls.

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <cstdint>

#include "foundation/kernel/ObjetInterfacable.h"
#include "ui/graphics/Couleur.h"

// A 32-bit pixel as it lies in memory: blue, green, red, then the fourth byte.
struct TypeCouleurRGB {
  uint8_t Bleu = 0;
  uint8_t Vert = 0;
  uint8_t Rouge = 0;
  uint8_t Reserved = 0;
};
static_assert(sizeof(TypeCouleurRGB) == 4);

class TUtilitairesCouleur : public TClasseNonInstanciable {
 public:
  [[nodiscard]] static TypeCouleurRGB GetRGB(TColor ACol);
  [[nodiscard]] static TColor SetRGB(uint8_t AR, uint8_t AG, uint8_t AB) { return CouleurRGB(AR, AG, AB); }
  [[nodiscard]] static TColor SetRGB(const TypeCouleurRGB& ARGB) { return SetRGB(ARGB.Rouge, ARGB.Vert, ARGB.Bleu); }

  static void RGBtoHSL(TColor AColor, double& ATeinte, double& ASaturation, double& ALuminance);
  [[nodiscard]] static TColor HSLtoRGB(double ATeinte, double ASaturation, double ALuminance);
  static void RGBtoHSV(TColor AColor, double& ATeinte, double& ASaturation, double& AValue);
  [[nodiscard]] static TColor HSVtoRGB(double ATeinte, double ASaturation, double AValue);

  [[nodiscard]] static bool EstUnNiveauDeGris(const TypeCouleurRGB& ARGB) {
    return ARGB.Rouge == ARGB.Bleu && ARGB.Rouge == ARGB.Vert;
  }
  [[nodiscard]] static bool EstUnNiveauDeGris(TColor AColor) { return EstUnNiveauDeGris(GetRGB(AColor)); }
  [[nodiscard]] static bool CouleursIdentique(const TypeCouleurRGB& A, const TypeCouleurRGB& B) {
    return A.Rouge == B.Rouge && A.Vert == B.Vert && A.Bleu == B.Bleu;
  }

  // The most frequent colour of the picture, the picture first switched to 32 bits per pixel;
  // pixels are counted row by row from the top row (the lowest-addressed one) and, among
  // colours of equal count, the one that reached it first wins. An empty picture gives black.
  [[nodiscard]] static TColor CouleurDominante(QImage& ABitmap);
};

// The colours of a bordered control for its enabled and disabled states; changing either
// repaints the control (when one is given).
class TKrCouleurActive {
 public:
  explicit TKrCouleurActive(QWidget* AParent = nullptr);

  [[nodiscard]] TColor CouleurActive() const { return FCouleurActive; }
  [[nodiscard]] TColor CouleurInactive() const { return FCouleurInactive; }
  void SetCouleurActive(TColor c) { SetCouleur(true, c); }
  void SetCouleurInactive(TColor c) { SetCouleur(false, c); }

  [[nodiscard]] TColor Couleur(bool AActif) const { return AActif ? FCouleurActive : FCouleurInactive; }
  void SetCouleur(bool AActif, TColor ACouleur);
  void Assign(const TKrCouleurActive& ASource);

 private:
  QPointer<QWidget> FParent;
  TColor FCouleurActive = clBlack;
  TColor FCouleurInactive;
};
