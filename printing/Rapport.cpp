/*
 * Builds a report as a list of recorded pages. GenererPages needs a current target; Generer then
 * runs the sources, or one null source, through the registered printables, and ImprimerBlocsDe
 * places their blocks, opening a page when one no longer fits. A page is a QPicture with its own
 * QPainter, held in two lists of which the painters' one is emptied first. The three generation
 * methods share the flags for a blank page, note mode, the last block printed and the last page
 * removed, so the order in which these are set matters.
 */
#include "printing/Rapport.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QImage>
#include <QPainter>
#include <algorithm>

#include "foundation/text/KrFormat.h"

// --- printable ---

TImprimable::TImprimable(TRapport* rapport) : FRapport(rapport) {
  // Registering hands the printable over: the engine deletes those still listed when it is
  // destroyed, so they must have been created with new.
  if (FRapport) FRapport->AjouterImprimable(this);
}

TImprimable::~TImprimable() {
  // Withdrawing keeps the engine from deleting this object a second time. The link is already null
  // when the engine itself is doing the deleting.
  if (FRapport) FRapport->RetirerImprimable(this);
  FRapport = nullptr;
  FSourceImprimable = nullptr;
}

// Null is accepted here, unlike in the engine's SetOptions, and leaves the printable without
// options; that is why the methods below test FOptions before using it.
void TImprimable::SetOptions(std::unique_ptr<TOptionsImprimable> options) {
  if (options.get() != FOptions.get()) FOptions = std::move(options);
}

int TImprimable::HauteurMinimaleBloc(TBlocImpression&) { return 0; }
void TImprimable::ImprimerRenvois(TBlocImpression&, bool) {}

// The default is one block filling the page's regular 1 by 1 division. Its fixed height makes
// ImprimerBlocsDe skip the adaptive adjustment.
void TImprimable::TailleProchainBloc(bool, bool, TypeOptionsBloc& options, QSize& taille) {
  options = OptionsBloc::impBlocHauteurFixe;
  taille = FRapport->DecoupageRegulierDeLaPage(1, 1, FOptions ? &FOptions->GouttieresBlocs : nullptr);
}

// ImprimerSource calls this after setting the source and before asking for an orientation or a
// block, so state depending on the source can be prepared here.
void TImprimable::Debuter() {
  FRapport->InitProgression(0);
  Reinitialiser();
}

void TImprimable::Reinitialiser() {}
void TImprimable::Terminer() { FSourceImprimable = nullptr; }
// With this default and no notes, ResteABlocs is false from the start and the block loop does not
// run.
bool TImprimable::EstTermine() { return true; }
bool TImprimable::AvecRenvois() { return false; }

// Notes placed under the block or after the page are due even while blocks remain; the other kinds
// wait for the end of the printable, and impRenvoisAucun gives false even then. Delegated notes
// are not printed here.
bool TImprimable::RenvoisAImprimer() {
  if (!AvecRenvois() || !FOptions || FOptions->RenvoisSontDelegues) return false;
  const TypeGestionRenvoisImp g = FOptions->GestionRenvois;
  if (g == TypeGestionRenvoisImp::impRenvoisSousBloc || g == TypeGestionRenvoisImp::impRenvoisApresPage) return true;
  return EstTermine() && g != TypeGestionRenvoisImp::impRenvoisAucun;
}

void TImprimable::ImprimerEnTetePage(TBlocImpression&, QPoint&, QSize&) {}

// A missing "OptionsImprimable" entry raises, even when this printable has no options. The
// sub-tree still belongs to props and is only read.
void TImprimable::LireOptions(const TProprietes& props) {
  const TProprietes::TypeValeurProp v = props.GetAvecException(QStringLiteral("OptionsImprimable"));
  if (FOptions && v.AsProprietes()) FOptions->LireProps(*v.AsProprietes());
}

// The empty sub-tree is added first and fetched back to be filled, because the tree owns it from
// then on. The entry is written even without options, so LireOptions finds it; adding it twice to
// one tree raises.
void TImprimable::EcrireOptions(TProprietes& props) {
  props.Ajouter(QStringLiteral("OptionsImprimable"), TProprietes::TypeValeurProp::DeProprietes(new TProprietes));
  if (FOptions) FOptions->EcrireProps(*props.Get(QStringLiteral("OptionsImprimable"), static_cast<TProprietes*>(nullptr)));
}

bool TImprimable::NouveauDocument(int, QString& nom) {
  nom.clear();
  return false;
}

QString TImprimable::CleTriDocument(int) { return QString(); }

// The default is the orientation saved when the run began, not the current option, which
// NouvellePage overwrites. A landscape printable therefore does not impose its orientation on the
// next one.
TPrinterOrientation TImprimable::GetOrientationCourante() { return FRapport->FSauvegardeOrientation; }

