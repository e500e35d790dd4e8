/*
 * Wraps, cuts and sizes text, then draws frames, hatches and pictures on small images in memory
 * and reads the results back. Text widths are given as multiples of one monospace character, so
 * the tests don't depend on the exact metrics of the font. Painters live in inner blocks wherever
 * pixels are read afterwards, so that the drawing is finished by then.
 */
#include "printing/DessinImp.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QImage>
#include <QPainter>

#include "printing/ConvertisseurUnitesImp.h"

namespace {

// A white page and a painter with a monospace font of 20 pixels.
struct Page {
  // Declared before the painter and so destroyed after it: a painter must end before the image it
  // draws on goes.
  QImage image{400, 200, QImage::Format_ARGB32};
  std::unique_ptr<QPainter> p;
  Page() {
    image.fill(Qt::white);
    p = std::make_unique<QPainter>(&image);
    QFont f(QStringLiteral("Liberation Mono"));
    // In pixels, not points, so that the size doesn't vary with the resolution of the image.
    f.setPixelSize(20);
    p->setFont(f);
  }
  // The unit of the width tests: in a monospace font, n characters take n times this width.
  int Caractere() const { return TDessinImp::LargeurTexte(*p, QStringLiteral("M")); }
};

TEST(DessinImp, DecomposerUnMotTropLongEtUneLargeurTropEtroite) {
  Page page;
  const int c = page.Caractere();
  ASSERT_GT(c, 0);
  QStringList lignes;
  // Without a separator the word is cut between characters: four fit in 4 * c, so eight give two
  // lines.
  EXPECT_TRUE(TDessinImp::DecomposerTexte(*page.p, "ABCDEFGH", 4 * c, " ", &lignes));
  EXPECT_EQ(lignes, (QStringList{"ABCD", "EFGH"}));
  lignes.clear();
  // Not even one character fits, so the call fails and adds no line, where a cut could never
  // advance.
  EXPECT_FALSE(TDessinImp::DecomposerTexte(*page.p, "ABCDEFGH", c - 1, " ", &lignes));
  EXPECT_TRUE(lignes.isEmpty());
  EXPECT_FALSE(TDessinImp::DecomposerTexte(*page.p, "ABC", 100, " ", nullptr));
  lignes.clear();
  // Text made only of separators succeeds and gives one empty line, not an empty list.
  EXPECT_TRUE(TDessinImp::DecomposerTexte(*page.p, "   ", 100, " ", &lignes));
  EXPECT_EQ(lignes, QStringList{QString()});
}

TEST(DessinImp, DecomposerAuxSeparateursPuisAuxBlancs) {
  Page page;
  const int c = page.Caractere();
  QStringList lignes;
  // Cut after the last comma that leaves a head that fits.
  EXPECT_TRUE(TDessinImp::DecomposerTexte(*page.p, "un,deux,trois", 8 * c, ",", &lignes));
  EXPECT_EQ(lignes, (QStringList{"un,deux,", "trois"}));
  // The part after the last comma is too wide for a line: the cuts fall on the blanks of the
  // whole text, and the carried-over text keeps its words apart.
  lignes.clear();
  // "cc dd ee ff gg" has 14 characters for a width of 8. The checks don't fix where the cuts fall,
  // only that the lines fit and that no word is lost or joined to another.
  EXPECT_TRUE(TDessinImp::DecomposerTexte(*page.p, "aa bb,cc dd ee ff gg", 8 * c, ",", &lignes));
  for (const QString& l : lignes) EXPECT_LE(TDessinImp::LargeurTexte(*page.p, l), 8 * c) << l.toStdString();
  EXPECT_EQ(lignes.join(' '), "aa bb,cc dd ee ff gg");
  // Lines broken at each CR LF first.
  lignes.clear();
  // The width of 20 characters holds either part, so the CR LF is the only cause of a break.
  EXPECT_TRUE(TDessinImp::DecomposerTexteAvecRetourChariot(*page.p, "ab\r\ncd ef", 20 * c, " ", &lignes));
  EXPECT_EQ(lignes, (QStringList{"ab", "cd ef"}));
}

TEST(DessinImp, TexteCoupeEtTailleAjustee) {
  Page page;
  const QString texte = QStringLiteral("ABCDEFGHIJKLMNOP");
  const int largeur = TDessinImp::LargeurTexte(*page.p, texte);
  // The ending counts in the width: half of 16 characters leaves room for about seven letters and
  // the dot.
  const QString coupe = TDessinImp::TronquerTexte(*page.p, texte, largeur / 2, ".");
  EXPECT_TRUE(coupe.endsWith('.'));
  EXPECT_LE(TDessinImp::LargeurTexte(*page.p, coupe), largeur / 2);
  EXPECT_GT(coupe.size(), 2);

  // Twice too wide: half the size, within one pixel; the font is put back.
  const int taille = TDessinImp::CalculerTaillePolice(*page.p, QRect(0, 0, largeur / 2, 100), texte);
  EXPECT_NEAR(taille, 10, 1);
  EXPECT_EQ(TDessinImp::TaillePolice(*page.p), 20);
  // A rectangle with no width gives size 0, not a minimum size.
  EXPECT_EQ(TDessinImp::CalculerTaillePolice(*page.p, QRect(0, 0, 0, 10), texte), 0);
  // A rectangle lower than the font bounds the size.
  EXPECT_LE(TDessinImp::CalculerTaillePolice(*page.p, QRect(0, 0, 1000, 12), "A"), 12);
}

TEST(DessinImp, CouleursDeTexteEtPalette) {
  // Colours are written blue, green, red from the high byte down: 0x800000 is dark blue and
  // 0x00FFFF is red plus green.
  EXPECT_EQ(TDessinImp::CouleurTexteSurFond(0x800000), clWhite);  // navy
  EXPECT_EQ(TDessinImp::CouleurTexteSurFond(0x00FFFF), clBlack);  // yellow
  EXPECT_EQ(TDessinImp::GetCouleurPalette(13), 0xFF0000u);        // blue
  EXPECT_EQ(TDessinImp::GetCouleurPalette(0), 0xF0CAA6u);
  // An index below the palette gives white.
  EXPECT_EQ(TDessinImp::GetCouleurPalette(-1), clWhite);
}

TEST(DessinImp, LeCadreEstTraceUneSeuleFois) {
  QImage image(20, 20, QImage::Format_ARGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    p.setPen(QColor(0, 0, 0, 128));  // a second pass would darken the pixels it crosses again
    // The frame already includes the top side that is asked for as well; it must not be drawn
    // twice.
    TDessinImp::EncadrerRect(p, QRect(2, 2, 10, 10),
                             TypeTraitsCellule{TypeTraitCellule::impTraitHaut, TypeTraitCellule::impTraitCadre});
  }
  // The reference comes from the bottom, which is asked for only once. The lines lie at 2 and at 2
  // + 10 = 12, and the loops include the corners, where two sides meet.
  const QRgb trait = image.pixel(5, 12);  // bottom side
  EXPECT_NE(trait, qRgb(255, 255, 255));
  for (int x = 2; x <= 12; ++x) EXPECT_EQ(image.pixel(x, 2), trait) << x;
  for (int y = 2; y <= 12; ++y) {
    EXPECT_EQ(image.pixel(2, y), trait) << y;
    EXPECT_EQ(image.pixel(12, y), trait) << y;
  }
  EXPECT_EQ(image.pixel(6, 6), qRgb(255, 255, 255));

  // One side alone: the top, from the left edge up to the right edge left out.
  image.fill(Qt::white);
  {
    QPainter p(&image);
    p.setPen(Qt::black);
    TDessinImp::EncadrerRect(p, QRect(2, 2, 10, 10), TypeTraitsCellule{TypeTraitCellule::impTraitHaut});
  }
  EXPECT_EQ(image.pixel(2, 2), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(11, 2), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(12, 2), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(2, 3), qRgb(255, 255, 255));
}

TEST(DessinImp, HachuresEtLeursLimites) {
  const auto noirs = [](const QImage& i) {
    int n = 0;
    for (int y = 0; y < i.height(); ++y)
      for (int x = 0; x < i.width(); ++x) n += i.pixel(x, y) != qRgb(255, 255, 255);
    return n;
  };
  QImage image(40, 40, QImage::Format_RGB32);
  // A thickness equal to the spacing is drawn; a zero spacing, or a thickness of 3 for a spacing
  // of 2, draws nothing.
  for (const auto& [espacement, epaisseur, dessine] :
       {std::tuple{8, 2, true}, std::tuple{1, 1, true}, std::tuple{0, 0, false}, std::tuple{2, 3, false}}) {
    image.fill(Qt::white);
    {
      QPainter p(&image);
      TDessinImp::TracerHachureRect(p, QRect(5, 5, 20, 20), espacement, clBlack, epaisseur, 0);
    }
    EXPECT_EQ(noirs(image) > 0, dessine) << espacement << " " << epaisseur;
  }
  // Every hatch stays inside the rectangle.
  image.fill(Qt::white);
  {
    QPainter p(&image);
    TDessinImp::TracerHachureRect(p, QRect(5, 5, 20, 20), 4, clBlack, 1, 3);
  }
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      // The rectangle covers pixels 5 to 24 both ways. ASSERT stops at the first stray pixel
      // instead of reporting hundreds.
      if (x < 5 || x >= 25 || y < 5 || y >= 25) {
        ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
      }
    }
  }
  // Without this count, an empty drawing would pass the check above.
  EXPECT_GT(noirs(image), 40);
}

