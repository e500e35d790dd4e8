/*
 * Runs the life of a base kept in one main file and further files told apart by extension:
 * creation, opening with version conversion, saving, copying and closing. The version drives the
 * rest: SetVersion drops the tables and secondary files and declares those of the new version, so
 * it comes before the files are opened or read. Reading and writing both walk FFichiers in order,
 * gather refused contents into one result and let other failures raise. State flags tell the
 * shared methods which operation is under way; OuvrirFichiers, for one, creates missing files only
 * under some of them. Fermer is the common way back after a failure, and can be called on a base
 * that was never loaded.
 */
#include "bases/NetBase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

#include "bases/FichiersAnnexesBase.h"

#include "bases/NetXi.h"
#include "bases/PersistanceBidon.h"
#include "foundation/journal/I_JournalEvenements.h"
#include "foundation/registry/Registre.h"
#include "foundation/text/KrFormat.h"
#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/orders/ComportementsCS.h"
#include "objectmodel/values/Erreur.h"
#include "objectmodel/tables/NetException.h"

TNetBase::TNetBase(int genre, IPtr<IListeNetFormatterClass> classes, const QString& nom, const QString& extension,
                   TBaseXi* baseXi, const TClasseNetFichierParametres* classeFichier)
    : TObjetInterfacable(false),
      FGenre(genre),
      FClasses(classes),
      FClasseFichier(classeFichier ? classeFichier : &ClasseNetFichierParametres<TNetFichierParametres>()),
      FFichier(FClasseFichier->Creer(this, ClasseFormatter<TBinaryFormatter>(), std::move(classes), nom, extension)),
      FBaseXi(baseXi) {
  // The main file takes index 0 and keeps it: OublierTables frees everything from index 1 on.
  FFichiers.push_back(FFichier);
  LierProxiesBaseXi();
}

void TNetBase::SetFlagControle(bool valeur) {
  FFlagControle = valeur;
  if (FGestionEnregistrement) FGestionEnregistrement(this, AGE_FlagControle);
}

// The base Xi receives the address of the list chosen here, so this must run again whenever the
// simulation count or the distant list changes. A detached copy leaves the binding alone, as the
// base Xi it sees belongs to the original.
void TNetBase::LierProxiesBaseXi() {
  if (!FBaseXi || Etat(EtatCopieDetachee)) return;
  TSetupBaseXi::SetListeProxies(FBaseXi, FNombreSimulations > 0 ? &FProxiesPropres : &ProxiesEnUsage());
}

void TNetBase::SetProxiesDistants(std::unique_ptr<TListeProxiesServicesInvocables> proxies) {
  FProxiesDistants = std::move(proxies);
  LierProxiesBaseXi();
}

void TNetBase::ChangerSimulations(int delta) {
  // Only the sign of `delta` counts: 5 adds one simulation, not five. Simulations can nest, and
  // the base's own list stays bound until the count is back to 0.
  if (delta > 0) {
    ++FNombreSimulations;
  } else if (FNombreSimulations > 0) {
    --FNombreSimulations;
  }
  LierProxiesBaseXi();
}

TNetBase::~TNetBase() { Detruire(); }

// Runs once, whichever of the destructor or an explicit call comes first. The closing notice and
// the destruction signal go out while the tables still exist; the files are freed last.
void TNetBase::Detruire() {
  if (FDetruite) return;
  FDetruite = true;
  // Unbinds only a list this object owns and is about to destroy. A list bound by someone else
  // stays in place.
  if (FBaseXi && (FBaseXi->ListeProxies() == &FProxiesPropres ||
                  (FProxiesDistants && FBaseXi->ListeProxies() == FProxiesDistants.get())))
    TSetupBaseXi::SetListeProxies(FBaseXi, nullptr);
  if (FPersonnalisation && FDonneesAnnoncees) FPersonnalisation->BaseFermee(CommeInterface());
  AvantDestruction();
  FNotifiant.reset();
  Signaler(evt_DestructionBase);
  LibererTables();
  LibererDonneesPropres();
  // The context was handed out by ContexteSerialisation and may still be held elsewhere, so it is
  // told to let go of this base.
  if (FContexte) FContexte->Oublier();
  for (TNetFichier* f : FFichiers) f->Free();
}

// FTables is emptied before the first Free, so code reached from a table's destruction finds no
// list of half-freed tables.
void TNetBase::LibererTables() {
  std::vector<TNetXi*> tables;
  tables.swap(FTables);
  for (TNetXi* t : tables) t->Free();
}

// The table is recorded twice: in FTables, through which the base frees it, and in the file that
// stores it. OublierTables has to undo both.
void TNetBase::AjouterTable(TNetXi* table, const QString& extension) {
  if (!table) return;
  table->DefinirInfosBase(this);
  FTables.push_back(table);
  FichierDExtension(extension, true)->AjouterNetDonnee(table);
}

// An empty extension stands for the main file. A file created here takes its name from the main
// one and goes to the end of FFichiers, which fixes its place in the order of reading and writing.
// Without `creer`, an unknown extension gives null.
TNetFichier* TNetBase::FichierDExtension(const QString& extension, bool creer) {
  if (extension.isEmpty()) return FFichier;
  for (TNetFichier* f : FFichiers)
    if (f->GetExtension() == extension) return f;
  if (!creer) return nullptr;
  auto* fichier = ::Creer<TNetFichier>(static_cast<IBaseNetFichier*>(this), FClasses, FFichier->GetNomComplet(),
                                       extension);
  FFichiers.push_back(fichier);
  return fichier;
}

