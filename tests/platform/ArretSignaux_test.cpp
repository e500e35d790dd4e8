/*
 * Checks two things a service process depends on: turning SIGTERM and SIGINT into an ordinary call
 * made while the event loop runs, and talking to the service manager through environment
 * variables. The signal case installs a known disposition, lets the object take over, raises both
 * signals, then reads the disposition back. The other cases point NOTIFY_SOCKET or
 * CREDENTIALS_DIRECTORY at their own temporary objects. They change process-wide state, so each
 * puts back or unsets what it changed at its end.
 */
#include "platform/ArretSignaux.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>

#include "platform/ServiceSystemd.h"

namespace {

TEST(ArretSignaux, SignalTransformeEnAppelPuisActionPrecedenteRendue) {
  // SIG_IGN differs from the default action, so finding it again at the end proves a real
  // restoration and not a mere reset.
  struct sigaction ignorer {};
  ignorer.sa_handler = SIG_IGN;
  struct sigaction avantTerm {
  }, avantInt{};
  ::sigaction(SIGTERM, &ignorer, &avantTerm);
  ::sigaction(SIGINT, &ignorer, &avantInt);
  {
    QList<int> recus;
    TArretSignaux arret([&recus](int s) { recus.append(s); });
    // While one object lives, building a second must throw; the two signals have a single owner.
    EXPECT_THROW(TArretSignaux([](int) {}), std::logic_error);
    ::raise(SIGTERM);
    ::raise(SIGINT);
    // The callback is awaited by running the event loop, for at most 30 seconds, so a lost signal
    // fails the comparison below instead of hanging.
    const QDeadlineTimer limite(30000);
    while (recus.size() < 2 && !limite.hasExpired())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    EXPECT_EQ(recus, (QList<int>{SIGTERM, SIGINT}));
  }
  // A null new action makes sigaction only report the current one.
  struct sigaction apres {};
  ::sigaction(SIGTERM, nullptr, &apres);
  EXPECT_EQ(apres.sa_handler, SIG_IGN);
  ::sigaction(SIGINT, nullptr, &apres);
  EXPECT_EQ(apres.sa_handler, SIG_IGN);
  ::sigaction(SIGTERM, &avantTerm, nullptr);
  ::sigaction(SIGINT, &avantInt, nullptr);
}

TEST(ArretSignaux, NotificationAuGestionnaireDeServices) {
  QTemporaryDir dossier;
  const QByteArray chemin = QFile::encodeName(dossier.filePath(QStringLiteral("notify")));
  // The process id keeps two simultaneous runs from binding the same abstract name.
  const QByteArray abstrait = "velimar-test-" + QByteArray::number(::getpid());
  for (const QByteArray& nom : {chemin, QByteArray("@") + abstrait}) {
    // Non-blocking, so that a missing datagram makes recv return -1 at once.
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, nom.constData(), static_cast<size_t>(nom.size()));
    // A leading '@' is the written form of an abstract address, whose first byte is really zero.
    if (a.sun_path[0] == '@') a.sun_path[0] = '\0';
    // The length stops at the last byte of the name: in an abstract address trailing zeros would
    // count as part of the name.
    ASSERT_EQ(
        ::bind(fd, reinterpret_cast<sockaddr*>(&a),
               static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + static_cast<size_t>(nom.size()))),
        0);
    qputenv("NOTIFY_SOCKET", nom);
    EXPECT_TRUE(NotifierGestionnaireServices("READY=1"));
    // Zero-filled, so the 7 bytes received are still a terminated string for the comparison.
    char tampon[32] = {};
    EXPECT_EQ(::recv(fd, tampon, sizeof tampon, 0), 7);
    EXPECT_STREQ(tampon, "READY=1");
    ::close(fd);
  }
  // Neither a leading '/' nor '@': the name is refused.
  qputenv("NOTIFY_SOCKET", "relatif");
  EXPECT_FALSE(NotifierGestionnaireServices("READY=1"));
  qunsetenv("NOTIFY_SOCKET");
  EXPECT_FALSE(NotifierGestionnaireServices("READY=1"));
}

TEST(ServiceSystemd, LireCredentialService) {
  QTemporaryDir dossier;
  auto ecrire = [&](const QString& nom, const QByteArray& contenu) {
    // The file is flushed and closed when the lambda returns, before anything reads it.
    QFile f(dossier.filePath(nom));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contenu);
  };
  ecrire(QStringLiteral("motdepasse"), "secret\n");
  // 65537 bytes, one more than 64 KiB: refused as a whole, not truncated.
  ecrire(QStringLiteral("gros"), QByteArray(64 * 1024 + 1, 'x'));
  qunsetenv("CREDENTIALS_DIRECTORY");
  EXPECT_FALSE(LireCredentialService(QStringLiteral("motdepasse")).has_value());
  qputenv("CREDENTIALS_DIRECTORY", QFile::encodeName(dossier.path()));
  // The content comes back byte for byte, final newline included.
  EXPECT_EQ(LireCredentialService(QStringLiteral("motdepasse")), QByteArray("secret\n"));
  EXPECT_FALSE(LireCredentialService(QStringLiteral("absent")).has_value());
  EXPECT_FALSE(LireCredentialService(QStringLiteral("gros")).has_value());
  EXPECT_FALSE(LireCredentialService(QStringLiteral("../motdepasse")).has_value());
  qunsetenv("CREDENTIALS_DIRECTORY");
}

}  // namespace
