/*
 * Pins down the colour helpers with exact values: splitting and joining channels, conversion to
 * and from HSL and HSV, grey detection, the dominant colour of an image, and the active and
 * inactive colour pair. TColor values hold blue in the high byte and red in the low one, the
 * reverse of how Qt's qRgb values read. Hues run from 0 to 360, the other components from 0 to
 * 100.
 */
#include "ui/graphics/UtilitairesCouleur.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <bit>

#include "ui/graphics/JeuxCouleurs.h"

namespace {

struct Tsl {
  double H, S, L;
};

Tsl EnHSL(TColor c) {
  Tsl r{};
  TUtilitairesCouleur::RGBtoHSL(c, r.H, r.S, r.L);
  return r;
}

// Reuses Tsl for HSV: L then holds the value V, not a lightness.
Tsl EnHSV(TColor c) {
  Tsl r{};
  TUtilitairesCouleur::RGBtoHSV(c, r.H, r.S, r.L);
  return r;
}

}  // namespace

TEST(UtilitairesCouleur, GetRGBEtSetRGBSuiventLOrdreBGR) {
  const TypeCouleurRGB rgb = TUtilitairesCouleur::GetRGB(0x123456);
  EXPECT_EQ(rgb.Rouge, 0x56);
  EXPECT_EQ(rgb.Vert, 0x34);
  EXPECT_EQ(rgb.Bleu, 0x12);
  EXPECT_EQ(rgb.Reserved, 0);
  EXPECT_EQ(TUtilitairesCouleur::SetRGB(0x56, 0x34, 0x12), 0x123456u);
  EXPECT_EQ(TUtilitairesCouleur::SetRGB(rgb), 0x123456u);
  // The pixel layout: blue first in memory, as in a 32-bit pixel.
  const QRgb pixel = qRgb(0x56, 0x34, 0x12);
  // The alpha of 0xFF that qRgb adds lands in the fourth byte, where rgb has 0. The two still
  // compare equal because CouleursIdentique looks at the three colour bytes only.
  const auto lu = std::bit_cast<TypeCouleurRGB>(pixel);
  EXPECT_TRUE(TUtilitairesCouleur::CouleursIdentique(lu, rgb));
}

TEST(UtilitairesCouleur, ConversionsVersTSLEtTSV) {
  struct Cas {
    TColor Couleur;
    Tsl Hsl, Hsv;
  };
  // Greys have no hue, and 0 stands in for it. The mid grey 0x808080 is 128 / 255, or 50.2 %, yet
  // exactly 50 is expected: components come out as whole numbers.
  const Cas cas[] = {
      {0x0000FF, {0, 100, 50}, {0, 100, 100}},    // red
      {0xFFFFFF, {0, 0, 100}, {0, 0, 100}},       // white
      {0x000000, {0, 0, 0}, {0, 0, 0}},           // black
      {0x00FF00, {120, 100, 50}, {120, 100, 100}},
      {0xFF0000, {240, 100, 50}, {240, 100, 100}},
      {0x808080, {0, 0, 50}, {0, 0, 50}},
      {0xFF00FF, {300, 100, 50}, {300, 100, 100}},  // magenta
  };
  for (const Cas& c : cas) {
    const Tsl hsl = EnHSL(c.Couleur);
    const Tsl hsv = EnHSV(c.Couleur);
    EXPECT_EQ(hsl.H, c.Hsl.H) << std::hex << c.Couleur;
    EXPECT_EQ(hsl.S, c.Hsl.S) << std::hex << c.Couleur;
    EXPECT_EQ(hsl.L, c.Hsl.L) << std::hex << c.Couleur;
    EXPECT_EQ(hsv.H, c.Hsv.H) << std::hex << c.Couleur;
    EXPECT_EQ(hsv.S, c.Hsv.S) << std::hex << c.Couleur;
    EXPECT_EQ(hsv.L, c.Hsv.L) << std::hex << c.Couleur;
  }
}