void TNetBase::SetNom(const QString& nom) {
  const QString avant = FFichier->GetNomComplet();
  // The main file is named first, because the others are derived from the complete name it ends up
  // with.
  const auto nommer = [this](const QString& n) {
    FFichier->SetNomFichier(n, false);
    for (TNetFichier* f : FFichiers)
      if (f != FFichier) f->SetNomFichier(FFichier->GetNomComplet(), false);
  };
  try {
    nommer(nom);
  } catch (...) {
    // A raise half-way would leave files under two different names, so the previous name is
    // applied to all of them again before the exception goes on.
    nommer(avant);
    throw;
  }
  if (FFichier->GetNomComplet() != avant) Signaler(evt_NomBaseChange);
}

// True when the current version has reached the one the declaration asks for: a table declared for
// 5.2 is absent while the base is at 5.1 and present at 5.2.
bool TNetBase::VersionSuffisante(const QList<uint8_t>& version) const {
  return TypeVersion::InferieurOuEgal(TypeVersion::Creer(version), FVersionCourante);
}

TNetXi* TNetBase::Declarer(const TDeclaration& declaration) {
  // DeclarerTables replays FDeclarations after DeclarerTablesSpecifiques. A declaration made by
  // the latter must not be recorded, or the replay would create its table a second time.
  if (!FRedeclaration) FDeclarations.push_back(declaration);
  return Instancier(declaration);
}

// Returns null when the current version is too old for the table, so callers must accept that. The
// Xi object, if there is one, then receives a substitute persistence in place of a stored table.
TNetXi* TNetBase::Instancier(const TDeclaration& declaration) {
  if (!VersionSuffisante(declaration.Version)) {
    if (declaration.Xi)
      declaration.Xi->SetPersistance(IPtr<IPersistanceXi>(::Creer<TPersistanceBidonPourIdentsAuto>(declaration.Xi)));
    return nullptr;
  }
  TNetXi* table = declaration.Fabrique();
  table->Initialiser();
  AjouterTable(table, declaration.Extension);
  return table;
}

void TNetBase::DeclarerTables() {
  FRedeclaration = true;
  // The guard lowers the flag even when a table's creation raises; otherwise later calls to
  // Declarer would no longer be recorded.
  const auto fin = qScopeGuard([this] { FRedeclaration = false; });
  DeclarerTablesSpecifiques();
  for (const TDeclaration& d : FDeclarations) Instancier(d);
}

TCustomNetDonnee* TNetBase::TrouverTable(const QString& nom) const {
  for (TNetXi* t : FTables)
    if (t->Nom() == nom) return t;
  return nullptr;
}

IPtr<IContexteSerialisation> TNetBase::ContexteSerialisation() {
  // Created on first request, then shared: later callers receive the same context.
  if (!FContexte) FContexte = IPtr<TContexteSerialisationNetBase>(::Creer<TContexteSerialisationNetBase>(this));
  return FContexte;
}

// Gives initial records to the tables the files did not supply. A table counts as read when one of
// its net tables has its name in `nomsLus`: with tables A and B and only "A" read, B alone is
// filled. A table with no net table bound to it counts as not read.
void TNetBase::CreerArticlesInitiauxNonLus(const QStringList& nomsLus) {
  if (!FBaseXi) return;
  for (int i = 0; i < FBaseXi->NombreTables(); ++i) {
    TXiClientServeur_* xi = FBaseXi->Table(i);
    bool lue = false;
    for (TNetXi* t : FTables) lue = lue || (t->Xi() == xi && nomsLus.contains(t->Nom()));
    if (!lue) FBaseXi->CreerArticlesInitiaux(xi->ClasseTable(), false);
  }
}

// The base keeps ownership: the pointer returned is valid until the next call or the destruction
// of the base.
TNetNotifiantReseau* TNetBase::CreerNotifiant(int seuil, int32_t autorisationsSpeciales, int nbNotifications) {
  FNotifiant = std::make_unique<TNetNotifiantReseau>(seuil, autorisationsSpeciales, nbNotifications);
  return FNotifiant.get();
}

void TNetBase::Journaliser(const QString& titre, const QString& detail) {
  if (const IPtr<IJournauxEvenements> journaux = GetJournauxEvenements())
    journaux->AjouterEvenement(LoadResString(ConstJournalEvenements_RS_IdBase),
                               LoadResString(I_JournalEvenements_RS_PrioriteErreur), titre, detail, 1);
}

// Processing does not nest: a second start answers false and changes nothing until
// TerminerTraitementReseau clears the flag.
bool TNetBase::CommencerTraitementReseau() {
  if (FTraitementReseau) return false;
  FTraitementReseau = true;
  if (FNotifiant) FNotifiant->CommencerTraitementReseau();
  return true;
}

