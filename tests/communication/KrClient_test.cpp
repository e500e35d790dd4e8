// The client endpoint's own behaviour against a server endpoint over 127.0.0.1: the automatic
// TCP connection after a presence answer, the host record it sends, and the fetch of the user
// base after a login.
#include "communication/endpoints/KrClient.h"

#include <gtest/gtest.h>

#include <functional>

#include <vector>

#include "communication/transport/CommunicationTcpServeur.h"
#include "communication/endpoints/I_RecuperationBaseUtilisateurs.h"
#include "communication/endpoints/KrServeur.h"
#include "communication/security/XiConnexions.h"
#include "foundation/kernel/DictionnaireExtensions.h"
#include "foundation/net/Type_CommIp.h"
#include "support/BoucleEvenements.h"
#include "support/ExtremitesReseau.h"
#include "support/HorlogeManuelle.h"

namespace {

// A provider of the user-base fetch that notes its calls.
class TRecuperationFacticeClient : public TObjetInterfacable, public virtual IRecuperationBaseUtilisateurs {
 public:
  TRecuperationFacticeClient() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IRecuperationBaseUtilisateurs)
  bool RecupererBaseUtilisateurs(bool aRecreer) override {
    Appels.push_back(aRecreer);
    if (Pendant) Pendant();
    return !Pendant;
  }
  std::vector<bool> Appels;
  std::function<void()> Pendant;  // runs while the fetch "waits"
};

TCompteLogin Compte(const QString& aLogin, const QString& aMotDePasse, uint32_t aIdent) {
  TCompteLogin compte;
  compte.Login = TypeLoginCrypte::De(aLogin);
  compte.MotDePasse = TypeMotDePasseCrypte::De(aMotDePasse);
  compte.IdentUtilisateur = aIdent;
  return compte;
}

}  // namespace

