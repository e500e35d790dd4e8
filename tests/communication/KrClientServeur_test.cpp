/*
 * Runs client and server endpoints against each other over loopback TCP, and over UDP in one test,
 * to check the exchange of orders from sending to the handling of the answer. A test order carries
 * a text that selects what the receiver does, and the answer brings that text back changed. The
 * global Journal collects what ran, from which connection, and which answers were handled; its
 * hook lets a test act while the client is waiting. The fixture builds the environment, then the
 * server, then the client, and takes them down with the endpoints first. The last tests cover
 * user-base notifications and the lookup of order classes by name.
 */
#include "communication/endpoints/KrClientServeur.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "communication/transport/CommunicationTcpClient.h"
#include "communication/transport/CommunicationTcpServeur.h"
#include "communication/endpoints/GestionnaireInterlocuteurs.h"
#include "communication/endpoints/InterlocuteursReseau.h"
#include "foundation/application/KrMessagesAvecDelai.h"
#include "foundation/kernel/DictionnaireExtensions.h"
#include "objectmodel/meta/MetaInfo.h"
#include "objectmodel/values/Erreur.h"
#include "objectmodel/orders/Interlocuteur.h"
#include "support/BoucleEvenements.h"
#include "support/ExtremitesReseau.h"
#include "support/HorlogeManuelle.h"

namespace {

// What the receiving side did, and what a test order runs there.
struct TJournal {
  QStringList Executees;
  QList<uint32_t> Connexions;
  QStringList Reponses;  // TraiterReponse on the sending side, in order
  std::function<void()> Crochet;  // run by the action "crochet"
};
// Shared by both ends, which live in this process. Monter and TearDown clear it, so a hook must be
// set after the fixture is mounted.
TJournal Journal;

// Action travels in both directions: the request carries the instruction, the answer carries what
// Traiter made of it. Each read mirrors its write, base class first, because the fields have no
// other separation than their order.
class TOrdreBoucle : public TOrdreReseau {
  KR_SERIALIZABLE(TOrdreBoucle, TOrdreReseau)

 public:
  using TOrdreReseau::TOrdreReseau;
  TOrdreBoucle(const QString& action, IInterlocuteur* interlocuteur) : TOrdreReseau(interlocuteur), Action(action) {}
  void SerialiserRequete(IFormatter* f, TClasseFormat format) override {
    TOrdreReseau::SerialiserRequete(f, format);
    f->EcrireString(Action);
  }
  void DeserialiserRequete(IFormatter* f, TClasseFormat format) override {
    TOrdreReseau::DeserialiserRequete(f, format);
    f->LireString(Action);
  }
  void SerialiserReponse(IFormatter* f, TClasseFormat format) override {
    TOrdreReseau::SerialiserReponse(f, format);
    f->EcrireString(Action);
  }
  void DeserialiserReponse(IFormatter* f, TClasseFormat format) override {
    TOrdreReseau::DeserialiserReponse(f, format);
    f->LireString(Action);
  }
  // Reached for answers to asynchronous orders; the answer to a synchronous one is read into the
  // order without passing here.
  IPtr<IResultat> TraiterReponse() override {
    Journal.Reponses.append(Action);
    return {};
  }
  QString Action;

 protected:
  // "erreur:<m>" answers an error result; "leve:<m>" raises; "crochet" runs the test's hook.
  IPtr<IResultat> Traiter() override {
    Journal.Executees.append(Action);
    // The connection as the receiver sees it, to be compared with the client's own ident.
    Journal.Connexions.append(IdentConnexionEmetteur());
    // The prefixes are 7 and 5 characters long, so "erreur:refusé" gives "refusé" and "leve:en
    // panne" gives "en panne". Both cases leave before Action is changed.
    if (Action.startsWith(QStringLiteral("erreur:"))) return IPtr<IResultat>(Creer<TErreur>(Action.mid(7)));
    if (Action.startsWith(QStringLiteral("leve:"))) throw Exception(Action.mid(5));
    if (Action == QStringLiteral("crochet") && Journal.Crochet) Journal.Crochet();
    // Marks the order as run, so a sender reading "fait:premier" knows that the answer was
    // deserialised into its own object.
    Action = QStringLiteral("fait:") + Action;
    return {};
  }
};

// An order that expects no answer, so it serialises its request alone and leaves no trace but its
// entry in Executees.
class TCommandeBoucle : public TCommandeReseau {
  KR_SERIALIZABLE(TCommandeBoucle, TCommandeReseau)

