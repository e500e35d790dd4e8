/*
 * Tests presence discovery over UDP with a real server and client on loopback, raw peers that send
 * handmade frames, and a second process. A presence request is answered with a presence signal, a
 * newly heard party is asked for its host record, and that record completes its entry in the
 * table. Endpoints bind to port 0, so a server must be active before its port can be given to a
 * client. Expiry and periodic requests follow the manual clock, while datagrams need the event
 * loop to turn. Silence is checked by sending a host request afterwards and waiting for its
 * answer.
 */
#include "communication/transport/CommunicationUdp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QUdpSocket>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "communication/transport/EnregistrementsReseau.h"
#include "support/BoucleEvenements.h"
#include "support/HorlogeManuelle.h"
#include "support/ProcessusEnfant.h"

namespace {

const QString Boucle = QStringLiteral("127.0.0.1");
const QByteArray NomAppli = QByteArrayLiteral("VELIMAR");

bool Attendre(const std::function<bool()>& condition) { return TournerJusqua(condition); }

// Builds one uncompressed, unencrypted frame holding one message. Its ident is 0: the receiver
// finds the party from the sender's address and port, as the refused order below shows by
// reporting ident 1.
QByteArray Trame(uint32_t ordre, const QByteArray& charge = {}) {
  return ConstruireTrameClaire(ConstruireMessage(VersionMessage, ordre, {0, GE_Unique}, charge.constData(),
                                                 static_cast<uint32_t>(charge.size())));
}

// A peer speaking raw datagrams from its own loopback port, recording the orders it receives.
class TPairBrut {
 public:
  // Port 0 lets the system choose, so each instance has a port of its own and counts as a separate
  // party. EXPECT is used because ASSERT returns from the function, which a constructor does not
  // allow.
  TPairBrut() {
    EXPECT_TRUE(FSocket.bind(QHostAddress(Boucle), 0));
    QObject::connect(&FSocket, &QUdpSocket::readyRead, &FSocket, [this] {
      // Drains the socket completely, since Qt does not signal readyRead again while an earlier
      // datagram is left unread.
      while (FSocket.hasPendingDatagrams()) {
        QByteArray d(FSocket.pendingDatagramSize(), Qt::Uninitialized);
        FSocket.readDatagram(d.data(), d.size());
        // Assumes one clear frame per datagram and steps over its header without checking it,
        // which suits the answers these tests receive.
        const TypeMessageRecu m = LireCorpsClair(d.constData() + TailleEnteteTrame, d.size() - TailleEnteteTrame);
        Recus.push_back(m);
      }
    });
  }
  void EnvoyerDatagramme(const QByteArray& d, uint16_t port) {
    ASSERT_EQ(FSocket.writeDatagram(d, QHostAddress(Boucle), port), d.size());
  }
  void Envoyer(uint32_t ordre, uint16_t port, const QByteArray& charge = {}) {
    EnvoyerDatagramme(Trame(ordre, charge), port);
  }
  [[nodiscard]] int Nombre(uint32_t ordre) const {
    int n = 0;
    for (const auto& m : Recus) n += m.OrdreId == ordre;
    return n;
  }
  // Waits for at least this many since the pair was created, as the log is never emptied. A test
  // that needs an exact number checks Nombre afterwards.
  bool AttendreOrdre(uint32_t ordre, int nombre = 1) {
    return Attendre([&] { return Nombre(ordre) >= nombre; });
  }
  [[nodiscard]] uint16_t Port() const { return FSocket.localPort(); }

  // Declared before the socket and so destroyed after it: the slot that appends here cannot
  // outlive the list.
  std::vector<TypeMessageRecu> Recus;

 private:
  QUdpSocket FSocket;
};

// A server that counts the datagrams reaching its limiter.
class TServeurCompte : public TCommunicationUdpServeur {
 public:
  int NbPassages = 0;

 protected:
  // Counts before the limiter decides, so refused datagrams are included. The flood tests rely on
  // this to know how much has left the socket.
  bool PeutRecevoir() override {
    ++NbPassages;
    return TCommunicationUdpServeur::PeutRecevoir();
  }
};

// The broadcast address is loopback too, so presence requests stay on this machine. The limiter
// keeps its defaults here; only ConfigurerServeur raises them.
void Configurer(TCommunicationUdp& t) {
  t.NomApplication.DepuisString(QString::fromLatin1(NomAppli));
  t.AdresseLocale = Boucle;
  t.PortLocal = QStringLiteral("0");
  t.AdresseDiffusion = Boucle;
}

void ConfigurerServeur(TCommunicationUdpServeur& s) {
  Configurer(s);
  // High enough for the limiter to stay out of the way in tests that send many presence requests
  // for other reasons.
  s.Limitation().SetNombreSignalerPresenceParSecondeMaximum(100000);
  s.RemplirHostServeur = [](TCommunicationIp*, int32_t, TypeEnvoiHostServeur& h) {
    h.NomFichier.DepuisString(QStringLiteral("Lycée Voltaire.dat"));
    h.PortTCP = 4321;
    h.IdentifiantBase.DepuisString(QStringLiteral("BASE-7"));
  };
}

void ConfigurerClient(TCommunicationUdpClient& c, uint16_t portServeur, const QString& host = QStringLiteral("poste-12")) {
  Configurer(c);
  c.PortServeur = QString::number(portServeur);
  // The name is captured by value because the callback runs long after this function has returned.
  c.RemplirHostClient = [host](TCommunicationIp*, int32_t, TypeEnvoiHostClient& h) {
    h.Genre = GP_Client;
    h.Host.DepuisString(host);
  };
}

uint16_t PortDe(const sockaddr_in& a) { return ntohs(a.sin_port); }

class CommunicationUdpTest : public ::testing::Test {
 protected:
  // The pause is static, shared by the endpoints of the process. A function that does nothing
  // makes pauses cost no real time, and TearDown removes it so that it does not leak into other
  // tests.
  void SetUp() override { TCommunicationIp::DefinirPause([](int) {}); }
  void TearDown() override { TCommunicationIp::DefinirPause({}); }

