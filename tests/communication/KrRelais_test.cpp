// The relay's two endpoints between a data server and remote clients, all in one process over
// 127.0.0.1: the road of one client (acceptance, ident, handshake, login, orders), the session
// key never reaching a client in clear, the profile the relay asks for, two clients kept
// apart, a forged ident, and the two sides torn down together.
#include "foundation/kernel/Possession.h"
#include "communication/endpoints/KrRelais.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

#include "communication/security/ChargesConnexion.h"
#include "communication/transport/CommunicationTcpClient.h"
#include "communication/transport/CommunicationTcpServeur.h"
#include "communication/endpoints/GestionnaireInterlocuteurs.h"
#include "communication/transport/TraceSimple.h"
#include "communication/security/XiConnexions.h"
#include "foundation/kernel/DictionnaireExtensions.h"
#include "objectmodel/orders/Interlocuteur.h"
#include "objectmodel/orders/ReceptionOrdres.h"
#include "support/BoucleEvenements.h"
#include "support/OrdreEchoTest.h"
#include "tools/OutilsReseauTest/ServeurComptes.h"

namespace {

constexpr int32_t IdInterlocuteurRelais = 42;
constexpr uint32_t ProfilServeurDonnees = 7;
constexpr uint32_t ProfilDemandeParLeClient = 12;

// The relay of this process has no interlocutor of its own: every order is forwarded (the
// data server of the same process shares the interlocutor manager).
class TServeurRelaisTest : public TKrServeurRelais {
 public:
  int DemandesModeExclusif = 0;  // the requests this endpoint has handled

 protected:
  bool DeserialiserEtGererOrdreReseauTcp(const TReceptionOrdreReseau&, bool) override { return false; }
  bool DemandeModeExclusif(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) override {
    ++DemandesModeExclusif;
    return TKrServeurRelais::DemandeModeExclusif(aIdent, aDonnees, aTaille);
  }
};

QString Octets(const uint8_t* aDonnees, uint32_t aTaille) {
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(aDonnees), static_cast<qsizetype>(aTaille)).toHex());
}

// A data server that grants every exclusive-mode request and release: it answers the
// requester, then switches its own mode on the requester's behalf and announces it.
class TServeurDonneesTest : public TKrServeurComptes {
 public:
  QStringList Demandes;  // "ident:payload" of the requests received

 protected:
  bool DemandeModeExclusif(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) override {
    return Accorder(aIdent, aDonnees, aTaille, true);
  }
  bool QuitterModeExclusif(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) override {
    return Accorder(aIdent, aDonnees, aTaille, false);
  }

 private:
  bool Accorder(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille, bool aValeur) {
    Demandes.append(QStringLiteral("%1:%2").arg(aIdent).arg(Octets(aDonnees, aTaille)));
    TCommunicationTcpServeur* tcp = CommunicationTcpServeur();
    if (aValeur)
      tcp->EnvoyerReponseModeExclusif({aIdent, GE_Unique}, 1);
    else
      tcp->EnvoyerReponseLiberationModeExclusif({aIdent, GE_Unique}, 0);
    tcp->ActionModeExclusif = AE_ChangementConnexion;
    tcp->IdentDemandeurModeExclusif = aIdent;
    tcp->ChangerModeExclusif(aValeur, GenreChangementPropre, 0);
    return true;
  }
};

// A remote client that keeps the raw authentication answers and the order answers it receives.
class TClientDistant : public TKrClient {
 public:
  std::vector<QByteArray> ReponsesAuthentification;
  QStringList Reponses;
  QList<int> GenresRecus;  // the addressee kinds of the carriers received
  QStringList Exclusif;    // the exclusive-mode answers and announcements, "kind:payload"

 protected:
  void ReceptionOrdreReseauTcp(const TReceptionOrdreReseau& aReception) override {
    GenresRecus.append(aReception.Destinataire.Genre);
    TKrClient::ReceptionOrdreReseauTcp(aReception);
  }
  void ReceptionReponseOrdreReseauTcp(const TypeInfosEchange& aInfos, const TypeChaineCourte128& aNom,
                                      const uint8_t* aDonnees, uint32_t aTaille) override {
    TOrdreEchoTest::ReponsesRecues = &Reponses;
    TKrClient::ReceptionReponseOrdreReseauTcp(aInfos, aNom, aDonnees, aTaille);
    TOrdreEchoTest::ReponsesRecues = nullptr;
  }
  bool ReponseDemandeModeExclusif(int32_t, const uint8_t* aDonnees, uint32_t aTaille) override {
    Exclusif.append(QStringLiteral("dem:") + Octets(aDonnees, aTaille));
    return true;
  }
  bool ReponseLiberationModeExclusif(int32_t, const uint8_t* aDonnees, uint32_t aTaille) override {
    Exclusif.append(QStringLiteral("lib:") + Octets(aDonnees, aTaille));
    return true;
  }
  bool ModeExclusifModifie(int32_t, const uint8_t* aDonnees, uint32_t aTaille) override {
    Exclusif.append(QStringLiteral("mode:") + Octets(aDonnees, aTaille));
    return true;
  }
  bool VerrouModeExclusifModifie(int32_t, const uint8_t* aDonnees, uint32_t aTaille) override {
    Exclusif.append(QStringLiteral("verrou:") + Octets(aDonnees, aTaille));
    return true;
  }
  bool ReponseAuthentification(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) override {
    ReponsesAuthentification.emplace_back(reinterpret_cast<const char*>(aDonnees), static_cast<qsizetype>(aTaille));
    return TKrClient::ReponseAuthentification(aIdent, aDonnees, aTaille);
  }
};

struct TVuRelais {
  int Reponses = 0;
  QStringList Messages;
  TypeResultatReponseLogin Resultat = ConnexionRefusee;
  QList<int> Deconnexions;  // reasons received
};

// The clear session-key field of an authentication answer.
QString CleClaire(const QByteArray& aReponse) {
  TypeEnteteReponseAuthentification entete;
  std::memcpy(&entete, aReponse.constData(), sizeof entete);
  return entete.CleSessionClaire.VersString();
}