void TNetBase::Creer(const QString& nom, TypeModeOuvertureFichier mode) {
  // This state is what allows OuvrirFichiers to create the files that do not exist yet.
  InclureEtat(EtatCreation);
  try {
    if (const TClasseNetFormatter* ecriture = FClasses ? FClasses->ClasseEcriture() : nullptr)
      FVersionFormat = ecriture->VersionFormat();
    SetNom(nom);
    // Declares the tables, and with them the secondary files, which must be in FFichiers before
    // OuvrirFichiers goes through it.
    SetVersion(FVersionProgramme, true);
    OuvrirFichiers({mode});
    if (FProgression) FProgression->AfficherTexte(Format(LoadResString(NetBase_RS_CreationBase_S), {NomBase()}));
    // Drawn before Enregistrer, so that the first image written belongs to the new identifier.
    NouvelIdentifiant();
    if (FBaseXi) {
      NotifierOuverture(cNotifAvantOuverture);
      const auto apres = qScopeGuard([this] { NotifierOuverture(cNotifApresOuverture); });
      FBaseXi->CreerArticlesInitiaux(std::nullopt, false);
      FBaseXi->ApresDeclarations();
    }
    Enregistrer();
    if (FPersonnalisation) {
      // An instantiator such as TCustomInstanciateurBase ignores the publication of a base it
      // already publishes. Withdrawing it first makes the DonneesLues that follows publish it
      // afresh.
      FPersonnalisation->BaseFermee(CommeInterface());
      FPersonnalisation->BaseChargee(CommeInterface());
    }
    AnnoncerDonneesLues();
    InclureEtat(EtatChargee);
    Signaler(evt_ChargementBaseChange);
    MemoriserOuverture();
    Signaler(evt_FinLectureBase);
    Signaler(evt_FinLectureParametresUtilisateurs);
  } catch (...) {
    ExclureEtat(EtatCreation);
    Fermer();
    throw;
  }
  ExclureEtat(EtatCreation);
}

void TNetBase::NotifierOuverture(TypeOperationOuverture operation) {
  if (FEvenementsApplication && FBaseXi) FEvenementsApplication->Event<TNotifOpenCloseBaseXi>().Invoke(FBaseXi, operation);
}

// Two kinds of failure leave here: a refused content is added to the result returned, and the next
// files are still read, while an exception stops the read at once. Null means that every file was
// accepted. The closing notification comes from the guard, so it is sent in each case.
IPtr<IResultat> TNetBase::LireToutesDonnees(IFournisseurFluxLecture& fournisseur) {
  NotifierOuverture(cNotifAvantOuverture);
  const auto apres = qScopeGuard([this] { NotifierOuverture(cNotifApresOuverture); });
  InclureEtat(EtatLectureDonnees);
  IPtr<IResultat> agregat;
  try {
    QStringList noms;
    for (TNetFichier* fichier : FFichiers) {
      // Nobody hears the tables being filled from the file.
      if (FBaseXi) FBaseXi->Publisher().ViderAbonnes();
      // One call per file, in the order of FFichiers. A provider over a single stream depends on
      // it, since it hands out the next value whichever file is asked for.
      const QByteArray contenu = fournisseur.Contenu(*fichier);
      AjouterResultat(fichier->LireDepuis(contenu, fournisseur.CopieDuDisque(), noms, FProgression.get()), agregat,
                      LoadResString(NetBaseTrans_RS_ErreurLectureBase));
      if (FProgression) FProgression->Avancer(1);
    }
    // After any refusal the data are incomplete, so neither the initial records nor the post-read
    // steps are applied to them.
    if (FBaseXi && !agregat) {
      CreerArticlesInitiauxNonLus(noms);
      FBaseXi->ApresDeclarations();
    }
    if (FDictionnaire && !agregat) FDictionnaire->TraiterPostLecture();
  } catch (...) {
    ExclureEtat(EtatLectureDonnees);
    FDictionnaire.reset();
    throw;
  }
  ExclureEtat(EtatLectureDonnees);
  // The translators serve the read only.
  FDictionnaire.reset();
  if (!agregat && !Etat(EtatFluxCommeFichier)) AnnoncerDonneesLues();
  if (!agregat) Signaler(evt_FinLectureDonnees);
  return agregat;
}

void TNetBase::Ouvrir(const QString& nom, TypeModeOuvertureFichier mode) {
  Ouvrir(nom, QList<TypeModeOuvertureFichier>{mode});
}

void TNetBase::Ouvrir(const QString& nom, const QList<TypeModeOuvertureFichier>& modes) {
  // A handler that agrees every time over a file that never converts must not loop forever.
  constexpr int KEssaisConversion = 3;
  for (int essai = 0;; ++essai) {
    try {
      OuvrirUneFois(nom, modes);
      return;
    } catch (const EExceptionLectureCommandesSurConversion& e) {
      // With 3 tries, the handler is consulted after the first and second failures only; the third
      // raises without asking. Each new try starts again from Fermer inside OuvrirUneFois.
      if (essai + 1 < KEssaisConversion && FGestionConversion && FGestionConversion(this)) continue;
      throw EExceptionAbandonLecture(ErreurInconnue, e.Resultat());
    }
  }
}

