#pragma once
// The report engine: turns printables into pages. A caller describes what it prints as
// printables (TImprimable descendants), gives them data sources (TSourceImprimable), chooses a
// target (TCibleRapport descendant) and asks for the pages. The engine asks each printable,
// block after block, for the size of its next block, places it (TPlacementBlocs), lets the
// printable draw into it, starts a new page when a block does not fit, and closes every page
// with its header, footer and page number. Each page is recorded as one QPicture through a
// painter; the target prints, shows or exports the pictures.
//
// Pictures record coordinates as given, in the device pixels of the target; play a page with
// JouerPage, which undoes QPicture's rescaling to its own 96 dpi.
// Main thread only.

#include <QPicture>
#include <QPoint>
#include <QSize>
#include <QString>
#include <memory>
#include <vector>

#include "foundation/kernel/Progression.h"
#include "printing/BlocImpression.h"
#include "printing/ConvertisseurUnitesImp.h"
#include "printing/Documents.h"
#include "printing/OptionsCible.h"
#include "printing/OptionsImpression.h"

class QIODevice;
class QPainter;
class TRapport;

KR_RESOURCESTRING(Rapport_RS_VersionTemporaire, "Version temporaire");
KR_RESOURCESTRING(Rapport_RS_GenerationEnCours, "Une génération de pages est déjà en cours");
KR_RESOURCESTRING(Rapport_RS_RenvoisSansFin_S,
                  "L'imprimable \"%s\" annonce encore des renvois après la fin de ses blocs : génération abandonnée");

// Bits of the options of a block (TailleProchainBloc).
namespace OptionsBloc {
inline constexpr uint8_t impBlocSautPage = 1 << 0;        // on a new page when the page holds something
inline constexpr uint8_t impBlocALaLigne = 1 << 1;        // starts a new row
inline constexpr uint8_t impBlocHauteurFixe = 1 << 2;     // the next row starts below its whole height
inline constexpr uint8_t impBlocHauteurMinimale = 1 << 3; // alone: the engine checks HauteurMinimaleBloc
inline constexpr uint8_t impBlocIgnore = 1 << 6;          // skipped without space
}  // namespace OptionsBloc
using TypeOptionsBloc = uint8_t;

// One data source. A descendant carries what the printables read; the engine only hands it
// to each printable and reads SautPageForcer.
class TSourceImprimable {
 public:
  virtual ~TSourceImprimable() = default;
  // The first printable of this source starts on a new page.
  bool SautPageForcer = true;
};

// A printable: registers itself with its engine when made, withdraws when freed (an engine
// frees the printables still registered when it goes).
class TImprimable {
 public:
  explicit TImprimable(TRapport* rapport);
  virtual ~TImprimable();
  TImprimable(const TImprimable&) = delete;
  TImprimable& operator=(const TImprimable&) = delete;

  [[nodiscard]] TRapport* Rapport() const { return FRapport; }
  [[nodiscard]] TOptionsImprimable* Options() const { return FOptions.get(); }
  void SetOptions(std::unique_ptr<TOptionsImprimable> options);
  [[nodiscard]] TSourceImprimable* SourceImprimable() const { return FSourceImprimable; }
  void SetSourceImprimable(TSourceImprimable* source) { FSourceImprimable = source; }

  // True when something was printed.
  virtual bool ImprimerBloc(TBlocImpression& bloc, bool pageVierge) = 0;
  [[nodiscard]] virtual int HauteurMinimaleBloc(TBlocImpression& bloc);
  virtual void ImprimerRenvois(TBlocImpression& bloc, bool tousLesRenvois);
  virtual void TailleProchainBloc(bool pageVierge, bool modeRenvois, TypeOptionsBloc& options, QSize& taille);
  virtual void Debuter();
  virtual void Reinitialiser();
  virtual void Terminer();
  virtual void BlocSuivant() = 0;
  [[nodiscard]] virtual bool EstTermine();
  [[nodiscard]] virtual bool AvecRenvois();
  [[nodiscard]] virtual bool RenvoisAImprimer();
  virtual void ImprimerEnTetePage(TBlocImpression& bloc, QPoint& origine, QSize& taille);
  // The sub-tree "OptionsImprimable" (missing: EExceptionProprieteInexistante).
  virtual void LireOptions(const TProprietes& props);
  virtual void EcrireOptions(TProprietes& props);
  virtual bool NouveauDocument(int numeroPage, QString& nom);
  [[nodiscard]] virtual QString CleTriDocument(int numeroPage);
  [[nodiscard]] virtual TPrinterOrientation GetOrientationCourante();