class TransfertRelais : public ::testing::Test {
 public:
  static void SetUpTestSuite() { TOrdreEchoTest::DeclarerMetaInfoClasse(); }
  void SetUp() override {
    ASSERT_TRUE(FDossier.isValid());
    TOrdreEchoTest::Executees.clear();
    TracesCommunication::DefinirEmplacement(FDossier.path(), QStringLiteral("RelaisVELIMAR"));
    TCommunicationIp::DefinirPause([](int) {});
    FGestionnaire = IPtr<IGestionnaireInterlocuteurs>(Creer<TGestionnaireInterlocuteurs>());
    TSingletonDictionnaireExtensions::AjouterExtension(IGestionnaireInterlocuteurs::IID, FGestionnaire);
    FGestionnaire->EnregistrerInterlocuteur({IdInterlocuteurRelais},
                                            IPtr<IInterlocuteur>(Creer<TInterlocuteur>(IdInterlocuteurRelais)));
    Interlocuteur = IPtr<IInterlocuteur>(Creer<TInterlocuteur>(IdInterlocuteurRelais));

    Donnees.reset(Creer<TServeurDonneesTest>());
    Donnees->SetActivationUDP(false);
    Donnees->CommunicationTcp()->AdresseLocale = QStringLiteral("127.0.0.1");
    Donnees->SetIdentProfilServeur(ProfilServeurDonnees);
    Donnees->ComptesLogin = [] {
      std::vector<TCompteLogin> comptes(3);
      comptes[0].Login = TypeLoginCrypte::De(QStringLiteral("relais"));
      comptes[0].MotDePasse = TypeMotDePasseCrypte::De(QStringLiteral("r3lais"));
      comptes[0].IdentUtilisateur = 1;
      comptes[1].Login = TypeLoginCrypte::De(QStringLiteral("marie"));
      comptes[1].MotDePasse = TypeMotDePasseCrypte::De(QStringLiteral("s3cret"));
      comptes[1].IdentUtilisateur = 11;
      comptes[2].Login = TypeLoginCrypte::De(QStringLiteral("paul"));
      comptes[2].MotDePasse = TypeMotDePasseCrypte::De(QStringLiteral("autre"));
      comptes[2].IdentUtilisateur = 12;
      return comptes;
    };
    Donnees->DeconnexionApplicatif = [this](TKrClientServeur*, int32_t aIdent, uint8_t aCause, double) {
      DeconnexionsDonnees.append({aIdent, aCause});
    };
    ASSERT_TRUE(Donnees->Activer());

    ServeurRelais.reset(Creer<TServeurRelaisTest>());
    ClientRelais.reset(Creer<TKrClientRelais>());
    ServeurRelais->ClientServeurLie = ClientRelais.get();
    ClientRelais->ClientServeurLie = ServeurRelais.get();
    ASSERT_TRUE(LoguerRelais());
    ServeurRelais->SetActivationUDP(false);
    ServeurRelais->DefinirGenreApplication(GP_Relais);
    ServeurRelais->CommunicationTcp()->AdresseLocale = QStringLiteral("127.0.0.1");
    ASSERT_TRUE(ServeurRelais->Activer());
  }
  void TearDown() override {
    Clients.clear();
    Vus.clear();
    if (ServeurRelais) ServeurRelais->ClientServeurLie = nullptr;
    if (ClientRelais) ClientRelais->ClientServeurLie = nullptr;
    ServeurRelais.reset();
    ClientRelais.reset();
    Donnees.reset();
    Interlocuteur = {};
    TSingletonDictionnaireExtensions::SupprimerExtension(IGestionnaireInterlocuteurs::IID);
    FGestionnaire = {};
    TCommunicationIp::DefinirPause({});
    TracesCommunication::DefinirEmplacement({}, {});
  }

  // The relay client connected and logged in to the data server, as the relay's start-up does.
  bool LoguerRelais() {
    TKrClientRelais* c = ClientRelais.get();
    c->DefinirAdresseIpServeur(QStringLiteral("127.0.0.1"));
    c->DefinirPortTcpServeur(QString::number(Donnees->CommunicationTcpServeur()->PortEcoute()));
    TypeResultatReponseLogin resultat = ConnexionRefusee;
    bool repondu = false;
    c->SurReponseLogin = [&](int32_t, uint8_t, uint32_t, uint32_t, TypeStatutConnection, TypeResultatReponseLogin r) {
      repondu = true;
      resultat = r;
    };
    if (!c->Activer(TransportTcp) || !TournerJusqua([c] { return c->IdentConnexion() != 0; })) return false;
    const TypeLoginCrypte vide = TypeLoginCrypte::De(QString());
    c->DemanderIdentification(c->IdentConnexion(), ML_ModeAdministratif, TypeLoginCrypte::De(QStringLiteral("relais")),
                              TypeMotDePasseCrypte::De(QStringLiteral("r3lais")), vide,
                              TypeMotDePasseCrypte::De(QString()));
    const bool ok = TournerJusqua([&] { return repondu; }) && resultat == LoginOk;
    c->SurReponseLogin = {};
    return ok;
  }
  // A remote client connected to the relay, its ident received; its index.
  size_t Connecter() {
    TPossede<TClientDistant> client(Creer<TClientDistant>());
    client->DefinirAdresseIpServeur(QStringLiteral("127.0.0.1"));
    client->DefinirPortTcpServeur(QString::number(ServeurRelais->CommunicationTcpServeur()->PortEcoute()));
    client->DefinirIdentProfilServeur(ProfilDemandeParLeClient);
    auto vu = std::make_unique<TVuRelais>();
    TVuRelais* v = vu.get();
    client->SurReponseLogin = [v](int32_t, uint8_t, uint32_t, uint32_t, TypeStatutConnection,
                                  TypeResultatReponseLogin r) {
      ++v->Reponses;
      v->Resultat = r;
    };
    client->DeconnexionApplicatif = [v](TKrClientServeur*, int32_t, uint8_t aCause, double) {
      v->Deconnexions.append(aCause);
    };
    client->SurReceptionMessage = [v](const TypeMessageStr& m) {
      v->Messages.append(ChaineCourteAnsiVersStringBornee(&m.Msg, TypeChaineCourte255Ansi::Capacite));
      return true;
    };
    EXPECT_TRUE(client->Activer(TransportTcp));
    TClientDistant* c = client.get();
    EXPECT_TRUE(TournerJusqua([c] { return c->IdentConnexion() != 0; }));
    Clients.push_back(std::move(client));
    Vus.push_back(std::move(vu));
    return Clients.size() - 1;
  }
  bool Loguer(size_t i, const QString& login, const QString& motDePasse) {
    const int avant = Vus[i]->Reponses;
    TKrClient* c = Clients[i].get();
    const TypeLoginCrypte vide = TypeLoginCrypte::De(QString());
    c->DemanderIdentification(c->IdentConnexion(), ML_ModeAdministratif, TypeLoginCrypte::De(login),
                              TypeMotDePasseCrypte::De(motDePasse), vide, TypeMotDePasseCrypte::De(QString()));
    return TournerJusqua([&] { return Vus[i]->Reponses > avant; });
  }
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
  TypeClientIP EnregistrementRelais(size_t i) {
    TypeClientIP client;
    EXPECT_TRUE(ServeurRelais->LireClient(Clients[i]->IdentConnexion(), client));
    return client;
  }
  TypeClientIP EnregistrementDonnees(size_t i) {
    TypeClientIP client;
    EXPECT_TRUE(Donnees->LireClient(EnregistrementRelais(i).IdentConnexionServeur, client));
    return client;
  }