// Notes keep the loop going after the last block until AvecRenvois turns false; ImprimerBlocsDe
// limits how many such passes it accepts.
bool TImprimable::ResteABlocs() {
  return !EstTermine() || (AvecRenvois() && !(FOptions && FOptions->RenvoisSontDelegues));
}

// Right and bottom are exclusive edges here, and they never cross the left and top ones. With x
// 10, width 100 and margins of 20 and 30, the result starts at 30 and is 50 wide; with width 40
// the right edge would fall to 20, is held at 30, and the width is 0.
QRect TImprimable::RectReduitDesMarges(const QRect& rect, bool horizontal, bool vertical) const {
  if (!FOptions) return rect;
  int gauche = rect.x();
  int haut = rect.y();
  int droite = rect.x() + rect.width();
  int bas = rect.y() + rect.height();
  const TMarges& m = FOptions->MargesTexte;
  if (horizontal) {
    gauche += m.GaucheEnPixels();
    droite = std::max(gauche, droite - m.DroiteEnPixels());
  }
  if (vertical) {
    haut += m.HautEnPixels();
    bas = std::max(haut, bas - m.BasEnPixels());
  }
  return QRect(gauche, haut, droite - gauche, bas - haut);
}

void TImprimable::ReduireDesMarges(QRect& rect) const { rect = RectReduitDesMarges(rect, true, true); }

void TImprimable::ReduireRect(QRect& rect, double taux) { rect = TDessinImp::ReduireRect(rect, taux); }

void TImprimable::EcrireTexteAvecMarges(QPainter& canvas, const QRect& rect, const QString& texte,
                                        TAlignment horizontal, TAlignementVertical vertical, bool couper,
                                        const QString& marqueur) const {
  const QRect r = RectReduitDesMarges(rect, true, true);
  // Margins that use up the rectangle leave nothing to draw in, so the text is skipped.
  if (r.width() <= 0 || r.height() <= 0) return;
  TDessinImp::EcrireTexte(canvas, r, texte, horizontal, vertical, couper, marqueur);
}

void TImprimable::EcrireTexteAjusteAvecMarges(QPainter& canvas, const QRect& rect, const QString& texte, int tailleMin,
                                              TAlignment horizontal, TAlignementVertical vertical, bool couper,
                                              const QString& marqueur) const {
  const QRect r = RectReduitDesMarges(rect, true, true);
  if (r.width() <= 0 || r.height() <= 0) return;
  // A minimum size of 0 stands for the one in the options, or 1 pixel when there are none.
  const int minimum = tailleMin != 0 ? tailleMin : (FOptions ? FOptions->Police.TailleMinEnPixels() : 1);
  TDessinImp::EcrireTexteAjuste(canvas, r, texte, minimum, horizontal, vertical, couper, marqueur);
}

void TImprimable::EcrireTexteVerticalAjusteAvecMarges(QPainter& canvas, const QRect& rect, const QString& texte,
                                                      int tailleMin, TAlignment horizontal,
                                                      TAlignementVertical vertical, bool couper,
                                                      const QString& marqueur) const {
  const QRect r = RectReduitDesMarges(rect, true, true);
  if (r.width() <= 0 || r.height() <= 0) return;
  const int minimum = tailleMin != 0 ? tailleMin : (FOptions ? FOptions->Police.TailleMinEnPixels() : 1);
  TDessinImp::EcrireTexteVerticalAjuste(canvas, r, texte, minimum, horizontal, vertical, couper, marqueur);
}

int TImprimable::CalculerTaillePoliceAvecMarges(QPainter& canvas, const QRect& rect, const QString& texte) const {
  return TDessinImp::CalculerTaillePolice(canvas, RectReduitDesMarges(rect, true, true), texte);
}

void TImprimable::AffecterPoliceParDefaut(TBlocImpression& bloc) const {
  QPainter* c = bloc.Canvas();
  if (!c || !FOptions) return;
  QFont f(FOptions->Police.Nom());
  // Qt refuses a pixel size of zero or less, hence the floor of 1.
  f.setPixelSize(std::max(1, FOptions->Police.TailleSouhaiteeEnPixels()));
  c->setFont(f);
  c->setPen(Qt::black);
}

bool TImprimable::GetEstFormatA4() const { return FRapport && FRapport->EstFormatA4(); }

// --- target ---

TCibleRapport::TCibleRapport(TRapport* rapport) : FRapport(rapport) {}

