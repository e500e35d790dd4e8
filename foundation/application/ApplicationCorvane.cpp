/*
 * Runs the program from command line to exit code: Executer deals with the switches, starts up
 * through Initialiser, turns the message loop and shuts down through Terminer. Signals, start-up
 * failures and ArreterEnEchec all end the run the same way, by raising the termination flag of
 * TApplicationBibliotheque that BoucleMessages tests before each turn. The exit code travels apart
 * from it, in FCodeSortie. The service settings live in the object that ServiceNTCorvane()
 * returns, and AssurerServicePrepare must have run before they are read.
 */
#include "foundation/application/ApplicationCorvane.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <stdexcept>
#include <unistd.h>

#include <cstdio>

#include "foundation/application/ApplicationBibliotheque.h"
#include "foundation/application/CmdLine.h"
#include "foundation/crypto/CryptographieMS.h"
#include "foundation/kernel/Debug_IntercepteurAssert.h"
#include "foundation/application/InfosApplication.h"
#include "foundation/kernel/KrExceptions.h"
#include "foundation/text/KrFormat.h"
#include "foundation/application/KrMessagesAvecDelai.h"
#include "foundation/application/TexteLong.h"
#include "foundation/io/KrPartition.h"
#include "foundation/kernel/ResourceStrings.h"
#include "foundation/service/ServiceControlManager.h"
#include "foundation/service/ServiceNTCorvane.h"
#include "platform/ArretSignaux.h"
#include "platform/ExecuteurCommandes.h"
#include "platform/TexteTerminal.h"

KR_RESOURCESTRING(ApplicationCorvane_RS_ApplicationNonInitialisee, "Corvane : Application non initialisée");
// The three %s are filled in order by TexteUsage: program name, extra options, extra environment
// variables. A translation has to keep that order.
KR_RESOURCESTRING(ApplicationCorvane_RS_Usage_SSS,
                  "Usage : %s [options] [--]\n"
                  "Une option s'écrit -nom ou /nom ; ce qui suit -- est ignoré.\n"
                  "Options :\n"
                  "  -h, --help, /?  affiche cette aide et se termine\n"
                  "  -svc            fonctionne en service : sans fenêtre, SIGTERM ou SIGINT arrête le programme dans "
                  "l'ordre, READY/STOPPING envoyés sur $NOTIFY_SOCKET\n"
                  "%s"
                  "Variables d'environnement :\n"
                  "  VELIMAR_DATA_DIR          dossier des données (fichier de paramètres, traces) à la place du "
                  "dossier de l'exécutable\n"
                  "  XDG_DATA_HOME             données de l'utilisateur : journal des événements sous "
                  "Corvane/ (défaut ~/.local/share)\n"
                  "  XDG_CONFIG_HOME           registre de l'utilisateur Corvane/registre.ini (défaut ~/.config)\n"
                  "  VELIMAR_REGISTRE_MACHINE  dossier du registre de la machine registre.ini "
                  "(défaut /etc/xdg/Corvane)\n"
                  "  VELIMAR_DOSSIER_COMMUN    dossier des données de la machine : copies des paramètres par "
                  "version sous Corvane/ (défaut /var/lib)\n"
                  "%s"
                  "Codes de sortie : 0 arrêt dans l'ordre (Ctrl-C, SIGTERM), 1 échec du démarrage, 2 ligne de "
                  "commande incorrecte.\n");
KR_RESOURCESTRING(ApplicationCorvane_RS_SwitchInconnu_SS, "%s : option inconnue « %s » (--help affiche l'usage)");

namespace {
// The pointer owns nothing; the application's destructor and LibererInstance merely clear it.
// Being local to a function, it is initialised before its first use from whatever code.
TApplicationCorvane*& Instance() {
  static TApplicationCorvane* instance = nullptr;
  return instance;
}
}  // namespace

