/*
 * Runs the TCP client against a small scripted server in the same thread, over a loopback
 * connection. Both ends progress only while events are processed, either by TournerJusqua or by
 * the loop inside a synchronous send, so a test queues its bytes, turns the loop and then looks at
 * the server's message list or at the callbacks. Tests that need a session call Connecter, which
 * leaves the client with ident 7 and the host record as message 0; later messages are counted from
 * there. Tests about delays install a manual clock first.
 */
#include "communication/transport/CommunicationTcpClient.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QMetaObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>
#include <memory>
#include <set>

#include "communication/frames/Chiffreurs.h"
#include "communication/endpoints/I_RecuperationBaseUtilisateurs.h"
#include "foundation/kernel/ObjetInterfacable.h"
#include "communication/frames/TramesReseau.h"
#include "foundation/crypto/CryptographieMS.h"
#include "support/BoucleEvenements.h"
#include "support/CaptureMessages.h"
#include "support/HorlogeManuelle.h"

namespace {

// A server written in the test: it reads the client's frames as messages and sends the
// messages the test scripts.
struct TServeurScripte {
  QTcpServer Serveur;
  QTcpSocket* Pair = nullptr;  // a child of Serveur
  // Bytes received but not yet making a whole frame; TCP may split or join frames at will.
  QByteArray Recu;
  QList<TypeMessageRecu> Messages;
  std::function<void(const TypeMessageRecu&)> SurMessage;
  // Set when the kept connection ends, so a test can see the cut from the server's side.
  bool Ferme = false;

  bool Ecouter() {
    QObject::connect(&Serveur, &QTcpServer::newConnection, &Serveur, [this] {
      QTcpSocket* s = Serveur.nextPendingConnection();
      // Only the first connection is kept. A later one is still taken from the queue, but nothing
      // reads it.
      if (Pair) return;
      Pair = s;
      QObject::connect(Pair, &QIODevice::readyRead, Pair, [this] { Lire(); });
      QObject::connect(Pair, &QAbstractSocket::disconnected, Pair, [this] { Ferme = true; });
    });
    return Serveur.listen(QHostAddress::LocalHost, 0);
  }
  void Lire() {
    Recu += Pair->readAll();
    // One read may bring several frames or part of one. Each pass needs a full header, then the
    // full body; an incomplete frame stays in Recu for the next readyRead.
    while (Recu.size() >= TailleEnteteTrame) {
      // The body length is a little-endian integer at offset 2 of the header, and does not count
      // the header itself.
      const int32_t n = qFromLittleEndian<int32_t>(Recu.constData() + 2);
      if (Recu.size() < TailleEnteteTrame + n) break;
      Messages.append(LireCorpsClair(Recu.constData() + TailleEnteteTrame, n));
      // Removed before the handler runs, so that Recu already begins at the next frame if the
      // handler leads back to the event loop.
      Recu.remove(0, TailleEnteteTrame + n);
      if (SurMessage) SurMessage(Messages.last());
    }
  }
  // Needs an accepted connection, since Pair is null before that. The message goes out in a clear
  // frame, which the client reads only once events are processed.
  void Envoyer(uint32_t aOrdre, int32_t aIdent, const QByteArray& aCharge = {}) {
    const QByteArray message = ConstruireMessage(VersionMessage, aOrdre, {aIdent, GE_Unique}, aCharge.constData(),
                                                 static_cast<uint32_t>(aCharge.size()));
    Pair->write(ConstruireTrameClaire(message));
  }
  [[nodiscard]] QList<uint32_t> Ordres() const {
    QList<uint32_t> ordres;
    for (const auto& m : Messages) ordres.append(m.OrdreId);
    return ordres;
  }
};

// Payload of the ident order: DeuxEntiers(0, 7) reaches the client's callbacks as the pair 0 and
// 7, the second being the ident it keeps.
QByteArray DeuxEntiers(int32_t a, int32_t b) {
  QByteArray octets(8, '\0');
  qToLittleEndian<int32_t>(a, octets.data());
  qToLittleEndian<int32_t>(b, octets.data() + 4);
  return octets;
}

class ClientTcp : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FDossier.isValid());
    // Traces go to a temporary folder that disappears with the fixture.
    TracesCommunication::DefinirEmplacement(FDossier.path(), QStringLiteral("RelaisVELIMAR"));
    TCommunicationIp::DefinirPause([](int) {});
    ASSERT_TRUE(Serveur.Ecouter());
    // The client must connect in spite of the spaces around the address.
    Client->AdresseServeur = QStringLiteral(" 127.0.0.1 ");
    Client->PortServeur = QString::number(Serveur.Serveur.serverPort());
    // Fills the host record that answers an ident; Genre is its first byte, checked in the sent
    // payload.
    Client->RemplirHostClient = [](TCommunicationIp*, int32_t, TypeEnvoiHostClient& host) { host.Genre = GP_Client; };
  }
  void TearDown() override {
    // Destroyed before the pause hook and the trace folder are reset, so the client shuts down
    // with the test's settings still in place.
    Client.reset();
    TCommunicationIp::DefinirPause({});
    TracesCommunication::DefinirEmplacement({}, {});
  }
  // Connects, and gives the client ident 7, which it answers with its host record.
  void Connecter() {
    ASSERT_TRUE(Client->Activer(true));
    // Connecte only covers the client's end. The server may accept a moment later, and Envoyer
    // would write through a null Pair.
    ASSERT_TRUE(TournerJusqua([&] { return Client->Connecte() && Serveur.Pair != nullptr; }));
    Serveur.Envoyer(CM_ENVOYER_IDENT_CONNEXION, 7, DeuxEntiers(0, 7));
    // The host record is the client's answer to the ident, so its arrival proves that the ident
    // was handled.
    ASSERT_TRUE(TournerJusqua([&] { return !Serveur.Messages.isEmpty(); }));
  }

  QTemporaryDir FDossier;
  TServeurScripte Serveur;
  std::unique_ptr<TCommunicationTcpClient> Client = std::make_unique<TCommunicationTcpClient>();
};

