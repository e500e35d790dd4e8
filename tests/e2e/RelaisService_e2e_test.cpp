// The relay run as a service, end to end: the test data server in its own process, the relay's
// executable started with "-svc" and the data server's address and port, its data folder, its
// service secret and a notification socket of systemd's kind, all in a temporary folder; a
// client of the test process logs in through the relay.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstring>

#include "communication/frames/CryptageInternet.h"
#include "communication/endpoints/KrClient.h"
#include "support/BoucleEvenements.h"

namespace {

const QString kMotDePasse = QStringLiteral("SECRET");
const QString kNomFichier = QStringLiteral("College.vel");
const QString kIdentifiantBase = QStringLiteral("ID-COLLEGE");

// Turns until `condition` holds or `secondes` passed; whether it holds. A bounded wait for an
// event of another process, not a measure of time.
bool AttendreJusqua(int secondes, const std::function<bool()>& condition) {
  QElapsedTimer chrono;
  chrono.start();
  while (!condition()) {
    if (chrono.elapsed() > secondes * 1000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(20);
  }
  return true;
}

// A datagram socket of systemd's notification kind, bound in a folder of the test.
class TSocketNotification {
 public:
  explicit TSocketNotification(const QString& chemin) : FChemin(chemin) {
    FSocket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    const QByteArray c = QFile::encodeName(chemin);
    if (FSocket >= 0 && static_cast<size_t>(c.size()) < sizeof adresse.sun_path) {
      std::memcpy(adresse.sun_path, c.constData(), static_cast<size_t>(c.size()));
      FLie = ::bind(FSocket, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) == 0;
    }
  }
  ~TSocketNotification() {
    if (FSocket >= 0) ::close(FSocket);
  }
  TSocketNotification(const TSocketNotification&) = delete;
  TSocketNotification& operator=(const TSocketNotification&) = delete;
  [[nodiscard]] bool Lie() const { return FLie; }
  [[nodiscard]] const QString& Chemin() const { return FChemin; }
  // Every datagram received so far, one after the other.
  const QByteArray& Lire() {
    char tampon[4096];
    ssize_t n = 0;
    while ((n = ::recv(FSocket, tampon, sizeof tampon, 0)) > 0) FRecu.append(tampon, n).append('\n');
    return FRecu;
  }

 private:
  QString FChemin;
  int FSocket = -1;
  bool FLie = false;
  QByteArray FRecu;
};

class RelaisService : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FDossier.isValid());
    for (const char* d : {"donnees", "xdg-data", "xdg-config", "machine", "credentials"})
      ASSERT_TRUE(QDir(FDossier.path()).mkpath(QString::fromLatin1(d)));
    for (const QString& f : {QStringLiteral("Config.lng"), QStringLiteral("VELIMAR_fr.rcc")})
      ASSERT_TRUE(QFile::copy(QFileInfo(QStringLiteral(VELIMAR_RELAIS)).dir().filePath(f), Chemin("donnees/") + f));
    FPort = PortLibre();
    ASSERT_NE(FPort, 0);
    QFile xcfg(Chemin("donnees/RelaisVELIMAR.xcfg"));
    ASSERT_TRUE(xcfg.open(QIODevice::WriteOnly));
    xcfg.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ROOT>\r\n"
                              "  <ParametresConnexionServeur>\r\n"
                              "    <ActivationUDP>false</ActivationUDP>\r\n"
                              "    <PortTCP>%1</PortTCP>\r\n"
                              "  </ParametresConnexionServeur>\r\n</ROOT>\r\n")
                   .arg(FPort)
                   .toUtf8());
    xcfg.close();
    // Every diagnostic trace on, so that the files scanned for the password include them.
    QFile registre(Chemin("machine/registre.ini"));
    ASSERT_TRUE(registre.open(QIODevice::WriteOnly));
    registre.write("[Software]\nCorvane\\Traces\\Reseau=3\nCorvane\\Traces\\DebugME=3\n");
    registre.close();
    ASSERT_TRUE(DemarrerServeurDonnees());
  }
  void TearDown() override {
    for (QProcess* p : {&FRelais, &FServeur}) {
      if (p->state() == QProcess::NotRunning) continue;
      p->kill();
      p->waitForFinished();
    }
  }

  QString Chemin(const char* relatif) const { return FDossier.filePath(QString::fromUtf8(relatif)); }

  static uint16_t PortLibre() {
    QTcpServer serveur;
    if (!serveur.listen(QHostAddress::LocalHost, 0)) return 0;
    return serveur.serverPort();
  }

  bool DemarrerServeurDonnees() {
    FServeur.start(QStringLiteral(VELIMAR_SERVEUR_DONNEES),
                   {QStringLiteral("--mot-de-passe"), QStringLiteral("-"), QStringLiteral("--invites"),
                    QStringLiteral("--nom-fichier"), kNomFichier, QStringLiteral("--identifiant-base"), kIdentifiantBase,
                    QStringLiteral("--version"), QStringLiteral(VELIMAR_VERSION)});
    if (!FServeur.waitForStarted()) return false;
    FServeur.write(kMotDePasse.toUtf8() + '\n');
    FServeur.closeWriteChannel();
    const bool lu = AttendreJusqua(20, [this] {
      FSortieServeur += FServeur.readAllStandardOutput();
      return FSortieServeur.contains('\n');
    });
    if (!lu) return false;
    const QByteArray ligne = FSortieServeur.left(FSortieServeur.indexOf('\n'));
    if (!ligne.startsWith("PortTcp: ")) return false;
    FPortServeur = static_cast<uint16_t>(ligne.mid(9).toUInt());
    return FPortServeur != 0;
  }

  // The service secret: `motDePasse` enciphered with the service cipher, mode 0600.
  void EcrireSecret(const QString& motDePasse) {
    const QString chemin = Chemin("credentials/motdepasse");
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(TCryptageInternet::CryptageStringService(motDePasse, true).toUtf8());
    f.close();
    ASSERT_EQ(::chmod(QFile::encodeName(chemin).constData(), 0600), 0);
  }

  void DemarrerRelais(const TSocketNotification& notification) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELIMAR_DATA_DIR"), Chemin("donnees"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), Chemin("xdg-data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), Chemin("xdg-config"));
    env.insert(QStringLiteral("VELIMAR_REGISTRE_MACHINE"), Chemin("machine"));
    env.insert(QStringLiteral("CREDENTIALS_DIRECTORY"), Chemin("credentials"));
    env.insert(QStringLiteral("NOTIFY_SOCKET"), notification.Chemin());
    env.insert(QStringLiteral("VELIMAR_ADRESSE_DIFFUSION"), QStringLiteral("127.0.0.1"));
    env.insert(QStringLiteral("VELIMAR_ADRESSE_ECOUTE"), QStringLiteral("127.0.0.1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    FRelais.setProcessEnvironment(env);
    FRelais.start(QStringLiteral(VELIMAR_RELAIS),
                  {QStringLiteral("127.0.0.1"), QString::number(FPortServeur), QStringLiteral("-svc")});
    ASSERT_TRUE(FRelais.waitForStarted());
  }

  // Starts the relay with the right secret and waits until it is in service: its port accepts
  // and the data server granted its login (the guest paired with the supervisor).
  void DemarrerEnService(const TSocketNotification& notification) {
    ASSERT_NO_FATAL_FAILURE(EcrireSecret(kMotDePasse));
    ASSERT_TRUE(notification.Lie());
    ASSERT_NO_FATAL_FAILURE(DemarrerRelais(notification));
    ASSERT_TRUE(AttendreJusqua(20, [this] { return FRelais.state() == QProcess::Running && PortAccepte(); }))
        << FRelais.readAllStandardError().constData();
    ASSERT_TRUE(AttendreJusqua(20, [this] { return SortieServeur().contains("Login: INV SPR"); }))
        << SortieServeur().constData();
  }

  bool PortAccepte() const {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, FPort);
    const bool ok = s.waitForConnected(1000);
    s.abort();
    return ok;
  }

  QByteArray SortieServeur() {
    FSortieServeur += FServeur.readAllStandardOutput();
    return FSortieServeur;
  }

  // Every file the run wrote (data folder, per-user folders, secrets), whole.
  QList<QPair<QString, QByteArray>> FichiersEcrits() const {
    QList<QPair<QString, QByteArray>> r;
    QDirIterator it(FDossier.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile f(it.next());
      if (f.open(QIODevice::ReadOnly)) r.append({f.fileName(), f.readAll()});
    }
    return r;
  }
  // Whether the relay's HTML journal holds an entry of the "Sécurité" category.
  bool EntreeSecurite() const {
    const QByteArray entree = QStringLiteral("AjouterEvenement (\"%1\", \"Sécurité\"").arg(FRelais.processId()).toUtf8();
    for (const auto& [nom, contenu] : FichiersEcrits())
      if (nom.endsWith(QStringLiteral(".log")) && contenu.contains(entree)) return true;
    return false;
  }
  // The password is in no file of the run (traces, journals, settings, in UTF-8 or UTF-16), in
  // no process's command line and not on the relay's standard error.
  void VerifierMotDePasseAbsent(const QByteArray& erreursRelais) {
    QByteArray utf16;
    for (const QChar c : kMotDePasse) utf16.append(static_cast<char>(c.unicode())).append('\0');
    const QList<QPair<QString, QByteArray>> fichiers = FichiersEcrits();
    EXPECT_TRUE(std::any_of(fichiers.begin(), fichiers.end(),
                            [](const auto& f) { return f.first.endsWith(QStringLiteral(".traces")); }))
        << "the traces were written";
    for (const auto& [nom, contenu] : fichiers) {
      EXPECT_FALSE(contenu.contains(kMotDePasse.toUtf8())) << nom.toStdString();
      EXPECT_FALSE(contenu.contains(utf16)) << nom.toStdString();
    }
    EXPECT_FALSE(erreursRelais.contains(kMotDePasse.toUtf8()));
    for (const QString& ligne : FLignesCommande) EXPECT_FALSE(ligne.contains(kMotDePasse)) << ligne.toStdString();
  }
  // The command lines of the relay and the data server while they run.
  void RelireLignesCommande() {
    for (const qint64 pid : {FRelais.processId(), FServeur.processId()}) {
      QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
      ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly)) << pid;
      FLignesCommande << QString::fromLocal8Bit(cmdline.readAll().replace('\0', ' '));
    }
  }

  QTemporaryDir FDossier;
  QProcess FServeur;
  QProcess FRelais;
  QByteArray FSortieServeur;
  QStringList FLignesCommande;
  uint16_t FPort = 0;
  uint16_t FPortServeur = 0;
};

