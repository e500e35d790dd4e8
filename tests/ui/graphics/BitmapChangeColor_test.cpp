/*
 * Checks picture recolouring from one colour scheme to another, along with the curves and plane
 * geometry helpers and the built-in scheme table. A recolourer is given pairs of source and target
 * colours: a paired colour becomes its target exactly, and others are computed unless an option
 * keeps them. Most tests build a one-row picture with Ligne, recolour it and read the result back
 * with Pixel. Colours are TColor values, with red in the low byte.
 */
#include "ui/graphics/BitmapChangeColor.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ui/graphics/JeuxCouleurs.h"
#include "ui/graphics/Recoloration.h"
#include "support/ui/Captures.h"

namespace {

// A one-row picture of the given colours.
QImage Ligne(std::initializer_list<TColor> couleurs, QImage::Format format = QImage::Format_RGB32) {
  // One column per colour, so the index given to Pixel is the position in the list.
  QImage image(static_cast<int>(couleurs.size()), 1, format);
  int x = 0;
  for (TColor c : couleurs) image.setPixel(x++, 0, VersQColor(c).rgb());
  return image;
}

TColor Pixel(const QImage& image, int x) { return DepuisQColor(image.pixel(x, 0)); }

}  // namespace

TEST(DroitesParMorceaux, InterpolationEtExtrapolation) {
  TDroitesParMorceaux courbe;
  double y = 0;
  // A line needs two points, so the calculation fails with none or with one.
  EXPECT_FALSE(courbe.CalculeYFromX(10, y)) << "aucun point";
  courbe.AjoutePoint(100, 100);
  EXPECT_FALSE(courbe.CalculeYFromX(10, y)) << "un seul point";
  courbe.AjoutePoint(0, 0);
  courbe.AjoutePoint(50, 80);  // inserted between the two others
  courbe.AjoutePoint(50, 10);  // same x: ignored
  EXPECT_EQ(courbe.NombrePoints(), 3);

  struct Cas {
    double X, Y;
  };
  // The points are (0,0), (50,80) and (100,100). Between them the value is interpolated: x = 75
  // gives 80 + 25 × 0.4 = 90. Outside them the end segment is prolonged: x = -10 gives -10 × 1.6 =
  // -16, and x = 110 gives 100 + 10 × 0.4 = 104.
  for (const Cas& c : {Cas{25, 40}, Cas{75, 90}, Cas{50, 80}, Cas{0, 0}, Cas{100, 100},
                       Cas{-10, -16}, Cas{110, 104}}) {
    ASSERT_TRUE(courbe.CalculeYFromX(c.X, y)) << c.X;
    EXPECT_NEAR(y, c.Y, 1e-9) << c.X;
  }
  courbe.Clear();
  EXPECT_EQ(courbe.NombrePoints(), 0);
  EXPECT_FALSE(courbe.CalculeYFromX(10, y));
}

