#include "communication/ApplicationCommuneCorvane.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "communication/GestionnaireInterlocuteurs.h"
#include "foundation/application/ApplicationBibliotheque.h"
#include "foundation/application/CmdLine.h"
#include "foundation/kernel/KrExceptions.h"
#include "foundation/application/KrMessagesAvecDelai.h"
#include "foundation/crypto/ConstantesProtocole.h"
#include "foundation/journal/I_JournalEvenements.h"
#include "foundation/settings/I_PersistanceParametresApplicatif.h"
#include "support/DossiersApplicationTemporaires.h"
#include "support/ServicesTemporaires.h"

namespace {

QStringList gMessages;  // texts shown through the message boxes

int MessageCapture(bool, const QString& texte, const QString&, TypeGenreMessage, TypeBoutonsMessage, QObject*,
                   int32_t, int32_t, int32_t, bool) {
  gMessages << texte;
  return MR_Ok;
}

enum class TEchec { Aucun, Exception, Abandon, DansTerminer };

class TApplicationTest : public TApplicationCommuneCorvane {
 public:
  explicit TApplicationTest(QStringList& journal) : J(journal) {}
  QString NomClasse() const override { return QStringLiteral("TApplicationTest"); }
  TEchec Echec = TEchec::Aucun;
  int ToursAvantFin = 1;

  void PreparerServiceNT() override {
    J << "PreparerServiceNT";
    SetIdentifiant(QStringLiteral("RelaisTestService"));
  }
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
    if (Echec == TEchec::Exception) throw Exception(QStringLiteral("échec du lancement"));
    if (Echec == TEchec::Abandon) throw EAbort(QStringLiteral("abandon"));
    GetNotifFermeture().Add(TMulticastEvent<>::Fonction(this, [this] { J << "NotifFermeture"; }));
    SurIdle = [this](bool& done) {
      done = false;  // called again at once until the count runs out
      if (--ToursAvantFin <= 0) TApplicationBibliotheque::Instance().Terminate();
    };
  }
  void BoucleMessages() override {
    J << "BoucleMessages";
    TApplicationCommuneCorvane::BoucleMessages();
  }
  void Terminer() override {
    J << "Terminer";
    TApplicationCommuneCorvane::Terminer();
    J << QStringLiteral("apres:interlocuteurs:%1").arg(GetGestionnaireInterlocuteurs() ? "oui" : "non");
    if (GetJournauxEvenements() || GetPersistanceParametresApplicatif()) J << "apres:services restants";
    if (Echec == TEchec::DansTerminer) throw Exception(QStringLiteral("échec à la fin"));
  }
  void AfficherErreur(const QString& titre, const QString& texte) override {
    J << QStringLiteral("AfficherErreur:%1%2").arg(titre, texte);
  }

  QStringList& J;
};

class Application : public ::testing::Test {
 protected:
  void SetUp() override {
    TApplicationBibliotheque::Instance().Reinitialiser();
    TCmdLine::DefinirParametres({QStringLiteral("/opt/velimar/RelaisTest")});
    gMessages.clear();
    CrochetAfficherMessage = &MessageCapture;
    FApplication = Creer<TApplicationTest>(FJournal);
    FApplication->EnregistrerInstance();
  }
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
    TApplicationBibliotheque::Instance().Reinitialiser();
    FApplication->Echec = c.echec;
    FApplication->Executer();
    QStringList vu = FJournal;
    vu.erase(vu.begin(), std::find(vu.begin(), vu.end(), QStringLiteral("LancerApplication")));
    EXPECT_EQ(vu, c.attendu);
    EXPECT_EQ(FApplication->CodeSortie(), TApplicationCorvane::CodeSortieEchecDemarrage)
        << "a failed start-up is a failure for the process too";
  }
}

