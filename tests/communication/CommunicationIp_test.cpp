/*
 * Exercises the base transport without a socket: a subclass keeps outgoing frames and format
 * reports in lists, and the pause hook records the waits instead of sleeping. Incoming orders are
 * passed straight to TraiterOrdreReseau, which looks up the registered order, checks its size and
 * calls its handler; outgoing ones are read back from the recorded frames. The remaining tests
 * follow activation and its request callbacks, and the refusal of synchronous HTTP requests while
 * a transport exists.
 */
#include "communication/transport/CommunicationIp.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QtEndian>
#include <vector>

#include "support/FauxBlackListage.h"

namespace {

// A transport whose frames go to a list, and whose reports are recorded.
class TTransportTest : public TCommunicationIp {
 public:
  // Joins the identity and the reason in one string, so a test compares both at once; the address
  // is ignored here.
  TTransportTest() {
    SurMauvaisFormatEchangeDonnees = [this](const sockaddr_in&, const QString& identite,
                                            const QString& raison) {
      Rapports.push_back(identite + QStringLiteral(" | ") + raison);
    };
  }
  struct TEnvoi {
    TypeInfosEchange Destinataire;
    QByteArray Trame;
  };
  std::vector<TEnvoi> Envois;
  std::vector<QString> Rapports;

 protected:
  // Takes the place of the network: EnvoyerOrdre and EnvoyerDeconnexion end here, with the frame
  // already built.
  void EnvoyerTrame(const TypeInfosEchange& aDestinataire, const QByteArray& aTrame) override {
    Envois.push_back({aDestinataire, aTrame});
  }
};

class CommunicationIpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook is static, shared by all transports, and captures this fixture, so TearDown must
    // clear it before the fixture is destroyed.
    TCommunicationIp::DefinirPause([this](int ms) { Pauses.push_back(ms); });
  }
  void TearDown() override { TCommunicationIp::DefinirPause({}); }
  // Skips the frame header and reads the rest as a clear body, so it suits frames that are not
  // ciphered.
  static TypeMessageRecu Lire(const QByteArray& trame) {
    return LireCorpsClair(trame.constData() + TailleEnteteTrame, trame.size() - TailleEnteteTrame);
  }
  std::vector<int> Pauses;
  sockaddr_in Adresse{};
};

TEST_F(CommunicationIpTest, DispatchEtRapports) {
  TTransportTest t;
  std::vector<QString> recus;
  // Equal bounds of 424 make the size exact: 423 and 425 are both refused.
  t.EnregistrerOrdre(
      CM_ENVOYER_MESSAGE, QStringLiteral("CM_ENVOYER_MESSAGE"), 424, 424,
      [&](const sockaddr_in&, const TypeInfosEchange& i, uint32_t, const uint8_t*, uint32_t n) {
        recus.push_back(QStringLiteral("message %1 de %2").arg(n).arg(i.IdentConnexion));
        return true;
      });
  t.EnregistrerOrdre(0x20, QStringLiteral("SANS_TRAITEMENT"), 0, 10, {});
  struct Cas {
    const char* Nom;
    uint32_t Ordre;
    QByteArray Parametre;
    bool Resultat;
    const char* Rapport;  // nullptr: none
  };
  // The result and the report are independent. An unknown order or a wrong size is reported and
  // still gives true, whereas an order without handler or a disconnection gives false with no
  // report.
  const Cas cas[] = {
      {"keep-alive", 0, {}, true, nullptr},
      {"ordre 0 avec donnees", 0, QByteArray(3, 'x'), true, "Ordre réseau (0) non trouvé"},
      {"ordre inconnu", 0x0A0003, {}, true, "Ordre réseau (0xA0003) non trouvé"},
      {"trop court", CM_ENVOYER_MESSAGE, QByteArray(423, 'x'), true,
       "Taille erronée (423 hors de [424,424])pour ordre CM_ENVOYER_MESSAGE (0x12)"},
      {"trop long", CM_ENVOYER_MESSAGE, QByteArray(425, 'x'), true,
       "Taille erronée (425 hors de [424,424])pour ordre CM_ENVOYER_MESSAGE (0x12)"},
      {"accepte", CM_ENVOYER_MESSAGE, QByteArray(424, 'x'), true, nullptr},
      {"sans traitement", 0x20, {}, false, nullptr},
      {"deconnexion", CM_DECONNEXION, QByteArray(16, '\0'), false, nullptr},
      {"demande de host", CM_DEMANDER_HOST, {}, true, nullptr},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.Nom);
    t.Rapports.clear();
    EXPECT_EQ(t.TraiterOrdreReseau(Adresse, QStringLiteral("PC-1"), c.Ordre, {9, GE_Unique}, c.Parametre),
              c.Resultat);
    if (c.Rapport)
      EXPECT_EQ(t.Rapports, std::vector<QString>{QStringLiteral("PC-1 | ") + QString::fromUtf8(c.Rapport)});
    else
      EXPECT_TRUE(t.Rapports.empty());
  }
  // Only the 424-byte order reached the handler, since the size check comes before the call.
  EXPECT_EQ(recus, std::vector<QString>{QStringLiteral("message 424 de 9")});
}