  QTemporaryDir FDossier;
  IPtr<IGestionnaireInterlocuteurs> FGestionnaire;
  IPtr<IInterlocuteur> Interlocuteur;
  TPossede<TServeurDonneesTest> Donnees;
  TPossede<TServeurRelaisTest> ServeurRelais;
  TPossede<TKrClientRelais> ClientRelais;
  std::vector<TPossede<TClientDistant>> Clients;
  std::vector<std::unique_ptr<TVuRelais>> Vus;
  QList<QPair<int32_t, int>> DeconnexionsDonnees;
};

}  // namespace

TEST_F(TransfertRelais, UnClientSeLogueAuTraversDuRelaisPuisSonEchoRevient) {
  EXPECT_EQ(ClientRelais->IdentProfilServeur(), ProfilServeurDonnees) << "learnt from the data server's host record";
  EXPECT_EQ(ServeurRelais->IdentProfilServeur(), ProfilServeurDonnees);
  const size_t c = Connecter();
  // Its ident is the relay's, announced to the data server as a child of the relay.
  const TypeClientIP relais = EnregistrementRelais(c);
  EXPECT_TRUE(relais.ConnexionPrete);
  EXPECT_NE(relais.IdentConnexionServeur, 0);
  const TypeClientIP donnees = EnregistrementDonnees(c);
  EXPECT_EQ(donnees.IdentConnexionParent, ClientRelais->IdentConnexion());

  ASSERT_TRUE(Loguer(c, QStringLiteral("marie"), QStringLiteral("s3cret")));
  EXPECT_EQ(Vus[c]->Resultat, LoginOk) << "profile 12 was asked for; the relay asked for its own";
  EXPECT_EQ(EnregistrementDonnees(c).IdentProfilServeur, ProfilServeurDonnees);
  EXPECT_TRUE(EnregistrementDonnees(c).Logue());
  const TypeClientIP logue = EnregistrementRelais(c);
  EXPECT_TRUE(logue.Logue());
  EXPECT_EQ(logue.IdentUtilisateur, 11u);
  // Ciphered between client and relay under the data server's session key.
  ASSERT_EQ(logue.InfosFluxDonnees.Envoi().Mode, MF_Chiffre);
  const QString cle = logue.InfosFluxDonnees.Envoi().CleSession.VersString();
  EXPECT_EQ(cle.size(), 60);
  EXPECT_EQ(Clients[c]->CommunicationTcpClient()->InfosFluxDonnees.Envoi().CleSession.VersString(), cle);
  EXPECT_EQ(EnregistrementDonnees(c).InfosFluxDonnees.Envoi().CleSession.VersString(), cle);
  // The clear part of the answer the client received never held the key.
  ASSERT_EQ(Clients[c]->ReponsesAuthentification.size(), 1u);
  EXPECT_NE(CleClaire(Clients[c]->ReponsesAuthentification[0]), cle);
  EXPECT_EQ(CleClaire(Clients[c]->ReponsesAuthentification[0]).size(), 60);

  EXPECT_EQ(Echo(c, QStringLiteral("bonjour")), QStringLiteral("écho:bonjour"));
  EXPECT_EQ(TOrdreEchoTest::Executees, QStringList{QStringLiteral("bonjour")});
}

TEST_F(TransfertRelais, UnMauvaisMotDePasseNeLivreJamaisLaCleEtEstCompteDansLaListeNoire) {
  const size_t c = Connecter();
  const QString ip = QStringLiteral("127.0.0.1");
  TDateTime delai = 0;
  ASSERT_TRUE(ServeurRelais->BlackListe().AutoriserEvenement(ip, QString(), delai));
  ASSERT_TRUE(Loguer(c, QStringLiteral("marie"), QStringLiteral("faux")));
  EXPECT_EQ(Vus[c]->Resultat, MotDePasseIncorrect);
  ASSERT_EQ(Clients[c]->ReponsesAuthentification.size(), 1u);
  const QByteArray& recue = Clients[c]->ReponsesAuthentification[0];
  EXPECT_EQ(static_cast<uint8_t>(recue[0]), ResultatAuthentificationRefusee);
  // Random text where the data server left its field: 60 characters, never an empty key.
  EXPECT_EQ(CleClaire(recue).size(), 60);
  EXPECT_EQ(EnregistrementRelais(c).InfosFluxDonnees.Envoi().Mode, MF_Clair);
  EXPECT_FALSE(EnregistrementRelais(c).Logue());
  // A failed authentication weighs enough to black-list the address in the relay's list.
  EXPECT_FALSE(ServeurRelais->BlackListe().AutoriserEvenement(ip, QString(), delai));
  EXPECT_EQ(Echo(c, QStringLiteral("refusé")).left(10), QStringLiteral("exception:"));
  EXPECT_TRUE(TOrdreEchoTest::Executees.isEmpty());
}

