#pragma once
// TConvertisseurUnitesImp: lengths between inches, centimetres, millimetres, points and the
// pixels of an output device or of the screen. Whole pixels are rounded to the nearest
// integer, halves to the even neighbour.
//
// The report engine keeps one converter for the device of the current generation
// (ConvertisseurUnitesCourant); the options and helpers that convert font sizes and margins
// use that one.

#include <QPoint>
#include <memory>

class QPaintDevice;

class TConvertisseurUnitesImp {
 public:
  // The device's logical resolution; with no device, the default printer's, or the screen's
  // when there is no printer.
  explicit TConvertisseurUnitesImp(const QPaintDevice* peripherique = nullptr);
  // Given resolutions (pixels per inch): the device's, then the screen's.
  TConvertisseurUnitesImp(int ppiX, int ppiY, int ppiEcranX, int ppiEcranY);

  // Logical pixels per inch of the screen (96 when there is none).
  [[nodiscard]] static QPoint PixelsPerInchScreen();

  [[nodiscard]] int PixelsPerInchPrinterX() const { return FPixelsPerInchPrinter.x(); }
  [[nodiscard]] int PixelsPerInchPrinterY() const { return FPixelsPerInchPrinter.y(); }
  [[nodiscard]] int PixelsPerInchScreenX() const { return FPixelsPerInchScreen.x(); }
  [[nodiscard]] int PixelsPerInchScreenY() const { return FPixelsPerInchScreen.y(); }

  [[nodiscard]] int InchesEnPixelsX(double inches) const;
  [[nodiscard]] int InchesEnPixelsY(double inches) const;
  [[nodiscard]] int CentimetresEnPixelsX(double cm) const;
  [[nodiscard]] int CentimetresEnPixelsY(double cm) const;
  [[nodiscard]] int PicasEnPixelsY(double points) const;
  [[nodiscard]] double PixelsYEnPicas(int pixels) const;
  // Tenths of a millimetre.
  [[nodiscard]] double PixelsEnMillimetresX(int pixels) const;
  [[nodiscard]] double PixelsEnMillimetresY(int pixels) const;
  [[nodiscard]] int MillimetresEnPixelsEcranX(double mm) const;
  [[nodiscard]] int MillimetresEnPixelsEcranY(double mm) const;
  [[nodiscard]] double PixelsEcranXEnMillimetres(int pixels) const;
  [[nodiscard]] double PixelsEcranYEnMillimetres(int pixels) const;
  [[nodiscard]] int PixelsEnPixelsEcranX(int pixels) const;
  [[nodiscard]] int PixelsEnPixelsEcranY(int pixels) const;
  [[nodiscard]] int PixelsEcranEnPixelsX(int pixels) const;
  [[nodiscard]] int PixelsEcranEnPixelsY(int pixels) const;

 private:
  QPoint FPixelsPerInchPrinter;
  QPoint FPixelsPerInchScreen;
};

// The converter of the current generation; one for the default device is made on first use
// when none was given. Main thread only.
[[nodiscard]] TConvertisseurUnitesImp& ConvertisseurUnitesCourant();
// Gives the converter of the current generation (null: the default one again).
void DefinirConvertisseurUnitesCourant(std::unique_ptr<TConvertisseurUnitesImp> convertisseur);
