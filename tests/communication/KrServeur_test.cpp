// The server endpoint and the client endpoint talking over 127.0.0.1: login and ciphered
// frames, refusals, reconnection, version check, census, message routing, login cancel.
#include "communication/endpoints/KrServeur.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <memory>
#include <vector>

#include "communication/frames/Chiffreurs.h"
#include "communication/frames/TramesReseau.h"
#include "communication/transport/CommunicationTcpClient.h"
#include "communication/transport/CommunicationTcpServeur.h"
#include "communication/endpoints/GestionnaireInterlocuteurs.h"
#include "communication/endpoints/I_ReplicationBaseUtilisateurs.h"
#include "communication/endpoints/KrClient.h"
#include "communication/transport/TraceSimple.h"
#include "communication/security/XiConnexions.h"
#include "foundation/application/ApplicationCorvane.h"
#include "foundation/kernel/DictionnaireExtensions.h"
#include "objectmodel/values/Erreur.h"
#include "objectmodel/orders/Interlocuteur.h"
#include "support/BoucleEvenements.h"
#include "support/OrdreEchoTest.h"
#include "support/ExtremitesReseau.h"
#include "support/VersionProgramme.h"

namespace {

constexpr uint32_t ProfilServeur = 7;

// The program's identity, for the version check.
using TInformationTest = TInformationVersionTest;

// A client that notes the challenge each identification answer is read against, and the
// orders it receives (class name in upper case, interlocutor id, addressee ident).
class TClientTest : public TKrClient {
 public:
  std::vector<TypeChallenge> Challenges;
  QStringList OrdresRecus;

 protected:
  void ReceptionOrdreReseauTcp(const TReceptionOrdreReseau& aReception) override {
    OrdresRecus << QStringLiteral("%1/%2/%3")
                       .arg(aReception.NomClasse.VersString().toUpper())
                       .arg(aReception.IdentifiantInterlocuteur)
                       .arg(aReception.Destinataire.IdentConnexion);
    TKrClient::ReceptionOrdreReseauTcp(aReception);
  }
  bool ReponseIdentification(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) override {
    Challenges.push_back(CommunicationTcpClient()->Challenge());
    return TKrClient::ReponseIdentification(aIdent, aDonnees, aTaille);
  }
};

// The base-load command stands as an echo order naming the connection and the kind.
class TFabriqueChargementTest : public TObjetInterfacable, public virtual IReplicationBaseUtilisateurs {
 public:
  TFabriqueChargementTest() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IReplicationBaseUtilisateurs)
  TOrdreReseau* CreerOrdreModification(TXiUtilisateur*, TypeGenreModif, uint32_t, IInterlocuteur*) override {
    return nullptr;
  }
  TOrdreReseau* CreerOrdreModification(TXiGroupeUtilisateurs*, TypeGenreModif, uint32_t, IInterlocuteur*) override {
    return nullptr;
  }
  TOrdreReseau* CreerOrdreModification(TXiProfilServeur*, TypeGenreModif, uint32_t, IInterlocuteur*) override {
    return nullptr;
  }
  TOrdreReseau* CreerOrdreModification(TXiAffectationUtilisateur*, TypeGenreModif, uint32_t,
                                       IInterlocuteur*) override {
    return nullptr;
  }
  TOrdreReseau* CreerCommandeChargementBase(IInterlocuteur* aInterlocuteur, uint32_t aIdent, uint8_t aGenre) override {
    return Creer<TOrdreEchoTest>(QStringLiteral("%1:%2").arg(aIdent).arg(aGenre), aInterlocuteur);
  }
};

// What one client saw.
struct TVu {
  int Reponses = 0;
  TypeStatutConnection Statut = NonAutorise;
  TypeResultatReponseLogin Resultat = ConnexionRefusee;
  uint32_t IdentUtilisateur = 0;
  QStringList Messages;
};

// A request (the kind of order whose run the server announces to its owner): its run is noted
// in Journal when it points to a list.
class TRequeteEssaiServeur : public TRequeteReseau {
  KR_SERIALIZABLE(TRequeteEssaiServeur, TRequeteReseau)

 public:
  using TRequeteReseau::TRequeteReseau;
  static inline QStringList* Journal = nullptr;

 protected:
  IPtr<IResultat> Traiter() override {
    if (Journal) Journal->append(QStringLiteral("traitement"));
    return {};
  }
};

class ExtremitesServeurClient : public ::testing::Test {
 public:
  static void SetUpTestSuite() { TOrdreEchoTest::DeclarerMetaInfoClasse(); }
  void SetUp() override {
    TOrdreEchoTest::Executees.clear();
    Serveur = CreerServeurBouclage(ProfilServeur);
    Serveur->ComptesLogin = [] {
      std::vector<TCompteLogin> comptes(2);
      comptes[0].Login = TypeLoginCrypte::De(QStringLiteral("marie"));
      comptes[0].MotDePasse = TypeMotDePasseCrypte::De(QStringLiteral("s3cret"));
      comptes[0].IdentUtilisateur = 11;
      comptes[1].Login = TypeLoginCrypte::De(QStringLiteral("paul"));
      comptes[1].MotDePasse = TypeMotDePasseCrypte::De(QStringLiteral("autre"));
      comptes[1].IdentUtilisateur = 12;
      return comptes;
    };
    ASSERT_FALSE(Serveur->EstUdpActif());
  }
  void TearDown() override {
    Clients.clear();
    Vus.clear();
    Serveur.reset();
  }

