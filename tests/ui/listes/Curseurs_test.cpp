#include "ui/listes/Curseurs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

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
  DefinirRacineImagesRessources(avant == QStringLiteral(":/images/") ? QString() : avant);
  EXPECT_TRUE(CurseurCharge(2));
  EXPECT_EQ(CurseurEcran(2).shape(), Qt::BitmapCursor);
  EXPECT_EQ(CurseurEcran(2).pixmap().size(), QSize(16, 16));
  // Missing pictures: the arrow.
  EXPECT_FALSE(CurseurCharge(1));
  EXPECT_EQ(CurseurEcran(1).shape(), Qt::ArrowCursor);
  ChargerCurseurs();
  EXPECT_FALSE(CurseurCharge(2));
}
