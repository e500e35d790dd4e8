// The relay's client module: its endpoint's settings, the pending messages of socket errors,
// login refusals and disconnection orders, the filters on connection idents, the host records
// it fills for the relay's own remote clients, and the users of the user base's client.

#include "relay/ModuleClientRelais.h"

#include <limits>

#include "communication/transport/CommunicationTcpClient.h"
#include "tests/relay/EnvironnementClientRelais.h"

namespace relaistest {
namespace {

// Adds no members of its own; it gives the suite its name. The module, the connection settings,
// the captured boxes, the journal and the local server used below all come from
// EnvironnementClientRelais.
class ModuleClientRelais : public EnvironnementClientRelais {};

// Reads the settings as the environment leaves them, before any connection attempt, so the values
// come from the module's setup and not from a data server.
TEST_F(ModuleClientRelais, TheEndpointIsSetUpForTheDataServer) {
  TKrClient& c = Module->Client();
  EXPECT_EQ(c.GenreApplication(), GP_Relais);
  EXPECT_EQ(c.NomApplication().VersString(), "VELIMAR");
  EXPECT_EQ(c.PortTcpServeur(), "49300");
  EXPECT_EQ(c.PortTcpServeurInitial(), "49300");
  EXPECT_TRUE(c.KeepSocketTcpAlive());
  EXPECT_EQ(c.AdresseIpServeur(), "127.0.0.1");
  EXPECT_FALSE(c.ConnexionTcpAutomatique);
  // 0.0 is the value before any suspension order. Once an order is taken, the field holds a
  // date-time in days, as the suspension tests below show.
  EXPECT_EQ(Module->GetFinSuspension(), 0.0);
  EXPECT_FALSE(Module->MiseAJourEnCours());
  // The module's endpoint is already registered as the primary client here, but GetClient() hands
  // a client out once it is connected. The two answers therefore differ at this point.
  EXPECT_EQ(ClientBaseUtilisateur::ClientPrimaire(), &c);
  EXPECT_EQ(ClientBaseUtilisateur::GetClient(), nullptr) << "not connected";
  EXPECT_EQ(Module->GetClient(), &c);
  EXPECT_EQ(Module->GetModule(), Module.get());
}

// Plays one login answer per row from state 8. An accepted login moves the machine to 9; the
// refusals send it back to 5, with or without a box.
TEST_F(ModuleClientRelais, LoginAnswers) {
  struct Cas {
    TypeResultatReponseLogin resultat;
    int etat;
    const char* titre;
    const char* texte;  // empty: no box
  };
  // A wrong password and an unknown login expect the same title and text, so the box does not tell
  // which of the two was wrong. UtilisateurDejaLogue goes back to state 5 with no box at all.
  const Cas cas[] = {
      {LoginOk, 9, "", ""},
      {MotDePasseIncorrect, 5, "Accès à la base impossible !",
       "Votre identifiant ou votre mot de passe est incorrect.\r\nVeuillez recommencer."},
      {LoginInconnu, 5, "Accès à la base impossible !",
       "Votre identifiant ou votre mot de passe est incorrect.\r\nVeuillez recommencer."},
      {ConnexionInternetInterdite, 5, "", "Vous n'êtes pas autorisé à vous connecter en modification par Internet !"},
      {ConnexionRefusee, 5, "", "Vous n'avez pas l'autorisation de vous connecter dans ce mode ! "},
      {UtilisateurDejaLogue, 5, "", ""},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(static_cast<int>(c.resultat));
    // The captured boxes accumulate, so without this the second refusal would find two of them and
    // fail the size check.
    Boites().clear();
    // The previous row left the machine at 9 or 5. Without going back to 8, a row expecting 5
    // could pass even if the handler did nothing.
    Personnalisation->SetEtat(8);
    Module->ClientSurReponseLogin(0, 0, 0, 0, NonAutorise, c.resultat);
    EXPECT_EQ(Personnalisation->GetEtat(), c.etat);
    if (*c.texte) {
      ASSERT_EQ(Boites().size(), 1u);
      EXPECT_EQ(Boites()[0].Titre, c.titre);
      EXPECT_EQ(Boites()[0].Texte, c.texte);
      EXPECT_EQ(Boites()[0].Genre, GB_Information);
      EXPECT_EQ(Boites()[0].Delai, 0u) << "interactively the box waits for the user";
    } else {
      EXPECT_TRUE(Boites().empty());
    }
  }
  // Checked after the loop, so it covers all six answers together.
  EXPECT_TRUE(Journaux->Entrees.empty()) << "interactively nothing is journalled";
}

// Each row feeds one socket error to the handler and reads the title and text it leaves pending.
// Nothing is shown during the loop: a later error simply replaces the message of the one before
// it.
TEST_F(ModuleClientRelais, SocketErrorsPrepareThePendingMessage) {
  struct Cas {
    TErrorEvent evenement;
    // Whether a reconnection period is running when the error arrives. In this table it is set for
    // one of the two eeConnect rows, where it replaces the error text with a waiting message.
    bool periode;
    const char* titre;
    const char* texte;
  };
  // Common tail of the "Le serveur n'est plus accessible" texts, appended in the loop rather than
  // repeated in the rows.
  const QString verifier = "\r\nVérifiez :\r\n- le fonctionnement du réseau\r\n- le fonctionnement du serveur";
  const Cas cas[] = {
      {TErrorEvent::eeConnect, false, "Connexion impossible",
       "Le serveur est introuvable (erreur n° 10061).\r\nVérifiez :\r\n- les paramètres de connexion\r\n"
       "- l'état du serveur\r\n- la configuration du  réseau"},
      {TErrorEvent::eeConnect, true, "Reconnexion automatique au serveur", "Le serveur n'est pas encore accessible"},
      {TErrorEvent::eeLookup, false, "Connexion impossible",
       "Adresse de connexion inconnue (erreur n° 10061).\r\nVérifiez :\r\n- les paramètres saisis."},
      {TErrorEvent::eeSend, false, "Connexion interrompue", "Le serveur n'est plus accessible (erreur n° 10061)."},
      {TErrorEvent::eeReceive, false, "Connexion interrompue", "Le serveur n'est plus accessible (erreur n° 10061)."},
      {TErrorEvent::eeDisconnect, false, "Connexion interrompue", "Le serveur n'est plus accessible (erreur n° 10061)."},
      {TErrorEvent::eeGeneral, false, "Erreur réseau", "Le serveur n'est plus accessible (erreur n° 10061)."},
      {TErrorEvent::eeAccept, false, "Erreur réseau", "Le serveur n'est plus accessible (erreur n° 10061)."},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(static_cast<int>(c.evenement));
    Connexion->SetConnecte(c.periode);
    // Set again for each row, because the handler zeroes it through the reference and the expected
    // texts quote 10061.
    int32_t code = 10061;
    Module->ClientSurErreurSocketTcp(Module->Client().CommunicationTcp(), nullptr, c.evenement, code);
    EXPECT_EQ(code, 0) << "handled";
    EXPECT_EQ(Module->TitreEnAttente(), c.titre);
    QString attendu = c.texte;
    // The prefix picks the rows that need the tail: eeSend matches it, while "Le serveur n'est pas
    // encore accessible" and "Le serveur est introuvable" do not and are compared as written.
    if (attendu.startsWith("Le serveur n'est plus")) attendu += verifier;
    EXPECT_EQ(Module->TexteEnAttente(), attendu);
  }
  // Shown at the next pass through state 0, once: during a period the box closes itself.
  Boites().clear();
  // Called twice on purpose: the first call shows the message and empties it, so the second must
  // find nothing and add no box.
  Module->AfficherMessageEnAttente();
  Module->AfficherMessageEnAttente();
  ASSERT_EQ(Boites().size(), 1u);
  // The title is that of the last row, eeAccept. That row ran outside a period, hence the delay of
  // 0 below.
  EXPECT_EQ(Boites()[0].Titre, "Erreur réseau");
  EXPECT_EQ(Boites()[0].Genre, GB_InformationOk);
  EXPECT_EQ(Boites()[0].Delai, 0u);
  EXPECT_TRUE(Module->TexteEnAttente().isEmpty());
  EXPECT_TRUE(Module->TitreEnAttente().isEmpty());
}

// A data server that is not there: the connection fails, the machine starts over and shows why.
TEST_F(ModuleClientRelais, AConnectErrorEndsTheAttemptAndIsShownAtTheStart) {
  // Address and port must be in place before the machine enters state 2, from where the attempt
  // starts. The port has to be one that refuses the connection.
  Connexion->SetAdresse("127.0.0.1");
  Connexion->SetPort(PortFerme());
  Personnalisation->SetEtat(2);
  EXPECT_TRUE(Tour());
  // The failure comes back through the event loop, so the test waits for the return to state 0
  // instead of expecting it after one pass.
  ASSERT_TRUE(TournerJusqua([&] { return Personnalisation->GetEtat() == 0; }));
  EXPECT_EQ(Module->TitreEnAttente(), "Connexion impossible");
  EXPECT_TRUE(Module->TexteEnAttente().startsWith("Le serveur est introuvable (erreur n° ")) << Module->TexteEnAttente().toStdString();
  // The error number depends on the platform, so just the prefix is fixed. The closing parenthesis
  // makes this check reject exactly the number 0, which would mean that the real code had been
  // lost.
  EXPECT_FALSE(Module->TexteEnAttente().startsWith("Le serveur est introuvable (erreur n° 0)"));
  // This pass runs state 0, which shows the pending message; until then it was merely stored.
  EXPECT_TRUE(Tour());
  ASSERT_EQ(Boites().size(), 1u);
  EXPECT_EQ(Boites()[0].Titre, "Connexion impossible");
  EXPECT_EQ(Boites()[0].Delai, 0u);
}

// Plays each cause on top of an earlier socket error, to see which causes write their own title
// and which keep the one already pending.
TEST_F(ModuleClientRelais, DisconnectionOrders) {
  struct Cas {
    uint8_t cause;
    const char* titre;  // nullptr: not changed
    const char* texte;
  };
  const Cas cas[] = {
      {MDA_DeconnexionParAdministrateur, nullptr, "Votre connexion a été interrompue par l'administrateur système"},
      {MDA_ArretFonctionServeur, nullptr, "Votre connexion a été interrompue par l'administrateur système"},
      {MDA_AdresseIpInterdite, "Accès à la base interdit !",
       "La connexion à la base n'est pas autorisée à partir de ce poste. Son adresse IP est interdite."},
      {MDA_AdresseIpInterditeACeTypeDeClient, nullptr,
       "Vous n'êtes pas autorisé à lancer Relais VELIMAR depuis cette machine."},
      {MDA_AdresseIpBlacklistee, "Accès à la base suspendu !",
       "Vous avez dépassé le nombre de mauvaises identifications autorisées.\r\nVotre accès à la base est "
       "momentanément suspendu.\r\nVeuillez patienter avant de vous reconnecter."},
      {MDA_Silencieux, nullptr, ""},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(static_cast<int>(c.cause));
    Module->AfficherMessageEnAttente();  // empties it
    Boites().clear();
    int32_t code = 1;
    // Leaves the title of a general socket error pending. A row with a null title must still show
    // that title afterwards; with an empty one, "unchanged" and "cleared" would look alike.
    Module->ClientSurErreurSocketTcp(Module->Client().CommunicationTcp(), nullptr, TErrorEvent::eeGeneral, code);
    const QString titreErreur = Module->TitreEnAttente();
    // The module has made no connection here, and an order carrying ident 0 is acted on. The
    // length is in days: 10.0 / 1440 is ten minutes.
    Module->ClientDeconnexionApplicatif(&Module->Client(), 0, c.cause, 10.0 / 1440);
    // MDA_Silencieux has no text to compare; for that row the check is that the title of the
    // socket error is still there.
    if (*c.texte) {
      EXPECT_EQ(Module->TexteEnAttente(), c.texte);
    }
    EXPECT_EQ(Module->TitreEnAttente(), c.titre ? QString(c.titre) : titreErreur);
  }
  // The suspension: now plus the parameter.
  EXPECT_DOUBLE_EQ(Module->GetFinSuspension(), MaintenantDateTime() + 10.0 / 1440);
  // None of these causes touches the relay's own server; the restart cause, tested below, does.
  EXPECT_TRUE(ServeurLocal->Appels.isEmpty());
}

// The suspension's length comes from the wire: a day at most; NaN, an infinity or a negative
// length is no suspension at all.
TEST_F(ModuleClientRelais, ASuspensionFromTheWireIsBounded) {
  // NaN compares false with everything, so bounds written as plain comparisons can let it through.
  // That is why it has a row of its own beside the infinities.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infini = std::numeric_limits<double>::infinity();
  const struct {
    double parametre;
    double jours;
  } cas[] = {{10.0 / 1440, 10.0 / 1440}, {1.0, 1.0}, {1.5, 1.0}, {1e300, 1.0}, {infini, 1.0},
             {nan, 0.0},                 {-infini, 0.0}, {-2.0, 0.0}, {0.0, 0.0}};
  // The rows run on one module, and those expecting 0.0 come after rows that set a day. A rejected
  // length must therefore move the end back to now; leaving the previous end in place would fail.
  for (const auto& c : cas) {
    SCOPED_TRACE(c.parametre);
    Module->ClientDeconnexionApplicatif(&Module->Client(), 0, MDA_AdresseIpBlacklistee, c.parametre);
    // EXPECT_DOUBLE_EQ allows a few units in the last place, far below a millisecond for a
    // present-day date. The check relies on MaintenantDateTime() giving the same instant here as
    // in the handler.
    EXPECT_DOUBLE_EQ(Module->GetFinSuspension(), MaintenantDateTime() + c.jours);
  }
}

// Needs a real connection, because the filter compares the order's ident with the one the data
// server gave this client.
TEST_F(ModuleClientRelais, ADisconnectionOrderForAnotherConnectionChangesNothing) {
  DemarrerServeurDonnees();
  Personnalisation->SetEtat(2);
  ASSERT_TRUE(AvancerJusqua(11));
  const int32_t propre = Module->Client().IdentConnexion();
  // A zero ident would make the test meaningless, since 0 is also what the tests without a
  // connection pass.
  ASSERT_NE(propre, 0);
  // The first order would set a title, a text and a suspension; the second would open a
  // reconnection period and stop the local server. The checks below look for each of these traces.
  Module->ClientDeconnexionApplicatif(&Module->Client(), propre + 1, MDA_AdresseIpBlacklistee, 1.0);
  Module->ClientDeconnexionApplicatif(&Module->Client(), propre + 1, MDA_DeconnexionParAdministrateurAvantRedemarrage, 0);
  EXPECT_TRUE(Module->TexteEnAttente().isEmpty());
  EXPECT_EQ(Module->GetFinSuspension(), 0.0);
  // False although the link is up: this flag tells of a reconnection period, not of the state of
  // the socket.
  EXPECT_FALSE(Connexion->GetConnecte());
  EXPECT_TRUE(ServeurLocal->Appels.isEmpty());
  // Its own ident does.
  Module->ClientDeconnexionApplicatif(&Module->Client(), propre, MDA_AdresseIpBlacklistee, 1.0);
  EXPECT_EQ(Module->TitreEnAttente(), "Accès à la base suspendu !");
}

// The restart announced by the data server: a reconnection period interactively, none as a
// service; the remote clients are told the same cause; a publication the administrator stopped
// stays stopped after the reconnection.
TEST_F(ModuleClientRelais, RestartOfTheDataServer) {
  struct Cas {
    bool service;
    bool arreteParAdministrateur;
    bool connecte;
    bool publier;
  };
  // The third row shows that the service rule comes first: no period is opened, so the publication
  // flag stays true even though the administrator had stopped the publication. In the second row
  // the same stop clears it.
  for (const Cas& c : {Cas{false, false, true, true}, Cas{false, true, true, false}, Cas{true, true, false, true}}) {
    SCOPED_TRACE(std::to_string(c.service) + std::to_string(c.arreteParAdministrateur));
    Service = c.service;
    Publication->ArreteParAdministrateur = c.arreteParAdministrateur;
    // Starting values chosen against the expected changes: no period yet, and publication wanted.
    // The rows share one module, so the previous result has to be undone as well.
    Connexion->SetConnecte(false);
    Connexion->SetPublierApresLogin(true);
    ServeurLocal->Appels.clear();
    Module->ClientDeconnexionApplicatif(&Module->Client(), 0, MDA_DeconnexionParAdministrateurAvantRedemarrage, 0);
    EXPECT_EQ(Module->TexteEnAttente(),
              "Votre connexion a été interrompue par l'administrateur système avant remise en service.");
    EXPECT_EQ(Connexion->GetConnecte(), c.connecte);
    EXPECT_EQ(Connexion->GetPublierApresLogin(), c.publier);
    // The fake server records calls as text. The whole list is compared, so a second deactivation
    // would fail as well as a wrong cause.
    EXPECT_EQ(ServeurLocal->Appels,
              QStringList{QString("Desactiver(%1,0,1)").arg(MDA_DeconnexionParAdministrateurAvantRedemarrage)});
  }
}

// As a service every message closes itself after 5 s and is journalled; refusals and
// suspensions in "Sécurité".
TEST_F(ModuleClientRelais, AsAServiceMessagesCloseThemselvesAndAreJournalled) {
  Service = true;
  Module->ClientDeconnexionApplicatif(&Module->Client(), 0, MDA_AdresseIpInterdite, 0);
  // Just one message can be pending, so this one must be shown before the socket error below
  // prepares the next.
  Module->AfficherMessageEnAttente();
  int32_t code = 7;
  Module->ClientSurErreurSocketTcp(Module->Client().CommunicationTcp(), nullptr, TErrorEvent::eeReceive, code);
  Module->AfficherMessageEnAttente();
  Personnalisation->SetEtat(8);
  // A login refusal shows its box at once, with no call to AfficherMessageEnAttente(); this is the
  // third box counted below.
  Module->ClientSurReponseLogin(0, 0, 0, 0, NonAutorise, ConnexionRefusee);
  ASSERT_EQ(Boites().size(), 3u);
  for (const TBoite& b : Boites()) EXPECT_EQ(b.Delai, 5000u) << b.Texte.toStdString();
  // Entries follow the order of events: the forbidden address, the network error, the login
  // refusal. The network error alone goes under "Base".
  ASSERT_EQ(Journaux->Entrees.size(), 3u);
  EXPECT_EQ(Journaux->Entrees[0].Categorie, "Sécurité");
  EXPECT_EQ(Journaux->Entrees[0].Titre, "Accès à la base interdit !");
  EXPECT_EQ(Journaux->Entrees[1].Categorie, "Base");
  EXPECT_EQ(Journaux->Entrees[1].Titre, "Connexion interrompue");
  EXPECT_EQ(Journaux->Entrees[2].Categorie, "Sécurité");
}

TEST_F(ModuleClientRelais, AHostRecordForAnotherConnectionChangesNothing) {
  TypeEnvoiHostServeur host{};
  host.NomFichier = TypeChaineCourte50Ansi::De("Autre.vel");
  host.IdentifiantBase = TypeChaineCourte40Ansi::De("AUTRE");
  // An accepted record moves the machine from 4 to 5, so a state still at 4 shows that the record
  // was ignored.
  Personnalisation->SetEtat(4);
  // Another ident on the TCP transport, and the UDP transport (presence), are not the data
  // server's answer to this connection.
  EXPECT_TRUE(Module->ClientSurReceptionHostServeur(Module->Client().CommunicationTcp(), 12, host));
  // Here the ident is the right one and just the transport differs, so each of the two conditions
  // is tested alone. The handler returns true for ignored records too; the stored names and the
  // state tell the cases apart.
  EXPECT_TRUE(Module->ClientSurReceptionHostServeur(Module->Client().CommunicationUdp(),
                                                    Module->Client().IdentConnexion(), host));
  EXPECT_EQ(Module->InfosServeurDonnee()->GetNomFichier(), QString());
  EXPECT_EQ(Module->InfosServeurDonnee()->GetIdentifiantBase(), QString());
  EXPECT_EQ(Personnalisation->GetEtat(), 4);
  // Same record, now with both conditions met: the names are stored and the machine moves on.
  EXPECT_TRUE(Module->ClientSurReceptionHostServeur(Module->Client().CommunicationTcp(),
                                                    Module->Client().IdentConnexion(), host));
  EXPECT_EQ(Module->InfosServeurDonnee()->GetNomFichier(), "Autre.vel");
  EXPECT_EQ(Personnalisation->GetEtat(), 5);
}

// The host record the data server asks for one of the relay's own connections carries that
// connection's kind and host name.
TEST_F(ModuleClientRelais, HostRecordsOfTheRelaysRemoteClients) {
  // A real server stands in for the relay's own, so that the lookup by ident runs on a client that
  // really connected.
  std::unique_ptr<TKrServeur, TLibere<TKrServeur>> relais(::Creer<TKrServeur>());
  relais->SetActivationUDP(false);
  relais->CommunicationTcp()->AdresseLocale = "127.0.0.1";
  // The program's version, which the remote client checks.
  relais->RemplirHost = [](TCommunicationIp*, int32_t, TypeEnvoiHostServeur& h) {
    h.VersionBase.DepuisTypeVersion(GetInformationApplication()->GetVersion());
  };
  ASSERT_TRUE(relais->Activer());
  // The module finds the relay's remote clients through this link from its endpoint to the server.
  Module->Client().ClientServeurLie = relais.get();
  std::unique_ptr<TKrClient, TLibere<TKrClient>> distant(::Creer<TKrClient>());
  distant->DefinirGenreApplication(GP_Client);
  distant->RemplirHost = [](TCommunicationIp*, int32_t, TypeEnvoiHostClient& h) {
    h.Host = TypeChaineCourte31Ansi::De("POSTE-12");
  };
  distant->DefinirAdresseIpServeur("127.0.0.1");
  // The port is read from the listening socket, so the server must be active first.
  distant->DefinirPortTcpServeur(QString::number(relais->CommunicationTcpServeur()->PortEcoute()));
  ASSERT_TRUE(distant->Activer(TransportTcp));
  TypeClientIP enregistrement;
  // Having an ident is not enough: the server learns the client's kind from the host record, which
  // may arrive later. Waiting for GP_Client in the stored entry makes sure that record has been
  // handled.
  ASSERT_TRUE(TournerJusqua([&] {
    return distant->IdentConnexion() != 0 && relais->LireClient(distant->IdentConnexion(), enregistrement) &&
           enregistrement.GenreClient == GP_Client;
  }));
  TypeEnvoiHostClient host{};
  // Starts with a kind other than the remote client's, so that the replacement can be seen.
  host.Genre = GP_Relais;
  Module->ClientRemplirHost(Module->Client().CommunicationTcp(), distant->IdentConnexion(), host);
  EXPECT_EQ(host.Genre, GP_Client);
  EXPECT_EQ(host.Host.VersString(), "POSTE-12");
  // An ident the relay does not serve leaves the record as it is.
  TypeEnvoiHostClient autre{};
  autre.Genre = GP_Relais;
  Module->ClientRemplirHost(Module->Client().CommunicationTcp(), distant->IdentConnexion() + 100, autre);
  EXPECT_EQ(autre.Genre, GP_Relais);
  EXPECT_EQ(autre.Host.VersString(), QString());
  // The module belongs to the fixture and outlives this test's server, so the link must be cut
  // before the server is destroyed.
  Module->Client().ClientServeurLie = nullptr;
  distant.reset();
}

TEST_F(ModuleClientRelais, TheUserBaseClientIsTheConnectedOne) {
  DemarrerServeurDonnees();
  // The login dialogue gives no answer, so the test can look at the client at state 6, connected
  // but before any login.
  Dialogue().Repondre = false;
  Personnalisation->SetEtat(2);
  ASSERT_TRUE(AvancerJusqua(6));
  EXPECT_EQ(ClientBaseUtilisateur::GetClient(), &Module->Client());
  std::unique_ptr<TKrClient, TLibere<TKrClient>> secondaire(::Creer<TKrClient>());
  // Registering a second client does not displace the primary one while that one is connected.
  ClientBaseUtilisateur::SetClientSecondaire(secondaire.get());
  EXPECT_EQ(ClientBaseUtilisateur::GetClient(), &Module->Client());
  // With the primary disconnected the answer is null and not the secondary, which was never
  // connected.
  Module->Client().Desactiver(MDA_Silencieux, 0, true);
  EXPECT_EQ(ClientBaseUtilisateur::GetClient(), nullptr);
  // The registration was made with a raw pointer, so it is withdrawn before the secondary client
  // is destroyed.
  ClientBaseUtilisateur::SetClientSecondaire(nullptr);
  // The module gone, it is no longer the primary client.
  Module.reset();
  EXPECT_EQ(ClientBaseUtilisateur::ClientPrimaire(), nullptr);
}

}  // namespace
}  // namespace relaistest