// A test client through the relay: its host record, then its login as the supervisor.
struct TClientEssai {
  TKrClient* Client = Creer<TKrClient>();
  bool HostRecu = false;
  QString NomFichier, IdentifiantBase;
  bool Repondu = false;
  TypeResultatReponseLogin Resultat = ConnexionRefusee;
  explicit TClientEssai(uint16_t port) {
    Client->DefinirAdresseIpServeur(QStringLiteral("127.0.0.1"));
    Client->DefinirPortTcpServeur(QString::number(port));
    Client->SurReceptionHostServeur = [this](TCommunicationIp*, int32_t, const TypeEnvoiHostServeur& h) {
      HostRecu = true;
      NomFichier = h.NomFichier.VersString();
      IdentifiantBase = h.IdentifiantBase.VersString();
      return true;
    };
    Client->SurReponseLogin = [this](int32_t, uint8_t, uint32_t, uint32_t, TypeStatutConnection,
                                     TypeResultatReponseLogin r) {
      Repondu = true;
      Resultat = r;
    };
  }
  ~TClientEssai() { Client->Free(); }
  TClientEssai(const TClientEssai&) = delete;
  TClientEssai& operator=(const TClientEssai&) = delete;
};

TEST_F(RelaisService, LogsInServesItsPortAndStopsInOrder) {
  TSocketNotification notification(Chemin("notify"));
  ASSERT_NO_FATAL_FAILURE(DemarrerEnService(notification));
  EXPECT_TRUE(notification.Lire().contains("READY=1")) << notification.Lire().constData();
  ASSERT_NO_FATAL_FAILURE(RelireLignesCommande());

  ::kill(static_cast<pid_t>(FRelais.processId()), SIGTERM);
  ASSERT_TRUE(FRelais.waitForFinished(10000));
  EXPECT_EQ(FRelais.exitStatus(), QProcess::NormalExit);
  const QByteArray erreurs = FRelais.readAllStandardError();
  EXPECT_EQ(FRelais.exitCode(), 0) << erreurs.constData();
  EXPECT_TRUE(notification.Lire().contains("STOPPING=1")) << notification.Lire().constData();
  QFile xcfg(Chemin("donnees/RelaisVELIMAR.xcfg"));
  ASSERT_TRUE(xcfg.open(QIODevice::ReadOnly));
  EXPECT_TRUE(xcfg.readAll().contains(QStringLiteral("<PortTCP>%1</PortTCP>").arg(FPort).toUtf8()));
  VerifierMotDePasseAbsent(erreurs);
}