TEST(Geometrie2D, DroitesIntersectionsEtDistances) {
  // With false the two arguments are points of the line. With true, as below, the first is its
  // direction and the second a point on it.
  const TDroite2D diagonale(TPoint2D(0, 0), TPoint2D(2, 2), false);
  double a, b, c, y, x;
  ASSERT_TRUE(diagonale.GetEquationForme(a, b, c));
  EXPECT_TRUE(diagonale.CalcYFromX(5, y));
  EXPECT_DOUBLE_EQ(y, 5);
  EXPECT_TRUE(diagonale.CalcXFromY(-3, x));
  EXPECT_DOUBLE_EQ(x, -3);
  EXPECT_TRUE(diagonale.IsPointBelongTo(TPoint2D(7, 7)));
  EXPECT_FALSE(diagonale.IsPointBelongTo(TPoint2D(7, 6)));

  const TDroite2D verticale(TPoint2D(0, 1), TPoint2D(4, 0), true);  // x = 4
  // A vertical line has no single y for a given x, so the call fails even at x = 4.
  EXPECT_FALSE(verticale.CalcYFromX(4, y));
  TPoint2D p;
  ASSERT_TRUE(diagonale.GetPointIntersection(verticale, &p));
  EXPECT_TRUE(p.EstEgalA(TPoint2D(4, 4)));

  // Same direction as the diagonal but passing through (0,1), so the two never meet.
  const TDroite2D parallele(TPoint2D(1, 1), TPoint2D(0, 1), true);
  EXPECT_TRUE(diagonale.EstParallele(parallele));
  EXPECT_FALSE(diagonale.GetPointIntersection(parallele, &p));
  // The same line as the one before, travelled the other way. EstParallele compares directions
  // with their sense, so its false does not mean that the lines cross: GetPointIntersection must
  // be asked.
  const TDroite2D opposee(TPoint2D(-1, -1), TPoint2D(0, 1), true);
  EXPECT_FALSE(diagonale.EstParallele(opposee)) << "sens opposés : non parallèles";
  EXPECT_FALSE(diagonale.GetPointIntersection(opposee, &p)) << "mais pas de point unique";

  double d = 0;
  TPoint2D pied;
  // The foot of the perpendicular from (1,7) onto x = 4 is (4,7), at distance 3.
  ASSERT_TRUE(verticale.DistancePoint(TPoint2D(1, 7), d, &pied));
  EXPECT_NEAR(d, 3, 1e-9);
  EXPECT_TRUE(pied.EstEgalA(TPoint2D(4, 7)));

  // A default line has no direction, so it has neither an equation nor a distance.
  const TDroite2D nulle;
  EXPECT_FALSE(nulle.GetEquationForme(a, b, c));
  EXPECT_FALSE(nulle.DistancePoint(TPoint2D(1, 1), d));

  TPoint2D v(3, 4);
  EXPECT_DOUBLE_EQ(v.Norme(), 5);
  TPoint2D n;
  ASSERT_TRUE(v.GetVecteurNormal(&n, true));
  // The normal of (3,4) is (4,-3), divided by the length 5.
  EXPECT_TRUE(n.EstEgalA(TPoint2D(0.8, -0.6)));
  EXPECT_FALSE(v.GetVecteurNormal(nullptr, true));
  // Dividing by zero leaves the vector as it was.
  EXPECT_TRUE(v.Divise(0).EstEgalA(v));
  TPoint2D r;
  ASSERT_TRUE(TPoint2D(1, 0).GetVecteurRotated(&r, std::acos(-1.0) / 2));
  // A positive angle turns counterclockwise: a quarter turn takes (1,0) to (0,1).
  EXPECT_TRUE(r.EstEgalA(TPoint2D(0, 1)));
  TPoint2D zero;
  EXPECT_FALSE(zero.Normalise());
  // 1 × 4 - 2 × 3 = -2.
  EXPECT_DOUBLE_EQ(TPoint2D::Determinant(TPoint2D(1, 2), TPoint2D(3, 4)), -2);
}

TEST(BitmapChangeColor, OliveVersViolette) {
  // Colours of the reference scheme's pictures (not all of them scheme colours), one picture.
  QImage image = Ligne({0x52BFBC, 0x30A0A0, 0x3EB3AF, 0x808080, 0xFF00FF, 0xFFFFFF, 0x000000, 0x0A6663});
  ASSERT_TRUE(RecolorerImages(image, JeuCouleursIntegre(KJeuCouleursReference), false,
                              JeuCouleursIntegre(KJeuCouleursViolette)));
  EXPECT_EQ(image.format(), QImage::Format_RGB32);
  // This colour is computed, unlike 0x3EB3AF at index 2, which has a counterpart in the target
  // scheme.
  EXPECT_EQ(Pixel(image, 0), 0xD989BAu);
  EXPECT_EQ(Pixel(image, 1), 0xBA5D96u);
  EXPECT_EQ(Pixel(image, 2), 0xCC70A9u) << "couleur du jeu : sa correspondante";
  EXPECT_EQ(Pixel(image, 3), 0x808080u) << "gris gardé (destination colorée)";
  EXPECT_EQ(Pixel(image, 4), 0xFF00FFu) << "transparent gardé";
  EXPECT_EQ(Pixel(image, 5), 0xFFFFFFu);
  EXPECT_EQ(Pixel(image, 6), 0x000000u);
  EXPECT_EQ(Pixel(image, 7), 0x80265Du);
  // Scaled up 16 times, the eight pixels become a strip of 128 × 16 that can be looked at.
  EnregistrerCapture(image.scaled(image.width() * 16, 16), QStringLiteral("recoloration-olive-violette"));
}

