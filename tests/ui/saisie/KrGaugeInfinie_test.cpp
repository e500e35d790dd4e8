#include "ui/saisie/KrGaugeInfinie.h"

#include <gtest/gtest.h>

#include "support/HorlogeManuelle.h"

namespace {

// A gauge 100 × 17 drawing rounded squares (no picture), shown.
struct TGaugeCarres {
  THorlogeManuelleInstallee Horloge;
  TKrGaugeInfinie Gauge;
  TGaugeCarres() {
    Gauge.SetPicture(QImage());
    Gauge.resize(100, 17);
    Gauge.show();
  }
};

}  // namespace

TEST(KrGaugeInfinie, CreationAvecSonImage) {
  TKrGaugeInfinie gauge;
  ASSERT_FALSE(gauge.Picture().isNull());
  EXPECT_EQ(gauge.height(), gauge.Picture().height() + 4);
  EXPECT_EQ(gauge.width(), 100);
  EXPECT_EQ(gauge.Rangee().width(), 3 * (gauge.Picture().width() + 2) - 2);
  gauge.SetNbImage(5);
  EXPECT_EQ(gauge.Rangee().width(), 5 * (gauge.Picture().width() + 2) - 2);
  EXPECT_FALSE(gauge.Animee());  // not showing
}

TEST(KrGaugeInfinie, DefileEtRepartAuDebut) {
  TGaugeCarres g;
  ASSERT_TRUE(g.Gauge.Animee());
  EXPECT_EQ(g.Gauge.LargeurCarre(), 13);
  EXPECT_EQ(g.Gauge.Position(), -43);
  g.Horloge->Avancer(9);
  EXPECT_EQ(g.Gauge.Position(), -43);
  g.Horloge->Avancer(1);
  EXPECT_EQ(g.Gauge.Position(), -42);
  // 98 is reached after 141 steps, and the row starts again from the left.
  g.Horloge->Avancer(139 * 10);
  EXPECT_EQ(g.Gauge.Position(), 97);
  g.Horloge->Avancer(10);
  EXPECT_EQ(g.Gauge.Position(), -43);
  g.Horloge->Avancer(10);
  EXPECT_EQ(g.Gauge.Position(), -42);
}

TEST(KrGaugeInfinie, ArretPuisReprise) {
  TGaugeCarres g;
  g.Horloge->Avancer(100);
  g.Gauge.SetStartAuto(false);
  EXPECT_FALSE(g.Gauge.Animee());
  EXPECT_EQ(g.Gauge.Position(), 2);
  g.Horloge->Avancer(100);
  EXPECT_EQ(g.Gauge.Position(), 2);
  // Starting again resumes from where it stopped; starting twice changes nothing.
  g.Gauge.SetStartAuto(true);
  g.Gauge.SetStartAuto(true);
  g.Horloge->Avancer(10);
  EXPECT_EQ(g.Gauge.Position(), 3);
  // Hidden, it rests.
  g.Gauge.hide();
  g.Horloge->Avancer(100);
  EXPECT_EQ(g.Gauge.Position(), 3);
}

TEST(KrGaugeInfinie, EtapeDessineLesCarres) {
  TGaugeCarres g;
  g.Gauge.SetCouleur(0x0000FF);  // red
  g.Horloge->Avancer(50 * 10);    // position 7: the first square covers x 7..20
  ASSERT_EQ(g.Gauge.Position(), 7);
  const QImage& image = g.Gauge.ImageEtape();
  ASSERT_EQ(image.size(), QSize(96, 13));
  EXPECT_EQ(image.pixel(12, 6) & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(image.pixel(3, 6) & 0xFFFFFFu, 0xFFFFFFu);
  // The third square ends at 7 + 2 × 15 + 13.
  EXPECT_EQ(image.pixel(7 + 30 + 6, 6) & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(image.pixel(7 + 45 + 3, 6) & 0xFFFFFFu, 0xFFFFFFu);
}

TEST(KrGaugeInfinie, CouleurDeLImage) {
  TKrGaugeInfinie gauge;
  const QImage avant = gauge.Picture();
  gauge.SetCouleur(0x00FF00);
  EXPECT_EQ(gauge.Picture(), avant);  // only the squares' colour
  gauge.SetChangeCouleurPicture(true);
  EXPECT_NE(gauge.Picture(), avant);
  QImage image = gauge.Picture();
  EXPECT_EQ(TUtilitairesCouleur::CouleurDominante(image), TColor(0x00FF00));
}
