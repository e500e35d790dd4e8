#pragma once
// TPDFCorvane: writes the pages of one document as a PDF file. Qt's PDF writer draws the
// pages; libqpdf then sets the document information (Producer and Author "Corvane") and,
// unless the document is left modifiable, protects it: AES-256, no user password (it opens
// without one), a fresh random owner password per document that is never shown or kept, and
// printing as the only permission (when allowed).
//
// A file is written beside its final name and renamed over it once whole: a failed export
// leaves no partial PDF. Main thread only.

#include <QBuffer>
#include <QPageLayout>
#include <QPicture>
#include <QString>
#include <memory>

#include "foundation/kernel/KrExceptions.h"

class QIODevice;
class QPainter;
class QPdfWriter;

KR_RESOURCESTRING(PDFCorvane_RS_ProducteurEtAuteur, "Corvane");
KR_RESOURCESTRING(PDFCorvane_RS_EcritureImpossible_S, "Écriture du fichier PDF \"%s\" impossible");

KR_DECLARER_EXCEPTION(EExceptionPDF, Exception);

class TPDFCorvane {
 public:
  TPDFCorvane();
  ~TPDFCorvane();
  TPDFCorvane(const TPDFCorvane&) = delete;
  TPDFCorvane& operator=(const TPDFCorvane&) = delete;

  [[nodiscard]] bool SortieFichier() const { return FSortieFichier; }
  // False also clears the file name.
  void SetSortieFichier(bool sortieFichier);
  // The output goes to the stream (not owned, must outlive the document) instead of a file.
  void SetStreamSortie(QIODevice* flux);
  [[nodiscard]] const QString& Filename() const { return FFilename; }
  void SetFilename(const QString& nom) { FFilename = nom; }
  bool Imprimable = true;
  bool Modifiable = false;

  // Cleans the file-name part of Filename (the folder kept) and starts the document.
  void BeginDoc();
  // One page of the given size (millimetres) and orientation, recorded at `resolution`
  // pixels per inch.
  void AjouterPage(const QPicture& page, QSizeF tailleMm, QPageLayout::Orientation orientation, int resolution);
  // Protects and writes the document; EExceptionPDF when it cannot be written.
  void EndDoc();

 private:
  bool FSortieFichier = true;
  QString FFilename;
  QIODevice* FFluxSortie = nullptr;
  QBuffer FTampon;
  std::unique_ptr<QPdfWriter> FWriter;
  std::unique_ptr<QPainter> FPainter;
  bool FPremierePage = true;
};
