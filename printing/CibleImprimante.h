#pragma once
// The printer target: the report's pages sent to a printer of the system (CUPS through Qt's
// print support), one job per document or one for all, over a page range, with the user's
// confirmation past a page limit.

#include <QPageSize>
#include <QString>
#include <memory>
#include <optional>

#include "printing/Rapport.h"

class QPainter;
class QPrinter;

KR_RESOURCESTRING(CibleImprimante_RS_Attention, "Attention !");
KR_RESOURCESTRING(CibleImprimante_RS_ConfirmerImpression_D,
                  "Vous avez lancé une impression de %d pages. Confirmez-vous cette impression ?");
KR_RESOURCESTRING(CibleImprimante_RS_Impression, "Impression");
KR_RESOURCESTRING(CibleImprimante_RS_EnCours, "en cours...");
KR_RESOURCESTRING(CibleImprimante_RS_DebutImpossible, "L'impression n'a pas pu commencer sur \"%s\".");

// The paper code of the A4 size.
inline constexpr int KCodePapierA4 = 9;

// Keeps the paper code when the list offers it; otherwise A4 when offered, else the first
// paper of the list (sorted by name); an empty list changes nothing.
void ControlerFormatPapier(TOptionsCibleImprimante& options);

// Turns the painter of a portrait sheet so that a landscape page drawn from (0, 0) lands on
// it: a rotation of angle degrees (-90 or 0) and, for -90, a move down by exactly the sheet's
// height in pixels.
void PivoterCanvas(QPainter& canvas, int angle, int hauteurPage);

class TCibleRapportImprimante : public TCibleRapport {
 public:
  // On the system's default printer; without one, EImprimanteIndisponible.
  explicit TCibleRapportImprimante(TRapport* rapport);
  ~TCibleRapportImprimante() override;

  [[nodiscard]] TOptionsCibleImprimante& OptionsImprimante() const {
    return static_cast<TOptionsCibleImprimante&>(*Options());
  }
  [[nodiscard]] QPrinter& Imprimante() const { return *FPrinter; }

  std::unique_ptr<TOptionsCible> CreerOptions() override;
  std::unique_ptr<TConvertisseurUnitesImp> CreerConvertisseur() override;
  void TaillePageImprimable(QSize& taille) override;
  void LireTaillesPage(QSize& taillePapier) override;
  void CreerMetafileEtCanvas(std::unique_ptr<QPicture>& page, std::unique_ptr<QPainter>& canvas) override;
  // Reads the printer's settings into the options; modifie when its paper differs from theirs.
  void LireConfigurationCible(bool& modifie) override;
  // Applies the options to the printer, its settings kept until RestaurerCible.
  void ConfigurerCible() override;
  void OrienterCible(TPrinterOrientation orientation) override;
  void RestaurerCible() override;
  void SetCollate(bool collate);
  // True (refuse) when the user declined printing that many pages past the alert limit.
  [[nodiscard]] bool ConfirmerImpression(int nombrePages) const;
  // Prints the generated pages (generating them first when none exist); the pages are
  // released in every case. A refusal raises EExceptionImpressionInterruption.
  bool Lancer() override;
  // The pages of the document within premiere..derniere, as one job; false without page.
  bool ImprimerDocument(const TDocument& document, int premiere, int derniere);

  // The paper code of a page size (0 for a size without one).
  [[nodiscard]] static int CodePapier(const QPageSize& taille);
  // The papers the printer offers, as name/code pairs sorted by name.
  [[nodiscard]] QList<TypeFormatPapier> ListerFormatsPapier() const;

 private:
  // What ConfigurerCible changes on the printer, to put back.
  struct TReglages {
    QString NomImprimante;
    int Copies = 1;
    bool Triees = false;
    int Resolution = 0;
    QPageSize Papier;
    TPrinterOrientation Orientation = TPrinterOrientation::poPortrait;
  };
  [[nodiscard]] TPrinterOrientation OrientationImprimante() const;
  void LireTaillePapier(bool arrondiInferieur);

  std::unique_ptr<QPrinter> FPrinter;
  std::optional<TReglages> FSauvegardeDeviceMode;
  TPrinterOrientation FSauvegardeOrientation = TPrinterOrientation::poPortrait;
};
