// The relay with its windows, in the test's process on the offscreen platform: its application
// object started on the test data server (a process of its own), the supervisor's password typed
// in its password dialog, then the window's "Créer le service Windows associé" answered in the
// administrator's login dialog, as root (this process installs) and as another user (a copy of
// the relay's executable through a stand-in pkexec), units and credentials in temporary folders
// and a stand-in systemctl. The service is then started as systemd would start that unit: the
// relay's executable with "-svc" and the credential, which logs in with the password typed and
// comes into service.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "RelaisEssai.h"
#include "communication/frames/CryptageInternet.h"
#include "ecrans/DlgVerificationMDP.h"
#include "ecrans/EcranPrincipalRelais.h"
#include "ecrans/PasswordDlgSkinee.h"
#include "ecrans/Registration.h"
#include "foundation/application/ApplicationBibliotheque.h"
#include "foundation/application/CmdLine.h"
#include "relay/I_ServicesRelais.h"
#include "support/CommandesFactices.h"
#include "support/BoucleEvenements.h"
#include "support/DossiersApplicationTemporaires.h"
#include "support/RegistreTemporaire.h"
#include "support/ServicesTemporaires.h"
#include "support/ui/ReponsesMessages.h"
#include "ui/controls/KrbsSkinBoxCtrls.h"
#include "ui/controls/KrbsSkinButton.h"

namespace {

const QString kMotDePasse = QStringLiteral("SECRET7");
const QString kIdentifiant = QStringLiteral("RelaisVELIMAR210Service");

uint16_t PortLibre() {
  QTcpServer serveur;
  if (!serveur.listen(QHostAddress::LocalHost, 0)) return 0;
  return serveur.serverPort();
}

bool PortAccepte(uint16_t port) {
  QTcpSocket s;
  s.connectToHost(QHostAddress::LocalHost, port);
  const bool ok = s.waitForConnected(1000);
  s.abort();
  return ok;
}

// The relay's settings: its server side on that port of 127.0.0.1, TCP only.
bool EcrireParametres(const QString& dossier, uint16_t port) {
  QFile xcfg(dossier + QStringLiteral("/RelaisVELIMAR.xcfg"));
  if (!xcfg.open(QIODevice::WriteOnly)) return false;
  xcfg.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ROOT>\r\n"
                            "  <ParametresConnexionServeur>\r\n"
                            "    <ActivationUDP>false</ActivationUDP>\r\n"
                            "    <PortTCP>%1</PortTCP>\r\n"
                            "  </ParametresConnexionServeur>\r\n</ROOT>\r\n")
                 .arg(port)
                 .toUtf8());
  return true;
}

// An environment variable set for the life of the object, restored afterwards.
class TVariable {
 public:
  TVariable(const char* nom, const QByteArray& valeur)
      : FNom(nom), FAvait(qEnvironmentVariableIsSet(nom)), FAncienne(qgetenv(nom)) {
    qputenv(nom, valeur);
  }
  ~TVariable() {
    if (FAvait)
      qputenv(FNom, FAncienne);
    else
      qunsetenv(FNom);
  }
  TVariable(const TVariable&) = delete;
  TVariable& operator=(const TVariable&) = delete;

 private:
  const char* FNom;
  bool FAvait;
  QByteArray FAncienne;
};