TCibleRapport::~TCibleRapport() {
  // Only the target still in use clears the engine's pointer; one already replaced must not detach
  // its successor.
  if (FRapport && FRapport->CibleRapport() == this) FRapport->SetCibleRapport(nullptr, TypeCibleRapport::impCibleAucune);
}

// LireOptions and EcrireOptions do nothing until this has created the options.
void TCibleRapport::Initialiser() { FOptions = CreerOptions(); }

void TCibleRapport::LireTaillesPage(QSize&) {}
void TCibleRapport::RestaurerCible() {}
void TCibleRapport::TaillePageImprimable(QSize& taille) { taille = QSize(0, 0); }

// The orientation in force is stored with the page number, and TaillePapierPage reads it back
// later, when the option may have changed. The name stays empty without a current printable.
void TCibleRapport::EnregistrerPage(int numeroPage) {
  QString nom;
  if (TImprimable* i = FRapport->ImprimableCourant()) i->NouveauDocument(numeroPage, nom);
  FListeDocuments.AjouterPage(nom, numeroPage, FRapport->Options().Orientation);
}

void TCibleRapport::LireOptions(const TProprietes& props) {
  if (FOptions) FOptions->LireProps(props);
}

void TCibleRapport::EcrireOptions(TProprietes& props) {
  if (FOptions) FOptions->EcrireProps(props);
}

std::unique_ptr<TConvertisseurUnitesImp> TCibleRapport::CreerConvertisseur() {
  const QPoint ecran = TConvertisseurUnitesImp::PixelsPerInchScreen();
  return std::make_unique<TConvertisseurUnitesImp>(ecran.x(), ecran.y(), ecran.x(), ecran.y());
}

void TCibleRapport::CreerMetafileEtCanvas(std::unique_ptr<QPicture>&, std::unique_ptr<QPainter>&) {}
void TCibleRapport::LireConfigurationCible(bool& modifie) { modifie = false; }
void TCibleRapport::ConfigurerCible() {}
void TCibleRapport::OrienterCible(TPrinterOrientation) {}
void TCibleRapport::LancerApercu() { FRapport->GenererPages(); }
void TCibleRapport::LibererApercu() { FRapport->LibererPages(); }

void JouerPage(QPainter& canvas, const QPicture& page) {
  // A picture replays its coordinates scaled from its own resolution to the device's.
  const QPaintDevice* d = canvas.device();
  // The inverse ratio cancels that scaling, so one recorded pixel stays one device pixel: a page
  // at 96 dpi played at 600 dpi gets 0.16 against an enlargement of 6.25. Without a device no
  // correction is made.
  const double sx = d ? static_cast<double>(page.logicalDpiX()) / d->logicalDpiX() : 1.0;
  const double sy = d ? static_cast<double>(page.logicalDpiY()) / d->logicalDpiY() : 1.0;
  canvas.save();
  canvas.scale(sx, sy);
  canvas.drawPicture(0, 0, page);
  canvas.restore();
}

// --- engine ---

TRapport::TRapport()
    : FOptions(std::make_unique<TOptionsRapport>()),
      FReservationRectsNumeroPage(std::make_unique<TReservationRectsNumeroPage>()),
      FRepartiteurBloc(std::make_unique<TRepartiteurBloc>()) {
  // GetOrientationCourante reads this copy, so it needs a value before the first run.
  FSauvegardeOrientation = FOptions->Orientation;
}

TRapport::~TRapport() {
  FDestruction = true;
  FBlocCourant = nullptr;
  // Each printable withdraws itself: free them from a copy of the list.
  const std::vector<TImprimable*> imprimables = FImprimables;
  for (TImprimable* i : imprimables) {
    // With the link cut, the printable's destructor skips RetirerImprimable; the list is emptied
    // in one go after the loop.
    i->FRapport = nullptr;
    delete i;
  }
  FImprimables.clear();
  FSourcesImprimable.clear();
  LibererListesPages();
  DefinirConvertisseurUnitesCourant(nullptr);
  // A QPainter must end before the device it paints on is destroyed, so the canvas goes before the
  // metafile, here and in LibererPages.
  FCanvasTampon.reset();
  FMetafileTampon.reset();
}

void TRapport::SetOptions(std::unique_ptr<TOptionsRapport> options) {
  // The engine uses FOptions without testing it, so null is ignored and the present options stay.
  if (options && options.get() != FOptions.get()) FOptions = std::move(options);
}

void TRapport::SetRepartiteurBloc(std::unique_ptr<TRepartiteurBloc> repartiteur) {
  if (repartiteur) FRepartiteurBloc = std::move(repartiteur);
}

// The target is not owned: the engine keeps a plain pointer, which the target's destructor clears.
void TRapport::SetCibleRapport(TCibleRapport* cible, TypeCibleRapport type) {
  FCibleCourante = cible;
  FTypeCibleCourante = type;
}