// The start-up loads the settings file of the data folder, applies its protocol constants
// and says what runs in the journal; a constant that does not parse fails the start-up.
TEST_F(Application, StartUpAppliesTheProtocolConstantsOfTheSettingsFile) {
  struct TRetour {
    ~TRetour() { DefinirConstantesProtocole(ConstantesProtocoleParDefaut()); }
  } retour;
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
  EXPECT_EQ(ConstantesProtocole().MotsBrouilleur[1], ConstantesProtocoleParDefaut().MotsBrouilleur[1]);
  const auto journaux = GetJournauxEvenements();
  ASSERT_TRUE(journaux);
  QFile page(journaux->GetNomFichier(0));
  ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << page.fileName().toStdString();
  EXPECT_TRUE(page.fileName().startsWith(FDossiers.DossierDonneesUtilisateur()));
  EXPECT_TRUE(QString::fromUtf8(page.readAll()).contains(FDossiers.DossierDonnees() + QStringLiteral("/RelaisTest.xcfg")));
  FApplication->Terminer();
  EXPECT_FALSE(GetJournauxEvenements());
  EXPECT_FALSE(GetPersistanceParametresApplicatif());

  DefinirConstantesProtocole(ConstantesProtocoleParDefaut());
  ecrire("pas un nombre");
  FJournal.clear();
  FApplication->Executer();
  EXPECT_EQ(FApplication->CodeSortie(), TApplicationCorvane::CodeSortieEchecDemarrage);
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
    if (c.arguments.first() != QStringLiteral("--")) {
      EXPECT_TRUE(FJournal.isEmpty()) << c.arguments.join(' ').toStdString();
    }
  }
}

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
  FApplication->ToursAvantFin = 3;
  FApplication->Executer();
  EXPECT_EQ(premiers, 1);
  EXPECT_TRUE(FJournal.contains(QStringLiteral("AfficherErreur:premier tour")));
}

TEST_F(Application, IdleHandlerNotDoneIsCalledAgainWithoutEvents) {
  int appels = 0;
  FApplication->ToursAvantFin = 1000;
  FApplication->Initialiser();
  FApplication->SurIdle = [&](bool& done) {
    ++appels;
    done = false;  // asks to be called again at once
    if (appels == 50) TApplicationBibliotheque::Instance().Terminate();
  };
  FApplication->BoucleMessages();
  FApplication->Terminer();
  EXPECT_EQ(appels, 50);
}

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
  auto* autre = Creer<TApplicationTest>(autreJournal);
  autre->EnregistrerInstance();
  EXPECT_EQ(&TApplicationCorvane::InstanceApplication(), FApplication);
  autre->Free();
}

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
  const QString dossier = FApplication->RepertoireDonneesUtilisateur();
  qputenv("XDG_DATA_HOME", ancien);
  EXPECT_EQ(dossier, d.path() + QStringLiteral("/Corvane/RelaisTest-0-TApplicationTest/"));
  EXPECT_TRUE(QDir(dossier).exists());
}

class ApplicationLigneDeCommande : public Application {
 protected:
  TServicesTemporaires FServices;
};

TEST_F(ApplicationLigneDeCommande, InstallSwitchesInstallAndEndTheProgram) {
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
  EXPECT_TRUE(texte.contains(QStringLiteral("Corvane - Relais de test")));
  EXPECT_FALSE(texte.contains(QStringLiteral("ignoré")));
}

TEST_F(ApplicationLigneDeCommande, SwitchCases) {
  struct Cas {
    QStringList arguments;
    QString message;
  };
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
    FJournal.clear();
    TCmdLine::DefinirParametres(QStringList{"/opt/velimar/RelaisTest"} + c.arguments);
    FApplication->Executer();
    EXPECT_TRUE(FJournal.isEmpty()) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(gMessages, c.message.isEmpty() ? QStringList() : QStringList{c.message})
        << c.arguments.join(' ').toStdString();
  }
}

TEST(ApplicationService, ChildStartedAsServiceRunsHeadlessAndStopsOnSigterm) {
  QProcess enfant;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("DISPLAY"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  env.remove(QStringLiteral("NOTIFY_SOCKET"));
  TDossiersApplicationTemporaires dossiers;
  dossiers.AppliquerA(env);
  enfant.setProcessEnvironment(env);
  enfant.start(QStringLiteral(VELIMAR_APP_SVC_HELPER), {QStringLiteral("-svc")});
  ASSERT_TRUE(enfant.waitForStarted());
  QByteArray sortie;
  while (!sortie.contains("PRET") && enfant.waitForReadyRead(20000)) sortie += enfant.readAllStandardOutput();
  ASSERT_TRUE(sortie.contains("PRET")) << sortie.constData();
  enfant.terminate();  // SIGTERM
  ASSERT_TRUE(enfant.waitForFinished(20000));
  sortie += enfant.readAllStandardOutput();
  EXPECT_EQ(enfant.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(enfant.exitCode(), 0);
  EXPECT_TRUE(sortie.contains("TERMINER")) << sortie.constData();
  EXPECT_TRUE(sortie.contains("PLATEFORME=offscreen")) << sortie.constData();
}

}  // namespace