  [[nodiscard]] bool ResteABlocs();

  // Text helpers: each works on a copy of the rectangle, reduced by the text margins.
  [[nodiscard]] QRect RectReduitDesMarges(const QRect& rect, bool horizontal, bool vertical) const;
  void ReduireDesMarges(QRect& rect) const;
  static void ReduireRect(QRect& rect, double taux);
  void EcrireTexteAvecMarges(QPainter& canvas, const QRect& rect, const QString& texte, TAlignment horizontal,
                             TAlignementVertical vertical, bool couper, const QString& marqueur) const;
  void EcrireTexteAjusteAvecMarges(QPainter& canvas, const QRect& rect, const QString& texte, int tailleMin,
                                   TAlignment horizontal, TAlignementVertical vertical, bool couper,
                                   const QString& marqueur) const;
  void EcrireTexteVerticalAjusteAvecMarges(QPainter& canvas, const QRect& rect, const QString& texte, int tailleMin,
                                           TAlignment horizontal, TAlignementVertical vertical, bool couper,
                                           const QString& marqueur) const;
  [[nodiscard]] int CalculerTaillePoliceAvecMarges(QPainter& canvas, const QRect& rect, const QString& texte) const;
  void AffecterPoliceParDefaut(TBlocImpression& bloc) const;
  [[nodiscard]] bool GetEstFormatA4() const;

 private:
  friend class TRapport;
  TRapport* FRapport;
  std::unique_ptr<TOptionsImprimable> FOptions;
  TSourceImprimable* FSourceImprimable = nullptr;
};

// A target: printer, screen preview or PDF file. Owns its options and the documents of the
// last generation.
class TCibleRapport {
 public:
  explicit TCibleRapport(TRapport* rapport);
  virtual ~TCibleRapport();
  TCibleRapport(const TCibleRapport&) = delete;
  TCibleRapport& operator=(const TCibleRapport&) = delete;

  // Makes the options of the target's kind: each constructor of a class that overrides
  // CreerOptions calls it (a virtual call in a base constructor reaches the base's).
  void Initialiser();
  [[nodiscard]] TRapport* Rapport() const { return FRapport; }
  [[nodiscard]] TOptionsCible* Options() const { return FOptions.get(); }
  [[nodiscard]] TListeDocuments& ListeDocuments() { return FListeDocuments; }

  [[nodiscard]] virtual std::unique_ptr<TOptionsCible> CreerOptions() = 0;
  // Sets the engine's page size to the printable area and returns the paper size, in
  // device pixels.
  virtual void LireTaillesPage(QSize& taillePapier);
  virtual void RestaurerCible();
  virtual void TaillePageImprimable(QSize& taille);
  virtual void EnregistrerPage(int numeroPage);
  virtual void LireOptions(const TProprietes& props);
  virtual void EcrireOptions(TProprietes& props);
  [[nodiscard]] virtual std::unique_ptr<TConvertisseurUnitesImp> CreerConvertisseur();
  // Makes one page: a picture and a painter recording into it.
  virtual void CreerMetafileEtCanvas(std::unique_ptr<QPicture>& page, std::unique_ptr<QPainter>& canvas);
  virtual void LireConfigurationCible(bool& modifie);
  virtual void ConfigurerCible();
  virtual void OrienterCible(TPrinterOrientation orientation);
  virtual void LancerApercu();
  virtual void LibererApercu();
  virtual bool Lancer() = 0;

 private:
  TRapport* FRapport;
  std::unique_ptr<TOptionsCible> FOptions;
  TListeDocuments FListeDocuments;
};