// Tries the modes in turn, each one all or nothing: if a file fails, those handled in this attempt
// are closed and those it created are deleted before the next mode. An empty list means the
// default modes. When no mode works, the last error met is raised.
void TNetBase::OuvrirFichiers(const QList<TypeModeOuvertureFichier>& modes, int options) {
  const QList<TypeModeOuvertureFichier> liste = modes.isEmpty() ? ModesOuvertureParDefaut() : modes;
  const bool creation = Etat(EtatCreation) || Etat(EtatCreationFichiersManquants);
  IPtr<IResultat> erreur;
  for (qsizetype i = 0; i < liste.size(); ++i) {
    const TypeModeOuvertureFichier mode = liste[i];
    std::vector<TNetFichier*> traites;
    std::vector<TNetFichier*> crees;
    std::vector<TNetFichier*> illisibles;
    QStringList echecs;
    for (TNetFichier* fichier : FFichiers) {
      if ((options & OF_SansFichierParametres) && fichier == FFichier) continue;
      // Skipped before joining `traites`, so a failed attempt does not close a file that was open
      // beforehand.
      if ((options & OF_SaufOuverts) && fichier->EstOuvert()) continue;
      fichier->Fermer();
      traites.push_back(fichier);
      IPtr<IResultat> resultat;
      if (fichier->Existe()) {
        resultat = fichier->Ouvrir(mode, false);
      } else if (creation || (Etat(EtatEnregistrement) && fichier->EstLisible())) {
        resultat = fichier->CreerFichier(mode);
        if (!resultat) crees.push_back(fichier);
      } else {
        // A missing file that may not be created is not a failure of the mode: it is reported
        // apart, and the mode can still succeed.
        illisibles.push_back(fichier);
        continue;
      }
      if (resultat) {
        echecs.append(fichier->GetNomComplet());
        erreur = resultat;
      }
    }
    if (!illisibles.empty()) FichiersIllisibles(illisibles);
    if (echecs.isEmpty()) {
      FModeOuverture = mode;
      if (FGestionnaireVerrouillage) FGestionnaireVerrouillage->ChangementEtatBase(CommeInterface(), mode);
      return;
    }
    for (TNetFichier* fichier : traites) fichier->Fermer();
    // Only the files this attempt created are deleted; those that existed before are merely
    // closed.
    for (TNetFichier* fichier : crees) (void)fichier->Supprimer();
    if (FGestionnaireVerrouillage)
      FGestionnaireVerrouillage->TraiterEchecVerrouillage(CommeInterface(), mode, echecs, i + 1 < liste.size());
  }
  throw EExceptionNet(erreur ? erreur : IPtr<IResultat>(::Creer<TErreur>(TNetFichier::MessageVersionFichier(-1))));
}

void TNetBase::OuvrirUneFois(const QString& nom, const QList<TypeModeOuvertureFichier>& modes) {
  Fermer();
  // Cleared so that an identifier left from the previous base is not taken for that of the file
  // about to be read.
  FIdentifiant.clear();
  SetNom(nom);
  const TClasseNetFormatter* classe = nullptr;
  int versionFormat = 0;
  TypeVersion version;
  // The version is read from the main file before anything is opened for good, because it decides
  // which tables and secondary files are to be declared.
  const int code = FClasses->LireVersionFichier(FFichier->GetNomComplet(), classe, versionFormat, version);
  if (code != LVF_Lu) throw EExceptionNet(IPtr<IResultat>(::Creer<TErreur>(TNetFichier::MessageVersionFichier(code))));
  FVersionFormat = versionFormat;
  if (TypeVersion::Superieur(TypeVersion::Tronquer(version, 3), TypeVersion::Tronquer(FVersionProgramme, 3)))
    throw EExceptionNet(IPtr<IResultat>(::Creer<TErreur>(LoadResString(NetBaseTrans_RS_BaseUlterieure))));
  try {
    // Declares the tables as they were in the file's version, so the content is read into the
    // matching structures. The opening version is set too and stays at this value through the
    // conversion.
    SetVersion(version, true);
    OuvrirFichiers(modes);
    if (FPersonnalisation) FPersonnalisation->BaseChargee(CommeInterface());
    if (FProgression) {
      const bool conversion = TypeVersion::Inferieur(version, FVersionProgramme) || Etat(EtatConversion);
      FProgression->AfficherTexte(
          conversion ? Format(LoadResString(NetBase_RS_ConversionBase_SS),
                              {TypeVersion::EnChaine(TypeVersion::Tronquer(FVersionOuverture, 4)),
                               TypeVersion::EnChaine(TypeVersion::Tronquer(FVersionProgramme, 4))})
                     : Format(LoadResString(NetBase_RS_LectureBase_S), {NomBase()}));
      FProgression->SetValeur(0);
      // One step per file plus one per table: 2 files holding 30 tables give 32.
      FProgression->SetValeurMax(static_cast<uint32_t>(FFichiers.size()) + static_cast<uint32_t>(NombreNetDonnees()));
    }
    TFournisseurFluxLectureFichiersVerrouilles fournisseur;
    if (IPtr<IResultat> agregat = LireToutesDonnees(fournisseur)) throw EExceptionLectureFichier(agregat);
    // An older file: its side files are converted and the data in memory take the program's
    // version (the next save writes it in that version). The files of the older version that
    // the program's no longer has go once that save is made.
    if (TypeVersion::Different(TypeVersion::Tronquer(version, 3), TypeVersion::Tronquer(FVersionProgramme, 3))) {
      QStringList anciens;
      // The names are noted now because SetVersion frees the secondary files. What remains once
      // the new names are removed is to be deleted: {a, b, c} before and {a, c} after leave b.
      for (TNetFichier* fichier : FFichiers) anciens.append(fichier->GetNomComplet());
      ConvertirFichiersAnnexes();
      SetVersion(FVersionProgramme, false);
      // The main file stayed open through the change of version, but the secondary files have just
      // been recreated closed. They are reopened in the mode that worked the first time.
      if (FFichiers.size() > 1) OuvrirFichiers({FModeOuverture}, OF_SansFichierParametres);
      for (TNetFichier* fichier : FFichiers) anciens.removeAll(fichier->GetNomComplet());
      FFichiersASupprimer = anciens;
    }
    ApresConversion(FVersionCourante);
    ControlePostLecture();
    AccepterVersion(FVersionCourante);
  } catch (...) {
    Fermer();
    FDictionnaire.reset();
    // The tables go back to the program's version, as for a new base.
    const QString identifiant = FIdentifiant;
    SetVersion(FVersionProgramme, true);
    FIdentifiant = identifiant;
    ApresEchecOuverture();
    throw;
  }
  InclureEtat(EtatChargee);
  Signaler(evt_ChargementBaseChange);
  MemoriserOuverture();
  Signaler(evt_FinLectureBase);
}

