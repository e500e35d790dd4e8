#pragma once
// The persistent base: the tables of one base of tables with the files that hold them. It
// creates a new base file, opens an existing one (converting it when an older version wrote
// it), reads all its tables, saves it, saves a copy under another name with its side files,
// reads and writes per-user side files, and closes; it fires its events, keeps its state set,
// its control and active flags, its notifier, its network-processing mark and its service-proxy
// lists. TNetBaseTrans adds the transactions and the append of committed commands.
//
// Files: the base holds an ordered list of files, the first being the main file (the base's
// name, its parameters and the appended commands); a table declared with another extension
// lives in the base's file of that extension, named as the base. A base opened in an older
// version keeps the names of that version's files that the program's version no longer uses,
// and deletes them once its next full image is saved.
//
// Ownership: created owned (free-on-zero false) and ended with Free(); it owns its files, its
// tables and its notifier; the base of tables is not owned. Main thread only.

#include <QString>
#include <QList>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "bases/ContexteSerialisationNetBase.h"
#include "bases/FournisseurFluxLecture.h"
#include "bases/I_GestionResultatVerrouillageFichier.h"
#include "bases/InstanciateurBase.h"
#include "bases/NetFichier.h"
#include "bases/NetSessionDeTravail.h"
#include "bases/NotifiantReseau.h"
#include "foundation/kernel/ResourceStrings.h"
#include "foundation/kernel/Progression.h"
#include "objectmodel/tables/BaseXi.h"
#include "objectmodel/tables/IInfosNetBase.h"
#include "objectmodel/serialisation/DictionnaireConvertisseurs.h"
#include "objectmodel/tables/ModeOuvertureFichier.h"
#include "objectmodel/tables/PublisherStd.h"

KR_RESOURCESTRING(NetBaseTrans_RS_FlushEnErreur, "Flush en erreur");
KR_RESOURCESTRING(NetBaseTrans_RS_FermetureBase, "Erreur écriture fichier : fermeture base");
KR_RESOURCESTRING(NetBaseTrans_RS_Flush, "Erreur écriture fichier : Flush");
KR_RESOURCESTRING(NetBaseTrans_RS_BaseUlterieure, "Lecture de base ultérieure impossible");
KR_RESOURCESTRING(NetBaseTrans_RS_ErreurLectureBase, "Erreur lecture base");
KR_RESOURCESTRING(NetBaseTrans_RS_ErreurEcritureBase, "Erreur écriture base");
KR_RESOURCESTRING(NetBaseTrans_RS_CopieMemeFichier,
                  "Appel EnregistrerUneCopieSous avec même fichier que la base source");
KR_RESOURCESTRING(NetBaseTrans_RS_SuppressionAvantCopie,
                  "Impossible de supprimer les fichiers de meme nom avant écriture");
KR_RESOURCESTRING(NetBaseTrans_RS_ErreurCopie_SS, "Erreur de copie du fichier %s en %s");
KR_RESOURCESTRING(NetBase_RS_LectureBase_S, "Lecture de la base %s");
KR_RESOURCESTRING(NetBase_RS_CreationBase_S, "Création de la base %s");
KR_RESOURCESTRING(NetBase_RS_ConversionBase_SS, "Conversion de la base de %s en %s");

// States of a base's state set.
enum : int {
  EtatLectureDonnees = 0,
  EtatCreation = 2,
  EtatConversion = 3,
  EtatCopieDetachee = 9,
  EtatCreationFichiersManquants = 10,
  EtatLectureFlux = 11,
  EtatFluxCommeFichier = 12,
  EtatIdentifiantMasque = 13,
  EtatEnregistrement = 14,
  EtatChargee = 15,
  EtatSansSignalSession = 17,
};

// What a base tells through its own event.
enum TypeEvenementNetBase : int {
  evt_NomBaseChange,
  evt_ChargementBaseChange,
  evt_FinLectureDonnees,
  evt_FinLectureBase,
  evt_FinLectureParametresUtilisateurs,
  evt_DestructionBase,
};