  // A connected client (its ident received); its index in Clients.
  size_t Connecter() {
    TPossede<TClientTest> client(Creer<TClientTest>());
    client->DefinirIdentProfilServeur(ProfilServeur);
    auto vu = std::make_unique<TVu>();
    TVu* v = vu.get();
    client->SurReponseLogin = [v](int32_t, uint8_t, uint32_t u, uint32_t, TypeStatutConnection s,
                                  TypeResultatReponseLogin r) {
      ++v->Reponses;
      v->Statut = s;
      v->Resultat = r;
      v->IdentUtilisateur = u;
    };
    client->SurReceptionMessage = [v](const TypeMessageStr& m) {
      v->Messages.append(ChaineCourteAnsiVersStringBornee(&m.Msg, TypeChaineCourte255Ansi::Capacite));
      return true;
    };
    EXPECT_TRUE(ConnecterClient(*client, *Serveur));
    Clients.push_back(std::move(client));
    Vus.push_back(std::move(vu));
    return Clients.size() - 1;
  }
  // Identification, authentication and login; true once the answer came.
  bool Loguer(size_t i, const QString& login, const QString& motDePasse) {
    TypeResultatReponseLogin resultat = ConnexionRefusee;
    return LoguerClient(*Clients[i], login, motDePasse, resultat);
  }
  TypeClientIP Enregistrement(size_t i) {
    TypeClientIP client;
    EXPECT_TRUE(Serveur->LireClient(Clients[i]->IdentConnexion(), client));
    return client;
  }
  // An echo order sent synchronously; its text after the answer (or the error's).
  QString Echo(size_t i, const QString& texte) {
    TPossede<TOrdreEchoTest> ordre(Creer<TOrdreEchoTest>(texte, Interlocuteur.get()));
    ordre->SetReponseAttendue(true);
    IPtr<IResultat> resultat;
    try {
      Clients[i]->EnvoyerOrdreReseauSynchrone(ModeEnvoiTcp, {Clients[i]->IdentConnexion(), GE_Unique}, ordre.get(), 0,
                                              resultat);
    } catch (const Exception& e) {
      return QStringLiteral("exception:") + e.Message();
    }
    return resultat ? QStringLiteral("erreur:") + resultat->GetTexte() : ordre->Texte;
  }

  TEnvironnementExtremites Environnement;
  IPtr<IInterlocuteur>& Interlocuteur = Environnement.Interlocuteur;
  TPossede<TKrServeurComptes> Serveur;
  std::vector<TPossede<TClientTest>> Clients;
  std::vector<std::unique_ptr<TVu>> Vus;
};

}  // namespace

// The server's owner hears of each request's run, before and after it, and of no other order's.
TEST_F(ExtremitesServeurClient, LeServeurAnnonceLeTraitementDesRequetesSeulement) {
  TRequeteEssaiServeur::DeclarerMetaInfoClasse();
  const size_t a = Connecter();
  ASSERT_TRUE(Loguer(a, QStringLiteral("marie"), QStringLiteral("s3cret")));
  QStringList journal;
  TRequeteEssaiServeur::Journal = &journal;
  Serveur->SurDebutRequete = [&] { journal << QStringLiteral("début"); };
  Serveur->SurFinRequete = [&] { journal << QStringLiteral("fin"); };
  for (int tour = 0; tour < 2; ++tour) {
    EXPECT_EQ(Echo(a, QStringLiteral("x")), QStringLiteral("écho:x"));
    TPossede<TRequeteEssaiServeur> requete(Creer<TRequeteEssaiServeur>(Interlocuteur.get()));
    requete->SetReponseAttendue(true);
    IPtr<IResultat> resultat;
    Clients[a]->EnvoyerOrdreReseauSynchrone(ModeEnvoiTcp, {Clients[a]->IdentConnexion(), GE_Unique}, requete.get(), 0,
                                            resultat);
  }
  EXPECT_EQ(Echo(a, QStringLiteral("y")), QStringLiteral("écho:y"));
  TRequeteEssaiServeur::Journal = nullptr;
  Serveur->SurDebutRequete = {};
  Serveur->SurFinRequete = {};
  EXPECT_EQ(journal, (QStringList{QStringLiteral("début"), QStringLiteral("traitement"), QStringLiteral("fin"),
                                  QStringLiteral("début"), QStringLiteral("traitement"), QStringLiteral("fin")}));
}

