/*
 * Checks conversions between picas, inches, metric lengths and pixels at given printer and screen
 * resolutions, then the resolution read from a paint device and the converter shared by the
 * process. The second test replaces that shared converter and clears it before it ends.
 */
#include "printing/ConvertisseurUnitesImp.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

TEST(ConvertisseurUnitesImp, ConversionsAuxResolutionsDonnees) {
  const TConvertisseurUnitesImp a600(600, 600, 96, 96);
  const TConvertisseurUnitesImp a300(300, 300, 96, 96);
  const TConvertisseurUnitesImp a96(96, 96, 96, 96);
  const TConvertisseurUnitesImp a5(5, 5, 96, 96);
  const TConvertisseurUnitesImp a7(7, 7, 96, 96);
  // 8 * 600 / 72 = 66.67, rounded to 67; at 96 dpi, 10.67 gives 11.
  EXPECT_EQ(a600.PicasEnPixelsY(8), 67);
  EXPECT_EQ(a96.PicasEnPixelsY(8), 11);
  EXPECT_EQ(a300.CentimetresEnPixelsX(1.0), 118);
  // The result is in tenths of a millimetre: 4960 * 254 / 600 = 2099.7.
  EXPECT_NEAR(a600.PixelsEnMillimetresX(4960), 2099.7, 0.05);
  // Halves go to the even neighbour: 2.5 -> 2, 3.5 -> 4.
  EXPECT_EQ(a5.InchesEnPixelsX(0.5), 2);
  EXPECT_EQ(a7.InchesEnPixelsX(0.5), 4);
  EXPECT_NEAR(a600.PixelsYEnPicas(600), 72.0, 1e-9);
  // Screen conversions: 210 mm on a 96-dpi screen, and back.
  EXPECT_EQ(a600.MillimetresEnPixelsEcranX(210), 794);
  EXPECT_NEAR(a600.PixelsEcranXEnMillimetres(794), 210.0, 0.2);
  EXPECT_EQ(a600.PixelsEnPixelsEcranX(600), 96);
  EXPECT_EQ(a600.PixelsEcranEnPixelsY(97), 606);  // floor(97 * 600 / 96) = floor(606.25)
}

TEST(ConvertisseurUnitesImp, ResolutionDUnPeripheriqueEtConvertisseurCourant) {
  QImage image(10, 10, QImage::Format_RGB32);
  image.setDotsPerMeterX(23622);  // 600 dpi
  image.setDotsPerMeterY(11811);  // 300 dpi
  // 23622 dots per metre is 599.9988 per inch, so the resolution must be rounded, not truncated.
  const TConvertisseurUnitesImp c(&image);
  EXPECT_EQ(c.PixelsPerInchPrinterX(), 600);
  EXPECT_EQ(c.PixelsPerInchPrinterY(), 300);

  DefinirConvertisseurUnitesCourant(std::make_unique<TConvertisseurUnitesImp>(600, 600, 96, 96));
  EXPECT_EQ(ConvertisseurUnitesCourant().PicasEnPixelsY(8), 67);
  DefinirConvertisseurUnitesCourant(nullptr);
  EXPECT_GT(ConvertisseurUnitesCourant().PixelsPerInchPrinterX(), 0);  // a default one is made
  DefinirConvertisseurUnitesCourant(nullptr);
}

}  // namespace