void TRapport::AjouterImprimable(TImprimable* imprimable) {
  // A printable listed twice would be deleted twice by the engine's destructor.
  if (std::find(FImprimables.begin(), FImprimables.end(), imprimable) == FImprimables.end())
    FImprimables.push_back(imprimable);
}

void TRapport::RetirerImprimable(TImprimable* imprimable) {
  std::erase(FImprimables, imprimable);
  // NouvellePage and EnregistrerPage call the current printable, so the pointer must not outlive
  // it.
  if (FImprimableCourant == imprimable) FImprimableCourant = nullptr;
}

TImprimable* TRapport::GetImprimable(int indice) const {
  if (indice < 0 || indice >= NombreImprimables()) return nullptr;
  return FImprimables[static_cast<size_t>(indice)];
}

// The buffer canvas takes precedence over the last page's painter. The result is null once the
// recordings have been ended and no buffer exists.
QPainter* TRapport::CanevasCourant() const {
  if (FCanvasTampon) return FCanvasTampon.get();
  return FListeCanevasPages.empty() ? nullptr : FListeCanevasPages.back().get();
}

void TRapport::SetTaillePage(QSize taille) { FPlacement.DefinirPage(FPlacement.OriginePage(), taille); }

int TRapport::AjouterSourceImprimable(std::unique_ptr<TSourceImprimable> source) {
  FSourcesImprimable.push_back(std::move(source));
  return static_cast<int>(FSourcesImprimable.size()) - 1;
}

void TRapport::ViderSourcesImprimable() { FSourcesImprimable.clear(); }

// Page numbers start at 1, so page 1 is entry 0; a number outside the list gives null.
QPicture* TRapport::GetPage(int numeroPage) const {
  if (numeroPage < 1 || numeroPage > NumeroDernierePage()) return nullptr;
  return FListePages[static_cast<size_t>(numeroPage - 1)].get();
}

QPainter* TRapport::GetCanevasPage(int numeroPage) const {
  // The bound is the painters' own list, which is empty after ValiderGenerationPage while the
  // pages remain.
  if (numeroPage < 1 || numeroPage > static_cast<int>(FListeCanevasPages.size())) return nullptr;
  return FListeCanevasPages[static_cast<size_t>(numeroPage - 1)].get();
}

TBlocImpression* TRapport::GetBloc(const TGouttieres* gouttieres, QSize taille, bool nouvelleLigne) {
  TBlocImpression* b = FPlacement.GetBloc(CanevasCourant(), gouttieres, taille, nouvelleLigne);
  // The block is remembered here so that ImprimerSource can release it after an exception has
  // destroyed the local pointer of ImprimerBlocsDe.
  if (b) FBlocCourant = b;
  return b;
}

void TRapport::ReleaseBloc(TBlocImpression*& bloc, bool estResteVierge) {
  // With neither a block nor a reservation there is nothing to do, so the error paths can call
  // this whatever state they start from.
  if (!bloc && !FPlacement.BlocEstReserve()) return;
  FPlacement.ReleaseBloc(bloc, estResteVierge);
  FBlocCourant = nullptr;
}

void TRapport::AppliquerBlocAdaptatif(const TBlocImpression& bloc) { FPlacement.AppliquerBlocAdaptatif(bloc); }

void TRapport::LibererListesPages() {
  FListeCanevasPages.clear();  // ends the recordings first
  FListePages.clear();
}

void TRapport::SupprimerDernierePage() {
  // The painter goes before its picture. It is removed only while both lists match, since the
  // painters may already have been cleared.
  if (FListeCanevasPages.size() == FListePages.size() && !FListeCanevasPages.empty()) FListeCanevasPages.pop_back();
  if (!FListePages.empty()) FListePages.pop_back();
}

// Destroying the painters ends the recordings; the pictures stay and can be replayed.
void TRapport::ValiderGenerationPage() { FListeCanevasPages.clear(); }

// Also the cleanup after a failed generation: pages, buffer and converter go first, then the
// target is restored and its list of documents emptied.
void TRapport::LibererPages() {
  LibererListesPages();
  FCanvasTampon.reset();
  FMetafileTampon.reset();
  DefinirConvertisseurUnitesCourant(nullptr);
  if (FCibleCourante) {
    FCibleCourante->RestaurerCible();
    FCibleCourante->ListeDocuments().Clear();
  }
  FImprimableCourant = nullptr;
}

void TRapport::LancerApercu() {
  if (FCibleCourante) FCibleCourante->LancerApercu();
  // The painters must stay open while the target generates, so the recordings are ended only once
  // it has returned.
  ValiderGenerationPage();
}