TEST_F(ExtremitesServeurClient, UnLoginReussiPasseLesDeuxCotesEnTramesChiffrees) {
  const size_t c = Connecter();
  EXPECT_EQ(Echo(c, QStringLiteral("avant")).left(10), QStringLiteral("exception:"));  // not logged in: refused
  EXPECT_TRUE(TOrdreEchoTest::Executees.isEmpty());
  // The refusal is scored: enough to black-list the address at once, so start clean.
  TDateTime delai = 0;
  EXPECT_FALSE(Serveur->BlackListe().AutoriserEvenement(QStringLiteral("127.0.0.1"), QString(), delai));
  Serveur->BlackListe().EffacerBlacklist();

  ASSERT_TRUE(Loguer(c, QStringLiteral("Marie"), QStringLiteral("s3cret")));  // login case ignored
  EXPECT_EQ(Vus[c]->Resultat, LoginOk);
  EXPECT_EQ(Vus[c]->Statut, AutoriseModif);
  EXPECT_EQ(Vus[c]->IdentUtilisateur, 11u);
  const TypeClientIP enregistrement = Enregistrement(c);
  EXPECT_EQ(enregistrement.Statut, AutoriseModif);
  EXPECT_EQ(enregistrement.IdentUtilisateur, 11u);
  EXPECT_EQ(enregistrement.InfosFluxDonnees.Envoi().Mode, MF_Chiffre);
  EXPECT_EQ(enregistrement.InfosFluxDonnees.Reception().Mode, MF_Chiffre);
  const TypeInfosFluxDonnees& flux = Clients[c]->CommunicationTcpClient()->InfosFluxDonnees;
  EXPECT_EQ(flux.Envoi().Mode, MF_Chiffre);
  EXPECT_EQ(flux.Envoi().CleSession.VersString(), enregistrement.InfosFluxDonnees.Envoi().CleSession.VersString());
  EXPECT_EQ(flux.Envoi().CleSession.VersString().size(), 60);

  // Ciphered both ways: the order runs and its answer comes back.
  EXPECT_EQ(Echo(c, QStringLiteral("bonjour")), QStringLiteral("écho:bonjour"));
  EXPECT_EQ(TOrdreEchoTest::Executees, QStringList{QStringLiteral("bonjour")});
}

TEST_F(ExtremitesServeurClient, MauvaisMotDePasseEtLoginInconnuSontRefuses) {
  struct TCas {
    QString Login, MotDePasse;
    TypeResultatReponseLogin Attendu;
  };
  for (const TCas& cas : {TCas{QStringLiteral("marie"), QStringLiteral("faux"), MotDePasseIncorrect},
                          TCas{QStringLiteral("paul"), QStringLiteral("s3cret"), MotDePasseIncorrect},
                          TCas{QStringLiteral("inconnu"), QStringLiteral("s3cret"), LoginInconnu},
                          TCas{QString(), QString(), LoginInconnu}}) {
    // A wrong password weighs enough to black-list the address at once: start clean.
    Serveur->BlackListe().EffacerBlacklist();
    const size_t c = Connecter();
    ASSERT_TRUE(Loguer(c, cas.Login, cas.MotDePasse)) << cas.Login.toStdString();
    EXPECT_EQ(Vus[c]->Resultat, cas.Attendu) << cas.Login.toStdString();
    EXPECT_EQ(Vus[c]->Statut, NonAutorise);
    const TypeClientIP enregistrement = Enregistrement(c);
    EXPECT_EQ(enregistrement.Statut, NonAutorise);
    EXPECT_EQ(enregistrement.InfosFluxDonnees.Envoi().Mode, MF_Clair);
    EXPECT_EQ(Clients[c]->CommunicationTcpClient()->InfosFluxDonnees.Envoi().Mode, MF_Clair);
    // The connection stays usable: the right credentials log it in.
    if (cas.Login == QStringLiteral("marie")) {
      Serveur->BlackListe().EffacerBlacklist();
      ASSERT_TRUE(Loguer(c, QStringLiteral("marie"), QStringLiteral("s3cret")));
      EXPECT_EQ(Vus[c]->Resultat, LoginOk);
    }
  }
  EXPECT_EQ(Serveur->CompterConnexionsProfil().NbUtilisateurs, 1u);
}

TEST_F(ExtremitesServeurClient, UneReconnexionApporteUnNouveauChallenge) {
  const size_t c = Connecter();
  ASSERT_TRUE(Loguer(c, QStringLiteral("marie"), QStringLiteral("s3cret")));
  // The server asks for a reconnection: the client identifies again with its stored
  // credentials and a fresh challenge, under the ciphered link.
  Serveur->CommunicationTcp()->EnvoyerOrdre({Clients[c]->IdentConnexion(), GE_Unique}, CM_RECONNEXION);
  ASSERT_TRUE(TournerJusqua([&] { return Vus[c]->Reponses == 2; }));
  EXPECT_EQ(Vus[c]->Resultat, LoginOk);
  const std::vector<TypeChallenge>& challenges = Clients[c]->Challenges;
  ASSERT_EQ(challenges.size(), 2u);
  EXPECT_NE(challenges[0], challenges[1]);
  EXPECT_NE(challenges[1], TypeChallenge{});
  EXPECT_EQ(Echo(c, QStringLiteral("encore")), QStringLiteral("écho:encore"));
}