class RelaisFenetres : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FDossier.isValid());
    for (const char* d : {"commun", "home", "service/donnees", "service/xdg-data", "service/xdg-config",
                          "service/machine", "service/credentials"})
      ASSERT_TRUE(QDir(FDossier.path()).mkpath(QString::fromLatin1(d)));
    const QDir construction = QFileInfo(QStringLiteral(VELIMAR_RELAIS)).dir();
    ASSERT_TRUE(QDir().mkpath(FDossiers.DossierDonnees()));
    for (const QString& f : {QStringLiteral("Config.lng"), QStringLiteral("VELIMAR_fr.rcc")}) {
      ASSERT_TRUE(QFile::copy(construction.filePath(f), FDossiers.DossierDonnees() + u'/' + f));
      ASSERT_TRUE(QFile::copy(construction.filePath(f), Chemin("service/donnees/") + f));
    }
    ASSERT_TRUE(QFile::copy(construction.filePath(QStringLiteral("VelimarSkin2011.skn")),
                            FDossiers.DossierDonnees() + QStringLiteral("/VelimarSkin2011.skn")));
    FPortRelais = PortLibre();
    ASSERT_TRUE(EcrireParametres(FDossiers.DossierDonnees(), FPortRelais));
    ASSERT_TRUE(DemarrerServeurDonnees());
    // The copy through pkexec is the relay itself, in the unit and credential folders of the
    // test; its arguments are written down first.
    FCommandes.Script(QStringLiteral("systemctl"), "exit 0\n");
    FCommandes.Script(QStringLiteral("pkexec"),
                      "shift\n"
                      "for a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$0.arguments\"\n"
                      "exec env HOME='" + Chemin("home").toUtf8() + "' VELIMAR_DOSSIER_UNITES='" +
                          FServices.DossierUnites().toUtf8() + "' VELIMAR_DOSSIER_CREDENTIALS='" +
                          FServices.DossierCredentials().toUtf8() + "' VELIMAR_UTILISATEUR_SERVICE=nobody '" +
                          QByteArray(VELIMAR_RELAIS) + "' \"$@\"\n");
    EnregistrerEcrans();
    TApplicationBibliotheque::Instance().Reinitialiser();
  }
  void TearDown() override {
    for (QProcess* p : {&FService, &FServeur}) {
      if (p->state() == QProcess::NotRunning) continue;
      p->kill();
      p->waitForFinished();
    }
    DefinirFabriqueFenetresRelais(nullptr);
    TCmdLine::UtiliserParametresApplication();
    TApplicationBibliotheque::Instance().Reinitialiser();
  }

  QString Chemin(const char* relatif) const { return FDossier.filePath(QString::fromUtf8(relatif)); }
  QString Unite() const { return FServices.DossierUnites() + u'/' + kIdentifiant + QStringLiteral(".service"); }
  QString Credential() const { return FServices.DossierCredentials() + u'/' + kIdentifiant + QStringLiteral(".motdepasse"); }

  bool DemarrerServeurDonnees() {
    FServeur.start(QStringLiteral(VELIMAR_SERVEUR_DONNEES),
                   {QStringLiteral("--mot-de-passe"), QStringLiteral("-"), QStringLiteral("--invites"),
                    QStringLiteral("--nom-fichier"), QStringLiteral("College.vel"), QStringLiteral("--identifiant-base"),
                    QStringLiteral("ID-COLLEGE"), QStringLiteral("--version"), QStringLiteral(VELIMAR_VERSION),
                    QStringLiteral("--port-tcp"), QStringLiteral("0")});
    if (!FServeur.waitForStarted()) return false;
    FServeur.write(kMotDePasse.toUtf8() + '\n');
    FServeur.closeWriteChannel();
    if (!TournerJusqua([this] { return SortieServeur().contains('\n'); })) return false;
    const QByteArray ligne = FSortieServeur.left(FSortieServeur.indexOf('\n'));
    if (!ligne.startsWith("PortTcp: ")) return false;
    FPortServeur = static_cast<uint16_t>(ligne.mid(9).toUInt());
    return FPortServeur != 0;
  }
  QByteArray SortieServeur() {
    FSortieServeur += FServeur.readAllStandardOutput();
    return FSortieServeur;
  }

  // The relay run with its windows until its administrator has created the service from the
  // main window and closed it. What the run saw is kept in the fields below.
  void ExecuterRelais(bool root) {
    TCmdLine::DefinirParametres({QStringLiteral("/opt/velimar/RelaisVELIMAR"), QStringLiteral("127.0.0.1"),
                                 QString::number(FPortServeur)});
    TApplicationBibliotheque::Instance().Reinitialiser();
    TRelaisEssai relais(root);
    TReponsesMessages boites;
    QElapsedTimer chrono;
    chrono.start();
    bool motDePasseTape = false, commande = false;
    QTimer administrateur;
    // The administrator at the screen: types the password in the password dialog, logs in when
    // the login dialog asks, and once the relay is in service creates the service and quits.
    QObject::connect(&administrateur, &QTimer::timeout, [&] {
      if (chrono.elapsed() > 60000) {
        const IPtr<IPersonnalisationRelais> p = GetPersonnalisationRelais();
        ADD_FAILURE() << "the relay did not come into service through its windows; state "
                      << (p ? p->GetEtat() : -1) << "; messages: " << boites.Textes.join(u'|').toStdString();
        TApplicationBibliotheque::Instance().Terminate();
        return;
      }
      if (auto* login = dynamic_cast<TPasswordDlgSkinee*>(QApplication::activeModalWidget())) {
        ++FLoginsAdministrateur;
        QTest::keyClicks(login->EditMotDePasse(), kMotDePasse.toLower());
        QTest::mouseClick(login->OKBtn(), Qt::LeftButton);
        return;
      }
      TDlgVerificationMDP* dialogue = DialogueVerificationMDP();
      if (!motDePasseTape && dialogue && dialogue->isVisible() && dialogue->isEnabled()) {
        motDePasseTape = true;
        FDialogueMotDePasseVu = true;
        QTest::keyClicks(dialogue->EditMotDePasse(), kMotDePasse.toLower());
        QTest::mouseClick(dialogue->BtnOK(), Qt::LeftButton);
        return;
      }
      auto* ecran = dynamic_cast<TEcranPrincipalRelais*>(relais.EcranPrincipal());
      const IPtr<IPersonnalisationRelais> personnalisation = GetPersonnalisationRelais();
      if (commande || !ecran || !personnalisation || personnalisation->GetEtat() != 11) return;
      commande = true;
      FFenetreVisible = ecran->isVisible();
      FEtatAffiche = ecran->LabelEtat()->text();
      FCommandeActive = ecran->CmdEnregistrerLeService()->isEnabled();
      // The command runs its own local loops (login dialog, copy through pkexec): after this turn.
      QTimer::singleShot(0, ecran, [this, ecran] {
        ecran->CmdEnregistrerLeService()->trigger();
        FSupprimerActive = ecran->CmdDesEnregistrerLeService()->isEnabled();
        ecran->close();
      });
    });
    administrateur.start(50);
    FCodeSortie = relais.Executer();
    administrateur.stop();
    FMessages = boites.Textes;
  }

  // The unit and the credential the command wrote: the password deciphered from a 0600 file the
  // unit names, in none of its lines, neither plain nor enciphered.
  void VerifierUniteEtCredential() {
    QFile unite(Unite());
    ASSERT_TRUE(unite.open(QIODevice::ReadOnly)) << FMessages.join(u'|').toStdString();
    FTexteUnite = QString::fromUtf8(unite.readAll());
    EXPECT_TRUE(FTexteUnite.contains(QStringLiteral("LoadCredential=motdepasse:") + Credential()))
        << FTexteUnite.toStdString();
    QFile fichier(Credential());
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
    const QByteArray chiffre = fichier.readAll().trimmed();
    EXPECT_EQ(QFileInfo(Credential()).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                                        QFile::WriteUser),
              QFile::Permissions());
    EXPECT_EQ(TCryptageInternet::CryptageStringService(QString::fromUtf8(chiffre), false), kMotDePasse);
    for (const QString& ligne : FTexteUnite.split(u'\n')) {
      EXPECT_FALSE(ligne.contains(kMotDePasse, Qt::CaseInsensitive)) << ligne.toStdString();
      EXPECT_FALSE(ligne.contains(QString::fromUtf8(chiffre))) << ligne.toStdString();
    }
  }

  // The service as systemd starts the unit: its ExecStart with the credential under its name.
  // It logs in with the password and comes into service (its publication listening); SIGTERM
  // stops it in order.
  void VerifierService() {
    QStringList execStart;
    for (const QString& ligne : FTexteUnite.split(u'\n'))
      if (ligne.startsWith(QStringLiteral("ExecStart="))) execStart = ligne.mid(10).split(u' ', Qt::SkipEmptyParts);
    for (QString& mot : execStart) mot.remove(u'"');
    ASSERT_GE(execStart.size(), 2) << FTexteUnite.toStdString();
    const QStringList arguments = execStart.mid(1);
    EXPECT_TRUE(arguments.contains(QStringLiteral("-svc"))) << arguments.join(u' ').toStdString();
    EXPECT_TRUE(arguments.contains(QStringLiteral("127.0.0.1"))) << arguments.join(u' ').toStdString();
    EXPECT_TRUE(arguments.contains(QString::number(FPortServeur))) << arguments.join(u' ').toStdString();
    const QString credentials = Chemin("service/credentials");
    QFile::remove(credentials + QStringLiteral("/motdepasse"));
    ASSERT_TRUE(QFile::copy(Credential(), credentials + QStringLiteral("/motdepasse")));
    ASSERT_EQ(::chmod(QFile::encodeName(credentials + QStringLiteral("/motdepasse")).constData(), 0600), 0);
    const uint16_t port = PortLibre();
    ASSERT_TRUE(EcrireParametres(Chemin("service/donnees"), port));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELIMAR_DATA_DIR"), Chemin("service/donnees"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), Chemin("service/xdg-data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), Chemin("service/xdg-config"));
    env.insert(QStringLiteral("VELIMAR_REGISTRE_MACHINE"), Chemin("service/machine"));
    env.insert(QStringLiteral("CREDENTIALS_DIRECTORY"), credentials);
    env.insert(QStringLiteral("VELIMAR_ADRESSE_DIFFUSION"), QStringLiteral("127.0.0.1"));
    env.insert(QStringLiteral("VELIMAR_ADRESSE_ECOUTE"), QStringLiteral("127.0.0.1"));
    for (const char* v : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "NOTIFY_SOCKET"})
      env.remove(QString::fromLatin1(v));
    FService.setProcessEnvironment(env);
    const int loginsAvant = SortieServeur().count("Login: INV SPR");
    FService.start(QStringLiteral(VELIMAR_RELAIS), arguments);
    ASSERT_TRUE(FService.waitForStarted());
    QByteArray erreurs;
    const QByteArray ecoute = "Relais à l'écoute des clients sur le port TCP " + QByteArray::number(port);
    EXPECT_TRUE(TournerJusqua([&] {
      erreurs += FService.readAllStandardError();
      return erreurs.contains(ecoute);
    })) << erreurs.constData();
    EXPECT_EQ(SortieServeur().count("Login: INV SPR"), loginsAvant + 1) << SortieServeur().constData();
    EXPECT_TRUE(PortAccepte(port));
    FService.terminate();
    ASSERT_TRUE(FService.waitForFinished(10000));
    EXPECT_EQ(FService.exitCode(), 0) << erreurs.constData();
    EXPECT_FALSE(erreurs.contains(kMotDePasse.toUtf8()));
  }

  QTemporaryDir FDossier;
  TVariable FCommun{"VELIMAR_DOSSIER_COMMUN", QFile::encodeName(FDossier.filePath(QStringLiteral("commun")))};
  TVariable FEcoute{"VELIMAR_ADRESSE_ECOUTE", "127.0.0.1"};
  TVariable FDiffusion{"VELIMAR_ADRESSE_DIFFUSION", "127.0.0.1"};
  TDossiersApplicationTemporaires FDossiers;
  TRegistreTemporaire FRegistre;
  TServicesTemporaires FServices;
  TCommandesFactices FCommandes;
  QProcess FServeur, FService;
  QByteArray FSortieServeur;
  uint16_t FPortServeur = 0, FPortRelais = 0;

  // What the run with windows saw.
  bool FDialogueMotDePasseVu = false, FFenetreVisible = false, FCommandeActive = false, FSupprimerActive = false;
  int FLoginsAdministrateur = 0;
  QString FEtatAffiche;
  QStringList FMessages;
  int FCodeSortie = -1;
  QString FTexteUnite;
};