void TRapport::LibererApercu() {
  if (FCibleCourante) FCibleCourante->LibererApercu();
}

bool TRapport::Lancer() { return FCibleCourante && FCibleCourante->Lancer(); }

void TRapport::SetRangePage(int premiere, int derniere) {
  if (!FCibleCourante) return;
  FCibleCourante->ListeDocuments().SetPremierePage(premiere);
  FCibleCourante->ListeDocuments().SetDernierePage(derniere);
}

void TRapport::GenererPages() {
  // Progresser runs the event loop, so a user action can call this again in the middle of a run.
  // Both refusals come before the try block; otherwise the nested call would free the pages of the
  // run in progress.
  if (FGenerationEnCours) throw EExceptionImpression(LoadResString(Rapport_RS_GenerationEnCours));
  if (!FCibleCourante) throw EExceptionImpression(LoadResString(ErreursImpression_RS_AucuneDonnee));
  try {
    ConfigurerCible();
    DefinirConvertisseurUnitesCourant(FCibleCourante->CreerConvertisseur());
    FGenerationEnCours = true;
    Generer(false);
    FGenerationEnCours = false;
  } catch (...) {
    // Without this reset every later generation would be refused.
    FGenerationEnCours = false;
    LibererPages();
    throw;
  }
}

// With premierePage true, neither TerminerPage nor DebuterPage is called: the caller does both,
// after setting up whatever they depend on.
void TRapport::NouvellePage(bool premierePage) {
  if (!FListePages.empty() && !premierePage) TerminerPage();
  bool orientationChangee = false;
  if (FImprimableCourant) {
    const TPrinterOrientation o = FImprimableCourant->GetOrientationCourante();
    orientationChangee = o != FOptions->Orientation;
    // The orientation reaches the options and the target before the target creates the metafile,
    // so the page is made with it.
    FOptions->Orientation = o;
    if (FCibleCourante) FCibleCourante->OrienterCible(o);
  }
  std::unique_ptr<QPicture> page;
  std::unique_ptr<QPainter> canvas;
  if (FCibleCourante) FCibleCourante->CreerMetafileEtCanvas(page, canvas);
  // A target may leave either pointer null; the page is then a plain QPicture with a painter
  // recording into it.
  if (!page) page = std::make_unique<QPicture>();
  if (!canvas) canvas = std::make_unique<QPainter>(page.get());
  // Moving the pointer does not move the QPicture itself, so the painter's device stays valid.
  FListePages.push_back(std::move(page));
  FListeCanevasPages.push_back(std::move(canvas));
  if (orientationChangee) MettreEnPage();
  if (!premierePage) DebuterPage();
}

void TRapport::Generer(bool modele) {
  // The model run lays out a single page with the first printable as the current one and prints no
  // block.
  if (modele) {
    NouvellePage(true);
    MettreEnPage();
    FImprimableCourant = GetImprimable(0);
    DebuterPage();
    FImprimableCourant = nullptr;
    return;
  }
  FReservationRectsNumeroPage->Vider();
  FSauvegardeOrientation = FOptions->Orientation;
  FQuelqueChoseImprime = false;
  FDernierePageSupprimee = false;
  FModeRenvois = false;
  FPageVierge = true;
  FDernierBlocImprime = true;
  TBlocImpression* bloc = nullptr;
  try {
    bool imprime = false;
    // Without sources the printables run once with a null source.
    if (FSourcesImprimable.empty()) {
      imprime = ImprimerSource(nullptr);
    } else {
      for (const auto& source : FSourcesImprimable) {
        try {
          if (ImprimerSource(source.get())) imprime = true;
        } catch (const EAbortImpressionSource&) {
          // This source only is abandoned; the next one runs.
          ReleaseBloc(bloc, false);
        }
      }
    }
    ReleaseBloc(bloc, false);
    // An empty report is an error, raised only after all the sources have been tried.
    if (!imprime && !FQuelqueChoseImprime) throw EExceptionImpressionAucuneDonnee();
    // The last page is still open here, unless ImprimerBlocsDe has already removed it as blank.
    if (!FListePages.empty() && !FDernierePageSupprimee && (!FPageVierge || FDernierBlocImprime)) TerminerPage();
    // The reserved rectangles are emptied only after this call, and the user's orientation is put
    // back last.
    ImprimerNumerosPages();
    FReservationRectsNumeroPage->Vider();
    FOptions->Orientation = FSauvegardeOrientation;
  } catch (...) {
    ReleaseBloc(bloc, false);
    FOptions->Orientation = FSauvegardeOrientation;
    FReservationRectsNumeroPage->Vider();
    throw;
  }
}