TEST_F(ClientTcp, LIdentRecuEstRetenuEtLaFicheHoteEnvoyeeUneSeuleFois) {
  QList<std::pair<int32_t, int32_t>> idents, pretes;
  Client->SurReceptionIdentConnexion = [&](int32_t p, int32_t i) { idents.append({p, i}); };
  Client->SurCommunicationPrete = [&](TCommunicationTcp*, int32_t p, int32_t i) { pretes.append({p, i}); };
  Connecter();
  EXPECT_EQ(Client->IdentConnexion(), 7);
  ASSERT_EQ(Serveur.Messages.size(), 1);
  const TypeMessageRecu& host = Serveur.Messages[0];
  EXPECT_EQ(host.OrdreId, CM_ENVOYER_HOST);
  EXPECT_EQ(host.Infos.IdentConnexion, 7);
  EXPECT_EQ(host.Infos.Genre, GE_Unique);
  ASSERT_EQ(host.Parametre.size(), 305);
  EXPECT_EQ(static_cast<uint8_t>(host.Parametre[0]), GP_Client);
  EXPECT_EQ(idents, (QList<std::pair<int32_t, int32_t>>{{0, 7}}));
  EXPECT_EQ(pretes, (QList<std::pair<int32_t, int32_t>>{{0, 7}}));
  ASSERT_NE(Client->TraceConnexion(), nullptr);
  // The trace file is named after the ident received, here 7.
  EXPECT_TRUE(Client->TraceConnexion()->NomFichierTrace().endsWith(QStringLiteral(".DebugME_7.traces")));

  // The same ident again changes nothing; a host request is answered (and shows that the
  // repeated ident was read before it, without an answer).
  Serveur.Envoyer(CM_ENVOYER_IDENT_CONNEXION, 7, DeuxEntiers(0, 7));
  Serveur.Envoyer(CM_DEMANDER_HOST, 7);
  ASSERT_TRUE(TournerJusqua([&] { return Serveur.Messages.size() >= 2; }));
  EXPECT_EQ(Serveur.Ordres(), (QList<uint32_t>{CM_ENVOYER_HOST, CM_ENVOYER_HOST}));
  EXPECT_EQ(idents.size(), 1);
}

TEST_F(ClientTcp, LeMaintienDeConnexionPartApresSoixanteSecondesSansEnvoi) {
  // Installed before the client starts its keep-alive timer, so that time moves only through
  // Avancer.
  THorlogeManuelleInstallee horloge;
  Client->DefinirKeepSocketTcpAlive(true);
  Connecter();  // the host record restarted the 60 s
  const auto attendre = [&](qsizetype n) { return TournerJusqua([&] { return Serveur.Messages.size() >= n; }); };
  // Stops 1 ms short of the limit, then makes the client send. The answer restarts the 60000 ms,
  // so after a further 59999 the clock stands at 119998 and still no keep-alive has gone.
  horloge->Avancer(59999);
  Serveur.Envoyer(CM_DEMANDER_HOST, 7);
  ASSERT_TRUE(attendre(2));
  // Had the answer not restarted the timer, it would fall due 1 ms after it.
  horloge->Avancer(59999);
  Serveur.Envoyer(CM_DEMANDER_HOST, 7);
  ASSERT_TRUE(attendre(3));
  EXPECT_EQ(Serveur.Ordres(), (QList<uint32_t>{CM_ENVOYER_HOST, CM_ENVOYER_HOST, CM_ENVOYER_HOST}));
  // A full 60000 ms without a send now, and the fourth message is the keep-alive: order 0 with an
  // empty payload.
  horloge->Avancer(60000);
  ASSERT_TRUE(attendre(4));
  const TypeMessageRecu& maintien = Serveur.Messages[3];
  EXPECT_EQ(maintien.OrdreId, 0u);
  EXPECT_TRUE(maintien.Parametre.isEmpty());
  EXPECT_EQ(maintien.Infos.IdentConnexion, 7);
  EXPECT_EQ(maintien.Infos.Genre, GE_Unique);
  // Quiet after the keep-alive: the next one 60 s after it, and not before.
  horloge->Avancer(59999);
  Serveur.Envoyer(CM_DEMANDER_HOST, 7);
  ASSERT_TRUE(attendre(5));
  horloge->Avancer(59999);
  EXPECT_EQ(Serveur.Messages.size(), 5);
  // 59999 + 1 completes the 60000 ms counted from the fifth message.
  horloge->Avancer(1);
  ASSERT_TRUE(attendre(6));
  EXPECT_EQ(Serveur.Messages[5].OrdreId, 0u);
  EXPECT_TRUE(Client->TimerKeepAlive().Active());

  Client->DefinirKeepSocketTcpAlive(false);
  EXPECT_FALSE(Client->TimerKeepAlive().Active());
}

