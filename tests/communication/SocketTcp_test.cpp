/*
 * Exercises the sockets and their listener over loopback connections: delivery, back pressure,
 * grouping of writes, re-entrance, closing, destruction and errors. Arriving bytes reach
 * SurLecture, which moves them from the socket into a queue and returns whether it got something;
 * SurDecodage then consumes that queue. In the other direction Envoyer keeps bytes in the socket
 * up to PlafondEnAttente, and TrameEcrite marks the end of a frame so they can go, at once outside
 * a decoding or at the end of the turn inside one. Handlers run from the event loop, so tests turn
 * it until a condition holds.
 */
#include "communication/transport/SocketTcp.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <memory>
#include <vector>

#include "communication/frames/BufferDynamique.h"
#include "foundation/application/ApplicationBibliotheque.h"
#include "foundation/kernel/KrExceptions.h"
#include "support/BoucleEvenements.h"
#include "support/HorlogeManuelle.h"

namespace {

// The i / 251 term shifts the sequence, so it does not repeat every 256 bytes: offset 0 holds 0,
// while offset 256 gives 1792 + 1, that is 1 after the mask. A block of 256 bytes lost or swapped
// in transit therefore shows up in a comparison.
QByteArray Motif(int taille) {
  QByteArray octets(taille, Qt::Uninitialized);
  for (int i = 0; i < taille; ++i) octets[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return octets;
}

// A connected pair over 127.0.0.1: the socket the test opened and the one the listener accepted.
struct TPaire {
  TEcouteTcp Ecoute;
  std::unique_ptr<TSocketTcp> Client = std::make_unique<TSocketTcp>();
  std::unique_ptr<TSocketTcp> Accepte;

  // Port 0 lets the system choose a free port, read back through Port(). The accept handler
  // captures this, so a TPaire must stay where it was built.
  bool Connecter() {
    Ecoute.SurConnexionEntrante = [this](std::unique_ptr<TSocketTcp> s) { Accepte = std::move(s); };
    if (!Ecoute.Ecouter(QStringLiteral("127.0.0.1"), 0)) return false;
    bool connecte = false;
    Client->SurConnexion = [&connecte] { connecte = true; };
    Client->Ouvrir(QStringLiteral("127.0.0.1"), Ecoute.Port());
    const bool ok = TournerJusqua([&] { return connecte && Accepte != nullptr; });
    // The handler refers to a local variable of this method and must not outlive it.
    Client->SurConnexion = nullptr;
    return ok;
  }
};

// Reads everything a socket receives into a queue, and copies it out on each decoding.
struct TLecteur {
  TBufferDynamique* Buffer = new TBufferDynamique();
  QByteArray Recu;
  int Decodages = 0;
  ~TLecteur() { Buffer->ReleaseRef(); }
  // What was decoded, then what is still in the socket and the queue (at its close).
  QByteArray ToutCeQuiEstArrive(TSocketTcp& s) {
    // At a close, bytes may still sit in the socket with no decoding to come, so they are drained
    // by hand. The tail is only in the returned value; Recu does not gain it.
    while (Buffer->LireSocket(s)) {}
    const int n = static_cast<int>(Buffer->GetSize());
    QByteArray reste(n, Qt::Uninitialized);
    (void)Buffer->Get(reste.data(), n);
    Buffer->ReInitSauvegarde();
    return Recu + reste;
  }
  void Brancher(TSocketTcp& s) {
    s.SurLecture = [this, &s] {
      bool lu = false;
      while (Buffer->LireSocket(s)) lu = true;
      return lu;
    };
    s.SurDecodage = [this] {
      ++Decodages;
      const int n = static_cast<int>(Buffer->GetSize());
      QByteArray morceau(n, Qt::Uninitialized);
      if (Buffer->Get(morceau.data(), n)) Recu += morceau;
      Buffer->ReInitSauvegarde();
    };
  }
};

TEST(SocketTcp, LesOctetsArriventEntiersEtDansLOrdreParLaFileDeReception) {
  TPaire paire;
  ASSERT_TRUE(paire.Connecter());
  EXPECT_TRUE(paire.Client->Connecte());
  EXPECT_EQ(paire.Accepte->AdresseDistante(), 0x7F000001u);
  TLecteur lecteur;
  lecteur.Brancher(*paire.Accepte);

  const QByteArray attendu = Motif(300 * 1024);
  TBufferDynamique* envoi = new TBufferDynamique();
  ASSERT_TRUE(envoi->Put(attendu.constData(), static_cast<int>(attendu.size())));
  paire.Client->SurEcriture = [&] { (void)envoi->EcrireSocket(*paire.Client); };
  (void)envoi->EcrireSocket(*paire.Client);
  ASSERT_TRUE(TournerJusqua([&] { return lecteur.Recu.size() >= attendu.size(); }));
  EXPECT_EQ(lecteur.Recu, attendu);
  EXPECT_TRUE(envoi->EstVide());
  envoi->ReleaseRef();
}

TEST(SocketTcp, EnvoyerPrendAuPlusCeQueLePlafondLaisseEtSignaleQuandLaPlaceRevient) {
  TPaire paire;
  ASSERT_TRUE(paire.Connecter());
  paire.Client->PlafondEnAttente = 1000;
  const QByteArray octets = Motif(3000);
  // With nothing waiting, the cap of 1000 leaves room for 1000 of the 3000 bytes. The next call
  // finds the socket full and gets 0.
  EXPECT_EQ(paire.Client->Envoyer(octets.constData(), 3000), 1000);
  EXPECT_EQ(paire.Client->Envoyer(octets.constData() + 1000, 2000), 0);
  EXPECT_LE(paire.Client->OctetsNonEnvoyes(), 1000);
  int ecritures = 0;
  paire.Client->SurEcriture = [&] { ++ecritures; };
  ASSERT_TRUE(TournerJusqua([&] { return ecritures > 0; }));
  EXPECT_GT(paire.Client->Envoyer(octets.constData() + 1000, 2000), 0);
}

TEST(SocketTcp, LeDecodageNeSeRappellePasLuiMemeMaisLesOctetsArriventPendantUneAttente) {
  TPaire paire;
  ASSERT_TRUE(paire.Connecter());
  TLecteur lecteurClient;
  lecteurClient.Brancher(*paire.Client);
  TBufferDynamique* reception = new TBufferDynamique();
  TSocketTcp& serveur = *paire.Accepte;
  serveur.SurLecture = [&] {
    bool lu = false;
    while (reception->LireSocket(serveur)) lu = true;
    return lu;
  };
  int profondeur = 0, profondeurMaximale = 0, decodages = 0;
  bool reponseVueDansLAttente = false;
  // This handler never empties the queue, so its size tells the story: 7 bytes of "demande" at the
  // first decoding, 14 once "reponse" comes in during the nested wait. The second decoding runs
  // after the first handler has returned.
  serveur.SurDecodage = [&] {
    ++decodages;
    profondeurMaximale = qMax(profondeurMaximale, ++profondeur);
    if (decodages == 1) {
      // The handler of the first message waits, in a nested loop, for the peer's answer.
      const int64_t avant = reception->GetSize();
      (void)serveur.Envoyer("?", 1);
      // Reading must go on while the handler waits, or the size would stay at 7 and the wait could
      // not succeed. Decoding for this socket must not.
      reponseVueDansLAttente = TournerJusqua([&] { return reception->GetSize() > avant; });
    }
    --profondeur;
  };
  paire.Client->SurDecodage = [&] {
    lecteurClient.Buffer->Clear();
    (void)paire.Client->Envoyer("reponse", 7);
  };
  // No TrameEcrite follows: the bytes leave anyway when the loop turns.
  ASSERT_EQ(paire.Client->Envoyer("demande", 7), 7);
  ASSERT_TRUE(TournerJusqua([&] { return decodages >= 2; }));
  EXPECT_TRUE(reponseVueDansLAttente);
  EXPECT_EQ(profondeurMaximale, 1);
  EXPECT_EQ(reception->GetSize(), 14);
  reception->ReleaseRef();
}

// Reads what a socket receives, and on each decoding hands it to a handler.
struct TEcho {
  TBufferDynamique* Buffer = new TBufferDynamique();
  int Lectures = 0;
  int Decodages = 0;
  std::function<void(const QByteArray&)> SurMessage;
  ~TEcho() { Buffer->ReleaseRef(); }
  void Brancher(TSocketTcp& s) {
    s.SurLecture = [this, &s] {
      ++Lectures;
      bool lu = false;
      while (Buffer->LireSocket(s)) lu = true;
      return lu;
    };
    s.SurDecodage = [this] {
      const int n = static_cast<int>(Buffer->GetSize());
      // An empty queue is not counted, so Decodages stands for decodings that had bytes to
      // deliver.
      if (n == 0) return;
      ++Decodages;
      QByteArray message(n, Qt::Uninitialized);
      (void)Buffer->Get(message.data(), n);
      // The queue is reset before the handler runs, because a handler may turn a nested loop that
      // reads new bytes into this same queue.
      Buffer->ReInitSauvegarde();
      if (SurMessage) SurMessage(message);
    };
  }
};

TEST(SocketTcp, UneDemandeEstDecodeeDansSaNotificationDeLectureEtSaReponsePartDansLeMemeTour) {
  TPaire paire;
  ASSERT_TRUE(paire.Connecter());
  TEcho serveur, client;
  serveur.Brancher(*paire.Accepte);
  client.Brancher(*paire.Client);
  int64_t retenuPendantLeDecodage = -1;
  serveur.SurMessage = [&](const QByteArray& m) {
    ASSERT_EQ(paire.Accepte->Envoyer(m.constData(), m.size()), m.size());
    paire.Accepte->TrameEcrite();
    // Inside a decoding the answer waits for the decoding's end (answers leave together).
    retenuPendantLeDecodage = paire.Accepte->OctetsNonEnvoyes();
  };
  QByteArray reponse;
  client.SurMessage = [&](const QByteArray& m) { reponse += m; };

  // Outside any decoding: the frame stays whole in the socket until its writer says it is
  // whole, then goes to the system without waiting for a turn of the event loop.
  const QByteArray demande = Motif(3000);
  ASSERT_EQ(paire.Client->Envoyer(demande.constData(), 1024), 1024);
  ASSERT_EQ(paire.Client->Envoyer(demande.constData() + 1024, 1976), 1976);
  EXPECT_EQ(paire.Client->OctetsNonEnvoyes(), 3000);
  paire.Client->TrameEcrite();
  EXPECT_EQ(paire.Client->OctetsNonEnvoyes(), 0);

  // The turn that reads the request decodes it and hands the answer to the system.
  ASSERT_TRUE(TournerJusqua([&] { return serveur.Lectures > 0 && serveur.Buffer->EstVide(); }));
  EXPECT_EQ(serveur.Decodages, 1);
  EXPECT_EQ(retenuPendantLeDecodage, 3000);
  // The same wait must also have flushed the echo: 3000 bytes were held during the decoding and
  // none remain.
  EXPECT_EQ(paire.Accepte->OctetsNonEnvoyes(), 0);
  ASSERT_TRUE(TournerJusqua([&] { return reponse.size() >= demande.size(); }));
  EXPECT_EQ(reponse, demande);
}

TEST(SocketTcp, CeQuiArrivePendantUneAttenteDansUnGestionnaireEstDecodeParLaMemeExecution) {
  // The handler of the first request sends a question on another connection and waits, in a
  // nested loop, for its answer to be decoded; meanwhile the first connection's peer sends
  // more. Once the handler returns, the same run decodes what came, without re-entering.
  TPaire paire, autre;
  ASSERT_TRUE(paire.Connecter());
  ASSERT_TRUE(autre.Connecter());
  TEcho serveur, questionne, questionneur;
  serveur.Brancher(*paire.Accepte);
  questionne.Brancher(*autre.Accepte);
  questionneur.Brancher(*autre.Client);
  questionne.SurMessage = [&](const QByteArray& m) {
    (void)autre.Accepte->Envoyer(m.constData(), m.size());
    autre.Accepte->TrameEcrite();
  };
  QByteArray reponseAutre;
  questionneur.SurMessage = [&](const QByteArray& m) { reponseAutre += m; };
  QByteArray decode;
  int profondeur = 0, profondeurMaximale = 0;
  bool premierFini = false, reponseVue = false;
  serveur.SurMessage = [&](const QByteArray& m) {
    profondeurMaximale = qMax(profondeurMaximale, ++profondeur);
    decode += m;
    if (m == "un") {
      (void)paire.Client->Envoyer("deux", 4);
      paire.Client->TrameEcrite();
      (void)autre.Client->Envoyer("question", 8);
      autre.Client->TrameEcrite();
      // Other sockets go on decoding in this loop, since the question and its echo both have to be
      // decoded. Only paire.Accepte is held back, and the 4 bytes of "deux" may be in its socket
      // or already in the queue, hence the sum.
      reponseVue = TournerJusqua([&] {
        return reponseAutre == "question" && paire.Accepte->OctetsEnAttente() + serveur.Buffer->GetSize() >= 4;
      });
      premierFini = true;
    }
    --profondeur;
  };
  ASSERT_EQ(paire.Client->Envoyer("un", 2), 2);
  paire.Client->TrameEcrite();
  ASSERT_TRUE(TournerJusqua([&] { return premierFini; }));
  EXPECT_TRUE(reponseVue);
  EXPECT_EQ(decode, "undeux");
  EXPECT_EQ(profondeurMaximale, 1);
}

TEST(SocketTcp, CeQueLesDecodagesDUnTourEcriventAUnSocketPartEnUneFoisEnFinDeTour) {
  // Three connections decoded in one turn each write to one socket (a relay forwarding to its
  // data server): the bytes wait for the end of the turn, except that bytes held past the end
  // of a decoding go to the system first when the socket needs room under its cap; within one
  // decoding the cap takes less as ever.
  const struct {
    const char* Nom;
    int64_t Plafond;
    std::vector<std::vector<int>> Ecritures;  // per decoding, the sizes offered in turn
    std::vector<std::vector<int64_t>> Pris;   // what Envoyer took of each
    std::vector<int64_t> RetenuAuDebut;       // unsent bytes when each decoding starts
  } cas[] = {
      {"sous le plafond", 64 * 1024, {{100}, {200, 50}, {300}}, {{100}, {200, 50}, {300}}, {0, 100, 350}},
      {"le plafond atteint entre deux decodages", 1000, {{600}, {600}, {600}}, {{600}, {600}, {600}}, {0, 600, 600}},
      {"le plafond atteint dans un decodage", 1000, {{600, 600}, {300}}, {{600, 400}, {300}}, {0, 1000}},
  };
  // Under the large cap the first two decodings leave 100, then 100 + 200 + 50 = 350 bytes
  // waiting. With a cap of 1000, 600 held and 600 offered would exceed it, so the older 600 go to
  // the system and the new 600 are taken whole. In the last case both writes belong to one
  // decoding: the second gets only 1000 - 600 = 400, and the next decoding pushes out the 1000
  // before its 300 are taken.
  for (const auto& c : cas) {
    SCOPED_TRACE(c.Nom);
    TPaire paire;
    ASSERT_TRUE(paire.Connecter());
    TSocketTcp& commun = *paire.Accepte;
    commun.PlafondEnAttente = c.Plafond;
    TLecteur lecteur;
    lecteur.Brancher(*paire.Client);
    const QByteArray motif = Motif(4000);
    QByteArray attendu;
    // Never connected: they serve only to queue decodings that write to the shared socket.
    std::vector<std::unique_ptr<TSocketTcp>> sources;
    std::vector<std::vector<int64_t>> pris(c.Ecritures.size());
    std::vector<int64_t> retenu(c.Ecritures.size(), -1);
    // Moves on by what was taken, not by what was offered, so the bytes expected at the peer are
    // contiguous in the pattern: in the last case 600, 400, then 300 from offset 1000.
    int position = 0;
    for (size_t i = 0; i < c.Ecritures.size(); ++i) {
      sources.push_back(std::make_unique<TSocketTcp>());
      sources.back()->SurDecodage = [&, i] {
        retenu[i] = commun.OctetsNonEnvoyes();
        for (const int taille : c.Ecritures[i]) {
          const int64_t n = commun.Envoyer(motif.constData() + position, taille);
          pris[i].push_back(n);
          attendu += motif.mid(position, static_cast<int>(n));
          position += static_cast<int>(n);
        }
        // Inside a decoding this does not send at once: the following decoding still finds these
        // bytes held.
        commun.TrameEcrite();
      };
    }
    // Queued decodings all run in one pass of the event loop.
    for (const auto& s : sources) s->DemanderDecodage();
    ASSERT_TRUE(TournerJusqua([&] { return retenu.back() >= 0; }));
    EXPECT_EQ(pris, c.Pris);
    EXPECT_EQ(retenu, c.RetenuAuDebut);
    ASSERT_TRUE(TournerJusqua([&] { return lecteur.Recu.size() >= attendu.size(); }));
    EXPECT_EQ(lecteur.Recu, attendu);
    EXPECT_EQ(commun.OctetsNonEnvoyes(), 0);
  }
}

TEST(SocketTcp, UnSocketEcritDansUnDecodagePuisFermeOuPerduLivreOuSignaleCommeAvant) {
  enum class TSuite { Fermer, Detruire, PairCoupe };
  const struct {
    const char* Nom;
    TSuite Suite;
  } cas[] = {{"ferme", TSuite::Fermer}, {"detruit", TSuite::Detruire}, {"pair coupe", TSuite::PairCoupe}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.Nom);
    TPaire paire;
    ASSERT_TRUE(paire.Connecter());
    TLecteur lecteur;
    lecteur.Brancher(*paire.Client);
    bool fermeChezLePair = false, fermeIci = false;
    QByteArray recuEnTout;
    paire.Client->SurDeconnexion = [&] {
      // Collected inside the close notice because bytes may arrive along with the close, without a
      // decoding of their own.
      recuEnTout = lecteur.ToutCeQuiEstArrive(*paire.Client);
      fermeChezLePair = true;
    };
    paire.Accepte->SurDeconnexion = [&] { fermeIci = true; };
    const QByteArray message = Motif(2000);
    TSocketTcp source;
    bool decode = false;
    source.SurDecodage = [&] {
      ASSERT_EQ(paire.Accepte->Envoyer(message.constData(), message.size()), message.size());
      paire.Accepte->TrameEcrite();
      if (c.Suite == TSuite::Fermer) paire.Accepte->Fermer();
      if (c.Suite == TSuite::Detruire) paire.Accepte.reset();
      decode = true;
    };
    if (c.Suite == TSuite::PairCoupe) {
      // The peer is gone before the bytes leave: the failure is reported as a disconnection.
      paire.Client->SurDeconnexion = nullptr;
      paire.Client.reset();
    }
    source.DemanderDecodage();
    ASSERT_TRUE(TournerJusqua([&] { return decode; }));
    if (c.Suite == TSuite::PairCoupe) {
      ASSERT_TRUE(TournerJusqua([&] { return fermeIci; }));
      continue;
    }
    // A destroyed socket can no longer run its close handler, so its absence counts as closed on
    // this side.
    ASSERT_TRUE(TournerJusqua([&] { return fermeChezLePair && (fermeIci || !paire.Accepte); }));
    EXPECT_EQ(recuEnTout, message);
  }
}

TEST(SocketTcp, CeQuUnDecodageAEcritPartQuandLeSocketEstDetruitSansAutreTourDeBoucle) {
  // The program's last turn: a decoding writes, the loop does not turn again, the socket goes.
  TEcouteTcp ecoute;
  std::unique_ptr<TSocketTcp> accepte;
  ecoute.SurConnexionEntrante = [&](std::unique_ptr<TSocketTcp> s) { accepte = std::move(s); };
  ASSERT_TRUE(ecoute.Ecouter(QStringLiteral("127.0.0.1"), 0));
  // A plain Qt socket, so that the read at the end can block in waitForReadyRead without turning
  // the event loop.
  QTcpSocket pair;
  pair.connectToHost(QHostAddress::LocalHost, ecoute.Port());
  ASSERT_TRUE(TournerJusqua([&] { return accepte != nullptr && pair.state() == QAbstractSocket::ConnectedState; }));
  TSocketTcp source;
  source.SurDecodage = [&] {
    ASSERT_EQ(accepte->Envoyer("dernier", 7), 7);
    accepte->TrameEcrite();
  };
  source.DemanderDecodage();
  QCoreApplication::sendPostedEvents();  // the decoding runs; no end of turn follows
  // The bytes are still held, so what the peer gets next can only come from the destruction.
  EXPECT_EQ(accepte->OctetsNonEnvoyes(), 7);
  accepte.reset();
  QByteArray recu;
  while (recu.size() < 7 && pair.waitForReadyRead(20000)) recu += pair.readAll();
  EXPECT_EQ(recu, "dernier");
}

TEST(SocketTcp, FermerLaissePartirCeQuiAttendAvantLaFermeture) {
  TPaire paire;
  ASSERT_TRUE(paire.Connecter());
  TLecteur lecteur;
  lecteur.Brancher(*paire.Accepte);
  bool fermeChezLePair = false, fermeIci = false;
  QByteArray recuEnTout;
  paire.Accepte->SurDeconnexion = [&] {
    recuEnTout = lecteur.ToutCeQuiEstArrive(*paire.Accepte);
    fermeChezLePair = true;
  };
  paire.Client->SurDeconnexion = [&] { fermeIci = true; };
  // A last message (a disconnection notice) written just before the close.
  const QByteArray dernier = Motif(40 * 1024);
  ASSERT_EQ(paire.Client->Envoyer(dernier.constData(), dernier.size()), dernier.size());
  // Closing takes the place of TrameEcrite here: the 40 KiB were accepted but never declared a
  // complete frame.
  paire.Client->Fermer();
  ASSERT_TRUE(TournerJusqua([&] { return fermeChezLePair && fermeIci; }));
  EXPECT_EQ(recuEnTout, dernier);
}

TEST(SocketTcp, UnSocketDetruitAvantDAvoirToutEnvoyeLeLaissePartir) {
  TPaire paire;
  ASSERT_TRUE(paire.Connecter());
  TLecteur lecteur;
  lecteur.Brancher(*paire.Accepte);
  bool fermeChezLePair = false;
  paire.Accepte->SurDeconnexion = [&] { fermeChezLePair = true; };
  // Raised above 4 MiB so that one call takes the whole message, with no second Envoyer needed
  // before the destruction.
  paire.Client->PlafondEnAttente = 8 * 1024 * 1024;
  const QByteArray dernier = Motif(4 * 1024 * 1024);
  ASSERT_EQ(paire.Client->Envoyer(dernier.constData(), dernier.size()), dernier.size());
  paire.Client.reset();
  ASSERT_TRUE(TournerJusqua([&] { return fermeChezLePair; }));
  // The close may leave bytes in the socket that no notification will announce, so they are moved
  // to the queue by hand.
  while (lecteur.Buffer->LireSocket(*paire.Accepte)) {}
  ASSERT_TRUE(TournerJusqua([&] { return lecteur.Recu.size() + lecteur.Buffer->GetSize() >= dernier.size(); }));
  const int n = static_cast<int>(lecteur.Buffer->GetSize());
  QByteArray reste(n, Qt::Uninitialized);
  ASSERT_TRUE(lecteur.Buffer->Get(reste.data(), n));
  EXPECT_EQ(lecteur.Recu + reste, dernier);
}

TEST(SocketTcp, UnGestionnaireDetruitLeSocketQuiLAppelleSansDommage) {
  for (const bool auDecodage : {false, true}) {
    SCOPED_TRACE(auDecodage ? "decodage" : "lecture");
    TPaire paire;
    ASSERT_TRUE(paire.Connecter());
    bool detruit = false, fermeIci = false;
    paire.Client->SurDeconnexion = [&] { fermeIci = true; };
    // Belongs to the test, not to the socket, so its captures are still there to set detruit after
    // reset() has freed the socket and the handlers it held.
    const auto detruire = [&] {
      // What it wrote before leaves with the close.
      (void)paire.Accepte->Envoyer("adieu", 5);
      paire.Accepte.reset();
      detruit = true;
    };
    // In the decoding case it reads nothing but answers true, so that a decoding follows and
    // destroys the socket there.
    paire.Accepte->SurLecture = [&] {
      if (!auDecodage) detruire();
      return true;
    };
    paire.Accepte->SurDecodage = [&] { detruire(); };
    TEcho client;
    client.Brancher(*paire.Client);
    QByteArray recu;
    client.SurMessage = [&](const QByteArray& m) { recu += m; };
    ASSERT_EQ(paire.Client->Envoyer("x", 1), 1);
    paire.Client->TrameEcrite();
    ASSERT_TRUE(TournerJusqua([&] { return detruit && fermeIci; }));
    EXPECT_EQ(recu, "adieu");
  }
  // Its own close notice may free a socket too.
  TPaire autre;
  ASSERT_TRUE(autre.Connecter());
  // reset() runs inside a handler owned by the very socket it frees, so nothing after it may use
  // the captures.
  autre.Client->SurDeconnexion = [&] { autre.Client.reset(); };
  autre.Client->Fermer();
  ASSERT_TRUE(TournerJusqua([&] { return autre.Client == nullptr; }));
}

TEST(SocketTcp, UneExceptionDUnGestionnaireVaAuGestionnaireDeLApplication) {
  TApplicationBibliotheque& application = TApplicationBibliotheque::Instance();
  const auto avant = application.OnException;
  QStringList messages;
  application.OnException = [&](std::exception_ptr e) {
    try {
      std::rethrow_exception(e);
    } catch (const Exception& x) {
      messages.append(x.Message());
    }
  };
  {
    // The inner scope ends the sockets before the application's handler is put back, so a late
    // exception still goes to the test's one.
    TPaire paire;
    ASSERT_TRUE(paire.Connecter());
    // It throws without reading the byte. The close notice must still come after it: one handler's
    // failure does not stop the next one.
    paire.Accepte->SurLecture = [] () -> bool { throw Exception(QStringLiteral("lecture")); };
    paire.Accepte->SurDeconnexion = [] { throw Exception(QStringLiteral("fermeture")); };
    ASSERT_EQ(paire.Client->Envoyer("x", 1), 1);
    paire.Client->Fermer();
    ASSERT_TRUE(TournerJusqua([&] { return messages.size() >= 2; }));
  }
  application.OnException = avant;
  EXPECT_EQ(messages, (QStringList{QStringLiteral("lecture"), QStringLiteral("fermeture")}));
}

TEST(SocketTcp, UneConnexionRefuseeEstUneErreurDeConnexion) {
  uint16_t port = 0;
  {
    // Listens only to learn a free port; once it is destroyed at the end of the block, nothing
    // should be listening there.
    TEcouteTcp libre;
    ASSERT_TRUE(libre.Ecouter(QStringLiteral("127.0.0.1"), 0));
    port = libre.Port();
  }
  TSocketTcp socket;
  // Not open yet: -1 is distinct from the 0 of a full socket.
  EXPECT_EQ(socket.Envoyer("x", 1), -1);
  bool erreur = false;
  TErrorEvent evenement = TErrorEvent::eeGeneral;
  int32_t code = 0;
  socket.SurErreur = [&](TErrorEvent e, int32_t c) {
    erreur = true;
    evenement = e;
    code = c;
  };
  socket.Ouvrir(QStringLiteral("127.0.0.1"), port);
  ASSERT_TRUE(TournerJusqua([&] { return erreur; }));
  EXPECT_EQ(evenement, TErrorEvent::eeConnect);
  // The code follows Winsock numbering, where 10061 is a refused connection.
  EXPECT_EQ(code, 10061);
  EXPECT_FALSE(socket.Connecte());
}

TEST(SocketTcp, PortDepuisUnNombreOuUnNomDeService) {
  // 0 stands for no usable port. Spaces around a number are ignored, names are looked up as
  // services, and values outside 16 bits are refused rather than truncated: 70000 would otherwise
  // become 70000 - 65536 = 4464, and -1 would become 65535.
  const struct {
    const char* Texte;
    uint16_t Port;
  } cas[] = {{"8080", 8080}, {" 21 ", 21}, {"ftp", 21}, {"http", 80}, {"70000", 0},
             {"-1", 0},      {"", 0},      {"pas-un-service", 0}};
  for (const auto& c : cas) EXPECT_EQ(PortDepuisTexte(QString::fromLatin1(c.Texte)), c.Port) << c.Texte;
}

TEST(SocketTcp, UneFermetureQueLePairNeLaissePasFinirEstCoupeeApresLeDelai) {
  THorlogeManuelleInstallee horloge;
  QTcpServer ecoute;
  ASSERT_TRUE(ecoute.listen(QHostAddress::LocalHost, 0));
  TSocketTcp client;
  bool connecte = false;
  bool ferme = false;
  client.SurConnexion = [&] { connecte = true; };
  client.SurDeconnexion = [&] { ferme = true; };
  client.Ouvrir(QStringLiteral("127.0.0.1"), ecoute.serverPort());
  ASSERT_TRUE(TournerJusqua([&] { return connecte && ecoute.hasPendingConnections(); }));
  QTcpSocket* pair = ecoute.nextPendingConnection();
  pair->setReadBufferSize(1024);  // the peer stops taking bytes
  // 32 MiB is sent under a 64 MiB cap: taken whole, yet too much to be absorbed by a peer that
  // keeps only 1024 bytes, so some remains unsent.
  client.PlafondEnAttente = 64 * 1024 * 1024;
  const QByteArray gros(32 * 1024 * 1024, 'x');
  ASSERT_EQ(client.Envoyer(gros.constData(), gros.size()), gros.size());
  client.Fermer();
  QCoreApplication::processEvents();
  EXPECT_GT(client.OctetsNonEnvoyes(), 0);
  // One unit short of the delay the close is still pending; the next unit reaches it exactly and
  // cuts the connection with bytes unsent.
  horloge->Avancer(TSocketTcp::DelaiFermeture - 1);
  QCoreApplication::processEvents();
  EXPECT_FALSE(ferme);
  horloge->Avancer(1);
  ASSERT_TRUE(TournerJusqua([&] { return ferme; }));
  EXPECT_FALSE(client.Connecte());
}

}  // namespace