 public:
  using TCommandeReseau::TCommandeReseau;
  void SerialiserRequete(IFormatter* f, TClasseFormat format) override {
    TCommandeReseau::SerialiserRequete(f, format);
    f->EcrireString(Action);
  }
  void DeserialiserRequete(IFormatter* f, TClasseFormat format) override {
    TCommandeReseau::DeserialiserRequete(f, format);
    f->LireString(Action);
  }
  QString Action;

 protected:
  IPtr<IResultat> Traiter() override {
    Journal.Executees.append(Action);
    return {};
  }
};

// An endpoint of the test: a client (keeps its pending orders) or a server.
class TExtremiteTest : public TKrClientServeur {
 public:
  explicit TExtremiteTest(bool aConserver) : FConserver(aConserver) {}
  int ReponsesRecues = 0;

  using TKrClientServeur::RecevoirReponse;

 protected:
  // A client keeps its asynchronous orders so that answers can be matched with them. A server, or
  // a client mounted with false, keeps none.
  bool ConserverOrdresEnAttente() override { return FConserver; }
  bool AvecIndicateurAttente() override { return static_cast<bool>(FournisseurIndicateurAttente()); }
  // Calls the provider without checking it, which relies on AvecIndicateurAttente having answered
  // true: calling an empty std::function raises.
  IPtr<IProgression> CreerIndicateurAttente() override { return FournisseurIndicateurAttente()(); }
  QString GetPortUdpServeur() const override { return FPortUdp; }
  void SetPortUdpServeur(const QString& aPort) override { FPortUdp = aPort; }
  QString GetPortTcpServeur() const override { return FPortTcp; }
  void SetPortTcpServeur(const QString& aPort) override { FPortTcp = aPort; }
  void CommunicationPrete(TCommunicationTcp* aSender, int32_t aIntermediaire, int32_t aIdent) override {
    // Done on the server side alone, where the cast succeeds. It tells the client its ident, and
    // the fixture waits for that value to become non-zero before a test starts.
    if (auto* serveur = dynamic_cast<TCommunicationTcpServeur*>(aSender))
      serveur->EnvoyerIdentConnexion({aIdent, GE_Unique}, aIntermediaire, aIdent);
    TKrClientServeur::CommunicationPrete(aSender, aIntermediaire, aIdent);
  }
  void ReceptionOrdreReseauTcp(const TReceptionOrdreReseau& aReception) override {
    (void)DeserialiserEtGererOrdreReseauTcp(aReception, true);
  }
  void ReceptionReponseOrdreReseauTcp(const TypeInfosEchange&, const TypeChaineCourte128&, const uint8_t* aDonnees,
                                      uint32_t aTaille) override {
    // Counts answers over TCP only; the UDP handler below leaves the counter alone.
    ++ReponsesRecues;
    RecevoirReponse(aDonnees, aTaille);
  }
  void ReceptionReponseOrdreReseauUdp(const TypeInfosEchange&, const TypeChaineCourte128&, const uint8_t* aDonnees,
                                      uint32_t aTaille) override {
    RecevoirReponse(aDonnees, aTaille);
  }

 private:
  bool FConserver;
  QString FPortUdp, FPortTcp;
};

// An indicator that counts what it is asked.
class TIndicateurCompte : public TObjetInterfacable, public virtual IProgression {
 public:
  TIndicateurCompte() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IProgression)
  static inline int Montres = 0;
  // Static because the endpoint creates the indicator itself and the test never holds it. Monter
  // doesn't reset these counters, so the test that uses them does.
  static inline int Caches = 0;
  void Afficher() override { ++Montres; }
  void Masquer() override { ++Caches; }
  bool InterruptionDemandee() override { return false; }
  void AfficherTexte(const QString&) override {}
  void SetTexteInfoProgression(const QString&) override {}
  void SetValeur(uint32_t) override {}
  void SetValeurMin(uint32_t) override {}
  void SetValeurMax(uint32_t) override {}
  void Avancer(uint32_t) override {}
  void SetOptions(uint8_t) override {}
  uint8_t GetOptions() override { return 0; }
};

constexpr int32_t IdInterlocuteur = IdInterlocuteurTest;