TEST_F(ClientTcp, IdentificationEtAuthentificationSontChiffreesSousLesBonnesCles) {
  Connecter();
  const TypeLoginCrypte login = TypeLoginCrypte::De(QStringLiteral("DUPONT"));
  const TypeLoginCrypte loginEtendu = TypeLoginCrypte::De(QStringLiteral("ECOLE"));
  TypeMotDePasseCrypte motDePasse, motDePasseEtendu;
  motDePasse.AffecterValeur(QStringLiteral("secret"));
  motDePasseEtendu.AffecterValeur(QStringLiteral("autre"));

  Client->EnvoyerDemandeIdentification(7, 1, login, loginEtendu);
  ASSERT_TRUE(TournerJusqua([&] { return Serveur.Messages.size() >= 2; }));
  const TypeMessageRecu& identification = Serveur.Messages[1];
  EXPECT_EQ(identification.OrdreId, CM_DEMANDER_IDENTIFICATION);
  // One clear byte holding the 1 passed above, then 72 ciphered bytes: a 40-byte header and the
  // 16-byte challenge padded to 32.
  ASSERT_EQ(identification.Parametre.size(), 73);
  EXPECT_EQ(identification.Parametre[0], 1);
  TChiffreurClientServeur cleLogin(login, loginEtendu);
  const QByteArray challenge = cleLogin.Dechiffrer(identification.Parametre.mid(1));
  ASSERT_EQ(challenge.size(), 16);
  EXPECT_EQ(challenge, QByteArray(reinterpret_cast<const char*>(Client->Challenge().data()), 16));

  std::array<uint8_t, 16> donnees{};
  TSingletonCryptographieMS::GenererAleas(donnees.data(), donnees.size());
  const std::array<uint8_t, 32> bloc = Client->ConstruireBlocAuthentification(donnees);
  // The low five bits of challenge byte k give the place of data byte k among the 32: a challenge
  // byte of 0xE5 puts its data byte at index 5.
  for (int k = 0; k < 16; ++k) EXPECT_EQ(bloc[Client->Challenge()[k] & 31], donnees[k]) << k;

  // No authentication request before the identification answer was accepted.
  EXPECT_FALSE(Client->EnvoyerDemandeAuthentification(7, bloc, login, motDePasse, loginEtendu, motDePasseEtendu));
  // The test accepts the answer itself, in place of a server reply, to move the negotiation on to
  // the next step.
  ASSERT_TRUE(Client->Negociation().AccepterReponseIdentification());
  ASSERT_TRUE(Client->EnvoyerDemandeAuthentification(7, bloc, login, motDePasse, loginEtendu, motDePasseEtendu));
  ASSERT_TRUE(TournerJusqua([&] { return Serveur.Messages.size() >= 3; }));
  const TypeMessageRecu& authentification = Serveur.Messages[2];
  EXPECT_EQ(authentification.OrdreId, CM_DEMANDER_AUTHENTIFICATION);
  // The clear text is the 32-byte block followed by the 16-byte mask, 48 in all; padding brings it
  // to 64 and the header to 104.
  ASSERT_EQ(authentification.Parametre.size(), 104);
  TChiffreurClientServeur cleComplete(login, motDePasse, loginEtendu, motDePasseEtendu);
  const QByteArray clair = cleComplete.Dechiffrer(authentification.Parametre);
  ASSERT_EQ(clair.size(), 48);
  EXPECT_EQ(clair.left(32), QByteArray(reinterpret_cast<const char*>(bloc.data()), 32));
  EXPECT_EQ(clair.mid(32), QByteArray(reinterpret_cast<const char*>(Client->Masque().data()), 16));
}