// The session ciphers (and their keys) of a connection go when it ends, on both sides.
TEST_F(ExtremitesServeurClient, LesChiffreursDUneSessionTermineePartentAvecElle) {
  const size_t avant = NombreChiffreursSession();
  for (int session = 0; session < 3; ++session) {
    const size_t c = Connecter();
    ASSERT_TRUE(Loguer(c, QStringLiteral("marie"), QStringLiteral("s3cret")));
    EXPECT_EQ(Echo(c, QStringLiteral("chiffré")), QStringLiteral("écho:chiffré"));
    EXPECT_GT(NombreChiffreursSession(), avant);
    const int32_t ident = Clients[c]->IdentConnexion();
    Clients[c]->Desactiver(MDA_Aucun, TransportTcp, true);
    TypeClientIP client;
    ASSERT_TRUE(TournerJusqua([&] { return !Serveur->LireClient(ident, client); }));
    EXPECT_EQ(NombreChiffreursSession(), avant);
  }
}

TEST(VersionServeur, LesTroisPremiersNumerosDecident) {
  IPtr<TInformationTest> information(Creer<TInformationTest>());
  information->Version = TypeVersion::Creer({9, 0, 2, 1});
  TSingletonDictionnaireExtensions::AjouterExtension(IInformationApplication::IID,
                                                     IPtr<IInformationApplication>(information.get()));
  TPossede<TKrClient> client(Creer<TKrClient>());
  EXPECT_TRUE(client->VerifierVersion(TypeVersion::Creer({9, 0, 2, 7})));
  EXPECT_EQ(TypeVersion::EnChaine(client->DerniereVersionServeur()), QStringLiteral("9.0.2.7"));
  EXPECT_FALSE(client->VerifierVersion(TypeVersion::Creer({9, 0, 3, 1})));
  information->Version = TypeVersion::Creer({9, 0, 2});
  EXPECT_FALSE(client->VerifierVersion(TypeVersion::Creer({9, 0, 3})));
  client->OnVerifierVersionServeur = [](const TypeVersion&) { return true; };
  EXPECT_TRUE(client->VerifierVersion(TypeVersion::Creer({1})));
  TSingletonDictionnaireExtensions::SupprimerExtension(IInformationApplication::IID);
  client->OnVerifierVersionServeur = {};
  EXPECT_FALSE(client->VerifierVersion(TypeVersion::Creer({9, 0, 2, 7})));  // no identity: refused
}

// A client without a check of its own still checks the server's host record against the
// program's version: a refused server is left at once with MDA_VersionsIncompatibles and its
// record goes no further. A program without an identity has no numbers (0.0.0).
TEST(VersionServeur, UnClientSansVerificationPropreRefuseUnServeurDUneAutreVersion) {
  TEnvironnementExtremites environnement;
  IPtr<TInformationTest> information(Creer<TInformationTest>());
  struct TCas {
    const char* Nom;
    QList<uint8_t> Client;  // empty: no identity registered
    QList<uint8_t> Serveur;
    bool Accepte;
  };
  const TCas cas[] = {
      {"memes trois numeros", {9, 0, 2, 1}, {9, 0, 2, 7}, true},
      {"troisieme numero different", {9, 0, 2, 1}, {9, 0, 3, 1}, false},
      {"premier numero different", {8, 0, 2}, {9, 0, 2}, false},
      {"sans identite, serveur sans numero", {}, {}, true},
      {"sans identite, serveur numerote", {}, {9, 0, 2}, false},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Nom);
    if (!c.Client.isEmpty()) {
      information->Version = TypeVersion::Creer(c.Client);
      TSingletonDictionnaireExtensions::AjouterExtension(IInformationApplication::IID,
                                                         IPtr<IInformationApplication>(information.get()));
    }
    TPossede<TKrServeurComptes> serveur = CreerServeurBouclage(ProfilServeur);
    const TypeVersion versionServeur = TypeVersion::Creer(c.Serveur);
    serveur->RemplirHost = [versionServeur](TCommunicationIp*, int32_t, TypeEnvoiHostServeur& h) {
      h.VersionBase.DepuisTypeVersion(versionServeur);
    };
    std::vector<uint8_t> raisons;
    serveur->DeconnexionApplicatif = [&](TKrClientServeur*, int32_t, uint8_t aRaison, double) {
      raisons.push_back(aRaison);
    };
    TPossede<TKrClient> client(Creer<TKrClient>());
    int hosts = 0;
    client->SurReceptionHostServeur = [&](TCommunicationIp*, int32_t, const TypeEnvoiHostServeur&) {
      ++hosts;
      return true;
    };
    ASSERT_TRUE(ConnecterClient(*client, *serveur));
    if (c.Accepte) {
      ASSERT_TRUE(TournerJusqua([&] { return hosts == 1; }));
      EXPECT_TRUE(client->ConnecteEnTcp());
      EXPECT_EQ(client->IdentProfilServeur(), ProfilServeur);
    } else {
      ASSERT_TRUE(TournerJusqua([&] { return !raisons.empty(); }));
      EXPECT_EQ(raisons.front(), MDA_VersionsIncompatibles);
      EXPECT_FALSE(client->EstTcpActif());
      EXPECT_EQ(hosts, 0);
      EXPECT_EQ(client->IdentProfilServeur(), 0u);
    }
    serveur->DeconnexionApplicatif = {};
    client.reset();
    TSingletonDictionnaireExtensions::SupprimerExtension(IInformationApplication::IID);
  }
}

