/*
 * Exercises rounded panels at three levels: the pure region computation, the moment a live panel
 * applies it, and what ends up painted. Regions returned by the static CalculerRegion are probed
 * pixel by pixel, then serve as the expected masks of real panels. Panels mark their region stale
 * on a change and recompute it at the next paint, so grab() is what moves these tests forward.
 * Radius and corners also flow from a panel to its descendants until one of them takes a value of
 * its own.
 */
#include "ui/controls/Arrondi.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QVBoxLayout>

#include "support/ui/Captures.h"
#include "ui/controls/PanelArrondi.h"
#include "ui/graphics/JeuxCouleurs.h"

namespace {

bool Dans(const QRegion& r, int x, int y) { return r.contains(QPoint(x, y)); }

// Membership is symmetric about both axes of the rectangle when every corner is rounded.
void VerifierSymetrie(const QRegion& r, const QRect& rect) {
  // QRect::bottom() and right() are the last row and column inside the rectangle, so the inclusive
  // bounds visit each pixel once.
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) {
      // Mirror image within the rectangle: with left 5 and right 44, x = 5 gives 44 and x = 6
      // gives 43.
      const int mx = rect.left() + rect.right() - x;
      const int my = rect.top() + rect.bottom() - y;
      ASSERT_EQ(Dans(r, x, y), Dans(r, mx, y)) << x << "," << y;
      ASSERT_EQ(Dans(r, x, y), Dans(r, x, my)) << x << "," << y;
    }
}

// The pixel goes through QColor, which ignores the alpha byte, so the result compares directly
// with the colours given to the panels.
TColor PixelArrondi(const QImage& image, int x, int y) { return DepuisQColor(image.pixel(x, y)); }

}  // namespace

TEST(Arrondi, CoinsArrondisUnOctet) {
  // One bit per corner: top-left 1, bottom-left 2, top-right 4, bottom-right 8. The default 0b1110
  // therefore rounds all but the top-left corner.
  EXPECT_EQ(KCoinsArrondisParDefaut.Octet(), 0b1110);
  EXPECT_EQ(KTousCoinsArrondis.Octet(), 0b1111);
  EXPECT_EQ((TCoinsArrondis{akHautGauche}).Octet(), 1);
  EXPECT_EQ((TCoinsArrondis{akBasGauche}).Octet(), 2);
  EXPECT_EQ((TCoinsArrondis{akHautDroit}).Octet(), 4);
  EXPECT_EQ((TCoinsArrondis{akBasDroit}).Octet(), 8);
  // Bits above the four corners are dropped: 0xF5 keeps 0101, the two top corners.
  EXPECT_EQ(TCoinsArrondis::DepuisOctet(0xF5).Octet(), 5);
}