class ExtremitesBouclage : public ::testing::Test {
 public:
  // The receiver creates an order from the class name it is sent, so both classes must be
  // registered before the first exchange.
  static void SetUpTestSuite() {
    TOrdreBoucle::DeclarerMetaInfoClasse();
    TCommandeBoucle::DeclarerMetaInfoClasse();
  }
  void SetUp() override { Monter(true); }
  // Builds both ends and returns once the client knows its ident. A test may call it again for a
  // client that keeps no pending orders, after dropping the two endpoints.
  void Monter(bool aClientConserve) {
    Journal = {};
    // Destroys the previous environment before the next is built. The assignment alone would
    // construct the new one while the old one still existed.
    FEnvironnement.reset();
    FEnvironnement = std::make_unique<TEnvironnementExtremites>();
    FGestionnaire = FEnvironnement->Gestionnaire;
    Interlocuteur = FEnvironnement->Interlocuteur;

    Serveur.reset(Creer<TExtremiteTest>(false));
    auto tcpServeur = std::make_unique<TCommunicationTcpServeur>();
    // Port 0 lets the system pick a free port; the client is given the real one from PortEcoute,
    // which is why the server must be listening first.
    tcpServeur->PortLocal = QStringLiteral("0");
    tcpServeur->AdresseLocale = QStringLiteral("127.0.0.1");
    // Authorises every order. The UDP test sets no such callback and shows an order being refused.
    tcpServeur->SurTraitementOrdreReseauAutorise = [](int32_t, const TypeChaineCourte128&, int32_t, int32_t) {
      return true;
    };
    // Plain pointers are kept because ownership moves to the endpoint on the next line. They are
    // valid no longer than the endpoint that holds the transport.
    TransportServeur = tcpServeur.get();
    Serveur->DefinirCommunicationTcp(std::move(tcpServeur));
    ASSERT_TRUE(Serveur->Activer(TransportTcp));

    Client.reset(Creer<TExtremiteTest>(aClientConserve));
    auto tcpClient = std::make_unique<TCommunicationTcpClient>();
    tcpClient->AdresseServeur = QStringLiteral("127.0.0.1");
    tcpClient->PortServeur = QString::number(TransportServeur->PortEcoute());
    tcpClient->RemplirHostClient = [](TCommunicationIp*, int32_t, TypeEnvoiHostClient& h) { h.Genre = GP_Client; };
    TransportClient = tcpClient.get();
    Client->DefinirCommunicationTcp(std::move(tcpClient));
    ASSERT_TRUE(Client->Activer(TransportTcp));
    // Activation returns before the ident has arrived, so the event loop is turned until it has;
    // VersServeur would otherwise address connection 0.
    ASSERT_TRUE(TournerJusqua([&] { return TransportClient->IdentConnexion() != 0; }));
  }
  // Endpoints go before the environment and interlocutor they work with. The indicator provider
  // belongs to the class, not to an endpoint, so it is cleared here to keep it out of the next
  // test.
  void TearDown() override {
    Client.reset();
    Serveur.reset();
    Interlocuteur = {};
    FGestionnaire = {};
    FEnvironnement.reset();
    TKrClientServeur::DefinirFournisseurIndicateurAttente({});
    Journal = {};
  }

  // Read from the transport at each call, so it follows the current connection after a second
  // Monter.
  [[nodiscard]] TypeInfosEchange VersServeur() const { return {TransportClient->IdentConnexion(), GE_Unique}; }
  TPossede<TOrdreBoucle> Ordre(const QString& aAction, IInterlocuteur* aInterlocuteur = nullptr) {
    TPossede<TOrdreBoucle> o(Creer<TOrdreBoucle>(aAction, aInterlocuteur ? aInterlocuteur : Interlocuteur.get()));
    // Set explicitly, since a synchronous send returns at once without sending when the order
    // expects no answer.
    o->SetReponseAttendue(true);
    return o;
  }
  IPtr<IResultat> Synchrone(TOrdreReseau* aOrdre) {
    IPtr<IResultat> resultat;
    Client->EnvoyerOrdreReseauSynchrone(ModeEnvoiTcp, VersServeur(), aOrdre, 0, resultat);
    return resultat;
  }
  // Sends without waiting, and checks on the way that no result is handed back yet.
  void Asynchrone(TOrdreReseau* aOrdre) {
    IPtr<IResultat> resultat;
    Client->EnvoyerOrdreReseauAsynchrone(ModeEnvoiTcp, VersServeur(), aOrdre, 0, resultat);
    EXPECT_FALSE(resultat);
  }

  std::unique_ptr<TEnvironnementExtremites> FEnvironnement;
  IPtr<IGestionnaireInterlocuteurs> FGestionnaire;
  IPtr<IInterlocuteur> Interlocuteur;
  TPossede<TExtremiteTest> Serveur;
  TPossede<TExtremiteTest> Client;
  TCommunicationTcpServeur* TransportServeur = nullptr;
  TCommunicationTcpClient* TransportClient = nullptr;
};

}  // namespace

