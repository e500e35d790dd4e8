#pragma once
// Small types shared by the print options, the drawing helpers and the documents.

#include <QString>
#include <cstdint>

// Orientation of a page, as the printer object names it.
enum class TPrinterOrientation : uint8_t { poPortrait, poLandscape };

// A font size in points (1/72 inch).
using TypePica = int;
// A length in millimetres (margins read in millimetres).
using TypeMillimetres = double;

// Unit of a length kept in the options.
enum class TypeUniteImp : uint8_t { impCentimetre, impPixel, impInch };
// Sides of a cell's frame.
enum class TypeTraitCellule : uint8_t { impTraitHaut, impTraitBas, impTraitGauche, impTraitDroite, impTraitCadre };
enum class TypeAxeImp : uint8_t { impAbscisse, impOrdonnee };
enum class TypeUniteConversion : uint8_t { MillimetreEnPixel, PixelEnMillimetre };

// The text without the characters up to the blank (controls and blanks) at both ends.
[[nodiscard]] inline QString Rogner(const QString& texte) {
  qsizetype debut = 0;
  qsizetype fin = texte.size();
  while (debut < fin && texte[debut].unicode() <= u' ') ++debut;
  while (fin > debut && texte[fin - 1].unicode() <= u' ') --fin;
  return texte.mid(debut, fin - debut);
}