  // 08:00:07: the first request does not fall in the limiter's initial second (0).
  THorlogeManuelleInstallee Horloge{QDateTime(QDate(2026, 3, 5), QTime(8, 0, 7))};
};

TEST_F(CommunicationUdpTest, DecouverteEchangeDesHostsEtOubli) {
  TCommunicationUdpServeur serveur;
  ConfigurerServeur(serveur);
  int changementsServeur = 0;
  serveur.SurChangementClientsPresents = [&](TCommunicationUdpServeur*) { ++changementsServeur; };
  ASSERT_TRUE(serveur.Activer(true));
  ASSERT_NE(serveur.PortLie(), 0);

  TCommunicationUdpClient client;
  ConfigurerClient(client, serveur.PortLie());
  std::vector<int32_t> hostsRecus;
  client.SurReceptionHostServeur = [&](TCommunicationIp*, int32_t ident, const TypeEnvoiHostServeur&) {
    hostsRecus.push_back(ident);
    return true;
  };
  std::vector<std::pair<int32_t, int32_t>> suppressions;
  client.SurSuppressionInfosDistant = [&](int32_t i, int32_t s) { suppressions.emplace_back(i, s); };
  ASSERT_TRUE(client.Activer(true));

  // The exchange is complete when both records have crossed: the client sees the server as visible
  // and the server knows the client's host name. The counts are tested first, so the entry for
  // ident 1 is looked up only once it exists.
  ASSERT_TRUE(Attendre([&] {
    return client.TableServeursPresents().NbArticles() == 1 &&
           client.TableServeursPresents().Enregistrement(client.TableServeursPresents().ArticleParIdent(1)).Visible &&
           serveur.TableClientsPresents().NbArticles() == 1 &&
           !serveur.TableClientsPresents().Enregistrement(serveur.TableClientsPresents().ArticleParIdent(1)).Host.isEmpty();
  }));
  const TypeServeurIP s = client.TableServeursPresents().Enregistrement(client.TableServeursPresents().ArticleParIdent(1));
  EXPECT_EQ(s.IdentConnexion, 1);
  EXPECT_EQ(PortDe(s.Adresse), serveur.PortLie());
  EXPECT_EQ(s.Fichier, QStringLiteral("Lycée Voltaire.dat"));
  EXPECT_EQ(s.IdentifiantBase, QStringLiteral("BASE-7"));
  EXPECT_EQ(s.PortTCPEcoute, 4321);
  // The host name is kept to at most 30 characters.
  EXPECT_EQ(s.Host, NomHoteLocal().left(30));
  EXPECT_EQ(hostsRecus, std::vector<int32_t>{1});

  const TypeClientIP c = serveur.TableClientsPresents().Enregistrement(serveur.TableClientsPresents().ArticleParIdent(1));
  EXPECT_EQ(PortDe(c.Adresse), client.PortLie());
  EXPECT_EQ(c.Proto, TypeDefinitionProtocole::UDP);
  EXPECT_EQ(c.Statut, NonAutorise);
  // A direct party is its own parent.
  EXPECT_EQ(c.IdentConnexionParent, 1);
  EXPECT_EQ(c.GenreClient, GP_Client);
  EXPECT_EQ(c.Host, QStringLiteral("poste-12"));
  EXPECT_EQ(c.InfosFluxDonnees.Reception().Mode, MF_Clair);
  EXPECT_GE(changementsServeur, 2);  // the new client, its host record

  // The server goes silent: it is forgotten 20 s after its last datagram, while the client
  // keeps asking every 5 s.
  ASSERT_TRUE(serveur.Desactiver(MDA_Aucun, true));
  // The boundary is exact: still known at 19999 ms and forgotten at 20000. The client's own
  // requests in between do not prolong the server's presence.
  Horloge->Avancer(19999);
  EXPECT_EQ(client.TableServeursPresents().NbArticles(), 1u);
  EXPECT_TRUE(client.TimerPresence.Active());
  Horloge->Avancer(1);
  EXPECT_EQ(client.TableServeursPresents().NbArticles(), 0u);
  EXPECT_EQ(suppressions, (std::vector<std::pair<int32_t, int32_t>>{{1, 0}}));

  // The periodic request brings it back under a new ident.
  ASSERT_TRUE(serveur.Activer(true));
  // The restarted server is bound to a port chosen anew, so the client has to be pointed at it
  // before its next periodic request.
  client.PortServeur = QString::number(serveur.PortLie());
  Horloge->Avancer(PeriodeDemandePresence);
  // The same server returns as 2: the ident of a forgotten party is not given out again.
  ASSERT_TRUE(Attendre([&] { return client.TableServeursPresents().ArticleParIdent(2) != 0; }));

  // A client leaving with a reason tells the server, which forgets it at once.
  ASSERT_TRUE(Attendre([&] { return serveur.TableClientsPresents().NbArticles() == 1; }));
  ASSERT_TRUE(client.Desactiver(MDA_Silencieux, true));
  EXPECT_FALSE(client.TimerPresence.Active());
  EXPECT_EQ(client.TableServeursPresents().NbArticles(), 0u);
  EXPECT_TRUE(Attendre([&] { return serveur.TableClientsPresents().NbArticles() == 0; }));
}

TEST_F(CommunicationUdpTest, SeulLeMemeNomDApplicationEstRepondu) {
  TCommunicationUdpServeur serveur;
  ConfigurerServeur(serveur);
  ASSERT_TRUE(serveur.Activer(true));
  struct Cas {
    QByteArray Nom;
    bool Repondu;
  };
  // The match is exact: a different case, a missing letter, an extra one, an empty name and a
  // longer name with the right beginning all go unanswered.
  const Cas cas[] = {{"VELIMAR", true},   {"velimar", false}, {"Velimar", false},
                     {"VELIMA", false},   {"VELIMAR2", false}, {"", false},
                     {"VELIMARxxxxxxx", false}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.Nom.toStdString());
    // A fresh port per case makes each a new party. A wrong name only withholds the presence
    // answer; the sender is still recorded and asked for its host record, hence seven parties at
    // the end.
    TPairBrut pair;
    pair.Envoyer(CM_DEMANDER_PRESENCE, serveur.PortLie(), ChargeDemandePresence(GP_Client, c.Nom));
    // A host request sent after it: once its answer is back, the request was handled.
    pair.Envoyer(CM_DEMANDER_HOST, serveur.PortLie());
    ASSERT_TRUE(pair.AttendreOrdre(CM_ENVOYER_HOST));
    EXPECT_EQ(pair.Nombre(CM_SIGNALER_PRESENCE), c.Repondu ? 1 : 0);
    EXPECT_EQ(pair.Nombre(CM_DEMANDER_HOST), 1);  // every new party is asked for its host record
  }
  EXPECT_EQ(serveur.TableClientsPresents().NbArticles(), 7u);
}