TEST_F(RelaisService, AClientGetsTheDataServersHostAndLogsInThroughTheRelay) {
  TSocketNotification notification(Chemin("notify"));
  ASSERT_NO_FATAL_FAILURE(DemarrerEnService(notification));
  TClientEssai essai(FPort);
  ASSERT_TRUE(essai.Client->Activer(TransportTcp));
  // The relay's forwarding endpoints give a client's connection its ident, carry its handshake to
  // the data server and bring back the answers.
  ASSERT_TRUE(AttendreJusqua(5, [&] { return essai.Client->IdentConnexion() != 0; }));
  ASSERT_TRUE(TournerJusqua([&] { return essai.HostRecu; }));
  EXPECT_EQ(essai.NomFichier, kNomFichier);
  EXPECT_EQ(essai.IdentifiantBase, kIdentifiantBase);
  essai.Client->DemanderIdentification(essai.Client->IdentConnexion(), ML_ModeAdministratif,
                                       TypeLoginCrypte::De(QStringLiteral("SPR")), TypeMotDePasseCrypte::De(kMotDePasse),
                                       TypeLoginCrypte::De(QString()), TypeMotDePasseCrypte::De(QString()));
  ASSERT_TRUE(TournerJusqua([&] { return essai.Repondu; }));
  EXPECT_EQ(essai.Resultat, LoginOk);
}

