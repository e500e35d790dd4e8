/*
 * Drives the TCP server through loopback sockets and compares what each peer received with the
 * server's client table, its notifications and the events logged by a scripted address filter. The
 * fixture supplies the server, that filter (BlackListe), the Changements list and a manual clock.
 * Delivery is asynchronous, so tests turn the event loop until a condition holds. To show that
 * something did not happen, they send a later request on the same connection and wait for its
 * answer, because frames of one connection are handled in order.
 */
#include "communication/transport/CommunicationTcpServeur.h"

#include <gtest/gtest.h>

#include "communication/ServeurTcpEssai.h"

namespace {

// Admissions scripts the filter's verdicts in the order they are asked for, and once the list is
// used up connections are admitted. {false} refuses at the first check, while {true, false} passes
// the first and fails the second, which comes after the client record has been created. The two
// refusals therefore differ in what they leave behind.
TEST_F(ServeurTcp, LesIdentsPartentDeUnEtUneAdresseRefuseeEstFermeeSansIdent) {
  // Refused by the address filter: closed, no record, no ident used.
  BlackListe.Admissions = {false};
  auto refuse = NouveauPair();
  ASSERT_TRUE(TournerJusqua([&] { return refuse->Ferme; }));
  EXPECT_TRUE(refuse->Messages.isEmpty());
  EXPECT_EQ(Serveur->IdentSuivant(), 1);

  auto premier = Connecte();
  auto second = Connecte();
  EXPECT_EQ(premier->Ident(), 1);
  EXPECT_EQ(second->Ident(), 2);
  // The payload is two integers: a number chosen by whoever asked for the ident, 0 for a direct
  // connection, then the ident given. The intermediary test below shows the other form, 55
  // followed by 2.
  EXPECT_EQ(premier->De(CM_ENVOYER_IDENT_CONNEXION).first().Parametre, DeuxEntiers(0, 1));

  // Refused once its record exists: it used its ident, and is told why.
  BlackListe.Admissions = {true, false};
  auto tardif = NouveauPair();
  // Idents 1 and 2 are taken, so the late refusal gets 3. The closing seen by the peer and the
  // removal of the record are separate events, so both are awaited; article 0 means that no record
  // has this ident.
  ASSERT_TRUE(TournerJusqua([&] { return tardif->Ferme && Serveur->ArticleParIdent(3) == 0; }));
  ASSERT_EQ(tardif->De(CM_DECONNEXION).size(), 1);
  // The first payload byte of a disconnection order is its reason.
  EXPECT_EQ(static_cast<uint8_t>(tardif->De(CM_DECONNEXION).first().Parametre[0]), MDA_AdresseIpInterdite);
  EXPECT_EQ(tardif->De(CM_DECONNEXION).first().Infos.IdentConnexion, 3);
  auto quatrieme = Connecte();
  EXPECT_EQ(quatrieme->Ident(), 4);
  EXPECT_EQ(Serveur->TableClientsConnectes()->NbArticles(), 3u);

  EXPECT_EQ(BlackListe.Nombre(QStringLiteral("Connexion")), 3);  // 1, 2 and 4
  EXPECT_TRUE(BlackListe.Evenements.front().endsWith(QStringLiteral("|127.0.0.1||Connexion Client")));
  // Ident 3 has a removal but no creation: creation is announced only once the second check has
  // passed, whereas removal is announced for a record that existed without having been announced.
  const QList<std::pair<TypeGenreChangementClientsConnectes, int32_t>> attendus = {
      {GCCC_Initialisation, 0}, {GCCC_Creation, 1}, {GCCC_Creation, 2}, {GCCC_Suppression, 3}, {GCCC_Creation, 4}};
  EXPECT_EQ(Changements, attendus);
}

// The relay takes ident 1, its child 2 and the direct connection 3. The child has a record but no
// socket, so its traffic borrows the relay's connection and the ident in each message tells the
// two apart.
TEST_F(ServeurTcp, LesEnfantsDUnIntermediaireVoyagentSurSonSocketEtPartentAvecLui) {
  auto relais = Relais();
  const int32_t intermediaire = relais->Ident();
  const int32_t enfant = AnnoncerEnfant(*relais, 55, 0x0A010203);
  ASSERT_EQ(enfant, 2);
  EXPECT_EQ(relais->De(CM_ENVOYER_IDENT_CONNEXION).last().Parametre, DeuxEntiers(55, enfant));
  uint32_t article = 0;
  TypeClientIP fiche;
  ASSERT_TRUE(Serveur->ChercherParIdent(enfant, article, fiche));
  EXPECT_EQ(fiche.IdentConnexionParent, intermediaire);
  EXPECT_EQ(fiche.SocketClient, AucunSocket);
  EXPECT_EQ(ntohl(fiche.Adresse.sin_addr.s_addr), 0x0A010203u);
  auto direct = Connecte();
  ASSERT_EQ(direct->Ident(), 3);

  // One connection: through the intermediary's socket, still carrying the child's ident.
  Serveur->EnvoyerOrdre({enfant, GE_Unique}, CM_DEBUT_REQUETE);
  ASSERT_TRUE(relais->Attendre(CM_DEBUT_REQUETE));
  EXPECT_EQ(relais->De(CM_DEBUT_REQUETE).first().Infos.IdentConnexion, enfant);
  // The child asks through the relay: the answer comes back the same way.
  relais->Envoyer(CM_DEMANDER_HOST, enfant);
  // Two are awaited because the relay had already received one host record for itself before the
  // child asked.
  ASSERT_TRUE(relais->Attendre(CM_ENVOYER_HOST, 2));
  EXPECT_EQ(relais->De(CM_ENVOYER_HOST).last().Infos.IdentConnexion, enfant);

  // Broadcasts reach top-level connections only, each at most once.
  struct TCas {
    TypeGenreEchange Genre;
    int32_t Sauf;
    int AuRelais;
    int AuDirect;
  };
  // The relay is logged in and the direct connection is not. Excluding 3 therefore silences the
  // direct peer, and excluding 1 from the logged-in leaves nobody. The relay's count is 1 and not
  // 2 where it is addressed, since its child adds no second copy on the shared socket.
  const TCas cas[] = {
      {GE_TousConnectes, 0, 1, 1},  {GE_TousConnectesSauf, 3, 1, 0}, {GE_TousLogues, 0, 1, 0},
      {GE_TousLoguesSauf, 1, 0, 0}, {GE_Diffusion, 0, 0, 0},          {GE_TousLoguesAvecBasePublieeDemandee, 0, 0, 0},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(static_cast<int>(c.Genre));
    // The peers' logs grow through the whole test, so counts are taken before each case and only
    // the difference is checked.
    const qsizetype r = relais->De(CM_FIN_REQUETE).size();
    const qsizetype d = direct->De(CM_FIN_REQUETE).size();
    const qsizetype mr = relais->De(CM_DEBUT_REQUETE).size();
    const qsizetype md = direct->De(CM_DEBUT_REQUETE).size();
    Serveur->EnvoyerOrdre({c.Sauf, c.Genre}, CM_FIN_REQUETE);
    // A marker sent to both afterwards shows that everything before it arrived.
    Serveur->EnvoyerOrdre({0, GE_TousConnectes}, CM_DEBUT_REQUETE);
    ASSERT_TRUE(TournerJusqua([&] {
      return relais->De(CM_DEBUT_REQUETE).size() > mr && direct->De(CM_DEBUT_REQUETE).size() > md;
    }));
    EXPECT_EQ(relais->De(CM_FIN_REQUETE).size() - r, c.AuRelais);
    EXPECT_EQ(direct->De(CM_FIN_REQUETE).size() - d, c.AuDirect);
  }

  // Closing the intermediary removes it and its child, with one notice.
  QList<int32_t> supprimes;
  // The two channels report differently: this callback is told of each ident removed, the child
  // before its parent, while Changements gets a single entry for the connection that closed.
  Serveur->SurSuppressionInfosDistant = [&](int32_t i, int32_t) { supprimes.append(i); };
  Changements.clear();
  relais->Socket.disconnectFromHost();
  ASSERT_TRUE(TournerJusqua([&] { return Serveur->ArticleParIdent(intermediaire) == 0; }));
  // No further wait is needed: the child is removed before its intermediary, so it is already gone
  // once the intermediary's record is.
  EXPECT_EQ(Serveur->ArticleParIdent(enfant), 0u);
  EXPECT_EQ(supprimes, (QList<int32_t>{enfant, intermediaire}));
  EXPECT_EQ(Changements, (QList<std::pair<TypeGenreChangementClientsConnectes, int32_t>>{{GCCC_Suppression, 1}}));
  EXPECT_EQ(Serveur->TableClientsConnectes()->NbArticles(), 1u);
}

// An ident in a message is accepted only if it belongs to the connection that carries it, either
// as its own or as that of one of its children. A foreign ident costs a score in the filter but
// does not close the connection, which is still served afterwards.
TEST_F(ServeurTcp, UnIdentEtrangerEstRejeteEtCompteEtZeroVautLaConnexionElleMeme) {
  auto relais = Relais();
  const int32_t enfant = AnnoncerEnfant(*relais, 9, 0);
  ASSERT_NE(enfant, 0);
  auto autre = Connecte();
  const int32_t propre = autre->Ident();

  // The child of another connection, an unknown ident: dropped and scored; then ident 0 is
  // read as the connection's own and answered.
  autre->Envoyer(CM_DEMANDER_HOST, enfant);
  autre->Envoyer(CM_DEMANDER_HOST, 99);
  // This request is also the marker: its answer is the only one, which shows that the two before
  // it were handled and left unanswered.
  autre->Envoyer(CM_DEMANDER_HOST, 0);
  ASSERT_TRUE(autre->Attendre(CM_ENVOYER_HOST));
  ASSERT_EQ(autre->De(CM_ENVOYER_HOST).size(), 1);
  EXPECT_EQ(autre->De(CM_ENVOYER_HOST).first().Infos.IdentConnexion, propre);
  EXPECT_EQ(BlackListe.Nombre(QStringLiteral("EchangeDonnées")), 2);
  EXPECT_EQ(relais->De(CM_ENVOYER_HOST).size(), 1);  // the relay's own, nothing for its child

  // A child is announced only by a logged-in relay connection.
  struct TCas {
    const char* Nom;
    TypeGenreProcess Genre;
    bool Logue;
  };
  // Each case meets one of the two conditions and lacks the other, so neither being logged in nor
  // being a relay is enough alone.
  const TCas cas[] = {{"client logué", GP_Client, true}, {"relais non logué", GP_Relais, false}};
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Nom);
    auto pair = Connecte();
    pair->Envoyer(CM_ENVOYER_HOST, pair->Ident(), HostClient(c.Genre));
    ASSERT_TRUE(pair->Attendre(CM_ENVOYER_HOST));
    if (c.Logue) Loguer(pair->Ident());
    const int32_t suivant = Serveur->IdentSuivant();
    const int echanges = BlackListe.Nombre(QStringLiteral("EchangeDonnées"));
    QByteArray annonce(4, '\0');
    pair->Envoyer(CM_DEMANDER_IDENT_CONNEXION, pair->Ident(), annonce);
    pair->Envoyer(CM_DEMANDER_HOST, pair->Ident());
    // The first host record answered the peer's own record above, so the second is the answer to
    // the request sent after the announcement. The announcement has been handled by then, and the
    // unchanged ident counter shows that it created nothing.
    ASSERT_TRUE(pair->Attendre(CM_ENVOYER_HOST, 2));
    EXPECT_EQ(Serveur->IdentSuivant(), suivant);
    // The one ident message is the one received on connecting.
    EXPECT_EQ(pair->De(CM_ENVOYER_IDENT_CONNEXION).size(), 1);
    EXPECT_EQ(BlackListe.Nombre(QStringLiteral("EchangeDonnées")), echanges + 1);
  }
}

