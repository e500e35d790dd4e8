/*
 * Converts lengths between physical units, printer pixels and screen pixels, using two resolutions
 * fixed at construction. Both are at least 1 on each axis, so the divisions can't meet a zero.
 * Most conversions to pixels round to nearest, but screen to printer rounds down. A shared
 * converter is built on first request and can be replaced by the program.
 */
#include "printing/ConvertisseurUnitesImp.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "printing/ImprimanteParDefaut.h"

namespace {

// Inches in one centimetre, so multiplying by it turns centimetres into inches.
constexpr double KCentimetreEnPouce = 0.3937007874015748;
constexpr int KResolutionEcranParDefaut = 96;

// Nearest integer, halves to the even neighbour (the default rounding mode).
int ArrondirUnites(double x) { return static_cast<int>(std::nearbyint(x)); }

// A device may report 0 or a negative resolution; raising it to 1 protects the divisions below.
QPoint Valide(QPoint resolution) { return QPoint(std::max(1, resolution.x()), std::max(1, resolution.y())); }

std::unique_ptr<TConvertisseurUnitesImp>& Courant() {
  static std::unique_ptr<TConvertisseurUnitesImp> courant;
  return courant;
}

}  // namespace

TConvertisseurUnitesImp::TConvertisseurUnitesImp(const QPaintDevice* peripherique)
    : FPixelsPerInchScreen(Valide(PixelsPerInchScreen())) {
  // The source is chosen in order: the given device, the default printer, then the screen. In the
  // last case printer and screen pixels are equal and conversions between them change nothing.
  if (peripherique) {
    FPixelsPerInchPrinter = Valide(QPoint(peripherique->logicalDpiX(), peripherique->logicalDpiY()));
  } else if (const auto imprimante = InfosImprimanteParDefaut()) {
    FPixelsPerInchPrinter = Valide(QPoint(imprimante->ResolutionX, imprimante->ResolutionY));
  } else {
    FPixelsPerInchPrinter = FPixelsPerInchScreen;
  }
}

TConvertisseurUnitesImp::TConvertisseurUnitesImp(int ppiX, int ppiY, int ppiEcranX, int ppiEcranY)
    : FPixelsPerInchPrinter(Valide(QPoint(ppiX, ppiY))), FPixelsPerInchScreen(Valide(QPoint(ppiEcranX, ppiEcranY))) {}

QPoint TConvertisseurUnitesImp::PixelsPerInchScreen() {
  // Screens exist only under a GUI application. With none, with a console one, or with no primary
  // screen, 96 is returned, so conversions also work there.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    if (const QScreen* ecran = QGuiApplication::primaryScreen())
      return QPoint(ArrondirUnites(ecran->logicalDotsPerInchX()), ArrondirUnites(ecran->logicalDotsPerInchY()));
  }
  return QPoint(KResolutionEcranParDefaut, KResolutionEcranParDefaut);
}

int TConvertisseurUnitesImp::InchesEnPixelsX(double inches) const { return ArrondirUnites(inches * FPixelsPerInchPrinter.x()); }
int TConvertisseurUnitesImp::InchesEnPixelsY(double inches) const { return ArrondirUnites(inches * FPixelsPerInchPrinter.y()); }
// At 600 dpi, 21 cm is 4960.63 pixels, rounded to 4961.
int TConvertisseurUnitesImp::CentimetresEnPixelsX(double cm) const {
  return ArrondirUnites(cm * FPixelsPerInchPrinter.x() * KCentimetreEnPouce);
}
int TConvertisseurUnitesImp::CentimetresEnPixelsY(double cm) const {
  return ArrondirUnites(cm * FPixelsPerInchPrinter.y() * KCentimetreEnPouce);
}
// The unit is 1/72 inch, so 12 at 600 dpi gives 100 pixels.
int TConvertisseurUnitesImp::PicasEnPixelsY(double points) const {
  return ArrondirUnites(points * (1.0 / 72) * FPixelsPerInchPrinter.y());
}
double TConvertisseurUnitesImp::PixelsYEnPicas(int pixels) const {
  return pixels * 72.0 / FPixelsPerInchPrinter.y();
}
// The result is in tenths of a millimetre, despite the name: 600 pixels at 600 dpi give 254, not
// 25.4. The printer target relies on this when it stores the paper size.
double TConvertisseurUnitesImp::PixelsEnMillimetresX(int pixels) const {
  return pixels * 2.54 * 100 / FPixelsPerInchPrinter.x();
}
double TConvertisseurUnitesImp::PixelsEnMillimetresY(int pixels) const {
  return pixels * 2.54 * 100 / FPixelsPerInchPrinter.y();
}
// Takes whole millimetres, not tenths; the factor 0.1 makes centimetres. At 96 dpi, 210 mm gives
// 794 pixels.
int TConvertisseurUnitesImp::MillimetresEnPixelsEcranX(double mm) const {
  return ArrondirUnites(mm * 0.1 * FPixelsPerInchScreen.x() * KCentimetreEnPouce);
}
int TConvertisseurUnitesImp::MillimetresEnPixelsEcranY(double mm) const {
  return ArrondirUnites(mm * 0.1 * FPixelsPerInchScreen.y() * KCentimetreEnPouce);
}
// Returns true millimetres, unlike the printer version: 96 pixels at 96 dpi give 25.4.
double TConvertisseurUnitesImp::PixelsEcranXEnMillimetres(int pixels) const {
  return pixels * 10 / KCentimetreEnPouce / FPixelsPerInchScreen.x();
}
double TConvertisseurUnitesImp::PixelsEcranYEnMillimetres(int pixels) const {
  return pixels * 10 / KCentimetreEnPouce / FPixelsPerInchScreen.y();
}
// The cast comes before the product so that large pixel counts don't overflow an int.
int TConvertisseurUnitesImp::PixelsEnPixelsEcranX(int pixels) const {
  return ArrondirUnites(static_cast<double>(pixels) * FPixelsPerInchScreen.x() / FPixelsPerInchPrinter.x());
}
int TConvertisseurUnitesImp::PixelsEnPixelsEcranY(int pixels) const {
  return ArrondirUnites(static_cast<double>(pixels) * FPixelsPerInchScreen.y() / FPixelsPerInchPrinter.y());
}
// Rounded down, so the result never passes the exact position: from 96 to 600 dpi, 3 pixels make
// 18.75 and give 18.
int TConvertisseurUnitesImp::PixelsEcranEnPixelsX(int pixels) const {
  return static_cast<int>(std::floor(static_cast<double>(pixels) * FPixelsPerInchPrinter.x() / FPixelsPerInchScreen.x()));
}
int TConvertisseurUnitesImp::PixelsEcranEnPixelsY(int pixels) const {
  return static_cast<int>(std::floor(static_cast<double>(pixels) * FPixelsPerInchPrinter.y() / FPixelsPerInchScreen.y()));
}

// The reference is valid only until DefinirConvertisseurUnitesCourant is called, which destroys
// the object. Don't keep it across such a call.
TConvertisseurUnitesImp& ConvertisseurUnitesCourant() {
  auto& courant = Courant();
  if (!courant) courant = std::make_unique<TConvertisseurUnitesImp>();
  return *courant;
}

// Passing null drops the current converter, and the next request builds one from the resolutions
// in force then.
void DefinirConvertisseurUnitesCourant(std::unique_ptr<TConvertisseurUnitesImp> convertisseur) {
  Courant() = std::move(convertisseur);
}