TEST(BitmapChangeColor, VersUnJeuGrisLesGrisChangentAussi) {
  QImage image = Ligne({0x52BFBC, 0x808080, 0xFF00FF});
  ASSERT_TRUE(RecolorerImages(image, JeuxCouleursReference(), false, JeuxCouleursNeutre()));
  EXPECT_EQ(Pixel(image, 0), 0xA6A6A6u);
  // Greys are kept when the target scheme is coloured, but a grey target changes them too. Magenta
  // stays, being the transparent colour.
  EXPECT_EQ(Pixel(image, 1), 0x666666u);
  EXPECT_EQ(Pixel(image, 2), 0xFF00FFu);
}

TEST(BitmapChangeColor, DestinationGriseTeinteNulleEtPaireNoireNonGardee) {
  TBitmapChangeColor changeur;
  changeur.AjouterCouleursEnCorrespondance(0x0A6663, 0x4D4D4D);
  changeur.AjouterCouleursEnCorrespondance(0x112233, 0x445566);
  // A second pair for the same source replaces nothing here: a target of 0 takes the earlier pair
  // out, leaving one pair whose target is grey.
  changeur.AjouterCouleursEnCorrespondance(0x112233, 0);  // black: the pair is removed
  // The curves are built from the pairs, so this comes after the last pair and before the first
  // conversion.
  ASSERT_TRUE(changeur.ConstruireCourbes());
  const TColor calculee = changeur.ConvertirCouleur(0x52BFBC);
  EXPECT_TRUE(TUtilitairesCouleur::EstUnNiveauDeGris(calculee)) << std::hex << calculee;
  double h, s, v;
  TUtilitairesCouleur::RGBtoHSV(calculee, h, s, v);
  // A grey has no hue, and the conversion reports it as 0.
  EXPECT_EQ(h, 0);
  EXPECT_EQ(changeur.ConvertirCouleur(0x0A6663), 0x4D4D4Du);
  const TColor retiree = changeur.ConvertirCouleur(0x112233);
  EXPECT_NE(retiree, 0x445566u) << "paire retirée : la couleur est calculée";
  EXPECT_TRUE(TUtilitairesCouleur::EstUnNiveauDeGris(retiree)) << std::hex << retiree;
}

TEST(BitmapChangeColor, OptionsTransparenceGrisEtCouleursDuJeuSeules) {
  {
    TBitmapChangeColor changeur;
    // Magenta and greys are kept by default, so both protections are switched off to see these two
    // pixels change.
    changeur.SetTransparent(false);
    changeur.SetIgnoreNiveauxGris(false);
    changeur.AjouterCouleursEnCorrespondance(0x3EB3AF, 0xCC70A9);
    QImage image = Ligne({0xFF00FF, 0x808080});
    ASSERT_TRUE(changeur.ChangeImage(image));
    EXPECT_NE(Pixel(image, 0), 0xFF00FFu) << "magenta recoloré sans transparence";
    EXPECT_NE(Pixel(image, 1), 0x808080u) << "gris recoloré";
  }
  {
    TBitmapChangeColor changeur;
    changeur.SetTransparentColor(0x00FF00);
    EXPECT_EQ(changeur.TransparentColor(), 0x00FF00u);
    // With this option a colour outside the pairs is kept instead of being computed.
    changeur.SetChangeSeulementCouleursDuJeuDeCouleur(true);
    changeur.AjouterCouleursEnCorrespondance(0x3EB3AF, 0xCC70A9);
    QImage image = Ligne({0x3EB3AF, 0x52BFBC, 0x00FF00});
    ASSERT_TRUE(changeur.ChangeImage(image));
    EXPECT_EQ(Pixel(image, 0), 0xCC70A9u);
    EXPECT_EQ(Pixel(image, 1), 0x52BFBCu) << "hors du jeu : gardée";
    EXPECT_EQ(Pixel(image, 2), 0x00FF00u) << "couleur transparente choisie";
  }
}

