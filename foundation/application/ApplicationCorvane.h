#pragma once
// The application object: the program's root, created once by the entry point, registered
// as the single instance, and running the whole life of the program through Executer:
// command-line operations that replace a normal run, initialisation, the launch of the
// product, the message loop with its idle-time services, and the shut-down.
//
// TApplicationCorvane holds the run sequence, the message loop, the idle hook, the service
// side and the per-user data folder; TApplicationDBCorvane subscribes to the program-wide
// service and verification events. The product line's common layer derives from it
// (communication/endpoints/ApplicationCommuneCorvane.h), and the product from that.
//
// Ownership: created with free-on-zero false; the entry point keeps it for the program's life
// and ends it with Free() after LibererInstance(). Main thread only.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "foundation/application/ContexteApplication.h"
#include "foundation/kernel/DictionnaireExtensions.h"
#include "foundation/kernel/IResultat.h"
#include "foundation/kernel/MulticastEvent.h"
#include "foundation/kernel/ObjetInterfacable.h"
#include "foundation/services/ServicesApplication.h"
#include "foundation/kernel/Version.h"

class TApplicationCorvane;
class TArretSignaux;
struct TResultatCommande;

// The application's identity, implemented and registered by the product.
class IInformationApplication : public virtual IInterface {
 public:
  KR_INTERFACE("{BA438C2C-D1FB-4457-82B3-52BF1C57E4E1}");
  virtual int GetGenre() = 0;
  virtual TypeVersion GetVersion() = 0;
  virtual QString GetNom() = 0;
  virtual QString GetNomAffichage() = 0;
  virtual QString GetNomEtAnnee() = 0;
  virtual void GetVersionFormatee(const TypeVersion& version, int nombreNumeros, QString& texte,
                                  const QString& suffixe) = 0;
  virtual QString GetProduit() = 0;
  virtual QString GetComposant() = 0;
  virtual int GetAnnee() = 0;
  virtual QString GetCodeLangue() = 0;
  virtual int GetNiveau() = 0;
};
inline IPtr<IInformationApplication> GetInformationApplication() {
  return GetExtensionAs<IInformationApplication>();
}

// The commit mode the transactional bases consult.
class IModeCommit : public virtual IInterface {
 public:
  KR_INTERFACE("{1AA6C10B-46CB-48C3-9999-09DF1B9ED3DB}");
  virtual int GetMode() = 0;
};
inline IPtr<IModeCommit> GetModeCommit() { return GetExtensionAs<IModeCommit>(); }

class TModeCommitApplication : public TObjetInterfacable, public virtual IModeCommit {
 public:
  TModeCommitApplication() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IModeCommit)
  int GetMode() override { return 0; }
};

// Event types of the application object.
struct TNotifFermetureApplication : TTypeEvenement<> {};
using TEvenementApplication = TMulticastEvent<TApplicationCorvane*>;

class TApplicationCorvane : public TObjetInterfacable, public virtual IContexteApplication {
 public:
  TApplicationCorvane();
  ~TApplicationCorvane() override;
  KR_INTERFACES(TObjetInterfacable, IContexteApplication)

  // The class name, part of the per-user data folder's name; each product class answers its own.
  [[nodiscard]] virtual QString NomClasse() const { return QStringLiteral("TApplicationCorvane"); }

  // Fills the service identity through the setters below; called once before the run.
  virtual void PreparerServiceNT() {}
  virtual void AfficherErreur(const QString& titre, const QString& texte);
  virtual void AfficherMessage(const QString& titre, const QString& texte);
  // A long text the user reads and closes (see foundation/application/TexteLong.h).
  virtual void AfficherTexteLong(const QString& titre, const QString& texte);
  // Non-zero: the command line asked for an operation that replaces the normal run.
  virtual int TraiterLigneDeCommande() { return 0; }
  // The whole run; always returns. Before anything else, a help switch ("-h", "--help", "/?")
  // prints the usage on standard output and a switch the program does not know is reported
  // on standard error; neither runs the program. SIGINT and SIGTERM end the run in order from
  // its start (a prompt of the command line, a start-up error box: their event loop ends, the
  // box closes and its text goes to standard error).
  void Executer();
  // Whether a stop signal came during the run.
  [[nodiscard]] bool ArretParSignal() const { return FArretParSignal; }
  // The process's exit status after Executer: 0 for a run that stopped in order (or a
  // command-line operation that succeeded, or the usage), CodeSortieEchecDemarrage when the
  // start-up or a command-line operation failed, CodeSortieLigneDeCommande for a switch the
  // program does not know.
  static constexpr int CodeSortieEchecDemarrage = 1;
  static constexpr int CodeSortieLigneDeCommande = 2;
  [[nodiscard]] int CodeSortie() const { return FCodeSortie; }
  // Ends the message loop in order, the process then exiting with `code` (a service that
  // cannot work, so that its manager's restart policy applies).
  void ArreterEnEchec(int code = CodeSortieEchecDemarrage);
  virtual void Initialiser();
  virtual void LancerApplication() {}
  virtual void Terminer();
  virtual void BoucleMessages();
  virtual bool InstallerServiceNT();
  virtual bool DesinstallerServiceNT();

  // The single instance.
  void EnregistrerInstance();
  static void LibererInstance();
  // The registered instance; raises "Corvane : Application non initialisée" when none.
  static TApplicationCorvane& InstanceApplication();
  [[nodiscard]] static bool InstanceEnregistree();

  [[nodiscard]] const QString& NomExecutable() const { return FNomExecutable; }
  [[nodiscard]] int NiveauInitialisation() const { return FNiveauInitialisation; }
  [[nodiscard]] bool EstSurDisqueDistant() const { return FEstSurDisqueDistant; }
  // The per-user data folder, created when missing, ending with "/".
  [[nodiscard]] QString RepertoireDonneesUtilisateur() const;