// The data server scores a client's wrong password against the client's address, which on one
// machine (or behind one NAT address) is the relay's as well: the relay's link stays, the next
// login through it succeeds, and the client's address is refused for the client.
TEST_F(TransfertRelais, UnMauvaisMotDePasseDUnClientNeCoupePasLeLienDuRelais) {
  const size_t c = Connecter();
  ASSERT_TRUE(Loguer(c, QStringLiteral("marie"), QStringLiteral("faux")));
  EXPECT_EQ(Vus[c]->Resultat, MotDePasseIncorrect);
  TDateTime delai = 0;
  EXPECT_FALSE(Donnees->BlackListe().AutoriserEvenement(QStringLiteral("127.0.0.1"), QString(), delai));
  // The relay's own list is the relay's business: cleared, only the data server's judgement counts.
  ServeurRelais->BlackListe().EffacerBlacklist();
  EXPECT_TRUE(ClientRelais->EstTcpActif());
  // (Still refused there, a new client of the address would be sent away at its announcement.)
  Donnees->BlackListe().EffacerBlacklist();
  const size_t d = Connecter();  // announced on the relay's link, which stays
  ASSERT_TRUE(Loguer(d, QStringLiteral("paul"), QStringLiteral("autre")));
  EXPECT_EQ(Vus[d]->Resultat, LoginOk);
  EXPECT_EQ(Echo(d, QStringLiteral("toujours")), QStringLiteral("écho:toujours"));
  EXPECT_TRUE(ClientRelais->EstTcpActif());
}

// The other half: the data server still refuses the client whose password was wrong. Its next
// attempt, and a new client from its address, are disconnected with reason 8 while the relay's
// link stays and the relay's own list holds nothing against the address.
TEST_F(TransfertRelais, UnClientAuMauvaisMotDePasseEstRefuseParLeServeurDeDonneesSansLeRelais) {
  const size_t c = Connecter();
  ASSERT_TRUE(Loguer(c, QStringLiteral("marie"), QStringLiteral("faux")));
  EXPECT_EQ(Vus[c]->Resultat, MotDePasseIncorrect);
  ServeurRelais->BlackListe().EffacerBlacklist();
  const TypeLoginCrypte vide = TypeLoginCrypte::De(QString());
  Clients[c]->DemanderIdentification(Clients[c]->IdentConnexion(), ML_ModeAdministratif,
                                     TypeLoginCrypte::De(QStringLiteral("marie")),
                                     TypeMotDePasseCrypte::De(QStringLiteral("s3cret")), vide,
                                     TypeMotDePasseCrypte::De(QString()));
  ASSERT_TRUE(TournerJusqua([&] { return !Vus[c]->Deconnexions.isEmpty(); }));
  EXPECT_EQ(Vus[c]->Deconnexions[0], MDA_AdresseIpBlacklistee);
  EXPECT_EQ(Vus[c]->Resultat, MotDePasseIncorrect);  // no second answer
  EXPECT_TRUE(ClientRelais->EstTcpActif());

  const size_t d = Connecter();
  Clients[d]->DemanderIdentification(Clients[d]->IdentConnexion(), ML_ModeAdministratif,
                                     TypeLoginCrypte::De(QStringLiteral("paul")),
                                     TypeMotDePasseCrypte::De(QStringLiteral("autre")), vide,
                                     TypeMotDePasseCrypte::De(QString()));
  ASSERT_TRUE(TournerJusqua([&] { return !Vus[d]->Deconnexions.isEmpty(); }));
  EXPECT_EQ(Vus[d]->Deconnexions[0], MDA_AdresseIpBlacklistee);
  EXPECT_EQ(Vus[d]->Reponses, 0);
  EXPECT_TRUE(ClientRelais->EstTcpActif());
  EXPECT_TRUE(ServeurRelais->EstTcpActif());
}

// A host record of the data server addressed to a connection behind the relay is checked like
// the relay's own (a refused version ends the link) and gives the relay client its profile.
TEST_F(TransfertRelais, UnHostPourUnClientEstVerifieEtDonneSonProfilAuClientDuRelais) {
  const size_t c = Connecter();
  const int32_t identServeur = EnregistrementRelais(c).IdentConnexionServeur;
  ASSERT_NE(identServeur, 0);
  QList<uint32_t> profils;
  Clients[c]->SurReceptionHostServeur = [&](TCommunicationIp*, int32_t, const TypeEnvoiHostServeur& h) {
    profils.append(h.IdentProfilServeur);
    return true;
  };
  EXPECT_EQ(ClientRelais->IdentProfilServeur(), ProfilServeurDonnees);
  Donnees->SetIdentProfilServeur(9);
  Donnees->CommunicationTcpServeur()->EnvoyerHostServeur({identServeur, GE_Unique});
  ASSERT_TRUE(TournerJusqua([&] { return !profils.isEmpty(); }));
  EXPECT_EQ(profils, QList<uint32_t>{9u});
  EXPECT_EQ(ClientRelais->IdentProfilServeur(), 9u);

  ClientRelais->OnVerifierVersionServeur = [](const TypeVersion&) { return false; };
  Donnees->CommunicationTcpServeur()->EnvoyerHostServeur({identServeur, GE_Unique});
  ASSERT_TRUE(TournerJusqua([&] { return !ClientRelais->EstTcpActif(); }));
  ASSERT_TRUE(TournerJusqua([&] { return DeconnexionsDonnees.size() == 1; }));
  EXPECT_EQ(DeconnexionsDonnees[0].second, MDA_VersionsIncompatibles);
  // The refused record went no further: the client got nothing more before the relay's server
  // side stopped with its client side (FinDuLienRelais), and its next order comes to nothing.
  EXPECT_NE(Echo(c, QStringLiteral("après")), QStringLiteral("écho:après"));
  EXPECT_EQ(profils.size(), 1);
  EXPECT_EQ(ClientRelais->IdentProfilServeur(), 9u);
  ClientRelais->OnVerifierVersionServeur = {};
}