TEST(Arrondi, RegionsCalculees) {
  // A 20 × 10 rectangle with radius 8: too small, the radius becomes 10 (the whole height).
  const QRect petit(0, 0, 20, 10);
  const QRegion r8 = TKrCustomArrondi::CalculerRegion(petit, KCoinsArrondisParDefaut, 8);
  EXPECT_EQ(r8, TKrCustomArrondi::CalculerRegion(petit, KCoinsArrondisParDefaut, 10));
  // A radius of 4 still gives a different region, so the equality above comes from the adjustment
  // and not from a radius that is ignored.
  EXPECT_NE(r8, TKrCustomArrondi::CalculerRegion(petit, KCoinsArrondisParDefaut, 4));
  EXPECT_TRUE(Dans(r8, 0, 9)) << "the square top-left corner is 10 × 10";
  EXPECT_TRUE(Dans(r8, 9, 0));
  EXPECT_FALSE(Dans(r8, 19, 0)) << "top-right rounded";
  EXPECT_FALSE(Dans(r8, 19, 9)) << "bottom-right rounded";
  EXPECT_TRUE(Dans(r8, 10, 5));
  EXPECT_EQ(r8.boundingRect(), petit) << "the rectangle's own pixels, no more";

  // Radius 10 on a large rectangle: an ellipse of 21 × 21 pixels in each corner.
  const QRect grand(5, 7, 40, 40);
  const QRegion r10 = TKrCustomArrondi::CalculerRegion(grand, KTousCoinsArrondis, 10);
  VerifierSymetrie(r10, grand);
  // X and Y are offsets from the rectangle's top-left corner, not absolute coordinates.
  struct TPoint {
    int X, Y;
    bool Dedans;
  };
  // Neighbouring points bracket the curve: on row 0, offset 6 is out and 7 is in; on row 5, offset
  // 0 is out and 1 is in. The last two points lie just beyond the left and right sides, since the
  // 40 columns end at offset 39.
  for (const TPoint& p : {TPoint{0, 0, false}, TPoint{6, 0, false}, TPoint{7, 0, true}, TPoint{0, 5, false},
                          TPoint{1, 5, true}, TPoint{0, 9, true}, TPoint{0, 10, true}, TPoint{20, 0, true},
                          TPoint{20, 20, true}, TPoint{-1, 20, false}, TPoint{40, 20, false}})
    EXPECT_EQ(Dans(r10, grand.left() + p.X, grand.top() + p.Y), p.Dedans) << p.X << "," << p.Y;

  // Corners: none rounded → the plain rectangle; all four → (0,0) outside; default → inside.
  EXPECT_EQ(TKrCustomArrondi::CalculerRegion(grand, TCoinsArrondis{}, 10), QRegion(grand));
  EXPECT_FALSE(Dans(TKrCustomArrondi::CalculerRegion(QRect(0, 0, 50, 30), KTousCoinsArrondis, 8), 0, 0));
  const QRegion defaut = TKrCustomArrondi::CalculerRegion(QRect(0, 0, 50, 30), KCoinsArrondisParDefaut, 8);
  EXPECT_TRUE(Dans(defaut, 0, 0));
  EXPECT_FALSE(Dans(defaut, 49, 0));
  EXPECT_FALSE(Dans(defaut, 0, 29));
  // Each unrounded corner alone.
  for (TCoinsArrondisKind carre : {akHautGauche, akBasGauche, akHautDroit, akBasDroit}) {
    // The enumerator serves as a bit position, so clearing its bit leaves that one corner square.
    // For the top-right corner, 0x0F without bit 4 is 0x0B.
    const QRegion r = TKrCustomArrondi::CalculerRegion(QRect(0, 0, 50, 30),
                                                       TCoinsArrondis::DepuisOctet(0x0F & ~(1u << carre)), 8);
    // The extreme pixel of the square corner: 49 and 29 are the last column and row of a 50 × 30
    // rectangle.
    const int x = (carre == akHautDroit || carre == akBasDroit) ? 49 : 0;
    const int y = (carre == akBasGauche || carre == akBasDroit) ? 29 : 0;
    EXPECT_TRUE(Dans(r, x, y)) << int(carre);
    EXPECT_EQ(r.boundingRect(), QRect(0, 0, 50, 30));
  }
  // Degenerate input: no width gives an empty region, and a zero radius gives the plain rectangle
  // even with all corners requested.
  EXPECT_TRUE(TKrCustomArrondi::CalculerRegion(QRect(0, 0, 0, 10), KTousCoinsArrondis, 8).isEmpty());
  EXPECT_EQ(TKrCustomArrondi::CalculerRegion(QRect(0, 0, 10, 10), KTousCoinsArrondis, 0), QRegion(0, 0, 10, 10));
}

