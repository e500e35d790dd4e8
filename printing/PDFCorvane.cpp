/*
 * Draws pages into a memory buffer through Qt's PDF writer, then hands the finished bytes to
 * ProtegerPdf and delivers the result to a stream or a file. The caller sets the output first,
 * then calls BeginDoc, AjouterPage for the pages and EndDoc; the last two start the document
 * themselves when no writer exists. The painter draws on the writer and the writer fills the
 * buffer, so they are taken down in that order. Nothing reaches the output before EndDoc.
 */
#include "printing/PDFCorvane.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include "communication/frames/Codage.h"
#include "foundation/crypto/EffacementMemoire.h"
#include "foundation/text/KrFormat.h"
#include "foundation/text/MethodesTexte.h"
#include "printing/ProtectionPdf.h"
#include "printing/Rapport.h"

TPDFCorvane::TPDFCorvane() = default;

TPDFCorvane::~TPDFCorvane() {
  // The painter goes first because a paint device must outlive the painter active on it.
  FPainter.reset();
  FWriter.reset();
}

void TPDFCorvane::SetSortieFichier(bool sortieFichier) {
  FSortieFichier = sortieFichier;
  // Setting true again does not bring the name back. With neither a name nor a stream, EndDoc
  // still builds the document but delivers it nowhere.
  if (!sortieFichier) FFilename.clear();
}

void TPDFCorvane::SetStreamSortie(QIODevice* flux) {
  FFilename.clear();
  FFluxSortie = flux;
}

void TPDFCorvane::BeginDoc() {
  if (!FFilename.isEmpty()) {
    const QFileInfo info(FFilename);
    // QFileInfo::path() gives "." for a bare name, so a folder is kept only when the name holds a
    // "/". "/tmp/a.pdf" is split into "/tmp/" and "a.pdf", and only the second part is converted.
    const QString dossier = FFilename.contains(QLatin1Char('/')) ? info.path() + QLatin1Char('/') : QString();
    FFilename = dossier + NomFichierAscii(info.fileName());
  }
  FPainter.reset();
  FWriter.reset();
  // QBuffer ignores setData while it is open, so it is closed before the bytes of an earlier
  // document are dropped.
  FTampon.close();
  FTampon.setData(QByteArray());
  FTampon.open(QIODevice::WriteOnly);
  FWriter = std::make_unique<QPdfWriter>(&FTampon);
  FWriter->setCreator(LoadResString(PDFCorvane_RS_ProducteurEtAuteur));
  FPremierePage = true;
}

void TPDFCorvane::AjouterPage(const QPicture& page, QSizeF tailleMm, QPageLayout::Orientation orientation,
                              int resolution) {
  if (!FWriter) BeginDoc();
  const QPageSize taille(tailleMm, QPageSize::Millimeter);
  // Resolution and layout come before the page starts: they apply to the page about to begin, not
  // to one already open.
  FWriter->setResolution(resolution);
  FWriter->setPageLayout(QPageLayout(taille, orientation, QMarginsF()));
  if (FPremierePage) {
    // Starting the painter opens the first page by itself, so newPage is called from the second
    // page on. Creating the painter in BeginDoc would fix the first page before its size is known.
    FPainter = std::make_unique<QPainter>(FWriter.get());
    FPremierePage = false;
  } else {
    FWriter->newPage();
  }
  JouerPage(*FPainter, page);
}

void TPDFCorvane::EndDoc() {
  if (!FWriter) BeginDoc();
  if (FPremierePage) FPainter = std::make_unique<QPainter>(FWriter.get());  // an empty document: one page
  // Ending the painter makes the writer complete the PDF, so the buffer is read only after this.
  FPainter->end();
  FPainter.reset();
  FWriter.reset();
  FTampon.close();
  const QByteArray brut = FTampon.data();
  const QString nom = FFilename.isEmpty() ? QStringLiteral("(flux)") : FFilename;
  std::string sortie;
  std::string erreur;
  TProtectionPdf protection;
  protection.Producteur = protection.Auteur = LoadResString(PDFCorvane_RS_ProducteurEtAuteur).toStdString();
  protection.Proteger = !Modifiable;
  protection.Imprimable = Imprimable;
  // A fresh owner password per document, wiped once the writer has used it.
  if (!Modifiable) protection.MotDePasseProprietaire = TCustomCodage::GetRandomString(10, false, true, false).toStdString();
  const bool ecrit = ProtegerPdf(std::string(brut.constData(), static_cast<size_t>(brut.size())), protection, sortie, erreur);
  // The wipe precedes the test of the result, so the password is also erased when the protection
  // failed.
  EffacerMemoire(protection.MotDePasseProprietaire.data(), protection.MotDePasseProprietaire.size());
  if (!ecrit)
    throw EExceptionPDF(Format(LoadResString(PDFCorvane_RS_EcritureImpossible_S), {nom}) + QStringLiteral(" : ") +
                        QString::fromStdString(erreur));
  // A stream takes precedence over a file name, even one set after it. A short write counts as a
  // failure.
  if (FFluxSortie) {
    if (FFluxSortie->write(sortie.data(), static_cast<qint64>(sortie.size())) != static_cast<qint64>(sortie.size()))
      throw EExceptionPDF(Format(LoadResString(PDFCorvane_RS_EcritureImpossible_S), {nom}));
    return;
  }
  if (!FSortieFichier || FFilename.isEmpty()) return;
  QSaveFile fichier(FFilename);
  if (!fichier.open(QIODevice::WriteOnly) ||
      fichier.write(sortie.data(), static_cast<qint64>(sortie.size())) != static_cast<qint64>(sortie.size()) ||
      !fichier.commit())
    throw EExceptionPDF(Format(LoadResString(PDFCorvane_RS_EcritureImpossible_S), {nom}));
}