void TNetBase::AnnoncerDonneesLues() {
  if (!FPersonnalisation) return;
  // Set before the call: if DonneesLues raises after publishing the base, Fermer still knows that
  // the publication has to be withdrawn.
  FDonneesAnnoncees = true;
  FPersonnalisation->DonneesLues(CommeInterface(), FGenre);
}

void TNetBase::MemoriserOuverture() { MemoriserBase(NomBase()); }

void TNetBase::SetVersion(const TypeVersion& version, bool aussiOuverture) {
  const bool changement =
      TypeVersion::Different(TypeVersion::Tronquer(version, 3), TypeVersion::Tronquer(FVersionCourante, 3));
  // Moving up to a higher first or second component draws a new identifier: 5.1.9 to 5.2.0 does,
  // 5.2.0 to 5.2.1 does not, since 5.2.0 is not below 5.2. A base that had no version yet is left
  // out.
  if (changement && !FVersionCourante.Numeros.isEmpty() &&
      TypeVersion::Inferieur(FVersionCourante, TypeVersion::Tronquer(version, 2)))
    NouvelIdentifiant();
  // Must precede DeclarerTables: Instancier compares each declaration with this field.
  FVersionCourante = version;
  if (aussiOuverture) FVersionOuverture = version;
  if (!changement) return;
  FDictionnaire.reset();
  // Converters are needed only for data in a version other than the program's; LireToutesDonnees
  // drops them once the read is over.
  if (!version.Numeros.isEmpty() && TypeVersion::Different(version, FVersionProgramme))
    FDictionnaire = std::make_unique<TDictionnaireConvertisseurs>();
  OublierTables();
  // An empty version leaves the base without tables, with its main file alone.
  if (version.Numeros.isEmpty()) {
    FVersionOuverture = TypeVersion();
    ExclureEtat(EtatConversion);
    return;
  }
  DeclarerTables();
  if (TypeVersion::Inferieur(TypeVersion::Tronquer(version, 3), TypeVersion::Tronquer(FVersionProgramme, 3)))
    InclureEtat(EtatConversion);
  else
    ExclureEtat(EtatConversion);
}

void TNetBase::NouvelIdentifiant() { FIdentifiant = QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }

// The files hold plain pointers to the tables, so each table is withdrawn from every file before
// it is freed. The secondary files go last, and a new DeclarerTables creates those it needs.
void TNetBase::OublierTables() {
  for (TNetXi* t : FTables)
    for (TNetFichier* fichier : FFichiers) fichier->RetirerNetDonnee(t);
  LibererTables();
  // The files other than the main one come with the tables declared for a version.
  for (std::size_t i = 1; i < FFichiers.size(); ++i) FFichiers[i]->Free();
  FFichiers.resize(1);
}

void TNetBase::LireDepuisFlux(IFormatter* formatter) {
  Fermer();
  InclureEtat(EtatLectureFlux);
  IPtr<IResultat> agregat;
  try {
    TFournisseurFluxLectureFluxAgglomere fournisseur(formatter);
    agregat = LireToutesDonnees(fournisseur);
  } catch (...) {
    ExclureEtat(EtatLectureFlux);
    Fermer();
    throw;
  }
  ExclureEtat(EtatLectureFlux);
  // Refused contents come back as a result, not as an exception, so the base is closed here before
  // they are raised.
  if (agregat) {
    Fermer();
    throw EExceptionLectureFichier(agregat);
  }
  // The version is assigned directly: SetVersion would drop the tables that have just been filled
  // from the stream. The opening version keeps trace of what was read.
  FVersionOuverture = FVersionCourante;
  if (TypeVersion::Different(TypeVersion::Tronquer(FVersionCourante, 3), TypeVersion::Tronquer(FVersionProgramme, 3)))
    FVersionCourante = FVersionProgramme;
  InclureEtat(EtatChargee);
  Signaler(evt_ChargementBaseChange);
  Signaler(evt_FinLectureBase);
}

// With no `cible` the base's own files are written, after opening those that are closed; with one,
// everything goes to that formatter and the files' open state is left as it is. Deleting the older
// files and the control notice concern only the first case.
void TNetBase::Enregistrer(IBinaryFormatter* cible) {
  if (!cible) ExclureEtat(EtatConversion);
  InclureEtat(EtatEnregistrement);
  IPtr<IResultat> agregat;
  try {
    // The main file is handled apart because the OuvrirFichiers call below leaves it out. The
    // other files already open are spared by OF_SaufOuverts.
    if (!cible && !FFichier->EstOuvert()) {
      IPtr<IResultat> erreur = FFichier->Existe() ? FFichier->Ouvrir(FModeOuverture, false)
                                                  : FFichier->CreerFichier(FModeOuverture);
      if (erreur) throw EExceptionEcritureFichier(erreur);
    }
    if (!cible && std::any_of(FFichiers.begin(), FFichiers.end(), [](TNetFichier* f) { return !f->EstOuvert(); }))
      OuvrirFichiers({FModeOuverture}, OF_SansFichierParametres | OF_SaufOuverts);
    if (FProgression) {
      FProgression->SetValeur(0);
      FProgression->SetValeurMax(static_cast<uint32_t>(FFichiers.size()) + static_cast<uint32_t>(NombreNetDonnees()));
    }
    for (TNetFichier* fichier : FFichiers) {
      AjouterResultat(fichier->Ecrire(cible, FProgression.get()), agregat,
                      LoadResString(NetBaseTrans_RS_ErreurEcritureBase));
      if (FProgression) FProgression->Avancer(1);
    }
  } catch (const EExceptionEcritureFichier&) {
    ExclureEtat(EtatEnregistrement);
    throw;
  } catch (const Exception& e) {
    ExclureEtat(EtatEnregistrement);
    AjouterResultat(IPtr<IResultat>(::Creer<TErreur>(e.Message())), agregat,
                    LoadResString(NetBaseTrans_RS_ErreurEcritureBase));
    throw EExceptionEcritureFichier(agregat);
  }
  ExclureEtat(EtatEnregistrement);
  // Checked after the loop: a refusal in one file does not keep the others from being written, but
  // it does stop the deletion of the older files below.
  if (agregat) throw EExceptionEcritureFichier(agregat);
  // Only now that the new image is on disk.
  if (!cible && !FFichiersASupprimer.isEmpty()) SupprimerFichiersListe();
  if (!Etat(EtatSansSignalSession)) SessionDeTravail()->FinModification();
  if (!cible && FFlagControle && FGestionEnregistrement) FGestionEnregistrement(this, AGE_Enregistrement);
}

