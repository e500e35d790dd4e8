#include "communication/transport/CommunicationTcpServeur.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>
#include <deque>
#include <functional>
#include <memory>

#include "communication/security/BlackListageClientServeur.h"
#include "communication/frames/TramesReseau.h"
#include "foundation/crypto/CryptographieMS.h"
#include "objectmodel/orders/OrdreReseau.h"
#include "objectmodel/orders/ReceptionOrdres.h"
#include "support/BoucleEvenements.h"
#include "support/HorlogeManuelle.h"
#include "support/JournauxFaux.h"

namespace {

// A black list whose admissions the test scripts (true once the script is used up), and which
// records the events it scores as "name|ip|machine|reason".
class TBlackListeScriptee : public IBlackListageServeur {
 public:
  std::deque<bool> Admissions;
  bool RelaisAutorise = true;
  std::vector<QString> Evenements;

  void EnregistrerResultatEvenement(const QString& aNom, const QString& aIp, const QString& aMachine, bool,
                                    const QString& aRaison) override {
    Evenements.push_back(QStringList({aNom, aIp, aMachine, aRaison}).join(u'|'));
  }
  bool AutoriserEvenement(const QString&, const QString&, TDateTime& aDelai) override {
    aDelai = 0;
    if (Admissions.empty()) return true;
    const bool admis = Admissions.front();
    Admissions.pop_front();
    return admis;
  }
  bool EstUneIPServeurAutorise(const QString&) override { return true; }
  bool EstUneIPServeurHttpAutorise(const QString&) override { return true; }
  bool EstUneIPRelaisAutorise(const QString&) override { return RelaisAutorise; }
  bool EstUneIPServiceWebAutorise(const QString&) override { return true; }
  bool EstUneIPClientAutorise(const QString&) override { return true; }
  [[nodiscard]] int Nombre(const QString& aNom) const {
    int n = 0;
    for (const QString& e : Evenements) n += e.startsWith(aNom + u'|') ? 1 : 0;
    return n;
  }
};

QByteArray DeuxEntiers(int32_t a, int32_t b) {
  QByteArray octets(8, '\0');
  qToLittleEndian<int32_t>(a, octets.data());
  qToLittleEndian<int32_t>(b, octets.data() + 4);
  return octets;
}

QByteArray Trame(uint32_t aOrdre, int32_t aIdent, const QByteArray& aCharge = {}) {
  return ConstruireTrameClaire(ConstruireMessage(VersionMessage, aOrdre, {aIdent, GE_Unique}, aCharge.constData(),
                                                 static_cast<uint32_t>(aCharge.size())));
}

QByteArray HostClient(TypeGenreProcess aGenre, const QString& aHote = QStringLiteral("poste")) {
  TypeEnvoiHostClient host;
  std::memset(&host, 0, sizeof host);
  host.Genre = aGenre;
  host.Host.DepuisString(aHote);
  return OctetsDe(host);
}

// A peer written in the test: a raw socket that reads the server's frames as messages.
struct TPair {
  QTcpSocket Socket;
  QByteArray Recu;
  QList<TypeMessageRecu> Messages;
  bool Ferme = false;