TEST_F(ExtremitesServeurClient, LeRecensementCompteLesConnexionsLogueesDuProfil) {
  EXPECT_EQ(Serveur->CompterConnexionsProfil().NbUtilisateurs, 0u);
  const size_t a = Connecter();
  const size_t b = Connecter();
  const size_t c = Connecter();
  ASSERT_TRUE(Loguer(a, QStringLiteral("marie"), QStringLiteral("s3cret")));
  ASSERT_TRUE(Loguer(b, QStringLiteral("paul"), QStringLiteral("autre")));
  (void)c;  // connected, never logged in
  TypeRecensementConnexions r = Serveur->CompterConnexionsProfil();
  EXPECT_EQ(r.NbUtilisateurs, 2u);
  EXPECT_EQ(r.NbServeurs + r.NbServeursHttp + r.NbServicesWeb + r.NbRelais, 0u);
  EXPECT_TRUE(Serveur->UtilisateurConnecte(11));
  EXPECT_FALSE(Serveur->UtilisateurConnecte(13));
  // Another profile is not counted.
  Serveur->SetIdentProfilServeur(ProfilServeur + 1);
  EXPECT_EQ(Serveur->CompterConnexionsProfil().NbUtilisateurs, 0u);
  Serveur->SetIdentProfilServeur(ProfilServeur);
  // A client that leaves is no longer counted.
  Clients[b]->Desactiver(MDA_Aucun, TransportTcp, true);
  ASSERT_TRUE(TournerJusqua([&] { return Serveur->CompterConnexionsProfil().NbUtilisateurs == 1; }));
}

TEST_F(ExtremitesServeurClient, UnMessageAtteintLesAutresSessionsDeLUtilisateur) {
  const size_t a = Connecter();
  const size_t b = Connecter();
  const size_t c = Connecter();
  const size_t d = Connecter();
  const size_t e = Connecter();
  for (size_t i : {a, b, c}) ASSERT_TRUE(Loguer(i, QStringLiteral("marie"), QStringLiteral("s3cret")));
  ASSERT_TRUE(Loguer(d, QStringLiteral("paul"), QStringLiteral("autre")));
  Clients[a]->DiffuserMessage(QStringLiteral("marie"), QStringLiteral("à tous mes postes"));
  ASSERT_TRUE(TournerJusqua([&] { return Vus[b]->Messages.size() == 1 && Vus[c]->Messages.size() == 1; }));
  EXPECT_EQ(Vus[b]->Messages.front(), QStringLiteral("à tous mes postes"));
  // A message from a connection not logged in is not routed; the check is made at the
  // server, after the message from a logged-in one, in order. Its refusal is scored and puts
  // the loopback address, which every client here shares, in the black list: it is cleared
  // once the server has refused it, before the next message is sent (the server may decode
  // the frames of two connections in either order).
  Clients[e]->DiffuserMessage(QStringLiteral("marie"), QStringLiteral("intrus"));
  TDateTime delai = 0;
  ASSERT_TRUE(TournerJusqua(
      [&] { return !Serveur->BlackListe().AutoriserEvenement(QStringLiteral("127.0.0.1"), QString(), delai); }));
  Serveur->BlackListe().EffacerBlacklist();
  Clients[d]->DiffuserMessage(QStringLiteral("marie"), QStringLiteral("de paul"));
  ASSERT_TRUE(TournerJusqua([&] { return Vus[b]->Messages.size() == 2; }));
  EXPECT_EQ(Vus[b]->Messages.back(), QStringLiteral("de paul"));
  EXPECT_EQ(Vus[a]->Messages, QStringList{QStringLiteral("de paul")});  // never its own
  EXPECT_TRUE(Vus[d]->Messages.isEmpty());
  EXPECT_TRUE(Vus[e]->Messages.isEmpty());

  // From the server: to one connection, and to every session of a login.
  Serveur->EnvoyerMessageTexte(Clients[d]->IdentConnexion(), QStringLiteral("pour paul"));
  Serveur->DiffuserMessage(QStringLiteral("MARIE"), QStringLiteral("pour marie"));
  ASSERT_TRUE(TournerJusqua([&] { return Vus[d]->Messages.size() == 1 && Vus[c]->Messages.size() == 3; }));
  EXPECT_EQ(Vus[d]->Messages.front(), QStringLiteral("pour paul"));
  EXPECT_EQ(Vus[c]->Messages.back(), QStringLiteral("pour marie"));
}

