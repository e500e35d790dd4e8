/*
 * Checks where list texts land and in which colour, by drawing them on a white image and looking
 * at the pixels. Encre runs a drawing function and returns the box around its ink, which the tests
 * compare with the expected centre, margins or limits. Positions have tolerances of a few pixels
 * because glyph shapes depend on the font.
 */
#include "ui/listes/DessinTexteListe.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "ui/graphics/Couleur.h"

namespace {

// The columns holding a pixel of the text colour in a white picture drawn by ADessin.
QRect Encre(const std::function<void(QPainter&)>& ADessin, QColor AEncre = Qt::black) {
  QImage image(200, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  QFont f(QStringLiteral("Liberation Sans"), 9);
  // Without smoothing, glyph pixels have the exact colour asked for and no pale fringe widens the
  // box.
  f.setStyleStrategy(QFont::NoAntialias);
  p.setFont(f);
  p.setPen(AEncre);
  p.setBrush(Qt::white);
  ADessin(p);
  p.end();
  // Grows to surround the pixels that are not white, whatever their colour. It stays empty when
  // nothing was drawn, which the empty text test relies on.
  QRect r;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) != QColor(Qt::white)) r |= QRect(x, y, 1, 1);
  return r;
}

}  // namespace

TEST(DessinTexteListe, CentrageEtDebordement) {
  // A short centred text sits in the middle; one too wide starts 3 px in and is cut on one line.
  const QRect court = Encre([](QPainter& p) { DessinerTexteRectangle(p, QRect(0, 0, 200, 20), QStringLiteral("ab"), Qt::AlignHCenter); });
  EXPECT_NEAR(court.center().x(), 100, 3);
  const QString long_ = QStringLiteral("un texte beaucoup trop long pour la cellule");
  const QRect large = Encre([&](QPainter& p) { DessinerTexteRectangle(p, QRect(0, 0, 60, 20), long_, Qt::AlignHCenter); });
  EXPECT_GE(large.left(), 3);
  EXPECT_LE(large.left(), 5);
  // Bottom row of a 20 pixel high cell: a text wrapped onto a second line would go past it.
  EXPECT_LE(large.bottom(), 19);
  // The cell's margins.
  const QRect marge = Encre([](QPainter& p) {
    DessinerTexteCellule(p, QRect(0, 0, 200, 40), 20, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("&x"), 10);
  });
  EXPECT_GE(marge.left(), 20);
  EXPECT_GE(marge.top(), 10);
}

TEST(DessinTexteListe, TexteCentreActifOuGrave) {
  const QRect actif = Encre([](QPainter& p) { DessinerTexteCentre(p, QRect(0, 0, 200, 40), QStringLiteral("Libre"), true); });
  EXPECT_NEAR(actif.center().x(), 100, 3);
  EXPECT_NEAR(actif.center().y(), 20, 4);
  EXPECT_TRUE(Encre([](QPainter& p) { DessinerTexteCentre(p, QRect(0, 0, 200, 40), QString(), true); }).isEmpty());
  // Engraved: the shadow colour drawn, not the pen's.
  QImage image(200, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  QFont f(QStringLiteral("Liberation Sans"), 9);
  f.setStyleStrategy(QFont::NoAntialias);
  p.setFont(f);
  // Red appears nowhere else in the picture, so a single red pixel would prove that the pen's
  // colour was used. The exact comparisons below again need smoothing turned off.
  p.setPen(QColor(255, 0, 0));
  p.setBrush(Qt::white);
  DessinerTexteCentre(p, image.rect(), QStringLiteral("Libre"), false);
  p.end();
  bool rouge = false, ombre = false;
  const QColor couleurOmbre = VersQColor(0xFF000010);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x) {
      rouge = rouge || image.pixel(x, y) == qRgb(255, 0, 0);
      ombre = ombre || image.pixel(x, y) == couleurOmbre.rgb();
    }
  EXPECT_FALSE(rouge);
  EXPECT_TRUE(ombre);
}