TEST_F(ExtremitesBouclage, UnOrdreSynchroneRevientAvecSonResultatOuLExceptionDuPair) {
  TPossede<TOrdreBoucle> ordre = Ordre(QStringLiteral("premier"));
  // A success gives no result object; what the peer did is read from the order itself.
  EXPECT_FALSE(Synchrone(ordre.get()));
  EXPECT_EQ(ordre->Action, QStringLiteral("fait:premier"));  // the answer was read into the order
  EXPECT_EQ(Journal.Executees, QStringList{QStringLiteral("premier")});
  EXPECT_EQ(Journal.Connexions, QList<uint32_t>{static_cast<uint32_t>(TransportClient->IdentConnexion())});

  TPossede<TOrdreBoucle> erreur = Ordre(QStringLiteral("erreur:refusé"));
  const IPtr<IResultat> resultat = Synchrone(erreur.get());
  ASSERT_TRUE(resultat);
  EXPECT_EQ(resultat->GetTexte(), QStringLiteral("refusé"));

  // The peer's exception is raised in the caller; the server goes on.
  TPossede<TOrdreBoucle> leve = Ordre(QStringLiteral("leve:en panne"));
  // An ADD_FAILURE in the body, unlike FAIL, lets the test go on to check that the server still
  // answers.
  try {
    (void)Synchrone(leve.get());
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("en panne"));
  }
  TPossede<TOrdreBoucle> apres = Ordre(QStringLiteral("apres"));
  (void)Synchrone(apres.get());
  EXPECT_EQ(apres->Action, QStringLiteral("fait:apres"));
  // The raised exception must not leave the endpoint marked as waiting, nor an order in the queue,
  // or later sends would be refused or mismatched.
  EXPECT_FALSE(Client->EnvoiSynchroneEnCours());
  EXPECT_EQ(Client->NombreOrdresEnAttente(), 0u);
}

TEST_F(ExtremitesBouclage, LesReponsesSontPriseesDansLOrdreDEnvoi) {
  TPossede<TOrdreBoucle> a = Ordre(QStringLiteral("a"));
  TPossede<TOrdreBoucle> b = Ordre(QStringLiteral("b"));
  TPossede<TOrdreBoucle> c = Ordre(QStringLiteral("c"));
  Asynchrone(a.get());
  Asynchrone(b.get());
  // Both orders are queued on the client, oldest first, and their answers are matched in that
  // order.
  EXPECT_EQ(Client->NombreOrdresEnAttente(), 2u);
  (void)Synchrone(c.get());
  // The synchronous call ends only with the third answer, the first two went to TraiterReponse.
  EXPECT_EQ(Journal.Reponses, (QStringList{QStringLiteral("fait:a"), QStringLiteral("fait:b")}));
  EXPECT_EQ(c->Action, QStringLiteral("fait:c"));
  EXPECT_EQ(Client->NombreOrdresEnAttente(), 0u);
}

TEST_F(ExtremitesBouclage, UnOrdreSansReponseAttendueNeRevientPas) {
  TPossede<TCommandeBoucle> commande(Creer<TCommandeBoucle>(Interlocuteur.get()));
  commande->Action = QStringLiteral("notification");
  ASSERT_FALSE(commande->ReponseAttendue());
  // Synchronously: nothing at all is sent.
  EXPECT_FALSE(Synchrone(commande.get()));
  // Asynchronously: it runs over there, and nothing comes back.
  Asynchrone(commande.get());
  EXPECT_EQ(Client->NombreOrdresEnAttente(), 0u);
  // A synchronous order sent afterwards serves as a marker: when it returns, the notification sent
  // before it has been handled, and an answer to it would have been counted.
  TPossede<TOrdreBoucle> temoin = Ordre(QStringLiteral("temoin"));
  (void)Synchrone(temoin.get());
  EXPECT_EQ(Journal.Executees, (QStringList{QStringLiteral("notification"), QStringLiteral("temoin")}));
  EXPECT_EQ(Client->ReponsesRecues, 1);
}

// The hook sends a second synchronous order from inside the first one's wait. The inner send must
// return an error result at once, and the outer one must still complete.
TEST_F(ExtremitesBouclage, UneSecondeAttenteSynchroneRendLErreurDeReentrance) {
  IPtr<IResultat> interne;
  TPossede<TOrdreBoucle> second = Ordre(QStringLiteral("second"));
  bool tente = false;
  Journal.Crochet = [&] {
    // Runs on the server side while the client waits: the client sends again from there.
    tente = true;
    Client->EnvoyerOrdreReseauSynchrone(ModeEnvoiTcp, VersServeur(), second.get(), 0, interne);
  };
  TPossede<TOrdreBoucle> premier = Ordre(QStringLiteral("crochet"));
  (void)Synchrone(premier.get());
  ASSERT_TRUE(tente);
  ASSERT_TRUE(interne);
  EXPECT_TRUE(Interroger<IErreur>(interne));
  EXPECT_EQ(interne->GetTexte(), QStringLiteral("EnvoyerOrdreReseauSynchrone : réentrance"));
  // The refused order was never sent: its text is unchanged, the server ran nothing but the hook
  // order, and a single answer came back.
  EXPECT_EQ(second->Action, QStringLiteral("second"));
  EXPECT_EQ(Journal.Executees, QStringList{QStringLiteral("crochet")});
  EXPECT_EQ(Client->ReponsesRecues, 1);
}