TEST_F(ExtremitesServeurClient, UnOrdreSynchroneEnvoyeDepuisUnGestionnaireAttendSaReponsePendantQueDAutresTramesArrivent) {
  // The handler of a message pushed to one client sends a synchronous order on another
  // connection and waits for its answer, while the server pushes a second message to the first
  // client. The answer comes during the wait; the second message is handled once the first
  // handler has returned, never inside it.
  const size_t a = Connecter();
  const size_t b = Connecter();
  ASSERT_TRUE(Loguer(a, QStringLiteral("marie"), QStringLiteral("s3cret")));
  ASSERT_TRUE(Loguer(b, QStringLiteral("paul"), QStringLiteral("autre")));
  QStringList recus;
  QString echo;
  int profondeur = 0, profondeurMaximale = 0;
  Clients[a]->SurReceptionMessage = [&](const TypeMessageStr& m) {
    profondeurMaximale = qMax(profondeurMaximale, ++profondeur);
    recus.append(ChaineCourteAnsiVersStringBornee(&m.Msg, TypeChaineCourte255Ansi::Capacite));
    if (recus.size() == 1) {
      Serveur->EnvoyerMessageTexte(Clients[a]->IdentConnexion(), QStringLiteral("deuxième"));
      echo = Echo(b, QStringLiteral("pendant"));
    }
    --profondeur;
    return true;
  };
  Serveur->EnvoyerMessageTexte(Clients[a]->IdentConnexion(), QStringLiteral("premier"));
  ASSERT_TRUE(TournerJusqua([&] { return recus.size() == 2; }));
  EXPECT_EQ(echo, QStringLiteral("écho:pendant"));
  EXPECT_EQ(recus, (QStringList{QStringLiteral("premier"), QStringLiteral("deuxième")}));
  EXPECT_EQ(profondeurMaximale, 1);
  // The first client's connection still carries orders.
  EXPECT_EQ(Echo(a, QStringLiteral("après")), QStringLiteral("écho:après"));
}

TEST_F(ExtremitesServeurClient, AnnulerLeLoginRendLaConnexionAuxTramesClaires) {
  const size_t c = Connecter();
  ASSERT_TRUE(Loguer(c, QStringLiteral("marie"), QStringLiteral("s3cret")));
  Clients[c]->AnnulerLogin(0);
  ASSERT_TRUE(TournerJusqua([&] { return Enregistrement(c).Statut == NonAutorise; }));
  const TypeClientIP enregistrement = Enregistrement(c);
  EXPECT_EQ(enregistrement.InfosFluxDonnees.Envoi().Mode, MF_Clair);
  EXPECT_EQ(enregistrement.InfosFluxDonnees.Reception().Mode, MF_Clair);
  EXPECT_EQ(enregistrement.Login.LireValeur(), QString());
  EXPECT_EQ(Clients[c]->CommunicationTcpClient()->InfosFluxDonnees.Envoi().Mode, MF_Clair);
  EXPECT_EQ(Serveur->CompterConnexionsProfil().NbUtilisateurs, 0u);
  // Plain frames go through again (an order is refused, not dropped), and a new login works.
  EXPECT_EQ(Echo(c, QStringLiteral("après")).left(10), QStringLiteral("exception:"));
  Serveur->BlackListe().EffacerBlacklist();  // the refusal was scored
  ASSERT_TRUE(Loguer(c, QStringLiteral("marie"), QStringLiteral("s3cret")));
  EXPECT_EQ(Vus[c]->Resultat, LoginOk);
  EXPECT_EQ(Echo(c, QStringLiteral("après")), QStringLiteral("écho:après"));
}

// The base a connection asked for is stored; for a connection behind a relay and a base kind
// below 2 the relay is told (the base-load command, for the interlocutor of its connection).
TEST_F(ExtremitesServeurClient, LaBaseDemandeeParUneConnexionEnfantEstSignaleeAuRelais) {
  TSingletonDictionnaireExtensions::AjouterExtension(IReplicationBaseUtilisateurs::IID,
                                                     IPtr<IReplicationBaseUtilisateurs>(Creer<TFabriqueChargementTest>()));
  std::vector<int32_t> crees;
  Serveur->SurChangementClientsConnectes = [&](uint32_t, TypeGenreChangementClientsConnectes g, int32_t i) {
    if (g == GCCC_Creation) crees.push_back(i);
  };
  TPossede<TClientTest> relais(Creer<TClientTest>());
  int temoins = 0;
  relais->SurReceptionMessage = [&](const TypeMessageStr&) { return ++temoins, true; };
  relais->DefinirGenreApplication(GP_Relais);
  relais->DefinirIdentProfilServeur(ProfilServeur);
  ASSERT_TRUE(ConnecterClient(*relais, *Serveur));
  TypeResultatReponseLogin resultat = ConnexionRefusee;
  ASSERT_TRUE(LoguerClient(*relais, QStringLiteral("marie"), QStringLiteral("s3cret"), resultat));
  ASSERT_EQ(resultat, LoginOk);
  crees.clear();
  relais->CommunicationTcpClient()->EnvoyerDemandeIdentConnexion(5, sockaddr_in{});
  ASSERT_TRUE(TournerJusqua([&] { return !crees.empty(); }));
  const int32_t enfant = crees.front();
  const int32_t parent = relais->IdentConnexion();

  struct TCas {
    int32_t Ident;
    TypeGenreBaseDemandee Genre;
    QString Base;
    QStringList Recus;
  };
  const QString commande = QStringLiteral("TORDREECHOTEST/16/%1").arg(parent);
  for (const TCas& c : {TCas{parent, GBD_BasePubliee, QStringLiteral("directe"), {}},
                        TCas{enfant, GBD_BaseAnneePrecedente, QStringLiteral("ancienne"), {}},
                        TCas{enfant, GBD_BasePubliee, QStringLiteral("publiée"), {commande}}}) {
    relais->OrdresRecus.clear();
    Serveur->AffecterBaseDemandee(c.Ident, c.Genre, c.Base);
    TypeClientIP client;
    ASSERT_TRUE(Serveur->LireClient(c.Ident, client));
    EXPECT_EQ(client.GenreBaseDemandee, c.Genre) << c.Base.toStdString();
    EXPECT_EQ(client.StrBaseDemandee, c.Base) << c.Base.toStdString();
    // A message after it: once the message is in, anything sent before has arrived.
    temoins = 0;
    Serveur->EnvoyerMessageTexte(parent, QStringLiteral("témoin"));
    ASSERT_TRUE(TournerJusqua([&] { return temoins == 1; }));
    EXPECT_EQ(relais->OrdresRecus, c.Recus) << c.Base.toStdString();
  }
  TSingletonDictionnaireExtensions::SupprimerExtension(IReplicationBaseUtilisateurs::IID);
}