// The flags for a blank page and note mode are passed to the printable, so they must be set before
// the call. The block comes back null when it does not fit, and options is overwritten.
void TRapport::PlacerBloc(TImprimable& imprimable, TBlocImpression*& bloc, TypeOptionsBloc& options,
                          bool nouvelleLigneForcee) {
  QSize taille;
  imprimable.TailleProchainBloc(FPageVierge, FModeRenvois, options, taille);
  const TGouttieres* g = imprimable.Options() ? &imprimable.Options()->GouttieresBlocs : nullptr;
  bloc = GetBloc(g, taille, nouvelleLigneForcee || (options & OptionsBloc::impBlocALaLigne));
}

bool TRapport::ImprimerSource(TSourceImprimable* source) {
  bool imprimeParCetteSource = false;
  for (size_t i = 0; i < FImprimables.size(); ++i) {
    TImprimable* imprimable = FImprimables[i];
    // This runs while FImprimableCourant is still the previous printable. A page removed as blank
    // is not ended.
    if (!FListePages.empty() && !FDernierePageSupprimee) TerminerPage();
    FImprimableCourant = imprimable;
    imprimable->SetSourceImprimable(source);
    TBlocImpression* bloc = nullptr;
    try {
      imprimable->Debuter();
      const auto sautDePage = [&] {
        ReleaseBloc(bloc, false);
        FDernierBlocImprime = false;
        FPageVierge = true;
        FModeRenvois = false;
        NouvellePage(true);
        // The forced page starts like any other: its body and free positions from the top.
        DebuterPage();
      };
      if (FListePages.empty()) {
        NouvellePage(true);
        MettreEnPage();
        DebuterPage();
      } else if (!source || (source->SautPageForcer && i == 0)) {
        // Without a source, each printable after the first page starts on a new one. With sources,
        // only a source that forces it does so, and only before its first printable.
        sautDePage();
      } else if (!FPageVierge && imprimable->GetOrientationCourante() != FOptions->Orientation) {
        // A page already printed on cannot change orientation, so the printable moves to a new
        // one.
        sautDePage();
      }
      // The flag is cleared to tell what this printable alone prints, then merged with its earlier
      // value: if it was true and this printable prints nothing, the source's result is unchanged
      // and the flag is true again.
      const bool avant = FQuelqueChoseImprime;
      FQuelqueChoseImprime = false;
      ImprimerBlocsDe(*imprimable);
      if (FQuelqueChoseImprime) imprimeParCetteSource = true;
      FQuelqueChoseImprime = FQuelqueChoseImprime || avant;
    } catch (...) {
      // The local block of ImprimerBlocsDe is gone after unwinding, so the engine's own pointer is
      // released. Terminer runs on this path too, then Generer decides whether only the source is
      // abandoned.
      if (FBlocCourant) ReleaseBloc(FBlocCourant, false);
      imprimable->Terminer();
      throw;
    }
    imprimable->Terminer();
  }
  return imprimeParCetteSource;
}

