/*
 * Runs the life cycle of a TApplicationCommuneCorvane inside the test process and checks its
 * steps, exit codes, message boxes and service commands. A subclass writes each step it goes
 * through to a list owned by the fixture, so that comparing lists checks both the order and the
 * state left by the base class. The fixture registers that object as the application instance,
 * replaces the command line and diverts message boxes to gMessages; derived fixtures add temporary
 * service folders or drop the administrator right. The closing tests go through real processes: a
 * scripted pkexec, and a child started as a service and stopped by a signal.
 */
#include "communication/endpoints/ApplicationCommuneCorvane.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cstdio>
#include <unistd.h>

#include "communication/endpoints/GestionnaireInterlocuteurs.h"
#include "foundation/application/ApplicationBibliotheque.h"
#include "foundation/application/CmdLine.h"
#include "foundation/kernel/KrExceptions.h"
#include "foundation/application/KrMessagesAvecDelai.h"
#include "foundation/crypto/ConstantesProtocole.h"
#include "foundation/journal/I_JournalEvenements.h"
#include "foundation/settings/I_PersistanceParametresApplicatif.h"
#include "support/DossiersApplicationTemporaires.h"
#include "platform/ExecuteurCommandes.h"
#include "platform/ServiceSystemd.h"
#include "support/CommandesFactices.h"
#include "support/ServicesTemporaires.h"

namespace {

// Global because MessageCapture is a free function with no context argument. Tests that run
// several cases clear it before each one, otherwise the texts of the previous case would be
// compared again.
QStringList gMessages;  // texts shown through the message boxes

// Stands in for the real box through CrochetAfficherMessage. It answers MR_Ok at once, so no run
// waits for a user.
int MessageCapture(bool, const QString& texte, const QString&, TypeGenreMessage, TypeBoutonsMessage, QObject*,
                   int32_t, int32_t, int32_t, bool) {
  gMessages << texte;
  return MR_Ok;
}

// Where TApplicationTest makes a run fail: Exception and Abandon are thrown from
// LancerApplication, DansTerminer from Terminer.
enum class TEchec { Aucun, Exception, Abandon, DansTerminer };

// The overridden steps log their name before calling the base class and the resulting state after
// it. An entry therefore shows that a step was entered, and the entries following it show what the
// base class did.
class TApplicationTest : public TApplicationCommuneCorvane {
 public:
  // Keeps a reference to the caller's list, which must outlive the object. The fixture ensures
  // this by freeing the application in TearDown, before its own members are destroyed.
  explicit TApplicationTest(QStringList& journal) : J(journal) {}
  // The same text ends the folder name that PerUserDataFolderUnderXdgDataHome expects, so changing
  // one means changing the other.
  QString NomClasse() const override { return QStringLiteral("TApplicationTest"); }
  TEchec Echec = TEchec::Aucun;
  // Number of idle calls before the loop is told to end. The handler decrements first: with 3 it
  // reads 2, 1, 0 and terminates on the third call. It is not reset between runs, but a value
  // already at zero or below ends the next loop on its first idle call.
  int ToursAvantFin = 1;
  // Takes the place of the real check of rights, so results do not depend on the account that runs
  // the tests.
  bool Administrateur = true;
  bool EstAdministrateur() const override { return Administrateur; }
  using TApplicationCommuneCorvane::SetCodeSortie;

  // The identifier set here is the one the pkexec commands of ApplicationAdministrateur are
  // expected to carry, although that fixture sets none itself.
  void PreparerServiceNT() override {
    J << "PreparerServiceNT";
    SetIdentifiant(QStringLiteral("RelaisTestService"));
  }
  // The state is logged after the base call, so "oui" means that the base class itself has put the
  // manager, the journals and the settings in place.
  void Initialiser() override {
    J << "Initialiser";
    TApplicationCommuneCorvane::Initialiser();
    J << QStringLiteral("interlocuteurs:%1").arg(GetGestionnaireInterlocuteurs() ? "oui" : "non");
    J << QStringLiteral("journaux:%1 parametres:%2")
             .arg(GetJournauxEvenements() ? "oui" : "non", GetPersistanceParametresApplicatif() ? "oui" : "non");
  }
  void LancerApplication() override {
    J << "LancerApplication";
    TApplicationCommuneCorvane::LancerApplication();
    J << QStringLiteral("modeCommit:%1").arg(GetModeCommit() ? "oui" : "non");
    // Thrown before the closing notification and the idle handler are set up, which is why the
    // lists expected after a failed start hold no "NotifFermeture".
    if (Echec == TEchec::Exception) throw Exception(QStringLiteral("échec du lancement"));
    if (Echec == TEchec::Abandon) throw EAbort(QStringLiteral("abandon"));
    GetNotifFermeture().Add(TMulticastEvent<>::Fonction(this, [this] { J << "NotifFermeture"; }));
    // Installed at launch only. A test that calls Initialiser and BoucleMessages directly must
    // supply its own handler to end the loop.
    SurIdle = [this](bool& done) {
      done = false;  // called again at once until the count runs out
      if (--ToursAvantFin <= 0) TApplicationBibliotheque::Instance().Terminate();
    };
  }
  void BoucleMessages() override {
    J << "BoucleMessages";
    TApplicationCommuneCorvane::BoucleMessages();
  }
  // The services are looked at once the base class has finished. The "services restants" entry is
  // written only when one is left over, and then breaks any comparison with a complete expected
  // list. The injected failure comes last, after the base class has done its work.
  void Terminer() override {
    J << "Terminer";
    TApplicationCommuneCorvane::Terminer();
    J << QStringLiteral("apres:interlocuteurs:%1").arg(GetGestionnaireInterlocuteurs() ? "oui" : "non");
    if (GetJournauxEvenements() || GetPersistanceParametresApplicatif()) J << "apres:services restants";
    if (Echec == TEchec::DansTerminer) throw Exception(QStringLiteral("échec à la fin"));
  }
  // Title and text are joined without a separator. An expected entry such as "AfficherErreur:échec
  // du lancement" therefore also requires an empty title.
  void AfficherErreur(const QString& titre, const QString& texte) override {
    J << QStringLiteral("AfficherErreur:%1%2").arg(titre, texte);
  }