TEST_F(CommunicationUdpTest, DatagrammesTropLongsOuVidesIgnores) {
  TCommunicationUdpServeur serveur;
  ConfigurerServeur(serveur);
  std::vector<QString> rapports;
  serveur.SurMauvaisFormatEchangeDonnees = [&](const sockaddr_in&, const QString&, const QString& r) {
    rapports.push_back(r);
  };
  ASSERT_TRUE(serveur.Activer(true));
  struct Cas {
    int Taille;
    bool Lu;
  };
  // 20482 bytes is the longest datagram read; one byte more and it is ignored whole. The empty
  // datagram is the other extreme and must not stop the reading of those behind it.
  for (const Cas c : {Cas{20482, true}, Cas{20483, false}, Cas{30000, false}, Cas{0, false}}) {
    SCOPED_TRACE(c.Taille);
    TPairBrut pair;
    QByteArray d;
    if (c.Taille > 0) {
      d = Trame(CM_DEMANDER_PRESENCE, ChargeDemandePresence(GP_Client, NomAppli));
      // The frame at the front stays valid and only zeros are added, so the total length alone
      // decides whether it is read.
      d.append(c.Taille - d.size(), '\0');
    }
    pair.EnvoyerDatagramme(d, serveur.PortLie());
    // A normal request follows in each case. Two answers mean that the padded datagram was read as
    // well, one that it was ignored.
    pair.Envoyer(CM_DEMANDER_PRESENCE, serveur.PortLie(), ChargeDemandePresence(GP_Client, NomAppli));
    ASSERT_TRUE(pair.AttendreOrdre(CM_SIGNALER_PRESENCE, c.Lu ? 2 : 1));
    pair.Envoyer(CM_DEMANDER_HOST, serveur.PortLie());
    ASSERT_TRUE(pair.AttendreOrdre(CM_ENVOYER_HOST));
    EXPECT_EQ(pair.Nombre(CM_SIGNALER_PRESENCE), c.Lu ? 2 : 1);
    EXPECT_EQ(pair.Nombre(CM_DEMANDER_HOST), 1);
  }
  // The padding after the frame that was read is reported, never kept for the next datagram.
  EXPECT_EQ(rapports.size(), 1u);
}

