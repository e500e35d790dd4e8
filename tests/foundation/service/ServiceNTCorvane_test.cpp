/*
 * Runs a helper program as a service and ends it with a signal, then checks the same life cycle on
 * an object inside the test process. The child reports on two channels: its standard output, which
 * tells the test when it is ready, and a local socket that receives the notifications meant for
 * the service manager. The socket must be bound before the child starts, and the signal must wait
 * until the child has said it is ready.
 */
#include "foundation/service/ServiceNTCorvane.h"

#include "foundation/application/ApplicationBibliotheque.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>

namespace {

// A datagram socket standing in for the service manager's notification socket.
class TSocketNotification {
 public:
  explicit TSocketNotification(const QString& chemin) : FChemin(QFile::encodeName(chemin)) {
    // Non-blocking, so that reading an empty queue returns at once instead of hanging the test.
    FFd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // The path is copied without its final zero, which the zeroed structure supplies; it therefore
    // has to be shorter than sun_path.
    std::memcpy(a.sun_path, FChemin.constData(), static_cast<size_t>(FChemin.size()));
    FLie = ::bind(FFd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~TSocketNotification() { ::close(FFd); }
  [[nodiscard]] bool Lie() const { return FLie; }
  // Empties the queue: each recv takes one datagram, so message limits are kept, and a second call
  // returns just what has arrived since.
  QList<QByteArray> Messages() {
    QList<QByteArray> r;
    char tampon[256];
    for (;;) {
      const ssize_t n = ::recv(FFd, tampon, sizeof tampon, 0);
      if (n <= 0) return r;
      r.append(QByteArray(tampon, static_cast<qsizetype>(n)));
    }
  }

 private:
  QByteArray FChemin;
  int FFd = -1;
  bool FLie = false;
};

// A child started with the service switch ends its event loop on SIGTERM or SIGINT, shuts
// down in order and exits with 0; the service manager hears READY then STOPPING.
TEST(ServiceNTCorvane, EnfantLanceAvecSvcSArreteSurSignal) {
  struct Cas {
    const char* interrupteur;
    int signal;
    const char* boucle;
  };
  // Both signals are tried with both ways of running the loop, and the switch varies in case and
  // prefix.
  for (const Cas& c : {Cas{"-svc", SIGTERM, "exec"}, Cas{"/SVC", SIGTERM, "boucle"},
                       Cas{"-Svc", SIGINT, "exec"}, Cas{"-svc", SIGINT, "boucle"}}) {
    QTemporaryDir dossier;
    TSocketNotification notification(dossier.filePath(QStringLiteral("notify")));
    ASSERT_TRUE(notification.Lie());
    QProcess enfant;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NOTIFY_SOCKET"), dossier.filePath(QStringLiteral("notify")));
    enfant.setProcessEnvironment(env);
    enfant.start(
        QStringLiteral(VELIMAR_SERVICE_SVC_HELPER),
        {QStringLiteral("10.0.0.5"), QString::fromLatin1(c.interrupteur), QString::fromLatin1(c.boucle)});
    ASSERT_TRUE(enfant.waitForStarted(30000));
    QByteArray sortie;
    // Output can arrive in pieces, so it is gathered until the whole ready line is there. A signal
    // sent earlier could reach the child before it handles signals.
    while (!sortie.contains("PRET\n") && enfant.waitForReadyRead(30000))
      sortie += enfant.readAllStandardOutput();
    ASSERT_TRUE(sortie.contains("PRET\n")) << c.interrupteur;
    ASSERT_EQ(::kill(static_cast<pid_t>(enfant.processId()), c.signal), 0);
    ASSERT_TRUE(enfant.waitForFinished(30000)) << c.interrupteur;
    sortie += enfant.readAllStandardOutput();
    EXPECT_EQ(enfant.exitStatus(), QProcess::NormalExit) << c.interrupteur;
    EXPECT_EQ(enfant.exitCode(), 0) << c.interrupteur;
    EXPECT_EQ(sortie, QByteArray("PRET\nARRETE\n"));
    // The datagrams stay queued in the test's socket after the child has ended, so they can be
    // read here in the order sent.
    EXPECT_EQ(notification.Messages(), (QList<QByteArray>{"READY=1", "STOPPING=1"})) << c.interrupteur;
  }
}

TEST(ServiceNTCorvane, SansSvcLeProgrammeNEstPasUnService) {
  QProcess enfant;
  enfant.start(QStringLiteral(VELIMAR_SERVICE_SVC_HELPER), {QStringLiteral("svc"), QStringLiteral("--")});
  ASSERT_TRUE(enfant.waitForFinished(30000));
  EXPECT_EQ(enfant.exitCode(), 2);
}

TEST(ServiceNTCorvane, ArretEtEtatsSignales) {
  TServiceNTCorvane service(QStringList{QStringLiteral("prog"), QStringLiteral("-svc")});
  EXPECT_EQ(service.EtatCourant(), 0u);
  service.Demarrer();
  EXPECT_EQ(service.EtatCourant(), uint32_t{SERVICE_RUNNING});
  service.CtrlHandler(4);  // interrogate: ignored
  EXPECT_FALSE(service.ArretEnCours());
  EXPECT_EQ(service.EtatCourant(), uint32_t{SERVICE_RUNNING});
  // Clears the shared application's state, so that the Terminated check below can only be the
  // effect of Arreter.
  TApplicationBibliotheque::Instance().Reinitialiser();
  service.Arreter();
  EXPECT_TRUE(service.ArretEnCours());
  EXPECT_EQ(service.EtatCourant(), uint32_t{SERVICE_STOP_PENDING});
  EXPECT_TRUE(TApplicationBibliotheque::Instance().Terminated());  // the message loop's quit
  // The application object outlives this test, so its quit state is cleared again.
  TApplicationBibliotheque::Instance().Reinitialiser();
  service.ArreterThreadService();
  EXPECT_EQ(service.EtatCourant(), uint32_t{SERVICE_STOPPED});

  // The secrets replace their value by name.
  service.DefinirSecret(QStringLiteral("a"), "1");
  service.DefinirSecret(QStringLiteral("a"), "2");
  ASSERT_EQ(service.Secrets().size(), 1);
  EXPECT_EQ(service.Secrets().first().Valeur, QByteArray("2"));
  // Without a title, the display name is the bare prefix.
  EXPECT_EQ(service.NomAffichage(), QStringLiteral("Corvane - "));
}

}  // namespace
