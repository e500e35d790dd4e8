/*
 * Converts colours between red-green-blue and the hue-based models, finds a picture's most
 * frequent colour, and holds a control's pair of state colours. Conversions work on floats in 0..1
 * and round the results to whole degrees, percents or bytes, so going there and back can shift a
 * colour slightly. Both directions towards hue share one hue formula, which needs a colour that is
 * not grey; callers test for that first. The state colours are independent of the conversions and
 * ask their control to repaint when they are set.
 */
#include "ui/graphics/UtilitairesCouleur.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "ui/graphics/JeuxCouleurs.h"

namespace {

// Nearest whole number, halves to the even neighbour.
double ArrondiPair(float v) { return static_cast<double>(std::nearbyint(v)); }

uint8_t OctetArrondi(float v) {
  const float r = std::nearbyint(v * 255.0f);
  return static_cast<uint8_t>(std::clamp(r, 0.0f, 255.0f));
}

// Hue in 0..1 from r, g, b in 0..1, with max, min and their difference.
float Teinte(float r, float g, float b, float max, float delta) {
  // delta must not be 0. Each term is a channel's distance below the maximum, in sixths of a turn,
  // plus a half that cancels out in the differences below.
  const float dR = ((max - r) / 6.0f + delta / 2.0f) / delta;
  const float dG = ((max - g) / 6.0f + delta / 2.0f) / delta;
  const float dB = ((max - b) / 6.0f + delta / 2.0f) / delta;
  float h;
  // Exact comparison is sound because max is a copy of one of the three. For (1, 0.5, 0), dB - dG
  // is 0.667 - 0.583 = 0.083, or 30 degrees. On a tie red comes first, then green.
  if (r == max)
    h = dB - dG;
  else if (g == max)
    h = 1.0f / 3.0f + dR - dB;
  else
    h = 2.0f / 3.0f + dG - dR;
  // A red with more blue than green comes out negative: magenta gives -1/6, brought round to 5/6,
  // or 300 degrees.
  if (h < 0.0f) h += 1.0f;
  if (h > 1.0f) h -= 1.0f;
  return h;
}

// One channel as a function of hue: rises from p to q over the first sixth, stays at q up to a
// half, falls back to p at two thirds, then stays there. Callers shift t by at most a third, so
// one turn of correction is enough for hues in 0..1.
float TeinteVersComposante(float p, float q, float t) {
  if (t < 0.0f) t += 1.0f;
  if (t > 1.0f) t -= 1.0f;
  if (6.0f * t < 1.0f) return p + (q - p) * 6.0f * t;
  if (2.0f * t < 1.0f) return q;
  if (3.0f * t < 2.0f) return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
  return p;
}

}  // namespace

TypeCouleurRGB TUtilitairesCouleur::GetRGB(TColor ACol) {
  return TypeCouleurRGB{BleuDe(ACol), VertDe(ACol), RougeDe(ACol), 0};
}

void TUtilitairesCouleur::RGBtoHSL(TColor AColor, double& ATeinte, double& ASaturation, double& ALuminance) {
  const float r = RougeDe(AColor) / 255.0f;
  const float g = VertDe(AColor) / 255.0f;
  const float b = BleuDe(AColor) / 255.0f;
  const float max = std::max({r, g, b});
  const float min = std::min({r, g, b});
  const float delta = max - min;
  const float l = (max + min) / 2.0f;
  float h = 0.0f;
  float s = 0.0f;
  // A grey keeps hue and saturation 0. For other colours neither divisor can be 0: max is above 0
  // and min below 1.
  if (delta != 0.0f) {
    s = l < 0.5f ? delta / (max + min) : delta / (2.0f - max - min);
    h = Teinte(r, g, b, max, delta);
  }
  ATeinte = ArrondiPair(h * 360.0f);
  ASaturation = ArrondiPair(s * 100.0f);
  ALuminance = ArrondiPair(l * 100.0f);
}

// For (120, 100, 25), q is 0.5 and p is 0; green takes q, the other two p, which gives (0, 128,
// 0).
TColor TUtilitairesCouleur::HSLtoRGB(double ATeinte, double ASaturation, double ALuminance) {
  const float h = static_cast<float>(ATeinte) / 360.0f;
  const float s = static_cast<float>(ASaturation) / 100.0f;
  const float l = static_cast<float>(ALuminance) / 100.0f;
  float r, g, b;
  if (s == 0.0f) {
    r = g = b = l;
  } else {
    const float q = l < 0.5f ? l * (1.0f + s) : l + s - s * l;
    const float p = 2.0f * l - q;
    r = TeinteVersComposante(p, q, h + 1.0f / 3.0f);
    g = TeinteVersComposante(p, q, h);
    b = TeinteVersComposante(p, q, h - 1.0f / 3.0f);
  }
  return SetRGB(OctetArrondi(r), OctetArrondi(g), OctetArrondi(b));
}

