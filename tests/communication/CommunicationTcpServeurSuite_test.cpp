// The TCP server transport against hostile peers, on deactivation, in exclusive mode, in its
// handshake answers and while it contacts its clients.
#include "communication/transport/CommunicationTcpServeur.h"

#include <gtest/gtest.h>

#include <tuple>

#include "communication/ServeurTcpEssai.h"

namespace {

// Peers that do not play by the rules, each against a live server, which goes on serving a
// well-behaved client.
TEST_F(ServeurTcp, LesPairsHostilesNeBloquentPasLeServeur) {
  // The lambdas capture nothing, so Jouer receives the fixture to reach the server and the clock,
  // then the hostile peer and the well-behaved one. A case may change server settings; the loop
  // below puts them back.
  struct TCas {
    const char* Nom;
    std::function<void(ServeurTcp& t, TPair& hostile, TPair& sage)> Jouer;
  };
  const TCas cas[] = {
      {"une trame octet par octet",
       [](ServeurTcp&, TPair& h, TPair&) {
         const QByteArray trame = Trame(CM_DEMANDER_HOST, h.Ident());
         for (const char octet : trame) {
           // Flushing and running the event loop after each byte lets the server read the frame in
           // fragments, so it has to keep an incomplete frame from one read to the next.
           h.Socket.write(&octet, 1);
           h.Socket.flush();
           QCoreApplication::processEvents();
         }
         ASSERT_TRUE(h.Attendre(CM_ENVOYER_HOST));
         // Attendre returns once an answer is there; the exact count also rules out a second
         // answer to the same frame.
         EXPECT_EQ(h.De(CM_ENVOYER_HOST).size(), 1);
       }},
      {"mille trames d'un coup",
       [](ServeurTcp& t, TPair& h, TPair&) {
         QByteArray paquet;
         // The thousand frames are glued into one buffer and written in one call, so a single read
         // on the server may hold many frames and end in the middle of one.
         for (int i = 0; i < 1000; ++i) paquet += Trame(CM_DEMANDER_HOST, h.Ident());
         h.Socket.write(paquet);
         ASSERT_TRUE(h.Attendre(CM_ENVOYER_HOST, 1000));
         EXPECT_EQ(h.De(CM_ENVOYER_HOST).size(), 1000);
         // A burst of valid requests must not be counted against the peer in the black list.
         EXPECT_EQ(t.BlackListe.Nombre(QStringLiteral("EchangeDonnées")), 0);
       }},
      {"une connexion muette",
       [](ServeurTcp& t, TPair& h, TPair& sage) {
         // Silent connections are dropped here only because this flag is on; the loop turns it off
         // again after the case.
         t.Serveur->DeconnexionClientsTcpMorts = true;
         // The clock stops one unit short of the limit: the hostile peer must still be connected.
         // The next advance of 1 brings its silence to exactly DelaiInactiviteTCP, while the other
         // peer, having just spoken, has been silent for 1.
         t.Horloge->Avancer(DelaiInactiviteTCP - 1);
         sage.Envoyer(CM_DEMANDER_HOST, sage.Ident());  // the well-behaved one speaks meanwhile
         ASSERT_TRUE(sage.Attendre(CM_ENVOYER_HOST));
         // Messages accumulate in the peer, so this answer is discarded; otherwise the wait at the
         // end of the loop could be met by it instead of by a new one.
         sage.Messages.clear();
         EXPECT_FALSE(h.Ferme);
         t.Horloge->Avancer(1);
         ASSERT_TRUE(TournerJusqua([&] { return h.Ferme; }));
         // A silent peer is closed without the farewell message that a deactivation sends.
         EXPECT_TRUE(h.De(CM_DECONNEXION).isEmpty());
         EXPECT_EQ(t.Serveur->ArticleParIdent(h.Ident()), 0u);
       }},
      {"un pair qui ne lit pas 50 Mio",
       [](ServeurTcp& t, TPair& h, TPair&) {
         TJournauxFauxInstalles journaux;
         // With a bounded read buffer Qt stops draining the system socket, so the system's buffers
         // fill up and the rest has to wait in the server's send queue.
         h.Socket.setReadBufferSize(4096);  // the peer stops taking bytes
         constexpr int64_t plafond = 8 * 1024 * 1024;
         t.Serveur->PlafondFileEmission = plafond;
         QByteArray mio(1024 * 1024, Qt::Uninitialized);
         // Random content would not shrink if it were compressed on the way, so each message
         // really weighs about 1 MiB in the queue.
         TSingletonCryptographieMS::GenererAleas(reinterpret_cast<uint8_t*>(mio.data()), mio.size());
         int64_t maximum = 0;
         // 50 sends of 1 MiB against a ceiling of 8 MiB: the ceiling is passed well before the
         // end, and the remaining sends go to a connection already being given up.
         for (int i = 0; i < 50; ++i) {
           t.Serveur->EnvoyerOrdre({h.Ident(), GE_Unique}, CM_DEBUT_REQUETE, 0, mio.constData(),
                                   static_cast<uint32_t>(mio.size()));
           uint32_t article = 0;
           TypeClientIP fiche;
           // The queue is measured after each send, while the connection can still be found, to
           // keep its highest size.
           if (t.Serveur->ChercherParIdent(h.Ident(), article, fiche))
             maximum = std::max<int64_t>(maximum, fiche.BuffersCommunication.Envoi->GetSize());
         }
         // The ceiling may be overshot by the message that crosses it and its wrapping, hence a
         // margin of two messages: 8 + 2 = 10 MiB at most, far from the 50 sent.
         EXPECT_LE(maximum, plafond + 2 * mio.size());
         // One journal entry for the whole episode: the sends that follow the overflow must not
         // add one each.
         EXPECT_EQ(journaux->EntreesDeTitre(QStringLiteral("Communication TCP")).size(), 1u);
         // Its queue is emptied at once; the socket goes once the close delay has passed.
         uint32_t article = 0;
         TypeClientIP fiche;
         if (t.Serveur->ChercherParIdent(h.Ident(), article, fiche)) {
           EXPECT_EQ(fiche.BuffersCommunication.Envoi->GetSize(), 0);
         }
         // Lets go of the local copy of the record, and of the buffer pointers in it, before the
         // connection is removed.
         fiche = {};
         t.Horloge->Avancer(TSocketTcp::DelaiFermeture);
         ASSERT_TRUE(TournerJusqua([&] { return t.Serveur->ArticleParIdent(h.Ident()) == 0; }));
       }},
  };
  for (const TCas& c : cas) {
    // Names the case in every failure message, since all cases share the same assertions below.
    SCOPED_TRACE(c.Nom);
    // Each case gets two new connections, released at the end of the turn, but the same server:
    // what one case breaks would show in the next.
    auto sage = Connecte();
    auto hostile = Connecte();
    c.Jouer(*this, *hostile, *sage);
    // An ASSERT inside the lambda only leaves the lambda, so the fatal failure has to be checked
    // here to stop the test.
    if (HasFatalFailure()) return;
    sage->Envoyer(CM_DEMANDER_HOST, sage->Ident());
    EXPECT_TRUE(sage->Attendre(CM_ENVOYER_HOST));
    EXPECT_FALSE(sage->Ferme);
    // Both settings belong to the shared server; left as they are, they would alter the cases that
    // follow.
    Serveur->DeconnexionClientsTcpMorts = false;
    Serveur->PlafondFileEmission = TCommunicationTcp::PlafondFileEmissionParDefaut;
  }
}

TEST_F(ServeurTcp, LaDesactivationVideLaTableEtPrevientLesConnexions) {
  auto a = Connecte();
  auto b = Connecte();
  // Forgets the changes recorded while the two peers connected, so that the last one examined
  // below comes from the deactivation.
  Changements.clear();
  ASSERT_TRUE(Serveur->Desactiver(MDA_ArretFonctionServeur, true));
  EXPECT_EQ(Serveur->TableClientsConnectes(), nullptr);
  EXPECT_FALSE(Serveur->TimerClientsAContacter().Active());
  ASSERT_TRUE(TournerJusqua([&] { return a->Ferme && b->Ferme; }));
  for (TPair* p : {a.get(), b.get()}) {
    // Each peer receives the farewell exactly once before its socket closes, and its first byte
    // carries the reason given to Desactiver.
    ASSERT_EQ(p->De(CM_DECONNEXION).size(), 1);
    EXPECT_EQ(static_cast<uint8_t>(p->De(CM_DECONNEXION).first().Parametre[0]), MDA_ArretFonctionServeur);
  }
  EXPECT_EQ(Changements.last(), (std::pair<TypeGenreChangementClientsConnectes, int32_t>{GCCC_Finalisation, 0}));
  // Idents go on after a new activation.
  ASSERT_TRUE(Serveur->Activer(true));
  auto c = Connecte();
  // The first two connections took 1 and 2. The table was destroyed in between, but the numbering
  // was not restarted, so an old ident cannot designate a new connection.
  EXPECT_EQ(c->Ident(), 3);
}

TEST_F(ServeurTcp, ModeExclusifVerrouEtTraitementLongSontNotifiesAuxConnexionsConcernees) {
  TJournauxFauxInstalles journaux;
  auto logue = Connecte();
  auto anonyme = Connecte();
  // The peer presents itself as a client, is logged in, then is attached to the published base.
  // The other peer does none of this and serves as the control at the end.
  logue->Envoyer(CM_ENVOYER_HOST, logue->Ident(), HostClient(GP_Client));
  ASSERT_TRUE(logue->Attendre(CM_ENVOYER_HOST));
  Loguer(logue->Ident());
  Serveur->ModifierBaseDemandee(logue->Ident(), GBD_BasePubliee, QStringLiteral("Base"));

  // The server's mode goes to the logged connections of the published base.
  Serveur->ChangerModeExclusif(true, GenreChangementPropre, 0);
  ASSERT_TRUE(logue->Attendre(CM_MODE_EXCLUSIF_MODIFIE));
  // The length is given explicitly because the payload contains null bytes, at which a plain
  // literal would be cut.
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
  // The lock set just above makes this request ineffective: the mode stays on.
  Serveur->ChangerModeExclusif(false, GenreChangementPropre, 0);
  EXPECT_TRUE(Serveur->ModeExclusif);

  // Long processing asked by a connection: answered with the state asked, or 0 when the
  // server is in that state already; the logged connections are told the server's state.
  QList<std::tuple<bool, uint8_t, int32_t>> traitementsLongs;
  Serveur->OnTraitementLongChange = [&](TCommunicationTcp*, bool v, uint8_t g, int32_t i) {
    traitementsLongs.append({v, g, i});
  };
  // The request has a fixed size of 403 bytes; the first one is the state asked, 1 to start, and
  // the rest stays zero.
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
  // Watchers are told the server's start, then the connection's.
  EXPECT_EQ(traitementsLongs, (QList<std::tuple<bool, uint8_t, int32_t>>{
                                  {true, GenreChangementPropre, 0}, {true, GenreChangementConnexion, logue->Ident()}}));
  // The same request again, while the processing is already running, is the case answered with 0.
  logue->Envoyer(CM_ENVOYER_TRAITEMENT_LONG, logue->Ident(), demande);
  ASSERT_TRUE(logue->Attendre(CM_REPONDRE_TRAITEMENT_LONG, 2));
  EXPECT_EQ(logue->De(CM_REPONDRE_TRAITEMENT_LONG)[1].Parametre, QByteArray(1, '\0'));

  // This exchange acts as a barrier: TCP keeps the order, so once the answer is in, any
  // notification sent earlier to this peer would have arrived too, and its absence can be checked.
  anonyme->Envoyer(CM_DEMANDER_HOST, anonyme->Ident());
  ASSERT_TRUE(anonyme->Attendre(CM_ENVOYER_HOST));
  EXPECT_TRUE(anonyme->De(CM_MODE_EXCLUSIF_MODIFIE).isEmpty());
  EXPECT_TRUE(anonyme->De(CM_TRAITEMENT_LONG_MODIFIE).isEmpty());
}

TEST_F(ServeurTcp, LesReponsesDIdentificationEtDAuthentificationCachentCeQuElleDoivent) {
  auto pair = Connecte();
  const int32_t ident = pair->Ident();
  // A uniform filler makes any byte changed outside the login visible. The login sits at offset 8
  // and the comparison below skips bytes 8 to 75.
  QByteArray identification(100, '\x11');
  const TypeLoginCrypte login = TypeLoginCrypte::De(QStringLiteral("DUPONT"));
  std::memcpy(identification.data() + 8, &login, sizeof login);
  struct TCas {
    uint8_t Drapeau;
    bool LoginGarde;
  };
  for (const TCas& c : {TCas{1, true}, TCas{0, false}}) {
    // Answers accumulate from one turn to the next, so the wait is for one more than those already
    // received.
    const qsizetype n = pair->De(CM_REPONDRE_IDENTIFICATION).size();
    Serveur->EnvoyerReponseIdentification(ident, c.Drapeau, identification.constData(), identification.size());
    ASSERT_TRUE(pair->Attendre(CM_REPONDRE_IDENTIFICATION, n + 1));
    const QByteArray recu = pair->De(CM_REPONDRE_IDENTIFICATION).last().Parametre;
    ASSERT_EQ(recu.size(), identification.size());
    TypeLoginCrypte lu;
    std::memcpy(&lu, recu.constData() + 8, sizeof lu);
    EXPECT_EQ(lu.LireValeur(), c.LoginGarde ? QStringLiteral("DUPONT") : QString());
    // Whether the login is kept or blanked, the 8 bytes before it and the 24 after it must come
    // through unchanged.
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
      // The hidden key is replaced by a full 60 characters rather than emptied, so not even the
      // length of the real one, 12, can be read from the answer.
      EXPECT_EQ(lue.VersString().size(), 60);
      EXPECT_NE(lue.VersString().left(12), QStringLiteral("CLEDESESSION"));
    }
    // The ciphered copy the client reads (from 168 on) is left as it came.
    EXPECT_EQ(recu.mid(168), authentification.mid(168));
  }
  // Nothing for an unknown connection.
  Serveur->EnvoyerReponseIdentification(99, 1, identification.constData(), identification.size());
  // Another barrier: when this answer arrives, a reply wrongly sent to this peer would already be
  // counted. The total stays at the 2 from the first loop.
  pair->Envoyer(CM_DEMANDER_HOST, ident);
  ASSERT_TRUE(pair->Attendre(CM_ENVOYER_HOST));
  EXPECT_EQ(pair->De(CM_REPONDRE_IDENTIFICATION).size(), 2);
}

