/*
 * Measures the contrast between colours from their relative luminance, then searches for a
 * readable colour by moving only the lightness in HSL. A colour that already reaches the target is
 * returned unchanged, and black or white ends a search that finds nothing.
 */
#include "ui/graphics/Lisibilite.h"

#include <algorithm>
#include <cmath>

#include "ui/graphics/UtilitairesCouleur.h"

namespace {

// Turns a channel of 0 to 255 into linear light of 0 to 1. Levels up to 10 (10 / 255 = 0.0392)
// take the straight part, higher ones the power curve.
double Canal(int AValeur) {
  const double c = AValeur / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(TColor ACouleur) {
  const QColor c = VersQColor(ACouleur);
  return 0.2126 * Canal(c.red()) + 0.7152 * Canal(c.green()) + 0.0722 * Canal(c.blue());
}

double ContrasteMinimum(TColor ATexte, std::initializer_list<TColor> AFonds) {
  // 21 is the highest ratio there is, white on black: 1.05 / 0.05. With no background given it is
  // the result.
  double pire = 21;
  for (const TColor fond : AFonds) pire = std::min(pire, ContrasteCouleurs(ATexte, fond));
  return pire;
}

}  // namespace

double ContrasteCouleurs(TColor A, TColor B) {
  const double la = Luminance(A);
  const double lb = Luminance(B);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TColor CouleurTexteLisible(TColor AVoulue, std::initializer_list<TColor> AFonds, double AVise) {
  if (ContrasteMinimum(AVoulue, AFonds) >= AVise) return AVoulue;
  double teinte = 0, saturation = 0, clarte = 0;
  TUtilitairesCouleur::RGBtoHSL(DepuisQColor(VersQColor(AVoulue)), teinte, saturation, clarte);
  // Step away from the wanted lightness (0 to 100), one way then the other, nearest first.
  constexpr double KPas = 2;
  for (double ecart = KPas; ecart <= 100; ecart += KPas)
    for (const double c : {clarte - ecart, clarte + ecart}) {
      // One side may run out before the other: from lightness 10 the darker tries end at 0 while
      // the lighter ones go on to 100.
      if (c < 0 || c > 100) continue;
      const TColor essai = TUtilitairesCouleur::HSLtoRGB(teinte, saturation, c);
      if (ContrasteMinimum(essai, AFonds) >= AVise) return essai;
    }
  return ContrasteMinimum(clBlack, AFonds) >= ContrasteMinimum(clWhite, AFonds) ? clBlack : clWhite;
}

TColor CouleurFondLisible(TColor AFond, TColor ATexte, double AVise) {
  if (ContrasteCouleurs(AFond, ATexte) >= AVise) return AFond;
  double teinte = 0, saturation = 0, clarte = 0;
  TUtilitairesCouleur::RGBtoHSL(DepuisQColor(VersQColor(AFond)), teinte, saturation, clarte);
  // Darker under a light text, lighter under a dark one.
  const bool texteClair = ContrasteCouleurs(ATexte, clBlack) >= ContrasteCouleurs(ATexte, clWhite);
  constexpr double KPas = 2;
  // Moves one way only, away from the text. Steps of 2 can miss the end (31 goes down to 1), which
  // leaves pure black or white to the return below.
  for (double c = clarte; c >= 0 && c <= 100; c += texteClair ? -KPas : KPas) {
    const TColor essai = TUtilitairesCouleur::HSLtoRGB(teinte, saturation, c);
    if (ContrasteCouleurs(essai, ATexte) >= AVise) return essai;
  }
  return texteClair ? clBlack : clWhite;
}

// The order matters: the background is tested against the text colour just chosen, so it moves
// only if no text shade reached the target.
void TexteEtFondLisibles(TColor& ATexte, TColor& AFond, double AVise) {
  ATexte = CouleurTexteLisible(ATexte, {AFond}, AVise);
  AFond = CouleurFondLisible(AFond, ATexte, AVise);
}