TApplicationCorvane::TApplicationCorvane() : TObjetInterfacable(false) {
  // The suffix is removed, so "/opt/serveur.bin" gives "serveur". This name later appears in the
  // usage text and in the user data folder, which is why an empty first argument falls back on
  // Qt's own path.
  FNomExecutable = QFileInfo(TCmdLine::ParamStr(0)).completeBaseName();
  if (FNomExecutable.isEmpty())
    FNomExecutable = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
  IdleActif = true;
  const QString dossier = QFileInfo(TCmdLine::ParamStr(0)).absolutePath();
  FEstSurDisqueDistant = !dossier.isEmpty() && TKrPartition::EstDisqueDistant(dossier);
}

TApplicationCorvane::~TApplicationCorvane() {
  // An application object that was never registered must not unregister the one that is.
  if (Instance() == this) Instance() = nullptr;
}

void TApplicationCorvane::AssurerServicePrepare() {
  // Product classes fill the identity in their override, which C++ cannot reach from the
  // base constructor: it runs once, before anything reads the identity.
  if (FServicePrepare) return;
  // Set before the call, so that an override leading back here does not start the preparation
  // again. An exception from it does not cause a second try either.
  FServicePrepare = true;
  PreparerServiceNT();
}

void TApplicationCorvane::EnregistrerInstance() {
  // The first registration wins; later ones are ignored without an error.
  if (Instance()) return;
  // Published before the preparation, so that an override of PreparerServiceNT can already use
  // InstanceApplication().
  Instance() = this;
  AssurerServicePrepare();
  // The journals and the settings file learn the folders and the identity from it.
  if (!GetContexteApplication())
    TSingletonDictionnaireExtensions::AjouterExtension(IContexteApplication::IID,
                                                       IPtr<IContexteApplication>(this));
}

void TApplicationCorvane::LibererInstance() {
  TApplicationCorvane* a = Instance();
  if (!a) return;
  // The context is withdrawn only if it is this application: EnregistrerInstance leaves a context
  // that was there before it in place, and so must this. The application object itself is not
  // deleted.
  if (auto c = GetContexteApplication(); c && c.get() == static_cast<IContexteApplication*>(a))
    TSingletonDictionnaireExtensions::SupprimerExtension(IContexteApplication::IID);
  Instance() = nullptr;
}

bool TApplicationCorvane::InstanceEnregistree() { return Instance() != nullptr; }

TApplicationCorvane& TApplicationCorvane::InstanceApplication() {
  if (!Instance()) throw Exception(LoadResString(ApplicationCorvane_RS_ApplicationNonInitialisee));
  return *Instance();
}

void TApplicationCorvane::AfficherErreur(const QString& titre, const QString& texte) {
  ::AfficherMessage(true, texte, titre, GB_Simple, BM_Ok);
}

void TApplicationCorvane::AfficherMessage(const QString& titre, const QString& texte) {
  ::AfficherMessage(true, texte, titre, GB_Simple, BM_Ok);
}

void TApplicationCorvane::AfficherTexteLong(const QString& titre, const QString& texte) {
  ::AfficherTexteLong(titre, texte);
}

void TApplicationCorvane::CreerArretSignaux() {
  // Both Executer and Initialiser call this, so a second call must change nothing. Without a Qt
  // application object there is no loop to stop.
  if (FArretSignaux || !TApplicationBibliotheque::Existe()) return;
  try {
    FArretSignaux = std::make_unique<TArretSignaux>([this](int) {
      FArretParSignal = true;
      // The main loop runs through HandleMessage, outside any QEventLoop, so it is this flag that
      // ends it; the exit call below reaches only the loops nested in a turn. The 0 given to that
      // call is not the program's exit code.
      TApplicationBibliotheque::Instance().Terminate();
      // Every running event loop ends: a prompt's, a box's, the main one.
      if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
    });
  } catch (const std::logic_error&) {
    // another part of the process already turns the signals into its own stop
  }
}