TEST_F(ServeurTcp, UnOrdreReseauRefuseEstReponduParUneExceptionSIlAttendUneReponse) {
  auto pair = Connecte();
  QList<QString> demandes;
  // Returning false refuses the order. The class name is noted first, which lets the test count
  // the orders that got as far as being asked about.
  Serveur->SurTraitementOrdreReseauAutorise = [&](int32_t, const TypeChaineCourte128& nom, int32_t, int32_t) {
    demandes.append(nom.VersString());
    return false;
  };
  // Builds the carrier by hand: a header naming the class and giving the size, followed by the
  // order's bytes. The header is cleared first so that fields and padding not set here are zero
  // and not stack contents.
  const auto envoyer = [&](const QByteArray& octets) {
    TypeEnteteEnvoiOrdreReseau entete;
    std::memset(&entete, 0, sizeof entete);
    entete.Version = 1;
    entete.NomClasse.DepuisString(QStringLiteral("TCommandeReseauComposee"));
    entete.TailleDonnees = static_cast<uint32_t>(octets.size());
    pair->Envoyer(CM_ENVOYER_OrdreReseau, pair->Ident(), OctetsDe(entete) + octets);
  };
  struct TCas {
    const char* Nom;
    bool ReponseAttendue;
    bool Illisible;
    bool Repondu;
  };
  const TCas cas[] = {{"attend une réponse", true, false, true},
                      {"n'en attend pas", false, false, false},
                      {"illisible", false, true, true}};
  // The order object is kept until the reply has been read, because LireReponseSynchrone needs the
  // order that the reply belongs to. It is then released with Free.
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Nom);
    TCommandeReseauComposee* ordre = Creer<TCommandeReseauComposee>(false, nullptr);
    ordre->SetReponseAttendue(c.ReponseAttendue);
    // The hexadecimal escape stops at the first z, which is no hexadecimal digit, so the
    // unreadable request is exactly four bytes. It does not carry the order's flag, and the server
    // answers it although the case has ReponseAttendue false.
    const QByteArray requete = c.Illisible ? QByteArray("\x05zzz", 4) : ReceptionOrdres::EcrireRequete(ordre);
    const qsizetype avant = pair->De(CM_REPONDRE_OrdreReseau).size();
    envoyer(requete);
    pair->Envoyer(CM_DEMANDER_HOST, pair->Ident());  // a marker
    ASSERT_TRUE(pair->Attendre(CM_ENVOYER_HOST, pair->De(CM_ENVOYER_HOST).size() + 1));
    const auto reponses = pair->De(CM_REPONDRE_OrdreReseau);
    ASSERT_EQ(reponses.size() - avant, c.Repondu ? 1 : 0);
    if (c.Repondu) {
      const TypeMessageRecu& r = reponses.last();
      TypeEnteteReponseOrdreReseau entete;
      // Copied out and not cast in place, since the bytes of a QByteArray need not be aligned for
      // the structure.
      std::memcpy(&entete, r.Parametre.constData(), sizeof entete);
      EXPECT_EQ(entete.NomClasse.VersString(), QStringLiteral("TOrdreDeclencherException"));
      const QByteArray octets = r.Parametre.mid(sizeof entete);
      EXPECT_EQ(static_cast<qsizetype>(entete.TailleDonnees), octets.size());
      // The refusal travels as an order that raises an exception: reading the reply throws here,
      // on the requester's side. The leading space belongs to the expected text.
      try {
        (void)ReceptionOrdres::LireReponseSynchrone(octets, ordre);
        ADD_FAILURE() << "no exception";
      } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral(" Réponse forcée sur requete non autorisée"));
      }
    }
    ordre->Free();
  }
  // All three were submitted for authorisation, the unreadable one included: the name comes from
  // the header, so the order's own bytes need not be decoded to ask.
  EXPECT_EQ(demandes.size(), 3);
}