  // Service identity (the program's service object).
  [[nodiscard]] QString GetIdentifiant() const;
  void SetIdentifiant(const QString& v);
  [[nodiscard]] QString GetTitre() const;
  void SetTitre(const QString& v);
  [[nodiscard]] QString GetDescriptif() const;
  void SetDescriptif(const QString& v);
  [[nodiscard]] QStringList GetParametresLigneDeCommande() const;
  void SetParametresLigneDeCommande(const QStringList& v);
  [[nodiscard]] QString GetGroupe() const;
  void SetGroupe(const QString& v);
  [[nodiscard]] bool EstServiceNT() const;
  [[nodiscard]] bool ServiceNTEstInstalle() const;
  [[nodiscard]] int EtatDuServiceNT() const;
  void DemarrerServiceNT();
  void ArreterServiceNT();

  [[nodiscard]] TMulticastEvent<>& GetNotifFermeture() {
    return FEvenements.Event<TNotifFermetureApplication>();
  }
  [[nodiscard]] TEvenementApplication& SurPremierTour() { return FSurPremierTour; }
  // The application's events manager, which the product gives to its network interlocutors.
  [[nodiscard]] TMulticastEventsManager& GestionnaireEvenements() { return FEvenements; }

  // The installation's check (the product's language module, for one): the first step of the
  // first Initialiser, after the command line, so that the usage and the service operations
  // work on a broken installation. It raises the exception that ends the start-up.
  std::function<void()> VerifierInstallation;

  // The idle handler: runs the previous handler, the product's SurIdle, then the S_OnIdle
  // services. Does nothing while IdleActif is false.
  bool IdleActif = true;
  std::function<void(bool& done)> SurIdle;

  // Runs `programme` with administrator rights (pkexec, an argument list; see
  // LancerAvecPkexec in platform/ExecuteurCommandes.h). `attenteMs` 0: started detached, true
  // when it started. Any other value: waits until it ends, however long (pkexec asks for the
  // password while it runs, and the program is never killed), true when it ended with 0.
  // `resultat`, when given, receives the exit code and the error output.
  static bool LancerEnAdministrateur(const QString& programme, const QStringList& parametres, int attenteMs,
                                     TResultatCommande* resultat = nullptr);

  // IContexteApplication
  QString GetNomExecutable() override { return FNomExecutable; }
  QString GetRepertoireExecutable() override;
  QString GetRepertoireDonneesUtilisateur() override { return RepertoireDonneesUtilisateur(); }
  QString GetRepertoireDonneesCommunes() override;
  bool GetIdentite(TypeVersion& version, QString& nom, QString& composant) override;

 protected:
  // Handlers of the program-wide events (subscribed by TApplicationDBCorvane).
  virtual void SurErreurVerification(const IPtr<IErreur>& erreur) { (void)erreur; }
  virtual void SurActivationService(const IPtr<IServiceCorvane>& service) { (void)service; }
  // The switches the program reads (names without "-" or "/"): alone, and followed by a
  // value. Each layer adds its own to the inherited ones.
  virtual void SwitchesConnus(QStringList& simples, QStringList& avecValeur) const;
  // The usage: lines of options and of environment variables that a layer adds to the
  // inherited ones (each line ending with "\n").
  [[nodiscard]] virtual QString UsageOptions() const;
  [[nodiscard]] virtual QString UsageEnvironnement() const;
  [[nodiscard]] QString TexteUsage() const;
  // Shows the installation report unless the switch "install" (or "uninstall") is on the
  // command line; a failure's report is followed by its reason. A silenced failure still
  // writes its reason on the standard error output.
  void RapporterInstallation(bool installation, bool succes, const QString& nom, const QString& raison = {});
  void SetCodeSortie(int code) { FCodeSortie = code; }

 private:
  void Idle(bool& done);
  void AssurerServicePrepare();
  // SIGINT and SIGTERM turned into an orderly stop (see Executer); nothing when another part of
  // the process turns them into its own stop already.
  void CreerArretSignaux();
  // A start-up failure: its message shown (and written on standard error when a stop signal
  // closed its box), the loop asked to end.
  void SignalerEchecDemarrage(const QString& message);
  // Help and unknown switches: true when the command line ends the program here.
  bool TraiterAideEtSwitchesInconnus();

  QString FNomExecutable;
  int FNiveauInitialisation = 0;
  bool FEstSurDisqueDistant = false;
  bool FServicePrepare = false;
  bool FIdleInstalle = false;
  bool FPremierTourFait = false;
  int FCodeSortie = 0;
  TEvenementApplication FSurPremierTour;
  std::function<void(bool&)> FAncienOnIdle;
  TMulticastEventsManager FEvenements;
  // SIGINT (Ctrl-C) and SIGTERM end the run in order, from the start of Executer to Terminer;
  // a service hands them to its own stop when it starts.
  std::unique_ptr<TArretSignaux> FArretSignaux;
  bool FArretParSignal = false;
};

class TApplicationDBCorvane : public TApplicationCorvane {
 public:
  TApplicationDBCorvane();
  ~TApplicationDBCorvane() override;
  QString NomClasse() const override { return QStringLiteral("TApplicationDBCorvane"); }

 private:
  void RelaisErreurVerification(const IPtr<IErreur>& e) { SurErreurVerification(e); }
  void RelaisActivationService(const IPtr<IServiceCorvane>& s) { SurActivationService(s); }
};

// Before the Qt application exists: a program started as a service ("svc" among the
// arguments) runs headless, so without a display it selects Qt's offscreen platform.
void PreparerPlateformeService(int argc, char** argv);