TEST_F(TransfertRelais, DeuxClientsNeVoientJamaisLesReponsesDeLAutre) {
  const size_t a = Connecter();
  const size_t b = Connecter();
  ASSERT_TRUE(Loguer(a, QStringLiteral("marie"), QStringLiteral("s3cret")));
  ASSERT_TRUE(Loguer(b, QStringLiteral("paul"), QStringLiteral("autre")));
  // Interleaved asynchronous orders: each answer goes back to its own sender, in order.
  std::vector<TPossede<TOrdreEchoTest>> ordres;
  for (int i = 0; i < 20; ++i) {
    const size_t c = i % 2 == 0 ? a : b;
    ordres.emplace_back(Creer<TOrdreEchoTest>(QStringLiteral("%1-%2").arg(c).arg(i), Interlocuteur.get()));
    ordres.back()->SetReponseAttendue(true);
    IPtr<IResultat> resultat;
    Clients[c]->EnvoyerOrdreReseauAsynchrone(ModeEnvoiTcp, {Clients[c]->IdentConnexion(), GE_Unique},
                                             ordres.back().get(), 0, resultat);
  }
  ASSERT_TRUE(TournerJusqua([&] {
    return Clients[a]->NombreOrdresEnAttente() == 0 && Clients[b]->NombreOrdresEnAttente() == 0;
  }));
  QStringList attendus[2];
  for (int i = 0; i < 20; ++i) attendus[i % 2].append(QStringLiteral("écho:%1-%2").arg(i % 2 == 0 ? a : b).arg(i));
  EXPECT_EQ(Clients[a]->Reponses, attendus[0]);
  EXPECT_EQ(Clients[b]->Reponses, attendus[1]);
  EXPECT_EQ(TOrdreEchoTest::Executees.size(), 20);
}

TEST_F(TransfertRelais, UnEnTeteAuNomDeLAutreClientEstRejeteEtCompte) {
  const size_t a = Connecter();
  const size_t b = Connecter();
  ASSERT_TRUE(Loguer(a, QStringLiteral("marie"), QStringLiteral("s3cret")));
  ASSERT_TRUE(Loguer(b, QStringLiteral("paul"), QStringLiteral("autre")));
  QStringList rapports;
  ServeurRelais->CommunicationTcp()->SurMauvaisFormatEchangeDonnees = [&](const sockaddr_in&, const QString&,
                                                                          const QString& r) { rapports << r; };
  TPossede<TOrdreEchoTest> ordre(Creer<TOrdreEchoTest>(QStringLiteral("usurpé"), Interlocuteur.get()));
  ordre->SetReponseAttendue(true);
  const QByteArray requete = ReceptionOrdres::EcrireRequete(ordre.get());
  // A sends a carrier whose header names B.
  Clients[a]->CommunicationTcp()->EnvoyerOrdreReseau({Clients[b]->IdentConnexion(), GE_Unique},
                                                     TypeChaineCourte128::De(QStringLiteral("TOrdreEchoTest")), 0,
                                                     IdInterlocuteurRelais, requete.constData(),
                                                     static_cast<uint32_t>(requete.size()));
  ASSERT_TRUE(TournerJusqua([&] { return !rapports.isEmpty(); }));
  EXPECT_TRUE(rapports[0].contains(QString::number(Clients[b]->IdentConnexion()))) << rapports[0].toStdString();
  TDateTime delai = 0;
  EXPECT_FALSE(ServeurRelais->BlackListe().AutoriserEvenement(QStringLiteral("127.0.0.1"), QString(), delai));
  EXPECT_TRUE(TOrdreEchoTest::Executees.isEmpty());
  EXPECT_EQ(Clients[b]->NombreOrdresEnAttente(), 0u);
  ServeurRelais->CommunicationTcp()->SurMauvaisFormatEchangeDonnees = {};
}

TEST_F(TransfertRelais, SansLienVersLeServeurDeDonneesLOrdreEstReponduParUneException) {
  const size_t c = Connecter();
  ASSERT_TRUE(Loguer(c, QStringLiteral("marie"), QStringLiteral("s3cret")));
  ServeurRelais->ClientServeurLie = nullptr;
  const QString reponse = Echo(c, QStringLiteral("perdu"));
  EXPECT_TRUE(reponse.contains(LoadResString(KrServeur_RS_RetransmissionImpossible))) << reponse.toStdString();
  EXPECT_TRUE(TOrdreEchoTest::Executees.isEmpty());
  ServeurRelais->ClientServeurLie = ClientRelais.get();
}

TEST_F(TransfertRelais, UnClientQuiPartEstAnnonceAuServeurDeDonneesAvecLaRaison1) {
  const size_t c = Connecter();
  const int32_t identServeur = EnregistrementRelais(c).IdentConnexionServeur;
  Clients[c]->Desactiver(MDA_Aucun, TransportTcp, true);
  ASSERT_TRUE(TournerJusqua([&] { return !DeconnexionsDonnees.isEmpty(); }));
  EXPECT_EQ(DeconnexionsDonnees[0].first, identServeur);
  EXPECT_EQ(DeconnexionsDonnees[0].second, MDA_Silencieux);
}

// The relay's client side ends, by a lost link or by itself (a data server whose version it
// refuses, in its own host record or in one for a client behind it): its server side stops the
// same way, each client sent away with reason 4.
struct TFinDuLien {
  const char* Nom;
  std::function<void(TransfertRelais&, size_t aClient)> Provoquer;
};

void PrintTo(const TFinDuLien& aCas, std::ostream* aFlux) { *aFlux << aCas.Nom; }

class FinDuLienRelais : public TransfertRelais, public ::testing::WithParamInterface<TFinDuLien> {};

TEST_P(FinDuLienRelais, CoupeChaqueClientAvecLaRaison4EtArreteLeServeurDuRelais) {
  const size_t a = Connecter();
  const size_t b = Connecter();
  ASSERT_TRUE(Loguer(a, QStringLiteral("marie"), QStringLiteral("s3cret")));
  GetParam().Provoquer(*this, b);
  ASSERT_TRUE(TournerJusqua([&] { return !Vus[a]->Deconnexions.isEmpty() && !Vus[b]->Deconnexions.isEmpty(); }));
  EXPECT_EQ(Vus[a]->Deconnexions[0], MDA_ArretFonctionServeur);
  EXPECT_EQ(Vus[b]->Deconnexions[0], MDA_ArretFonctionServeur);
  EXPECT_FALSE(ClientRelais->EstTcpActif());
  EXPECT_FALSE(ServeurRelais->EstTcpActif());
  ClientRelais->OnVerifierVersionServeur = {};
}