  bool Connecter(uint16_t aPort) {
    QObject::connect(&Socket, &QIODevice::readyRead, &Socket, [this] { Lire(); });
    QObject::connect(&Socket, &QAbstractSocket::disconnected, &Socket, [this] { Ferme = true; });
    Socket.connectToHost(QStringLiteral("127.0.0.1"), aPort);
    return TournerJusqua([&] { return Socket.state() == QAbstractSocket::ConnectedState || Ferme; }) &&
           Socket.state() == QAbstractSocket::ConnectedState;
  }
  void Lire() {
    Recu += Socket.readAll();
    while (Recu.size() >= TailleEnteteTrame) {
      const int32_t n = qFromLittleEndian<int32_t>(Recu.constData() + 2);
      if (Recu.size() < TailleEnteteTrame + n) break;
      Messages.append(LireCorpsClair(Recu.constData() + TailleEnteteTrame, n));
      Recu.remove(0, TailleEnteteTrame + n);
    }
  }
  void Envoyer(uint32_t aOrdre, int32_t aIdent, const QByteArray& aCharge = {}) {
    Socket.write(Trame(aOrdre, aIdent, aCharge));
  }
  [[nodiscard]] QList<TypeMessageRecu> De(uint32_t aOrdre) const {
    QList<TypeMessageRecu> r;
    for (const auto& m : Messages)
      if (m.OrdreId == aOrdre) r.append(m);
    return r;
  }
  // The ident the server gave this connection (its first CM_ENVOYER_IDENT_CONNEXION), 0 until then.
  [[nodiscard]] int32_t Ident() const {
    const auto idents = De(CM_ENVOYER_IDENT_CONNEXION);
    return idents.isEmpty() ? 0 : idents.first().Infos.IdentConnexion;
  }
  bool AttendreIdent() {
    return TournerJusqua([&] { return Ident() != 0 || Ferme; }) && Ident() != 0;
  }
  bool Attendre(uint32_t aOrdre, qsizetype aNombre = 1) {
    return TournerJusqua([&] { return De(aOrdre).size() >= aNombre || Ferme; }) && De(aOrdre).size() >= aNombre;
  }
};

class ServeurTcp : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(FDossier.isValid());
    TracesCommunication::DefinirEmplacement(FDossier.path(), QStringLiteral("RelaisVELIMAR"));
    TCommunicationIp::DefinirPause([](int) {});
    Serveur = std::make_unique<TCommunicationTcpServeur>();
    Serveur->DefinirBlackListe(&BlackListe);
    Serveur->PortLocal = QStringLiteral("0");
    Serveur->AdresseLocale = QStringLiteral("127.0.0.1");
    // What the endpoint does: each new connection is told its ident.
    Serveur->SurCommunicationPrete = [this](TCommunicationTcp*, int32_t p, int32_t i) {
      Serveur->EnvoyerIdentConnexion({i, GE_Unique}, p, i);
    };
    Serveur->SurChangementClientsConnectes = [this](uint32_t, TypeGenreChangementClientsConnectes g, int32_t i) {
      Changements.append({g, i});
    };
    ASSERT_TRUE(Serveur->Activer(true));
    ASSERT_NE(Serveur->PortEcoute(), 0);
  }
  void TearDown() override {
    // Handlers a test set over its own locals.
    Serveur->SurSuppressionInfosDistant = nullptr;
    Serveur->SurTraitementOrdreReseauAutorise = nullptr;
    Serveur->SurReceptionHostClient = nullptr;
    Serveur->SurChangementClientsAContacter = nullptr;
    Serveur.reset();
    TCommunicationIp::DefinirPause({});
    TracesCommunication::DefinirEmplacement({}, {});
  }
  // A connection, which the server may have closed at once.
  std::unique_ptr<TPair> NouveauPair() {
    auto pair = std::make_unique<TPair>();
    (void)pair->Connecter(Serveur->PortEcoute());
    return pair;
  }
  // A connection that got its ident.
  std::unique_ptr<TPair> Connecte() {
    auto pair = NouveauPair();
    EXPECT_TRUE(pair->AttendreIdent());
    return pair;
  }
  // The connection of ident `aIdent` logs in (what the endpoint does after authentication).
  void Loguer(int32_t aIdent) {
    uint32_t article = 0;
    TypeClientIP client;
    ASSERT_TRUE(Serveur->ChercherParIdent(aIdent, article, client));
    client.Statut = AutoriseModif;
    Serveur->TableClientsConnectes()->ModifierArticle(article, client);
  }
  // A relay connection that logged in, declared its kind, and announced child `aIdentDistant`;
  // the child's ident.
  int32_t AnnoncerEnfant(TPair& aRelais, int32_t aIdentDistant, uint32_t aAdresse) {
    QByteArray charge(20, '\0');
    qToLittleEndian<int32_t>(aIdentDistant, charge.data());
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(aAdresse);
    std::memcpy(charge.data() + 4, &adresse, sizeof adresse);
    const qsizetype avant = aRelais.De(CM_ENVOYER_IDENT_CONNEXION).size();
    aRelais.Envoyer(CM_DEMANDER_IDENT_CONNEXION, aRelais.Ident(), charge);
    if (!aRelais.Attendre(CM_ENVOYER_IDENT_CONNEXION, avant + 1)) return 0;
    return aRelais.De(CM_ENVOYER_IDENT_CONNEXION).last().Infos.IdentConnexion;
  }
  std::unique_ptr<TPair> Relais() {
    auto relais = Connecte();
    relais->Envoyer(CM_ENVOYER_HOST, relais->Ident(), HostClient(GP_Relais));
    EXPECT_TRUE(relais->Attendre(CM_ENVOYER_HOST));
    Loguer(relais->Ident());
    return relais;
  }

  QTemporaryDir FDossier;
  THorlogeManuelleInstallee Horloge;
  TBlackListeScriptee BlackListe;
  std::unique_ptr<TCommunicationTcpServeur> Serveur;
  QList<std::pair<TypeGenreChangementClientsConnectes, int32_t>> Changements;
};

TEST_F(ServeurTcp, LesIdentsPartentDeUnEtUneAdresseRefuseeEstFermeeSansIdent) {
  // Refused by the address filter: closed, no record, no ident used.
  BlackListe.Admissions = {false};
  auto refuse = NouveauPair();
  ASSERT_TRUE(TournerJusqua([&] { return refuse->Ferme; }));
  EXPECT_TRUE(refuse->Messages.isEmpty());
  EXPECT_EQ(Serveur->IdentSuivant(), 1);

  auto premier = Connecte();
  auto second = Connecte();
  EXPECT_EQ(premier->Ident(), 1);
  EXPECT_EQ(second->Ident(), 2);
  EXPECT_EQ(premier->De(CM_ENVOYER_IDENT_CONNEXION).first().Parametre, DeuxEntiers(0, 1));

  // Refused once its record exists: it used its ident, and is told why.
  BlackListe.Admissions = {true, false};
  auto tardif = NouveauPair();
  ASSERT_TRUE(TournerJusqua([&] { return tardif->Ferme && Serveur->ArticleParIdent(3) == 0; }));
  ASSERT_EQ(tardif->De(CM_DECONNEXION).size(), 1);
  EXPECT_EQ(static_cast<uint8_t>(tardif->De(CM_DECONNEXION).first().Parametre[0]), MDA_AdresseIpInterdite);
  EXPECT_EQ(tardif->De(CM_DECONNEXION).first().Infos.IdentConnexion, 3);
  auto quatrieme = Connecte();
  EXPECT_EQ(quatrieme->Ident(), 4);
  EXPECT_EQ(Serveur->TableClientsConnectes()->NbArticles(), 3u);

  EXPECT_EQ(BlackListe.Nombre(QStringLiteral("Connexion")), 3);  // 1, 2 and 4
  EXPECT_TRUE(BlackListe.Evenements.front().endsWith(QStringLiteral("|127.0.0.1||Connexion Client")));
  const QList<std::pair<TypeGenreChangementClientsConnectes, int32_t>> attendus = {
      {GCCC_Initialisation, 0}, {GCCC_Creation, 1}, {GCCC_Creation, 2}, {GCCC_Suppression, 3}, {GCCC_Creation, 4}};
  EXPECT_EQ(Changements, attendus);
}