// Records the failure and asks for the end, but does not leave by itself: Executer goes on to
// BoucleMessages and Terminer, which find the flag set. An empty message skips the box.
void TApplicationCorvane::SignalerEchecDemarrage(const QString& message) {
  FCodeSortie = CodeSortieEchecDemarrage;
  if (!message.isEmpty()) {
    // Only a signal that arrives while the box is open makes the flag differ before and after.
    const bool signalAvant = FArretParSignal;
    AfficherErreur(QString(), message);
    // Nobody read the box a stop signal closed: the reason is not lost.
    if (!signalAvant && FArretParSignal) {
      const QByteArray ligne = FinsDeLigneTerminal(message + u'\n').toUtf8();
      std::fwrite(ligne.constData(), 1, static_cast<size_t>(ligne.size()), stderr);
      std::fflush(stderr);
    }
  }
  TApplicationBibliotheque::Instance().Terminate();
}

// The caller reads the outcome from FCodeSortie, not from a result. Help, an unknown switch and a
// nonzero answer from TraiterLigneDeCommande all return before Initialiser, so Terminer has
// nothing to undo for them.
void TApplicationCorvane::Executer() {
  FCodeSortie = 0;
  // Releases the signal handling on every way out, including the early returns that never reach
  // Terminer.
  struct TFinSignaux {
    std::unique_ptr<TArretSignaux>& a;
    ~TFinSignaux() { a.reset(); }
  } finSignaux{FArretSignaux};
  try {
    // Comes first so that a request for help is answered without taking over the signals or
    // preparing the service identity.
    if (TraiterAideEtSwitchesInconnus()) return;
    CreerArretSignaux();
    AssurerServicePrepare();
    if (TraiterLigneDeCommande() != 0) return;
    try {
      try {
        Initialiser();
        LancerApplication();
      } catch (const EAbort&) {
        // An abort carries nothing to show, so it gives the failure code without a box.
        SignalerEchecDemarrage(QString());
      } catch (const Exception& e) {
        SignalerEchecDemarrage(e.Message());
      } catch (const std::exception& e) {
        SignalerEchecDemarrage(QString::fromUtf8(e.what()));
      }
      // Also called after a failed start-up: no turn runs then, since the termination flag is set,
      // but the services still get their last call and are stopped.
      BoucleMessages();
    } catch (...) {
      // The code is set before the clean-up is attempted, and whatever Terminer raises is
      // swallowed, so the first failure decides the result.
      FCodeSortie = CodeSortieEchecDemarrage;
      try {
        Terminer();
      } catch (...) {
      }
      return;
    }
    Terminer();
  } catch (...) {
    // Executer always returns normally.
    if (FCodeSortie == 0) FCodeSortie = CodeSortieEchecDemarrage;
  }
}

// Shows no message and lets the current turn finish; the normal shutdown follows and the code
// survives it. A call made before Executer has no lasting effect on the code, because Executer
// resets it to 0.
void TApplicationCorvane::ArreterEnEchec(int code) {
  FCodeSortie = code;
  if (TApplicationBibliotheque::Existe()) TApplicationBibliotheque::Instance().Terminate();
}

void TApplicationCorvane::SwitchesConnus(QStringList& simples, QStringList& avecValeur) const {
  (void)avecValeur;
  // Names are listed without their first dash or slash, so "--help" stands here as "-help". Names
  // added to avecValeur make the parser take the next parameter as their value.
  simples << QStringLiteral("svc") << QStringLiteral("h") << QStringLiteral("?") << QStringLiteral("-help");
}

QString TApplicationCorvane::UsageOptions() const { return {}; }
QString TApplicationCorvane::UsageEnvironnement() const { return {}; }

QString TApplicationCorvane::TexteUsage() const {
  return Format(LoadResString(ApplicationCorvane_RS_Usage_SSS),
                {FNomExecutable, UsageOptions(), UsageEnvironnement()});
}

