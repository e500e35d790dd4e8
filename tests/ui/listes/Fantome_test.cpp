#include "ui/listes/Fantome.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>

#include "support/ProcessusEnfant.h"
#include "support/ui/Captures.h"

namespace {

// Runs the calling test in a child process whose offscreen platform has one 1920 x 1080 monitor;
// true in that child.
bool DansEcran1920x1080() {
  if (qEnvironmentVariableIsSet("VELIMAR_ECRAN_1920")) {
    const QScreen* s = QGuiApplication::primaryScreen();
    EXPECT_EQ(s->geometry(), QRect(0, 0, 1920, 1080));
    return true;
  }
  QTemporaryDir dossier;
  const QString config = dossier.filePath(QStringLiteral("ecran.json"));
  QFile f(config);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(R"({"screens": [{"name": "E", "x": 0, "y": 0, "width": 1920, "height": 1080,
             "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
  f.close();
  const QByteArray avant = qgetenv("QT_QPA_PLATFORM");
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toUtf8());
  qputenv("VELIMAR_ECRAN_1920", "1");
  const bool enfant = DansProcessusPropre();
  qputenv("QT_QPA_PLATFORM", avant);
  qunsetenv("VELIMAR_ECRAN_1920");
  return enfant;
}

}  // namespace

TEST(Fantome, ValeursInitialesEtRegion) {
  TFantome f;
  EXPECT_EQ(f.size(), QSize(132, 23));
  EXPECT_EQ(f.Couleur(), clBtnFace);
  EXPECT_FALSE(f.FormeArrondie);
  EXPECT_TRUE(f.RegionARecalculer);
  EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(f.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(TFantome::DiametreCoin(132, 23), 16);
  EXPECT_EQ(TFantome::DiametreCoin(132, 10), 10);
  EXPECT_EQ(TFantome::DiametreCoin(12, 40), 12);
  // Without arrow: the whole rectangle but its corners.
  const QRegion plein = TFantome::RegionArrondie(100, 30, false, false);
  EXPECT_TRUE(plein.contains(QPoint(50, 15)));
  EXPECT_FALSE(plein.contains(QPoint(0, 0)));
  // Arrow on the left: its tip at the bottom-left; on the right: at the bottom-right.
  const QRegion gauche = TFantome::RegionArrondie(100, 30, true, false);
  EXPECT_TRUE(gauche.contains(QPoint(2, 27)));
  EXPECT_FALSE(gauche.contains(QPoint(97, 27)));
  const QRegion droite = TFantome::RegionArrondie(100, 30, true, true);
  EXPECT_TRUE(droite.contains(QPoint(97, 27)));
  EXPECT_FALSE(droite.contains(QPoint(2, 27)));
}

TEST(Fantome, LargeurTexteEtCouleurs) {
  EXPECT_EQ(LargeurTexteMultiligne(static_cast<const QPainter*>(nullptr), QStringLiteral("abc")), 0);
  TFantome f;
  const QString deux = QStringLiteral("court\r\nune ligne bien plus longue");
  const int longue = QFontMetrics(f.font()).horizontalAdvance(QStringLiteral("une ligne bien plus longue"));
  EXPECT_EQ(LargeurTexteMultiligne(f.font(), deux), longue);
  f.FormeArrondie = true;
  f.SetCaption(deux);
  PlacerFantome(&f, QPoint(50, 50), false);
  EXPECT_EQ(f.width(), longue + 26);
  ColorerFantomeLigne(&f, QPoint(10, 10), QPoint(5, 5), 100, 200);
  EXPECT_EQ(f.Couleur(), 0x00FFFFu);
  EXPECT_EQ(VersQColor(f.Couleur()), QColor(255, 255, 0));
  EXPECT_EQ(f.CouleurPolice(), clBlack);
  ColorerFantomeLigne(&f, QPoint(10, 10), QPoint(200, 5), 100, 200);
  EXPECT_EQ(VersQColor(f.Couleur()), QColor(255, 0, 0));
  EXPECT_EQ(f.CouleurPolice(), clWhite);
  // A plain ghost: its text's width + 10.
  TFantome simple;
  simple.SetCaption(QStringLiteral("Déplacer"));
  PlacerFantome(&simple, QPoint(50, 50), true);
  EXPECT_EQ(simple.width(), simple.fontMetrics().horizontalAdvance(QStringLiteral("Déplacer")) + 10);
  EXPECT_EQ(simple.pos(), QPoint(53, 53));
  auto* libre = new TFantome;
  LibererFantome(libre);
  EXPECT_EQ(libre, nullptr);
  LibererFantome(libre);
}

TEST(Fantome, BulleArrondieDessinee) {
  TFantome f;
  f.FormeArrondie = true;
  f.AvecFleche = true;
  f.SetCouleur(0x00FFFF);
  f.SetCaption(QStringLiteral("Bulle du titre"));
  f.AjusterTaille();
  const QSize t = f.size();
  EXPECT_GT(t.width(), 27);
  const QImage image = f.grab().toImage();
  EnregistrerCapture(image, QStringLiteral("fantome_bulle"));
  EXPECT_EQ(image.pixelColor(t.width() / 2, 2), QColor(255, 255, 0));
  // A bubble anchored at its bottom keeps its bottom edge when its text grows.
  f.AncreBas = true;
  f.setGeometry(100, 100, t.width(), t.height());
  const int bas = f.geometry().bottom();
  f.SetCaption(QStringLiteral("Bulle\nsur deux lignes"));
  f.AjusterTaille();
  EXPECT_EQ(f.geometry().bottom(), bas);
  EXPECT_GT(f.height(), t.height());
}

TEST(Fantome, PlacementSurUnEcran1920x1080) {
  if (!DansEcran1920x1080()) return;
  TFantome f;
  f.FormeArrondie = true;
  f.AvecFleche = true;
  f.SetCaption(QStringLiteral("Une bulle"));
  const int largeur = LargeurTexteMultiligne(f.font(), f.Caption()) + 26;
  // 10 px from the right edge: the arrow flips to the right and the bubble stays on the monitor.
  PlacerFantome(&f, QPoint(1910, 500), true);
  EXPECT_TRUE(f.FlecheADroite);
  EXPECT_EQ(f.geometry().left(), 1910 - largeur);
  EXPECT_LE(f.geometry().right(), 1919);
  EXPECT_EQ(f.y(), 505);
  // Far from the edge: the arrow on the left, at the point.
  PlacerFantome(&f, QPoint(300, 500), true);
  EXPECT_FALSE(f.FlecheADroite);
  EXPECT_EQ(f.pos(), QPoint(300, 505));
  // Below and left of the monitor: 3 px inside.
  PlacerFantome(&f, QPoint(-50, 2000), true);
  EXPECT_EQ(f.x(), 3);
  EXPECT_EQ(f.geometry().bottom(), 1080 - 3 - 1);
  // Without Garder, near the right edge: pulled in by the ghost's width.
  f.resize(100, f.height());
  PlacerFantome(&f, QPoint(1900, 10), false);
  EXPECT_EQ(f.x(), 1920 - 100 - 3);
}