TEST_F(ServeurTcp, LesEnfantsDUnIntermediaireVoyagentSurSonSocketEtPartentAvecLui) {
  auto relais = Relais();
  const int32_t intermediaire = relais->Ident();
  const int32_t enfant = AnnoncerEnfant(*relais, 55, 0x0A010203);
  ASSERT_EQ(enfant, 2);
  EXPECT_EQ(relais->De(CM_ENVOYER_IDENT_CONNEXION).last().Parametre, DeuxEntiers(55, enfant));
  uint32_t article = 0;
  TypeClientIP fiche;
  ASSERT_TRUE(Serveur->ChercherParIdent(enfant, article, fiche));
  EXPECT_EQ(fiche.IdentConnexionParent, intermediaire);
  EXPECT_EQ(fiche.SocketClient, AucunSocket);
  EXPECT_EQ(ntohl(fiche.Adresse.sin_addr.s_addr), 0x0A010203u);
  auto direct = Connecte();
  ASSERT_EQ(direct->Ident(), 3);

  // One connection: through the intermediary's socket, still carrying the child's ident.
  Serveur->EnvoyerOrdre({enfant, GE_Unique}, CM_DEBUT_REQUETE);
  ASSERT_TRUE(relais->Attendre(CM_DEBUT_REQUETE));
  EXPECT_EQ(relais->De(CM_DEBUT_REQUETE).first().Infos.IdentConnexion, enfant);
  // The child asks through the relay: the answer comes back the same way.
  relais->Envoyer(CM_DEMANDER_HOST, enfant);
  ASSERT_TRUE(relais->Attendre(CM_ENVOYER_HOST, 2));
  EXPECT_EQ(relais->De(CM_ENVOYER_HOST).last().Infos.IdentConnexion, enfant);

  // Broadcasts reach top-level connections only, each at most once.
  struct TCas {
    TypeGenreEchange Genre;
    int32_t Sauf;
    int AuRelais;
    int AuDirect;
  };
  const TCas cas[] = {
      {GE_TousConnectes, 0, 1, 1},  {GE_TousConnectesSauf, 3, 1, 0}, {GE_TousLogues, 0, 1, 0},
      {GE_TousLoguesSauf, 1, 0, 0}, {GE_Diffusion, 0, 0, 0},          {GE_TousLoguesAvecBasePublieeDemandee, 0, 0, 0},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(static_cast<int>(c.Genre));
    const qsizetype r = relais->De(CM_FIN_REQUETE).size();
    const qsizetype d = direct->De(CM_FIN_REQUETE).size();
    const qsizetype mr = relais->De(CM_DEBUT_REQUETE).size();
    const qsizetype md = direct->De(CM_DEBUT_REQUETE).size();
    Serveur->EnvoyerOrdre({c.Sauf, c.Genre}, CM_FIN_REQUETE);
    // A marker sent to both afterwards shows that everything before it arrived.
    Serveur->EnvoyerOrdre({0, GE_TousConnectes}, CM_DEBUT_REQUETE);
    ASSERT_TRUE(TournerJusqua([&] {
      return relais->De(CM_DEBUT_REQUETE).size() > mr && direct->De(CM_DEBUT_REQUETE).size() > md;
    }));
    EXPECT_EQ(relais->De(CM_FIN_REQUETE).size() - r, c.AuRelais);
    EXPECT_EQ(direct->De(CM_FIN_REQUETE).size() - d, c.AuDirect);
  }

  // Closing the intermediary removes it and its child, with one notice.
  QList<int32_t> supprimes;
  Serveur->SurSuppressionInfosDistant = [&](int32_t i, int32_t) { supprimes.append(i); };
  Changements.clear();
  relais->Socket.disconnectFromHost();
  ASSERT_TRUE(TournerJusqua([&] { return Serveur->ArticleParIdent(intermediaire) == 0; }));
  EXPECT_EQ(Serveur->ArticleParIdent(enfant), 0u);
  EXPECT_EQ(supprimes, (QList<int32_t>{enfant, intermediaire}));
  EXPECT_EQ(Changements, (QList<std::pair<TypeGenreChangementClientsConnectes, int32_t>>{{GCCC_Suppression, 1}}));
  EXPECT_EQ(Serveur->TableClientsConnectes()->NbArticles(), 1u);
}

TEST_F(ServeurTcp, UnIdentEtrangerEstRejeteEtCompteEtZeroVautLaConnexionElleMeme) {
  auto relais = Relais();
  const int32_t enfant = AnnoncerEnfant(*relais, 9, 0);
  ASSERT_NE(enfant, 0);
  auto autre = Connecte();
  const int32_t propre = autre->Ident();

  // The child of another connection, an unknown ident: dropped and scored; then ident 0 is
  // read as the connection's own and answered.
  autre->Envoyer(CM_DEMANDER_HOST, enfant);
  autre->Envoyer(CM_DEMANDER_HOST, 99);
  autre->Envoyer(CM_DEMANDER_HOST, 0);
  ASSERT_TRUE(autre->Attendre(CM_ENVOYER_HOST));
  ASSERT_EQ(autre->De(CM_ENVOYER_HOST).size(), 1);
  EXPECT_EQ(autre->De(CM_ENVOYER_HOST).first().Infos.IdentConnexion, propre);
  EXPECT_EQ(BlackListe.Nombre(QStringLiteral("EchangeDonnées")), 2);
  EXPECT_EQ(relais->De(CM_ENVOYER_HOST).size(), 1);  // the relay's own, nothing for its child

  // A child is announced only by a logged-in relay connection.
  struct TCas {
    const char* Nom;
    TypeGenreProcess Genre;
    bool Logue;
  };
  const TCas cas[] = {{"client logué", GP_Client, true}, {"relais non logué", GP_Relais, false}};
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Nom);
    auto pair = Connecte();
    pair->Envoyer(CM_ENVOYER_HOST, pair->Ident(), HostClient(c.Genre));
    ASSERT_TRUE(pair->Attendre(CM_ENVOYER_HOST));
    if (c.Logue) Loguer(pair->Ident());
    const int32_t suivant = Serveur->IdentSuivant();
    const int echanges = BlackListe.Nombre(QStringLiteral("EchangeDonnées"));
    QByteArray annonce(4, '\0');
    pair->Envoyer(CM_DEMANDER_IDENT_CONNEXION, pair->Ident(), annonce);
    pair->Envoyer(CM_DEMANDER_HOST, pair->Ident());
    ASSERT_TRUE(pair->Attendre(CM_ENVOYER_HOST, 2));
    EXPECT_EQ(Serveur->IdentSuivant(), suivant);
    EXPECT_EQ(pair->De(CM_ENVOYER_IDENT_CONNEXION).size(), 1);
    EXPECT_EQ(BlackListe.Nombre(QStringLiteral("EchangeDonnées")), echanges + 1);
  }
}