// Before login a connection gets the handshake's sizes only: what goes beyond is refused before
// it is awaited or inflated, and scored.
TEST_F(ServeurTcp, UnEtrangerNObtientQueLesTaillesDeLaPoigneeDeMains) {
  Serveur->LimiterEtrangers = true;
  const auto enteteOrdre = [](uint32_t aTailleDonnees) {
    TypeEnteteEnvoiOrdreReseau entete;
    std::memset(&entete, 0, sizeof entete);
    entete.Version = 1;
    entete.NomClasse.DepuisString(QStringLiteral("TCommandeReseauComposee"));
    entete.TailleDonnees = aTailleDonnees;
    return OctetsDe(entete);
  };
  struct TCas {
    const char* Nom;
    // A function and not ready-made bytes, because the ident that goes into the frame is known
    // only after connecting.
    std::function<QByteArray(int32_t aIdent)> Octets;
    bool Ferme;          // the connection is closed
    bool ReponseForcee;  // an order carrier answered with the forced exception
  };
  const TCas cas[] = {
      {"une entête annonçant 200 Mo",
       [](int32_t) {
         // A bare header: version, format, then the body length as a little-endian integer at
         // offset 2. No body follows, so a closed connection can only come from the announced
         // length.
         QByteArray entete(TailleEnteteTrame, '\0');
         entete[0] = static_cast<char>(VersionTrame);
         entete[1] = static_cast<char>(FormatTrameClair);
         qToLittleEndian<int32_t>(static_cast<int32_t>(TailleMaxTrame), entete.data() + 2);
         return entete;
       },
       true, false},
      {"une trame juste au-delà des tailles de la poignée de mains",
       [](int32_t i) {
         // The payload alone fills the limit, so the message header around it takes the frame
         // beyond. Compressible bytes would shrink and could pass underneath.
         QByteArray bruit(PlafondTrameEtranger, Qt::Uninitialized);
         TSingletonCryptographieMS::GenererAleas(reinterpret_cast<uint8_t*>(bruit.data()), bruit.size());
         return Trame(CM_ENVOYER_HOST, i, bruit);  // random bytes do not compress
       },
       true, false},
      {"un ordre compressé de 10 Mo",  // about 10 KiB on the wire
       [&](int32_t i) {
         const QByteArray zeros(10 * 1024 * 1024, '\0');
         return Trame(CM_ENVOYER_OrdreReseau, i, enteteOrdre(static_cast<uint32_t>(zeros.size())) + zeros);
       },
       false, true},
      {"une réponse d'ordre", [](int32_t i) { return Trame(CM_REPONDRE_OrdreReseau, i, QByteArray(300, 'r')); },
       false, false},
      {"un message", [](int32_t i) { return Trame(CM_ENVOYER_MESSAGE, i, QByteArray(424, 'm')); }, false, false},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Nom);
    // Cleared before connecting, so that the single score expected at the end belongs to this case
    // alone.
    BlackListe.Evenements.clear();
    auto pair = Connecte();
    const QByteArray octets = c.Octets(pair->Ident());
    // Keeps the cases honest: what is sent stays small, so it is the announced or the inflated
    // size that gets refused, not a large volume of data actually received.
    ASSERT_LE(octets.size(), 64 * 1024);
    pair->Socket.write(octets);
    if (c.Ferme) {
      ASSERT_TRUE(TournerJusqua([&] { return pair->Ferme; }));
    } else {
      pair->Envoyer(CM_DEMANDER_HOST, pair->Ident());  // a marker: the handshake goes on
      ASSERT_TRUE(pair->Attendre(CM_ENVOYER_HOST));
      EXPECT_EQ(pair->De(CM_REPONDRE_OrdreReseau).size(), c.ReponseForcee ? 1 : 0);
    }
    EXPECT_EQ(BlackListe.Nombre(QStringLiteral("EchangeDonnées")), 1);
  }
  // Logged in, the same order is inflated and handed to the endpoint.
  auto pair = Connecte();
  Loguer(pair->Ident());
  QList<QString> demandes;
  Serveur->SurTraitementOrdreReseauAutorise = [&](int32_t, const TypeChaineCourte128& nom, int32_t, int32_t) {
    demandes.append(nom.VersString());
    return false;
  };
  const QByteArray zeros(10 * 1024 * 1024, '\0');
  pair->Envoyer(CM_ENVOYER_OrdreReseau, pair->Ident(), enteteOrdre(static_cast<uint32_t>(zeros.size())) + zeros);
  ASSERT_TRUE(pair->Attendre(CM_REPONDRE_OrdreReseau));
  EXPECT_EQ(demandes, QList<QString>{QStringLiteral("TCommandeReseauComposee")});
}

