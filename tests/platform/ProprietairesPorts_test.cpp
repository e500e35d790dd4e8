/*
 * Checks the search for the program that holds a port, which goes in three steps: the socket table
 * gives the inode of the port, the fd links of the processes give the one holding that inode, and
 * its exe link gives the name. The line parser is tried alone first, then the whole chain on a
 * made-up tree, then on the running process. The functions take the root folder as an argument,
 * which is what makes the made-up tree possible.
 */
#include "platform/ProprietairesPorts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QUdpSocket>

namespace {

// Port and Inode are compared only when Valide is true.
struct CasLigne {
  const char* Ligne;
  bool Valide;
  uint16_t Port;
  uint64_t Inode;
};

TEST(LireLigneTableSockets, LitPortEtInode) {
  // Ports are in hexadecimal and inodes in decimal: C0F8 is 49400, 0016 is 22, 0050 is 80. FFFFF
  // does not fit in 16 bits and is refused. Inode 0 is still a valid line; skipping it is left to
  // the search by port.
  const CasLigne cas[] = {
      {"  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode",
       false, 0, 0},
      {"   0: 0100007F:C0F8 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 4242 1 "
       "0000000000000000 100 0 0 10 0",
       true, 49400, 4242},
      {"   1: 00000000000000000000000001000000:0016 00000000000000000000000000000000:0000 0A "
       "00000000:00000000 "
       "00:00000000 00000000     0        0 17 1 0 100 0 0 10 0",
       true, 22, 17},
      {"   2: 0100007F:FFFFF 00000000:0000 0A 00000000:00000000 00:00000000 00000000 0 0 5 1", false, 0, 0},
      {"   3: 0100007F:0050 00000000:0000 06 00000000:00000000 03:00000DFD 00000000 0 0 0 3", true, 80, 0},
      {"   4: garbage", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.Ligne);
    const auto l = LireLigneTableSockets(QByteArray(c.Ligne));
    ASSERT_EQ(l.has_value(), c.Valide);
    // A refused line has no value to read.
    if (!l) continue;
    EXPECT_EQ(l->PortLocal, c.Port);
    EXPECT_EQ(l->Inode, c.Inode);
  }
}

// A /proc tree of our own: a TIME_WAIT row without inode comes before the held one.
TEST(ProprietairesPorts, ArborescenceProcFictive) {
  QTemporaryDir racine;
  ASSERT_TRUE(racine.isValid());
  QDir d(racine.path());
  ASSERT_TRUE(d.mkpath(QStringLiteral("net")));
  ASSERT_TRUE(d.mkpath(QStringLiteral("321/fd")));
  ASSERT_TRUE(d.mkpath(QStringLiteral("400/fd")));
  QFile tcp(d.filePath(QStringLiteral("net/tcp")));
  ASSERT_TRUE(tcp.open(QIODevice::WriteOnly));
  tcp.write(
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
      "   0: 0100007F:C0F8 0100007F:9C40 06 00000000:00000000 03:00000DFD 00000000 0 0 0 3\n"
      "   1: 0100007F:C0F8 00000000:0000 0A 00000000:00000000 00:00000000 00000000 0 0 98765 1\n");
  tcp.close();
  // The links lead nowhere, as only their text matters. Process 400 holds another socket, so
  // taking the first process found would give a wrong answer.
  ASSERT_TRUE(QFile::link(QStringLiteral("socket:[1]"), d.filePath(QStringLiteral("400/fd/3"))));
  ASSERT_TRUE(QFile::link(QStringLiteral("socket:[98765]"), d.filePath(QStringLiteral("321/fd/7"))));
  ASSERT_TRUE(QFile::link(QStringLiteral("/opt/outils/serveur-test"), d.filePath(QStringLiteral("321/exe"))));

  // Both rows have local port 49400; the first has inode 0 and must not end the search.
  EXPECT_EQ(InodeSocketSurPort(TypeProtocolePort::Tcp, 49400, racine.path()), std::optional<uint64_t>(98765));
  EXPECT_EQ(ProcessusDetenteurInode(98765, racine.path()), 321);
  // No process holds inode 5: the answer is 0, which is no process's number.
  EXPECT_EQ(ProcessusDetenteurInode(5, racine.path()), 0);
  EXPECT_EQ(NomProgrammeSurPort(TypeProtocolePort::Tcp, 49400, racine.path()),
            QStringLiteral("serveur-test"));
  // One port without a row, then a protocol whose table file does not exist: both give an empty
  // name, not an error.
  EXPECT_TRUE(NomProgrammeSurPort(TypeProtocolePort::Tcp, 49401, racine.path()).isEmpty());
  EXPECT_TRUE(NomProgrammeSurPort(TypeProtocolePort::Udp, 49400, racine.path()).isEmpty());
}

// Our own process holding real sockets is found through the real /proc.
TEST(ProprietairesPorts, ProcessusCourant) {
  // Port 0 lets the system choose a free one, read back below with serverPort() and localPort().
  QTcpServer serveur;
  ASSERT_TRUE(serveur.listen(QHostAddress::LocalHost, 0));
  QUdpSocket udp;
  ASSERT_TRUE(udp.bind(QHostAddress::LocalHost, 0));
  const QString moi = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  EXPECT_EQ(NomProgrammeSurPort(TypeProtocolePort::Tcp, serveur.serverPort()), moi);
  EXPECT_EQ(NomProgrammeSurPort(TypeProtocolePort::Udp, udp.localPort()), moi);
}

}  // namespace