void TNetBase::EcrireContenu(IBinaryFormatter* formatter, bool rouvrir) {
  for (TNetFichier* fichier : FFichiers) {
    const bool ouvert = fichier->EstOuvert();
    // With `rouvrir`, a closed file is opened just for its own copy. The guard closes it again
    // even on a raise, and leaves alone a file that was already open.
    if (rouvrir && !ouvert)
      if (IPtr<IResultat> erreur = fichier->Ouvrir(FModeOuverture, false)) throw EExceptionLectureFichier(erreur);
    const auto refermer = qScopeGuard([&] {
      if (rouvrir && !ouvert) fichier->Fermer();
    });
    fichier->EnvoyerContenu(formatter);
  }
}

// Prepares a new base in memory without opening or creating any file. With `complet` false the
// base is not marked as loaded and no end-of-read signal is sent, which leaves those steps to the
// caller.
void TNetBase::InitialiserNouvelleBase(IGestionResultatVerrouillageFichier* gestionnaire, bool complet) {
  try {
    const TClasseNetFormatter* ecriture = FClasses ? FClasses->ClasseEcriture() : nullptr;
    FVersionFormat = ecriture ? ecriture->VersionFormat() : 0;
    SetVersion(FVersionProgramme, true);
    if (FPersonnalisation) FPersonnalisation->BaseChargee(CommeInterface());
    if (gestionnaire) gestionnaire->ChangementEtatBase(CommeInterface(), FModeOuverture);
    NouvelIdentifiant();
    if (FBaseXi) {
      FBaseXi->CreerArticlesInitiaux(std::nullopt, false);
      FBaseXi->ApresDeclarations();
    }
    ParametresUtilisateurParDefaut();
  } catch (...) {
    // Initial records may be only partly created, so the tables are emptied before the exception
    // goes on.
    if (FBaseXi) FBaseXi->Vider();
    throw;
  }
  if (!complet) return;
  InclureEtat(EtatChargee);
  Signaler(evt_ChargementBaseChange);
  Signaler(evt_FinLectureBase);
  Signaler(evt_FinLectureParametresUtilisateurs);
}

void TNetBase::Fermer() {
  // Remembered at the start because the flag is cleared half-way, while the last notifications
  // still depend on it.
  const bool chargee = Etat(EtatChargee);
  if (chargee) NotifierOuverture(cNotifAvantFermeture);
  // A base can be announced without being loaded, when a step after DonneesLues fails. Its
  // publication has to be withdrawn in that case too.
  if (FPersonnalisation && (chargee || FDonneesAnnoncees)) {
    if (chargee) FPersonnalisation->AvantFermeture(CommeInterface());
    FPersonnalisation->BaseFermee(CommeInterface());
  }
  FDonneesAnnoncees = false;
  // Open transactions are cancelled while the files are still open and the tables still filled.
  AnnulerTransactionsOuvertes();
  for (TNetFichier* fichier : FFichiers) fichier->Fermer();
  // Unsaved, the converted base's older files are still its data on disk.
  FFichiersASupprimer.clear();
  ExclureEtat(EtatChargee);
  if (FBaseXi) FBaseXi->Vider();
  if (chargee) {
    FProxiesPropres.Vider();
    if (FProxiesDistants) FProxiesDistants->Vider();
    Signaler(evt_ChargementBaseChange);
    NotifierOuverture(cNotifApresFermeture);
  }
}

void TNetBase::Fermer(bool enregistrerParametres, uint8_t genre, uint32_t ident) {
  // Saved first, because the plain Fermer empties the base Xi.
  if (enregistrerParametres && AParametresUtilisateur()) {
    try {
      EnregistrerParametresUtilisateur(genre, ident);
    } catch (const std::exception&) {
      // The base closes all the same.
    }
  }
  Fermer();
}

TNetSessionDeTravail* TNetBase::SessionDeTravail() {
  if (!FSession) FSession = IPtr<TNetSessionDeTravail>(::Creer<TNetSessionDeTravail>());
  return FSession.get();
}

// --- per-user side files ---

QString TNetBase::NomFichierParametresUtilisateur(uint8_t genre, uint32_t ident) const {
  return FichiersAnnexesBase::NomFichierParametresUtilisateur(FFichier->GetNomComplet(), genre, ident);
}

QString TNetBase::NomFichierImport(uint8_t genre, uint32_t ident) const {
  return FichiersAnnexesBase::NomFichierImport(FFichier->GetNomComplet(), genre, ident);
}