void TRapport::ImprimerBlocsDe(TImprimable& imprimable) {
  TBlocImpression* bloc = nullptr;
  int blocsApresFin = 0;
  // The block is released while its page is still the current one. The flags are set next, because
  // PlacerBloc asks for the block's size again for the new page.
  const auto nouvellePage = [&](TypeOptionsBloc& options) {
    ReleaseBloc(bloc, false);
    NouvellePage(false);
    FPageVierge = true;
    FModeRenvois = imprimable.RenvoisAImprimer();
    PlacerBloc(imprimable, bloc, options, false);
  };
  while (imprimable.ResteABlocs()) {
    // The count is raised before the test: with a limit of 3, three passes after the end are
    // accepted and the fourth raises. This stops a printable whose notes never run out.
    if (imprimable.EstTermine() && ++blocsApresFin > FLimiteBlocsRenvois) {
      const QString nom = imprimable.Options() ? imprimable.Options()->Titre : QString();
      throw EExceptionImpression(Format(LoadResString(Rapport_RS_RenvoisSansFin_S), {nom}));
    }
    TypeOptionsBloc options = 0;
    QSize taille;
    imprimable.TailleProchainBloc(FPageVierge, FModeRenvois, options, taille);
    // An ignored block takes no space but counts as not printed, so a blank page followed only by
    // ignored blocks is removed at the end.
    if ((options & OptionsBloc::impBlocIgnore) && !FModeRenvois && !imprimable.EstTermine()) {
      FDernierBlocImprime = false;
      imprimable.BlocSuivant();
      continue;
    }
    const TGouttieres* g = imprimable.Options() ? &imprimable.Options()->GouttieresBlocs : nullptr;
    bloc = GetBloc(g, taille, options & OptionsBloc::impBlocALaLigne);
    // Everything is printed and the page is blank: the block is given back unused and a new one is
    // requested in note mode, whose size may differ.
    if (imprimable.EstTermine() && FPageVierge && imprimable.RenvoisAImprimer()) {
      ReleaseBloc(bloc, true);
      FModeRenvois = true;
      PlacerBloc(imprimable, bloc, options, false);
    } else if (!FPageVierge && (!bloc || (options & OptionsBloc::impBlocSautPage))) {
      // Only a page already printed on is left. On a blank one, a lack of room or a requested
      // break would open blank pages without end.
      nouvellePage(options);
    }
    if (!bloc) {
      // Larger than an empty page: the whole page.
      bloc = GetBloc(g, DecoupageRegulierDeLaPage(1, 1, g), false);
    }
    if (!bloc) throw EExceptionImpression(LoadResString(BlocImpression_RS_ZoneTropPetite));
    if (QPainter* c = bloc->Canvas(); c && imprimable.Options()) {
      QFont f = c->font();
      // Only the family changes; the size and style already set on the canvas stay.
      f.setFamily(imprimable.Options()->Police.Nom());
      c->setFont(f);
    }
    // The height can be measured only once the block and its font exist. A block 40 pixels high
    // for a minimum of 60 is given up for a new page; on a blank page it is used as it is.
    if (options == OptionsBloc::impBlocHauteurMinimale && !FPageVierge &&
        imprimable.HauteurMinimaleBloc(*bloc) > bloc->Rect().height()) {
      nouvellePage(options);
      if (!bloc) bloc = GetBloc(g, DecoupageRegulierDeLaPage(1, 1, g), false);
      if (!bloc) throw EExceptionImpression(LoadResString(BlocImpression_RS_ZoneTropPetite));
    }
    if (FModeRenvois) {
      // The second argument is true unless the options ask for notes block by block.
      imprimable.ImprimerRenvois(*bloc, !(imprimable.Options() && imprimable.Options()->EstRenvoisParBloc));
      FDernierBlocImprime = true;
    } else if (imprimable.EstTermine()) {
      // A block taken after the end but outside note mode counts as printed; when no further one
      // fits, nouvellePage decides on note mode again.
      FDernierBlocImprime = true;
    } else {
      try {
        FDernierBlocImprime = imprimable.ImprimerBloc(*bloc, FPageVierge);
      } catch (const EExceptionImpressionErreur&) {
        FDernierBlocImprime = false;  // already told: counts as nothing printed
      }
      // The printable moves on even when the block failed, otherwise the same block would be tried
      // forever.
      imprimable.BlocSuivant();
    }
    if (FDernierBlocImprime) {
      FQuelqueChoseImprime = true;
      FPageVierge = false;
      // A block without a fixed height is adjusted before its release, while the placement still
      // holds it.
      if (!(options & OptionsBloc::impBlocHauteurFixe)) AppliquerBlocAdaptatif(*bloc);
      ReleaseBloc(bloc, false);
    } else {
      // Nothing was printed, so the block is released as still blank.
      ReleaseBloc(bloc, true);
    }
  }
  // A page opened for blocks that all turned out empty is dropped: if the third page is blank, two
  // remain.
  FDernierePageSupprimee = !FDernierBlocImprime && FPageVierge;
  if (FDernierePageSupprimee) {
    SupprimerDernierePage();
    ReleaseBloc(bloc, false);
    // The flags now describe the page before the removed one, which is no longer blank.
    FDernierBlocImprime = true;
    FPageVierge = false;
  }
}

// The orientation recorded for the page wins over the current option. Paper of 2100 by 2970
// becomes 2970 by 2100 in landscape, whichever way round it was stored.
QSize TRapport::TaillePapierPage(int numeroPage) const {
  TPrinterOrientation orientation = FOptions->Orientation;
  if (FCibleCourante)
    for (const TPage& p : FCibleCourante->ListeDocuments().DocumentUnique().Pages().Items())
      if (p.FNumeroPage == numeroPage) orientation = p.FOrientation;
  const int grand = std::max(FTaillePapier.width(), FTaillePapier.height());
  const int petit = std::min(FTaillePapier.width(), FTaillePapier.height());
  return orientation == TPrinterOrientation::poLandscape ? QSize(grand, petit) : QSize(petit, grand);
}