TEST_F(RelaisFenetres, LeMotDePasseTapeALaConnexionDevientLeSecretDuServiceQuiSeConnecteAvec) {
  for (const bool root : {true, false}) {
    SCOPED_TRACE(root ? "root" : "pkexec");
    QFile::remove(Unite());
    QFile::remove(Credential());
    QFile::remove(FCommandes.Fichier(QStringLiteral("pkexec.arguments")));
    FLoginsAdministrateur = 0;
    const int loginsAvant = SortieServeur().count("Login: INV SPR");
    ASSERT_NO_FATAL_FAILURE(ExecuterRelais(root));
    EXPECT_EQ(FCodeSortie, 0);
    EXPECT_TRUE(FDialogueMotDePasseVu);
    EXPECT_TRUE(FFenetreVisible);
    EXPECT_EQ(FEtatAffiche, QStringLiteral("Relais en service"));
    EXPECT_TRUE(FCommandeActive);
    EXPECT_TRUE(FSupprimerActive) << FMessages.join(u'|').toStdString();
    // The service command and the quit each asked the administrator.
    EXPECT_EQ(FLoginsAdministrateur, 2);
    EXPECT_EQ(SortieServeur().count("Login: INV SPR"), loginsAvant + 1) << SortieServeur().constData();
    if (!root) {
      const QByteArray arguments = FCommandes.Lire(QStringLiteral("pkexec.arguments"));
      EXPECT_TRUE(arguments.contains("[-InstallerServiceNT]")) << arguments.constData();
      EXPECT_FALSE(arguments.contains(kMotDePasse.toUtf8())) << arguments.constData();
    }
    ASSERT_NO_FATAL_FAILURE(VerifierUniteEtCredential());
    ASSERT_NO_FATAL_FAILURE(VerifierService());
  }
}

}  // namespace