// The exclusive-mode requests reach the server's two handlers with their payloads (a relay
// passes them on); the connection stays logged in. A validation shows in the next announcements.
class TServeurExclusif : public TKrServeurComptes {
 public:
  QStringList Demandes;

 protected:
  bool DemandeModeExclusif(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) override {
    Demandes << QStringLiteral("demande %1: %2").arg(aIdent == IdentAttendu).arg(aTaille == 1 ? aDonnees[0] : -1);
    return TKrServeurComptes::DemandeModeExclusif(aIdent, aDonnees, aTaille);
  }
  bool QuitterModeExclusif(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) override {
    Demandes << QStringLiteral("quitter %1: %2").arg(aIdent == IdentAttendu).arg(aTaille == 2 ? aDonnees[1] : -1);
    return TKrServeurComptes::QuitterModeExclusif(aIdent, aDonnees, aTaille);
  }

 public:
  int32_t IdentAttendu = 0;
};

TEST(ServeurModeExclusif, LesDemandesDeModeExclusifArriventAuxGestionnairesDuServeur) {
  TEnvironnementExtremites environnement;
  TPossede<TServeurExclusif> serveur(Creer<TServeurExclusif>());
  serveur->SetActivationUDP(false);
  serveur->CommunicationTcp()->AdresseLocale = QStringLiteral("127.0.0.1");
  serveur->ComptesLogin = [] {
    std::vector<TCompteLogin> comptes(1);
    comptes[0].Login = TypeLoginCrypte::De(QStringLiteral("marie"));
    comptes[0].MotDePasse = TypeMotDePasseCrypte::De(QStringLiteral("s3cret"));
    return comptes;
  };
  ASSERT_TRUE(serveur->Activer());
  TPossede<TKrClient> client(Creer<TKrClient>());
  ASSERT_TRUE(ConnecterClient(*client, *serveur));
  TypeResultatReponseLogin resultat = ConnexionRefusee;
  ASSERT_TRUE(LoguerClient(*client, QStringLiteral("marie"), QStringLiteral("s3cret"), resultat));
  ASSERT_EQ(resultat, LoginOk);
  serveur->IdentAttendu = client->IdentConnexion();
  const uint8_t demande = 1;
  const uint8_t quitter[2] = {0, 7};
  TCommunicationTcpClient* tcp = client->CommunicationTcpClient();
  tcp->EnvoyerOrdre({client->IdentConnexion(), GE_Unique}, CM_DEMANDER_MODE_EXCLUSIF, 0, &demande, 1);
  tcp->EnvoyerOrdre({client->IdentConnexion(), GE_Unique}, CM_QUITTER_MODE_EXCLUSIF, 0, quitter, 2);
  ASSERT_TRUE(TournerJusqua([&] { return serveur->Demandes.size() == 2; }));
  EXPECT_EQ(serveur->Demandes, (QStringList{"demande 1: 1", "quitter 1: 7"}));
  EXPECT_FALSE(serveur->ModeExclusif());
  TypeClientIP enregistrement;
  ASSERT_TRUE(serveur->LireClient(client->IdentConnexion(), enregistrement));
  EXPECT_EQ(enregistrement.Statut, AutoriseModif);
  serveur->ValiderModeExclusif(false);
  EXPECT_FALSE(serveur->CommunicationTcp()->ValidationModeExclusif);
  serveur->ValiderModeExclusif(true);
  EXPECT_TRUE(serveur->CommunicationTcp()->ValidationModeExclusif);
}

// A datagram's source is trivially forged: a malformed one scores nothing against the address,
// whose TCP access stays as it was.
TEST(ServeurUdp, UnDatagrammeMalformeNeTouchePasALAccesTcpDeSonAdresse) {
  TEnvironnementExtremites environnement;
  TPossede<TKrServeur> serveur(Creer<TKrServeur>());
  serveur->CommunicationUdp()->AdresseLocale = QStringLiteral("127.0.0.1");
  serveur->CommunicationTcp()->AdresseLocale = QStringLiteral("127.0.0.1");
  int recus = 0;
  serveur->CommunicationUdp()->SurMauvaisFormatEchangeDonnees = [&](const sockaddr_in&, const QString&,
                                                                    const QString&) { ++recus; };
  ASSERT_TRUE(serveur->Activer());
  const uint16_t port = serveur->CommunicationUdpServeur()->PortLie();
  ASSERT_NE(port, 0);
  QUdpSocket pair;
  ASSERT_TRUE(pair.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0));
  // An order id the server does not know: reported as a malformed exchange.
  const QByteArray datagramme = ConstruireTrameClaire(ConstruireMessage(VersionMessage, 0x7A7A7A, {0, GE_Unique},
                                                                        "zz", 2));
  ASSERT_EQ(pair.writeDatagram(datagramme, QHostAddress(QStringLiteral("127.0.0.1")), port), datagramme.size());
  ASSERT_TRUE(TournerJusqua([&] { return recus == 1; }));
  TDateTime delai = 0;
  EXPECT_TRUE(serveur->BlackListe().AutoriserEvenement(QStringLiteral("127.0.0.1"), QString(), delai));
  TPossede<TKrClient> client(Creer<TKrClient>());
  ASSERT_TRUE(ConnecterClient(*client, *serveur));
}