void TUtilitairesCouleur::RGBtoHSV(TColor AColor, double& ATeinte, double& ASaturation, double& AValue) {
  const float r = RougeDe(AColor) / 255.0f;
  const float g = VertDe(AColor) / 255.0f;
  const float b = BleuDe(AColor) / 255.0f;
  const float max = std::max({r, g, b});
  const float min = std::min({r, g, b});
  const float delta = max - min;
  float h = 0.0f;
  float s = 0.0f;
  if (delta != 0.0f) {
    // delta is not 0 here, so max is above 0 and black never reaches this division.
    s = delta / max;
    h = Teinte(r, g, b, max, delta);
  }
  ATeinte = ArrondiPair(h * 360.0f);
  ASaturation = ArrondiPair(s * 100.0f);
  AValue = ArrondiPair(max * 100.0f);
}

TColor TUtilitairesCouleur::HSVtoRGB(double ATeinte, double ASaturation, double AValue) {
  const float h = static_cast<float>(ATeinte) / 360.0f;
  const float s = static_cast<float>(ASaturation) / 100.0f;
  const float v = static_cast<float>(AValue) / 100.0f;
  float r, g, b;
  if (s == 0.0f) {
    r = g = b = v;
  } else {
    // The integer part picks one of six sectors and f is the place inside it. For (90, 100, 100),
    // h6 is 1.5: sector 1 with f = 0.5 gives q = 0.5, hence (128, 255, 0).
    const float h6 = h * 6.0f;
    float i = std::floor(h6);
    const float f = h6 - i;
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    int secteur = static_cast<int>(i);
    if (secteur >= 6 || secteur < 0) secteur = 0;  // a hue of 360 is a hue of 0
    switch (secteur) {
      case 0: r = v; g = t; b = p; break;
      case 1: r = q; g = v; b = p; break;
      case 2: r = p; g = v; b = t; break;
      case 3: r = p; g = q; b = v; break;
      case 4: r = t; g = p; b = v; break;
      default: r = v; g = p; b = q; break;
    }
  }
  return SetRGB(OctetArrondi(r), OctetArrondi(g), OctetArrondi(b));
}

TColor TUtilitairesCouleur::CouleurDominante(QImage& ABitmap) {
  if (ABitmap.isNull() || ABitmap.width() == 0 || ABitmap.height() == 0) return clBlack;
  // Changes the caller's picture in place. The cast of each row to QRgb below relies on this
  // format.
  if (ABitmap.format() != QImage::Format_RGB32) ABitmap.convertTo(QImage::Format_RGB32);
  std::unordered_map<TColor, int> comptes;
  TColor meilleure = clBlack;
  int maximum = 0;
  const int largeur = ABitmap.width();
  for (int y = 0; y < ABitmap.height(); ++y) {
    const auto* ligne = reinterpret_cast<const QRgb*>(ABitmap.constScanLine(y));
    for (int x = 0; x < largeur; ++x) {
      const TColor c = DepuisQColor(ligne[x]);
      const int n = ++comptes[c];
      // Strictly greater, so a later colour has to pass the leader: in the sequence A, B, B, A the
      // answer stays B.
      if (n > maximum) {
        maximum = n;
        meilleure = c;
      }
    }
  }
  return meilleure;
}

// The active colour starts black from its default in the class; the inactive one comes from the
// neutral colour set.
TKrCouleurActive::TKrCouleurActive(QWidget* AParent)
    : FParent(AParent), FCouleurInactive(JeuxCouleursNeutre().CouleurMoyen1) {}

void TKrCouleurActive::SetCouleur(bool AActif, TColor ACouleur) {
  (AActif ? FCouleurActive : FCouleurInactive) = ACouleur;
  // FParent empties itself when the widget is destroyed, so these colours may outlive their
  // control.
  if (FParent) FParent->update();
}

// Copies the colours but keeps this object's own FParent, so this control is repainted, not the
// source's. Plain assignment would take over the source's parent as well.
void TKrCouleurActive::Assign(const TKrCouleurActive& ASource) {
  FCouleurActive = ASource.FCouleurActive;
  FCouleurInactive = ASource.FCouleurInactive;
  if (FParent) FParent->update();
}