TEST_F(ServeurTcp, UnOrdreReseauRefuseEstReponduParUneExceptionSIlAttendUneReponse) {
  auto pair = Connecte();
  QList<QString> demandes;
  Serveur->SurTraitementOrdreReseauAutorise = [&](int32_t, const QString& nom, int32_t, int32_t) {
    demandes.append(nom);
    return false;
  };
  const auto envoyer = [&](const QByteArray& octets) {
    TypeEnteteEnvoiOrdreReseau entete;
    std::memset(&entete, 0, sizeof entete);
    entete.Version = 1;
    entete.NomClasse.DepuisString(QStringLiteral("TCommandeReseauComposee"));
    entete.TailleDonnees = static_cast<uint32_t>(octets.size());
    pair->Envoyer(CM_ENVOYER_OrdreReseau, pair->Ident(), OctetsDe(entete) + octets);
  };
  struct TCas {
    const char* Nom;
    bool ReponseAttendue;
    bool Illisible;
    bool Repondu;
  };
  const TCas cas[] = {{"attend une réponse", true, false, true},
                      {"n'en attend pas", false, false, false},
                      {"illisible", false, true, true}};
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Nom);
    TCommandeReseauComposee* ordre = Creer<TCommandeReseauComposee>(false, nullptr);
    ordre->SetReponseAttendue(c.ReponseAttendue);
    const QByteArray requete = c.Illisible ? QByteArray("\x05zzz", 4) : ReceptionOrdres::EcrireRequete(ordre);
    const qsizetype avant = pair->De(CM_REPONDRE_OrdreReseau).size();
    envoyer(requete);
    pair->Envoyer(CM_DEMANDER_HOST, pair->Ident());  // a marker
    ASSERT_TRUE(pair->Attendre(CM_ENVOYER_HOST, pair->De(CM_ENVOYER_HOST).size() + 1));
    const auto reponses = pair->De(CM_REPONDRE_OrdreReseau);
    ASSERT_EQ(reponses.size() - avant, c.Repondu ? 1 : 0);
    if (c.Repondu) {
      const TypeMessageRecu& r = reponses.last();
      TypeEnteteReponseOrdreReseau entete;
      std::memcpy(&entete, r.Parametre.constData(), sizeof entete);
      EXPECT_EQ(entete.NomClasse.VersString(), QStringLiteral("TOrdreDeclencherException"));
      const QByteArray octets = r.Parametre.mid(sizeof entete);
      EXPECT_EQ(static_cast<qsizetype>(entete.TailleDonnees), octets.size());
      try {
        (void)ReceptionOrdres::LireReponseSynchrone(octets, ordre);
        ADD_FAILURE() << "no exception";
      } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral(" Réponse forcée sur requete non autorisée"));
      }
    }
    ordre->Free();
  }
  EXPECT_EQ(demandes.size(), 3);
}

// Before login a connection gets the handshake's sizes only: what goes beyond is refused before
// it is awaited or inflated, and scored.
TEST_F(ServeurTcp, UnEtrangerNObtientQueLesTaillesDeLaPoigneeDeMains) {
  Serveur->LimiterEtrangers = true;
  const auto enteteOrdre = [](uint32_t aTailleDonnees) {
    TypeEnteteEnvoiOrdreReseau entete;
    std::memset(&entete, 0, sizeof entete);
    entete.Version = 1;
    entete.NomClasse.DepuisString(QStringLiteral("TCommandeReseauComposee"));
    entete.TailleDonnees = aTailleDonnees;
    return OctetsDe(entete);
  };
  struct TCas {
    const char* Nom;
    std::function<QByteArray(int32_t aIdent)> Octets;
    bool Ferme;          // the connection is closed
    bool ReponseForcee;  // an order carrier answered with the forced exception
  };
  const TCas cas[] = {
      {"une entête annonçant 200 Mo",
       [](int32_t) {
         QByteArray entete(TailleEnteteTrame, '\0');
         entete[0] = static_cast<char>(VersionTrame);
         entete[1] = static_cast<char>(FormatTrameClair);
         qToLittleEndian<int32_t>(static_cast<int32_t>(TailleMaxTrame), entete.data() + 2);
         return entete;
       },
       true, false},
      {"une trame juste au-delà des tailles de la poignée de mains",
       [](int32_t i) {
         QByteArray bruit(PlafondTrameEtranger, Qt::Uninitialized);
         TSingletonCryptographieMS::GenererAleas(reinterpret_cast<uint8_t*>(bruit.data()), bruit.size());
         return Trame(CM_ENVOYER_HOST, i, bruit);  // random bytes do not compress
       },
       true, false},
      {"un ordre compressé de 10 Mo",  // about 10 KiB on the wire
       [&](int32_t i) {
         const QByteArray zeros(10 * 1024 * 1024, '\0');
         return Trame(CM_ENVOYER_OrdreReseau, i, enteteOrdre(static_cast<uint32_t>(zeros.size())) + zeros);
       },
       false, true},
      {"une réponse d'ordre", [](int32_t i) { return Trame(CM_REPONDRE_OrdreReseau, i, QByteArray(300, 'r')); },
       false, false},
      {"un message", [](int32_t i) { return Trame(CM_ENVOYER_MESSAGE, i, QByteArray(424, 'm')); }, false, false},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Nom);
    BlackListe.Evenements.clear();
    auto pair = Connecte();
    const QByteArray octets = c.Octets(pair->Ident());
    ASSERT_LE(octets.size(), 64 * 1024);
    pair->Socket.write(octets);
    if (c.Ferme) {
      ASSERT_TRUE(TournerJusqua([&] { return pair->Ferme; }));
    } else {
      pair->Envoyer(CM_DEMANDER_HOST, pair->Ident());  // a marker: the handshake goes on
      ASSERT_TRUE(pair->Attendre(CM_ENVOYER_HOST));
      EXPECT_EQ(pair->De(CM_REPONDRE_OrdreReseau).size(), c.ReponseForcee ? 1 : 0);
    }
    EXPECT_EQ(BlackListe.Nombre(QStringLiteral("EchangeDonnées")), 1);
  }
  // Logged in, the same order is inflated and handed to the endpoint.
  auto pair = Connecte();
  Loguer(pair->Ident());
  QList<QString> demandes;
  Serveur->SurTraitementOrdreReseauAutorise = [&](int32_t, const QString& nom, int32_t, int32_t) {
    demandes.append(nom);
    return false;
  };
  const QByteArray zeros(10 * 1024 * 1024, '\0');
  pair->Envoyer(CM_ENVOYER_OrdreReseau, pair->Ident(), enteteOrdre(static_cast<uint32_t>(zeros.size())) + zeros);
  ASSERT_TRUE(pair->Attendre(CM_REPONDRE_OrdreReseau));
  EXPECT_EQ(demandes, QList<QString>{QStringLiteral("TCommandeReseauComposee")});
}

