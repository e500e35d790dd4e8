#pragma once
// Options of a report target: the common part (TOptionsCible), the printer's, and the
// document size of the image and PDF targets (TRenduImage, TOptionsCibleImage,
// TOptionsCiblePDF). Each reads and writes itself through a property tree (see
// OptionsImpression.h for the rules).

#include <QList>
#include <QPair>
#include <QSize>
#include <QString>

#include "printing/OptionsImpression.h"

// Kind of target; the engine keeps the kind of its current target and the target list holds
// one target per kind.
enum class TypeCibleRapport : uint8_t {
  impCibleAucune,
  impCibleImprimante,
  impCibleMail,
  impCiblePDF,
  impCibleICAL,
  impCiblePublication
};

class TOptionsCible {
 public:
  TOptionsCible() = default;
  virtual ~TOptionsCible() = default;
  Q_DISABLE_COPY_MOVE(TOptionsCible)

  TMarges MargesNonImprimable;  // the part of the paper the device cannot print
  bool UnDocumentParRessource = false;
  bool DeclencherAlerteCible = false;
  int LimiteAlerteCible = 0;

  // Copies what this class holds; a derived class raises EInvalidCast for a source of
  // another class.
  virtual void Assign(const TOptionsCible& source);
  virtual void LireProps(const TProprietes& props);
  virtual void EcrireProps(TProprietes& props) const;
};

// A paper the printer offers: its name and its code.
using TypeFormatPapier = QPair<QString, int>;

class TOptionsCibleImprimante : public TOptionsCible {
 public:
  // Reads the default printer's non-printable margins: without a printer (and no figures
  // given through DefinirFournisseurImprimante) raises EImprimanteIndisponible.
  TOptionsCibleImprimante();

  int NbCopies = 1;
  int16_t FormatPapier = 0;  // paper code (0: the printer's own)
  bool CopiesTriees = false;
  int16_t Qualite = 0;  // print quality (0: the printer's own)
  QList<TypeFormatPapier> FormatPapierDisponible;
  bool NoirEtBlanc = false;

  void CalculerMargesNonImprimable();
  // The name of the paper whose code is FormatPapier; empty when none.
  [[nodiscard]] QString GetTexteFormatPapier() const;
  void Assign(const TOptionsCible& source) override;
  void LireProps(const TProprietes& props) override;
  void EcrireProps(TProprietes& props) const override;
};

enum class TypeFormatDocument : uint8_t { impA5, impA4, impA3, impPersonnalise };
enum class TypeUniteImageImp : uint8_t { imgMillimetre, imgPixel };

// Document size of the screen and PDF targets.
class TRenduImage {
 public:
  TRenduImage() = default;
  Q_DISABLE_COPY_MOVE(TRenduImage)

  TypeFormatDocument FormatDocument = TypeFormatDocument::impA4;
  TypeUniteImageImp UniteDocumentPersonnalise = TypeUniteImageImp::imgPixel;
  int TailleMaxDocPerso = 3000;
  int TailleMinDocPerso = 300;

  [[nodiscard]] int TailleDocumentPersonnaliseX() const { return FTailleDocumentPersonnaliseX; }
  [[nodiscard]] int TailleDocumentPersonnaliseY() const { return FTailleDocumentPersonnaliseY; }
  // The width is capped to TailleMaxDocPerso; the height raised to at least TailleMinDocPerso.
  void SetTailleDocumentPersonnaliseX(int v);
  void SetTailleDocumentPersonnaliseY(int v);
  // Screen pixels.
  [[nodiscard]] QSize TailleDocumentPixel() const;
  // Tenths of a millimetre.
  [[nodiscard]] QSize TailleDocumentMM() const;
  [[nodiscard]] QSize TailleDocumentPersonnaliseMM() const;
  void Assign(const TRenduImage& source);

 private:
  int FTailleDocumentPersonnaliseX = 1024;
  int FTailleDocumentPersonnaliseY = 768;
};

class TOptionsCibleImage : public TOptionsCible {
 public:
  TOptionsCibleImage();

  TRenduImage RenduImage;

  void SetTailles(int largeur, int hauteur);
  // Screen pixels to millimetres (rounded) or back, on one axis.
  [[nodiscard]] static int ConvertirTaille(int valeur, TypeUniteConversion conversion, TypeAxeImp axe);
  void Assign(const TOptionsCible& source) override;
  void LireProps(const TProprietes& props) override;
  void EcrireProps(TProprietes& props) const override;
};

class TOptionsCiblePDF : public TOptionsCibleImage {
 public:
  TOptionsCiblePDF();

  QString Repertoire;
  bool OuvertureDossier = false;
  bool ConfirmationRepertoire = true;
  bool PDFModifiable = false;
  bool PDFImprimable = true;

  void Assign(const TOptionsCible& source) override;
  void LireProps(const TProprietes& props) override;
  void EcrireProps(TProprietes& props) const override;
};