TEST_F(ExtremitesBouclage, UneCoupurePendantLAttenteLeveLErreurReseau) {
  TPossede<TOrdreBoucle> async = Ordre(QStringLiteral("async"));
  // The server cuts the connection while it is running the order, so its answer can no longer
  // arrive and the client's wait must end by itself.
  Journal.Crochet = [&] { TransportServeur->DeconnecterClient(TransportClient->IdentConnexion(), MDA_Aucun, 0); };
  TPossede<TOrdreBoucle> ordre = Ordre(QStringLiteral("crochet"));
  Asynchrone(async.get());
  try {
    (void)Synchrone(ordre.get());
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Erreur réseau : probablement dûe à une perte de connexion"));
  }
  // The asynchronous order sent before the cut is dropped from the queue as well, though the
  // exception concerns the synchronous one.
  EXPECT_EQ(Client->NombreOrdresEnAttente(), 0u);
  EXPECT_FALSE(Client->EnvoiSynchroneEnCours());
  EXPECT_FALSE(Client->EstTcpActif());

  // Sent again over the connection that is down: the same error at once, no wait.
  TPossede<TOrdreBoucle> encore = Ordre(QStringLiteral("encore"));
  EXPECT_THROW((void)Synchrone(encore.get()), Exception);
  EXPECT_EQ(Client->NombreOrdresEnAttente(), 0u);
}

TEST_F(ExtremitesBouclage, UnInterlocuteurInconnuEstIgnoreSansReponse) {
  // A client without a queue: the only answer it can take is the synchronous one.
  Client.reset();
  // Both ends are released before mounting again, because Monter starts by destroying the
  // environment they were built in.
  Serveur.reset();
  Monter(false);
  // 99 isn't an ident the server side can find, so the order is dropped on reception without an
  // answer. Had one been sent, this client without a queue would have taken it for the witness's
  // answer.
  const IPtr<IInterlocuteur> inconnu(Creer<TInterlocuteur>(99));
  TPossede<TOrdreBoucle> perdu = Ordre(QStringLiteral("perdu"), inconnu.get());
  Asynchrone(perdu.get());
  TPossede<TOrdreBoucle> temoin = Ordre(QStringLiteral("temoin"));
  (void)Synchrone(temoin.get());
  EXPECT_EQ(temoin->Action, QStringLiteral("fait:temoin"));
  EXPECT_EQ(Journal.Executees, QStringList{QStringLiteral("temoin")});
  EXPECT_EQ(Client->ReponsesRecues, 1);
}

TEST_F(ExtremitesBouclage, LIndicateurDAttenteParaitApresMilleCinqCentsMillisecondes) {
  // Time moves only when the hook advances it, which makes the 1,500 ms limit exact and spares the
  // test a real wait.
  THorlogeManuelleInstallee horloge;
  // Without a provider no indicator, however long the wait.
  Journal.Crochet = [&] { horloge->Avancer(10000); };
  TPossede<TOrdreBoucle> sans = Ordre(QStringLiteral("crochet"));
  (void)Synchrone(sans.get());
  EXPECT_EQ(TIndicateurCompte::Montres, 0);

  TKrClientServeur::DefinirFournisseurIndicateurAttente(
      [] { return IPtr<IProgression>(Creer<TIndicateurCompte>()); });
  Journal.Crochet = [&] { horloge->Avancer(1500); };
  TPossede<TOrdreBoucle> juste = Ordre(QStringLiteral("crochet"));
  (void)Synchrone(juste.get());
  EXPECT_EQ(TIndicateurCompte::Montres, 0);  // 1,500 ms are not more than 1,500 ms

  // One millisecond past the limit the indicator appears, and it is hidden again when the wait
  // ends: one call of each.
  Journal.Crochet = [&] { horloge->Avancer(1501); };
  TPossede<TOrdreBoucle> longue = Ordre(QStringLiteral("crochet"));
  (void)Synchrone(longue.get());
  EXPECT_EQ(TIndicateurCompte::Montres, 1);
  EXPECT_EQ(TIndicateurCompte::Caches, 1);
  TIndicateurCompte::Montres = TIndicateurCompte::Caches = 0;
}