TEST(ClientPresence, LaPremiereReponseDePresenceConnecteLeClientEnTcpEtArreteUdp) {
  // 08:00:07: the first request does not fall in the presence limiter's initial second.
  THorlogeManuelleInstallee horloge{QDateTime(QDate(2026, 3, 5), QTime(8, 0, 7))};
  TEnvironnementExtremites environnement;
  TPossede<TKrServeur> serveur(Creer<TKrServeur>());
  serveur->DefinirNomApplication(QStringLiteral("VELIMAR"));
  serveur->CommunicationTcp()->AdresseLocale = QStringLiteral("127.0.0.1");
  serveur->CommunicationUdp()->AdresseLocale = QStringLiteral("127.0.0.1");
  serveur->CommunicationUdp()->AdresseDiffusion = QStringLiteral("127.0.0.1");
  std::vector<TypeEnvoiHostClient> hostsRecus;
  serveur->SurReceptionHostClient = [&](TCommunicationIp*, int32_t, const TypeEnvoiHostClient& h) {
    hostsRecus.push_back(h);
  };
  serveur->SetIdentProfilServeur(3);
  serveur->RemplirHost = [](TCommunicationIp*, int32_t, TypeEnvoiHostServeur& h) {
    h.NomFichier.DepuisString(QStringLiteral("Lycée.dat"));
    h.VersionBase.NomApplication.DepuisString(QStringLiteral("effacé"));
  };
  int clientsPresents = 0;
  serveur->SurChangementClientsPresents = [&] { ++clientsPresents; };
  ASSERT_TRUE(serveur->Activer());
  ASSERT_TRUE(serveur->EstUdpActif());

  for (const bool automatique : {false, true}) {
    TPossede<TKrClient> client(Creer<TKrClient>());
    client->DefinirNomApplication(QStringLiteral("VELIMAR"));
    client->ConnexionTcpAutomatique = automatique;
    client->CommunicationUdp()->AdresseLocale = QStringLiteral("127.0.0.1");
    client->CommunicationUdp()->AdresseDiffusion = QStringLiteral("127.0.0.1");
    client->DefinirPortUdpServeur(QString::number(serveur->CommunicationUdpServeur()->PortLie()));
    int hostsUdp = 0;
    int hostsTcp = 0;
    TKrClient* c = client.get();
    TypeEnvoiHostServeur dernier{};
    client->SurReceptionHostServeur = [&, c](TCommunicationIp* s, int32_t, const TypeEnvoiHostServeur& h) {
      ++(s == c->CommunicationUdp() ? hostsUdp : hostsTcp);
      dernier = h;
      return true;
    };
    int changements = 0;
    client->SurChangementServeursPresents = [&](TKrClient*) { ++changements; };
    ASSERT_TRUE(client->Activer(TransportUdp));
    if (!automatique) {
      // Without the automatic connection the host record goes to the event and UDP stays.
      ASSERT_TRUE(TournerJusqua([&] { return hostsUdp == 1; }));
      EXPECT_TRUE(client->EstUdpActif());
      EXPECT_FALSE(client->EstTcpActif());
      EXPECT_GT(changements, 0);
      EXPECT_GT(clientsPresents, 0);
      continue;
    }
    ASSERT_TRUE(TournerJusqua([&] { return client->IdentConnexion() != 0 && hostsTcp == 1; }));
    // The presence answer connected the client instead of reaching the event; the server's
    // record over TCP reaches it.
    EXPECT_EQ(hostsUdp, 0);
    EXPECT_EQ(dernier.NomFichier.VersString(), QStringLiteral("Lycée.dat"));
    EXPECT_EQ(dernier.PortTCP, serveur->CommunicationTcpServeur()->PortEcoute());
    EXPECT_EQ(dernier.IdentProfilServeur, 3u);
    EXPECT_TRUE(dernier.VersionBase.NomApplication.VersString().isEmpty());
    EXPECT_FALSE(client->EstUdpActif());
    EXPECT_TRUE(client->ConnecteEnTcp());
    EXPECT_EQ(client->AdresseIpServeur(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(client->PortTcpServeur(), QString::number(serveur->CommunicationTcpServeur()->PortEcoute()));
    // The host record the client sent over TCP: its kind of process and the host name.
    ASSERT_TRUE(TournerJusqua([&] { return !hostsRecus.empty(); }));
    EXPECT_EQ(hostsRecus.back().Genre, GP_Client);
    EXPECT_EQ(hostsRecus.back().Host.VersString(), NomHoteLocal().left(31));
  }
  // The server outlives the counters its handlers write to: its closing notifies once more.
  serveur->SurChangementClientsPresents = {};
  serveur->SurReceptionHostClient = {};
}

// A granted login fetches the data server's profiles into a base made anew, then its whole
// user base merged into it; a refused one fetches nothing.
TEST(ClientLogin, UnLoginReussiRecupereLesProfilsPuisToutLaBaseUtilisateurs) {
  TEnvironnementExtremites environnement;
  const IPtr<TRecuperationFacticeClient> recuperation(Creer<TRecuperationFacticeClient>());
  TSingletonDictionnaireExtensions::AjouterExtension(IRecuperationBaseUtilisateurs::IID,
                                                     IPtr<IRecuperationBaseUtilisateurs>(recuperation.get()));
  TPossede<TKrServeurComptes> serveur = CreerServeurBouclage();
  serveur->ComptesLogin = [] { return std::vector<TCompteLogin>{Compte(QStringLiteral("marie"), QStringLiteral("s3cret"), 11)}; };
  struct TCas {
    QString MotDePasse;
    TypeResultatReponseLogin Resultat;
    std::vector<bool> Appels;
  };
  for (const TCas& cas : {TCas{QStringLiteral("faux"), MotDePasseIncorrect, {}},
                          TCas{QStringLiteral("s3cret"), LoginOk, {true, false}}}) {
    recuperation->Appels.clear();
    serveur->BlackListe().EffacerBlacklist();
    TPossede<TKrClient> client(Creer<TKrClient>());
    ASSERT_TRUE(ConnecterClient(*client, *serveur));
    TypeResultatReponseLogin resultat = ConnexionRefusee;
    ASSERT_TRUE(LoguerClient(*client, QStringLiteral("marie"), cas.MotDePasse, resultat));
    EXPECT_EQ(resultat, cas.Resultat);
    EXPECT_EQ(recuperation->Appels, cas.Appels);
  }
  TSingletonDictionnaireExtensions::SupprimerExtension(IRecuperationBaseUtilisateurs::IID);
}

// The owner gives up on a fetch that waits too long and deactivates the client: the connection
// keeps its ident until the next activation, yet the login must not be reported.
TEST(ClientLogin, UnLoginDontLaRecuperationEstAbandonneeNEstPasSignale) {
  TEnvironnementExtremites environnement;
  const IPtr<TRecuperationFacticeClient> recuperation(Creer<TRecuperationFacticeClient>());
  TSingletonDictionnaireExtensions::AjouterExtension(IRecuperationBaseUtilisateurs::IID,
                                                     IPtr<IRecuperationBaseUtilisateurs>(recuperation.get()));
  TPossede<TKrServeurComptes> serveur = CreerServeurBouclage();
  serveur->ComptesLogin = [] { return std::vector<TCompteLogin>{Compte(QStringLiteral("marie"), QStringLiteral("s3cret"), 11)}; };
  TPossede<TKrClient> client(Creer<TKrClient>());
  ASSERT_TRUE(ConnecterClient(*client, *serveur));
  recuperation->Pendant = [&] { client->Desactiver(MDA_Silencieux, 0, true); };
  bool signale = false;
  client->SurReponseLogin = [&](int32_t, uint8_t, uint32_t, uint32_t, TypeStatutConnection, TypeResultatReponseLogin) {
    signale = true;
  };
  const TypeLoginCrypte vide = TypeLoginCrypte::De(QString());
  client->DemanderIdentification(client->IdentConnexion(), ML_ModeAdministratif, TypeLoginCrypte::De(QStringLiteral("marie")),
                                 TypeMotDePasseCrypte::De(QStringLiteral("s3cret")), vide,
                                 TypeMotDePasseCrypte::De(QString()));
  // The report would follow the fetch in the same call.
  ASSERT_TRUE(TournerJusqua([&] { return !recuperation->Appels.empty(); }));
  EXPECT_FALSE(signale);
  // Nothing is fetched after an abandoned fetch.
  EXPECT_EQ(recuperation->Appels, std::vector<bool>{true});
  EXPECT_FALSE(client->ConnecteEnTcp());
  TSingletonDictionnaireExtensions::SupprimerExtension(IRecuperationBaseUtilisateurs::IID);
}