TEST(ChallengeTcp, SeizeValeursDistinctesDansLesCinqBitsBas) {
  std::set<int> hauts;
  for (int essai = 0; essai < 200; ++essai) {
    const std::array<uint8_t, 16> challenge = TCommunicationTcpClient::TirerChallenge();
    std::set<int> valeurs;
    for (uint8_t octet : challenge) {
      valeurs.insert(octet & 31);
      hauts.insert(octet >> 5);
    }
    // The low five bits serve as positions in the 32-byte block, so a repeated value would make
    // two data bytes share one place and lose one.
    ASSERT_EQ(valeurs.size(), 16u);
  }
  // 200 challenges give 3200 bytes, enough for all eight values of the top three bits to appear.
  EXPECT_EQ(hauts.size(), 8u);  // the top bits are random too
}

TEST_F(ClientTcp, UneAttenteSynchroneFinitSurLaReponseLeDelaiOuLaCoupure) {
  THorlogeManuelleInstallee horloge;
  Connecter();
  // Answered: success, the answer's byte and value kept.
  Serveur.SurMessage = [&](const TypeMessageRecu& m) {
    if (m.OrdreId != CM_DEMANDER_LOGIN) return;
    // One byte, then a little-endian integer at offset 1; they come back in OctetReponseOrdreUtil
    // and ValeurReponseOrdreUtil as 3 and -12.
    QByteArray reponse(5, '\0');
    reponse[0] = 3;
    qToLittleEndian<int32_t>(-12, reponse.data() + 1);
    Serveur.Envoyer(CM_REPONDRE_ORDRE_UTIL, 7, reponse);
  };
  const uint8_t login[8] = {};
  // Blocks until the wait ends while still processing events, which lets the scripted server
  // answer from the same thread.
  EXPECT_TRUE(Client->EnvoyerOrdreSynchrone({7, GE_Unique}, CM_DEMANDER_LOGIN, 0, 2000, login, sizeof login));
  EXPECT_EQ(Client->OctetReponseOrdreUtil, 3);
  EXPECT_EQ(Client->ValeurReponseOrdreUtil, -12);
  EXPECT_TRUE(Client->ReponseRecue());

  // No answer: the time-out ends the wait (the clock moves once the wait has started).
  Serveur.SurMessage = nullptr;
  // Queued rather than called: the next line does not return until the wait ends, so its own loop
  // must run this advance of 2000 ms, the time-out given.
  QMetaObject::invokeMethod(&Serveur.Serveur, [&] { horloge->Avancer(2000); }, Qt::QueuedConnection);
  EXPECT_FALSE(Client->EnvoyerOrdreSynchrone({7, GE_Unique}, CM_DEMANDER_LOGIN, 0, 2000, login, sizeof login));
  EXPECT_TRUE(Client->Actif());

  // The server drops the link: the wait ends with failure, the transport goes inactive.
  bool deconnecte = false;
  Client->SurDeconnexion = [&](TCommunicationTcp*, int32_t, int32_t) { deconnecte = true; };
  Serveur.SurMessage = [&](const TypeMessageRecu& m) {
    if (m.OrdreId == CM_DEMANDER_LOGIN) Serveur.Pair->disconnectFromHost();
  };
  // With a time-out of 0 the wait still lasts until the cut is noticed, since SurDeconnexion has
  // run by the time the call returns.
  EXPECT_FALSE(Client->EnvoyerOrdreSynchrone({7, GE_Unique}, CM_DEMANDER_LOGIN, 0, 0, login, sizeof login));
  EXPECT_TRUE(deconnecte);
  EXPECT_FALSE(Client->Actif());
  EXPECT_FALSE(Client->Connecte());
  // With no socket left, a synchronous send fails at once.
  EXPECT_FALSE(Client->EnvoyerOrdreSynchrone({7, GE_Unique}, CM_DEMANDER_LOGIN, 0, 0, login, sizeof login));
}

TEST_F(ClientTcp, UneConnexionImpossibleAfficheLErreurQuiSeFermeSeule) {
  TCaptureMessagesAvecDelai captures;
  uint16_t libre = 0;
  {
    QTcpServer ferme;
    // The system gives a free port, and leaving the block closes the listener, so nothing listens
    // there when the client connects.
    ASSERT_TRUE(ferme.listen(QHostAddress::LocalHost, 0));
    libre = ferme.serverPort();
  }
  Client->PortServeur = QString::number(libre);
  ASSERT_TRUE(Client->Activer(true));
  // The refusal arrives as an event after Activer has returned true.
  ASSERT_TRUE(TournerJusqua([&] { return !captures.Messages().isEmpty(); }));
  EXPECT_EQ(captures.Messages()[0].Texte,
            QStringLiteral("Une erreur réseau est survenue (\"Connexion impossible\" sur le socket \"127.0.0.1\").\n"
                           "Vérifier les paramètres de communication et l'état des applications."));
  EXPECT_EQ(captures.Messages()[0].Delai, 5000u);
  EXPECT_EQ(Client->CodeErreur, 10061);
  EXPECT_EQ(Client->ErreurEvenement, TErrorEvent::eeConnect);

  // A handler of its own takes the error alone.
  Client->Desactiver(MDA_Aucun, true);
  int erreurs = 0;
  Client->SurErreurSocket = [&](TCommunicationTcp*, TSocketTcp*, TErrorEvent, int32_t& code) {
    ++erreurs;
    code = 0;
  };
  ASSERT_TRUE(Client->Activer(true));
  ASSERT_TRUE(TournerJusqua([&] { return erreurs > 0; }));
  // Still the one message from the first attempt: with SurErreurSocket set, nothing more is
  // displayed.
  EXPECT_EQ(captures.Messages().size(), 1);
}

