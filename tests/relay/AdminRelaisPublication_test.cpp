// The publication service over the server module's real endpoint on 127.0.0.1: stopping it
// disconnects the remote clients with the administrator's cause, starting it clears the flag,
// and a start that leaves no transport active raises.

#include "foundation/kernel/Possession.h"
#include "relay/AdminRelaisPublication.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <functional>
#include <string>
#include <memory>

#include "communication/endpoints/KrClient.h"
#include "support/BoucleEvenements.h"
#include "support/ModuleServeurRelaisEssai.h"

namespace {

// The module set up by the shared helper, its server on an ephemeral TCP port without UDP.
class AdminRelaisPublication : public ::testing::Test, protected TModuleServeurRelaisEssai {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Valide());
    Serveur->SetActivationUDP(false);
    Serveur->SetPortTcpLocal(QStringLiteral("0"));
  }
};

}  // namespace

TEST_F(AdminRelaisPublication, StopDisconnectsTheClientsAndStartClearsTheFlag) {
  EXPECT_FALSE(Publication->GetArreteParAdministrateur());
  Publication->Activer();
  ASSERT_TRUE(Serveur->EstActif());

  std::unique_ptr<TKrClient, TLibere<TKrClient>> client(Creer<TKrClient>());
  client->DefinirAdresseIpServeur(QStringLiteral("127.0.0.1"));
  client->DefinirPortTcpServeur(QString::number(Serveur->CommunicationTcpServeur()->PortEcoute()));
  int cause = -1;
  client->DeconnexionApplicatif = [&](TKrClientServeur*, int32_t, uint8_t c, double) { cause = c; };
  ASSERT_TRUE(client->Activer(TransportTcp));
  ASSERT_TRUE(TournerJusqua([&] { return client->IdentConnexion() != 0; }));

  Publication->Desactiver();
  EXPECT_TRUE(Publication->GetArreteParAdministrateur());
  EXPECT_FALSE(Serveur->EstActif());
  ASSERT_TRUE(TournerJusqua([&] { return cause >= 0; }));
  EXPECT_EQ(cause, MDA_DeconnexionParAdministrateur);

  Publication->Activer();
  EXPECT_FALSE(Publication->GetArreteParAdministrateur());
  EXPECT_TRUE(Serveur->EstActif());
  client.reset();
}

// A start that leaves no transport active raises, the flag cleared: refused by a subscriber of
// the endpoint, or its port held by another program (the endpoint's own message then, naming
// who holds the port).
TEST_F(AdminRelaisPublication, AFailedStartRaisesWithTheFlagCleared) {
  QTcpServer occupant;
  ASSERT_TRUE(occupant.listen(QHostAddress::LocalHost, 0));
  struct Cas {
    const char* Nom;
    std::function<void()> Preparer;
    std::string Message;
  };
  const Cas cas[] = {
      {"refusee", [&] { Serveur->SurRequeteActivationTcp = [](TKrClientServeur*) { return false; }; },
       "Impossible d'activer le relais. Vérifiez vos paramètres de connexion."},
      {"port occupe", [&] { Publication->SetPortTcp(QString::number(occupant.serverPort())); },
       "Impossible d'activer l'application sur le port TCP " + std::to_string(occupant.serverPort())},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.Nom);
    Publication->Desactiver();
    ASSERT_TRUE(Publication->GetArreteParAdministrateur());
    c.Preparer();
    std::string message;
    try {
      Publication->Activer();
    } catch (const Exception& e) {
      message = e.Message().toStdString();
    }
    EXPECT_EQ(message.substr(0, c.Message.size()), c.Message);
    EXPECT_FALSE(Publication->GetArreteParAdministrateur());
    EXPECT_FALSE(Serveur->EstActif());
    Serveur->SurRequeteActivationTcp = nullptr;
  }
}

TEST_F(AdminRelaisPublication, ARefusedStopLeavesTheRelayInService) {
  Publication->Activer();
  const int cle = 0;
  Serveur->PublisherServeur().Abonner(
      TPublisherServeur::EvenementServeur(ES_QueryDesactivation),
      TypeCallbackNotification::Fonction(&cle, [](TPublisher*, const QStringList&, void* a) {
        *static_cast<uint8_t*>(a) = 0;
      }));
  Publication->Desactiver();
  EXPECT_TRUE(Serveur->EstActif());
  EXPECT_FALSE(Publication->GetArreteParAdministrateur()) << "the relay was not stopped";
}

TEST_F(AdminRelaisPublication, PortsActivationAndSavingGoToTheEndpoint) {
  Publication->SetActivationUDP(true);
  EXPECT_TRUE(Serveur->GetActivationUDP());
  Publication->SetPortUdp(QStringLiteral("6000"));
  Publication->SetPortTcp(QStringLiteral("5000"));
  EXPECT_EQ(Serveur->GetPortUdpLocal(), QStringLiteral("6000"));
  EXPECT_EQ(Publication->GetPortTcp(), QStringLiteral("5000"));
  EXPECT_TRUE(Publication->EnregistrerParametres());
  Publication->RestaurerPorts();
  EXPECT_EQ(Publication->GetPortUdp(), QStringLiteral("55100"));
  EXPECT_EQ(Publication->GetPortTcp(), QStringLiteral("49400"));

  // What was saved comes back in the next module.
  Fermer();
  Ouvrir();
  EXPECT_EQ(Serveur->GetPortUdpLocal(), QStringLiteral("6000"));
  EXPECT_EQ(Serveur->GetPortTcpLocal(), QStringLiteral("5000"));
  EXPECT_TRUE(Serveur->GetActivationUDP());
}