class TNetBase;
class TNetXi;

// Fired on the application's events manager with the base's tables: before and after they are
// read (an open, a creation, a read from a stream; "after" comes whatever the read gave), and
// before and after a loaded base is closed.
struct TNotifOpenCloseBaseXi : TTypeEvenement<TBaseXi*, TypeOperationOuverture> {};

using TEvenementNetBase = TMulticastEvent<TNetBase*, TypeEvenementNetBase>;

class TNetBase : public TObjetInterfacable,
                 public virtual IBaseNetFichier,
                 public virtual IInfosNetBase,
                 public virtual IControleBase {
 public:
  // `baseXi` may be null (a base without tables); it must outlive the base. The main file is
  // `nom` with `extension`, read and written by `classes`, made by `classeFichier` (a plain
  // TNetFichierParametres when null) over files of TBinaryFormatter.
  TNetBase(int genre, IPtr<IListeNetFormatterClass> classes, const QString& nom, const QString& extension,
           TBaseXi* baseXi = nullptr, const TClasseNetFichierParametres* classeFichier = nullptr);
  ~TNetBase() override;
  KR_INTERFACES(TObjetInterfacable, IBaseNetFichier, IInfosNetBase, IControleBase)

  [[nodiscard]] TNetFichierParametres* FichierPrincipal() const { return FFichier; }
  // The class the main file was made from.
  [[nodiscard]] const TClasseNetFichierParametres& ClasseFichier() const { return *FClasseFichier; }
  // The base's files (owned), the main file first.
  [[nodiscard]] const std::vector<TNetFichier*>& Fichiers() const { return FFichiers; }
  // The base's file of that extension (the main file for an empty one); with `creer`, a file
  // named as the base is added when none has it. Null otherwise.
  TNetFichier* FichierDExtension(const QString& extension, bool creer);
  // Every file takes `nom` with its own extension (the base's name is the main file's full
  // name); evt_NomBaseChange when it changed.
  void SetNom(const QString& nom);
  // The full names of the files of an older version left to delete at the next full save
  // (empty when none).
  [[nodiscard]] const QStringList& FichiersASupprimer() const { return FFichiersASupprimer; }
  // Deletes every file of the base, then, when all went, its side files: false when one stays.
  bool SupprimerFichiers();
  // A detached copy of the base (state 9): the same class, kind, formatter classes, application
  // events manager, files (by extension) holding the same tables, identifier, versions and
  // lock-result handler; its tables are not bound to it. Ended with Free().
  [[nodiscard]] virtual TNetBase* CreerCopie();

  // Creates a new base file under `nom` (with the main file's extension), saves the empty
  // base and leaves it loaded. On failure the base is closed and the exception passes.
  void Creer(const QString& nom, TypeModeOuvertureFichier mode = GOF_LectureEcriture);
  // Opens an existing base and reads it whole (its commands replayed). A file of a later
  // version is refused ("Lecture de base ultérieure impossible"), a missing, locked or unknown
  // file with its code's message (EExceptionNet); a failed read closes the base and raises
  // EExceptionLectureFichier ("Erreur lecture base"). A file of an older version is read and
  // its data take the program's version (the next save writes it in that version).
  void Ouvrir(const QString& nom, TypeModeOuvertureFichier mode = GOF_LectureEcriture);
  // The same, trying each mode in turn until the files open (ModesOuvertureParDefaut when the
  // list is empty); the lock-result handler is told of each attempt. A file of an older
  // version is read with the tables declared for its version and the conversion dictionary,
  // then the side files are converted (ConvertirFichiersAnnexes) and the tables declared again
  // for the program's version. When commands cannot be replayed over an older image, the
  // conversion handler is asked: when it agrees the open starts again (a few times at most),
  // otherwise EExceptionAbandonLecture (ErreurInconnue). Any failure leaves the base closed,
  // in the program's version, and the file as it was.
  void Ouvrir(const QString& nom, const QList<TypeModeOuvertureFichier>& modes);
  // Writes the full image of every file (EExceptionEcritureFichier, "Erreur écriture base"),
  // the files other than the main one opened or created first; then the files of an older
  // version left to delete go. With `cible`, each image goes into it as one stream value, in
  // file order, and the disk files are untouched. Unless state 17, the work session is told.
  void Enregistrer(IBinaryFormatter* cible = nullptr);
  // Reads every file of the base from one stream (as Enregistrer(cible) wrote it), state 11
  // for the time of the read; the base is left loaded. A failed read empties the base and
  // raises EExceptionLectureFichier.
  void LireDepuisFlux(IFormatter* formatter);
  // Saves a copy of the base under `nom` (each file with its extension): the image of every
  // file, then the side files of the base ("<stem>.<ext>" beside it, other than `exceptions`,
  // and with `avecUtilisateurs` the per-user folder) copied under the copy's stem. With
  // `supprimer`, the copy's files and side files are deleted first. Null, or the error; the
  // base itself is unchanged.
  [[nodiscard]] IPtr<IResultat> EnregistrerUneCopieSous(const QString& nom, bool supprimer = true,
                                                        bool avecUtilisateurs = false,
                                                        const QStringList& exceptions = {});
  // Writes the content of every file, as it is on disk (its image and the commands appended
  // since), into `formatter`, one stream value per file in file order: what LireDepuisFlux
  // reads. With `rouvrir` a closed file is opened for the time of the call in the base's mode
  // (EExceptionLectureFichier when it cannot be), without it a closed file is opened read-only.
  void EcrireContenu(IBinaryFormatter* formatter, bool rouvrir);
  // Makes a base that has no file yet ready for use: the format version of the writing class,
  // the program's version (current and at opening), the personalisation told the base is
  // loaded, `gestionnaire` (may be null) told of the base's opening mode, a new identifier, the
  // initial articles of every table (not a reload) and the tables' second declaration pass, the
  // default per-user parameters; with `complet`, the base is loaded (state 15) and
  // evt_ChargementBaseChange, evt_FinLectureBase and evt_FinLectureParametresUtilisateurs are
  // fired. A failure empties the tables and passes.
  void InitialiserNouvelleBase(IGestionResultatVerrouillageFichier* gestionnaire, bool complet);
  // Rolls back any open transaction, closes the files and empties the tables (the files of an
  // older version are kept).
  void Fermer();
  // The same, after saving the per-user parameters of (genre, ident) when asked and the base
  // has some (failures ignored).
  void Fermer(bool enregistrerParametres, uint8_t genre, uint32_t ident);

  // The base's event (name change, loading, end of reads, destruction).
  [[nodiscard]] TEvenementNetBase& SurEvenement() { return FSurEvenement; }

  // The application's events manager (not owned; may be null), which carries
  // TNotifOpenCloseBaseXi; the main file is given it too.
  void SetEvenementsApplication(TMulticastEventsManager* evenements) {
    FEvenementsApplication = evenements;
    FFichier->SetEvenements(evenements);
  }
  [[nodiscard]] TMulticastEventsManager* EvenementsApplication() const { return FEvenementsApplication; }

  // The service proxies: the base's own list, and the remote proxies of the data server's
  // services (owned; none until given). The list in use is the remote one when given. Unless a
  // detached copy, the base of tables gets the own list while a simulation runs, else the list
  // in use. Closing a loaded base empties both.
  [[nodiscard]] TListeProxiesServicesInvocables& ProxiesPropres() { return FProxiesPropres; }
  [[nodiscard]] TListeProxiesServicesInvocables* ProxiesDistants() const { return FProxiesDistants.get(); }
  void SetProxiesDistants(std::unique_ptr<TListeProxiesServicesInvocables> proxies);
  [[nodiscard]] TListeProxiesServicesInvocables& ProxiesEnUsage() {
    return FProxiesDistants ? *FProxiesDistants : FProxiesPropres;
  }
  // The open simulation transactions.
  [[nodiscard]] int NombreSimulations() const { return FNombreSimulations; }

  // The program's personalisation (may be null): told when the base is loaded (BaseChargee),
  // when its data were read (DonneesLues, except a stream read treated as a file read, state
  // 12) and when a loaded base closes (AvantFermeture, then BaseFermee).
  void SetPersonnalisation(IPtr<IPersonnalisationNetBase> personnalisation) {
    FPersonnalisation = std::move(personnalisation);
  }
  [[nodiscard]] const IPtr<IPersonnalisationNetBase>& Personnalisation() const { return FPersonnalisation; }

  // The work session (a TNetSessionDeTravail created on first use unless one was given).
  [[nodiscard]] TNetSessionDeTravail* SessionDeTravail();
  void SetSessionDeTravail(IPtr<TNetSessionDeTravail> session) { FSession = std::move(session); }

  // Per-user side files: "<dir>/<stem>/UTILISATEURS/<genre>_<ident>.util" and ".imp", named
  // from the kind and ident only.
  [[nodiscard]] QString NomFichierParametresUtilisateur(uint8_t genre, uint32_t ident) const;
  [[nodiscard]] QString NomFichierImport(uint8_t genre, uint32_t ident) const;
  // Reads the user's parameters file when it exists (failures ignored), else the defaults;
  // then evt_FinLectureParametresUtilisateurs and ApresParametresUtilisateur.
  void ChargerParametresUtilisateur(uint8_t genre, uint32_t ident);
  // Writes the user's parameters file anew (the folder created when needed); raises
  // EExceptionEcritureFichier when it cannot be written.
  void EnregistrerParametresUtilisateur(uint8_t genre, uint32_t ident);
  [[nodiscard]] const TypeVersion& VersionOuverture() const { return FVersionOuverture; }
  // Sets the version of the data in memory (also the version at opening with `aussiOuverture`).
  // When its first three numbers change: the identifier is renewed when the old version was
  // below the new one's first two numbers; a conversion dictionary exists while the version is
  // not the program's; the tables are forgotten and declared again for it (DeclarerTables);
  // state 3 says whether it is below the program's. An empty version leaves no table and clears
  // the version at opening.
  void SetVersion(const TypeVersion& version, bool aussiOuverture);
  // The value translators while a file of another version is read; null otherwise.
  [[nodiscard]] TDictionnaireConvertisseurs* DictionnaireConvertisseurs() const { return FDictionnaire.get(); }
  // A new identifier (a GUID in text form).
  void NouvelIdentifiant();

  // Asked whether to convert a file whose commands cannot be replayed over its older image;
  // true: the open is tried again.
  using TGestionConversion = std::function<bool(TNetBase*)>;
  void SetGestionConversion(TGestionConversion gestion) { FGestionConversion = std::move(gestion); }
  // Told of each attempt to open the base's files.
  void SetGestionnaireVerrouillage(IPtr<IGestionResultatVerrouillageFichier> gestionnaire) {
    FGestionnaireVerrouillage = std::move(gestionnaire);
  }
  [[nodiscard]] const IPtr<IGestionResultatVerrouillageFichier>& GestionnaireVerrouillage() const {
    return FGestionnaireVerrouillage;
  }
  [[nodiscard]] TypeModeOuvertureFichier ModeOuverture() const { return FModeOuverture; }
  [[nodiscard]] TBaseXi* BaseXi() const { return FBaseXi; }
  [[nodiscard]] int Genre() const { return FGenre; }
  // The base's name: the main file's full name.
  [[nodiscard]] QString NomBase() const { return FFichier->GetNomComplet(); }

  // Control and active flags (both start false). Setting the control flag tells the save
  // handler (AGE_FlagControle).
  [[nodiscard]] bool GetFlagControle() const { return FFlagControle; }
  void SetFlagControle(bool valeur);
  [[nodiscard]] bool GetFlagActif() const { return FFlagActif; }
  void SetFlagActif(bool valeur) { FFlagActif = valeur; }
  // IControleBase.
  bool FlagActif() override { return FFlagActif; }
  void DefinirFlagActif(bool valeur) override { FFlagActif = valeur; }
  bool FlagControle() override { return FFlagControle; }
  void DefinirFlagControle(bool valeur) override { SetFlagControle(valeur); }

  // The save handler: told after each full save of the files (not a save into a stream) while
  // the control flag is set (AGE_Enregistrement), and each time the control flag is set
  // (AGE_FlagControle, the flag's new value readable from the base).
  enum TypeAvisGestionEnregistrement : int { AGE_Enregistrement, AGE_FlagControle };
  using TGestionEnregistrement = std::function<void(TNetBase*, TypeAvisGestionEnregistrement)>;
  void SetGestionEnregistrement(TGestionEnregistrement gestion) { FGestionEnregistrement = std::move(gestion); }

  // The progress indicator of opening, reading and saving (may be null): its maximum is the
  // number of files plus the number of tables, and it advances by one per table and one per
  // file. Its title says what the base does: "Lecture de la base %s" (the name) for an open,
  // "Conversion de la base de %s en %s" (the file's and the program's versions, four numbers)
  // for an open of an older file or while converting, "Création de la base %s" for a creation.
  void SetProgression(IPtr<IProgression> progression) { FProgression = std::move(progression); }
  [[nodiscard]] const IPtr<IProgression>& Progression() const { return FProgression; }

  // The format version of the formatter class of the main file as last opened, read or created
  // (0 before); a copy takes it.
  [[nodiscard]] int VersionFormat() const { return FVersionFormat; }
  void DefinirVersionFormat(int version) override { FVersionFormat = version; }

  [[nodiscard]] bool Etat(int etat) const { return (FEtats >> etat) & 1u; }
  // Loaded (state 15).
  [[nodiscard]] bool EstChargee() const { return Etat(EtatChargee); }
  void InclureEtat(int etat) { FEtats |= 1u << etat; }
  void ExclureEtat(int etat) { FEtats &= ~(1u << etat); }

  // The notifier (none until created).
  TNetNotifiantReseau* CreerNotifiant(int seuil, int32_t autorisationsSpeciales, int nbNotifications);
  void SetNotifiant(std::unique_ptr<TNetNotifiantReseau> notifiant) { FNotifiant = std::move(notifiant); }
  [[nodiscard]] TNetNotifiantReseau* Notifiant() const { return FNotifiant.get(); }

  // Network processing: answers whether this call started it. Its end rolls back any open
  // transaction, flushes the notifier and the files that had commands appended (a failed
  // flush is journalled and raises EExceptionArretServeurNecessaire).
  bool CommencerTraitementReseau();
  void TerminerTraitementReseau();

  // The base's network tables (owned), in declaration order; AjouterTable attaches the table to
  // the base's file of that extension (the main file when empty).
  void AjouterTable(TNetXi* table, const QString& extension = {});
  [[nodiscard]] const std::vector<TNetXi*>& Tables() const { return FTables; }
  // The network data object of that name (a table, or another object the base registers);
  // null when none.
  [[nodiscard]] virtual TCustomNetDonnee* TrouverTable(const QString& nom) const;
  // The base's serialisation context (created on first use).
  IPtr<IContexteSerialisation> ContexteSerialisation() override;
  // The base as the personalisation, the lock-result handler and the serialisation context
  // see it.
  [[nodiscard]] virtual IInterface* CommeInterface() { return static_cast<IBaseNetFichier*>(this); }

  // IBaseNetFichier.
  QString IdentifiantBase() override { return FIdentifiant; }
  void SetIdentifiant(const QString& identifiant) { FIdentifiant = identifiant; }
  TypeVersion VersionProgramme() override { return FVersionProgramme; }
  // The program's version becomes the current version too (the tables declared again when its
  // first three numbers change).
  void SetVersionProgramme(const TypeVersion& version) {
    FVersionProgramme = version;
    SetVersion(version, false);
  }
  TypeVersion VersionCourante() override { return FVersionCourante; }
  // IInfosNetBase.
  TypeVersion VersionOuvertureBase() override { return FVersionOuverture; }
  uint32_t EtatsBase() override { return FEtats; }
  int GenreBase() override { return FGenre; }
  void DefinirVersionLue(const TypeVersion& version) override { FVersionCourante = version; }
  void DefinirIdentifiantLu(const QString& identifiant) override { FIdentifiant = identifiant; }
  int NombreNetDonnees() override;
  IDonneeNetFichier* NetDonneeParNom(const QString& nom) override;
  void ExecuterCommande(IInterface* commande) override;

 protected:
  // A table declaration: the Xi table, the first version that has it, its name, the extension
  // of its file and the maker of its network table.
  struct TDeclaration {
    TXiClientServeur_* Xi;
    QList<uint8_t> Version;
    QString Nom;
    QString Extension;
    std::function<TNetXi*()> Fabrique;
  };
  // Makes the declared table when the current version is at least the declaration's (the
  // table, owned by the base); otherwise the Xi table gets the stand-by delegate (its creations
  // still take the next ident) and the answer is null. A declaration made from outside
  // DeclarerTables is remembered: it is made again each time the base's version changes.
  TNetXi* Declarer(const TDeclaration& declaration);
  // Declares the tables for the current version: DeclarerTablesSpecifiques first, then the
  // remembered declarations.
  virtual void DeclarerTables();
  virtual void DeclarerTablesSpecifiques() {}
  // The files a read cannot take (missing ones, when not saving): nothing here.
  virtual void FichiersIllisibles(const std::vector<TNetFichier*>& /*fichiers*/) {}
  // Deletes the files of an older version left to delete; those that stay are kept for the
  // next save. A link is removed, never what it points at; a current file of the base or a
  // folder is never deleted.
  virtual void SupprimerFichiersListe();
  // The modes tried when an open gives none.
  [[nodiscard]] virtual QList<TypeModeOuvertureFichier> ModesOuvertureParDefaut() { return {GOF_LectureEcriture}; }
  // Hooks of an open: the side files of an older base converted (a raise fails the open),
  // after the conversion (the current version), the post-read control (may raise
  // EExceptionControlePostLecture), the version accepted, and after a failed open.
  virtual void ConvertirFichiersAnnexes() {}
  virtual void ApresConversion(const TypeVersion& /*version*/) {}
  virtual void ControlePostLecture() {}
  virtual void AccepterVersion(const TypeVersion& /*version*/) {}
  virtual void ApresEchecOuverture() {}
  // After a successful open or creation: the base goes to the head of the recently used bases
  // (nothing while the registry module is not initialised).
  virtual void MemoriserOuverture();
  // Rolls back the transactions left open (a close, the end of network processing): none here.
  virtual void AnnulerTransactionsOuvertes() {}
  // Detaches the tables from the file and frees them.
  void OublierTables();
  // Tells the personalisation (when there is one) that the base's data were read: a base of
  // kind 0 is published.
  void AnnoncerDonneesLues();

  // Per-user parameters: none here.
  [[nodiscard]] virtual bool AParametresUtilisateur() { return false; }
  [[nodiscard]] virtual bool ParametresUtilisateurPossibles() { return false; }
  virtual void LireParametresUtilisateur(IFormatter* /*formatter*/) {}
  virtual void EcrireParametresUtilisateur(IFormatter* /*formatter*/) {}
  virtual void ParametresUtilisateurParDefaut() {}
  virtual void ApresParametresUtilisateur() {}

  // A simulation transaction opened (+1) or ended (-1, never below 0): the base of tables
  // gets the proxy list that goes with the count.
  void ChangerSimulations(int delta);
  // The formatter classes of the base's files.
  [[nodiscard]] const IPtr<IListeNetFormatterClass>& Classes() const { return FClasses; }
  // Gives a new detached copy (made with the same kind, classes and name) what CreerCopie says.
  void CopierVers(TNetBase* copie) const;
  void Journaliser(const QString& titre, const QString& detail);

  // The ending of the base, run once by the most derived class that has one (while that
  // class's overrides still answer): the proxy list and the personalisation let go,
  // AvantDestruction, the notifier freed, evt_DestructionBase, the tables freed,
  // LibererDonneesPropres, the context told, the files freed.
  void Detruire();
  virtual void AvantDestruction() {}
  virtual void LibererDonneesPropres() {}

 private:
  // Reads the main file from the provider's copy, state 0 for the time of the read: the
  // results gathered, or a raise.
  IPtr<IResultat> LireToutesDonnees(IFournisseurFluxLecture& fournisseur);
  void Signaler(TypeEvenementNetBase evenement) { FSurEvenement.Invoke(this, evenement); }
  void NotifierOuverture(TypeOperationOuverture operation);
  void LierProxiesBaseXi();
  TListeProxiesServicesInvocables FProxiesPropres;
  std::unique_ptr<TListeProxiesServicesInvocables> FProxiesDistants;
  // One attempt of Ouvrir.
  void OuvrirUneFois(const QString& nom, const QList<TypeModeOuvertureFichier>& modes);
  // Options of OuvrirFichiers: leave the main file as it is, leave the files already open.
  enum : int { OF_SansFichierParametres = 1, OF_SaufOuverts = 2 };
  // Opens the files in the first mode that works (EExceptionNet with the last error otherwise):
  // while creating (state 2 or 10) a missing file is created, while saving (state 14) a missing
  // readable one; other missing files are handed to FichiersIllisibles. A failed attempt closes
  // the files it opened and deletes those it created. The lock-result handler hears each
  // attempt.
  void OuvrirFichiers(const QList<TypeModeOuvertureFichier>& modes, int options = 0);
  TNetXi* Instancier(const TDeclaration& declaration);
  [[nodiscard]] bool VersionSuffisante(const QList<uint8_t>& version) const;
  std::vector<TDeclaration> FDeclarations;
  bool FRedeclaration = false;
  std::vector<TNetFichier*> FFichiers;
  QStringList FFichiersASupprimer;
  IPtr<IResultat> CopierFichiersAnnexes(const QString& nomCopie, bool avecUtilisateurs, const QStringList& exceptions);
  TEvenementNetBase FSurEvenement;
  IPtr<TNetSessionDeTravail> FSession;
  // After a read: the tables that were not in the file get their initial articles.
  void CreerArticlesInitiauxNonLus(const QStringList& nomsLus);
  void LibererTables();
  std::vector<TNetXi*> FTables;
  IPtr<TContexteSerialisationNetBase> FContexte;
  int FGenre;
  IPtr<IListeNetFormatterClass> FClasses;
  TypeModeOuvertureFichier FModeOuverture = GOF_LectureEcriture;
  TypeVersion FVersionOuverture;
  const TClasseNetFichierParametres* FClasseFichier;
  TNetFichierParametres* FFichier;
  TBaseXi* FBaseXi;
  std::unique_ptr<TNetNotifiantReseau> FNotifiant;
  int FNombreSimulations = 0;
  bool FFlagControle = false;
  bool FFlagActif = false;
  TGestionEnregistrement FGestionEnregistrement;
  IPtr<IProgression> FProgression;
  int FVersionFormat = 0;
  bool FTraitementReseau = false;
  bool FDetruite = false;
  uint32_t FEtats = 0;
  QString FIdentifiant;
  TypeVersion FVersionProgramme;
  TypeVersion FVersionCourante;
  std::unique_ptr<TDictionnaireConvertisseurs> FDictionnaire;
  TMulticastEventsManager* FEvenementsApplication = nullptr;
  IPtr<IPersonnalisationNetBase> FPersonnalisation;
  // The personalisation was told the data were read (and may have published the base): a
  // close, even of an open that failed afterwards, tells it the base is gone.
  bool FDonneesAnnoncees = false;
  TGestionConversion FGestionConversion;
  IPtr<IGestionResultatVerrouillageFichier> FGestionnaireVerrouillage;
};