TEST_F(CommunicationUdpTest, UnePartieRefuseeNEstNiCreeeNiRepondue) {
  TCommunicationUdpServeur serveur;
  ConfigurerServeur(serveur);
  int demandes = 0;
  // Refuses the first request and accepts later ones. The second call, for the same sender, shows
  // that a refusal is not remembered: the party was not created, so the question is put again.
  serveur.SurDemandeCreationInfosDistant = [&](const sockaddr_in&) { return ++demandes > 1; };
  ASSERT_TRUE(serveur.Activer(true));
  TPairBrut pair;
  pair.Envoyer(CM_DEMANDER_PRESENCE, serveur.PortLie(), ChargeDemandePresence(GP_Client, NomAppli));  // refused
  pair.Envoyer(CM_DEMANDER_HOST, serveur.PortLie());  // accepted
  ASSERT_TRUE(pair.AttendreOrdre(CM_ENVOYER_HOST));
  EXPECT_EQ(demandes, 2);
  EXPECT_EQ(pair.Nombre(CM_SIGNALER_PRESENCE), 0);
  EXPECT_EQ(serveur.TableClientsPresents().NbArticles(), 1u);
}

// Forged source ports cost a party each: the table holds MaxParties at most, and a new party
// beyond it makes the party heard least recently go (its removal told as an expiry's is).
// Deactivating either side empties its table.
TEST_F(CommunicationUdpTest, LaTableDesPartiesEstBorneeLaMoinsRecemmentEntendueSOublie) {
  TCommunicationUdpServeur serveur;
  ConfigurerServeur(serveur);
  serveur.MaxParties = 50;
  std::vector<int32_t> oublies;
  serveur.SurSuppressionInfosDistant = [&](int32_t ident, int32_t) { oublies.push_back(ident); };
  ASSERT_TRUE(serveur.Activer(true));
  const QByteArray demande = Trame(CM_DEMANDER_PRESENCE, ChargeDemandePresence(GP_Client, NomAppli));
  std::vector<std::unique_ptr<TPairBrut>> pairs;
  // fois is the total number of answers this pair must have had since its creation, not the number
  // expected from this call. An ASSERT leaves only the lambda, so callers wrap it in
  // ASSERT_NO_FATAL_FAILURE to stop the test as well.
  const auto parler = [&](size_t k, int fois) {
    pairs[k]->EnvoyerDatagramme(demande, serveur.PortLie());
    ASSERT_TRUE(pairs[k]->AttendreOrdre(CM_SIGNALER_PRESENCE, fois)) << k;
  };
  for (size_t k = 0; k < 50; ++k) {
    pairs.push_back(std::make_unique<TPairBrut>());
    ASSERT_NO_FATAL_FAILURE(parler(k, 1));
  }
  EXPECT_TRUE(oublies.empty());
  // The first party speaks again: the second is now the least recently heard.
  ASSERT_NO_FATAL_FAILURE(parler(0, 2));
  // From here each new party pushes one out, so 150 arrivals give 150 removals.
  for (size_t k = 50; k < 200; ++k) {
    pairs.push_back(std::make_unique<TPairBrut>());
    ASSERT_NO_FATAL_FAILURE(parler(k, 1));
    ASSERT_LE(serveur.TableClientsPresents().NbArticles(), 50u) << k;
  }
  EXPECT_EQ(serveur.TableClientsPresents().NbArticles(), 50u);
  ASSERT_EQ(oublies.size(), 150u);
  // Removal order: idents 2 to 50 fill positions 0 to 48, then 1 at position 49 because it spoke
  // again after the others, then 51 to 150. Idents 151 to 200 are left, which is exactly 50.
  EXPECT_EQ(oublies.front(), 2);  // idents are given from 1 in order of creation
  EXPECT_EQ(oublies[48], 50);
  EXPECT_EQ(oublies[49], 1);  // heard again once, then the least recent of all
  for (const int32_t ident : {151, 200}) EXPECT_NE(serveur.TableClientsPresents().ArticleParIdent(ident), 0u) << ident;
  EXPECT_EQ(serveur.TableClientsPresents().ArticleParIdent(150), 0u);
  // A party that speaks again keeps its place.
  ASSERT_NO_FATAL_FAILURE(parler(199, 2));
  EXPECT_EQ(serveur.TableClientsPresents().NbArticles(), 50u);

  ASSERT_TRUE(serveur.Desactiver(MDA_Aucun, true));
  EXPECT_EQ(serveur.TableClientsPresents().NbArticles(), 0u);
  // Active again, the order starts afresh: a cap of 1 keeps the last party only.
  serveur.MaxParties = 1;
  ASSERT_TRUE(serveur.Activer(true));
  // Emptied after reactivation, so that only the removals caused by the new cap are counted.
  oublies.clear();
  // Pair 0 has had two answers and pair 1 only one, hence 3 and 2. Under a cap of 1, the arrival
  // of pair 1 removes pair 0, which is the single removal expected.
  ASSERT_NO_FATAL_FAILURE(parler(0, 3));
  ASSERT_NO_FATAL_FAILURE(parler(1, 2));
  EXPECT_EQ(serveur.TableClientsPresents().NbArticles(), 1u);
  EXPECT_EQ(oublies.size(), 1u);

  // The client's table of servers: any sender is a party, bounded the same way.
  TCommunicationUdpClient client;
  ConfigurerClient(client, serveur.PortLie());
  client.MaxParties = 2;
  ASSERT_TRUE(client.Activer(true));
  std::vector<int> avant;
  for (size_t k = 0; k < 5; ++k) {
    // The server has already asked these pairs for their host records, so the earlier count is
    // kept and only an increase proves that the client heard them.
    avant.push_back(pairs[k]->Nombre(CM_DEMANDER_HOST));
    pairs[k]->Envoyer(CM_SIGNALER_PRESENCE, client.PortLie());
  }
  // Each one heard (the client asks it for its host record), the table kept at two.
  ASSERT_TRUE(Attendre([&] {
    for (size_t k = 0; k < 5; ++k)
      if (pairs[k]->Nombre(CM_DEMANDER_HOST) <= avant[k]) return false;
    return true;
  }));
  EXPECT_EQ(client.TableServeursPresents().NbArticles(), 2u);
  ASSERT_TRUE(client.Desactiver(MDA_Aucun, true));
  EXPECT_EQ(client.TableServeursPresents().NbArticles(), 0u);
}