// A peer that streams requests without reading the answers: the server stops decoding it at
// the output high-water mark, holds little of it, scores it before login, and serves the others.
TEST_F(ServeurTcp, UnPairQuiNeLitPasSesReponsesEstRetenu) {
  Serveur->LimiterEtrangers = true;
  auto sage = Connecte();
  auto hostile = Connecte();
  // It stops taking bytes.
  QObject::disconnect(&hostile->Socket, &QIODevice::readyRead, nullptr, nullptr);
  // With its buffer limited, Qt stops reading from the system socket once 4 KiB wait unread. The
  // system's buffers then fill on both sides, and the answers pile up in the server.
  hostile->Socket.setReadBufferSize(4096);
  // 40 MB of answers: more than the system's socket buffers hold.
  QByteArray flot;
  // About 400 bytes of answer for each of the 100000 requests gives the 40 MB.
  for (int i = 0; i < 100000; ++i) flot += Trame(CM_DEMANDER_HOST, hostile->Ident());
  int64_t envoiMax = 0;
  int64_t receptionMax = 0;
  // Called from inside the wait conditions, so the buffers are sampled while the loop turns and
  // the maxima cover the whole flood, not just its end.
  const auto mesurer = [&] {
    uint32_t article = 0;
    TypeClientIP fiche;
    if (!Serveur->ChercherParIdent(hostile->Ident(), article, fiche)) return;
    envoiMax = std::max(envoiMax, fiche.BuffersCommunication.Envoi->GetSize());
    receptionMax = std::max(receptionMax, fiche.BuffersCommunication.Reception->GetSize());
  };
  hostile->Socket.write(flot);
  ASSERT_TRUE(TournerJusqua([&] {
    mesurer();
    return BlackListe.Nombre(QStringLiteral("EchangeDonnées")) == 1;
  })) << envoiMax << " " << receptionMax;
  // Meanwhile a well-behaved peer is served, and a new one gets its ident.
  sage->Envoyer(CM_DEMANDER_HOST, sage->Ident());
  ASSERT_TRUE(TournerJusqua([&] {
    mesurer();
    return !sage->De(CM_ENVOYER_HOST).isEmpty();
  }));
  auto nouveau = Connecte();
  EXPECT_NE(nouveau->Ident(), 0);
  mesurer();
  // The mark is checked between rounds, so it may be exceeded by the answers of one round, counted
  // here at up to 1024 bytes per frame.
  EXPECT_LE(envoiMax, TCommunicationTcp::HauteEauEmission + TCommunicationTcp::TramesParTour * 1024);
  EXPECT_LE(receptionMax, 2 * TCommunicationTcp::PlafondReception);
  EXPECT_EQ(BlackListe.Nombre(QStringLiteral("EchangeDonnées")), 1);
  // Once it reads, it is served again.
  hostile->Socket.setReadBufferSize(0);
  QObject::connect(&hostile->Socket, &QIODevice::readyRead, &hostile->Socket, [&] { hostile->Lire(); });
  // readyRead announces new arrivals, so what is already waiting has to be read once by hand.
  // Receiving all 100000 answers then shows that requests were held back and not dropped.
  hostile->Lire();
  ASSERT_TRUE(hostile->Attendre(CM_ENVOYER_HOST, 100000));
}

