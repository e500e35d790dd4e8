/*
 * Gives the default printer's resolution and unprintable offsets, from the installed routine if
 * there is one, else from Qt.
 */
#include "printing/ImprimanteParDefaut.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace {

std::optional<TInfosImprimante> ImprimanteDuSysteme() {
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) return std::nullopt;
  QPrinter imprimante(info, QPrinter::HighResolution);
  if (!imprimante.isValid()) return std::nullopt;
  TInfosImprimante r;
  r.ResolutionX = imprimante.logicalDpiX();
  r.ResolutionY = imprimante.logicalDpiY();
  const QRectF papier = imprimante.paperRect(QPrinter::DevicePixel);
  const QRectF page = imprimante.pageRect(QPrinter::DevicePixel);
  // Distance from the paper's edge to the printable area, in device pixels, with fractions
  // dropped.
  r.DecalagePhysiqueX = static_cast<int>(page.left() - papier.left());
  r.DecalagePhysiqueY = static_cast<int>(page.top() - papier.top());
  return r;
}

// A local static is built on first use, so the routine can be installed at any moment of start-up.
TFournisseurImprimante& Fournisseur() {
  static TFournisseurImprimante fournisseur;
  return fournisseur;
}

}  // namespace

std::optional<TInfosImprimante> InfosImprimanteParDefaut() {
  const TFournisseurImprimante& f = Fournisseur();
  // An installed routine that answers nothing is final: the system printer is not tried.
  return f ? f() : ImprimanteDuSysteme();
}

void DefinirFournisseurImprimante(TFournisseurImprimante fournisseur) { Fournisseur() = std::move(fournisseur); }