TEST_F(ExtremitesBouclage, UnInterlocuteurServeurEnvoieParLExtremiteCliente) {
  TMulticastEventsManager evenements;
  const IPtr<IInterlocuteur> serveur = CreerInterlocuteurServeur(
      IdInterlocuteur, {IPtr<ICommuniquantReseau>(static_cast<ICommuniquantReseau*>(Client.get()))}, 0, &evenements);
  // The event is raised by hand because the interlocutor was created after the client had
  // connected, and without the ident it would address connection 0.
  evenements.Event<TEvenementCommunicationClient>()(Client.get(), ECC_CommunicationPrete, 0,
                                                    TransportClient->IdentConnexion());
  TPossede<TOrdreBoucle> ordre(Creer<TOrdreBoucle>(QStringLiteral("erreur:par l'interlocuteur"), serveur.get()));
  const IPtr<IResultat> resultat = ordre->Executer(nullptr);  // synchronous by default
  ASSERT_TRUE(resultat);
  EXPECT_EQ(resultat->GetTexte(), QStringLiteral("par l'interlocuteur"));

  // Once the connection is down, nothing is sent.
  Client->Desactiver(MDA_Aucun, TransportTcp, true);
  TPossede<TOrdreBoucle> apres(Creer<TOrdreBoucle>(QStringLiteral("apres"), serveur.get()));
  // The interlocutor answers with an error result here, where the endpoint called directly raises
  // an exception.
  EXPECT_EQ(apres->Executer(nullptr)->GetTexte(), QStringLiteral("Tentative d'envoi sur connexion close"));
  EXPECT_EQ(Journal.Executees, QStringList{QStringLiteral("erreur:par l'interlocuteur")});
}

TEST(ExtremitesUdp, UnOrdreRecuSurUdpEstReponduParUneExceptionSansEtreExecute) {
  // 08:00:07: the first request does not fall in the presence limiter's initial second.
  THorlogeManuelleInstallee horloge{QDateTime(QDate(2026, 3, 5), QTime(8, 0, 7))};
  TOrdreBoucle::DeclarerMetaInfoClasse();
  // Replaces the transport's pause with nothing so the exchange isn't slowed. The setting is
  // shared by all transports, hence the reset at the end of the test.
  TCommunicationIp::DefinirPause([](int) {});
  Journal = {};
  // Both sides need the same application name to find each other. Broadcasts go to loopback, and
  // port 0 takes a free one, later read with PortLie.
  const auto configurer = [](TCommunicationUdp& t) {
    t.NomApplication.DepuisString(QStringLiteral("VELIMAR"));
    t.AdresseLocale = QStringLiteral("127.0.0.1");
    t.PortLocal = QStringLiteral("0");
    t.AdresseDiffusion = QStringLiteral("127.0.0.1");
  };
  TPossede<TExtremiteTest> serveur(Creer<TExtremiteTest>(false));
  auto udpServeur = std::make_unique<TCommunicationUdpServeur>();
  configurer(*udpServeur);
  TCommunicationUdpServeur* transportServeur = udpServeur.get();
  serveur->DefinirCommunicationUdp(std::move(udpServeur));
  ASSERT_TRUE(serveur->Activer(TransportUdp));

  TPossede<TExtremiteTest> client(Creer<TExtremiteTest>(true));
  auto udpClient = std::make_unique<TCommunicationUdpClient>();
  configurer(*udpClient);
  udpClient->PortServeur = QString::number(transportServeur->PortLie());
  TCommunicationUdpClient* transportClient = udpClient.get();
  client->DefinirCommunicationUdp(std::move(udpClient));
  ASSERT_TRUE(client->Activer(TransportUdp));
  // Each side must have listed the other before an order is sent, since the recipient is named by
  // its number, 1.
  ASSERT_TRUE(TournerJusqua([&] {
    return transportClient->TableServeursPresents().NbArticles() == 1 &&
           transportServeur->TableClientsPresents().NbArticles() == 1;
  }));

  const IPtr<IInterlocuteur> interlocuteur(Creer<TInterlocuteur>(IdInterlocuteur));
  TPossede<TOrdreBoucle> ordre(Creer<TOrdreBoucle>(QStringLiteral("jamais"), interlocuteur.get()));
  ordre->SetReponseAttendue(true);
  IPtr<IResultat> resultat;
  try {
    client->EnvoyerOrdreReseauSynchrone(ModeEnvoiUdp, TCommunicationUdp::DestinataireUnique(1), ordre.get(), 0,
                                        resultat);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    // The answer is an exception raised on the client. The leading space belongs to the expected
    // text and must stay in the comparison.
    EXPECT_EQ(e.Message(), QStringLiteral(" Réponse forcée sur requete non autorisée"));
  }
  EXPECT_TRUE(Journal.Executees.isEmpty());
  EXPECT_EQ(client->NombreOrdresEnAttente(), 0u);
  client.reset();
  serveur.reset();
  TCommunicationIp::DefinirPause({});
}

