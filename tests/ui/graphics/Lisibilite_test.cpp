// Readable colours: a caption's colour moved to the nearest shade that reads at the contrast
// asked, and a background moved away from a caption when no caption colour reads on it.
#include "ui/graphics/Lisibilite.h"

#include <gtest/gtest.h>

#include "ui/graphics/UtilitairesCouleur.h"

namespace {

double TeinteEssai(TColor c) {
  double h = 0, s = 0, l = 0;
  TUtilitairesCouleur::RGBtoHSL(c, h, s, l);
  return h;
}

double ClarteEssai(TColor c) {
  double h = 0, s = 0, l = 0;
  TUtilitairesCouleur::RGBtoHSL(c, h, s, l);
  return l;
}

TEST(Lisibilite, LeTexteAtteintLeContrasteDemande) {
  // White on a light olive (201, 204, 102): a dark grey at the contrast asked, not beyond need.
  const TColor olive = 0x66CCC9;
  for (const double vise : {KContrasteVise, 6.5}) {
    const TColor t = CouleurTexteLisible(clWhite, {olive}, vise);
    EXPECT_GE(ContrasteCouleurs(t, olive), vise);
    EXPECT_LT(ContrasteCouleurs(t, olive), vise + 1.0);
  }
  // Both ends of a gradient count: on green to black, only a light text reads.
  const TColor t = CouleurTexteLisible(clBlack, {0x008000, clBlack}, KContrasteVise);
  EXPECT_GE(ContrasteCouleurs(t, clBlack), KContrasteVise);
  EXPECT_GE(ContrasteCouleurs(t, 0x008000), KContrasteVise);
}

TEST(Lisibilite, LeFondSEloigneDuTexteQuandAucunTexteNeSuffit) {
  struct Cas {
    const char* nom;
    TColor fond, texte;
  };
  const Cas cas[] = {
      {"mid grey under white", 0x808080, clWhite},
      {"red under black", 0x0000FF, clBlack},
      {"violet under white", 0x9E4F8E, clWhite},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    ASSERT_LT(ContrasteCouleurs(c.fond, c.texte), 6.5);
    const TColor f = CouleurFondLisible(c.fond, c.texte, 6.5);
    EXPECT_GE(ContrasteCouleurs(f, c.texte), 6.5);
    // The same hue (a grey stays a grey), only lighter or darker, away from the text.
    EXPECT_NEAR(TeinteEssai(f), TeinteEssai(c.fond), 2.0);
    if (c.texte == clWhite)
      EXPECT_LT(ClarteEssai(f), ClarteEssai(c.fond));
    else
      EXPECT_GT(ClarteEssai(f), ClarteEssai(c.fond));
  }
  // A background that already reads is left as it is.
  EXPECT_EQ(CouleurFondLisible(clBlack, clWhite, 6.5), clBlack);
}

}  // namespace