void TNetBase::ChargerParametresUtilisateur(uint8_t genre, uint32_t ident) {
  const QString nom = NomFichierParametresUtilisateur(genre, ident);
  bool lus = false;
  if (QFileInfo(nom).isFile()) {
    QFile fichier(nom);
    // A file another process is rewriting: a few attempts, never an endless wait.
    for (int essai = 0; essai < 3 && !fichier.isOpen(); ++essai) (void)fichier.open(QIODevice::ReadOnly);
    if (fichier.isOpen()) {
      try {
        TBinaryFormatter formatter(&fichier);
        LireParametresUtilisateur(&formatter);
        lus = true;
      } catch (const std::exception&) {
        // An unreadable file: the defaults apply.
      }
    }
  }
  // A missing, locked or unreadable file ends here alike. The signal and the follow-up step come
  // in every case, so listeners need not know where the settings came from.
  if (!lus) ParametresUtilisateurParDefaut();
  Signaler(evt_FinLectureParametresUtilisateurs);
  ApresParametresUtilisateur();
}

void TNetBase::EnregistrerParametresUtilisateur(uint8_t genre, uint32_t ident) {
  const QString nom = NomFichierParametresUtilisateur(genre, ident);
  const auto echec = [&] {
    throw EExceptionEcritureFichier(
        IPtr<IResultat>(::Creer<TErreur>(Format(LoadResString(NetFichier_RS_CreationImpossible_S), {nom}))));
  };
  // QSaveFile does not create missing directories.
  if (!QDir().mkpath(QFileInfo(nom).absolutePath())) echec();
  // The data go to a temporary file that replaces the real one at commit(), so the previous
  // settings survive a failure at any step before it.
  QSaveFile fichier(nom);
  if (!fichier.open(QIODevice::WriteOnly)) echec();
  try {
    TBinaryFormatter formatter(&fichier);
    EcrireParametresUtilisateur(&formatter);
  } catch (const std::exception&) {
    fichier.cancelWriting();
    throw;
  }
  if (!fichier.commit()) echec();
}

// --- copy ---

namespace {

// Works on the text of the path only: "/a/b/../c" gives "/a/c", and links are not resolved.
QString Canonique(const QString& nom) { return QDir::cleanPath(QFileInfo(nom).absoluteFilePath()); }

// "<dir>/<stem>" of a base name.
QString RacineBase(const QString& nomBase) {
  // Only the last extension is dropped: "/d/x.y.z" gives "/d/x.y".
  const QFileInfo info(Canonique(nomBase));
  return info.absoluteDir().filePath(info.completeBaseName().trimmed());
}

}  // namespace

// The base Xi is passed as null so that the constructor does not bind this new object's proxies to
// it; CopierVers sets the pointer afterwards. The caller releases the copy with Free.
TNetBase* TNetBase::CreerCopie() {
  auto* copie =
      ::Creer<TNetBase>(FGenre, FClasses, FFichier->GetNomComplet(), FFichier->GetExtension(), nullptr, FClasseFichier);
  CopierVers(copie);
  return copie;
}

void TNetBase::CopierVers(TNetBase* copie) const {
  // Replaces every state of the copy at once. It comes before the base Xi is set, so that
  // LierProxiesBaseXi already sees a detached copy.
  copie->FEtats = 1u << EtatCopieDetachee;
  // Seen by the copy's tables and context, never bound to it.
  copie->FBaseXi = FBaseXi;
  copie->SetEvenementsApplication(FEvenementsApplication);
  copie->FVersionProgramme = FVersionProgramme;
  copie->FVersionCourante = FVersionCourante;
  copie->FVersionOuverture = FVersionOuverture;
  copie->FIdentifiant = FIdentifiant;
  copie->FVersionFormat = FVersionFormat;
  copie->FModeOuverture = FModeOuverture;
  copie->FGestionnaireVerrouillage = FGestionnaireVerrouillage;
  for (TNetFichier* fichier : FFichiers) {
    TNetFichier* double_ = copie->FichierDExtension(fichier == FFichier ? QString() : fichier->GetExtension(), true);
    // The copy's files refer to the original's tables, which do not enter the copy's FTables.
    // Destroying the copy therefore frees none of them, and the original must outlive it.
    for (int i = 0; i < fichier->NombreNetDonnees(); ++i) double_->AjouterNetDonnee(fichier->NetDonnee(i));
  }
}

bool TNetBase::SupprimerFichiers() {
  bool tous = true;
  // Supprimer stands on the left of && so that it runs for every file, even after a failure. The
  // side files are removed only when all the base's files are gone.
  for (TNetFichier* fichier : FFichiers) tous = fichier->Supprimer() && tous;
  return tous && FichiersAnnexesBase::Supprimer(NomBase(), {});
}

// A name used again by a current file, or one that is a real directory, is dropped from the list
// without being deleted. A file already absent counts as done; other failures stay listed for the
// next save.
void TNetBase::SupprimerFichiersListe() {
  QStringList restants;
  for (const QString& nom : std::as_const(FFichiersASupprimer)) {
    if (std::any_of(FFichiers.begin(), FFichiers.end(), [&](TNetFichier* f) { return f->GetNomComplet() == nom; }))
      continue;
    const QFileInfo info(nom);
    if (info.isDir() && !info.isSymLink()) continue;
    // unlink: a link goes, never what it points at.
    if (::unlink(QFile::encodeName(nom).constData()) != 0 && errno != ENOENT) restants.append(nom);
  }
  FFichiersASupprimer = restants;
}