TEST_F(CommunicationUdpTest, LeServeurIgnoreSaPropreDiffusion) {
  // The server must broadcast to the port it listens on, so the number has to be known before
  // activation. A temporary socket obtains one from the system and releases it at the end of the
  // block.
  uint16_t port = 0;
  {
    QUdpSocket libre;
    ASSERT_TRUE(libre.bind(QHostAddress(Boucle), 0));
    port = libre.localPort();
  }
  TCommunicationUdpServeur serveur;
  ConfigurerServeur(serveur);
  serveur.PortLocal = QString::number(port);
  int detections = 0;
  serveur.SurDetectionServeurPresent = [&](const sockaddr_in&, const TypeClientIP&) { ++detections; };
  ASSERT_TRUE(serveur.Activer(true));  // broadcasts to its own port
  EXPECT_EQ(serveur.PortServeur, serveur.PortLocal);

  TPairBrut pair;
  // When this request is answered, the broadcast sent at activation has had its turn. The pair
  // holding ident 1 shows that the server made no party of itself.
  pair.Envoyer(CM_DEMANDER_HOST, port);
  ASSERT_TRUE(pair.AttendreOrdre(CM_ENVOYER_HOST));
  EXPECT_EQ(serveur.TableClientsPresents().NbArticles(), 1u);
  EXPECT_EQ(PortDe(serveur.TableClientsPresents().Enregistrement(serveur.TableClientsPresents().ArticleParIdent(1)).Adresse),
            pair.Port());
  EXPECT_EQ(detections, 0);
}

TEST_F(CommunicationUdpTest, UnServeurDetecteUnAutreServeur) {
  TCommunicationUdpServeur a;
  ConfigurerServeur(a);
  ASSERT_TRUE(a.Activer(true));
  TCommunicationUdpServeur b;
  ConfigurerServeur(b);
  ASSERT_TRUE(b.Activer(true));
  std::vector<std::pair<uint16_t, int32_t>> detections;
  b.SurDetectionServeurPresent = [&](const sockaddr_in& adr, const TypeClientIP& partie) {
    detections.emplace_back(PortDe(adr), partie.IdentConnexion);
  };
  // The server's port is changed only after activation, so the request has to be sent again by
  // hand to reach the other server. Its sender is then reported with the address and the party
  // created for it.
  b.PortServeur = QString::number(a.PortLie());
  b.EnvoyerDemandePresence();
  ASSERT_TRUE(Attendre([&] { return !detections.empty(); }));
  EXPECT_EQ(detections, (std::vector<std::pair<uint16_t, int32_t>>{{a.PortLie(), 1}}));
}

TEST_F(CommunicationUdpTest, ActivationSurUnPortOccupeOuInconnu) {
  TCommunicationUdpServeur a;
  ConfigurerServeur(a);
  ASSERT_TRUE(a.Activer(true));
  TCommunicationUdpServeur b;
  ConfigurerServeur(b);
  b.PortLocal = QString::number(a.PortLie());
  // Written as a try block because the contents of the exception matter too: it must name the
  // protocol and the port that could not be bound.
  try {
    (void)b.Activer(true);
    FAIL() << "activation on a port in use";
  } catch (const EActivationImpossible& e) {
    EXPECT_EQ(e.Protocole(), TypeDefinitionProtocole::UDP);
    EXPECT_EQ(e.PortNum(), a.PortLie());
  }
  EXPECT_FALSE(b.Actif());
  // Neither a number nor a known service name, so the conversion fails before any socket is bound.
  // This is a different exception from that of an occupied port.
  b.PortLocal = QStringLiteral("service-inexistant-velimar");
  EXPECT_THROW((void)b.Activer(true), EConversionPortImpossible);
  EXPECT_FALSE(b.Actif());

  // A client whose server port cannot be read says so at activation and stays inactive.
  TCommunicationUdpClient client;
  ConfigurerClient(client, 0);
  client.PortServeur = QStringLiteral("service-inexistant-velimar");
  EXPECT_THROW((void)client.Activer(true), EConversionPortImpossible);
  EXPECT_FALSE(client.Actif());
  EXPECT_FALSE(client.TimerPresence.Active());
}