namespace {

// A parameter written as a switch: "-name", "--name" or "/name" (a name starting with a letter,
// or "?"); a negative number, a lone "-" or a path such as "/srv/data" is a plain parameter.
bool EstSwitch(const QString& p, QString& nom) {
  if (p.size() < 2) return false;
  if (p[0] == u'-') {
    nom = p.mid(1);
  } else if (p[0] == u'/') {
    nom = p.mid(1);
    // A second slash marks a path. One with a single level, such as "/srv", has none and is taken
    // as a switch named "srv".
    if (nom.contains(u'/')) return false;
  } else {
    return false;
  }
  // The second dash is skipped for this test only: nom keeps it, so "--help" yields "-help". For
  // "-5" the first character is a digit, and the parameter stays a plain one.
  const QString lettres = nom.startsWith(u'-') ? nom.mid(1) : nom;
  return !lettres.isEmpty() && (lettres[0].isLetter() || lettres == QStringLiteral("?"));
}

}  // namespace

// Answers true when the program has to end. Help wins over an unknown switch wherever each stands
// on the line, and leaves the exit code at 0.
bool TApplicationCorvane::TraiterAideEtSwitchesInconnus() {
  QStringList simples, avecValeur;
  SwitchesConnus(simples, avecValeur);
  const int n = TCmdLine::ParamCount();
  QString inconnu;
  bool aide = false;
  for (int i = 1; i <= n; ++i) {
    QString nom;
    if (!EstSwitch(TCmdLine::ParamStr(i), nom)) continue;
    if (nom == QStringLiteral("h") || nom == QStringLiteral("?") || nom == QStringLiteral("-help")) {
      aide = true;
    } else if (avecValeur.contains(nom, Qt::CaseInsensitive)) {
      // Without this step, a value such as "-h" would be taken for a request for help, and one
      // such as "-x" for an unknown switch.
      ++i;  // its value, whatever it looks like
    } else if (!simples.contains(nom, Qt::CaseInsensitive) && inconnu.isEmpty()) {
      // Kept as typed, prefix included, for the message; only the first unknown switch is
      // reported.
      inconnu = TCmdLine::ParamStr(i);
    }
  }
  if (aide) {
    std::fputs(FinsDeLigneTerminal(TexteUsage()).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
    return true;
  }
  if (inconnu.isEmpty()) return false;
  const QString texte = Format(LoadResString(ApplicationCorvane_RS_SwitchInconnu_SS), {FNomExecutable, inconnu});
  std::fprintf(stderr, "%s\n", FinsDeLigneTerminal(texte).toLocal8Bit().constData());
  FCodeSortie = CodeSortieLigneDeCommande;
  return true;
}

void TApplicationCorvane::Initialiser() {
  // Counted before the early return because Terminer always takes one off. Only the outermost
  // level installs the hooks, and only the outermost Terminer removes them.
  ++FNiveauInitialisation;
  if (FNiveauInitialisation != 1 || !TApplicationBibliotheque::Existe()) return;
  // Runs before any hook is installed, so an exception raised here leaves no handler behind.
  if (VerifierInstallation) VerifierInstallation();
  auto& bib = TApplicationBibliotheque::Instance();
  InstallerIntercepteurAssertions();
  TSingletonCryptographieMS::Initialiser();
  // Kept so that Idle can call the earlier handler before its own work.
  FAncienOnIdle = bib.OnIdle;
  bib.OnIdle = [this](bool& done) { Idle(done); };
  FIdleInstalle = true;
  // From here on, an exception that reaches the event dispatch opens an error box instead of going
  // to standard error. Aborts and empty messages are passed over in silence.
  bib.OnException = [this](std::exception_ptr e) {
    bool abandon = false;
    const QString m = MessageException(e, &abandon);
    if (!abandon && !m.isEmpty()) AfficherErreur(QString(), m);
  };
  // A service's stop takes the signals over (a signal in between waits in the pipe the
  // program's first line retains them in).
  if (EstServiceNT()) FArretSignaux.reset();
  DemarrerServiceNT();
  // The same orderly stop as the service's, for Ctrl-C and SIGTERM in the foreground.
  if (!EstServiceNT()) CreerArretSignaux();
}

void TApplicationCorvane::Idle(bool& done) {
  // Leaves done at the true it came with, so the loop waits for an event rather than spinning.
  if (!IdleActif) return;
  if (FAncienOnIdle) FAncienOnIdle(done);
  // Sees and may change the answer of the earlier handler: the last one to write done decides
  // whether the loop waits.
  if (SurIdle) SurIdle(done);
  TServicesApplication::Invoquer(TServicesApplication::S_OnIdle);
}

void TApplicationCorvane::BoucleMessages() {
  auto& bib = TApplicationBibliotheque::Instance();
  if (!TApplicationBibliotheque::Existe()) return;
  // A guard rather than a plain assignment, so that Running goes back to false even if an
  // exception leaves this method.
  struct TMarqueEnCours {
    TApplicationBibliotheque& b;
    explicit TMarqueEnCours(TApplicationBibliotheque& x) : b(x) { b.Running = true; }
    ~TMarqueEnCours() { b.Running = false; }
  } marque(bib);
  // Skipped after a failed start-up, which has already raised the termination flag.
  if (bib.MontrerFichePrincipale && !bib.Terminated()) bib.MontrerFichePrincipale();
  bool premierTour = true;
  while (!bib.Terminated()) {
    try {
      // The default services run before the first turn, then only after a turn that ran out of
      // events. While events keep coming, they go first.
      if (premierTour || bib.DernierTourVide())
        TServicesApplication::Invoquer(TServicesApplication::S_Defaut);
      bib.HandleMessage();
      if (!FPremierTourFait) {
        // Set before the handlers are called: if one raises, they are not called again on the next
        // turn.
        FPremierTourFait = true;
        FSurPremierTour.Invoke(this);
      }
    } catch (...) {
      // An exception in a turn is reported and the loop goes on; only the termination flag ends
      // it.
      bib.TraiterException(std::current_exception());
    }
    // Placed after the handler so that a first turn that raised counts as done too.
    premierTour = false;
  }
  // This last pass is outside the try block: an exception here reaches Executer, which sets the
  // failure code and still calls Terminer.
  TServicesApplication::Invoquer(TServicesApplication::S_Defaut);
  TServicesApplication::Arreter();
}

void TApplicationCorvane::Terminer() {
  auto& bib = TApplicationBibliotheque::Instance();
  // The destructor runs after everything else in the method, on early returns and exceptions as
  // well. The level therefore always goes down, and the service thread is stopped last.
  struct TFinNiveau {
    TApplicationCorvane* a;
    ~TFinNiveau() {
      --a->FNiveauInitialisation;
      if (a->EstServiceNT()) ServiceNTCorvane().ArreterThreadService();
    }
  } fin{this};
  if (FNiveauInitialisation != 1 || !TApplicationBibliotheque::Existe()) return;
  // Told first, while the components and the hooks are still there for the listeners to use.
  GetNotifFermeture().Invoke();
  ArreterServiceNT();
  if (FIdleInstalle) {
    // Both handlers capture this application, while the object that holds them is a static that
    // may outlive it. Once they are cleared, exceptions fall back to standard error.
    bib.OnIdle = nullptr;
    bib.OnException = nullptr;
    FIdleInstalle = false;
  }
  if (bib.CacherFenetresSurgissantes) bib.CacherFenetresSurgissantes();
  if (bib.DefinirBulles) bib.DefinirBulles(false);
  // The signal handling and the assertion interceptor are removed only afterwards, so they still
  // cover the destructors of the components.
  bib.DetruireComposants();
  FArretSignaux.reset();
  RetirerIntercepteurAssertions();
}

QString TApplicationCorvane::RepertoireDonneesUtilisateur() const {
  QString base = qEnvironmentVariable("XDG_DATA_HOME");
  if (base.isEmpty() && !qEnvironmentVariable("HOME").isEmpty())
    base = QDir(qEnvironmentVariable("HOME")).filePath(QStringLiteral(".local/share"));
  // With neither XDG_DATA_HOME nor HOME, the program's own folder is returned as it is, and
  // nothing is created.
  if (base.isEmpty()) return RepertoireApplication();
  // Stays "0" when no identity is registered or its version has no numbers.
  QString majeure = QStringLiteral("0");
  if (auto info = GetInformationApplication()) {
    const TypeVersion v = info->GetVersion();
    if (!v.Numeros.isEmpty()) majeure = QString::number(v.Numeros.first());
  }
  QDir dossier(base);
  // Separates programs, major versions and classes: with executable "serveur", version 3.2 and a
  // NomClasse() of "TServeur", the folder is "Corvane/serveur-3-TServeur/".
  const QString nom = FNomExecutable + QLatin1Char('-') + majeure + QLatin1Char('-') + NomClasse();
  const QString chemin = dossier.filePath(QStringLiteral("Corvane/") + nom);
  // The folder is created by asking for it, and the path ends with a slash so that a file name can
  // be appended directly.
  QDir().mkpath(chemin);
  return QDir::cleanPath(chemin) + QLatin1Char('/');
}

QString TApplicationCorvane::GetRepertoireExecutable() { return RepertoireApplication(); }

QString TApplicationCorvane::GetRepertoireDonneesCommunes() { return RepertoireDonneesCommunesMachine(); }

bool TApplicationCorvane::GetIdentite(TypeVersion& version, QString& nom, QString& composant) {
  auto info = GetInformationApplication();
  // The three output parameters keep their values when no identity is registered.
  if (!info) return false;
  version = info->GetVersion();
  nom = info->GetNom();
  composant = info->GetComposant();
  return true;
}

// --- service side ---

QString TApplicationCorvane::GetIdentifiant() const { return ServiceNTCorvane().Identifiant(); }
// No copy is kept in this class: getters and setters all reach the object that installation, start
// and stop work on.
void TApplicationCorvane::SetIdentifiant(const QString& v) { ServiceNTCorvane().SetIdentifiant(v); }
QString TApplicationCorvane::GetTitre() const { return ServiceNTCorvane().Titre(); }
void TApplicationCorvane::SetTitre(const QString& v) { ServiceNTCorvane().SetTitre(v); }
QString TApplicationCorvane::GetDescriptif() const { return ServiceNTCorvane().Description(); }
void TApplicationCorvane::SetDescriptif(const QString& v) { ServiceNTCorvane().SetDescription(v); }
QStringList TApplicationCorvane::GetParametresLigneDeCommande() const {
  return ServiceNTCorvane().ParametresLigneDeCommande();
}
void TApplicationCorvane::SetParametresLigneDeCommande(const QStringList& v) {
  ServiceNTCorvane().SetParametresLigneDeCommande(v);
}
QString TApplicationCorvane::GetGroupe() const { return ServiceNTCorvane().NomGroupe(); }
void TApplicationCorvane::SetGroupe(const QString& v) { ServiceNTCorvane().SetGroupe(v); }
bool TApplicationCorvane::EstServiceNT() const { return ServiceNTCorvane().EstLance(); }
bool TApplicationCorvane::ServiceNTEstInstalle() const {
  return TServiceControlManager::ServiceNTEstInstalle(ServiceNTCorvane());
}
int TApplicationCorvane::EtatDuServiceNT() const {
  return TServiceControlManager::EtatDuServiceNT(ServiceNTCorvane());
}

void TApplicationCorvane::DemarrerServiceNT() {
  if (EstServiceNT()) ServiceNTCorvane().Demarrer();
}

void TApplicationCorvane::ArreterServiceNT() {
  // Does not end the service thread, which the guard in Terminer stops later.
  if (EstServiceNT()) ServiceNTCorvane().Arreter();
}

void TApplicationCorvane::RapporterInstallation(bool installation, bool succes, const QString& nom,
                                                const QString& raison) {
  QString texte;
  if (!succes) {
    texte = LoadResString(ServiceControlManager_RS_ErreurServicesNTIndisponibles);
    if (!raison.isEmpty()) texte += QStringLiteral("\r\n") + raison;
  } else {
    texte = Format(LoadResString(installation ? ServiceControlManager_RS_ServiceNTInstalle_S
                                              : ServiceControlManager_RS_ServiceNTDesinstalle_S),
                   {nom});
  }
  QString inutilise;
  // Only the Boolean counts and the value is thrown away. When it is true the box is suppressed,
  // and a success then prints nothing at all.
  const bool silencieux = TCmdLine::ValeurParam(
      installation ? QStringLiteral("install") : QStringLiteral("uninstall"), inutilise);
  if (!silencieux) {
    ::AfficherMessage(true, texte, QString(), GB_InformationOk, BM_Ok);
  } else if (!succes && !raison.isEmpty()) {
    // No report box, but a failure still says why (a launcher reads it, see InstallerServiceNT
    // of the common layer).
    const QByteArray ligne = FinsDeLigneTerminal(raison + QLatin1Char('\n')).toUtf8();
    std::fwrite(ligne.constData(), 1, static_cast<size_t>(ligne.size()), stderr);
    std::fflush(stderr);
  }
}

namespace {
QString NomAffichageApplication(const TApplicationCorvane& a) {
  // Without a registered identity, the report names the executable instead.
  if (auto info = GetInformationApplication()) return info->GetNomAffichage();
  return a.NomExecutable();
}
}  // namespace

bool TApplicationCorvane::InstallerServiceNT() {
  TEchecServiceNT echec;
  const bool ok = TServiceControlManager::InstallerServiceNT(ServiceNTCorvane(), echec);
  // The user is told of success and failure alike, before the caller gets the result.
  RapporterInstallation(true, ok, NomAffichageApplication(*this), echec.Raison);
  return ok;
}

bool TApplicationCorvane::DesinstallerServiceNT() {
  TEchecServiceNT echec;
  const bool ok = TServiceControlManager::DesinstallerServiceNT(ServiceNTCorvane(), echec);
  RapporterInstallation(false, ok, NomAffichageApplication(*this), echec.Raison);
  return ok;
}

bool TApplicationCorvane::LancerEnAdministrateur(const QString& programme, const QStringList& parametres,
                                                 int attenteMs, TResultatCommande* resultat) {
  // Only whether attenteMs is zero is passed on: 5000 and 1 give the same call. The result pointer
  // may be null when the caller needs just the yes or no.
  const TResultatCommande r = LancerAvecPkexec(programme, parametres, attenteMs != 0);
  if (resultat) *resultat = r;
  return r.Reussi();
}

// --- TApplicationDBCorvane ---

TApplicationDBCorvane::TApplicationDBCorvane() {
  // Without an events manager the relays are simply not attached, and the object is still usable.
  if (TMulticastEventsManager* e = EvenementsServices()) {
    e->Event<TErreurVerificationEvent>().Add(this, &TApplicationDBCorvane::RelaisErreurVerification);
    e->Event<TActivationServiceEvent>().Add(this, &TApplicationDBCorvane::RelaisActivationService);
  }
}

TApplicationDBCorvane::~TApplicationDBCorvane() {
  // The manager is asked for again because it may be gone by now. If it is there, both relays must
  // be removed, as they point to this object.
  if (TMulticastEventsManager* e = EvenementsServices()) {
    e->Event<TErreurVerificationEvent>().Remove(this, &TApplicationDBCorvane::RelaisErreurVerification);
    e->Event<TActivationServiceEvent>().Remove(this, &TApplicationDBCorvane::RelaisActivationService);
  }
}

// Has to run before the Qt application object is built, because Qt picks its platform plug-in in
// that constructor. That is why it works on the raw arguments.
void PreparerPlateformeService(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  if (!TServiceNTCorvane::ArgumentsDemandentService(arguments)) return;
  // With a display of either kind the platform is left alone. With none, "offscreen" replaces
  // whatever QT_QPA_PLATFORM held, since a graphical application object could not start otherwise.
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
}