// The data server sends a host record whose version the relay client refuses.
void RefuserVersion(TransfertRelais& t, int32_t aIdentServeur) {
  t.ClientRelais->OnVerifierVersionServeur = [](const TypeVersion&) { return false; };
  t.Donnees->CommunicationTcpServeur()->EnvoyerHostServeur({aIdentServeur, GE_Unique});
}

INSTANTIATE_TEST_SUITE_P(
    TransfertRelais, FinDuLienRelais,
    ::testing::Values(TFinDuLien{"LienPerdu", [](TransfertRelais& t, size_t) { t.Donnees.reset(); }},
                      TFinDuLien{"VersionRefuseeDansSaFiche",
                                 [](TransfertRelais& t, size_t) { RefuserVersion(t, t.ClientRelais->IdentConnexion()); }},
                      TFinDuLien{"VersionRefuseeDansLaFicheDUnClient",
                                 [](TransfertRelais& t, size_t c) {
                                   RefuserVersion(t, t.EnregistrementRelais(c).IdentConnexionServeur);
                                 }}),
    [](const ::testing::TestParamInfo<TFinDuLien>& i) { return std::string(i.param.Nom); });

TEST_F(TransfertRelais, UnAvisDeDepartDuClientFermeSaConnexionEtPrevientLeServeurDeDonnees) {
  const size_t c = Connecter();
  ASSERT_TRUE(Loguer(c, QStringLiteral("marie"), QStringLiteral("s3cret")));
  const int32_t ident = Clients[c]->IdentConnexion();
  const int32_t identServeur = EnregistrementRelais(c).IdentConnexionServeur;
  Clients[c]->EnvoyerDeconnexionTcp({ident, GE_Unique}, MDA_Silencieux);
  ASSERT_TRUE(TournerJusqua([&] {
    TypeClientIP client;
    return !ServeurRelais->LireClient(ident, client) && !DeconnexionsDonnees.isEmpty();
  }));
  EXPECT_EQ(DeconnexionsDonnees[0].first, identServeur);
  EXPECT_EQ(DeconnexionsDonnees[0].second, MDA_Silencieux);
  // Closed without a notice of the relay's own.
  EXPECT_TRUE(Vus[c]->Deconnexions.isEmpty());
}

TEST_F(TransfertRelais, LesEnvoisDuServeurDeDonneesAtteignentLesBonsClients) {
  const size_t a = Connecter();
  const size_t b = Connecter();
  ASSERT_TRUE(Loguer(a, QStringLiteral("marie"), QStringLiteral("s3cret")));
  ASSERT_TRUE(Loguer(b, QStringLiteral("paul"), QStringLiteral("autre")));
  const int32_t identA = EnregistrementRelais(a).IdentConnexionServeur;
  TPossede<TOrdreEchoTest> ordre(Creer<TOrdreEchoTest>(QStringLiteral("poussé"), Interlocuteur.get()));
  const auto pousser = [&](const TypeInfosEchange& aVers, const QString& aTexte) {
    ordre->Texte = aTexte;
    const QByteArray octets = ReceptionOrdres::EcrireRequete(ordre.get());
    Donnees->CommunicationTcp()->EnvoyerOrdreReseau(aVers, TypeChaineCourte128::De(QStringLiteral("TOrdreEchoTest")),
                                                    0, IdInterlocuteurRelais, octets.constData(),
                                                    static_cast<uint32_t>(octets.size()));
  };
  // To one client: only that one runs it (the relay only passes it on).
  pousser({identA, GE_Unique}, QStringLiteral("pour A"));
  ASSERT_TRUE(TournerJusqua([&] { return TOrdreEchoTest::Executees.size() == 1; }));
  EXPECT_EQ(Clients[a]->GenresRecus, QList<int>{GE_Unique});
  EXPECT_TRUE(Clients[b]->GenresRecus.isEmpty());
  // To every logged-in connection: the relay runs it for itself and passes it to both.
  pousser({0, GE_TousLogues}, QStringLiteral("pour tous"));
  ASSERT_TRUE(TournerJusqua([&] { return TOrdreEchoTest::Executees.size() == 4; }));
  EXPECT_EQ(Clients[a]->GenresRecus, (QList<int>{GE_Unique, GE_TousLogues}));
  EXPECT_EQ(Clients[b]->GenresRecus, QList<int>{GE_TousLogues});
  EXPECT_EQ(TOrdreEchoTest::Executees.count(QStringLiteral("pour A")), 1);
  EXPECT_EQ(TOrdreEchoTest::Executees.count(QStringLiteral("pour tous")), 3);

  // A text message and the answer to a user order, for A only.
  Donnees->EnvoyerMessageTexte(identA, QStringLiteral("bonjour A"));
  Donnees->CommunicationTcp()->EnvoyerReponseOrdreUtil(identA, 9, 1234);
  ASSERT_TRUE(TournerJusqua([&] {
    return !Vus[a]->Messages.isEmpty() && Clients[a]->CommunicationTcpClient()->ValeurReponseOrdreUtil == 1234;
  }));
  EXPECT_EQ(Vus[a]->Messages, QStringList{QStringLiteral("bonjour A")});
  EXPECT_EQ(Clients[a]->CommunicationTcpClient()->OctetReponseOrdreUtil, 9);
  EXPECT_TRUE(Vus[b]->Messages.isEmpty());
  EXPECT_EQ(Clients[b]->CommunicationTcpClient()->ValeurReponseOrdreUtil, 0);

  // A message to every session of marie's login: A once, B never.
  Donnees->DiffuserMessage(QStringLiteral("marie"), QStringLiteral("à marie"));
  ASSERT_TRUE(TournerJusqua([&] { return Vus[a]->Messages.size() == 2; }));
  EXPECT_EQ(Vus[a]->Messages.last(), QStringLiteral("à marie"));
  EXPECT_EQ(Echo(a, QStringLiteral("après")), QStringLiteral("écho:après"));  // what came before has arrived
  EXPECT_EQ(Vus[a]->Messages.size(), 2);
  EXPECT_TRUE(Vus[b]->Messages.isEmpty());

  // A long request of the data server, announced to the relay: both its sides hear of it.
  QStringList requetes;
  ClientRelais->TraiterDebutRequete = [&] { requetes << QStringLiteral("client:début"); };
  ServeurRelais->SurDebutRequete = [&] { requetes << QStringLiteral("serveur:début"); };
  ServeurRelais->SurFinRequete = [&] { requetes << QStringLiteral("serveur:fin"); };
  const TypeInfosEchange relais{ClientRelais->IdentConnexion(), GE_Unique};
  Donnees->CommunicationTcp()->EnvoyerOrdre(relais, CM_DEBUT_REQUETE);
  Donnees->CommunicationTcp()->EnvoyerOrdre(relais, CM_FIN_REQUETE);
  ASSERT_TRUE(TournerJusqua([&] { return requetes.size() == 3; }));
  EXPECT_EQ(requetes, (QStringList{QStringLiteral("client:début"), QStringLiteral("serveur:début"),
                                   QStringLiteral("serveur:fin")}));
}