TEST_F(CommunicationUdpTest, UnAncienHostServeurDe360Octets) {
  TPairBrut serveurBrut;
  TCommunicationUdpClient client;
  ConfigurerClient(client, serveurBrut.Port());
  ASSERT_TRUE(client.Activer(true));
  ASSERT_TRUE(serveurBrut.AttendreOrdre(CM_DEMANDER_PRESENCE));
  EXPECT_EQ(serveurBrut.Recus[0].Parametre, ChargeDemandePresence(GP_Client, NomAppli));
  serveurBrut.Envoyer(CM_SIGNALER_PRESENCE, client.PortLie());
  ASSERT_TRUE(serveurBrut.AttendreOrdre(CM_DEMANDER_HOST));

  // A shorter host record laid out by hand: file name at offset 0, TCP port at 84, version at 88.
  // The rest is zero and it carries no base identifier, so that field must come out empty.
  QByteArray ancien(360, '\0');
  TypeChaineCourte50Ansi fichier;
  fichier.DepuisString(QStringLiteral("Ancien.dat"));
  std::memcpy(ancien.data(), &fichier, sizeof fichier);
  // 0x3039 is 12345, so the low byte 0x39 goes first.
  ancien[84] = static_cast<char>(0x39);  // port 12345, little-endian
  ancien[85] = static_cast<char>(0x30);
  TypeNetVersion version{};
  version.NoVersion = 7;
  std::memcpy(ancien.data() + 88, &version, sizeof version);
  serveurBrut.Envoyer(CM_ENVOYER_HOST, client.PortLie(), ancien);
  ASSERT_TRUE(Attendre([&] { return client.TableServeursPresents()
        .Enregistrement(client.TableServeursPresents().ArticleParIdent(1))
        .Visible; }));
  const TypeServeurIP s = client.TableServeursPresents().Enregistrement(client.TableServeursPresents().ArticleParIdent(1));
  EXPECT_EQ(s.Fichier, QStringLiteral("Ancien.dat"));
  EXPECT_EQ(s.PortTCPEcoute, 12345);
  EXPECT_EQ(static_cast<uint32_t>(s.VersionBase.NoVersion), 7u);
  EXPECT_TRUE(s.IdentifiantBase.isEmpty());

  // Every 5 s on the clock, one more request; each datagram of the server restarts its
  // 20 s of presence.
  Horloge->Avancer(PeriodeDemandePresence);
  EXPECT_TRUE(serveurBrut.AttendreOrdre(CM_DEMANDER_PRESENCE, 2));
  Horloge->Avancer(10000);
  serveurBrut.Envoyer(CM_SIGNALER_PRESENCE, client.PortLie());
  // The second host request proves that the signal has been handled, and so dated, before the
  // clock moves on. Without this wait the 20 s could be counted from the earlier datagram.
  ASSERT_TRUE(serveurBrut.AttendreOrdre(CM_DEMANDER_HOST, 2));
  // The clock is now 34999 ms past the host record but only 19999 past the last signal, so the
  // server is still present.
  Horloge->Avancer(19999);
  EXPECT_EQ(client.TableServeursPresents().NbArticles(), 1u);
  Horloge->Avancer(1);
  EXPECT_EQ(client.TableServeursPresents().NbArticles(), 0u);
}

TEST_F(CommunicationUdpTest, UneTrameCoupeeEntreDeuxDatagrammesNEstPasLue) {
  TCommunicationUdpServeur serveur;
  ConfigurerServeur(serveur);
  ASSERT_TRUE(serveur.Activer(true));
  TPairBrut pair;
  const QByteArray demande = Trame(CM_DEMANDER_PRESENCE, ChargeDemandePresence(GP_Client, NomAppli));
  // On a stream the two pieces would be joined into one frame. Here each datagram stands alone:
  // the first is incomplete, the second has no header, and neither leaves anything behind that
  // would spoil the host request after them.
  pair.EnvoyerDatagramme(demande.left(10), serveur.PortLie());
  pair.EnvoyerDatagramme(demande.mid(10), serveur.PortLie());
  pair.Envoyer(CM_DEMANDER_HOST, serveur.PortLie());
  ASSERT_TRUE(pair.AttendreOrdre(CM_ENVOYER_HOST));
  EXPECT_EQ(pair.Nombre(CM_SIGNALER_PRESENCE), 0);
}

