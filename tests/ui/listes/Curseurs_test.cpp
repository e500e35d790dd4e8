/*
 * Checks the table of cursor names, the loading of their pictures and the fallback to the arrow
 * for unknown numbers. ChargerCurseurs refills a global table from the current resource root: a
 * picture found there is used, otherwise one is drawn in 32 by 32. The root must therefore be set
 * before each load.
 */
#include "ui/listes/Curseurs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "support/ui/Captures.h"
#include "ui/graphics/ImagesRessources.h"

TEST(Curseurs, TableEtChargement) {
  EXPECT_EQ(NomCurseur(1), QStringLiteral("CurseurDoubleClic"));
  EXPECT_EQ(NomCurseur(2), QStringLiteral("CurseurClicDroit"));
  EXPECT_EQ(NomCurseur(33), QStringLiteral("CurseurCtrl+Clic"));
  EXPECT_EQ(NomCurseur(35), QStringLiteral("CurseurDeplacerIci"));
  EXPECT_EQ(NomCurseur(0), QString());
  EXPECT_EQ(NomCurseur(36), QString());
  EXPECT_EQ(CurseurEcran(99).shape(), Qt::ArrowCursor);

  QTemporaryDir dossier;
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(dossier.filePath(QStringLiteral("CURSEURCLICDROIT.png"))));
  const QString avant = RacineImagesRessources();
  DefinirRacineImagesRessources(dossier.path() + QLatin1Char('/'));
  ChargerCurseurs();
  // The built-in root is restored by passing an empty string, any other as it was. This has to
  // precede the second load, which then no longer finds the 16 by 16 file and draws the cursor
  // again.
  DefinirRacineImagesRessources(avant == QStringLiteral(":/images/") ? QString() : avant);
  // The resource picture takes the place of the drawn one.
  EXPECT_TRUE(CurseurCharge(2));
  EXPECT_EQ(CurseurEcran(2).shape(), Qt::BitmapCursor);
  EXPECT_EQ(CurseurEcran(2).pixmap().size(), QSize(16, 16));
  EXPECT_EQ(CurseurEcran(1).pixmap().size(), QSize(32, 32));
  ChargerCurseurs();
  EXPECT_EQ(CurseurEcran(2).pixmap().size(), QSize(32, 32));
  EXPECT_FALSE(CurseurCharge(0));
  EXPECT_EQ(CurseurEcran(0).shape(), Qt::ArrowCursor);
}

TEST(Curseurs, ImagesDessinees) {
  // Every cursor has a picture of its own, magenta transparent.
  ChargerCurseurs();
  for (int n = 1; n <= KNombreCurseurs; ++n) EXPECT_TRUE(CurseurCharge(n)) << n;
  const QPixmap p = CurseurEcran(16).pixmap();
  EXPECT_EQ(p.size(), QSize(32, 32));
  const QImage image = p.toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(qAlpha(image.pixel(31, 0)), 0);
  EXPECT_EQ(qAlpha(image.pixel(1, 3)), 255);
  QImage planche(32 * KNombreCurseurs, 32, QImage::Format_ARGB32);
  planche.fill(Qt::lightGray);
  QPainter peintre(&planche);
  // Lays the cursors side by side, cursor 1 at x = 0 and cursor 2 at x = 32, for a capture to be
  // looked at by eye.
  for (int n = 1; n <= KNombreCurseurs; ++n) peintre.drawPixmap((n - 1) * 32, 0, CurseurEcran(n).pixmap());
  peintre.end();
  EnregistrerCapture(planche, QStringLiteral("curseurs"));
}