  QStringList& J;
};

class Application : public ::testing::Test {
 protected:
  // Resets the library application first, then sets the command line before the application object
  // is created and registered. The program name "RelaisTest" comes back in the settings file, the
  // per-user folder and the service commands that the tests expect.
  void SetUp() override {
    TApplicationBibliotheque::Instance().Reinitialiser();
    TCmdLine::DefinirParametres({QStringLiteral("/opt/velimar/RelaisTest")});
    gMessages.clear();
    CrochetAfficherMessage = &MessageCapture;
    FApplication = Creer<TApplicationTest>(FJournal);
    FApplication->EnregistrerInstance();
  }
  // Withdraws the registered instance before freeing it, so the registry does not point at a dead
  // object. ApplicationSansInstance also relies on this, since it requires that no instance is
  // registered.
  void TearDown() override {
    TApplicationCorvane::LibererInstance();
    FApplication->Free();
    CrochetAfficherMessage = nullptr;
    TCmdLine::UtiliserParametresApplication();
    TApplicationBibliotheque::Instance().Reinitialiser();
  }
  TDossiersApplicationTemporaires FDossiers;  // journals, settings and syslog of the runs
  QStringList FJournal;
  TApplicationTest* FApplication = nullptr;
};

// The reference run: one idle call ends the loop. "NotifFermeture" falls between "Terminer" and
// "apres:" because the notification fires inside the base class's Terminer. Commit mode is on
// during the launch and off again once Executer returns.
TEST_F(Application, RunsEveryStepInOrder) {
  FApplication->Executer();
  EXPECT_EQ(FJournal, (QStringList{"PreparerServiceNT", "Initialiser", "interlocuteurs:oui",
                                   "journaux:oui parametres:oui", "LancerApplication", "modeCommit:oui",
                                   "BoucleMessages", "Terminer", "NotifFermeture", "apres:interlocuteurs:non"}));
  EXPECT_EQ(FApplication->CodeSortie(), 0);
  EXPECT_EQ(FApplication->NiveauInitialisation(), 0);
  EXPECT_FALSE(GetModeCommit());
  EXPECT_EQ(&TApplicationCorvane::InstanceApplication(), FApplication);
  EXPECT_EQ(&TApplicationCommuneCorvane::ApplicationCommune(), FApplication);
}

// An ordinary exception is shown while EAbort stays silent. In both cases the loop and Terminer
// still run, and the exit code reports the failed start.
TEST_F(Application, FailedStartUpIsShownAndStillTerminates) {
  struct Cas {
    TEchec echec;
    QStringList attendu;
  };
  const Cas cas[] = {
      {TEchec::Exception,
       {"LancerApplication", "modeCommit:oui", "AfficherErreur:échec du lancement", "BoucleMessages",
        "Terminer", "apres:interlocuteurs:non"}},
      {TEchec::Abandon,
       {"LancerApplication", "modeCommit:oui", "BoucleMessages", "Terminer", "apres:interlocuteurs:non"}},
  };
  for (const auto& c : cas) {
    FJournal.clear();
    // The same application object runs once per case, so the end requested by the previous run has
    // to be cleared first.
    TApplicationBibliotheque::Instance().Reinitialiser();
    FApplication->Echec = c.echec;
    FApplication->Executer();
    QStringList vu = FJournal;
    // Keeps only what follows the launch, as the earlier steps have their own test. If the launch
    // was never reached, the search gives the end of the list, everything is erased and the
    // comparison fails.
    vu.erase(vu.begin(), std::find(vu.begin(), vu.end(), QStringLiteral("LancerApplication")));
    EXPECT_EQ(vu, c.attendu);
    EXPECT_EQ(FApplication->CodeSortie(), TApplicationCorvane::CodeSortieEchecDemarrage)
        << "a failed start-up is a failure for the process too";
  }
}

// The start-up loads the settings file of the data folder, applies its protocol constants
// and says what runs in the journal; a constant that does not parse fails the start-up.
TEST_F(Application, StartUpAppliesTheProtocolConstantsOfTheSettingsFile) {
  // The protocol constants are shared by the whole process. Restoring them in a destructor also
  // covers an ASSERT that leaves the test early.
  struct TRetour {
    ~TRetour() { DefinirConstantesProtocole(ConstantesProtocoleParDefaut()); }
  } retour;
  // Truncates the file, so the second call replaces the first value. An ASSERT that fails in here
  // leaves only the lambda, not the test.
  auto ecrire = [&](const char* valeur) {
    QFile f(FDossiers.DossierDonnees() + QStringLiteral("/RelaisTest.xcfg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ROOT>\r\n  <CONSTANTESPROTOCOLE>\r\n"
                       "    <MotBrouilleur0>") +
            valeur + "</MotBrouilleur0>\r\n  </CONSTANTESPROTOCOLE>\r\n</ROOT>\r\n");
  };
  ecrire("0x1234");
  FApplication->Initialiser();
  EXPECT_EQ(ConstantesProtocole().MotsBrouilleur[0], 0x1234);
  // The file names only word 0, so word 1 must keep its default: the settings complete the
  // defaults instead of replacing the whole set.
  EXPECT_EQ(ConstantesProtocole().MotsBrouilleur[1], ConstantesProtocoleParDefaut().MotsBrouilleur[1]);
  const auto journaux = GetJournauxEvenements();
  ASSERT_TRUE(journaux);
  // The journal page is read while the application is still initialised, since Terminer withdraws
  // the journals. It must lie in the per-user folder and name the settings file that was loaded.
  QFile page(journaux->GetNomFichier(0));
  ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << page.fileName().toStdString();
  EXPECT_TRUE(page.fileName().startsWith(FDossiers.DossierDonneesUtilisateur()));
  EXPECT_TRUE(QString::fromUtf8(page.readAll()).contains(FDossiers.DossierDonnees() + QStringLiteral("/RelaisTest.xcfg")));
  FApplication->Terminer();
  EXPECT_FALSE(GetJournauxEvenements());
  EXPECT_FALSE(GetPersistanceParametresApplicatif());

  // Back to the defaults before the bad value is tried, so that the equality checked after the run
  // shows that the failed start changed no constant.
  DefinirConstantesProtocole(ConstantesProtocoleParDefaut());
  ecrire("pas un nombre");
  FJournal.clear();
  FApplication->Executer();
  EXPECT_EQ(FApplication->CodeSortie(), TApplicationCorvane::CodeSortieEchecDemarrage);
  // The error shown has to name the faulty constant, so that the user knows which entry to
  // correct.
  EXPECT_TRUE(FJournal.filter(QStringLiteral("AfficherErreur:")).join(u' ').contains(QStringLiteral("MotBrouilleur0")))
      << FJournal.join(u'|').toStdString();
  EXPECT_EQ(ConstantesProtocole(), ConstantesProtocoleParDefaut());
  EXPECT_FALSE(GetPersistanceParametresApplicatif());
}

// Help and unknown switches end the program before anything runs.
TEST_F(Application, HelpAndUnknownSwitchesEndTheProgramAtOnce) {
  struct Cas {
    QStringList arguments;
    int code;
  };
  // In the "-svc" case, "-x" is the value of "-Identifiant"; read as a switch it would be unknown
  // and give the command-line error code, whereas the "/h" after it is read and asks for help. In
  // the last case "--" stops the reading, so the program runs normally.
  const Cas cas[] = {
      {{"-h"}, 0},
      {{"--help"}, 0},
      {{"/?"}, 0},
      {{"-svc", "-Identifiant", "-x", "/h"}, 0},  // a switch's value is not a switch
      {{"-inconnu"}, TApplicationCorvane::CodeSortieLigneDeCommande},
      {{"10.0.0.1", "49300", "--inconnu"}, TApplicationCorvane::CodeSortieLigneDeCommande},
      {{"--", "-inconnu"}, 0},  // after "--": not read
  };
  for (const auto& c : cas) {
    FJournal.clear();
    TApplicationBibliotheque::Instance().Reinitialiser();
    TCmdLine::DefinirParametres(QStringList{"/opt/velimar/RelaisTest"} + c.arguments);
    FApplication->Executer();
    EXPECT_EQ(FApplication->CodeSortie(), c.code) << c.arguments.join(' ').toStdString();
    // The "--" case is the one that really runs, so its journal is filled; for the others an empty
    // journal shows that no step was started.
    if (c.arguments.first() != QStringLiteral("--")) {
      EXPECT_TRUE(FJournal.isEmpty()) << c.arguments.join(' ').toStdString();
    }
  }
}

// The exception leaves Terminer at the very end of the run. If Executer let it through, the test
// would fail at that call.
TEST_F(Application, ExecuterAlwaysReturns) {
  FApplication->Echec = TEchec::DansTerminer;
  FApplication->Executer();
  EXPECT_TRUE(FJournal.contains(QStringLiteral("Terminer")));
}

TEST_F(Application, FirstTurnFiresOnceEvenWhenAHandlerThrows) {
  int premiers = 0;
  FApplication->SurPremierTour().Add(
      TMulticastEvent<TApplicationCorvane*>::Fonction(&premiers, [&](TApplicationCorvane*) {
        ++premiers;
        throw Exception(QStringLiteral("premier tour"));
      }));
  // Three idle calls give the event further chances to fire, so a count of 1 shows that it fires
  // once even though its handler threw. The counter is raised before the throw, so the failed call
  // counts too.
  FApplication->ToursAvantFin = 3;
  FApplication->Executer();
  EXPECT_EQ(premiers, 1);
  EXPECT_TRUE(FJournal.contains(QStringLiteral("AfficherErreur:premier tour")));
}

TEST_F(Application, IdleHandlerNotDoneIsCalledAgainWithoutEvents) {
  int appels = 0;
  FApplication->ToursAvantFin = 1000;
  FApplication->Initialiser();
  // Set directly, because LancerApplication, which would install the counting handler, is not
  // called here. Nothing sends events: a loop that waited for one after done = false would not get
  // to 50. The exact count also shows that no idle call follows Terminate.
  FApplication->SurIdle = [&](bool& done) {
    ++appels;
    done = false;  // asks to be called again at once
    if (appels == 50) TApplicationBibliotheque::Instance().Terminate();
  };
  FApplication->BoucleMessages();
  FApplication->Terminer();
  EXPECT_EQ(appels, 50);
}

// The second call raises the level to 2 even though the common layer throws, so two calls to
// Terminer are needed to come back to 0. The common layer's services already go with the first of
// them.
TEST_F(Application, InitialiserTwiceRunsItsStepsOnce) {
  FApplication->Initialiser();
  EXPECT_THROW(FApplication->Initialiser(), EListError) << "the common layer registers its manager again";
  EXPECT_EQ(FApplication->NiveauInitialisation(), 2);
  FApplication->Terminer();  // level 2: only counted down
  EXPECT_TRUE(GetGestionnaireInterlocuteurs() == nullptr) << "the common layer removes its services";
  FApplication->Terminer();
  EXPECT_EQ(FApplication->NiveauInitialisation(), 0);
}

TEST_F(Application, SecondRegistrationKeepsTheFirstInstance) {
  QStringList autreJournal;
  // The journal is declared before the object that keeps a reference to it. This object does not
  // become the registered instance and the fixture does not know it, so the test frees it itself.
  auto* autre = Creer<TApplicationTest>(autreJournal);
  autre->EnregistrerInstance();
  EXPECT_EQ(&TApplicationCorvane::InstanceApplication(), FApplication);
  autre->Free();
}

// Uses no fixture, so nothing registers an application. The exception is caught by hand because
// its text is checked as well as its type.
TEST(ApplicationSansInstance, RaisesNotInitialised) {
  ASSERT_FALSE(TApplicationCorvane::InstanceEnregistree());
  try {
    (void)TApplicationCorvane::InstanceApplication();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Corvane : Application non initialisée"));
  }
}

TEST_F(Application, PerUserDataFolderUnderXdgDataHome) {
  QTemporaryDir d;
  const QByteArray ancien = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", d.path().toUtf8());
  // The folder is asked for while the variable points at the temporary directory, which is put
  // back before the checks. The call must also create the folder, not just build its path.
  const QString dossier = FApplication->RepertoireDonneesUtilisateur();
  qputenv("XDG_DATA_HOME", ancien);
  EXPECT_EQ(dossier, d.path() + QStringLiteral("/Corvane/RelaisTest-0-TApplicationTest/"));
  EXPECT_TRUE(QDir(dossier).exists());
}

// Adds a units folder and a command runner for the service operations. The tests read the unit
// files there and script the answers of systemctl.
class ApplicationLigneDeCommande : public Application {
 protected:
  TServicesTemporaires FServices;
};

TEST_F(ApplicationLigneDeCommande, InstallSwitchesInstallAndEndTheProgram) {
  // "-svc" is no part of the installation, so it must be kept among the parameters of the service
  // to install. What follows "--" must not reach the unit file.
  TCmdLine::DefinirParametres({"/opt/velimar/RelaisTest", "-InstallerServiceNT", "-Identifiant",
                               "RelaisTestService", "-Titre", "Relais de test", "-Descriptif", "Un relais",
                               "-NomApplication", "Relais VELIMAR", "-svc", "--", "ignoré"});
  FApplication->Executer();
  EXPECT_EQ(FJournal, QStringList{"PreparerServiceNT"}) << "the program ends without running";
  ASSERT_EQ(gMessages.size(), 1);
  EXPECT_EQ(
      gMessages[0],
      QStringLiteral(
          "Au prochain démarrage de l'ordinateur Relais VELIMAR sera exécuté comme un service Windows."));
  EXPECT_EQ(FApplication->GetParametresLigneDeCommande(), QStringList{"-svc"});
  QFile unite(FServices.DossierUnites() + QStringLiteral("/RelaisTestService.service"));
  ASSERT_TRUE(unite.open(QIODevice::ReadOnly));
  const QString texte = QString::fromUtf8(unite.readAll());
  // The description carries the maker's prefix before the title. The grouped removal is tried
  // further down on a unit whose description has that same prefix.
  EXPECT_TRUE(texte.contains(QStringLiteral("Corvane - Relais de test")));
  EXPECT_FALSE(texte.contains(QStringLiteral("ignoré")));
}

TEST_F(ApplicationLigneDeCommande, SwitchCases) {
  struct Cas {
    QStringList arguments;
    QString message;
  };
  // The third case gives two operations at once: a single message is expected, about the missing
  // parameter of the grouped removal. The last two succeed without a box.
  const Cas cas[] = {
      {{"-InstallerServiceNT", "-Identifiant", "X", "-Titre", "T", "-NomApplication", "N"},
       QStringLiteral("Paramètre \"Descriptif\" manquant")},
      {{"-DesinstallerServiceNT", "-NomApplication", "N"},
       QStringLiteral("Paramètre \"Identifiant\" manquant")},
      {{"-DesinstallerServicesNTCorvane", "-InstallerServiceNT"},
       QStringLiteral("Paramètre \"Critere\" manquant")},
      {{"-InstallerServiceNT", "-Identifiant", "X", "-Titre", "T", "-Descriptif", "D", "-NomApplication", "N",
        "-install"},
       QString()},                                                           // "install" silences the report
      {{"-DesinstallerServicesNTCorvane", "-Critere", "aucun"}, QString()},  // nothing matches: empty report
  };
  for (const auto& c : cas) {
    gMessages.clear();
    // Emptied before the run, so that an empty journal afterwards shows that Executer started no
    // step.
    FJournal.clear();
    // The first three cases end with code 1; without this reset that value could be mistaken for
    // the result of the cases expecting 0.
    FApplication->SetCodeSortie(0);
    TCmdLine::DefinirParametres(QStringList{"/opt/velimar/RelaisTest"} + c.arguments);
    FApplication->Executer();
    EXPECT_TRUE(FJournal.isEmpty()) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(gMessages, c.message.isEmpty() ? QStringList() : QStringList{c.message})
        << c.arguments.join(' ').toStdString();
    // A missing parameter is a failure of the program.
    EXPECT_EQ(FApplication->CodeSortie(), c.message.isEmpty() ? 0 : 1) << c.arguments.join(' ').toStdString();
  }
}

// The standard error output of this process, kept in a temporary file while the object lives.
class TCaptureErreurStandard {
 public:
  // Flushes first, so text already buffered goes to the real error output and not into the
  // capture. The file must be open before its descriptor can replace descriptor 2, whose original
  // is kept in FAncienne.
  TCaptureErreurStandard() {
    std::fflush(stderr);
    FFichier.open();
    FAncienne = ::dup(2);
    ::dup2(FFichier.handle(), 2);
  }
  ~TCaptureErreurStandard() { Fin(); }
  // A copy would hold the same saved descriptor, and both objects would restore and close it.
  TCaptureErreurStandard(const TCaptureErreurStandard&) = delete;
  TCaptureErreurStandard& operator=(const TCaptureErreurStandard&) = delete;
  // Puts the original output back, then returns what was captured. FAncienne becomes -1
  // afterwards, so the destructor can call it again without closing a descriptor twice; a further
  // call simply reads the file again.
  QByteArray Fin() {
    if (FAncienne >= 0) {
      // Text still buffered must be written while descriptor 2 leads to the file, or it would be
      // missing from the capture.
      std::fflush(stderr);
      ::dup2(FAncienne, 2);
      ::close(FAncienne);
      FAncienne = -1;
    }
    // The writes made through descriptor 2 moved the offset it shares with the file, so reading
    // has to start again from the beginning.
    FFichier.seek(0);
    return FFichier.readAll();
  }