TEST_F(CommunicationUdpTest, UnOrdreReseauSurUdpNEstJamaisExecute) {
  TCommunicationUdpServeur serveur;
  ConfigurerServeur(serveur);
  int executes = 0;
  serveur.SurReceptionOrdreReseau = [&](const sockaddr_in&, const TypeInfosEchange&, const TypeChaineCourte128&,
                                        int32_t, int32_t, const uint8_t*, uint32_t) { ++executes; };
  struct TRefus {
    int32_t Ident;
    TypeGenreEchange Genre;
    QString Classe;
    int32_t Autorisations;
    QByteArray Octets;
  };
  std::vector<TRefus> refus;
  // The bytes are copied into the record, as the callback is handed only a pointer and a length.
  serveur.SurReceptionOrdreReseauRefuse = [&](const sockaddr_in&, const TypeInfosEchange& i,
                                               const TypeChaineCourte128& classe, int32_t autorisations, int32_t,
                                               const uint8_t* d, uint32_t n) {
    refus.push_back({i.IdentConnexion, i.Genre, classe.VersString(), autorisations,
                     QByteArray(reinterpret_cast<const char*>(d), n)});
  };
  std::vector<QString> rapports;
  serveur.SurMauvaisFormatEchangeDonnees = [&](const sockaddr_in&, const QString&, const QString& r) {
    rapports.push_back(r);
  };
  ASSERT_TRUE(serveur.Activer(true));

  // The announced size is a separate parameter, so that it can disagree with the bytes that really
  // follow.
  auto carrier = [](uint8_t version, uint32_t tailleAnnoncee, const QByteArray& octets) {
    TypeEnteteEnvoiOrdreReseau e;
    std::memset(&e, 0, sizeof e);
    e.Version = version;
    e.NomClasse.DepuisString(QStringLiteral("TCommandeArreterServeur"));
    e.AutorisationsSpeciales = -1;
    e.TailleDonnees = tailleAnnoncee;
    return OctetsDe(e) + octets;
  };
  TPairBrut pair;
  // Well formed, and still not executed: it goes to the refusal callback with its class,
  // authorisations and bytes. The two after it are malformed and never reach that callback, so
  // there is one refusal in all.
  pair.Envoyer(CM_ENVOYER_OrdreReseau, serveur.PortLie(), carrier(1, 3, "abc"));
  pair.Envoyer(CM_ENVOYER_OrdreReseau, serveur.PortLie(), carrier(2, 3, "abc"));     // unknown version
  pair.Envoyer(CM_ENVOYER_OrdreReseau, serveur.PortLie(), carrier(0, 4000, "abc"));  // longer than sent
  pair.Envoyer(CM_DEMANDER_HOST, serveur.PortLie());
  ASSERT_TRUE(pair.AttendreOrdre(CM_ENVOYER_HOST));
  EXPECT_EQ(executes, 0);
  ASSERT_EQ(refus.size(), 1u);
  // The frame carried ident 0; 1 is what the server gave this sender.
  EXPECT_EQ(refus[0].Ident, 1);
  EXPECT_EQ(refus[0].Genre, GE_Unique);
  EXPECT_EQ(refus[0].Classe, QStringLiteral("TCommandeArreterServeur"));
  EXPECT_EQ(refus[0].Autorisations, -1);
  EXPECT_EQ(refus[0].Octets, QByteArray("abc"));
  EXPECT_EQ(rapports.size(), 1u);
}

TEST_F(CommunicationUdpTest, UneAvalancheDeDemandesEstBorneeParLeLimiteur) {
  TServeurCompte serveur;
  Configurer(serveur);  // the limiter's defaults: 5 per second, 10 s of limitation
  ASSERT_TRUE(serveur.Activer(true));
  TPairBrut pair;
  const QByteArray demande = Trame(CM_DEMANDER_PRESENCE, ChargeDemandePresence(GP_Client, NomAppli));
  constexpr int Total = 10000;
  constexpr int Lot = 50;  // small enough for the socket's receive buffer
  for (int envoyes = 0; envoyes < Total;) {
    for (int i = 0; i < Lot; ++i) pair.EnvoyerDatagramme(demande, serveur.PortLie());
    envoyes += Lot;
    // Waiting after each batch keeps the receive buffer from overflowing. No datagram is lost, so
    // the count can be compared exactly with the number sent.
    ASSERT_TRUE(Attendre([&] { return serveur.NbPassages >= envoyes; })) << envoyes;
  }
  // The host request is dropped as well while the limitation lasts.
  pair.Envoyer(CM_DEMANDER_HOST, serveur.PortLie());
  ASSERT_TRUE(Attendre([&] { return serveur.NbPassages == Total + 1; }));
  EXPECT_TRUE(serveur.Limitation().SignalerPresenceEnLimitation());
  // The whole flood leaves one recorded event, not one per dropped datagram.
  EXPECT_EQ(serveur.Limitation().TableEvenements().NbArticles(), 1u);

  // The limitation over, the server answers again.
  Horloge->Avancer(11000);
  pair.EnvoyerDatagramme(demande, serveur.PortLie());
  ASSERT_TRUE(pair.AttendreOrdre(CM_SIGNALER_PRESENCE, 8));
  pair.Envoyer(CM_DEMANDER_HOST, serveur.PortLie());
  ASSERT_TRUE(pair.AttendreOrdre(CM_ENVOYER_HOST));
  // In the flooded second: the first request, five counted, the one that began the
  // limitation; then the one after it.
  EXPECT_EQ(pair.Nombre(CM_SIGNALER_PRESENCE), 8);
  // The host request dropped during the limitation is not answered later; the single answer
  // belongs to the one sent after it.
  EXPECT_EQ(pair.Nombre(CM_ENVOYER_HOST), 1);
  EXPECT_EQ(pair.Nombre(CM_DEMANDER_HOST), 1);
  EXPECT_EQ(serveur.TableClientsPresents().NbArticles(), 1u);
}