namespace relaistest {
namespace {

// An interlocutor may hold the endpoint beyond the module: the link is closed and none of the
// module's handlers, its two request handlers among them, stays on it.
TEST_F(ModuleClientRelais, TheModuleLeavesNoHandlerOnAnEndpointThatOutlivesIt) {
  DemarrerServeurDonnees();
  Dialogue().Repondre = false;
  Personnalisation->SetEtat(2);
  ASSERT_TRUE(AvancerJusqua(6));
  // This reference keeps the endpoint alive once the module has dropped its own, which makes the
  // raw pointer below usable after the reset.
  IPtr<ICommuniquantReseau> reference(&Module->Client());
  TKrClient* client = &Module->Client();
  // Proves that the handler was installed; without this, the checks after the reset would pass on
  // an endpoint that never had one.
  ASSERT_TRUE(client->TraiterDebutRequete);
  // The state machine must let go of the module before the module is destroyed.
  Personnalisation->SetGestionClient(nullptr);
  Module.reset();
  EXPECT_FALSE(client->TraiterDebutRequete);
  EXPECT_FALSE(client->TraiterFinRequete);
  EXPECT_FALSE(client->SurDesactivationTcp);
  EXPECT_FALSE(client->SurReponseLogin);
  EXPECT_FALSE(client->EstTcpActif());
  // Closing the link would normally be reported to the machine. The state still being 6 shows that
  // the handlers were removed before the link was closed.
  EXPECT_EQ(Personnalisation->GetEtat(), 6) << "the machine heard nothing of it";
  // Released last: from here on the raw pointer must not be used.
  reference = {};
}

}  // namespace
}  // namespace relaistest