 private:
  QTemporaryFile FFichier;
  int FAncienne = -1;
};

TEST_F(ApplicationLigneDeCommande, FailedOperationSaysWhyAndEndsNonZero) {
  const QString renouveler = QStringLiteral("Veuillez renouveler l'opération plus tard.\r\n");
  const QStringList installer{"-InstallerServiceNT", "-Identifiant", "RelaisTestService", "-Titre",
                              "Relais de test",      "-Descriptif",  "Un relais",         "-NomApplication",
                              "Relais VELIMAR"};
  const QString unite = FServices.DossierUnites() + QStringLiteral("/RelaisTestService.service");
  // A command that did start but exited with code 1 and gave a reason, as opposed to one that
  // could not be run at all.
  TResultatCommande refus;
  refus.Lance = true;
  refus.CodeSortie = 1;
  refus.Erreurs = "Failed to reload daemon: Access denied\n";
  struct Cas {
    const char* nom;
    QStringList arguments;
    QString compte;  // the service account
    bool administrateur;
    bool refusSystemctl;
    QString message;
    int code;
  };
  // The order matters, because the cases share one units folder. "installé" leaves the unit that
  // "déjà installé" runs into, "désinstallé" removes it and "absent" then finds none. "root sans
  // systemd" expects the systemctl error and not "déjà installé", which requires the refused
  // installation before it to leave no unit behind. The installing cases also need an account
  // named "daemon" on the machine.
  const Cas cas[] = {
      {"compte absent", installer, "compte_inexistant_velimar", true, false,
       renouveler +
           "Le compte du service \"compte_inexistant_velimar\" n'existe pas : créez-le (useradd "
           "--system compte_inexistant_velimar) ou nommez-en un autre avec VELIMAR_UTILISATEUR_SERVICE.",
       1},
      {"installé", installer, "daemon", true, false,
       "Au prochain démarrage de l'ordinateur Relais VELIMAR sera exécuté comme un service Windows.", 0},
      {"déjà installé", installer, "daemon", true, false,
       renouveler + QStringLiteral("Le service est déjà installé : %1 existe.").arg(unite), 1},
      {"désinstallé",
       {"-DesinstallerServiceNT", "-Identifiant", "RelaisTestService", "-NomApplication", "N"},
       "daemon",
       true,
       false,
       "Au prochain démarrage de l'ordinateur N ne sera plus exécuté comme un service Windows.",
       0},
      {"absent",
       {"-DesinstallerServiceNT", "-Identifiant", "RelaisTestService", "-NomApplication", "N"},
       "daemon",
       true,
       false,
       renouveler + QStringLiteral("Le service n'est pas installé : %1 n'existe pas.").arg(unite),
       1},
      // Without root, a failure for want of rights gives the command to run as root.
      {"sans droits", installer, "daemon", false, true,
       renouveler + "La commande « systemctl daemon-reload » a échoué (code 1) : Failed to reload daemon: "
                    "Access denied\r\n"
                    "Lancez la commande en tant que root : sudo /opt/velimar/RelaisTest -InstallerServiceNT "
                    "-Identifiant "
                    "RelaisTestService -Titre 'Relais de test' -Descriptif 'Un relais' -NomApplication "
                    "'Relais VELIMAR'",
       1},
      {"root sans systemd", installer, "daemon", true, true,
       renouveler + "La commande « systemctl daemon-reload » a échoué (code 1) : Failed to reload daemon: "
                    "Access denied",
       1},
  };
  for (const Cas& c : cas) {
    // A new runner for each case keeps a scripted refusal from reaching the next one.
    auto executeur = std::make_shared<TExecuteurEnregistreur>();  // the same folders, a runner of its own
    TServicesSystemd::DefinirExecuteur(executeur);
    TServicesSystemd::DefinirUtilisateur(c.compte);
    if (c.refusSystemctl) executeur->Repondre(QStringLiteral("daemon-reload"), refus);
    FApplication->Administrateur = c.administrateur;
    FApplication->SetCodeSortie(0);
    gMessages.clear();
    TCmdLine::DefinirParametres(QStringList{"/opt/velimar/RelaisTest"} + c.arguments);
    FApplication->Executer();
    EXPECT_EQ(gMessages, QStringList{c.message})
        << c.nom << " : " << gMessages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(FApplication->CodeSortie(), c.code) << c.nom;
  }

  // Silenced ("-install"), a failure shows no box but still says why on the error output.
  gMessages.clear();
  FApplication->SetCodeSortie(0);
  TServicesSystemd::DefinirUtilisateur(QStringLiteral("compte_inexistant_velimar"));
  TCmdLine::DefinirParametres(QStringList{"/opt/velimar/RelaisTest"} + installer + QStringList{"-install"});
  // Starts just before the run, so that it holds only what the run writes. The text must begin
  // with the reason itself, without the "Veuillez renouveler" sentence that opens the box.
  TCaptureErreurStandard capture;
  FApplication->Executer();
  const QByteArray erreurs = capture.Fin();
  EXPECT_TRUE(gMessages.isEmpty());
  EXPECT_EQ(FApplication->CodeSortie(), 1);
  EXPECT_TRUE(erreurs.startsWith("Le compte du service \"compte_inexistant_velimar\" n'existe pas"))
      << erreurs.constData();

  // Removing every service of the maker fails when one of them stays.
  TServicesSystemd::DefinirUtilisateur(QStringLiteral("daemon"));
  // The loop above installed runners of its own. Without this line the refusal scripted on
  // FServices.Executeur would not be used.
  TServicesSystemd::DefinirExecuteur(FServices.Executeur);
  QDir().mkpath(FServices.DossierUnites());
  QFile autre(FServices.DossierUnites() + QStringLiteral("/Autre.service"));
  ASSERT_TRUE(autre.open(QIODevice::WriteOnly));
  // Written by hand, with the prefix in its description and a title containing the criterion
  // "relais", so the grouped removal selects it. The refused "disable" then makes it stay.
  autre.write("[Unit]\nDescription=Corvane - Autre relais\n");
  autre.close();
  FServices.Executeur->Repondre(QStringLiteral("disable"), refus);
  FApplication->SetCodeSortie(0);
  gMessages.clear();
  TCmdLine::DefinirParametres(
      {"/opt/velimar/RelaisTest", "-DesinstallerServicesNTCorvane", "-Critere", "relais"});
  FApplication->Executer();
  EXPECT_EQ(FApplication->CodeSortie(), 1);
  ASSERT_EQ(gMessages.size(), 1);
  EXPECT_TRUE(
      gMessages[0].startsWith(QStringLiteral("Le service Corvane - Autre relais n'a pas pu être supprimé")));
}

// An application without administrator rights whose service properties are set directly, so that
// InstallerServiceNT and DesinstallerServiceNT have to go through pkexec.
class ApplicationAdministrateur : public Application {
 protected:
  // The base SetUp comes first because it creates FApplication. The empty group is deliberate
  // data: it must travel as an empty argument and not disappear from the command.
  void SetUp() override {
    Application::SetUp();
    FApplication->Administrateur = false;
    FApplication->SetTitre(QStringLiteral("Relais de test"));
    FApplication->SetDescriptif(QStringLiteral("Un relais"));
    FApplication->SetGroupe(QString());
    FApplication->SetParametresLigneDeCommande({});
  }
  // The path of the running test executable, not the one given to TCmdLine: this is the program
  // that the second copy has to start.
  static QString Programme() { return QCoreApplication::applicationFilePath(); }
};

TEST_F(ApplicationAdministrateur, SecondCopyThroughPkexecReportsItsOutcome) {
  const QString renouveler = QStringLiteral("Veuillez renouveler l'opération plus tard.\r\n");
  // The command as typed in a shell: values with spaces and the empty group are quoted, while a
  // plain word such as RelaisTest is not.
  const QString racine = QStringLiteral(
                             "sudo %1 -InstallerServiceNT -Identifiant RelaisTestService -Titre "
                             "'Relais de test' -Descriptif 'Un relais' -Groupe '' -NomApplication "
                             "RelaisTest")
                             .arg(Programme());
  struct Cas {
    const char* nom;
    bool pkexec;
    int code;
    QByteArray erreurs;
    bool succes;
    QString message;
  };
  // Exit code 0 is a success. Otherwise the copy's error output is the reason, or a general
  // sentence with the code when it wrote nothing. Code 126 and a missing pkexec also give the
  // command to run as root, since in those cases the program was not run with the right.
  const Cas cas[] = {
      {"installé",
       true,
       0,
       {},
       true,
       "Au prochain démarrage de l'ordinateur RelaisTest sera exécuté comme un service Windows."},
      {"échec de la copie", true, 1, "Le compte du service \"velimar\" n'existe pas.\n", false,
       renouveler + "Le compte du service \"velimar\" n'existe pas."},
      {"échec muet", true, 2, {}, false, renouveler + "Le programme lancé avec pkexec a échoué (code 2)."},
      {"authentification refusée", true, 126, "Error executing command as another user: Not authorized\n",
       false,
       renouveler +
           "Error executing command as another user: Not authorized\r\nLancez la commande en tant que "
           "root : " +
           racine},
      {"pkexec absent",
       false,
       0,
       {},
       false,
       renouveler + "pkexec est introuvable : lancez la commande en tant que root : " + racine},
  };
  for (const Cas& c : cas) {
    TCommandesFactices commandes(c.pkexec);
    if (c.pkexec) commandes.Pkexec(c.code, c.erreurs);
    gMessages.clear();
    EXPECT_EQ(FApplication->InstallerServiceNT(), c.succes) << c.nom;
    EXPECT_EQ(gMessages, QStringList{c.message})
        << c.nom << " : " << gMessages.join(QLatin1Char('|')).toStdString();
    // Without pkexec there is no argument record to read. The final "-install" silences the copy,
    // so the user sees one box, shown by the first process.
    if (c.pkexec) {
      EXPECT_EQ(
          commandes.Lire(QStringLiteral("pkexec.arguments")),
          QStringLiteral("[%1][-InstallerServiceNT][-Identifiant][RelaisTestService][-Titre][Relais de test]"
                         "[-Descriptif][Un relais][-Groupe][][-NomApplication][RelaisTest][-install]")
              .arg(Programme())
              .toUtf8())
          << c.nom;
    }
  }

  // Removal passes only the identifier and the application name, ending with "-uninstall" in place
  // of "-install".
  TCommandesFactices commandes;
  commandes.Pkexec(0);
  gMessages.clear();
  EXPECT_TRUE(FApplication->DesinstallerServiceNT());
  EXPECT_EQ(gMessages,
            QStringList{"Au prochain démarrage de l'ordinateur RelaisTest ne sera plus exécuté comme "
                        "un service Windows."});
  EXPECT_EQ(commandes.Lire(QStringLiteral("pkexec.arguments")),
            QStringLiteral("[%1][-DesinstallerServiceNT][-Identifiant][RelaisTestService][-NomApplication]"
                           "[RelaisTest][-uninstall]")
                .arg(Programme())
                .toUtf8());
}

TEST(LancerEnAdministrateur, WaitsForTheProgramInsteadOfKillingIt) {
  // pkexec still runs after the wait given (here the user would be typing the password): it
  // is waited for, and its exit code and error output come back.
  TCommandesFactices commandes;
  // The script writes its ".fini" file only after sleeping, so finding that file shows the script
  // was left to finish. It then writes a reason and exits with 3, two values the caller must get
  // back.
  commandes.Script(QStringLiteral("pkexec"),
                   "sleep 0.2\n"
                   "echo \"$@\" > \"$0.fini\"\n"
                   "echo 'raison' >&2\n"
                   "exit 3\n");
  TResultatCommande r;
  // Returns false because the program ended with a code other than 0, although it was started, as
  // r.Lance confirms.
  EXPECT_FALSE(TApplicationCorvane::LancerEnAdministrateur(QStringLiteral("/opt/velimar/Relais"),
                                                           {QStringLiteral("-a")}, 1, &r));
  EXPECT_EQ(commandes.Lire(QStringLiteral("pkexec.fini")), "/opt/velimar/Relais -a\n");
  EXPECT_TRUE(r.Lance);
  EXPECT_EQ(r.CodeSortie, 3);
  EXPECT_EQ(r.Erreurs, "raison\n");
}

TEST(ApplicationService, ChildStartedAsServiceRunsHeadlessAndStopsOnSigterm) {
  QProcess enfant;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // With no display and no platform named in the environment, the "offscreen" checked at the end
  // has to be the child's own choice. Removing NOTIFY_SOCKET keeps it from reporting to a service
  // manager that may be running the tests.
  env.remove(QStringLiteral("DISPLAY"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  env.remove(QStringLiteral("NOTIFY_SOCKET"));
  TDossiersApplicationTemporaires dossiers;
  dossiers.AppliquerA(env);
  enfant.setProcessEnvironment(env);
  enfant.start(QStringLiteral(VELIMAR_APP_SVC_HELPER), {QStringLiteral("-svc")});
  ASSERT_TRUE(enfant.waitForStarted());
  // Output arrives in pieces, so it is accumulated until "PRET" is complete. The signal must wait
  // for that word: sent earlier, it could end the child before it is ready to handle it.
  QByteArray sortie;
  while (!sortie.contains("PRET") && enfant.waitForReadyRead(20000)) sortie += enfant.readAllStandardOutput();
  ASSERT_TRUE(sortie.contains("PRET")) << sortie.constData();
  enfant.terminate();  // SIGTERM
  ASSERT_TRUE(enfant.waitForFinished(20000));
  sortie += enfant.readAllStandardOutput();
  // A process killed by the signal would be reported as a crash. A normal exit with code 0,
  // together with "TERMINER" in the output, shows that SIGTERM led to an orderly end.
  EXPECT_EQ(enfant.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(enfant.exitCode(), 0);
  EXPECT_TRUE(sortie.contains("TERMINER")) << sortie.constData();
  EXPECT_TRUE(sortie.contains("PLATEFORME=offscreen")) << sortie.constData();
}

}  // namespace