// Writes the tables in memory to files of another name through a detached copy, so this base keeps
// its name and its open files. A null result means success.
IPtr<IResultat> TNetBase::EnregistrerUneCopieSous(const QString& nom, bool supprimer, bool avecUtilisateurs,
                                                       const QStringList& exceptions) {
  const auto erreur = [](const QString& message) { return IPtr<IResultat>(::Creer<TErreur>(message)); };
  TNetBase* copie = CreerCopie();
  const auto liberer = qScopeGuard([&] { copie->Free(); });
  copie->SetNom(nom);
  const QString nomCopie = copie->NomBase();
  // Must come before the deletion, which would otherwise remove the files of this very base.
  if (Canonique(nomCopie) == Canonique(NomBase())) return erreur(LoadResString(NetBaseTrans_RS_CopieMemeFichier));
  if (supprimer && !copie->SupprimerFichiers()) return erreur(LoadResString(NetBaseTrans_RS_SuppressionAvantCopie));
  for (TNetFichier* fichier : copie->FFichiers)
    if (IPtr<IResultat> r = fichier->CreerFichier(GOF_LectureEcriture)) return r;
  try {
    for (TNetFichier* fichier : copie->FFichiers)
      if (IPtr<IResultat> r = fichier->Ecrire()) return r;
  } catch (const EResultat& e) {
    return e.Resultat() ? e.Resultat() : erreur(e.Message());
  }
  for (TNetFichier* fichier : copie->FFichiers) fichier->Fermer();
  // The side files are copied only while this base's main file is open; otherwise the copy ends
  // here, successfully.
  if (!FFichier->EstOuvert()) return {};
  return CopierFichiersAnnexes(nomCopie, avecUtilisateurs, exceptions);
}

IPtr<IResultat> TNetBase::CopierFichiersAnnexes(const QString& nomCopie, bool avecUtilisateurs,
                                                     const QStringList& exceptions) {
  const QString base = FFichier->GetNomComplet();
  const QString racine = RacineBase(base);
  const QString racineCopie = RacineBase(nomCopie);
  QStringList exclus = exceptions;
  // The caller has already written the base's own files under the new name, so they are left out
  // of the side files.
  for (TNetFichier* fichier : FFichiers) exclus.append(fichier->GetNomComplet());
  for (const QString& source : FichiersAnnexesBase::Lister(base, exclus, avecUtilisateurs)) {
    const QFileInfo info(source);
    // A link is never followed: what it points at is not the base's.
    if (info.isSymLink()) continue;
    const QString chemin = Canonique(source);
    if (!chemin.startsWith(racine)) continue;
    // The part after the root is kept: with a base /d/a.x copied to /e/b.x, /d/a_1/f becomes
    // /e/b_1/f. The test above makes sure that the source does begin with that root.
    const QString destination = racineCopie + chemin.mid(racine.size());
    if (info.isDir()) {
      if (!QDir().mkpath(destination))
        return IPtr<IResultat>(::Creer<TErreur>(Format(LoadResString(NetBaseTrans_RS_ErreurCopie_SS), {source, destination})));
      continue;
    }
    (void)QDir().mkpath(QFileInfo(destination).absolutePath());
    // QFile::copy refuses to overwrite, so an existing destination is removed first.
    if (QFileInfo::exists(destination)) (void)QFile::remove(destination);
    if (!QFile::copy(source, destination))
      return IPtr<IResultat>(::Creer<TErreur>(Format(LoadResString(NetBaseTrans_RS_ErreurCopie_SS), {source, destination})));
  }
  return {};
}

void TNetBase::TerminerTraitementReseau() {
  AnnulerTransactionsOuvertes();
  // Cleared before the files are finalised, so that a failure there does not leave the processing
  // marked as under way.
  FTraitementReseau = false;
  if (FNotifiant) FNotifiant->TerminerTraitementReseau();
  try {
    for (TNetFichier* fichier : FFichiers)
      if (fichier->CommandesAjoutees()) fichier->FinaliserEcriture();
  } catch (const std::exception&) {
    Journaliser(LoadResString(NetBaseTrans_RS_FlushEnErreur), LoadResString(NetBaseTrans_RS_FermetureBase));
    // The appended commands may not have reached the disk, so the data in memory are dropped and
    // the exception raised asks for the server to stop.
    if (FBaseXi) FBaseXi->Vider();
    throw EExceptionArretServeurNecessaire(IPtr<IResultat>(::Creer<TErreur>(LoadResString(NetBaseTrans_RS_Flush))));
  }
}

int TNetBase::NombreNetDonnees() {
  int nombre = 0;
  for (TNetFichier* fichier : FFichiers) nombre += fichier->NombreNetDonnees();
  return nombre;
}

// Searches the files and not FTables, so it also answers for a detached copy, whose tables are
// known only through its files. The first exact match wins; an unknown name gives null.
IDonneeNetFichier* TNetBase::NetDonneeParNom(const QString& nom) {
  for (TNetFichier* fichier : FFichiers)
    for (int i = 0; i < fichier->NombreNetDonnees(); ++i)
      if (IDonneeNetFichier* d = fichier->NetDonnee(i); d->NomDonnee() == nom) return d;
  return nullptr;
}

void TNetBase::ExecuterCommande(IInterface* commande) {
  auto* ordre = dynamic_cast<TOrdreReseau*>(commande);
  // An object that is not a network order is skipped without an error.
  if (!ordre) return;
  // A command that cannot be applied (its table is no longer declared...) fails alone: the
  // rest of the file is still read.
  try {
    (void)ordre->Executer(&TComportementLocal::Classe());
  } catch (const std::exception&) {
    TracerExceptionIgnoree(QStringLiteral("TNetBaseTrans.ExecuterCommande"), std::current_exception());
  }
}