TEST_F(ServeurTcp, LeServeurContacteSesClientsToutesLesDixSecondes) {
  QTcpServer client;
  // Port 0 lets the system choose a free port, which is then passed to the server as text. The
  // spaces around the address must not prevent the connection.
  ASSERT_TRUE(client.listen(QHostAddress::LocalHost, 0));
  int changements = 0;
  Serveur->SurChangementClientsAContacter = [&] { ++changements; };
  Serveur->AjouterClientAContacter(QStringLiteral(" 127.0.0.1 "), QString::number(client.serverPort()),
                                   QStringLiteral("Poste"));
  EXPECT_EQ(changements, 1);
  // Returns a copy of the first entry, so it has to be called again each time the current state is
  // wanted, notably inside the waits.
  const auto entree = [&] {
    auto it = Serveur->TableClientsAContacter().Iterateur();
    EXPECT_TRUE(it.Suivant());
    return it.Courant();
  };
  QCoreApplication::processEvents();
  // Adding a client does not contact it: nothing happens until the timer's first tick.
  EXPECT_FALSE(client.hasPendingConnections());

  Horloge->Avancer(PeriodeClientsAContacter);
  EXPECT_TRUE(entree().CnxEnCours);
  ASSERT_TRUE(TournerJusqua([&] { return client.hasPendingConnections(); }));
  std::unique_ptr<QTcpSocket> socket(client.nextPendingConnection());
  // QTcpServer is the parent of the sockets it hands out; detaching this one leaves the unique_ptr
  // as its sole owner.
  socket->setParent(nullptr);
  // The client's side may see the connection before the server has recorded it; the entry is
  // settled once it carries an ident.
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
  // The ident back at 0 marks the entry as not connected, which is what lets the next tick try it
  // again.
  EXPECT_EQ(entree().IdentConnexion, 0u);
  Horloge->Avancer(PeriodeClientsAContacter);
  ASSERT_TRUE(TournerJusqua([&] { return client.hasPendingConnections(); }));

  // A client that does not answer: the attempt ends, and is made again at the next tick.
  client.close();
  // Drops the connection opened by the last tick. If close() has already discarded it, the pointer
  // is null and delete does nothing.
  delete client.nextPendingConnection();
  // The server's side of that connection had succeeded, so the entry first receives an ident, then
  // loses it when the closing is noticed.
  ASSERT_TRUE(TournerJusqua([&] { return entree().IdentConnexion != 0; }));
  const int32_t second = static_cast<int32_t>(entree().IdentConnexion);
  ASSERT_TRUE(TournerJusqua([&] { return Serveur->ArticleParIdent(second) == 0; }));
  Horloge->Avancer(PeriodeClientsAContacter);
  EXPECT_TRUE(entree().CnxEnCours);
  // Nobody listens on the port any more: the attempt must clear its own flag, or the entry would
  // look busy for good and not be retried.
  ASSERT_TRUE(TournerJusqua([&] { return !entree().CnxEnCours; }));
  EXPECT_EQ(entree().IdentConnexion, 0u);
  // The callback refers to a local counter, while the server belongs to the fixture and outlives
  // this function.
  Serveur->SurChangementClientsAContacter = nullptr;
}

}  // namespace