// A peer that streams requests without reading the answers: the server stops decoding it at
// the output high-water mark, holds little of it, scores it before login, and serves the others.
TEST_F(ServeurTcp, UnPairQuiNeLitPasSesReponsesEstRetenu) {
  Serveur->LimiterEtrangers = true;
  auto sage = Connecte();
  auto hostile = Connecte();
  // It stops taking bytes.
  QObject::disconnect(&hostile->Socket, &QIODevice::readyRead, nullptr, nullptr);
  hostile->Socket.setReadBufferSize(4096);
  // 40 MB of answers: more than the system's socket buffers hold.
  QByteArray flot;
  for (int i = 0; i < 100000; ++i) flot += Trame(CM_DEMANDER_HOST, hostile->Ident());
  int64_t envoiMax = 0;
  int64_t receptionMax = 0;
  const auto mesurer = [&] {
    uint32_t article = 0;
    TypeClientIP fiche;
    if (!Serveur->ChercherParIdent(hostile->Ident(), article, fiche)) return;
    envoiMax = std::max(envoiMax, fiche.BuffersCommunication.Envoi->GetSize());
    receptionMax = std::max(receptionMax, fiche.BuffersCommunication.Reception->GetSize());
  };
  hostile->Socket.write(flot);
  ASSERT_TRUE(TournerJusqua([&] {
    mesurer();
    return BlackListe.Nombre(QStringLiteral("EchangeDonnées")) == 1;
  })) << envoiMax << " " << receptionMax;
  // Meanwhile a well-behaved peer is served, and a new one gets its ident.
  sage->Envoyer(CM_DEMANDER_HOST, sage->Ident());
  ASSERT_TRUE(TournerJusqua([&] {
    mesurer();
    return !sage->De(CM_ENVOYER_HOST).isEmpty();
  }));
  auto nouveau = Connecte();
  EXPECT_NE(nouveau->Ident(), 0);
  mesurer();
  EXPECT_LE(envoiMax, TCommunicationTcp::HauteEauEmission + TCommunicationTcp::TramesParTour * 1024);
  EXPECT_LE(receptionMax, 2 * TCommunicationTcp::PlafondReception);
  EXPECT_EQ(BlackListe.Nombre(QStringLiteral("EchangeDonnées")), 1);
  // Once it reads, it is served again.
  hostile->Socket.setReadBufferSize(0);
  QObject::connect(&hostile->Socket, &QIODevice::readyRead, &hostile->Socket, [&] { hostile->Lire(); });
  hostile->Lire();
  ASSERT_TRUE(hostile->Attendre(CM_ENVOYER_HOST, 100000));
}

// The relay check consults the address rules, as the web-publication check does.
TEST_F(ServeurTcp, LaFicheHoteDUnRelaisDUneAdresseNonAutoriseeDeconnecteAvecLaRaisonSept) {
  struct TCas {
    const char* Nom;
    TypeGenreProcess Genre;
    bool RegleRelais;
    bool Accepte;
  };
  const TCas cas[] = {{"relais sans règle", GP_Relais, false, false},
                      {"relais autorisé", GP_Relais, true, true},
                      {"client", GP_Client, false, true},
                      {"genre inconnu", GP_Inconnu, true, false}};
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Nom);
    TClassBlackListageClientServeur vraie;
    vraie.FiltrageDesApplications = true;
    if (c.RegleRelais)
      vraie.AutorisationIP(QStringLiteral("127.0.0.1"), ParametreSecuriteClientServeur_AdresseRelais);
    Serveur->DefinirBlackListe(&vraie);
    auto pair = Connecte();
    const int32_t ident = pair->Ident();
    QList<int32_t> recues;
    Serveur->SurReceptionHostClient = [&](TCommunicationIp*, int32_t i, const TypeEnvoiHostClient&) {
      recues.append(i);
    };
    pair->Envoyer(CM_ENVOYER_HOST, ident, HostClient(c.Genre, QStringLiteral("machine")));
    ASSERT_TRUE(TournerJusqua([&] { return pair->Ferme || !pair->De(CM_ENVOYER_HOST).isEmpty(); }));
    if (c.Accepte) {
      EXPECT_EQ(recues, QList<int32_t>{ident});
      EXPECT_EQ(Serveur->GenreClient(ident), c.Genre);
      EXPECT_TRUE(pair->De(CM_DECONNEXION).isEmpty());
      pair->Socket.disconnectFromHost();
    } else {
      ASSERT_EQ(pair->De(CM_DECONNEXION).size(), 1);
      EXPECT_EQ(static_cast<uint8_t>(pair->De(CM_DECONNEXION).first().Parametre[0]),
                MDA_AdresseIpInterditeACeTypeDeClient);
      EXPECT_TRUE(recues.isEmpty());
    }
    ASSERT_TRUE(TournerJusqua([&] { return Serveur->ArticleParIdent(ident) == 0; }));
    Serveur->SurReceptionHostClient = nullptr;
    Serveur->DefinirBlackListe(&BlackListe);
  }
}