// Every connection of the relay asks for the published base, as the relay itself does on the
// data server: the exclusive-mode announcements are for those.
void DemanderBasePubliee(TKrServeur& aDonnees, TKrServeurRelais& aRelais, int32_t aIdentRelais,
                         const std::vector<int32_t>& aIdentsServeur) {
  aDonnees.AffecterBaseDemandee(aIdentRelais, GBD_BasePubliee, QStringLiteral("publiée"));
  for (const int32_t ident : aIdentsServeur) {
    aDonnees.CommunicationTcpServeur()->ModifierBaseDemandee(ident, GBD_BasePubliee, QStringLiteral("publiée"));
    aRelais.AffecterBaseDemandee(ident, GBD_BasePubliee, QStringLiteral("publiée"));
  }
}

TEST_F(TransfertRelais, LaBaseDemandeeEstRangeeDansLEnregistrementDuBonClient) {
  const size_t a = Connecter();
  const size_t b = Connecter();
  const int32_t identA = EnregistrementRelais(a).IdentConnexionServeur;
  ASSERT_NE(identA, Clients[a]->IdentConnexion()) << "the two idents must differ for the test to mean anything";
  struct TCas {
    int32_t IdentServeur;
    TypeGenreBaseDemandee Genre;
    QString Base;
    TypeGenreBaseDemandee GenreA;  // what A's record holds afterwards
    QString BaseA;
  };
  for (const TCas& c : {TCas{identA, GBD_BasePubliee, QStringLiteral("publiée"), GBD_BasePubliee,
                             QStringLiteral("publiée")},
                        TCas{identA, GBD_BaseAnneePrecedente, QStringLiteral("ancienne"), GBD_BaseAnneePrecedente,
                             QStringLiteral("ancienne")},
                        // Unknown idents change nothing (0 would be the relay itself).
                        TCas{0, GBD_BasePubliee, QStringLiteral("aucune"), GBD_BaseAnneePrecedente,
                             QStringLiteral("ancienne")},
                        TCas{9999, GBD_BasePubliee, QStringLiteral("aucune"), GBD_BaseAnneePrecedente,
                             QStringLiteral("ancienne")}}) {
    ServeurRelais->AffecterBaseDemandee(c.IdentServeur, c.Genre, c.Base);
    EXPECT_EQ(EnregistrementRelais(a).GenreBaseDemandee, c.GenreA) << c.Base.toStdString();
    EXPECT_EQ(EnregistrementRelais(a).StrBaseDemandee, c.BaseA) << c.Base.toStdString();
    EXPECT_EQ(EnregistrementRelais(b).GenreBaseDemandee, GBD_Nul) << c.Base.toStdString();
  }
  // The data server's records are not touched: the relay only keeps what the data server knows.
  EXPECT_EQ(EnregistrementDonnees(a).GenreBaseDemandee, GBD_Nul);
}

TEST_F(TransfertRelais, LeModeExclusifDemandeParUnClientPasseParLeServeurDeDonneesEtRevientTraduit) {
  const size_t a = Connecter();
  const size_t b = Connecter();
  ASSERT_TRUE(Loguer(a, QStringLiteral("marie"), QStringLiteral("s3cret")));
  ASSERT_TRUE(Loguer(b, QStringLiteral("paul"), QStringLiteral("autre")));
  const int32_t localA = Clients[a]->IdentConnexion();
  const int32_t identA = EnregistrementRelais(a).IdentConnexionServeur;
  ASSERT_NE(identA, localA);
  DemanderBasePubliee(*Donnees, *ServeurRelais, ClientRelais->IdentConnexion(),
                      {identA, EnregistrementRelais(b).IdentConnexionServeur});
  TCommunicationTcpClient* tcpA = Clients[a]->CommunicationTcpClient();
  struct TCas {
    const char* Nom;
    std::function<void()> Envoyer;
    QString RecuParLeServeur;
    QString Reponse;
    bool Mode;
  };
  for (const TCas& c : {TCas{"demande", [&] { tcpA->EnvoyerDemandeModeExclusif({localA, GE_Unique}, 1); },
                             QStringLiteral("%1:01").arg(identA), QStringLiteral("dem:01"), true},
                        TCas{"libération", [&] { tcpA->EnvoyerQuitterModeExclusif({localA, GE_Unique}, 7, 9, false); },
                             QStringLiteral("%1:0709").arg(identA), QStringLiteral("lib:00"), false}}) {
    Donnees->Demandes.clear();
    Clients[a]->Exclusif.clear();
    Clients[b]->Exclusif.clear();
    c.Envoyer();
    // The announcement names the requester by its ident on the relay, not on the data server.
    const QString annonce = QStringLiteral("mode:") + QString::fromLatin1(ChargesConnexion::ModeExclusifModifie(
                                                          GenreChangementPropre, c.Mode, false,
                                                          AE_ChangementConnexion, localA)
                                                                                .toHex());
    ASSERT_TRUE(TournerJusqua([&] { return Clients[a]->Exclusif.size() == 2 && Clients[b]->Exclusif.size() == 1; }))
        << c.Nom;
    EXPECT_EQ(Donnees->Demandes, QStringList{c.RecuParLeServeur}) << c.Nom;
    EXPECT_EQ(Clients[a]->Exclusif, (QStringList{c.Reponse, annonce})) << c.Nom;
    EXPECT_EQ(Clients[b]->Exclusif, QStringList{annonce}) << c.Nom;
    EXPECT_EQ(ServeurRelais->CommunicationTcp()->ModeExclusif, c.Mode) << c.Nom;
    EXPECT_EQ(ServeurRelais->CommunicationTcp()->IdentDemandeurModeExclusif, localA) << c.Nom;
  }
}