// The relay check consults the address rules, as the web-publication check does.
TEST_F(ServeurTcp, LaFicheHoteDUnRelaisDUneAdresseNonAutoriseeDeconnecteAvecLaRaisonSept) {
  struct TCas {
    const char* Nom;
    TypeGenreProcess Genre;
    bool RegleRelais;
    bool Accepte;
  };
  const TCas cas[] = {{"relais sans règle", GP_Relais, false, false},
                      {"relais autorisé", GP_Relais, true, true},
                      {"client", GP_Client, false, true},
                      {"genre inconnu", GP_Inconnu, true, false}};
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Nom);
    // The real filter replaces the scripted one for this case. It lives only until the end of the
    // iteration, so the fixture's filter has to be put back before then, and the callback that
    // captures recues has to be removed as well.
    TClassBlackListageClientServeur vraie;
    vraie.FiltrageDesApplications = true;
    if (c.RegleRelais)
      vraie.AutorisationIP(QStringLiteral("127.0.0.1"), ParametreSecuriteClientServeur_AdresseRelais);
    Serveur->DefinirBlackListe(&vraie);
    auto pair = Connecte();
    const int32_t ident = pair->Ident();
    QList<int32_t> recues;
    Serveur->SurReceptionHostClient = [&](TCommunicationIp*, int32_t i, const TypeEnvoiHostClient&) {
      recues.append(i);
    };
    pair->Envoyer(CM_ENVOYER_HOST, ident, HostClient(c.Genre, QStringLiteral("machine")));
    ASSERT_TRUE(TournerJusqua([&] { return pair->Ferme || !pair->De(CM_ENVOYER_HOST).isEmpty(); }));
    if (c.Accepte) {
      EXPECT_EQ(recues, QList<int32_t>{ident});
      EXPECT_EQ(Serveur->GenreClient(ident), c.Genre);
      EXPECT_TRUE(pair->De(CM_DECONNEXION).isEmpty());
      pair->Socket.disconnectFromHost();
    } else {
      ASSERT_EQ(pair->De(CM_DECONNEXION).size(), 1);
      EXPECT_EQ(static_cast<uint8_t>(pair->De(CM_DECONNEXION).first().Parametre[0]),
                MDA_AdresseIpInterditeACeTypeDeClient);
      EXPECT_TRUE(recues.isEmpty());
    }
    // Both branches end here. Waiting for the record to go ensures that this connection is
    // finished before the filter it was judged by is destroyed.
    ASSERT_TRUE(TournerJusqua([&] { return Serveur->ArticleParIdent(ident) == 0; }));
    Serveur->SurReceptionHostClient = nullptr;
    Serveur->DefinirBlackListe(&BlackListe);
  }
}

