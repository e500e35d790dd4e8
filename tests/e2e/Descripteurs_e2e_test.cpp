// The test relay as a process of its own under a low limit of open descriptors (set in the child
// before it starts: raising its soft limit at start cannot pass the hard one), logged in to the
// test data server of this process: more idle connections than it has descriptors. It must not
// spin (its CPU time while the idle connections are held stays under half that time; a busy
// loop burns all of it), it keeps a few descriptors free for its own work (its journal, a new
// link), and it serves new clients again once the idle connections have gone.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <memory>
#include <vector>

#include "communication/frames/ProtocoleTrames.h"
#include "communication/frames/TramesReseau.h"
#include "support/ExtremitesReseau.h"
#include "tools/OutilsReseauTest/OutilsProcessus.h"
#include "tools/OutilsReseauTest/ServeurDonnees.h"

namespace descripteurs_e2e {

const QString MotDePasseDescripteurs = QStringLiteral("mot de passe");
constexpr rlim_t LimiteEnfant = 64;

// Descriptors a running process holds below a number (a descriptor inherited above its limit
// takes no room under it).
qsizetype DescripteursOuverts(qint64 aPid, rlim_t aLimite) {
  qsizetype n = 0;
  for (const QString& nom : QDir(QStringLiteral("/proc/%1/fd").arg(aPid)).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
    if (nom.toULongLong() < aLimite) ++n;
  return n;
}

// A connection from its own loopback address (127.0.1.x, ...) to the relay, which sends nothing.
int ConnexionMuette(uint32_t aSource, uint16_t aPort) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in source{};
  source.sin_family = AF_INET;
  source.sin_addr.s_addr = htonl(aSource);
  sockaddr_in cible{};
  cible.sin_family = AF_INET;
  cible.sin_port = htons(aPort);
  cible.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&source), sizeof source) != 0 ||
      ::connect(fd, reinterpret_cast<const sockaddr*>(&cible), sizeof cible) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

// Reads what the connection received so far (without waiting): whether its ident came.
bool IdentRecu(int aFd, QByteArray& aRecu) {
  char tampon[4096];
  for (ssize_t n; (n = ::recv(aFd, tampon, sizeof tampon, MSG_DONTWAIT)) > 0;) aRecu.append(tampon, n);
  qsizetype position = 0;
  while (aRecu.size() - position >= TailleEnteteTrame) {
    const int32_t taille = qFromLittleEndian<int32_t>(aRecu.constData() + position + 2);
    if (taille < 0 || aRecu.size() - position < TailleEnteteTrame + taille) break;
    if (LireCorpsClair(aRecu.constData() + position + TailleEnteteTrame, taille).OrdreId == CM_ENVOYER_IDENT_CONNEXION)
      return true;
    position += TailleEnteteTrame + taille;
  }
  return false;
}

TEST(DescripteursRelais, SansDescripteurLibreLeRelaisNeTournePasAVideEtRepartEnsuite) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  const QString fichier = dossier.filePath(QStringLiteral("mdp"));
  {
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write((MotDePasseDescripteurs + u'\n').toUtf8());
  }
  TEnvironnementExtremites environnement;
  TServeurDonneesTest donnees;
  donnees.Peupler(QString(), MotDePasseDescripteurs);
  ASSERT_TRUE(donnees.Demarrer(QStringLiteral("127.0.0.1"), QStringLiteral("0")));

  QProcess relais;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), dossier.path());
  relais.setProcessEnvironment(env);
  relais.setChildProcessModifier([] {
    const rlimit limite{LimiteEnfant, LimiteEnfant};
    (void)::setrlimit(RLIMIT_NOFILE, &limite);
  });
  relais.start(QStringLiteral(VELIMAR_RELAIS_TEST),
               {QStringLiteral("--port-donnees"), QString::number(donnees.PortTcp()), QStringLiteral("--login"),
                LoginSuperviseurTest, QStringLiteral("--mot-de-passe"), fichier});
  QString sortie;
  uint16_t port = 0;
  ASSERT_TRUE(TournerJusqua(
      [&] {
        sortie += QString::fromUtf8(relais.readAllStandardOutput());
        const auto m = QRegularExpression(QStringLiteral("PortTcp: (\\d+)")).match(sortie);
        if (m.hasMatch()) port = static_cast<uint16_t>(m.captured(1).toUInt());
        return port != 0 || relais.state() == QProcess::NotRunning;
      },
      15000));
  ASSERT_NE(port, 0) << relais.readAllStandardError().toStdString();

  // Twice as many idle connections as the relay has descriptors, each from its own address
  // (the relay's own black list would refuse many from one), held for 1.5 s.
  std::vector<int> muettes;
  for (uint32_t i = 0; i < 2 * LimiteEnfant; ++i) {
    const int fd = ConnexionMuette((127u << 24) + (1u << 8) + 1 + i, port);
    if (fd >= 0) muettes.push_back(fd);
  }
  EXPECT_EQ(muettes.size(), 2 * LimiteEnfant) << "the kernel's queue takes them all";
  const double avant = TempsCpuProcessus(relais.processId());
  ASSERT_GE(avant, 0);
  QElapsedTimer flot;
  flot.start();
  (void)TournerJusqua([&] { return flot.elapsed() >= 1500; }, 3000);
  const double cpu = TempsCpuProcessus(relais.processId()) - avant;
  const double duree = static_cast<double>(flot.elapsed()) / 1000;
  EXPECT_LE(DescripteursOuverts(relais.processId(), LimiteEnfant), static_cast<qsizetype>(LimiteEnfant) - 2)
      << "the relay keeps two descriptors free while its clients would take them all";
  EXPECT_LT(cpu, duree / 2) << "CPU seconds of the relay while the idle connections are held, over "
                            << duree << " s: a busy loop";
  for (const int fd : muettes) ::close(fd);

  // Then a new client gets its ident.
  QByteArray recu;
  const int nouvelle = ConnexionMuette((127u << 24) + (2u << 8) + 1, port);
  ASSERT_GE(nouvelle, 0);
  EXPECT_TRUE(TournerJusqua([&] { return IdentRecu(nouvelle, recu); }, 10000)) << "the relay serves again";
  ::close(nouvelle);
  EXPECT_EQ(relais.state(), QProcess::Running);
  relais.terminate();
  ASSERT_TRUE(relais.waitForFinished(10000));
}

}  // namespace descripteurs_e2e
