/*
 * Checks the messages built when a port cannot be opened or a network error occurs, above all the
 * one that names the program holding the port. That needs a second process: the parent test
 * launches the child test, reads the two port numbers from its output, builds the exceptions while
 * the ports are still held, then ends the child.
 */
#include "foundation/net/Type_CommIp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTcpServer>
#include <QUdpSocket>
#include <cstdio>

#include "support/ProcessusEnfant.h"

namespace {

// The child process of the test below: holds a TCP and a UDP port on 127.0.0.1, writes
// them, and keeps them until its parent closes its input.
TEST(EActivationImpossible, EnfantTenantDesPorts) {
  // In an ordinary run there is no instruction for a child, so the test skips itself instead of
  // waiting for a parent.
  if (ConsigneEnfant().isEmpty()) GTEST_SKIP() << "child process only";
  QTcpServer serveur;
  QUdpSocket udp;
  // Port 0 lets the system choose a free port, so parallel runs do not collide.
  const bool ok = serveur.listen(QHostAddress::LocalHost, 0) && udp.bind(QHostAddress::LocalHost, 0);
  std::printf("PORTS %u %u\n", serveur.serverPort(), udp.localPort());
  // Output to a pipe is buffered; without the flush the parent could wait for numbers still held
  // in this process.
  std::fflush(stdout);
  // Comes last because the sockets are closed when this function returns.
  SignalerEtAttendre(ok);
}

TEST(EActivationImpossible, NommeLeProgrammeQuiTientLePort) {
  TProcessusEnfant enfant(QStringLiteral("EActivationImpossible.EnfantTenantDesPorts"),
                          QStringLiteral("ports"));
  ASSERT_TRUE(enfant.Pret());
  const QByteArray sortie = enfant.Sortie();
  // Skips whatever the test framework printed before the marker, then splits a line such as "PORTS
  // 50123 50124" into three fields.
  const QList<QByteArray> champs = sortie.mid(sortie.indexOf("PORTS")).split('\n').first().split(' ');
  ASSERT_EQ(champs.size(), 3);
  const auto portTcp = static_cast<uint16_t>(champs[1].toUInt());
  const auto portUdp = static_cast<uint16_t>(champs[2].toUInt());
  // The child runs this same executable, so its own file name is the one expected in the messages.
  const QString programme = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  EXPECT_EQ(QString::fromUtf8(EActivationImpossible(TypeDefinitionProtocole::TCP, portTcp).what()),
            QStringLiteral(
                "Impossible d'activer l'application sur le port TCP %1 car l'application %2 utilise ce port.")
                .arg(portTcp)
                .arg(programme));
  EXPECT_EQ(EActivationImpossible(TypeDefinitionProtocole::UDP, portUdp).Message(),
            QStringLiteral(
                "Impossible d'activer l'application sur le port UDP %1 car l'application %2 utilise ce port.")
                .arg(portUdp)
                .arg(programme));
  // Ending the child must follow both checks, since its ports are released when it exits.
  EXPECT_EQ(enfant.Terminer(), 0);
}

TEST(EActivationImpossible, SansProgrammeConnu) {
  // A port nobody holds: bind and release one, so that it is free.
  quint16 port = 0;
  {
    // The inner block destroys the server, which frees the port before it is looked up.
    QTcpServer s;
    ASSERT_TRUE(s.listen(QHostAddress::LocalHost, 0));
    port = s.serverPort();
  }
  QString nom = QStringLiteral("x");
  // A failed lookup also empties the name, so no earlier content can reach a message.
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
  // A value outside the enumeration gets a placeholder text.
  EXPECT_EQ(TexteProtocole(static_cast<TypeDefinitionProtocole>(7)), QStringLiteral("???"));

  EXPECT_FALSE(NomHoteLocal().isEmpty());
  EXPECT_FALSE(ChercherService(QStringLiteral("pas-un-service-connu"), QStringLiteral("tcp")).has_value());
}

}  // namespace