// Plays a page recorded in device pixels onto a painter of the same resolution.
void JouerPage(QPainter& canvas, const QPicture& page);

class TRapport {
 public:
  TRapport();
  virtual ~TRapport();
  TRapport(const TRapport&) = delete;
  TRapport& operator=(const TRapport&) = delete;

  [[nodiscard]] TOptionsRapport& Options() const { return *FOptions; }
  void SetOptions(std::unique_ptr<TOptionsRapport> options);
  [[nodiscard]] TReservationRectsNumeroPage& ReservationRectsNumeroPage() const { return *FReservationRectsNumeroPage; }
  [[nodiscard]] TRepartiteurBloc& RepartiteurBloc() const { return *FRepartiteurBloc; }
  void SetRepartiteurBloc(std::unique_ptr<TRepartiteurBloc> repartiteur);
  [[nodiscard]] IProgression* Progression() const { return FProgression.get(); }
  void SetProgression(IPtr<IProgression> progression) { FProgression = std::move(progression); }
  [[nodiscard]] TCibleRapport* CibleRapport() const { return FCibleCourante; }
  [[nodiscard]] TypeCibleRapport GetTypeCibleRapport() const { return FTypeCibleCourante; }
  void SetCibleRapport(TCibleRapport* cible, TypeCibleRapport type);
  [[nodiscard]] TImprimable* ImprimableCourant() const { return FImprimableCourant; }
  [[nodiscard]] int NombreImprimables() const { return static_cast<int>(FImprimables.size()); }
  [[nodiscard]] TImprimable* GetImprimable(int indice) const;
  [[nodiscard]] int NumeroDernierePage() const { return static_cast<int>(FListePages.size()); }
  [[nodiscard]] int NombrePagesApercu() const { return NumeroDernierePage(); }
  [[nodiscard]] QPainter* CanevasCourant() const;
  [[nodiscard]] QPoint OriginePage() const { return FPlacement.OriginePage(); }
  [[nodiscard]] QSize TaillePage() const { return FPlacement.TaillePage(); }
  void SetTaillePage(QSize taille);
  // Paper size in tenths of a millimetre, in the current orientation.
  [[nodiscard]] QSize TaillePapier() const { return FTaillePapier; }
  // The paper of page n (from 1) in tenths of a millimetre: the paper size put in the
  // orientation the page was recorded in (the current one for a page not recorded yet).
  [[nodiscard]] QSize TaillePapierPage(int numeroPage) const;
  void SetTaillePapier(QSize taille) { FTaillePapier = taille; }
  [[nodiscard]] int PosLigneLibreY() const { return FPlacement.PosLigneLibreY(); }
  [[nodiscard]] int HauteurReelPiedPage() const { return FHauteurReelPiedPage; }
  // Blocks a printable may still ask for once finished while it announces footnotes.
  [[nodiscard]] int LimiteBlocsRenvois() const { return FLimiteBlocsRenvois; }
  void SetLimiteBlocsRenvois(int n) { FLimiteBlocsRenvois = n; }
  // The name in the copyright line (settings "Impression/DetenteurCopyright").
  [[nodiscard]] QString DetenteurCopyright() const;

  int AjouterSourceImprimable(std::unique_ptr<TSourceImprimable> source);
  void ViderSourcesImprimable();
  [[nodiscard]] int NombreSourcesImprimable() const { return static_cast<int>(FSourcesImprimable.size()); }

  // Generates every page; a second call while one runs raises EExceptionImpression.
  void GenererPages();
  void LibererPages();
  void ValiderGenerationPage();
  void LancerApercu();
  void LibererApercu();
  bool Lancer();
  void SetRangePage(int premiere, int derniere);
  void NouvellePage(bool premierePage);
  // Page n (from 1); null outside 1..NumeroDernierePage.
  [[nodiscard]] QPicture* GetPage(int numeroPage) const;
  [[nodiscard]] QPainter* GetCanevasPage(int numeroPage) const;