TEST_F(ServeurTcp, UnClientSilencieuxResteTantQueLesClientsMortsNeSontPasDeconnectes) {
  auto silencieux = Connecte();
  Horloge->Avancer(DelaiInactiviteTCP);
  silencieux->Envoyer(CM_DEMANDER_HOST, silencieux->Ident());
  ASSERT_TRUE(silencieux->Attendre(CM_ENVOYER_HOST));
  EXPECT_NE(Serveur->ArticleParIdent(silencieux->Ident()), 0u);

  // Every chunk received starts the delay again.
  Serveur->DeconnexionClientsTcpMorts = true;
  auto actif = Connecte();
  const auto parler = [&] {
    const qsizetype n = actif->De(CM_ENVOYER_HOST).size();
    actif->Envoyer(CM_DEMANDER_HOST, actif->Ident());
    return actif->Attendre(CM_ENVOYER_HOST, n + 1);
  };
  Horloge->Avancer(DelaiInactiviteTCP - 1);
  ASSERT_TRUE(parler());
  Horloge->Avancer(DelaiInactiviteTCP - 1);
  QCoreApplication::processEvents();
  EXPECT_FALSE(actif->Ferme);
  Horloge->Avancer(1);
  ASSERT_TRUE(TournerJusqua([&] { return actif->Ferme; }));
}

// Peers that do not play by the rules, each against a live server, which goes on serving a
// well-behaved client.
TEST_F(ServeurTcp, LesPairsHostilesNeBloquentPasLeServeur) {
  struct TCas {
    const char* Nom;
    std::function<void(ServeurTcp& t, TPair& hostile, TPair& sage)> Jouer;
  };
  const TCas cas[] = {
      {"une trame octet par octet",
       [](ServeurTcp&, TPair& h, TPair&) {
         const QByteArray trame = Trame(CM_DEMANDER_HOST, h.Ident());
         for (const char octet : trame) {
           h.Socket.write(&octet, 1);
           h.Socket.flush();
           QCoreApplication::processEvents();
         }
         ASSERT_TRUE(h.Attendre(CM_ENVOYER_HOST));
         EXPECT_EQ(h.De(CM_ENVOYER_HOST).size(), 1);
       }},
      {"mille trames d'un coup",
       [](ServeurTcp& t, TPair& h, TPair&) {
         QByteArray paquet;
         for (int i = 0; i < 1000; ++i) paquet += Trame(CM_DEMANDER_HOST, h.Ident());
         h.Socket.write(paquet);
         ASSERT_TRUE(h.Attendre(CM_ENVOYER_HOST, 1000));
         EXPECT_EQ(h.De(CM_ENVOYER_HOST).size(), 1000);
         EXPECT_EQ(t.BlackListe.Nombre(QStringLiteral("EchangeDonnées")), 0);
       }},
      {"une connexion muette",
       [](ServeurTcp& t, TPair& h, TPair& sage) {
         t.Serveur->DeconnexionClientsTcpMorts = true;
         t.Horloge->Avancer(DelaiInactiviteTCP - 1);
         sage.Envoyer(CM_DEMANDER_HOST, sage.Ident());  // the well-behaved one speaks meanwhile
         ASSERT_TRUE(sage.Attendre(CM_ENVOYER_HOST));
         sage.Messages.clear();
         EXPECT_FALSE(h.Ferme);
         t.Horloge->Avancer(1);
         ASSERT_TRUE(TournerJusqua([&] { return h.Ferme; }));
         EXPECT_TRUE(h.De(CM_DECONNEXION).isEmpty());
         EXPECT_EQ(t.Serveur->ArticleParIdent(h.Ident()), 0u);
       }},
      {"un pair qui ne lit pas 50 Mio",
       [](ServeurTcp& t, TPair& h, TPair&) {
         TJournauxFauxInstalles journaux;
         h.Socket.setReadBufferSize(4096);  // the peer stops taking bytes
         constexpr int64_t plafond = 8 * 1024 * 1024;
         t.Serveur->PlafondFileEmission = plafond;
         QByteArray mio(1024 * 1024, Qt::Uninitialized);
         TSingletonCryptographieMS::GenererAleas(reinterpret_cast<uint8_t*>(mio.data()), mio.size());
         int64_t maximum = 0;
         for (int i = 0; i < 50; ++i) {
           t.Serveur->EnvoyerOrdre({h.Ident(), GE_Unique}, CM_DEBUT_REQUETE, 0, mio.constData(),
                                   static_cast<uint32_t>(mio.size()));
           uint32_t article = 0;
           TypeClientIP fiche;
           if (t.Serveur->ChercherParIdent(h.Ident(), article, fiche))
             maximum = std::max<int64_t>(maximum, fiche.BuffersCommunication.Envoi->GetSize());
         }
         EXPECT_LE(maximum, plafond + 2 * mio.size());
         EXPECT_EQ(journaux->EntreesDeTitre(QStringLiteral("Communication TCP")).size(), 1u);
         // Its queue is emptied at once; the socket goes once the close delay has passed.
         uint32_t article = 0;
         TypeClientIP fiche;
         if (t.Serveur->ChercherParIdent(h.Ident(), article, fiche)) {
           EXPECT_EQ(fiche.BuffersCommunication.Envoi->GetSize(), 0);
         }
         fiche = {};
         t.Horloge->Avancer(TSocketTcp::DelaiFermeture);
         ASSERT_TRUE(TournerJusqua([&] { return t.Serveur->ArticleParIdent(h.Ident()) == 0; }));
       }},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Nom);
    auto sage = Connecte();
    auto hostile = Connecte();
    c.Jouer(*this, *hostile, *sage);
    if (HasFatalFailure()) return;
    sage->Envoyer(CM_DEMANDER_HOST, sage->Ident());
    EXPECT_TRUE(sage->Attendre(CM_ENVOYER_HOST));
    EXPECT_FALSE(sage->Ferme);
    Serveur->DeconnexionClientsTcpMorts = false;
    Serveur->PlafondFileEmission = TCommunicationTcp::PlafondFileEmissionParDefaut;
  }
}