TEST_F(ClientTcp, UnArriereDEnvoiAuDelaDuPlafondFermeLaConnexion) {
  Connecter();
  // The 512 KB sent below far exceed this limit of 1000 bytes.
  Client->PlafondFileEmission = 1000;
  bool deconnecte = false;
  Client->SurDeconnexion = [&](TCommunicationTcp*, int32_t, int32_t) { deconnecte = true; };
  // Random bytes do not compress: the frame is larger than what the socket takes at once.
  const QByteArray donnees = TSingletonCryptographieMS::GenererAleas(512 * 1024);
  TypeChaineCourte128 nom{};
  nom.DepuisString(QStringLiteral("TOrdreTest"));
  Client->EnvoyerOrdreReseau({7, GE_Unique}, nom, 0, 0, donnees.constData(), static_cast<uint32_t>(donnees.size()));
  // Checked without turning the loop: the limit is enforced during the send itself.
  EXPECT_FALSE(Client->Actif());
  ASSERT_TRUE(TournerJusqua([&] { return Serveur.Ferme; }));
}

TEST_F(ClientTcp, EnModeUnLeClientEcouteEtGardeLaPremiereConnexion) {
  Client->ModeConnexion = 1;
  Client->AdresseLocale = QStringLiteral("127.0.0.1");
  // Port 0 leaves the choice to the system, and PortEcoute then tells which port the peers must
  // use.
  Client->PortLocal = QStringLiteral("0");
  int connexions = 0;
  Client->SurConnexion = [&](TCommunicationTcp*, int32_t, int32_t) { ++connexions; };
  ASSERT_TRUE(Client->Activer(true));
  ASSERT_NE(Client->PortEcoute(), 0);
  QTcpSocket serveur, second;
  serveur.connectToHost(QHostAddress::LocalHost, Client->PortEcoute());
  ASSERT_TRUE(TournerJusqua([&] { return Client->Connecte(); }));
  second.connectToHost(QHostAddress::LocalHost, Client->PortEcoute());
  bool secondFerme = false;
  QObject::connect(&second, &QAbstractSocket::disconnected, [&] { secondFerme = true; });
  // The second peer does get a connection, which the client then closes; SurConnexion counts the
  // first alone.
  ASSERT_TRUE(TournerJusqua([&] { return secondFerme; }));
  EXPECT_EQ(connexions, 1);
  // The kept connection carries the exchange: ident, then the host record.
  serveur.write(ConstruireTrameClaire(ConstruireMessage(VersionMessage, CM_ENVOYER_IDENT_CONNEXION, {4, GE_Unique},
                                                        DeuxEntiers(0, 4).constData(), 8)));
  // The reply shows that the ident was handled, so IdentConnexion can be read.
  ASSERT_TRUE(TournerJusqua([&] { return serveur.bytesAvailable() >= TailleEnteteTrame; }));
  EXPECT_EQ(Client->IdentConnexion(), 4);
}

// Builds a carrier whose announced size is separate from the data, so that a test can announce 3
// bytes and supply 2.
QByteArray Porteur(uint8_t aVersion, const QString& aClasse, int32_t aAutorisations, int32_t aInterlocuteur,
                   const QByteArray& aDonnees, uint32_t aTailleAnnoncee) {
  TypeEnteteEnvoiOrdreReseau entete{};
  entete.Version = aVersion;
  entete.NomClasse.DepuisString(aClasse);
  entete.AutorisationsSpeciales = aAutorisations;
  entete.IdentifiantInterlocuteur = aInterlocuteur;
  entete.TailleDonnees = aTailleAnnoncee;
  return OctetsDe(entete) + aDonnees;
}