TEST(UtilitairesCouleur, RetourVersRGBEtTeinteDe360) {
  // A hue of 360 is accepted and gives the same red as 0.
  EXPECT_EQ(TUtilitairesCouleur::HSVtoRGB(360, 100, 100), 0x0000FFu);
  EXPECT_EQ(TUtilitairesCouleur::HSVtoRGB(0, 100, 100), 0x0000FFu);
  EXPECT_EQ(TUtilitairesCouleur::HSLtoRGB(360, 100, 50), 0x0000FFu);
  EXPECT_EQ(TUtilitairesCouleur::HSLtoRGB(0, 0, 100), 0xFFFFFFu);
  EXPECT_EQ(TUtilitairesCouleur::HSVtoRGB(120, 100, 100), 0x00FF00u);
  EXPECT_EQ(TUtilitairesCouleur::HSLtoRGB(240, 100, 50), 0xFF0000u);
  // 50 % of 255 is 127.5: halves go to the even neighbour, 128.
  EXPECT_EQ(TUtilitairesCouleur::HSVtoRGB(0, 0, 50), 0x808080u);
  EXPECT_EQ(TUtilitairesCouleur::HSLtoRGB(0, 0, 50), 0x808080u);
}

TEST(UtilitairesCouleur, NiveauxDeGris) {
  EXPECT_TRUE(TUtilitairesCouleur::EstUnNiveauDeGris(TColor{0x7F7F7F}));
  EXPECT_TRUE(TUtilitairesCouleur::EstUnNiveauDeGris(TColor{0}));
  // The odd byte is red here and blue on the next line, so both ends of the value are tested.
  EXPECT_FALSE(TUtilitairesCouleur::EstUnNiveauDeGris(TColor{0x7F7F7E}));
  EXPECT_FALSE(TUtilitairesCouleur::EstUnNiveauDeGris(TColor{0x7E7F7F}));
  TypeCouleurRGB a{1, 2, 3, 0}, b{1, 2, 3, 9};
  EXPECT_TRUE(TUtilitairesCouleur::CouleursIdentique(a, b)) << "quatrième octet ignoré";
}

TEST(UtilitairesCouleur, CouleurDominante) {
  QImage deux(2, 1, QImage::Format_RGB32);
  deux.setPixel(0, 0, qRgb(10, 20, 30));
  deux.setPixel(1, 0, qRgb(40, 50, 60));
  EXPECT_EQ(TUtilitairesCouleur::CouleurDominante(deux), 0x1E140Au) << "égalité : le premier pixel";

  // The top row is read first: on a tie its colour wins; otherwise the most frequent.
  QImage haut(1, 2, QImage::Format_ARGB32);
  haut.setPixel(0, 0, qRgb(1, 1, 1));
  haut.setPixel(0, 1, qRgb(2, 2, 2));
  EXPECT_EQ(TUtilitairesCouleur::CouleurDominante(haut), 0x010101u);
  EXPECT_EQ(haut.format(), QImage::Format_RGB32) << "passée en 32 bits par pixel";

  QImage majorite(3, 2, QImage::Format_RGB32);
  majorite.fill(qRgb(0, 0, 255));
  // Red holds the first pixel but blue the five others, so frequency wins over position. As a
  // TColor that blue reads 0xFF0000.
  majorite.setPixel(0, 0, qRgb(255, 0, 0));
  EXPECT_EQ(TUtilitairesCouleur::CouleurDominante(majorite), 0xFF0000u);

  // A null image has no pixel to count, and the answer is black.
  QImage vide;
  EXPECT_EQ(TUtilitairesCouleur::CouleurDominante(vide), clBlack);
}

TEST(KrCouleurActive, ValeursParDefautEtRepeinte) {
  QWidget w;
  TKrCouleurActive c(&w);
  EXPECT_EQ(c.CouleurActive(), clBlack);
  EXPECT_EQ(c.CouleurInactive(), 0xB3B3B3u);
  EXPECT_EQ(c.CouleurInactive(), JeuxCouleursNeutre().CouleurMoyen1);
  c.SetCouleur(true, 0x123456);
  c.SetCouleur(false, 0x654321);
  EXPECT_EQ(c.Couleur(true), 0x123456u);
  EXPECT_EQ(c.Couleur(false), 0x654321u);

  TKrCouleurActive sansParent;
  sansParent.SetCouleurActive(0x111111);  // no control to repaint: no crash
  sansParent.Assign(c);
  EXPECT_EQ(sansParent.CouleurInactive(), 0x654321u);
}