// The image has the page's own paper, in the page's orientation: the paper size of the run
// follows the last page set up, which need not be this one.
void TRapport::AffecterPageDansStreamImage(int numeroPage, QIODevice& flux, bool) const {
  const QPicture* page = GetPage(numeroPage);
  if (!page) return;
  const TConvertisseurUnitesImp& c = ConvertisseurUnitesCourant();
  const QRect cadre = page->boundingRect();
  const QSize papierPage = TaillePapierPage(numeroPage);
  // Paper sizes are in tenths of a millimetre, so 2100 gives 21 centimetres. Without a valid size
  // the drawn area is used; the 1 is added because QRect's right and bottom are the last pixels
  // inside.
  const QSize papier = papierPage.isValid() && !papierPage.isEmpty()
                           ? QSize(c.CentimetresEnPixelsX(papierPage.width() / 100.0),
                                   c.CentimetresEnPixelsY(papierPage.height() / 100.0))
                           : QSize(cadre.right() + 1, cadre.bottom() + 1);
  // The image is at screen resolution, with at least one pixel each way since a QImage of zero
  // size cannot be painted on.
  QImage image(std::max(1, c.PixelsEnPixelsEcranX(papier.width())), std::max(1, c.PixelsEnPixelsEcranY(papier.height())),
               QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The enclosing block ends this painter before the image is saved.
    QPainter p(&image);
    // Brings page pixels to image pixels: a page 2480 wide on an image 794 wide is scaled by about
    // 0.32. The second scaling cancels the resolution ratio applied by drawPicture, as in
    // JouerPage.
    p.scale(static_cast<double>(image.width()) / std::max(1, papier.width()),
            static_cast<double>(image.height()) / std::max(1, papier.height()));
    const double sx = static_cast<double>(page->logicalDpiX()) / image.logicalDpiX();
    const double sy = static_cast<double>(page->logicalDpiY()) / image.logicalDpiY();
    p.scale(sx, sy);
    p.drawPicture(0, 0, *page);
  }
  image.save(&flux, "PNG");
}

void TRapport::InitProgression(uint32_t maximum) {
  if (!FProgression) return;
  FProgression->SetValeurMin(0);
  FProgression->SetValeur(0);
  FProgression->SetValeurMax(maximum);
}

void TRapport::Progresser(uint32_t variation) {
  if (!FProgression) return;
  // A stop request is tested before the step is counted.
  if (FProgression->InterruptionDemandee())
    throw EExceptionImpressionInterruption(LoadResString(ErreursImpression_RS_InterruptionUtilisateur));
  FProgression->Avancer(variation);
  // Keeps the window alive and lets a stop request arrive. Other code can therefore run in the
  // middle of a generation.
  QCoreApplication::processEvents();
}

void TRapport::TextInfoProgression(const QString& texte) {
  if (FProgression) FProgression->SetTexteInfoProgression(texte);
}

void TRapport::TitreInfoProgression(const QString& texte) {
  if (FProgression) FProgression->AfficherTexte(texte);
}

void TRapport::AfficherProgression() {
  if (FProgression) FProgression->Afficher();
}

void TRapport::MasquerProgression() {
  if (FProgression) FProgression->Masquer();
}

// A failure gives false and leaves the entries already added. Writing twice into one tree fails
// this way, since "OptionsRapport" already exists.
bool TRapport::EcrireOptions(TProprietes& props) {
  try {
    props.Ajouter(QStringLiteral("OptionsRapport"), TProprietes::TypeValeurProp::DeProprietes(new TProprietes));
    FOptions->EcrireProps(*props.Get(QStringLiteral("OptionsRapport"), static_cast<TProprietes*>(nullptr)));
    for (int i = 1; i <= NombreImprimables(); ++i) {
      // Keys follow the order of registration, from "Imprimable1"; the same printables must be
      // registered in the same order when reading.
      const QString cle = QStringLiteral("Imprimable") + QString::number(i);
      props.Ajouter(cle, TProprietes::TypeValeurProp::DeProprietes(new TProprietes));
      GetImprimable(i - 1)->EcrireOptions(*props.Get(cle, static_cast<TProprietes*>(nullptr)));
    }
    return true;
  } catch (...) {
    return false;
  }
}

// Unlike writing, a missing entry raises instead of giving false, and what was read before it
// stays applied. With three printables and entries for two, the third raises; surplus entries are
// ignored.
bool TRapport::LireOptions(const TProprietes& props) {
  const TProprietes::TypeValeurProp v = props.GetAvecException(QStringLiteral("OptionsRapport"));
  if (v.AsProprietes()) FOptions->LireProps(*v.AsProprietes());
  for (int i = 1; i <= NombreImprimables(); ++i) {
    const TProprietes::TypeValeurProp s = props.GetAvecException(QStringLiteral("Imprimable") + QString::number(i));
    if (s.AsProprietes()) GetImprimable(i - 1)->LireOptions(*s.AsProprietes());
  }
  return true;
}