TEST_F(ClientTcp, LesPorteursDOrdresEtDeReponsesSontRemisAuPointDeTerminaison) {
  Connecter();
  struct TOrdre {
    QString Classe;
    int32_t Autorisations, Interlocuteur;
    QByteArray Donnees;
  };
  QList<TOrdre> ordres;
  Client->SurReceptionOrdreReseau = [&](const sockaddr_in&, const TypeInfosEchange&, const TypeChaineCourte128& nom,
                                        int32_t a, int32_t i, const uint8_t* d, uint32_t t) {
    ordres.append({nom.VersString(), a, i, QByteArray(reinterpret_cast<const char*>(d), t)});
  };
  QList<QByteArray> reponses;
  Client->SurReceptionReponseOrdreReseau = [&](const TypeInfosEchange&, const TypeChaineCourte128& nom,
                                               const uint8_t* d, uint32_t t) {
    reponses.append(nom.VersString().toUtf8() + ':' + QByteArray(reinterpret_cast<const char*>(d), t));
  };
  // Versions 0 and 1 are read; 2 is not; a length beyond what the carrier holds is refused.
  Serveur.Envoyer(CM_ENVOYER_OrdreReseau, 7, Porteur(1, QStringLiteral("TOrdreA"), 5, -3, "abc", 3));
  Serveur.Envoyer(CM_ENVOYER_OrdreReseau, 7, Porteur(2, QStringLiteral("TOrdreB"), 0, 0, "x", 1));
  Serveur.Envoyer(CM_ENVOYER_OrdreReseau, 7, Porteur(0, QStringLiteral("TOrdreC"), 0, 0, "xy", 3));
  Serveur.Envoyer(CM_ENVOYER_OrdreReseau, 7, Porteur(0, QStringLiteral("TOrdreD"), 1, 2, "", 0));
  TypeEnteteReponseOrdreReseau reponse{};
  reponse.NomClasse.DepuisString(QStringLiteral("TReponse"));
  reponse.TailleDonnees = 2;
  Serveur.Envoyer(CM_REPONDRE_OrdreReseau, 7, OctetsDe(reponse) + "ok");
  // Sent last on the same connection, the answer arrives after the four orders, so its arrival
  // means that each has been accepted or dropped.
  ASSERT_TRUE(TournerJusqua([&] { return !reponses.isEmpty(); }));
  // TOrdreA and TOrdreD remain. TOrdreB has version 2 and TOrdreC announces 3 bytes for 2, and
  // neither closes the connection.
  ASSERT_EQ(ordres.size(), 2);
  EXPECT_EQ(ordres[0].Classe, QStringLiteral("TOrdreA"));
  EXPECT_EQ(ordres[0].Autorisations, 5);
  EXPECT_EQ(ordres[0].Interlocuteur, -3);
  EXPECT_EQ(ordres[0].Donnees, QByteArray("abc"));
  EXPECT_EQ(ordres[1].Classe, QStringLiteral("TOrdreD"));
  EXPECT_TRUE(ordres[1].Donnees.isEmpty());
  EXPECT_EQ(reponses, QList<QByteArray>{QByteArray("TReponse:ok")});
  EXPECT_TRUE(Client->Actif());
}

TEST_F(ClientTcp, LAvisDeDeconnexionEstRemisAvecSaRaisonEtSonParametre) {
  Connecter();
  QList<std::pair<uint8_t, double>> avis;
  Client->OnDeconnexionApplicatif = [&](TCommunicationTcp*, int32_t ident, uint8_t raison, double parametre) {
    EXPECT_EQ(ident, 7);
    avis.append({raison, parametre});
  };
  TypeMessageDeconnexion message{};
  message.Raison = MDA_DeconnexionParAdministrateur;
  // 0.25 is exact in binary, so the value can be compared for equality after the trip.
  message.DefinirParametre(0.25);
  Serveur.Envoyer(CM_DECONNEXION, 7, OctetsDe(message));
  ASSERT_TRUE(TournerJusqua([&] { return !avis.isEmpty(); }));
  EXPECT_EQ(avis[0].first, MDA_DeconnexionParAdministrateur);
  EXPECT_EQ(avis[0].second, 0.25);
}

TEST_F(ClientTcp, UneTrameMalformeeDuServeurDesactiveLeClient) {
  Connecter();
  QStringList raisons;
  Client->SurMauvaisFormatEchangeDonnees = [&](const sockaddr_in&, const QString&, const QString& r) {
    raisons.append(r);
  };
  // The length at offset 2 is 0, so no body is awaited and the version alone causes the refusal.
  Serveur.Pair->write(QByteArray("\x07\x01\x00\x00\x00\x00", 6));  // frame version 7
  ASSERT_TRUE(TournerJusqua([&] { return !raisons.isEmpty(); }));
  EXPECT_EQ(raisons[0], QStringLiteral("Version 7 non supportée"));
  EXPECT_FALSE(Client->Actif());
  ASSERT_TRUE(TournerJusqua([&] { return Serveur.Ferme; }));
}