TEST(BitmapChangeColor, ImageVideEtFormatsSources) {
  TBitmapChangeColor changeur;
  changeur.AjouterCouleursEnCorrespondance(0x3EB3AF, 0xCC70A9);
  QImage vide;
  EXPECT_FALSE(changeur.ChangeImage(vide));
  // A QImage with a zero dimension is a null image, so it is refused like the default one.
  QImage nulle(0, 5, QImage::Format_RGB32);
  EXPECT_FALSE(changeur.ChangeImage(nulle));

  // A 24-bit picture is switched to 32 bits per pixel and recoloured.
  QImage image = Ligne({0x3EB3AF, 0x52BFBC}, QImage::Format_RGB888);
  // QImage copies share their pixels until one is written to, so recolouring must work on its own
  // pixels and leave this copy unchanged.
  const QImage partagee = image;  // another holder of the same pixels keeps them
  ASSERT_TRUE(changeur.ChangeImage(image));
  EXPECT_EQ(image.format(), QImage::Format_RGB32);
  EXPECT_EQ(Pixel(image, 0), 0xCC70A9u);
  EXPECT_EQ(DepuisQColor(partagee.pixel(0, 0)), 0x3EB3AFu);
}

TEST(Recoloration, CouleurSeuleEtListes) {
  QImage a = Ligne({0x3EB3AF, 0x123456});
  QImage b = Ligne({0x3EB3AF});
  ASSERT_TRUE(RecolorerCouleur(QList<QImage*>{&a, &b}, 0x3EB3AF, true, 0xCC70A9));
  EXPECT_EQ(Pixel(a, 0), 0xCC70A9u);
  EXPECT_EQ(Pixel(a, 1), 0x123456u);
  EXPECT_EQ(Pixel(b, 0), 0xCC70A9u);
  // With nothing to recolour there is nothing to fail.
  EXPECT_TRUE(RecolorerCouleur(QList<QImage*>{}, 0x3EB3AF, false, 0xCC70A9)) << "liste vide";

  // After the first failure the following pictures are left alone.
  QImage vide;
  QImage c = Ligne({0x3EB3AF});
  // The null picture comes first and fails, so the valid one behind it keeps its colour.
  EXPECT_FALSE(RecolorerImages(QList<QImage*>{&vide, &c}, JeuxCouleursReference(), false,
                               JeuCouleursIntegre(KJeuCouleursViolette)));
  EXPECT_EQ(Pixel(c, 0), 0x3EB3AFu);
}

TEST(JeuxCouleurs, TableIntegree) {
  EXPECT_EQ(JeuxCouleursNeutre().Nom, QStringLiteral("Souris"));
  EXPECT_EQ(JeuxCouleursReference().Nom, QStringLiteral("Olive"));
  EXPECT_EQ(JeuCouleursIntegre(KJeuCouleursViolette).Nom, QStringLiteral("Violette"));
  EXPECT_EQ(JeuCouleursIntegre(7).Nom, QStringLiteral("Givré"));
  EXPECT_EQ(JeuCouleursIntegre(20).Nom, QStringLiteral("Azur"));
  EXPECT_EQ(JeuxCouleursReference().CouleurLight, 0xE5FFFEu);
  EXPECT_EQ(JeuxCouleursReference().CouleurSombre, 0x0A6663u);
  // The last valid index is 20; from outside the table the neutral scheme is returned instead of
  // an error.
  EXPECT_EQ(JeuCouleursIntegre(21).Nom, QStringLiteral("Souris")) << "hors table : le jeu neutre";
  EXPECT_FALSE(JeuxCouleursNeutre().EstVide());
  EXPECT_TRUE(TJeuxCouleurs{}.EstVide());
}