TEST(DessinImp, TexteMultiligneEtRectangles) {
  Page page;
  const int c = page.Caractere();
  EXPECT_TRUE(TDessinImp::EcrireTexteMultiligne(*page.p, QRect(0, 0, 6 * c, 100), "un deux trois quatre",
                                                TAlignment::taLeftJustify, TAlignementVertical::taAlignTop, 2, " ", "."));
  // A height of 5 can't hold one line of a 20-pixel font, so the call returns false.
  EXPECT_FALSE(TDessinImp::EcrireTexteMultiligne(*page.p, QRect(0, 0, 6 * c, 5), "un", TAlignment::taLeftJustify,
                                                 TAlignementVertical::taAlignTop, 2, " ", "."));
  // The largest square has side 50 and is centred: (100 - 50) / 2 = 25 on the left.
  EXPECT_EQ(TDessinImp::ReductionCarre(QRect(0, 0, 100, 50), 1.0), QRect(25, 0, 50, 50));
  // The vertical margin of 12.5 becomes 12 on both sides, which leaves a height of 50 - 24 = 26.
  EXPECT_EQ(TDessinImp::ReduireRect(QRect(0, 0, 100, 50), 0.5), QRect(25, 12, 50, 26));
  QImage large(200, 100, QImage::Format_RGB32);
  // The picture is twice as wide as high: it takes the full width of 100, a height of 50, and is
  // centred at y = 25. A null picture leaves the rectangle unchanged.
  EXPECT_EQ(TDessinImp::GetRectangleLimiteImage(QRect(0, 0, 100, 100), large), QRect(0, 25, 100, 50));
  EXPECT_EQ(TDessinImp::GetRectangleLimiteImage(QRect(0, 0, 100, 100), QImage()), QRect(0, 0, 100, 100));

  // FixerPolice takes its resolution from the current converter, so this one must be installed
  // first: size 8 at 600 dpi is 67 pixels.
  DefinirConvertisseurUnitesCourant(std::make_unique<TConvertisseurUnitesImp>(600, 600, 96, 96));
  QFont f;
  TDessinImp::FixerPolice(f, "Liberation Sans", 8);
  EXPECT_EQ(f.pixelSize(), 67);
  DefinirConvertisseurUnitesCourant(nullptr);
}

TEST(DessinImp, ImageEnGrisSurLaCouleurTransparente) {
  QImage source(2, 1, QImage::Format_ARGB32);
  source.setPixel(0, 0, qRgba(0, 0, 0, 0));      // transparent
  source.setPixel(1, 0, qRgba(255, 0, 0, 255));  // red
  QImage cible(2, 1, QImage::Format_RGB32);
  // Black, so that a pixel left undrawn would read 0 instead of a grey.
  cible.fill(Qt::black);
  {
    QPainter p(&cible);
    TDessinImp::DessinerImageSurCanvas(p, QRect(0, 0, 2, 1), source, true, 0x00FF00);
  }
  EXPECT_EQ(qRed(cible.pixel(0, 0)), 150);  // green, greyed: 0.59 * 255
  EXPECT_EQ(qRed(cible.pixel(1, 0)), 76);   // red, greyed: 0.3 * 255 = 76.5, half to even
  EXPECT_EQ(qGreen(cible.pixel(1, 0)), 76);
}

}  // namespace