TEST_F(ClientTcp, LesChangementsDEtatSontNotifiesEtLaDesactivationLesEfface) {
  Connecter();
  // Quoi tells the callbacks apart in one list: M for exclusive mode, V for its lock, T for long
  // processing.
  struct TChangement {
    char Quoi;
    bool Valeur;
    uint8_t Genre;
  };
  QList<TChangement> changements;
  Client->SurChangementModeExclusif = [&](TCommunicationTcp*, bool v, uint8_t g, int32_t, bool, TypeActionExclusive,
                                          int32_t) { changements.append({'M', v, g}); };
  Client->SurChangementVerrouModeExclusif = [&](TCommunicationTcp*, bool v, uint8_t g, int32_t) {
    changements.append({'V', v, g});
  };
  Client->SurChangementTraitementLongEnCours = [&](TCommunicationTcp*, bool v, uint8_t g, int32_t) {
    changements.append({'T', v, g});
  };
  Client->ChangerModeExclusif(true, GenreChangementConnexion, 7);
  Client->ChangerModeExclusif(true, GenreChangementConnexion, 7);  // unchanged: nothing
  Client->ChangerModeExclusif(true, 9, 7);                         // unknown kind: nothing
  EXPECT_TRUE(Client->ModeExclusif);
  Client->ChangerVerrouModeExclusif(true, GenreChangementPropre, 0);
  EXPECT_TRUE(Client->VerrouServeur);
  // The server's long processing, announced by the server: always a change.
  QByteArray etat(403, '\0');
  // Only the first byte is set, and it carries the state: 1 for running, 0 for ended in the next
  // test.
  etat[0] = 1;
  Serveur.Envoyer(CM_TRAITEMENT_LONG_MODIFIE, 7, etat);
  Serveur.Envoyer(CM_TRAITEMENT_LONG_MODIFIE, 7, etat);
  ASSERT_TRUE(TournerJusqua([&] { return changements.size() >= 4; }));
  EXPECT_TRUE(Client->TraitementLongServeur);
  const QList<char> quoi{changements[0].Quoi, changements[1].Quoi, changements[2].Quoi, changements[3].Quoi};
  EXPECT_EQ(quoi, (QList<char>{'M', 'V', 'T', 'T'}));
  EXPECT_EQ(changements[0].Genre, GenreChangementConnexion);
  EXPECT_EQ(changements[2].Genre, GenreChangementPropre);

  // Deactivation clears every state, with its events.
  Client->Desactiver(MDA_Aucun, true);
  EXPECT_FALSE(Client->ModeExclusif);
  EXPECT_FALSE(Client->VerrouServeur);
  EXPECT_FALSE(Client->ModeExclusifServeur);
  EXPECT_FALSE(Client->TraitementLongEnCours);
  // Four notices came before, so the deactivation adds two.
  EXPECT_EQ(changements.size(), 6);
}

TEST_F(ClientTcp, LesDebutsEtFinsDeTraitementLongSontDitsAuxDeuxAbonnes) {
  Connecter();
  struct TChangement {
    bool Valeur;
    uint8_t Genre;
    int32_t Ident;
    // Lets whole lists of changes be compared at once.
    bool operator==(const TChangement&) const = default;
  };
  QList<TChangement> endpoint, ecran;
  Client->SurChangementTraitementLongEnCours = [&](TCommunicationTcp*, bool v, uint8_t g, int32_t i) {
    endpoint.append({v, g, i});
  };
  Client->OnTraitementLongChange = [&](TCommunicationTcp* s, bool v, uint8_t g, int32_t i) {
    EXPECT_EQ(s, Client.get());
    ecran.append({v, g, i});
  };
  // The server's long processing starts and ends (told by the server), then the client's own.
  QByteArray etat(403, '\0');
  etat[0] = 1;
  Serveur.Envoyer(CM_TRAITEMENT_LONG_MODIFIE, 7, etat);
  etat[0] = 0;
  Serveur.Envoyer(CM_TRAITEMENT_LONG_MODIFIE, 7, etat);
  ASSERT_TRUE(TournerJusqua([&] { return endpoint.size() >= 2; }));
  Client->ChangerTraitementLong(true, GenreChangementConnexion, 7);
  Client->ChangerTraitementLong(true, 9, 7);  // unknown kind: nothing
  // The genre tells whose processing changed: the server's comes with ident 0, the client's with
  // ident 7.
  const QList<TChangement> attendus{
      {true, GenreChangementPropre, 0}, {false, GenreChangementPropre, 0}, {true, GenreChangementConnexion, 7}};
  EXPECT_EQ(ecran, attendus);
  EXPECT_EQ(endpoint, attendus);

  // Told with no endpoint handler, and a handler may deactivate the transport.
  Client->SurChangementTraitementLongEnCours = nullptr;
  Client->OnTraitementLongChange = [&](TCommunicationTcp*, bool v, uint8_t g, int32_t i) {
    ecran.append({v, g, i});
    // Deactivates the transport while the notice is still being delivered.
    Client->Desactiver(MDA_Aucun, true);
  };
  Client->ChangerTraitementLong(false, GenreChangementConnexion, 7);
  // Three entries from before and one from this call: the deactivation inside the handler does not
  // call it again.
  ASSERT_EQ(ecran.size(), 4);
  EXPECT_EQ(ecran.last(), (TChangement{false, GenreChangementConnexion, 7}));
  EXPECT_FALSE(Client->Actif());
}

