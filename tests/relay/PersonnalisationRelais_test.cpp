// The relay's connection state machine against a real data server on 127.0.0.1: the
// interactive, service and reconnection roads, the version check, the waits of a service, the
// handshake time-out and the login state the login dialog reads.

#include "relay/PersonnalisationRelais.h"

#include <QTcpServer>
#include <QTemporaryDir>

#include "bases/utilisateurs/OrdresBaseUtilisateurs.h"
#include "communication/frames/CryptageInternet.h"
#include "communication/endpoints/GestionnaireInterlocuteurs.h"
#include "communication/endpoints/InterlocuteursReseau.h"
#include "foundation/application/ApplicationBibliotheque.h"
#include "relay/GestionBaseUtilisateursRelais.h"
#include "foundation/application/CmdLine.h"
#include "bases/utilisateurs/BaseXiUtilisateurs.h"
#include "support/BaseUtilisateursFactice.h"
#include "tests/relay/EnvironnementClientRelais.h"

namespace relaistest {
namespace {

class PersonnalisationRelais : public EnvironnementClientRelais {};

TEST_F(PersonnalisationRelais, InteractiveStartShowsTheClientScreenAndWaits) {
  EXPECT_EQ(Personnalisation->GetEtat(), 0);
  EXPECT_TRUE(Tour());
  EXPECT_EQ(Personnalisation->GetEtat(), 1);
  EXPECT_TRUE(EcranClient.Visible);
  EXPECT_FALSE(Principal.Visible);
  EXPECT_TRUE(Module->Client().EstUdpActif()) << "presence answers are listened to";
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Tour()) << "state 1 waits for the user";
  EXPECT_EQ(Personnalisation->GetEtat(), 1);
  // No reconnection period: the presence list changing moves nothing.
  Personnalisation->VerifierReconnexion();
  EXPECT_EQ(Personnalisation->GetEtat(), 1);
}

TEST_F(PersonnalisationRelais, InteractiveRoadLogsInWithTheDialogAndPublishes) {
  DemarrerServeurDonnees();
  // The data server's name and identifier reach the subscribers together.
  QString identifiantVu;
  TMulticastEventsManager evenements;
  Module->DefinirGestionnaireEvenements(&evenements);
  evenements.Event<TInfosServeurDonneeChangeEvent>().Add(TMulticastEvent<IInfosServeurDonnee*, TypeEventInfosServeurDonnee>::Fonction(
      this, [&](IInfosServeurDonnee* infos, TypeEventInfosServeurDonnee) { identifiantVu = infos->GetIdentifiantBase(); }));
  Personnalisation->SetEtat(2);
  ASSERT_TRUE(AvancerJusqua(11)) << Personnalisation->GetEtat() << " " << (Boites().empty() ? std::string() : Boites().back().Texte.toStdString());
  EXPECT_EQ(Dialogue().Demandes, 1);
  EXPECT_EQ(Dialogue().Titre, QString());
  EXPECT_EQ(Dialogue().Nom, "SPR");
  EXPECT_FALSE(Dialogue().Modifiable);
  EXPECT_EQ(Connexion->GetLogin().LireValeur(), "INV");
  EXPECT_EQ(Connexion->GetMotDePasse().LireValeur(), "");
  EXPECT_EQ(Connexion->GetLoginEtendu().LireValeur(), "SPR");
  EXPECT_EQ(Module->InfosServeurDonnee()->GetNomFichier(), "College.vel");
  EXPECT_EQ(identifiantVu, "ID-COLLEGE");
  EXPECT_EQ(Module->Client().IdentProfilServeur(), 7u) << "the host record's server profile";
  EXPECT_EQ(Publication->Activations, 1);
  EXPECT_TRUE(Principal.Visible);
  EXPECT_TRUE(Principal.Saisie);
  EXPECT_FALSE(EcranClient.Visible);
  EXPECT_TRUE(Boites().empty());
  EXPECT_FALSE(Tour()) << "in service, nothing to do";
  // The data server goes: back to the start.
  Donnees.reset();
  ASSERT_TRUE(TournerJusqua([&] { return Personnalisation->GetEtat() == 0; }));
  Module->DefinirGestionnaireEvenements(nullptr);
}

// The version the data server announced goes with the connection request, and stays the known
// version of that server until its host record gives its own.
TEST_F(PersonnalisationRelais, TheConnectionCarriesTheAnnouncedVersion) {
  DemarrerServeurDonnees();
  const TypeVersion annoncee = TypeVersion::Creer({21, 0, 0, 14}, QStringLiteral("VELIMAR"));
  Connexion->SetVersion(annoncee);
  Personnalisation->SetEtat(2);
  EXPECT_TRUE(Tour());
  EXPECT_EQ(Personnalisation->GetEtat(), 3);
  EXPECT_TRUE(TypeVersion::Egal(Module->Client().DerniereVersionServeur(), annoncee));
  ASSERT_TRUE(AvancerJusqua(11));
  EXPECT_TRUE(TypeVersion::Egal(Module->Client().DerniereVersionServeur(),
                                TypeVersion::Creer({21, 0, 0, 15}, QStringLiteral("VELIMAR"))));
}

// The administrator is told where the relay stands: logged in (to which server), listening
// (on which port), the link lost; interactively a lost link opens a reconnection period, so
// that the server's presence brings the relay back with the same credentials, no prompt.
TEST_F(PersonnalisationRelais, LoginListeningAndALostLinkAreSaidAndTheLinkComesBack) {
  DemarrerServeurDonnees();
  const QString port = Connexion->GetPort();
  Personnalisation->SetEtat(2);
  ASSERT_TRUE(AvancerJusqua(11));
  const auto etat = [&] {
    QStringList r;
    for (const auto& e : Journaux->EntreesDeTitre(QStringLiteral("État du relais"))) r << e.Detail;
    return r;
  };
  EXPECT_EQ(etat(), QStringList({"Relais connecté au serveur de données 127.0.0.1, port TCP " + port,
                                 "Relais à l'écoute des clients sur le port TCP "}));
  EXPECT_FALSE(Connexion->GetConnecte());
  Donnees.reset();
  ASSERT_TRUE(TournerJusqua([&] { return Personnalisation->GetEtat() == 0; }));
  ASSERT_EQ(etat().size(), 3);
  EXPECT_TRUE(etat()[2].startsWith("Liaison perdue avec le serveur de données 127.0.0.1, port TCP " + port))
      << etat()[2].toStdString();
  EXPECT_TRUE(Connexion->GetConnecte()) << "a reconnection period is open";
  EXPECT_TRUE(Tour());
  EXPECT_EQ(Personnalisation->GetEtat(), 1);
  // The server is back (here on another port, which the connection information names): its
  // presence answer brings the relay back in service.
  DemarrerServeurDonnees();
  const int demandes = Dialogue().Demandes;
  Personnalisation->VerifierReconnexion();
  EXPECT_EQ(Personnalisation->GetEtat(), 2);
  ASSERT_TRUE(AvancerJusqua(11));
  EXPECT_EQ(Dialogue().Demandes, demandes) << "the same credentials, no prompt";
  EXPECT_EQ(etat().size(), 5);
}

// Interactively, a suspension that interrupted a login asks again at its end.
TEST_F(PersonnalisationRelais, InteractivelyTheEndOfASuspensionAsksAgain) {
  Module->ClientDeconnexionApplicatif(&Module->Client(), 0, MDA_AdresseIpBlacklistee, 10.0 / 1440);
  EXPECT_TRUE(Tour());
  EXPECT_EQ(Personnalisation->GetEtat(), 1);
  Horloge->Avancer(10 * 60000 - 1000);
  EXPECT_FALSE(Tour());
  EXPECT_EQ(Personnalisation->GetEtat(), 1);
  Horloge->Avancer(1000);
  EXPECT_TRUE(Tour());
  EXPECT_EQ(Personnalisation->GetEtat(), 2);
  // Once: back in state 1 the relay waits for the user again.
  Personnalisation->SetEtat(1);
  EXPECT_FALSE(Tour());
  EXPECT_EQ(Personnalisation->GetEtat(), 1);
}

TEST_F(PersonnalisationRelais, ServiceRoadUsesTheSecretAndNoDialog) {
  Service = true;
  DemarrerServeurDonnees();
  QTemporaryDir secrets;
  ASSERT_TRUE(secrets.isValid());
  QFile f(secrets.filePath("motdepasse"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(TCryptageInternet::CryptageStringService(MotDePasse, true).toUtf8());
  f.close();
  qputenv("CREDENTIALS_DIRECTORY", secrets.path().toUtf8());
  TCmdLine::DefinirParametres({"/opt/velimar/RelaisVELIMAR", "127.0.0.1", Connexion->GetPort(), "-svc"});
  Connexion->SetAdresse({});
  EXPECT_TRUE(Tour());
  EXPECT_EQ(Personnalisation->GetEtat(), 1);
  EXPECT_TRUE(Tour()) << "as a service state 1 takes the command line";
  EXPECT_EQ(Personnalisation->GetEtat(), 2);
  EXPECT_EQ(Connexion->GetAdresse(), "127.0.0.1");
  ASSERT_TRUE(AvancerJusqua(11)) << Personnalisation->GetEtat() << " " << (Boites().empty() ? std::string() : Boites().back().Texte.toStdString());
  EXPECT_EQ(Dialogue().Demandes, 0);
  EXPECT_EQ(Module->Client().StatutDemande, DemandeInvite);
  for (const auto& e : Journaux->Entrees) EXPECT_FALSE(e.Detail.contains(MotDePasse, Qt::CaseInsensitive));
  qunsetenv("CREDENTIALS_DIRECTORY");
  TCmdLine::UtiliserParametresApplication();
}

// A secret that cannot be read is journalled, never traced, and the machine starts over after
// a wait.
TEST_F(PersonnalisationRelais, ServiceWithoutAReadableSecretStartsOverLater) {
  Service = true;
  QTemporaryDir secrets;
  ASSERT_TRUE(secrets.isValid());
  for (const QByteArray& contenu : {QByteArray(), QByteArray("pas chiffré du tout"), QByteArray("ABCD")}) {
    SCOPED_TRACE(contenu.toStdString());
    Journaux->Entrees.clear();
    if (!contenu.isEmpty()) {
      QFile f(secrets.filePath("motdepasse"));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(contenu);
    }
    qputenv("CREDENTIALS_DIRECTORY", secrets.path().toUtf8());
    Horloge->Avancer(TPersonnalisationRelais::RepriseMaximale);
    Personnalisation->SetEtat(4);
    Personnalisation->SetEtat(5);
    EXPECT_TRUE(Tour());
    EXPECT_EQ(Personnalisation->GetEtat(), 0);
    ASSERT_EQ(Journaux->Entrees.size(), 1u);
    EXPECT_EQ(Journaux->Entrees[0].Categorie, "Sécurité");
    EXPECT_EQ(Journaux->Entrees[0].Titre, "Mot de passe du service illisible");
    EXPECT_TRUE(Personnalisation->RepriseEnAttente());
    EXPECT_TRUE(Tour());  // 0 -> 1
    EXPECT_FALSE(Tour()) << "state 1 holds the next attempt back";
    EXPECT_EQ(Personnalisation->GetEtat(), 1);
  }
  qunsetenv("CREDENTIALS_DIRECTORY");
}

// As a service a refused login is tried again after 5 s, then 10 s, ... up to 5 minutes; the
// refusal box closes itself and is journalled.
TEST_F(PersonnalisationRelais, ServiceRetriesARefusedLoginLaterAndLaterNotAtOnce) {
  Service = true;
  QTemporaryDir secrets;
  QFile f(secrets.filePath("motdepasse"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(TCryptageInternet::CryptageStringService(QStringLiteral("autre"), true).toUtf8());
  f.close();
  qputenv("CREDENTIALS_DIRECTORY", secrets.path().toUtf8());
  int64_t attendu = TPersonnalisationRelais::RepriseInitiale;
  for (int essai = 0; essai < 8; ++essai) {
    Personnalisation->SetEtat(8);
    Boites().clear();
    Module->ClientSurReponseLogin(0, 0, 0, 0, NonAutorise, MotDePasseIncorrect);
    ASSERT_EQ(Boites().size(), 1u);
    EXPECT_EQ(Boites()[0].Delai, 5000u);
    EXPECT_EQ(Boites()[0].Titre, "Accès à la base impossible !");
    EXPECT_EQ(Personnalisation->GetEtat(), 5);
    EXPECT_FALSE(Tour()) << "not at once";
    Horloge->Avancer(attendu - 1);
    EXPECT_FALSE(Tour());
    Horloge->Avancer(1);
    EXPECT_TRUE(Tour());
    EXPECT_EQ(Personnalisation->GetEtat(), 7) << "the same credentials again";
    attendu = std::min<int64_t>(attendu * 2, TPersonnalisationRelais::RepriseMaximale);
  }
  EXPECT_EQ(attendu, TPersonnalisationRelais::RepriseMaximale);
  ASSERT_FALSE(Journaux->Entrees.empty());
  EXPECT_EQ(Journaux->Entrees.back().Categorie, "Sécurité");
  // A login resets the wait.
  Personnalisation->SetEtat(9);
  EXPECT_EQ(Personnalisation->ProchaineReprise(), TPersonnalisationRelais::RepriseInitiale);
  qunsetenv("CREDENTIALS_DIRECTORY");
}

TEST_F(PersonnalisationRelais, ServiceWaitsForTheEndOfASuspension) {
  Service = true;
  TCmdLine::DefinirParametres({"/opt/velimar/RelaisVELIMAR", "127.0.0.1", PortFerme(), "-svc"});
  Module->ClientDeconnexionApplicatif(&Module->Client(), 0, MDA_AdresseIpBlacklistee, 10.0 / 1440);
  EXPECT_TRUE(Tour());
  EXPECT_EQ(Personnalisation->GetEtat(), 1);
  ASSERT_FALSE(Boites().empty());
  EXPECT_EQ(Boites().back().Titre, "Accès à la base suspendu !");
  EXPECT_EQ(Boites().back().Delai, 5000u);
  Horloge->Avancer(10 * 60000 - 1000);
  EXPECT_FALSE(Tour());
  EXPECT_EQ(Personnalisation->GetEtat(), 1);
  Horloge->Avancer(1000);
  EXPECT_TRUE(Tour());
  EXPECT_EQ(Personnalisation->GetEtat(), 2);
  TCmdLine::UtiliserParametresApplication();
}

// A data server that accepts the connection and then says nothing cannot hold the relay.
TEST_F(PersonnalisationRelais, ASilentDataServerIsGivenUpAfterTheHandshakeDelay) {
  QTcpServer muet;
  ASSERT_TRUE(muet.listen(QHostAddress::LocalHost, 0));
  Connexion->SetAdresse("127.0.0.1");
  Connexion->SetPort(QString::number(muet.serverPort()));
  Personnalisation->SetEtat(2);
  EXPECT_TRUE(Tour());
  ASSERT_TRUE(TournerJusqua([&] { return Personnalisation->GetEtat() == 4; }));
  Horloge->Avancer(TPersonnalisationRelais::DelaiNegociationParDefaut * 1000 - 1);
  EXPECT_EQ(Personnalisation->GetEtat(), 4);
  Horloge->Avancer(1);
  EXPECT_EQ(Personnalisation->GetEtat(), 0);
  EXPECT_FALSE(Module->Client().EstTcpActif());
  ASSERT_FALSE(Journaux->Entrees.empty());
  EXPECT_EQ(Journaux->Entrees.back().Titre, "Serveur de données muet");
}

// A data server that grants the login and then never answers the fetch of the user base: the
// fetch waits in state 8, where the handshake delay runs; when it ends the client is
// deactivated, the wait ends, no login is reported, and the machine starts again.
TEST_F(PersonnalisationRelais, ASilentFetchOfTheUserBaseIsGivenUpAfterTheHandshakeDelay) {
  const IPtr<IGestionnaireInterlocuteurs> interlocuteurs(::Creer<TGestionnaireInterlocuteurs>());
  Ajouter<IGestionnaireInterlocuteurs>({IGestionnaireInterlocuteurs::IID}, interlocuteurs);
  interlocuteurs->EnregistrerInterlocuteur(
      {IdentInterlocuteurBaseUtilisateurs},
      CreerInterlocuteurServeur(IdentInterlocuteurBaseUtilisateurs, {IPtr<ICommuniquantReseau>(&Module->Client())}, 0,
                                nullptr));
  EnregistrerBaseUtilisateursRelais(QStringLiteral("VELIMAR"));
  DemarrerServeurDonnees();
  Donnees->OrdreAvale = QStringLiteral("TCommandeRecupererBaseUtilisateurs");

  // The fetch waits in a nested loop: its idle turns are where the test moves the clock on.
  TApplicationBibliotheque& application = TApplicationBibliotheque::Instance();
  application.Reinitialiser();
  QList<int> etatsPendantAttente;
  bool avance = false;
  application.OnIdle = [&](bool& termine) {
    termine = false;
    if (Donnees->OrdresAvales == 0 || avance) return;
    avance = true;
    etatsPendantAttente << Personnalisation->GetEtat();
    Horloge->Avancer(Personnalisation->DelaiNegociation() - 1);
    etatsPendantAttente << Personnalisation->GetEtat();
    Horloge->Avancer(1);
  };
  Personnalisation->SetEtat(2);
  ASSERT_TRUE(TournerJusqua([&] {
    if (!avance) (void)Tour();
    return avance && Personnalisation->GetEtat() == 0;
  })) << Personnalisation->GetEtat();
  EXPECT_EQ(Donnees->OrdresAvales, 1);
  EXPECT_EQ(etatsPendantAttente, (QList<int>{8, 8})) << "no login was reported while the fetch waited";
  EXPECT_FALSE(Module->Client().EstTcpActif());
  EXPECT_EQ(Publication->Activations, 0);
  ASSERT_FALSE(Journaux->Entrees.empty());
  EXPECT_EQ(Journaux->Entrees.back().Titre, "Serveur de données muet");

  // It starts again: the connection screens, then, the user connecting again to a data server
  // that answers, the relay is in service.
  EXPECT_TRUE(Tour());
  EXPECT_EQ(Personnalisation->GetEtat(), 1);
  EXPECT_TRUE(EcranClient.Visible);
  Donnees->OrdreAvale.clear();
  Personnalisation->SetEtat(2);
  ASSERT_TRUE(AvancerJusqua(11)) << Personnalisation->GetEtat();
  EXPECT_EQ(Donnees->OrdresAvales, 1);
  EXPECT_EQ(Publication->Activations, 1);

  application.Reinitialiser();
  application.OnIdle = nullptr;
  Module->Client().Desactiver(MDA_Silencieux, 0, true);
  interlocuteurs->ViderInterlocuteurs();
  RetirerBaseUtilisateursRelais();
}

TEST_F(PersonnalisationRelais, AnOpenBoxHoldsEveryStateButTheFirst) {
  CrochetBoiteMessageOuverte = [] { return true; };
  Personnalisation->SetEtat(2);
  EXPECT_FALSE(Tour());
  EXPECT_EQ(Personnalisation->GetEtat(), 2);
  Personnalisation->SetEtat(0);
  EXPECT_TRUE(Tour());
  EXPECT_EQ(Personnalisation->GetEtat(), 1);
}

TEST_F(PersonnalisationRelais, ReconnectionReusesTheCredentialsAndMayKeepThePublicationStopped) {
  DemarrerServeurDonnees();
  Personnalisation->SetEtat(2);
  ASSERT_TRUE(AvancerJusqua(11));
  EXPECT_EQ(Publication->Activations, 1);
  // The administrator had stopped the publication; the data server restarts.
  Publication->ArreteParAdministrateur = true;
  Donnees->DeconnecterClient(Module->Client().IdentConnexion(), MDA_DeconnexionParAdministrateurAvantRedemarrage);
  ASSERT_TRUE(TournerJusqua([&] { return Personnalisation->GetEtat() == 0; }));
  EXPECT_TRUE(Connexion->GetConnecte());
  EXPECT_FALSE(Connexion->GetPublierApresLogin());
  EXPECT_EQ(ServeurLocal->Appels, QStringList{QString("Desactiver(%1,0,1)").arg(MDA_DeconnexionParAdministrateurAvantRedemarrage)});
  EXPECT_TRUE(Tour());  // the pending message closes itself during a reconnection period
  ASSERT_FALSE(Boites().empty());
  EXPECT_EQ(Boites().back().Texte,
            "Votre connexion a été interrompue par l'administrateur système avant remise en service.");
  EXPECT_EQ(Boites().back().Delai, 5000u);
  Personnalisation->VerifierReconnexion();  // the first attempt is due at once
  EXPECT_EQ(Personnalisation->GetEtat(), 2);
  ASSERT_TRUE(AvancerJusqua(11));
  EXPECT_EQ(Dialogue().Demandes, 1) << "the previous credentials served";
  EXPECT_FALSE(Connexion->GetConnecte());
  EXPECT_EQ(Publication->Activations, 1) << "publication skipped once";
  EXPECT_TRUE(Connexion->GetPublierApresLogin());
}

// During a reconnection period the data servers' presence answers bring the next attempt.
TEST_F(PersonnalisationRelais, PresenceAnswersBringTheReconnectionWhenDue) {
  // Past the presence limiter's first second.
  Horloge->DefinirMaintenant(QDateTime(QDate(2026, 3, 5), QTime(8, 0, 7)));
  DemarrerServeurDonnees();
  Donnees->Desactiver(MDA_Silencieux, 0, true);
  Donnees->SetActivationUDP(true);
  Donnees->DefinirNomApplication(QStringLiteral("VELIMAR"));
  Donnees->CommunicationUdp()->AdresseLocale = QStringLiteral("127.0.0.1");
  Donnees->DefinirPortUdpServeur(QStringLiteral("0"));
  ASSERT_TRUE(Donnees->Activer());
  Connexion->SetPort(QString::number(Donnees->CommunicationTcpServeur()->PortEcoute()));
  TKrClient& client = Module->Client();
  client.CommunicationUdp()->AdresseLocale = QStringLiteral("127.0.0.1");
  client.DefinirPortUdpServeur(QString::number(Donnees->CommunicationUdpServeur()->PortLie()));
  Connexion->SetConnecte(true);
  EXPECT_TRUE(Tour());
  ASSERT_EQ(Personnalisation->GetEtat(), 1);
  ASSERT_TRUE(client.EstUdpActif());
  ASSERT_TRUE(TournerJusqua([&] { return Personnalisation->GetEtat() == 2; }));
  // The credentials of the login before the period.
  Dialogue().Repondre = false;
  Connexion->SetLogin(TypeLoginCrypte::De("INV"));
  Connexion->SetMotDePasse(TypeMotDePasseCrypte::De(""));
  Connexion->SetLoginEtendu(TypeLoginCrypte::De("SPR"));
  Connexion->SetMotDePasseEtendu(TypeMotDePasseCrypte::De(MotDePasse));
  ASSERT_TRUE(AvancerJusqua(11)) << Personnalisation->GetEtat();
  EXPECT_EQ(Dialogue().Demandes, 0) << "the credentials of the period's login";
}

TEST_F(PersonnalisationRelais, AFailedPublicationIsShownAndTheRelayStaysLoggedIn) {
  Publication->Echec = "Le port 49400 est occupé";
  Personnalisation->SetEtat(10);
  EXPECT_TRUE(Tour());
  EXPECT_EQ(Personnalisation->GetEtat(), 11);
  ASSERT_EQ(Boites().size(), 1u);
  EXPECT_EQ(Boites()[0].Texte, "Le port 49400 est occupé");
  EXPECT_EQ(Boites()[0].Delai, 0u);
}

TEST_F(PersonnalisationRelais, CancellingThePasswordDialogStartsOver) {
  Dialogue().Repondre = false;
  Personnalisation->SetEtat(5);
  EXPECT_TRUE(Tour());
  EXPECT_EQ(Personnalisation->GetEtat(), 6);
  EXPECT_FALSE(Principal.Saisie);
  Personnalisation->Annuler();
  EXPECT_EQ(Personnalisation->GetEtat(), 0);
}

// Own version 21.0.0.15.
TEST_F(PersonnalisationRelais, VersionCheck) {
  struct Cas {
    const char* serveur;
    bool distant;
    bool accepte;
    bool miseAJour;
    const char* boite;  // the server line of the box, empty when none
  };
  const Cas cas[] = {
      {"21.0.0.15", false, true, false, ""},
      {"21.0.0.14", false, true, false, ""},
      {"21.0.0.16", false, true, true, ""},
      {"21.0.1.0", false, false, true, ""},
      {"21.1.0.0", false, false, false, "Version du serveur : VELIMAR 2011 - 1.0.0"},
      {"20.0.0.15", false, false, false, "Version du serveur : VELIMAR 2018 - 0.0.15"},
      {"21.0.0.16", true, true, false, ""},
      {"21.0.1.0", true, false, false, ""},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.serveur) + (c.distant ? " distant" : ""));
    Boites().clear();
    Personnalisation->MisesAJour.clear();
    Personnalisation->Distant = c.distant;
    QList<uint8_t> numeros;
    for (const QString& n : QString(c.serveur).split('.')) numeros << static_cast<uint8_t>(n.toUInt());
    bool miseAJour = false;
    EXPECT_EQ(Personnalisation->VerifierVersionServeur(TypeVersion::Creer(numeros), miseAJour), c.accepte);
    EXPECT_FALSE(miseAJour);
    // The update is posted: it never runs inside the check, which the decoding of a frame calls.
    EXPECT_TRUE(Personnalisation->MisesAJour.isEmpty());
    EXPECT_EQ(Personnalisation->MiseAJourEnCours(), c.miseAJour);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Personnalisation->MiseAJourEnCours());
    EXPECT_EQ(Personnalisation->MisesAJour, c.miseAJour ? QStringList{c.serveur} : QStringList());
    if (*c.boite) {
      ASSERT_EQ(Boites().size(), 1u);
      EXPECT_EQ(Boites()[0].Texte, QString("Version du client : VELIMAR 2011 - 0.0.15\r\n") + c.boite +
                                       "\r\nVersions du client et du serveur incompatibles");
      EXPECT_EQ(Boites()[0].Titre, "");
      EXPECT_EQ(Boites()[0].Genre, GB_Information);
    } else {
      EXPECT_TRUE(Boites().empty());
    }
  }
  // While an update runs, a newer server is refused at once; an older build still passes.
  Personnalisation->Distant = false;
  bool enCours = true;
  EXPECT_FALSE(Personnalisation->VerifierVersionServeur(TypeVersion::Creer({21, 0, 0, 16}), enCours));
  EXPECT_TRUE(Personnalisation->VerifierVersionServeur(TypeVersion::Creer({21, 0, 0, 14}), enCours));
  EXPECT_TRUE(Personnalisation->MisesAJour.isEmpty());
  EXPECT_TRUE(enCours);
}

// A refused version makes the client deactivate itself before the host record goes further.
TEST_F(PersonnalisationRelais, AnIncompatibleDataServerSendsTheMachineBackToTheStart) {
  DemarrerServeurDonnees(QStringLiteral("21.1.0.0"));
  Personnalisation->SetEtat(2);
  EXPECT_TRUE(Tour());
  ASSERT_TRUE(TournerJusqua([&] { return !Boites().empty() && Personnalisation->GetEtat() == 0; }));
  EXPECT_EQ(Module->InfosServeurDonnee()->GetNomFichier(), QString());
  EXPECT_FALSE(Module->Client().EstTcpActif());
}

TEST_F(PersonnalisationRelais, TitleAndLoginStateForTheLoginDialog) {
  EXPECT_EQ(Personnalisation->TitreFenetre(), " Relais VELIMAR 2011 - 0.0.15");
  EXPECT_EQ(LoginCourantRelais().LireValeur(), "SPR");
  TBaseUtilisateursInstallee base;
  const uint32_t premier = CreerProfilTest(base.Base(), "Premier", "49400");
  const uint32_t second = CreerProfilTest(base.Base(), "Second", "49401");
  ASSERT_NE(second, 0u);
  DefinirProfilServeurCourant(second);
  EXPECT_EQ(IdentProfilServeurCourant(), GetXiProfilServeur()->IdentDeNumero(second));
  EXPECT_EQ(NumeroProfilServeurCourant(), second);
  DefinirProfilServeurCourant(premier + second + 10);
  EXPECT_EQ(IdentProfilServeurCourant(), 0u);
  EXPECT_EQ(NumeroProfilServeurCourant(), 0u);
}


// The data server's address as a person gives it (screen, command line, shortcut) is decimal:
// 127.000.000.010 is 127.0.0.10, where the server listens, not the octal 127.0.0.8; an address
// that is not four decimal parts is not tried.
TEST_F(PersonnalisationRelais, ATypedAddressIsDecimalAndARefusedOneIsSaid) {
  QTcpServer muet;
  ASSERT_TRUE(muet.listen(QHostAddress(QStringLiteral("127.0.0.10")), 0));
  Connexion->SetAdresse("127.000.000.010");
  Connexion->SetPort(QString::number(muet.serverPort()));
  Personnalisation->SetEtat(2);
  EXPECT_TRUE(Tour());
  ASSERT_TRUE(TournerJusqua([&] { return Personnalisation->GetEtat() == 4; })) << Personnalisation->GetEtat();
  Horloge->Avancer(TPersonnalisationRelais::DelaiNegociationParDefaut * 1000);
  EXPECT_EQ(Personnalisation->GetEtat(), 0);

  // An address that is not four decimal parts is not tried, and the user is told why.
  for (const char* refusee : {"0x7f.0.0.10", "127.1", "127.0.0.256"}) {
    Boites().clear();
    Connexion->SetAdresse(refusee);
    Personnalisation->SetEtat(2);
    (void)Tour();
    EXPECT_EQ(Personnalisation->GetEtat(), 0) << refusee;
    EXPECT_FALSE(Module->Client().EstTcpActif()) << refusee;
    ASSERT_EQ(Boites().size(), 1u) << refusee;
    EXPECT_TRUE(Boites()[0].Texte.contains(QString::fromUtf8(refusee))) << Boites()[0].Texte.toStdString();
  }

  // A service journals it and tries its stored address again only after a wait, not at the
  // next turn of the loop.
  Service = true;
  Horloge->Avancer(TPersonnalisationRelais::RepriseMaximale);
  Journaux->Entrees.clear();
  Connexion->SetAdresse("127.1");
  Personnalisation->SetEtat(2);
  (void)Tour();
  EXPECT_EQ(Personnalisation->GetEtat(), 0);
  ASSERT_EQ(Journaux->Entrees.size(), 1u);
  EXPECT_TRUE(Journaux->Entrees[0].Detail.contains(QStringLiteral("127.1")));
  EXPECT_TRUE(Personnalisation->RepriseEnAttente());
  EXPECT_TRUE(Tour());  // 0 -> 1
  EXPECT_FALSE(Tour()) << "state 1 holds the next attempt back";
  EXPECT_EQ(Personnalisation->GetEtat(), 1);
}

}  // namespace
}  // namespace relaistest