TEST(Arrondi, RegionCalculeeUneFoisAuDessin) {
  QWidget fenetre;
  fenetre.resize(200, 100);
  auto* panneau = new TKrCustomPanelArrondi(&fenetre);
  panneau->setGeometry(10, 10, 80, 40);
  fenetre.show();
  (void)panneau->grab();
  TKrCustomArrondi& arrondi = panneau->Arrondi();
  // Showing and grabbing may compute the region more than once, so the count is taken as a
  // baseline and later checks are relative to it.
  const int avant = arrondi.NombreCalculsRegion();
  EXPECT_GE(avant, 1);
  EXPECT_FALSE(arrondi.GetMAJRegion());
  // The mask is in the panel's own coordinates, hence an origin of 0,0 although the panel sits at
  // 10,10.
  EXPECT_EQ(panneau->mask(), TKrCustomArrondi::CalculerRegion(QRect(0, 0, 80, 40), KCoinsArrondisParDefaut, 8));

  // Two resizes only mark the region stale; the next paint computes it once, for the final 120 ×
  // 60 size.
  panneau->resize(100, 50);
  panneau->resize(120, 60);
  EXPECT_TRUE(arrondi.GetMAJRegion());
  EXPECT_EQ(arrondi.NombreCalculsRegion(), avant) << "nothing before the paint";
  (void)panneau->grab();
  EXPECT_EQ(arrondi.NombreCalculsRegion(), avant + 1);
  EXPECT_EQ(panneau->mask(), TKrCustomArrondi::CalculerRegion(QRect(0, 0, 120, 60), KCoinsArrondisParDefaut, 8));
  EXPECT_EQ(panneau->Region(), panneau->mask());
  (void)panneau->grab();
  EXPECT_EQ(arrondi.NombreCalculsRegion(), avant + 1) << "up to date";
}

TEST(Arrondi, LesEnfantsSuiventLeParentAuTraversDesWidgetsSimples) {
  TKrCustomPanelArrondi parent;
  parent.SetRayonCourbure(5);
  // The plain widget has no radius to offer, so the lookup must pass over it to reach the rounded
  // ancestor.
  auto* simple = new QWidget(&parent);
  auto* enfant = new TKrCustomPanelArrondi(simple);
  EXPECT_EQ(enfant->GetRayonCourbure(), 5) << "taken from the ancestor at creation";
  EXPECT_TRUE(enfant->GetParentRayonCourbure());

  enfant->SetRayonCourbure(5);  // the parent's value: still following
  parent.SetRayonCourbure(12);
  EXPECT_EQ(enfant->GetRayonCourbure(), 12);
  EXPECT_TRUE(enfant->GetParentRayonCourbure());

  // A value different from the parent's ends the following, so the parent's later change to 7
  // leaves 3 in place.
  enfant->SetRayonCourbure(3);
  EXPECT_FALSE(enfant->GetParentRayonCourbure()) << "a value of its own";
  parent.SetRayonCourbure(7);
  EXPECT_EQ(enfant->GetRayonCourbure(), 3);
  // Following again takes the parent's current 7 at once, without waiting for its next change, and
  // leaves the region to be recomputed.
  enfant->SetParentRayonCourbure(true);
  EXPECT_EQ(enfant->GetRayonCourbure(), 7);
  EXPECT_TRUE(enfant->GetMAJRegion());

  // Corners the same way, and further down through a child that follows.
  auto* petitEnfant = new TKrCustomPanelArrondi(enfant);
  parent.SetCoinsArrondis(KTousCoinsArrondis);
  EXPECT_EQ(enfant->GetCoinsArrondis(), KTousCoinsArrondis);
  EXPECT_EQ(petitEnfant->GetCoinsArrondis(), KTousCoinsArrondis);
  // This detaches the middle panel from its parent but still reaches the grandchild, which follows
  // the middle one. The parent's next change then stops at the middle panel.
  enfant->SetCoinsArrondis(TCoinsArrondis{akBasDroit});
  EXPECT_FALSE(enfant->GetParentCoinsArrondis());
  EXPECT_TRUE(petitEnfant->GetParentCoinsArrondis()) << "it follows its own parent, whose value it took";
  EXPECT_EQ(petitEnfant->GetCoinsArrondis(), TCoinsArrondis{akBasDroit});
  parent.SetCoinsArrondis(TCoinsArrondis{});
  EXPECT_EQ(enfant->GetCoinsArrondis(), TCoinsArrondis{akBasDroit});
  EXPECT_EQ(TKrCustomArrondi(nullptr).GetLargeurBordure(), 2u) << "the outline object's own default";
  EXPECT_EQ(parent.GetLargeurBordure(), 1u) << "the panel's";
}