// Bursts far beyond what one notification reads, sent with no pause: the server keeps reading
// and answers the requests that follow each burst.
TEST_F(CommunicationUdpTest, UneRafaleSansPauseNArretePasLaLecture) {
  TServeurCompte serveur;
  ConfigurerServeur(serveur);
  ASSERT_TRUE(serveur.Activer(true));
  TPairBrut pair;
  const QByteArray demande = Trame(CM_DEMANDER_PRESENCE, ChargeDemandePresence(GP_Client, NomAppli));
  int hosts = 0;
  for (const int rafale : {70, 200, 1000, 10000}) {
    SCOPED_TRACE(rafale);
    // The event loop does not run between these sends, so the burst waits in the socket and is
    // larger than one notification takes. If reading were not resumed for the remainder, the
    // requests below would stay unanswered.
    for (int i = 0; i < rafale; ++i) pair.EnvoyerDatagramme(demande, serveur.PortLie());
    // Then paced requests: each one is answered. The burst overflowed the socket's receive
    // buffer, so a request sent at once may be lost as well: it is sent again until answered.
    for (int i = 0; i < 3; ++i) {
      ++hosts;
      bool repondu = false;
      for (int essai = 0; essai < 100 && !repondu; ++essai) {
        pair.Envoyer(CM_DEMANDER_HOST, serveur.PortLie());
        // This deadline runs on real time, not on the manual clock, because it covers real loss of
        // datagrams. A hundred tries of 200 ms allow about 20 s before giving up.
        const QDeadlineTimer relance(200);
        while (!repondu && !relance.hasExpired()) {
          QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
          repondu = pair.Nombre(CM_ENVOYER_HOST) >= hosts;
        }
      }
      ASSERT_TRUE(repondu) << serveur.NbPassages;
      // Repeated requests may each have been answered, so the target restarts from the real count;
      // otherwise a surplus answer would satisfy the next round without a new one.
      hosts = pair.Nombre(CM_ENVOYER_HOST);
    }
  }
}

// The second process: a client that finds the parent's server, takes its host record and
// leaves with a notice.
TEST(CommunicationUdpEnfant, Client) {
  // The instruction is the server's port, passed by the parent. It is empty in an ordinary run of
  // the suite, and the test then skips itself.
  const QString consigne = ConsigneEnfant();
  if (consigne.isEmpty()) GTEST_SKIP() << "run by CommunicationUdpTest.DeuxProcessus";
  THorlogeManuelleInstallee horloge;
  TCommunicationIp::DefinirPause([](int) {});
  TCommunicationUdpClient client;
  ConfigurerClient(client, static_cast<uint16_t>(consigne.toUInt()), QStringLiteral("enfant"));
  bool ok = client.Activer(true) && Attendre([&] {
              const uint32_t a = client.TableServeursPresents().ArticleParIdent(1);
              return a != 0 && client.TableServeursPresents().Enregistrement(a).Fichier ==
                                   QStringLiteral("Lycée Voltaire.dat");
            });
  // Desactiver comes first in the expression so that it runs even when discovery failed; with the
  // operands swapped, a failure would skip the departure notice.
  ok = client.Desactiver(MDA_Silencieux, true) && ok;
  // Cleared by hand, as this test does not use the fixture that would do it.
  TCommunicationIp::DefinirPause({});
  SignalerEtAttendre(ok);
}

TEST_F(CommunicationUdpTest, DeuxProcessus) {
  TCommunicationUdpServeur serveur;
  ConfigurerServeur(serveur);
  bool hostEnfant = false;
  serveur.SurReceptionHostClient = [&](TCommunicationIp*, int32_t, const TypeEnvoiHostClient& h) {
    // Stays true once set. The child's entry disappears when it leaves, so its host name must be
    // noted as it passes.
    hostEnfant = hostEnfant || h.Host.VersString() == QStringLiteral("enfant");
  };
  ASSERT_TRUE(serveur.Activer(true));
  TProcessusEnfant enfant(QStringLiteral("CommunicationUdpEnfant.Client"), QString::number(serveur.PortLie()));
  // The child leaves once it holds our host record: its notice empties our table.
  ASSERT_TRUE(Attendre([&] { return hostEnfant && serveur.TableClientsPresents().NbArticles() == 0; }));
  EXPECT_TRUE(enfant.Pret()) << enfant.Sortie().toStdString();
  EXPECT_EQ(enfant.Terminer(), 0);
}

}  // namespace