TEST_F(RelaisService, WrongPasswordKeepsTheRelayOutOfServiceAndTheSecretOutOfEveryFile) {
  ASSERT_NO_FATAL_FAILURE(EcrireSecret(QStringLiteral("PASLEBON")));
  TSocketNotification notification(Chemin("notify"));
  ASSERT_TRUE(notification.Lie());
  ASSERT_NO_FATAL_FAILURE(DemarrerRelais(notification));

  // The refusal is journalled in "Sécurité"; the port stays closed and no login was granted.
  ASSERT_TRUE(AttendreJusqua(30, [this] { return EntreeSecurite(); })) << FRelais.readAllStandardError().constData();
  EXPECT_FALSE(PortAccepte());
  EXPECT_FALSE(SortieServeur().contains("Login:")) << SortieServeur().constData();
  EXPECT_EQ(FRelais.state(), QProcess::Running);
  ASSERT_NO_FATAL_FAILURE(RelireLignesCommande());

  ::kill(static_cast<pid_t>(FRelais.processId()), SIGTERM);
  ASSERT_TRUE(FRelais.waitForFinished(10000));
  const QByteArray erreurs = FRelais.readAllStandardError();
  EXPECT_EQ(FRelais.exitCode(), 0) << erreurs.constData();
  EXPECT_TRUE(notification.Lire().contains("STOPPING=1")) << notification.Lire().constData();
  VerifierMotDePasseAbsent(erreurs);
}

}  // namespace