TEST(Arrondi, BordureLeLongDeLaRegion) {
  QWidget fond;
  fond.resize(60, 40);
  // An opaque white background makes the pixels outside the panel's mask recognisable in the
  // grabbed image.
  QPalette palette = fond.palette();
  palette.setColor(QPalette::Window, Qt::white);
  fond.setPalette(palette);
  fond.setAutoFillBackground(true);
  auto* panneau = new TKrPanelArrondi(&fond);
  panneau->setGeometry(0, 0, 60, 40);
  panneau->SetColor(JeuxCouleursReference().CouleurLight);
  fond.show();
  // No border colour is set on the panel before the loop, so this is the one expected by default.
  const TColor bord = JeuxCouleursNeutre().CouleurMoyen1;

  struct TCas {
    bool Bordure;
    uint32_t Largeur;
    bool Cadre;
  };
  // A frame needs both the flag and a width above zero; the first two cases each lack one of them.
  for (const TCas& c : {TCas{false, 2, false}, TCas{true, 0, false}, TCas{true, 1, true}, TCas{true, 3, true}}) {
    panneau->SetBordure(c.Bordure);
    panneau->SetLargeurBordure(c.Largeur);
    const QImage image = fond.grab().toImage();
    // Comparing the equality with the expected flag also proves that no border colour appears when
    // there should be no frame. Column 30 is the middle of the top edge, away from the corners.
    EXPECT_EQ(PixelArrondi(image, 30, 0) == bord, c.Cadre) << c.Bordure << " " << c.Largeur;
    if (c.Cadre) {
      // The border covers exactly its width: at 3, row 2 is still border and row 3 is already the
      // fill.
      EXPECT_EQ(PixelArrondi(image, 30, static_cast<int>(c.Largeur) - 1), bord);
      EXPECT_EQ(PixelArrondi(image, 30, static_cast<int>(c.Largeur)), JeuxCouleursReference().CouleurLight);
      EXPECT_EQ(PixelArrondi(image, 0, static_cast<int>(c.Largeur) + 5), bord) << "the square top-left corner";
    }
    EXPECT_EQ(PixelArrondi(image, 59, 0), clWhite) << "outside the rounded corner";
  }
  // The last case left the border on with width 3, which this check relies on to have a border
  // pixel at 30,0.
  panneau->setEnabled(false);
  panneau->GetCouleurBordure().SetCouleurInactive(0x0000FF);
  EXPECT_EQ(PixelArrondi(fond.grab().toImage(), 30, 0), 0x0000FFu) << "the disabled colour";
}

TEST(Arrondi, CapturePanneauxArrondis) {
  QWidget fond;
  fond.resize(240, 120);
  QPalette palette = fond.palette();
  palette.setColor(QPalette::Window, Qt::white);
  fond.setPalette(palette);
  fond.setAutoFillBackground(true);
  const int jeux[] = {KJeuCouleursViolette, KJeuCouleursNeutre};
  // The two panels sit side by side, at x = 10 and x = 130, each 100 wide in the 240 pixel
  // background.
  for (int i = 0; i < 2; ++i) {
    const TJeuxCouleurs& jeu = JeuCouleursIntegre(jeux[i]);
    auto* panneau = new TKrPanelArrondi(&fond);
    panneau->setGeometry(10 + i * 120, 10, 100, 100);
    panneau->SetColor(jeu.CouleurLegere);
    panneau->SetBordure(true);
    panneau->SetLargeurBordure(2);
    panneau->GetCouleurBordure().SetCouleurActive(jeu.CouleurFoncee);
    auto* interieur = new TKrPanelArrondi(panneau);
    interieur->setGeometry(15, 15, 70, 40);
    interieur->SetColor(jeu.CouleurMoyen1);
    interieur->SetBordure(true);
    interieur->GetCouleurBordure().SetCouleurActive(jeu.CouleurSombre);
    // Set after the inner panel exists, so its 12 must come from propagation and not from the
    // value copied at creation.
    panneau->SetRayonCourbure(12);
    EXPECT_EQ(interieur->GetRayonCourbure(), 12);
  }
  fond.show();
  EnregistrerCapture(fond, QStringLiteral("panneaux-arrondis-violette-souris"));
}