TEST_F(CommunicationIpTest, RapportAuBlackListage) {
  TTransportTest t;
  TFauxBlackListage bl;
  t.BlackListage = &bl;
  // Written low byte first, the value lies in memory as C0 A8 01 04, the network order sin_addr
  // expects, on any host.
  Adresse.sin_addr.s_addr = qToLittleEndian<uint32_t>(0x0401A8C0);  // 192.168.1.4
  t.TraiterOrdreReseau(Adresse, QStringLiteral("PC-2"), 0x99, {}, {});
  EXPECT_EQ(bl.Lignes, std::vector<QString>{QStringLiteral(
                           "EchangeDonnées|192.168.1.4|PC-2|echec|Ordre réseau (0x99) non trouvé")});
}

TEST_F(CommunicationIpTest, EnvoyerOrdreEtDeconnexion) {
  TTransportTest t;
  t.EnvoyerOrdre({3, GE_Unique}, CM_ENVOYER_HOST, 0, "abc", 3);
  ASSERT_EQ(t.Envois.size(), 1u);
  EXPECT_EQ(t.Envois[0].Destinataire.IdentConnexion, 3);
  const TypeMessageRecu m = Lire(t.Envois[0].Trame);
  EXPECT_EQ(m.OrdreId, CM_ENVOYER_HOST);
  EXPECT_EQ(m.Infos.IdentConnexion, 3);
  EXPECT_EQ(m.Infos.Genre, GE_Unique);
  EXPECT_EQ(m.Parametre, QByteArray("abc"));

  t.EnvoyerDeconnexion({4, GE_Unique}, MDA_AdresseIpBlacklistee, 0.5);
  const TypeMessageRecu d = Lire(t.Envois[1].Trame);
  EXPECT_EQ(d.OrdreId, CM_DECONNEXION);
  // Byte 0 is the reason, 8 here, followed by seven zero bytes so that the double starts at offset
  // 8.
  EXPECT_EQ(d.Parametre, QByteArray::fromHex("0800000000000000"
                                             "000000000000E03F"));  // 0.5 as a double
  // Both sends together pause once, for 100 ms, recorded here and not slept.
  EXPECT_EQ(Pauses, std::vector<int>{100});
}