TEST_F(ServeurTcp, UnClientSilencieuxResteTantQueLesClientsMortsNeSontPasDeconnectes) {
  auto silencieux = Connecte();
  Horloge->Avancer(DelaiInactiviteTCP);
  silencieux->Envoyer(CM_DEMANDER_HOST, silencieux->Ident());
  ASSERT_TRUE(silencieux->Attendre(CM_ENVOYER_HOST));
  EXPECT_NE(Serveur->ArticleParIdent(silencieux->Ident()), 0u);

  // Every chunk received starts the delay again.
  Serveur->DeconnexionClientsTcpMorts = true;
  auto actif = Connecte();
  const auto parler = [&] {
    const qsizetype n = actif->De(CM_ENVOYER_HOST).size();
    actif->Envoyer(CM_DEMANDER_HOST, actif->Ident());
    return actif->Attendre(CM_ENVOYER_HOST, n + 1);
  };
  // With a delay D, the peer speaks at D - 1 and is still connected at 2D - 2, because only D - 1
  // has passed since it spoke. One more millisecond completes the delay and closes it.
  Horloge->Avancer(DelaiInactiviteTCP - 1);
  ASSERT_TRUE(parler());
  Horloge->Avancer(DelaiInactiviteTCP - 1);
  QCoreApplication::processEvents();
  EXPECT_FALSE(actif->Ferme);
  Horloge->Avancer(1);
  ASSERT_TRUE(TournerJusqua([&] { return actif->Ferme; }));
}

}  // namespace