TEST_F(ServeurTcp, LaDesactivationVideLaTableEtPrevientLesConnexions) {
  auto a = Connecte();
  auto b = Connecte();
  Changements.clear();
  ASSERT_TRUE(Serveur->Desactiver(MDA_ArretFonctionServeur, true));
  EXPECT_EQ(Serveur->TableClientsConnectes(), nullptr);
  EXPECT_FALSE(Serveur->TimerClientsAContacter().Active());
  ASSERT_TRUE(TournerJusqua([&] { return a->Ferme && b->Ferme; }));
  for (TPair* p : {a.get(), b.get()}) {
    ASSERT_EQ(p->De(CM_DECONNEXION).size(), 1);
    EXPECT_EQ(static_cast<uint8_t>(p->De(CM_DECONNEXION).first().Parametre[0]), MDA_ArretFonctionServeur);
  }
  EXPECT_EQ(Changements.last(), (std::pair<TypeGenreChangementClientsConnectes, int32_t>{GCCC_Finalisation, 0}));
  // Idents go on after a new activation.
  ASSERT_TRUE(Serveur->Activer(true));
  auto c = Connecte();
  EXPECT_EQ(c->Ident(), 3);
}

TEST_F(ServeurTcp, ModeExclusifVerrouEtTraitementLongSontNotifiesAuxConnexionsConcernees) {
  TJournauxFauxInstalles journaux;
  auto logue = Connecte();
  auto anonyme = Connecte();
  logue->Envoyer(CM_ENVOYER_HOST, logue->Ident(), HostClient(GP_Client));
  ASSERT_TRUE(logue->Attendre(CM_ENVOYER_HOST));
  Loguer(logue->Ident());
  Serveur->ModifierBaseDemandee(logue->Ident(), GBD_BasePubliee, QStringLiteral("Base"));

  // The server's mode goes to the logged connections of the published base.
  Serveur->ChangerModeExclusif(true, GenreChangementPropre, 0);
  ASSERT_TRUE(logue->Attendre(CM_MODE_EXCLUSIF_MODIFIE));
  EXPECT_EQ(logue->De(CM_MODE_EXCLUSIF_MODIFIE).first().Parametre, QByteArray("\x02\x01\x00\x00\x00\x00\x00\x00", 8));
  const auto modes = journaux->EntreesDeTitre(QStringLiteral("Changement mode exclusif"));
  ASSERT_EQ(modes.size(), 1u);
  EXPECT_EQ(modes[0].Categorie, QStringLiteral("Sécurité"));
  EXPECT_EQ(modes[0].Detail, QStringLiteral("GenreProcess = Serveur, IdentConnexion = 0, Valeur = VRAI, Validation = FAUX, "
                                            "Action = Changement manuel, IdentDemandeur = 0"));

  // Locking every connection locks the logged client, then the server itself; a locked
  // server keeps its mode.
  Serveur->ChangerVerrouModeExclusif(true, GenreChangementConnexion, 0);
  EXPECT_TRUE(Serveur->ModeExclusifVerrouille);
  ASSERT_TRUE(logue->Attendre(CM_VERROU_MODE_EXCLUSIF_MODIFIE, 2));
  EXPECT_EQ(logue->De(CM_VERROU_MODE_EXCLUSIF_MODIFIE)[0].Parametre, QByteArray("\x02\x01", 2));
  EXPECT_EQ(logue->De(CM_VERROU_MODE_EXCLUSIF_MODIFIE)[1].Parametre, QByteArray("\x03\x01", 2));
  Serveur->ChangerModeExclusif(false, GenreChangementPropre, 0);
  EXPECT_TRUE(Serveur->ModeExclusif);

  // Long processing asked by a connection: answered with the state asked, or 0 when the
  // server is in that state already; the logged connections are told the server's state.
  QByteArray demande(403, '\0');
  demande[0] = 1;
  logue->Envoyer(CM_ENVOYER_TRAITEMENT_LONG, logue->Ident(), demande);
  ASSERT_TRUE(logue->Attendre(CM_REPONDRE_TRAITEMENT_LONG));
  EXPECT_EQ(logue->De(CM_REPONDRE_TRAITEMENT_LONG)[0].Parametre, QByteArray(1, '\x01'));
  // The server's state (to the logged connections), then the connection's own.
  ASSERT_EQ(logue->De(CM_TRAITEMENT_LONG_MODIFIE).size(), 2);
  for (const TypeMessageRecu& m : logue->De(CM_TRAITEMENT_LONG_MODIFIE)) {
    EXPECT_EQ(m.Parametre.size(), 403);
    EXPECT_EQ(m.Parametre[0], 1);
  }
  EXPECT_TRUE(Serveur->TraitementLongEnCours);
  logue->Envoyer(CM_ENVOYER_TRAITEMENT_LONG, logue->Ident(), demande);
  ASSERT_TRUE(logue->Attendre(CM_REPONDRE_TRAITEMENT_LONG, 2));
  EXPECT_EQ(logue->De(CM_REPONDRE_TRAITEMENT_LONG)[1].Parametre, QByteArray(1, '\0'));

  anonyme->Envoyer(CM_DEMANDER_HOST, anonyme->Ident());
  ASSERT_TRUE(anonyme->Attendre(CM_ENVOYER_HOST));
  EXPECT_TRUE(anonyme->De(CM_MODE_EXCLUSIF_MODIFIE).isEmpty());
  EXPECT_TRUE(anonyme->De(CM_TRAITEMENT_LONG_MODIFIE).isEmpty());
}