TEST_F(CommunicationIpTest, ActivationEtDesactivation) {
  TTransportTest t;
  std::vector<QString> evenements;
  // Both request handlers read this by reference, so changing it later changes their answers.
  bool permettre = false;
  t.SurRequeteActivation = [&](TCommunicationIp*) {
    evenements.push_back(QStringLiteral("requete activation"));
    return permettre;
  };
  t.SurActivation = [&](TCommunicationIp*) { evenements.push_back(QStringLiteral("activation")); };
  t.SurRequeteDesactivation = [&](TCommunicationIp*) {
    evenements.push_back(QStringLiteral("requete desactivation"));
    return permettre;
  };
  t.SurDesactivation = [&](TCommunicationIp*) { evenements.push_back(QStringLiteral("desactivation")); };

  EXPECT_FALSE(t.Desactiver(MDA_Silencieux, true));  // inactive: nothing at all
  EXPECT_FALSE(t.Activer(false));                    // refused
  EXPECT_FALSE(t.Actif());
  EXPECT_TRUE(t.Activer(true));                       // forced: no request
  EXPECT_FALSE(t.Activer(true));                      // already active
  EXPECT_FALSE(t.Desactiver(MDA_Silencieux, false));  // refused
  EXPECT_TRUE(t.Actif());
  EXPECT_TRUE(t.Envois.empty());
  permettre = true;
  EXPECT_TRUE(t.Desactiver(MDA_Aucun, false));  // reason 0: no notice
  EXPECT_TRUE(t.Envois.empty());
  EXPECT_TRUE(t.Activer(false));
  EXPECT_TRUE(t.Desactiver(MDA_ArretFonctionServeur, true));
  ASSERT_EQ(t.Envois.size(), 1u);
  // A forced stop with a reason sends a single notice, addressed through its genre to all
  // connected peers, with ident 0.
  EXPECT_EQ(t.Envois[0].Destinataire.IdentConnexion, 0);
  EXPECT_EQ(t.Envois[0].Destinataire.Genre, GE_TousConnectes);
  const TypeMessageRecu d = Lire(t.Envois[0].Trame);
  EXPECT_EQ(d.OrdreId, CM_DECONNEXION);
  EXPECT_EQ(d.Parametre.at(0), MDA_ArretFonctionServeur);
  // Forced calls raise no request, and a refused request is not followed by its event: the refused
  // activation leaves one entry, the permitted one leaves two.
  EXPECT_EQ(evenements, (std::vector<QString>{
                            QStringLiteral("requete activation"), QStringLiteral("activation"),
                            QStringLiteral("requete desactivation"), QStringLiteral("requete desactivation"),
                            QStringLiteral("desactivation"), QStringLiteral("requete activation"),
                            QStringLiteral("activation"), QStringLiteral("desactivation")}));
}

TEST_F(CommunicationIpTest, CreationEtSuppressionDInfosDistant) {
  TTransportTest t;
  // Without a handler the creation is allowed; a handler's answer then decides.
  EXPECT_TRUE(t.AutoriserCreationInfosDistant(Adresse));
  t.SurDemandeCreationInfosDistant = [](const sockaddr_in&) { return false; };
  EXPECT_FALSE(t.AutoriserCreationInfosDistant(Adresse));
  std::pair<int, int> supprime{};
  t.SignalerSuppressionInfosDistant(1, 2);  // no handler: nothing
  t.SurSuppressionInfosDistant = [&](int32_t a, int32_t b) { supprime = {a, b}; };
  t.SignalerSuppressionInfosDistant(5, 6);
  EXPECT_EQ(supprime, (std::pair<int, int>{5, 6}));
}

}  // namespace

namespace {

// While an endpoint lives its sockets and timers are armed: a synchronous HTTP request, whose
// nested loop would run them inside the caller, is refused before anything is sent.
TEST(CommunicationIpHttp, PasDeRequeteHttpSynchroneTantQuUneExtremiteVit) {
  QTcpServer serveur;
  // Port 0 lets the system pick a free port, read back on the next line.
  ASSERT_TRUE(serveur.listen(QHostAddress::LocalHost, 0));
  TClientHttp client(QStringLiteral("127.0.0.1"), serveur.serverPort());
  {
    // Held in an inner block so that it is destroyed before the last check, which expects the ban
    // to be lifted.
    auto extremite = std::make_unique<TTransportTest>();
    EXPECT_TRUE(RequetesSynchronesInterdites());
    TRequeteHttp requete(client, QStringLiteral("GET"), QStringLiteral("/"), false);
    try {
      requete.Executer();
      ADD_FAILURE() << "a synchronous request ran while an endpoint lived";
    } catch (const EExceptionWinhttp& e) {
      EXPECT_EQ(e.Code(), ErreurHttpSynchroneInterdite);
    }
    EXPECT_FALSE(serveur.hasPendingConnections());
  }
  EXPECT_FALSE(RequetesSynchronesInterdites());
}

}  // namespace
