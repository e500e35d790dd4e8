/*
 * Checks that images and widgets are written as PNG files into the folder named by
 * VELIMAR_CAPTURES, and that nothing is returned when the variable is unset. Each test builds its
 * environment guard first, so the setting is in force before EnregistrerCapture runs and the
 * earlier one comes back at the end of the test.
 */
#include "support/ui/Captures.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTemporaryDir>

namespace {

// Sets VELIMAR_CAPTURES for the life of the object and restores it afterwards.
class DossierCaptures {
 public:
  explicit DossierCaptures(const QString& dossier)
      : FAvant(qgetenv("VELIMAR_CAPTURES")), FPresent(qEnvironmentVariableIsSet("VELIMAR_CAPTURES")) {
    if (dossier.isNull())
      qunsetenv("VELIMAR_CAPTURES");
    else
      qputenv("VELIMAR_CAPTURES", dossier.toLocal8Bit());
  }
  ~DossierCaptures() {
    if (FPresent)
      qputenv("VELIMAR_CAPTURES", FAvant);
    else
      qunsetenv("VELIMAR_CAPTURES");
  }

 private:
  QByteArray FAvant;
  // qgetenv gives an empty array for an unset variable as well as for an empty one; this flag
  // tells the destructor which to restore.
  bool FPresent;
};

}  // namespace

TEST(Captures, EcritUnPngDansLeDossierDesCaptures) {
  QTemporaryDir dossier;
  const DossierCaptures env(dossier.filePath("sous/dossier"));
  QImage image(5, 4, QImage::Format_RGB32);
  image.fill(QColor(1, 2, 3));
  const QString chemin = EnregistrerCapture(image, QStringLiteral("essai/../é x"));
  ASSERT_FALSE(chemin.isEmpty());
  // The six characters between "essai" and "x" each become one underscore, the é included.
  EXPECT_EQ(QFileInfo(chemin).fileName().toStdString(), "essai______x.png");
  const QImage relue(chemin, "png");
  ASSERT_EQ(relue.size(), QSize(5, 4));
  EXPECT_EQ(relue.pixelColor(0, 0), QColor(1, 2, 3));

  QLabel label(QStringLiteral("Capture"));
  label.resize(60, 20);
  const QString cheminWidget = EnregistrerCapture(label, QStringLiteral("label"));
  ASSERT_FALSE(cheminWidget.isEmpty());
  EXPECT_EQ(QImage(cheminWidget).width(), 60);
}

TEST(Captures, SansDossierRienNEstEcrit) {
  const DossierCaptures env{QString()};
  QImage image(1, 1, QImage::Format_RGB32);
  image.fill(Qt::red);
  EXPECT_TRUE(EnregistrerCapture(image, QStringLiteral("rien")).isEmpty());
}