namespace {
QStringList BoitesMontrees;
// Stands in for the real message box: it notes title, text, kind, buttons and modality as one line
// joined with bars, and answers at once as if the user had accepted.
int CaptureBoite(bool, const QString& aTexte, const QString& aTitre, TypeGenreMessage aGenre, TypeBoutonsMessage aBoutons,
                 QObject*, int32_t, int32_t, int32_t, bool aModal) {
  BoitesMontrees.append(QStringList{aTitre, aTexte, QString::number(aGenre), QString::number(aBoutons),
                                    QString::number(aModal)}
                            .join(u'|'));
  return MR_Ok;
}
}  // namespace

TEST_F(ExtremitesBouclage, UnMessageDuServeurVaAuGestionnaireSinonDansUneBoite) {
  TypeMessageStr message;
  std::memset(&message, 0, sizeof message);
  message.Msg.DepuisString(QStringLiteral("Arrêt à midi"));
  QStringList recus;
  // Returning true means the message is dealt with. The first gets true and shows no box; the
  // second gets false and falls through to the box.
  Client->SurReceptionMessage = [&](const TypeMessageStr& m) {
    recus.append(m.Msg.VersString());
    return recus.size() == 1;  // the first one only is handled
  };
  const TypeAfficherMessage avant = CrochetAfficherMessage;
  CrochetAfficherMessage = &CaptureBoite;
  BoitesMontrees.clear();
  const TypeInfosEchange versClient{TransportClient->IdentConnexion(), GE_Unique};
  Serveur->EnvoyerMessageBrut(versClient, message);
  Serveur->EnvoyerMessageBrut(versClient, message);
  const bool arrives = TournerJusqua([&] { return recus.size() == 2; });
  // The global hook is put back before the assertion, because a failing ASSERT_TRUE leaves the
  // function and would keep the capture in place for later tests.
  CrochetAfficherMessage = avant;
  ASSERT_TRUE(arrives);
  EXPECT_EQ(BoitesMontrees, QStringList{QStringLiteral("Message du serveur|Arrêt à midi|0|8|1")});
}

TEST_F(ExtremitesBouclage, UnRefusDeDesactivationArreteTout) {
  // The handler is asked before an unforced shutdown, and its refusal leaves the connection up. A
  // forced one goes ahead without consulting it.
  Client->SurRequeteDesactivationTcp = [](TKrClientServeur*) { return false; };
  Client->Desactiver(MDA_Aucun, 0, false);
  EXPECT_TRUE(Client->EstTcpActif());
  Client->Desactiver(MDA_Aucun, 0, true);  // forced: not asked
  EXPECT_FALSE(Client->EstActif());
  // The same kind of handler exists for activation, and a false answer makes Activer itself return
  // false with nothing started.
  Client->SurRequeteActivationTcp = [](TKrClientServeur*) { return false; };
  EXPECT_FALSE(Client->Activer(TransportTcp));
  EXPECT_FALSE(Client->EstActif());
}

