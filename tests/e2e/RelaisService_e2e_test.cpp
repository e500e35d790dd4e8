// The relay run as a service, end to end: the test data server in its own process, the relay's
// executable started with "-svc" and the data server's address and port, its data folder, its
// service secret and a notification socket of systemd's kind, all in a temporary folder; a
// client of the test process logs in through the relay. Also the relay in an administrator's
// hands: its password prompt on a pseudo-terminal, its installation with the password read
// from standard input, a second service on the same ports, the data server killed and back.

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
#include <poll.h>
#include <pty.h>
#include <pwd.h>
#include <termios.h>

#include "communication/frames/CryptageInternet.h"
#include "communication/endpoints/KrClient.h"
#include "support/VersionProgramme.h"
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
    for (const char* d : {"donnees", "xdg-data", "xdg-config", "machine", "credentials", "home", "commun"})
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

  // The data server on an ephemeral port, or on `port` (its return after a kill).
  bool DemarrerServeurDonnees(uint16_t port = 0) {
    FSortieServeur.clear();
    FServeur.start(QStringLiteral(VELIMAR_SERVEUR_DONNEES),
                   {QStringLiteral("--mot-de-passe"), QStringLiteral("-"), QStringLiteral("--invites"),
                    QStringLiteral("--nom-fichier"), kNomFichier, QStringLiteral("--identifiant-base"), kIdentifiantBase,
                    QStringLiteral("--version"), QStringLiteral(VELIMAR_VERSION), QStringLiteral("--port-tcp"),
                    QString::number(port)});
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

  // The relay's environment: every folder in the test's, its data folder `donnees`.
  QProcessEnvironment Environnement(const char* donnees = "donnees") const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELIMAR_DATA_DIR"), Chemin(donnees));
    env.insert(QStringLiteral("HOME"), Chemin("home"));
    env.insert(QStringLiteral("VELIMAR_DOSSIER_COMMUN"), Chemin("commun"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), Chemin("xdg-data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), Chemin("xdg-config"));
    env.insert(QStringLiteral("VELIMAR_REGISTRE_MACHINE"), Chemin("machine"));
    env.insert(QStringLiteral("VELIMAR_ADRESSE_DIFFUSION"), QStringLiteral("127.0.0.1"));
    env.insert(QStringLiteral("VELIMAR_ADRESSE_ECOUTE"), QStringLiteral("127.0.0.1"));
    // No display and no Qt platform: the relay keeps to the console (a run that asks for windows
    // adds its platform), whatever the test's own environment holds.
    for (const char* v : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(QString::fromLatin1(v));
    env.remove(QStringLiteral("NOTIFY_SOCKET"));
    env.remove(QStringLiteral("CREDENTIALS_DIRECTORY"));
    return env;
  }

  void DemarrerRelais(const TSocketNotification& notification) {
    QProcessEnvironment env = Environnement();
    env.insert(QStringLiteral("CREDENTIALS_DIRECTORY"), Chemin("credentials"));
    env.insert(QStringLiteral("NOTIFY_SOCKET"), notification.Chemin());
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

  // Reads the relay's standard error until it holds `texte` (at most `secondes`).
  bool AttendreErreurs(QProcess& relais, QByteArray& erreurs, const QByteArray& texte, int secondes = 30) {
    return AttendreJusqua(secondes, [&] {
      erreurs += relais.readAllStandardError();
      return erreurs.contains(texte);
    });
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
// It is a program of the relay's version, which the relay's host record carries.
struct TClientEssai {
  TVersionProgrammeInstallee Version{QStringLiteral(VELIMAR_VERSION)};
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

// --- the relay in an administrator's hands ---

// A second service on the ports of the first cannot publish: it says so and ends with status 1,
// so that systemd's Restart=on-failure applies; the first one is untouched.
TEST_F(RelaisService, ASecondServiceOnTheSamePortsEndsWithStatus1) {
  TSocketNotification notification(Chemin("notify"));
  ASSERT_NO_FATAL_FAILURE(DemarrerEnService(notification));
  ASSERT_TRUE(QDir(FDossier.path()).mkpath(QStringLiteral("donnees2")));
  for (const QString& f : {QStringLiteral("Config.lng"), QStringLiteral("VELIMAR_fr.rcc"), QStringLiteral("RelaisVELIMAR.xcfg")})
    ASSERT_TRUE(QFile::copy(Chemin("donnees/") + f, Chemin("donnees2/") + f));
  QProcess second;
  QProcessEnvironment env = Environnement("donnees2");
  env.insert(QStringLiteral("CREDENTIALS_DIRECTORY"), Chemin("credentials"));
  second.setProcessEnvironment(env);
  second.start(QStringLiteral(VELIMAR_RELAIS), {QStringLiteral("127.0.0.1"), QString::number(FPortServeur), QStringLiteral("-svc")});
  ASSERT_TRUE(second.waitForStarted());
  const bool fini = second.waitForFinished(60000);
  if (!fini) second.kill(), second.waitForFinished();
  const QByteArray erreurs = second.readAllStandardError();
  ASSERT_TRUE(fini) << erreurs.constData();
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 1) << erreurs.constData();
  EXPECT_TRUE(erreurs.contains("Relais connecté au serveur de données")) << erreurs.constData();
  EXPECT_FALSE(erreurs.contains("Relais à l'écoute")) << erreurs.constData();
  EXPECT_EQ(FRelais.state(), QProcess::Running);
  EXPECT_TRUE(PortAccepte());
}

// The data server killed (-9) and back on its port: the service is back in service within
// 15 s and says so.
TEST_F(RelaisService, AServiceReconnectsWhenTheDataServerComesBack) {
  TSocketNotification notification(Chemin("notify"));
  ASSERT_NO_FATAL_FAILURE(DemarrerEnService(notification));
  QByteArray erreurs;
  ASSERT_TRUE(AttendreErreurs(FRelais, erreurs, "Relais à l'écoute")) << erreurs.constData();
  const uint16_t port = FPortServeur;
  ::kill(static_cast<pid_t>(FServeur.processId()), SIGKILL);
  ASSERT_TRUE(FServeur.waitForFinished(10000));
  ASSERT_TRUE(AttendreErreurs(FRelais, erreurs, "Liaison perdue")) << erreurs.constData();
  ASSERT_TRUE(DemarrerServeurDonnees(port));
  EXPECT_TRUE(AttendreJusqua(15, [this] { return SortieServeur().contains("Login: INV SPR"); }))
      << SortieServeur().constData();
  // Said a second time.
  const QByteArray ecoute = "Relais à l'écoute des clients sur le port TCP " + QByteArray::number(FPort) + '\n';
  EXPECT_TRUE(AttendreJusqua(15, [&] {
    erreurs += FRelais.readAllStandardError();
    return erreurs.count(ecoute) == 2;
  })) << erreurs.constData();
  EXPECT_EQ(erreurs.count("Relais connecté au serveur de données 127.0.0.1, port TCP " + QByteArray::number(port)), 2)
      << erreurs.constData();
  EXPECT_EQ(erreurs.count('\r'), 0);
}

// The relay in the foreground with its standard input on a pseudo-terminal: the prompt turns
// the echo off for the password, logs in with it and says where the relay stands; Ctrl-C and
// SIGTERM during the prompt stop it in order, the echo back.
class RelaisTerminal : public RelaisService {
 protected:
  void SetUp() override {
    RelaisService::SetUp();
    ASSERT_EQ(::openpty(&FMaitre, &FEsclave, nullptr, nullptr, nullptr), 0);
  }
  void TearDown() override {
    RelaisService::TearDown();
    ::close(FMaitre);
    ::close(FEsclave);
  }
  // Starts the relay on the data server and waits for its password prompt.
  void DemarrerALInvite() {
    FRelais.setProcessEnvironment(Environnement());
    FRelais.setStandardInputFile(QString::fromLocal8Bit(::ptsname(FMaitre)));
    FRelais.start(QStringLiteral(VELIMAR_RELAIS), {QStringLiteral("127.0.0.1"), QString::number(FPortServeur)});
    ASSERT_TRUE(FRelais.waitForStarted());
    ASSERT_TRUE(AttendreErreurs(FRelais, FErreurs, "Mot de passe : ")) << FErreurs.constData();
  }
  bool Echo() const {
    termios t{};
    return ::tcgetattr(FEsclave, &t) == 0 && (t.c_lflag & ECHO) != 0;
  }
  // What the terminal showed.
  QByteArray Ecran() {
    char tampon[512];
    pollfd p{FMaitre, POLLIN, 0};
    while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
      const ssize_t n = ::read(FMaitre, tampon, sizeof tampon);
      if (n <= 0) break;
      FEcran.append(tampon, static_cast<int>(n));
    }
    return FEcran;
  }
  int FMaitre = -1, FEsclave = -1;
  QByteArray FErreurs, FEcran;
};

TEST_F(RelaisTerminal, ThePasswordIsNotEchoedAndTheRelaySaysItIsLoggedInAndListening) {
  ASSERT_NO_FATAL_FAILURE(DemarrerALInvite());
  ASSERT_TRUE(AttendreJusqua(10, [this] { return !Echo(); })) << "the echo is off while the password is typed";
  const QByteArray tape = kMotDePasse.toLower().toUtf8() + '\n';
  ASSERT_EQ(::write(FMaitre, tape.constData(), static_cast<size_t>(tape.size())), tape.size());
  ASSERT_TRUE(AttendreJusqua(20, [this] { return SortieServeur().contains("Login: INV SPR"); }))
      << SortieServeur().constData() << FErreurs.constData();
  ASSERT_TRUE(AttendreErreurs(FRelais, FErreurs, "Relais à l'écoute")) << FErreurs.constData();
  EXPECT_TRUE(FErreurs.contains("Relais connecté au serveur de données 127.0.0.1, port TCP " +
                                QByteArray::number(FPortServeur)))
      << FErreurs.constData();
  EXPECT_TRUE(FErreurs.contains("Relais à l'écoute des clients sur le port TCP " + QByteArray::number(FPort)))
      << FErreurs.constData();
  EXPECT_TRUE(Echo());
  EXPECT_FALSE(Ecran().contains(kMotDePasse.toLower().toUtf8())) << Ecran().constData();
  EXPECT_TRUE(PortAccepte());
  ::kill(static_cast<pid_t>(FRelais.processId()), SIGTERM);
  ASSERT_TRUE(FRelais.waitForFinished(10000));
  EXPECT_EQ(FRelais.exitCode(), 0);
}

TEST_F(RelaisTerminal, CtrlCAndSigtermDuringThePromptStopInOrder) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    FErreurs.clear();
    ASSERT_NO_FATAL_FAILURE(DemarrerALInvite());
    ::kill(static_cast<pid_t>(FRelais.processId()), signal);
    const bool fini = FRelais.waitForFinished(10000);
    if (!fini) FRelais.kill(), FRelais.waitForFinished();
    ASSERT_TRUE(fini) << "still waiting at the prompt";
    EXPECT_EQ(FRelais.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(FRelais.exitCode(), 0);
    EXPECT_TRUE(Echo());
  }
}

// The end of the input at the login prompt (Ctrl-D on the terminal, or standard input on
// /dev/null): nobody can ever answer, so the relay says that no password was given and ends
// with status 1 instead of staying up with no link and no port.
TEST_F(RelaisTerminal, EndOfInputAtTheLoginPromptSaysSoAndEndsWithStatus1) {
  for (const bool terminal : {true, false}) {
    SCOPED_TRACE(terminal ? "Ctrl-D on the terminal" : "/dev/null");
    FErreurs.clear();
    if (terminal) {
      ASSERT_NO_FATAL_FAILURE(DemarrerALInvite());
      ASSERT_TRUE(AttendreJusqua(10, [this] { return !Echo(); }));
      ASSERT_EQ(::write(FMaitre, "\x04", 1), 1);
    } else {
      FRelais.setProcessEnvironment(Environnement());
      FRelais.setStandardInputFile(QProcess::nullDevice());
      FRelais.start(QStringLiteral(VELIMAR_RELAIS), {QStringLiteral("127.0.0.1"), QString::number(FPortServeur)});
      ASSERT_TRUE(FRelais.waitForStarted());
    }
    const bool fini = FRelais.waitForFinished(20000);
    if (!fini) FRelais.kill(), FRelais.waitForFinished();
    FErreurs += FRelais.readAllStandardError();
    ASSERT_TRUE(fini) << "still up after the end of the input: " << FErreurs.constData();
    EXPECT_EQ(FRelais.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(FRelais.exitCode(), 1);
    EXPECT_TRUE(FErreurs.contains("Aucun mot de passe lu sur l'entrée standard")) << FErreurs.constData();
    EXPECT_FALSE(FErreurs.contains("Relais à l'écoute")) << FErreurs.constData();
    EXPECT_TRUE(Echo());
  }
}

// The service's installation reads the supervisor's password at a prompt of its own: Ctrl-C or
// SIGTERM there ends the program in order, the terminal's echo back, nothing installed; an
// empty line is refused (status 2) unless -AccepterMotDePasseVide confirms it.
class RelaisInstallationTerminal : public RelaisTerminal {
 protected:
  void SetUp() override {
    RelaisTerminal::SetUp();
    for (const char* d : {"unites", "credstore", "bin"}) ASSERT_TRUE(QDir(FDossier.path()).mkpath(d));
    QFile systemctl(Chemin("bin/systemctl"));
    ASSERT_TRUE(systemctl.open(QIODevice::WriteOnly));
    systemctl.write("#!/bin/sh\nexit 0\n");
    systemctl.close();
    ASSERT_TRUE(systemctl.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  }
  // Starts the installation on the terminal and waits for its prompt, the echo off.
  void InstallerALInvite(const QStringList& plus = {}) {
    QProcessEnvironment env = Environnement();
    env.insert(QStringLiteral("PATH"), Chemin("bin") + u':' + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("VELIMAR_DOSSIER_UNITES"), Chemin("unites"));
    env.insert(QStringLiteral("VELIMAR_DOSSIER_CREDENTIALS"), Chemin("credstore"));
    env.insert(QStringLiteral("VELIMAR_UTILISATEUR_SERVICE"), QStringLiteral("nobody"));
    FRelais.setProcessEnvironment(env);
    FRelais.setStandardInputFile(QString::fromLocal8Bit(::ptsname(FMaitre)));
    FRelais.start(QStringLiteral(VELIMAR_RELAIS),
                  QStringList{QStringLiteral("-InstallerServiceNT"), QStringLiteral("-Identifiant"), kIdentifiant,
                              QStringLiteral("-Titre"), QStringLiteral("Relais VELIMAR"), QStringLiteral("-Descriptif"),
                              QStringLiteral("Relais"), QStringLiteral("-NomApplication"), QStringLiteral("Relais VELIMAR"),
                              QStringLiteral("-install"),
                              QStringLiteral("127.0.0.1"), QString::number(FPortServeur), QStringLiteral("-MotDePasseService"),
                              QStringLiteral("-")} +
                      plus);
    ASSERT_TRUE(FRelais.waitForStarted());
    ASSERT_TRUE(AttendreErreurs(FRelais, FErreurs, "Mot de passe du superviseur pour le service : "))
        << FErreurs.constData();
    ASSERT_TRUE(AttendreJusqua(10, [this] { return !Echo(); })) << "the echo is off while the password is typed";
  }
  // Waits for the end of the installation; its exit status, -1 when killed or still running.
  int Fin() {
    const bool fini = FRelais.waitForFinished(30000);
    if (!fini) FRelais.kill(), FRelais.waitForFinished();
    FErreurs += FRelais.readAllStandardError();
    if (!fini || FRelais.exitStatus() != QProcess::NormalExit) return -1;
    return FRelais.exitCode();
  }
  [[nodiscard]] bool Installe() const {
    return QFileInfo::exists(Chemin("unites/") + kIdentifiant + QStringLiteral(".service"));
  }
  const QString kIdentifiant = QStringLiteral("RelaisVELIMAR210Service");
};

TEST_F(RelaisInstallationTerminal, CtrlCOrSigtermAtThePasswordPromptGiveTheEchoBack) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    FErreurs.clear();
    ASSERT_NO_FATAL_FAILURE(InstallerALInvite());
    ::kill(static_cast<pid_t>(FRelais.processId()), signal);
    EXPECT_EQ(Fin(), 1) << "killed by the signal: " << FErreurs.constData();
    EXPECT_TRUE(Echo()) << "the terminal is left without echo";
    EXPECT_TRUE(FErreurs.contains("Saisie du mot de passe interrompue")) << FErreurs.constData();
    EXPECT_FALSE(Installe());
  }
}

TEST_F(RelaisInstallationTerminal, AnEmptyPasswordIsRefusedUnlessConfirmed) {
  ASSERT_NO_FATAL_FAILURE(InstallerALInvite());
  ASSERT_EQ(::write(FMaitre, "\n", 1), 1);
  EXPECT_EQ(Fin(), 2) << FErreurs.constData();
  EXPECT_TRUE(FErreurs.contains("Mot de passe vide")) << FErreurs.constData();
  EXPECT_TRUE(FErreurs.contains("-AccepterMotDePasseVide")) << FErreurs.constData();
  EXPECT_FALSE(Installe());
  EXPECT_TRUE(Echo());

  FErreurs.clear();
  ASSERT_NO_FATAL_FAILURE(InstallerALInvite({QStringLiteral("-AccepterMotDePasseVide")}));
  ASSERT_EQ(::write(FMaitre, "\n", 1), 1);
  EXPECT_EQ(Fin(), 0) << FErreurs.constData();
  EXPECT_TRUE(Installe());
  EXPECT_TRUE(Echo());
  // A password typed is taken as before (the unit removed first: an installed one is refused).
  ASSERT_TRUE(QFile::remove(Chemin("unites/") + kIdentifiant + QStringLiteral(".service")));
  FErreurs.clear();
  ASSERT_NO_FATAL_FAILURE(InstallerALInvite());
  const QByteArray tape = kMotDePasse.toUtf8() + '\n';
  ASSERT_EQ(::write(FMaitre, tape.constData(), static_cast<size_t>(tape.size())), tape.size());
  EXPECT_EQ(Fin(), 0) << FErreurs.constData();
  QFile secret(Chemin("credstore/") + kIdentifiant + QStringLiteral(".motdepasse"));
  ASSERT_TRUE(secret.open(QIODevice::ReadOnly));
  EXPECT_EQ(TCryptageInternet::CryptageStringService(QString::fromUtf8(secret.readAll().trimmed()), false), kMotDePasse);
}

// With a Qt platform that opens windows (here the offscreen one) and without "-svc", the relay is
// a program with windows: it connects to the data server and its password dialog, not the
// terminal, asks for the supervisor's password (no prompt, the echo left on, what is typed on
// the terminal never read); SIGTERM stops it in order, its settings written.
TEST_F(RelaisTerminal, WithAWindowPlatformTheWindowsAskForThePasswordNotTheTerminal) {
  ASSERT_TRUE(QFile::copy(QFileInfo(QStringLiteral(VELIMAR_RELAIS)).dir().filePath(QStringLiteral("VelimarSkin2011.skn")),
                          Chemin("donnees/VelimarSkin2011.skn")));
  QProcessEnvironment env = Environnement();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  FRelais.setProcessEnvironment(env);
  FRelais.setStandardInputFile(QString::fromLocal8Bit(::ptsname(FMaitre)));
  FRelais.start(QStringLiteral(VELIMAR_RELAIS), {QStringLiteral("127.0.0.1"), QString::number(FPortServeur)});
  ASSERT_TRUE(FRelais.waitForStarted());
  ASSERT_TRUE(AttendreErreurs(FRelais, FErreurs, "démarre")) << FErreurs.constData();
  // Connected: the trace of its connection, named by the ident the data server gave it.
  const auto connecte = [this] {
    return !QDir(Chemin("donnees")).entryList({QStringLiteral("RelaisVELIMAR.DebugME_*.traces")}).isEmpty();
  };
  ASSERT_TRUE(AttendreJusqua(20, connecte)) << FErreurs.constData();
  const QByteArray tape = kMotDePasse.toUtf8() + '\n';
  ASSERT_EQ(::write(FMaitre, tape.constData(), static_cast<size_t>(tape.size())), tape.size());
  // The console would have asked and logged in by now; the windows wait for the administrator.
  EXPECT_FALSE(AttendreJusqua(3, [this] {
    FErreurs += FRelais.readAllStandardError();
    return FErreurs.contains("Mot de passe") || SortieServeur().contains("Login:");
  })) << FErreurs.constData() << SortieServeur().constData();
  EXPECT_TRUE(Echo());
  EXPECT_EQ(FRelais.state(), QProcess::Running);

  ::kill(static_cast<pid_t>(FRelais.processId()), SIGTERM);
  ASSERT_TRUE(FRelais.waitForFinished(10000));
  EXPECT_EQ(FRelais.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(FRelais.exitCode(), 0) << FRelais.readAllStandardError().constData();
  QFile xcfg(Chemin("donnees/RelaisVELIMAR.xcfg"));
  ASSERT_TRUE(xcfg.open(QIODevice::ReadOnly));
  EXPECT_TRUE(xcfg.readAll().contains(QStringLiteral("<PortTCP>%1</PortTCP>").arg(FPort).toUtf8()));
}

// The installation as the README shows it, units and credentials in the test's folders and a
// stand-in systemctl: the password comes from standard input, never the command line, and the
// service started as systemd would start that unit logs in and publishes.
TEST_F(RelaisService, InstalledWithThePasswordFromStandardInputTheServiceLogsInAndPublishes) {
  for (const char* d : {"unites", "credstore", "bin", "credentials-service"}) ASSERT_TRUE(QDir(FDossier.path()).mkpath(d));
  QFile systemctl(Chemin("bin/systemctl"));
  ASSERT_TRUE(systemctl.open(QIODevice::WriteOnly));
  systemctl.write("#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/systemctl.log\"\nexit 0\n");
  systemctl.close();
  ASSERT_TRUE(systemctl.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  QProcessEnvironment env = Environnement();
  env.insert(QStringLiteral("PATH"), Chemin("bin") + u':' + env.value(QStringLiteral("PATH")));
  env.insert(QStringLiteral("VELIMAR_DOSSIER_UNITES"), Chemin("unites"));
  env.insert(QStringLiteral("VELIMAR_DOSSIER_CREDENTIALS"), Chemin("credstore"));
  // An unprivileged account that exists on every Debian system.
  ASSERT_NE(::getpwnam("nobody"), nullptr);
  env.insert(QStringLiteral("VELIMAR_UTILISATEUR_SERVICE"), QStringLiteral("nobody"));
  QProcess installation;
  installation.setProcessEnvironment(env);
  const QString identifiant = QStringLiteral("RelaisVELIMAR210Service");
  installation.start(QStringLiteral(VELIMAR_RELAIS),
                     {QStringLiteral("-InstallerServiceNT"), QStringLiteral("-Identifiant"), identifiant,
                      QStringLiteral("-Titre"), QStringLiteral("Relais VELIMAR"), QStringLiteral("-Descriptif"),
                      QStringLiteral("Relais"), QStringLiteral("-NomApplication"), QStringLiteral("Relais VELIMAR"),
                      QStringLiteral("-install"), QStringLiteral("127.0.0.1"), QString::number(FPortServeur),
                      QStringLiteral("-MotDePasseService"), QStringLiteral("-")});
  ASSERT_TRUE(installation.waitForStarted());
  installation.write(kMotDePasse.toLower().toUtf8() + '\n');
  installation.closeWriteChannel();
  ASSERT_TRUE(installation.waitForFinished(30000));
  const QByteArray erreursInstallation = installation.readAllStandardError();
  ASSERT_EQ(installation.exitCode(), 0) << erreursInstallation.constData();

  QFile unite(Chemin("unites/") + identifiant + QStringLiteral(".service"));
  ASSERT_TRUE(unite.open(QIODevice::ReadOnly));
  const QString texte = QString::fromUtf8(unite.readAll());
  EXPECT_FALSE(texte.contains(kMotDePasse, Qt::CaseInsensitive)) << texte.toStdString();
  EXPECT_FALSE(texte.contains(QStringLiteral("MotDePasseService"))) << texte.toStdString();
  const QString secret = Chemin("credstore/") + identifiant + QStringLiteral(".motdepasse");
  EXPECT_TRUE(texte.contains(QStringLiteral("LoadCredential=motdepasse:") + secret)) << texte.toStdString();
  EXPECT_EQ(QFileInfo(secret).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
            QFile::Permissions());
  QFile fichierSecret(secret);
  ASSERT_TRUE(fichierSecret.open(QIODevice::ReadOnly));
  const QByteArray chiffre = fichierSecret.readAll();
  EXPECT_FALSE(chiffre.contains(kMotDePasse.toUtf8()));
  EXPECT_EQ(TCryptageInternet::CryptageStringService(QString::fromUtf8(chiffre.trimmed()), false), kMotDePasse);

  // As systemd starts the unit: its ExecStart, the credential under its name.
  QStringList execStart;
  for (const QString& ligne : texte.split(u'\n'))
    if (ligne.startsWith(QStringLiteral("ExecStart="))) execStart = ligne.mid(10).split(u' ', Qt::SkipEmptyParts);
  // The unit quotes each word (none holds a quote or a blank here).
  for (QString& mot : execStart) mot.remove(u'"');
  ASSERT_GE(execStart.size(), 2) << texte.toStdString();
  EXPECT_EQ(execStart.mid(1), QStringList({QStringLiteral("-install"), QStringLiteral("127.0.0.1"),
                                           QString::number(FPortServeur), QStringLiteral("-svc")}));
  ASSERT_TRUE(QFile::copy(secret, Chemin("credentials-service/motdepasse")));
  QProcessEnvironment service = Environnement();
  service.insert(QStringLiteral("CREDENTIALS_DIRECTORY"), Chemin("credentials-service"));
  FRelais.setProcessEnvironment(service);
  FRelais.start(QStringLiteral(VELIMAR_RELAIS), execStart.mid(1));
  ASSERT_TRUE(FRelais.waitForStarted());
  ASSERT_TRUE(AttendreJusqua(20, [this] { return SortieServeur().contains("Login: INV SPR"); }))
      << SortieServeur().constData() << FRelais.readAllStandardError().constData();
  ASSERT_TRUE(AttendreJusqua(20, [this] { return PortAccepte(); }));
}

// The switch takes "-" and nothing else, and only with the installation.
TEST_F(RelaisService, ThePasswordSwitchTakesOnlyADashAndOnlyWithTheInstallation) {
  const struct {
    QStringList arguments;
    int code;
    const char* message;
  } cas[] = {
      {{QStringLiteral("-InstallerServiceNT"), QStringLiteral("-MotDePasseService"), QStringLiteral("SECRET")}, 2,
       "jamais sur la ligne de commande"},
      {{QStringLiteral("-MotDePasseService"), QStringLiteral("-")}, 2, "ne sert qu'avec -InstallerServiceNT"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.message);
    QProcess p;
    p.setProcessEnvironment(Environnement());
    p.start(QStringLiteral(VELIMAR_RELAIS), c.arguments);
    ASSERT_TRUE(p.waitForStarted());
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), c.code);
    EXPECT_TRUE(p.readAllStandardError().contains(c.message));
  }
}

}  // namespace
