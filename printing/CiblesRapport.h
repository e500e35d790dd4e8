#pragma once
// The report's targets: the screen (a preview, no output of its own) and the PDF file, and the
// list that holds one target per kind and keeps their options in a property tree.

#include <QString>
#include <array>
#include <functional>
#include <memory>

#include "printing/PDFCorvane.h"
#include "printing/Rapport.h"

KR_RESOURCESTRING(CiblesRapport_RS_GenerationEnCours, "Génération en cours...");
KR_RESOURCESTRING(CiblesRapport_RS_CreationPDF, "Création des fichiers PDF");
KR_RESOURCESTRING(CiblesRapport_RS_CreationDe, "Création de ");
KR_RESOURCESTRING(CiblesRapport_RS_Impossible, "impossible");
KR_RESOURCESTRING(CiblesRapport_RS_VerifiezPasOuvert, "Vérifiez qu'il n'est pas déjà ouvert par un autre programme.");

// Asks where to save: folder, name (without extension), extension, file type, whether to confirm
// an overwrite. Answers the chosen path, or an empty text when the user cancelled. The
// toolkit's file dialog fills it; tests replace it.
using TypeEnregistrerLeFichierSous =
    std::function<QString(const QString& dossier, const QString& nom, const QString& extension,
                          const QString& typeFichier, bool confirmerEcrasement)>;
void DefinirEnregistrerLeFichierSous(TypeEnregistrerLeFichierSous routine);
[[nodiscard]] QString EnregistrerLeFichierSous(const QString& dossier, const QString& nom, const QString& extension,
                                               const QString& typeFichier, bool confirmerEcrasement);

// The screen: pages laid out at the printer's resolution when one is available, else the
// screen's, on the document format of the options.
class TCibleRapportEcran : public TCibleRapport {
 public:
  explicit TCibleRapportEcran(TRapport* rapport);

  [[nodiscard]] TOptionsCibleImage& OptionsImage() const { return static_cast<TOptionsCibleImage&>(*Options()); }
  [[nodiscard]] bool ImprimanteDisponible() const { return FPrinterDisponible; }
  [[nodiscard]] QPoint ResolutionSortie() const;

  std::unique_ptr<TOptionsCible> CreerOptions() override;
  void LireTaillesPage(QSize& taillePapier) override;
  void TaillePageImprimable(QSize& taille) override;
  std::unique_ptr<TConvertisseurUnitesImp> CreerConvertisseur() override;
  void CreerMetafileEtCanvas(std::unique_ptr<QPicture>& page, std::unique_ptr<QPainter>& canvas) override;
  void LireConfigurationCible(bool& modifie) override;
  void ConfigurerCible() override;
  void OrienterCible(TPrinterOrientation orientation) override;
  // The screen target outputs nothing: the preview shows the pages.
  bool Lancer() override;

 private:
  bool FPrinterDisponible = false;
};

// The PDF files: each document of the report (or all of them as one) in a file.
class TCibleRapportPDF : public TCibleRapportEcran {
 public:
  explicit TCibleRapportPDF(TRapport* rapport);

  [[nodiscard]] TOptionsCiblePDF& OptionsPDF() const { return static_cast<TOptionsCiblePDF&>(*Options()); }
  std::unique_ptr<TOptionsCible> CreerOptions() override;
  void InitPDF(bool sortieFichier);
  void LibererPDF();
  [[nodiscard]] TPDFCorvane* Exportateur() const { return FPDFPrinter.get(); }
  // False when the document has no page or its file could not be written (the user is told).
  bool GenererUnDocumentPDF(const TDocument& document, QIODevice* fluxSortie);
  // True only when every file was written whole.
  bool Lancer() override;

 private:
  std::unique_ptr<TPDFCorvane> FPDFPrinter;
};

// One target per kind, owned; their options in a property tree under each kind's key.
class TListeCibleRapport {
 public:
  TListeCibleRapport() = default;
  ~TListeCibleRapport() { Vider(); }
  TListeCibleRapport(const TListeCibleRapport&) = delete;
  TListeCibleRapport& operator=(const TListeCibleRapport&) = delete;

  [[nodiscard]] TCibleRapport* Cible(TypeCibleRapport type) const;
  void AjouterCible(std::unique_ptr<TCibleRapport> cible, TypeCibleRapport type);
  void Vider();
  void LireOptions(const TProprietes& props);
  void EcrireOptions(TProprietes& props);
  [[nodiscard]] static QString CleOptionsCible(TypeCibleRapport type);

 private:
  std::array<std::unique_ptr<TCibleRapport>, 6> FCibles;
};