  TBlocImpression* GetBloc(const TGouttieres* gouttieres, QSize taille, bool nouvelleLigne);
  void ReleaseBloc(TBlocImpression*& bloc, bool estResteVierge);
  void AppliquerBlocAdaptatif(const TBlocImpression& bloc);
  [[nodiscard]] QSize TailleLibrePage() const { return FPlacement.TailleLibrePage(); }
  [[nodiscard]] QSize DecoupageRegulierDeLaPage(int colonnes, int lignes, const TGouttieres* gouttieres) const {
    return FPlacement.DecoupageRegulierDeLaPage(colonnes, lignes, gouttieres);
  }

  // Page frame.
  void ConfigurerCible();
  void EffacerPageComplete();
  [[nodiscard]] bool EstFormatA4() const;
  [[nodiscard]] bool EstFormatEnveloppeAutorise() const;
  // The right part of the header line of the page being closed: date and time, page rank,
  // base name, joined with " - ".
  [[nodiscard]] QString TexteDroiteEntete() const;
  // Page n as a PNG image in screen pixels; nothing when the page does not exist.
  void AffecterPageDansStreamImage(int numeroPage, QIODevice& flux, bool versionImprimable = false) const;

  void InitProgression(uint32_t maximum);
  // Raises EExceptionImpressionInterruption when the user interrupted.
  void Progresser(uint32_t variation);
  void TextInfoProgression(const QString& texte);
  void TitreInfoProgression(const QString& texte);
  void AfficherProgression();
  void MasquerProgression();

  virtual void Generer(bool modele);
  // Sub-trees "OptionsRapport" and "Imprimable"+i; false when anything failed, never raises.
  virtual bool EcrireOptions(TProprietes& props);
  virtual bool LireOptions(const TProprietes& props);

 private:
  friend class TImprimable;
  void AjouterImprimable(TImprimable* imprimable);
  void RetirerImprimable(TImprimable* imprimable);
  bool ImprimerSource(TSourceImprimable* source);
  void ImprimerBlocsDe(TImprimable& imprimable);
  void PlacerBloc(TImprimable& imprimable, TBlocImpression*& bloc, TypeOptionsBloc& options, bool nouvelleLigne);
  void LibererListesPages();
  void SupprimerDernierePage();
  void MettreEnPage();
  void DebuterPage();
  void TerminerPage();
  void EcrireEntete();
  void EcrirePied();
  void ReproduirePageMassicotage();
  void ImprimerNumerosPages();
  [[nodiscard]] QString TexteVersionTemporaire() const;

  std::unique_ptr<TOptionsRapport> FOptions;
  std::unique_ptr<TReservationRectsNumeroPage> FReservationRectsNumeroPage;
  std::unique_ptr<TRepartiteurBloc> FRepartiteurBloc;
  IPtr<IProgression> FProgression;
  std::vector<TImprimable*> FImprimables;  // registered, not owned while they live
  std::vector<std::unique_ptr<TSourceImprimable>> FSourcesImprimable;
  TCibleRapport* FCibleCourante = nullptr;
  TypeCibleRapport FTypeCibleCourante = TypeCibleRapport::impCibleAucune;
  TImprimable* FImprimableCourant = nullptr;
  std::vector<std::unique_ptr<QPicture>> FListePages;
  std::vector<std::unique_ptr<QPainter>> FListeCanevasPages;
  std::unique_ptr<QPicture> FMetafileTampon;
  std::unique_ptr<QPainter> FCanvasTampon;
  TPlacementBlocs FPlacement;
  TBlocImpression* FBlocCourant = nullptr;  // the block handed out, if any
  QPoint FOriginePourNouvellePage;
  QSize FTaillePourNouvellePage;
  QSize FTaillePapier;
  int FHauteurReelPiedPage = 0;
  TPrinterOrientation FSauvegardeOrientation = TPrinterOrientation::poLandscape;
  bool FGenerationEnCours = false;
  bool FDestruction = false;
  int FLimiteBlocsRenvois = 1000;
  // Run state of a generation, shared between sources.
  bool FQuelqueChoseImprime = false;
  bool FDernierePageSupprimee = false;
  bool FModeRenvois = false;
  bool FPageVierge = true;
  bool FDernierBlocImprime = true;
};