// What the administration screens read and change through the server's interface alone: the
// tables, one connection's record, its profile and requested base, the exclusive mode and its
// lock, the black list, the name and the ports.
TEST_F(ExtremitesServeurClient, LInterfaceDuServeurDonneSesTablesEtAgitSurUneConnexion) {
  IServeur* s = Serveur.get();
  EXPECT_EQ(&s->GetPublisherServeur(), &Serveur->PublisherServeur());
  EXPECT_EQ(s->GetClientsConnectes(), Serveur->CommunicationTcpServeur()->TableClientsConnectes());
  EXPECT_EQ(s->GetClientsPresents(), &Serveur->CommunicationUdpServeur()->TableClientsPresents());
  s->SetNomApplication(QStringLiteral("VELIMAR"));
  EXPECT_EQ(Serveur->NomApplication().VersString(), QStringLiteral("VELIMAR"));
  s->SetPortUdpServeur(QStringLiteral("55100"));
  EXPECT_EQ(s->GetPortUdpServeur(), QStringLiteral("55100"));
  EXPECT_EQ(s->GetPortTcpServeur(), Serveur->GetPortTcpLocal());

  const size_t c = Connecter();
  ASSERT_TRUE(Loguer(c, QStringLiteral("marie"), QStringLiteral("s3cret")));
  const int32_t ident = Clients[c]->IdentConnexion();
  TypeClientIP client;
  ASSERT_TRUE(s->LireClient(ident, client));
  EXPECT_EQ(client.IdentProfilServeur, ProfilServeur);
  EXPECT_FALSE(s->LireClient(ident + 100, client));
  EXPECT_NE(s->GetClientsConnectes()->ArticleParIdent(ident), 0u);

  // The profile is written without a change notice.
  int changements = 0;
  Serveur->SurChangementClientsConnectes = [&](uint32_t, TypeGenreChangementClientsConnectes, int32_t) {
    ++changements;
  };
  s->AffecterProfilServeurClient(ident, 5);
  ASSERT_TRUE(s->LireClient(ident, client));
  EXPECT_EQ(client.IdentProfilServeur, 5u);
  EXPECT_EQ(changements, 0);
  s->AffecterProfilServeurClient(ident, ProfilServeur);
  Serveur->SurChangementClientsConnectes = {};

  s->AffecterBaseDemandee(ident, GBD_BasePubliee, QStringLiteral("Lycée"));
  ASSERT_TRUE(s->LireClient(ident, client));
  EXPECT_EQ(client.GenreBaseDemandee, GBD_BasePubliee);
  EXPECT_EQ(client.StrBaseDemandee, QStringLiteral("Lycée"));

  // Exclusive mode and lock; leaving the lock of the only locked connection frees the server's.
  EXPECT_FALSE(s->GetModeExclusif());
  Serveur->CommunicationTcp()->ChangerModeExclusif(true, GenreChangementPropre, 0);
  EXPECT_TRUE(s->GetModeExclusif());
  Serveur->CommunicationTcp()->ChangerVerrouModeExclusif(true, GenreChangementConnexion, ident);
  ASSERT_TRUE(s->LireClient(ident, client));
  EXPECT_TRUE(client.ModeExclusifVerrouille);
  EXPECT_TRUE(s->GetModeExclusifVerrouille());
  s->QuitterModeExclusifClient(ident);
  ASSERT_TRUE(s->LireClient(ident, client));
  EXPECT_FALSE(client.ModeExclusifVerrouille);
  EXPECT_FALSE(s->GetModeExclusifVerrouille());
  s->ValiderModeExclusif(false);
  EXPECT_FALSE(Serveur->CommunicationTcp()->ValidationModeExclusif);
  s->ValiderModeExclusif(true);
  EXPECT_TRUE(Serveur->CommunicationTcp()->ValidationModeExclusif);

  // The black list empties.
  for (int i = 0; i < 20; ++i)
    Serveur->BlackListe().EnregistrerResultatEvenement(QStringLiteral("Authentification"), QStringLiteral("10.0.0.9"),
                                                       QString(), true, QString());
  TDateTime delai = 0;
  EXPECT_FALSE(Serveur->BlackListe().AutoriserEvenement(QStringLiteral("10.0.0.9"), QString(), delai));
  s->EffacerBlacklist();
  EXPECT_TRUE(Serveur->BlackListe().AutoriserEvenement(QStringLiteral("10.0.0.9"), QString(), delai));
}