TEST_F(ClientTcp, LArriveeDeLaReponseAttendueEstDite) {
  THorlogeManuelleInstallee horloge;
  Connecter();
  // What the subscriber sees when told: the wait is over and the answer stored.
  struct TVu {
    bool ReponseRecue;
    uint8_t Octet;
    bool operator==(const TVu&) const = default;
  };
  QList<TVu> vus;
  Client->OnReceptionMessageAttente = [&](TCommunicationTcp* s) {
    EXPECT_EQ(s, Client.get());
    // Reads the client's fields during the notice itself, which shows they are filled before the
    // subscriber is called.
    vus.append({Client->ReponseRecue(), Client->OctetReponseOrdreUtil});
  };
  const uint8_t login[8] = {};
  QByteArray reponse(5, '\0');
  reponse[0] = 3;
  // The two answers that end a wait: to a user order, and to a long processing.
  struct TCas {
    uint32_t Reponse;
    QByteArray Charge;
  };
  for (const TCas& cas : {TCas{CM_REPONDRE_ORDRE_UTIL, reponse}, TCas{CM_REPONDRE_TRAITEMENT_LONG, QByteArray(1, '\1')}}) {
    SCOPED_TRACE(cas.Reponse);
    vus.clear();
    Serveur.SurMessage = [&](const TypeMessageRecu& m) {
      if (m.OrdreId == CM_DEMANDER_LOGIN) Serveur.Envoyer(cas.Reponse, 7, cas.Charge);
    };
    EXPECT_TRUE(Client->EnvoyerOrdreSynchrone({7, GE_Unique}, CM_DEMANDER_LOGIN, 0, 2000, login, sizeof login));
    // The octet is 3 in both cases: the first answer stores it, and the second, whose payload is
    // 1, leaves it alone.
    EXPECT_EQ(vus, (QList<TVu>{{true, 3}}));
  }

  // A wait that times out is not told; nor is an answer that no wait is waiting for.
  vus.clear();
  // Silences the server, and drops a handler that still refers to cas, gone with the loop.
  Serveur.SurMessage = nullptr;
  QMetaObject::invokeMethod(&Serveur.Serveur, [&] { horloge->Avancer(2000); }, Qt::QueuedConnection);
  EXPECT_FALSE(Client->EnvoyerOrdreSynchrone({7, GE_Unique}, CM_DEMANDER_LOGIN, 0, 2000, login, sizeof login));
  int reponses = 0;
  Client->SurReponseOrdreUtil = [&](int32_t, uint8_t, int32_t) { ++reponses; };
  Serveur.Envoyer(CM_REPONDRE_ORDRE_UTIL, 7, reponse);
  // Waits for the ordinary callback, so the late answer has been handled before vus is found
  // empty.
  ASSERT_TRUE(TournerJusqua([&] { return reponses == 1; }));
  EXPECT_TRUE(vus.isEmpty());
}

// Stands in for the user base service: it notes each argument and returns whatever Resultat holds.
class TRecuperationFactice : public TObjetInterfacable, public virtual IRecuperationBaseUtilisateurs {
 public:
  KR_INTERFACES(TObjetInterfacable, IRecuperationBaseUtilisateurs)
  QList<bool> Appels;
  bool Resultat = true;
  bool RecupererBaseUtilisateurs(bool aRecreer) override {
    Appels.append(aRecreer);
    return Resultat;
  }
};

TEST(ClientTcpBaseUtilisateurs, LaRecuperationPasseParLeServiceDeLaBase) {
  TCommunicationTcpClient client;
  EXPECT_FALSE(client.RecupererBaseUtilisateurs(true));  // no service registered
  // This reference keeps the object readable after it leaves the dictionary.
  IPtr<TRecuperationFactice> service(Creer<TRecuperationFactice>());
  TSingletonDictionnaireExtensions::AjouterExtension(IRecuperationBaseUtilisateurs::IID, service);
  EXPECT_TRUE(client.RecupererBaseUtilisateurs(true));
  service->Resultat = false;
  EXPECT_FALSE(client.RecupererBaseUtilisateurs(false));
  // The dictionary is shared by the whole process, so a service left there would reach later
  // tests.
  TSingletonDictionnaireExtensions::SupprimerExtension(IRecuperationBaseUtilisateurs::IID);
  // The first call, made before registration, left no trace; the other two passed their argument
  // through unchanged.
  EXPECT_EQ(service->Appels, (QList<bool>{true, false}));
}

}  // namespace