TEST_F(ServeurTcp, LesReponsesDIdentificationEtDAuthentificationCachentCeQuElleDoivent) {
  auto pair = Connecte();
  const int32_t ident = pair->Ident();
  QByteArray identification(100, '\x11');
  const TypeLoginCrypte login = TypeLoginCrypte::De(QStringLiteral("DUPONT"));
  std::memcpy(identification.data() + 8, &login, sizeof login);
  struct TCas {
    uint8_t Drapeau;
    bool LoginGarde;
  };
  for (const TCas& c : {TCas{1, true}, TCas{0, false}}) {
    const qsizetype n = pair->De(CM_REPONDRE_IDENTIFICATION).size();
    Serveur->EnvoyerReponseIdentification(ident, c.Drapeau, identification.constData(), identification.size());
    ASSERT_TRUE(pair->Attendre(CM_REPONDRE_IDENTIFICATION, n + 1));
    const QByteArray recu = pair->De(CM_REPONDRE_IDENTIFICATION).last().Parametre;
    ASSERT_EQ(recu.size(), identification.size());
    TypeLoginCrypte lu;
    std::memcpy(&lu, recu.constData() + 8, sizeof lu);
    EXPECT_EQ(lu.LireValeur(), c.LoginGarde ? QStringLiteral("DUPONT") : QString());
    EXPECT_EQ(recu.left(8) + recu.mid(76), identification.left(8) + identification.mid(76));
  }

  QByteArray authentification(300, '\x22');
  const TypeChaineCourte60 cle = TypeChaineCourte60::De(QStringLiteral("CLEDESESSION"));
  std::memcpy(authentification.data() + 44, &cle, sizeof cle);
  for (const bool laisser : {true, false}) {
    const qsizetype n = pair->De(CM_REPONDRE_AUTHENTIFICATION).size();
    Serveur->EnvoyerReponseAuthentification(ident, authentification.constData(), laisser, authentification.size());
    ASSERT_TRUE(pair->Attendre(CM_REPONDRE_AUTHENTIFICATION, n + 1));
    const QByteArray recu = pair->De(CM_REPONDRE_AUTHENTIFICATION).last().Parametre;
    ASSERT_EQ(recu.size(), authentification.size());
    TypeChaineCourte60 lue;
    std::memcpy(&lue, recu.constData() + 44, sizeof lue);
    if (laisser) {
      EXPECT_EQ(lue.VersString(), QStringLiteral("CLEDESESSION"));
    } else {
      EXPECT_EQ(lue.VersString().size(), 60);
      EXPECT_NE(lue.VersString().left(12), QStringLiteral("CLEDESESSION"));
    }
    // The ciphered copy the client reads (from 168 on) is left as it came.
    EXPECT_EQ(recu.mid(168), authentification.mid(168));
  }
  // Nothing for an unknown connection.
  Serveur->EnvoyerReponseIdentification(99, 1, identification.constData(), identification.size());
  pair->Envoyer(CM_DEMANDER_HOST, ident);
  ASSERT_TRUE(pair->Attendre(CM_ENVOYER_HOST));
  EXPECT_EQ(pair->De(CM_REPONDRE_IDENTIFICATION).size(), 2);
}

TEST_F(ServeurTcp, LeServeurContacteSesClientsToutesLesDixSecondes) {
  QTcpServer client;
  ASSERT_TRUE(client.listen(QHostAddress::LocalHost, 0));
  int changements = 0;
  Serveur->SurChangementClientsAContacter = [&] { ++changements; };
  Serveur->AjouterClientAContacter(QStringLiteral(" 127.0.0.1 "), QString::number(client.serverPort()),
                                   QStringLiteral("Poste"));
  EXPECT_EQ(changements, 1);
  const auto entree = [&] {
    auto it = Serveur->TableClientsAContacter().Iterateur();
    EXPECT_TRUE(it.Suivant());
    return it.Courant();
  };
  QCoreApplication::processEvents();
  EXPECT_FALSE(client.hasPendingConnections());

  Horloge->Avancer(PeriodeClientsAContacter);
  EXPECT_TRUE(entree().CnxEnCours);
  ASSERT_TRUE(TournerJusqua([&] { return client.hasPendingConnections(); }));
  std::unique_ptr<QTcpSocket> socket(client.nextPendingConnection());
  socket->setParent(nullptr);
  ASSERT_TRUE(TournerJusqua([&] { return entree().IdentConnexion != 0; }));
  const int32_t ident = static_cast<int32_t>(entree().IdentConnexion);
  EXPECT_FALSE(entree().CnxEnCours);
  EXPECT_NE(Serveur->ArticleParIdent(ident), 0u);
  // The endpoint told it its ident, over the connection the server opened.
  ASSERT_TRUE(TournerJusqua([&] { return socket->bytesAvailable() > 0; }));
  const QByteArray trame = socket->readAll();
  ASSERT_GT(trame.size(), TailleEnteteTrame);
  const TypeMessageRecu message = LireCorpsClair(trame.constData() + TailleEnteteTrame, trame.size() - TailleEnteteTrame);
  EXPECT_EQ(message.OrdreId, CM_ENVOYER_IDENT_CONNEXION);
  EXPECT_EQ(message.Infos.IdentConnexion, ident);

  // Connected: the next tick leaves it alone; once the client goes, it is tried again.
  Horloge->Avancer(PeriodeClientsAContacter);
  QCoreApplication::processEvents();
  EXPECT_FALSE(client.hasPendingConnections());
  socket->disconnectFromHost();
  ASSERT_TRUE(TournerJusqua([&] { return Serveur->ArticleParIdent(ident) == 0; }));
  EXPECT_EQ(entree().IdentConnexion, 0u);
  Horloge->Avancer(PeriodeClientsAContacter);
  ASSERT_TRUE(TournerJusqua([&] { return client.hasPendingConnections(); }));

  // A client that does not answer: the attempt ends, and is made again at the next tick.
  client.close();
  delete client.nextPendingConnection();
  ASSERT_TRUE(TournerJusqua([&] { return entree().IdentConnexion != 0; }));
  const int32_t second = static_cast<int32_t>(entree().IdentConnexion);
  ASSERT_TRUE(TournerJusqua([&] { return Serveur->ArticleParIdent(second) == 0; }));
  Horloge->Avancer(PeriodeClientsAContacter);
  EXPECT_TRUE(entree().CnxEnCours);
  ASSERT_TRUE(TournerJusqua([&] { return !entree().CnxEnCours; }));
  EXPECT_EQ(entree().IdentConnexion, 0u);
  Serveur->SurChangementClientsAContacter = nullptr;
}

}  // namespace