TEST_F(TransfertRelais, LeVerrouDuServeurDeDonneesEstAppliqueEtAnnonceParLeRelais) {
  const size_t a = Connecter();
  const size_t b = Connecter();
  ASSERT_TRUE(Loguer(a, QStringLiteral("marie"), QStringLiteral("s3cret")));
  ASSERT_TRUE(Loguer(b, QStringLiteral("paul"), QStringLiteral("autre")));
  const int32_t identB = EnregistrementRelais(b).IdentConnexionServeur;
  DemanderBasePubliee(*Donnees, *ServeurRelais, ClientRelais->IdentConnexion(),
                      {EnregistrementRelais(a).IdentConnexionServeur, identB});
  // Locking B locks the data server itself: every connection hears of the server's lock,
  // B alone of its own; the relay keeps both under its own idents.
  struct TCas {
    bool Valeur;
    QStringList RecusParA;
    QStringList RecusParB;
  };
  for (const TCas& c : {TCas{true, {QStringLiteral("verrou:0201")},
                             {QStringLiteral("verrou:0201"), QStringLiteral("verrou:0301")}},
                        TCas{false, {QStringLiteral("verrou:0200")},
                             {QStringLiteral("verrou:0200"), QStringLiteral("verrou:0300")}}}) {
    Clients[a]->Exclusif.clear();
    Clients[b]->Exclusif.clear();
    Donnees->CommunicationTcp()->ChangerVerrouModeExclusif(c.Valeur, GenreChangementConnexion, identB);
    ASSERT_TRUE(TournerJusqua([&] { return Clients[a]->Exclusif.size() == 1 && Clients[b]->Exclusif.size() == 2; }));
    EXPECT_EQ(Clients[a]->Exclusif, c.RecusParA);
    EXPECT_EQ(Clients[b]->Exclusif, c.RecusParB);
    EXPECT_EQ(EnregistrementRelais(b).ModeExclusifVerrouille, c.Valeur);
    EXPECT_FALSE(EnregistrementRelais(a).ModeExclusifVerrouille);
    EXPECT_EQ(ServeurRelais->CommunicationTcp()->ModeExclusifVerrouille, c.Valeur);
  }
}

TEST_F(TransfertRelais, UneDemandeDeModeExclusifDUnClientPasEncoreAccepteNeVaNullePart) {
  const size_t a = Connecter();
  const int32_t localA = Clients[a]->IdentConnexion();
  const int32_t identA = EnregistrementRelais(a).IdentConnexionServeur;
  TCommunicationTcpServeur* tcp = ServeurRelais->CommunicationTcpServeur();
  const auto pret = [&](bool aPret) {
    uint32_t article = 0;
    TypeClientIP client;
    ASSERT_TRUE(tcp->ChercherParIdent(localA, article, client));
    client.ConnexionPrete = aPret;
    ASSERT_TRUE(tcp->TableClientsConnectes()->ModifierArticle(article, client));
  };
  pret(false);
  Clients[a]->CommunicationTcpClient()->EnvoyerDemandeModeExclusif({localA, GE_Unique}, 1);
  ASSERT_TRUE(TournerJusqua([&] { return ServeurRelais->DemandesModeExclusif == 1; }));
  // Accepted now, it asks again: on the one link to the data server, a first request passed on
  // would arrive before this one.
  pret(true);
  Clients[a]->CommunicationTcpClient()->EnvoyerDemandeModeExclusif({localA, GE_Unique}, 2);
  ASSERT_TRUE(TournerJusqua([&] { return !Donnees->Demandes.isEmpty(); }));
  EXPECT_EQ(Donnees->Demandes, QStringList{QStringLiteral("%1:02").arg(identA)});
}

namespace {

class TClientRelaisDerive : public TKrClientRelais {};

}  // namespace

// Each side finds its linked relay side whatever the link's class: the relay's own, a class
// derived from it, another endpoint (none) or no link.
TEST(LienRelais, ChaqueCoteTrouveLAutreSeulementSIlEstUnRelais) {
  TPossede<TKrServeurRelais> serveur(Creer<TKrServeurRelais>());
  TPossede<TServeurRelaisTest> serveurDerive(Creer<TServeurRelaisTest>());
  TPossede<TKrClientRelais> client(Creer<TKrClientRelais>());
  TPossede<TClientRelaisDerive> clientDerive(Creer<TClientRelaisDerive>());
  TPossede<TKrClient> autreClient(Creer<TKrClient>());
  TPossede<TKrServeur> autreServeur(Creer<TKrServeur>());
  const struct {
    TKrClientServeur* Lie;
    TKrClientRelais* Attendu;
  } cotesClient[] = {{client.get(), client.get()}, {clientDerive.get(), clientDerive.get()}, {autreClient.get(), nullptr},
                     {nullptr, nullptr}};
  for (const auto& c : cotesClient) {
    serveur->ClientServeurLie = c.Lie;
    EXPECT_EQ(serveur->ClientRelais(), c.Attendu);
  }
  serveur->ClientServeurLie = nullptr;
  const struct {
    TKrClientServeur* Lie;
    TKrServeurRelais* Attendu;
  } cotesServeur[] = {{serveur.get(), serveur.get()}, {serveurDerive.get(), serveurDerive.get()},
                      {autreServeur.get(), nullptr}, {nullptr, nullptr}};
  for (const auto& c : cotesServeur) {
    client->ClientServeurLie = c.Lie;
    EXPECT_EQ(client->ServeurRelais(), c.Attendu);
  }
  client->ClientServeurLie = nullptr;
}
