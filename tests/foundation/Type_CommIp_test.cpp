/*
 * Checks the messages built for a port that cannot be opened and for network errors, along with
 * the protocol names and the host and service lookups. Naming the program that holds a port needs
 * a second process, so the test executable starts itself again with an environment variable set
 * and a filter that selects one test. That copy binds two ports, prints their numbers and blocks
 * on its standard input; the parent reads the numbers, compares the messages, then closes the pipe
 * to end the copy.
 */
#include "foundation/Type_CommIp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QUdpSocket>
#include <cstdio>

namespace {

const char* const VariableAide = "VELIMAR_AIDE_PORTS";

// Not a test of its own: the body of the helper process started by the tests below. It
// holds a TCP and a UDP port on 127.0.0.1, writes them, and waits for its standard input to close.
TEST(AideProcessusPorts, TenirDesPorts) {
  // In an ordinary run the variable is absent, so this test skips instead of blocking on standard
  // input.
  if (qEnvironmentVariableIsEmpty(VariableAide)) GTEST_SKIP() << "helper process only";
  QTcpServer serveur;
  ASSERT_TRUE(serveur.listen(QHostAddress::LocalHost, 0));
  QUdpSocket udp;
  ASSERT_TRUE(udp.bind(QHostAddress::LocalHost, 0));
  std::printf("PORTS %u %u\n", serveur.serverPort(), udp.localPort());
  // Standard output is a pipe here and so is buffered; without the flush the parent would wait for
  // a line still held in this process.
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
}

class ProcessusAide {
 public:
  // On a failed start, a 10-second silence or an unexpected line, the constructor returns with
  // both ports still 0, which callers must check.
  ProcessusAide() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(VariableAide), QStringLiteral("1"));
    FProcessus.setProcessEnvironment(env);
    FProcessus.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=AideProcessusPorts.TenirDesPorts")});
    if (!FProcessus.waitForStarted(10000)) return;
    QByteArray sortie;
    // Output can arrive in pieces and the test framework prints its own lines first, so reading
    // goes on until the marker is present and the last line is complete.
    while (!sortie.contains("PORTS") || !sortie.endsWith('\n')) {
      if (!FProcessus.waitForReadyRead(10000)) return;
      sortie += FProcessus.readAllStandardOutput();
    }
    // For example "PORTS 50000 50001" gives three fields, with the ports at indexes 1 and 2.
    const QList<QByteArray> champs = sortie.mid(sortie.indexOf("PORTS")).trimmed().split(' ');
    if (champs.size() == 3) {
      FPortTcp = static_cast<uint16_t>(champs[1].toUInt());
      FPortUdp = static_cast<uint16_t>(champs[2].toUInt());
    }
  }
  // Closing the pipe makes the helper's getchar() return EOF, so it leaves its loop and releases
  // its ports; it is killed only if it has not ended after 10 seconds.
  ~ProcessusAide() {
    FProcessus.closeWriteChannel();
    if (!FProcessus.waitForFinished(10000)) FProcessus.kill();
  }
  uint16_t FPortTcp = 0;
  uint16_t FPortUdp = 0;

 private:
  QProcess FProcessus;
};

TEST(EActivationImpossible, NommeLeProgrammeQuiTientLePort) {
  ProcessusAide aide;
  ASSERT_NE(aide.FPortTcp, 0);
  // The helper runs this same executable, so the expected program name is this file's own.
  const QString programme = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  EXPECT_EQ(QString::fromUtf8(EActivationImpossible(TypeDefinitionProtocole::TCP, aide.FPortTcp).what()),
            QStringLiteral(
                "Impossible d'activer l'application sur le port TCP %1 car l'application %2 utilise ce port.")
                .arg(aide.FPortTcp)
                .arg(programme));
  EXPECT_EQ(EActivationImpossible(TypeDefinitionProtocole::UDP, aide.FPortUdp).Message(),
            QStringLiteral(
                "Impossible d'activer l'application sur le port UDP %1 car l'application %2 utilise ce port.")
                .arg(aide.FPortUdp)
                .arg(programme));
}

TEST(EActivationImpossible, SansProgrammeConnu) {
  // A port nobody holds: bind and release one, so that it is free.
  quint16 port = 0;
  {
    QTcpServer s;
    ASSERT_TRUE(s.listen(QHostAddress::LocalHost, 0));
    port = s.serverPort();
  }
  // Starts non-empty so that the check below proves the failed lookup cleared it.
  QString nom = QStringLiteral("x");
  EXPECT_FALSE(ProprietairePortTcp(port, nom));
  EXPECT_TRUE(nom.isEmpty());
  EXPECT_EQ(
      EActivationImpossible(TypeDefinitionProtocole::TCP, port).Message(),
      QStringLiteral("Impossible d'activer l'application sur le port TCP %1. Vérifier qu'il n'est pas déjà "
                     "utilisé par une autre application.")
          .arg(port));
}

TEST(Type_CommIp, AutresMessagesEtAides) {
  EXPECT_EQ(
      EConversionPortImpossible(QStringLiteral("zorglub")).Message(),
      QStringLiteral("Impossible d'activer l'application sur le port 'zorglub'. Vérifier votre configuration "
                     "réseau ou essayer avec le n° de port correspondant."));
  const EErreurReseau e(10061, QStringLiteral("10.1.2.3"));
  EXPECT_EQ(e.GetMessageDErreur(), QStringLiteral("(10061)"));
  EXPECT_EQ(e.Message(),
            QStringLiteral("Une erreur réseau est survenue (\"(10061)\" sur le socket \"10.1.2.3\")."));
  EXPECT_EQ(e.NomClasse(), QStringLiteral("EErreurReseau"));

  EXPECT_EQ(TexteProtocole(TypeDefinitionProtocole::UDP), QStringLiteral("UDP"));
  EXPECT_EQ(TexteProtocole(TypeDefinitionProtocole::TCP), QStringLiteral("TCP"));
  // A value outside the two protocols gives a placeholder text.
  EXPECT_EQ(TexteProtocole(static_cast<TypeDefinitionProtocole>(7)), QStringLiteral("???"));

  EXPECT_FALSE(NomHoteLocal().isEmpty());
  EXPECT_FALSE(ChercherService(QStringLiteral("pas-un-service-connu"), QStringLiteral("tcp")).has_value());
}

}  // namespace
