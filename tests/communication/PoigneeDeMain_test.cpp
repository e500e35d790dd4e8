// A server's door is not held by connections that never log in: the handshake's deadlines
// (a first frame, then the login) on the program's manual clock, and the cap on connections of
// one address that have not logged in; a logged-in client is not concerned.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <functional>

#include <memory>
#include <vector>

#include "communication/frames/ProtocoleTrames.h"
#include "communication/frames/TramesReseau.h"
#include "communication/transport/CommunicationTcpServeur.h"
#include "support/ExtremitesReseau.h"
#include "support/HorlogeManuelle.h"

namespace poignee_de_main {

// Turns the event loop until the condition holds (true) or `aLimiteMs` passed (false).
bool TournerAuPlus(const std::function<bool()>& aCondition, int aLimiteMs) {
  // QDeadlineTimer runs on real time, apart from the manual clock, so the limit still expires
  // while the program's own time stands still.
  const QDeadlineTimer limite(aLimiteMs);
  while (!aCondition()) {
    if (limite.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  }
  return true;
}

// A raw connection from a loopback address to the server's port; it sends what it is told.
class TPairPoignee {
 public:
  // Binding to aSource before connecting makes the server see that address as the peer, and the
  // zero port lets the system choose one. The connection completes in the kernel, so this can
  // return before the server's loop has accepted it.
  TPairPoignee(uint32_t aSource, uint16_t aPort) {
    FFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    source.sin_addr.s_addr = htonl(aSource);
    sockaddr_in cible{};
    cible.sin_family = AF_INET;
    cible.sin_port = htons(aPort);
    cible.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Connecte = FFd >= 0 && ::bind(FFd, reinterpret_cast<const sockaddr*>(&source), sizeof source) == 0 &&
               ::connect(FFd, reinterpret_cast<const sockaddr*>(&cible), sizeof cible) == 0;
  }
  ~TPairPoignee() {
    if (FFd >= 0) ::close(FFd);
  }
  TPairPoignee(const TPairPoignee&) = delete;
  TPairPoignee& operator=(const TPairPoignee&) = delete;

  void Envoyer(uint32_t aOrdre) {
    const QByteArray trame = ConstruireTrameClaire(ConstruireMessage(VersionMessage, aOrdre, {0, GE_Unique}, nullptr, 0));
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the test program.
    ASSERT_EQ(::send(FFd, trame.constData(), static_cast<size_t>(trame.size()), MSG_NOSIGNAL), trame.size());
  }
  // Reads what came (without waiting): true once the server closed.
  bool Ferme() {
    char tampon[4096];
    for (;;) {
      // The loop empties the socket because the end of the stream shows only after waiting data
      // has been read. EAGAIN means nothing is waiting and the connection is open; 0 or another
      // error, such as a reset, counts as closed. Recus grows here and nowhere else.
      const ssize_t n = ::recv(FFd, tampon, sizeof tampon, MSG_DONTWAIT);
      if (n > 0) {
        Recus += n;
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) return false;
      return true;
    }
  }

  bool Connecte = false;
  qsizetype Recus = 0;

 private:
  int FFd = -1;
};

// Host byte order, with 127 in the top byte; the constructor of TPairPoignee converts with htonl.
constexpr uint32_t Adresse1 = (127u << 24) + 1;
constexpr uint32_t Adresse2 = (127u << 24) + 2;

// Members are built in their declared order: the clock before the server, then Tcp and Port, which
// are taken from it.
class PoigneeDeMain : public ::testing::Test {
 public:
  TEnvironnementExtremites Environnement;
  THorlogeManuelleInstallee Horloge;
  TPossede<TKrServeurComptes> Serveur = CreerServeurBouclage();
  TCommunicationTcpServeur* Tcp = Serveur->CommunicationTcpServeur();
  uint16_t Port = Tcp->PortEcoute();

  [[nodiscard]] size_t Enregistrements() const { return Tcp->TableClientsConnectes()->NbArticles(); }
  // Turns the loop until the server holds that many records.
  bool Attendre(size_t aNombre) {
    return TournerAuPlus([&] { return Enregistrements() == aNombre; }, 5000);
  }
};

TEST_F(PoigneeDeMain, UnSilencieuxEstCoupeApresSonDelaiDePremiereTrame) {
  TPairPoignee muet(Adresse1, Port);
  ASSERT_TRUE(muet.Connecte);
  ASSERT_TRUE(Attendre(1));
  // One millisecond before the deadline the connection must still stand; the 100 ms of real time
  // give the server's loop a chance to close it too early.
  Horloge->Avancer(Tcp->DelaiPremiereTrame - 1);
  EXPECT_FALSE(TournerAuPlus([&] { return muet.Ferme(); }, 100));
  Horloge->Avancer(1);
  EXPECT_TRUE(TournerAuPlus([&] { return muet.Ferme(); }, 5000));
  EXPECT_TRUE(Attendre(0));
}

TEST_F(PoigneeDeMain, UnePremiereTrameDonneLeDelaiDeConnexionCompteDepuisLAcceptation) {
  TPairPoignee lent(Adresse1, Port);
  ASSERT_TRUE(lent.Connecte);
  ASSERT_TRUE(Attendre(1));
  // Ferme comes first in the condition because it does the reading that updates Recus.
  ASSERT_TRUE(TournerAuPlus([&] { return !lent.Ferme() && lent.Recus > 0; }, 5000)) << "its ident";
  const qsizetype ident = lent.Recus;
  Horloge->Avancer(1000);
  lent.Envoyer(CM_DEMANDER_HOST);  // a frame of the handshake, then nothing more
  ASSERT_TRUE(TournerAuPlus([&] { return !lent.Ferme() && lent.Recus > ident; }, 5000)) << "answered";
  Horloge->Avancer(Tcp->DelaiPremiereTrame);
  EXPECT_FALSE(TournerAuPlus([&] { return lent.Ferme(); }, 100)) << "it sent a frame in time";
  // The steps add up to 1000 + DelaiPremiereTrame + (DelaiPoigneeDeMain - DelaiPremiereTrame -
  // 1001), one millisecond short of DelaiPoigneeDeMain since acceptance. Counted from the frame
  // sent at 1000, the close would come a second later and the last check would fail.
  Horloge->Avancer(Tcp->DelaiPoigneeDeMain - Tcp->DelaiPremiereTrame - 1000 - 1);
  EXPECT_FALSE(TournerAuPlus([&] { return lent.Ferme(); }, 100));
  Horloge->Avancer(1);
  EXPECT_TRUE(TournerAuPlus([&] { return lent.Ferme(); }, 5000)) << "not logged in within the handshake's delay";
}

TEST_F(PoigneeDeMain, UnClientConnecteNEstPasConcerne) {
  TPossede<TKrClient> client(Creer<TKrClient>());
  ASSERT_TRUE(ConnecterClient(*client, *Serveur));
  TypeResultatReponseLogin resultat = ConnexionRefusee;
  Serveur->ComptesLogin = [] {
    std::vector<TCompteLogin> comptes(1);
    comptes[0].Login = TypeLoginCrypte::De(QStringLiteral("marie"));
    comptes[0].MotDePasse = TypeMotDePasseCrypte::De(QStringLiteral("s3cret"));
    comptes[0].IdentUtilisateur = 11;
    return comptes;
  };
  ASSERT_TRUE(LoguerClient(*client, QStringLiteral("marie"), QStringLiteral("s3cret"), resultat));
  ASSERT_EQ(resultat, LoginOk);
  // The full delay passes after the login, then the loop turns for 100 ms with a condition that
  // stays false, so an overdue close would have time to run.
  Horloge->Avancer(Tcp->DelaiPoigneeDeMain);
  (void)TournerAuPlus([] { return false; }, 100);
  EXPECT_TRUE(client->EstTcpActif());
  EXPECT_EQ(Enregistrements(), 1u);
}

TEST_F(PoigneeDeMain, UneAdresseNeTientPasPlusDeConnexionsNonConnecteesQueSonPlafond) {
  Tcp->MaxEtrangersParAdresse = 3;
  std::vector<std::unique_ptr<TPairPoignee>> pairs;
  for (int i = 0; i < 3; ++i) pairs.push_back(std::make_unique<TPairPoignee>(Adresse1, Port));
  // The three must be recorded first, so that the next connection is the fourth.
  ASSERT_TRUE(Attendre(3));
  TPairPoignee enTrop(Adresse1, Port);
  EXPECT_TRUE(TournerAuPlus([&] { return enTrop.Ferme(); }, 5000));
  TPairPoignee autre(Adresse2, Port);
  // 4 is the three kept plus this one: the refused connection holds no record, and the cap counts
  // by address.
  EXPECT_TRUE(Attendre(4)) << "another address is served";
  EXPECT_FALSE(autre.Ferme());
  for (auto& p : pairs) EXPECT_FALSE(p->Ferme());
}

}  // namespace poignee_de_main