// The four user-base change lists reach the endpoint's events, with the operation and the
// ident, from its creation to its destruction.
TEST(ExtremitesBaseUtilisateurs, ChaqueListeDeChangementsAtteintSonEvenementJusquALaDestruction) {
  struct TCas {
    const char* Nom;
    // A pointer to member, so that one loop can attach a handler to a different event for each
    // row.
    TKrClientServeur::TOnModificationBaseUtilisateurs TKrClientServeur::*Evenement;
    std::function<void(TypeGenreModif, uint32_t)> Notifier;
  };
  const TCas cas[] = {
      {"utilisateurs", &TKrClientServeur::SurChangementUtilisateurs,
       [](TypeGenreModif o, uint32_t i) { NotifierChangementUtilisateurs(nullptr, o, i); }},
      {"groupes", &TKrClientServeur::SurChangementGroupesUtilisateurs,
       [](TypeGenreModif o, uint32_t i) { NotifierChangementGroupesUtilisateurs(nullptr, o, i); }},
      {"profils", &TKrClientServeur::SurChangementProfilsServeurs,
       [](TypeGenreModif o, uint32_t i) { NotifierChangementProfilsServeurs(nullptr, o, i); }},
      {"affectations", &TKrClientServeur::SurChangementAffectationsUtilisateurs,
       [](TypeGenreModif o, uint32_t i) { NotifierChangementAffectationsUtilisateurs(nullptr, o, i); }},
  };
  for (const TCas& c : cas) {
    std::vector<std::pair<TypeGenreModif, uint32_t>> vus;
    {
      TPossede<TExtremiteTest> a(Creer<TExtremiteTest>(false));
      // Adding 1000 to the ident tells the two listeners apart: for ident 7, a notes 7 and b notes
      // 1007.
      TPossede<TExtremiteTest> b(Creer<TExtremiteTest>(true));
      (a.get()->*c.Evenement) = [&](TypeGenreModif o, uint32_t i) { vus.emplace_back(o, i); };
      (b.get()->*c.Evenement) = [&](TypeGenreModif o, uint32_t i) { vus.emplace_back(o, i + 1000); };
      c.Notifier(GM_Modification, 7);
      b.reset();  // removed from the lists: only a hears the next change
      c.Notifier(GM_Suppression, 8);
    }
    c.Notifier(GM_Creation, 9);  // nobody left
    // Listeners are called in the order of their creation, a before b. The last change, 9, must be
    // absent since both were destroyed by then.
    const std::vector<std::pair<TypeGenreModif, uint32_t>> attendus{
        {GM_Modification, 7}, {GM_Modification, 1007}, {GM_Suppression, 8}};
    EXPECT_EQ(vus, attendus) << c.Nom;
  }
}

namespace {

// Classes of this test alone, registered in a registry of its own.
class TClasseOrdreConnue : public TObjetInterfacable {
  KR_CLASSE(TClasseOrdreConnue, ClasseTObjetInterfacable())
};
class TClasseOrdreTardive : public TObjetInterfacable {
  KR_CLASSE(TClasseOrdreTardive, ClasseTObjetInterfacable())
};

}  // namespace

// A received order's class is kept per thread once found, and so is an unknown name: any later
// change of the registry is seen at once, in the thread that kept it and in the others.
TEST(ClasseOrdreParNom, SuitChaqueChangementDuRegistre) {
  // A registry of the test's own: the classes it registers late are unknown at each run's start.
  const TRegistreMetaInfoTemporaire registre;
  const TypeChaineCourte128 connue = TypeChaineCourte128::De(QStringLiteral("TClasseOrdreConnue"));
  // Written in lower case on purpose, as the lookup ignores case; the type entry added later
  // relies on the same rule with an upper-case name.
  const TypeChaineCourte128 tardive = TypeChaineCourte128::De(QStringLiteral("tclasseordretardive"));
  ASSERT_TRUE(TSingletonMetaInfo::GetMetaInfoClasse(&TClasseOrdreConnue::Classe()));
  // Null stands for a name that can't be resolved, whether unknown or ambiguous. Each name is
  // asked twice so that the kept answer is checked as well as the first search.
  const auto chercher = [&](const TClasse* aConnue, const TClasse* aTardive) {
    for (int fois = 0; fois < 2; ++fois) {  // the second time from what the thread kept
      EXPECT_EQ(TKrClientServeur::ClasseOrdreParNom(connue), aConnue);
      EXPECT_EQ(TKrClientServeur::ClasseOrdreParNom(tardive), aTardive);
    }
  };
  // The promises set the order between the threads: both look up the names before the registry
  // changes, and the other thread looks again only after the change is complete.
  std::promise<void> trouveAvant, registreChange, trouveApres;
  std::thread autre([&] {
    chercher(&TClasseOrdreConnue::Classe(), nullptr);
    trouveAvant.set_value();
    registreChange.get_future().wait();
    chercher(nullptr, &TClasseOrdreTardive::Classe());
    trouveApres.set_value();
  });
  chercher(&TClasseOrdreConnue::Classe(), nullptr);
  trouveAvant.get_future().wait();
  {
    // Held for both registrations and released at the end of this block, before the other thread
    // is told to search again.
    const TVerrouMetaInfo verrou;
    // Registered after it was asked for: found from now on.
    ASSERT_TRUE(TSingletonMetaInfo::GetMetaInfoClasse(&TClasseOrdreTardive::Classe()));
    // A type entry of the same name makes the known name ambiguous: refused from now on.
    (void)TSingletonMetaInfo::GetMetaInfo(GuidDe("{6B1D0E52-3C7A-4F19-8E2B-5D4C3B2A1908}"),
                                          QStringLiteral("TCLASSEORDRECONNUE"));
  }
  registreChange.set_value();
  trouveApres.get_future().wait();
  autre.join();
  // The main thread made the change itself, yet it too had kept the old answers: the known class
  // must now give null and the late one its class.
  chercher(nullptr, &TClasseOrdreTardive::Classe());
}
