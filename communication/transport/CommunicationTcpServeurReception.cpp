// What the server transport receives: the admission of each message, the black list on
// every read, the network orders' authorisation, the connections an intermediary announces,
// the host records with the address rules of the declared kind, the disconnection notice.
#include "communication/transport/CommunicationTcpServeur.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

#include "communication/security/BlackListageClientServeur.h"
#include "communication/transport/OutilsTransport_p.h"
#include "foundation/text/KrFormat.h"

using OutilsTransport::EstDirecte;
using OutilsTransport::Octets;
using OutilsTransport::TexteIp;


// One text serves both the trace at level 2 and the bad-format report on the sender. A message
// that is to be dropped without that report is traced directly, as AdmettreMessage does for a
// relay's ident that is gone.
void TCommunicationTcpServeur::Refuser(const sockaddr_in& aAdresse, const QString& aIdentMachine,
                                       const QString& aRaison) {
  TracesCommunication::Reseau().Tracer(aRaison, 2);
  SignalerMauvaisFormat(aAdresse, aIdentMachine, aRaison);
}

namespace {

// What a connection may send before it logged in.
constexpr uint32_t OrdresEtranger[] = {CM_DEMANDER_HOST,           CM_ENVOYER_HOST,
                                       CM_DECONNEXION,             CM_DEMANDER_IDENTIFICATION,
                                       CM_DEMANDER_AUTHENTIFICATION, CM_DEMANDER_LOGIN,
                                       CM_ANNULER_LOGIN,           CM_DEMANDER_IDENT_CONNEXION,
                                       CM_DEMANDER_MODE_EXCLUSIF,  CM_QUITTER_MODE_EXCLUSIF,
                                       CM_ENVOYER_TRAITEMENT_LONG};

}  // namespace

// Only a direct connection found in the table and not yet logged in gets the stranger's limits,
// and only while LimiterEtrangers is set; the others get the default value. The state is read at
// each call, so the limits end once Logue() turns true.
TCommunicationTcp::TypeLimitesReception TCommunicationTcpServeur::LimitesReception(int32_t aIdent) const {
  const uint32_t article = ArticleParIdent(aIdent);
  if (!LimiterEtrangers || article == 0) return {};
  const TypeClientIP& client = FTableClientsConnectes->Enregistrement(article);
  if (!EstDirecte(client) || client.Logue()) return {};
  return {PlafondTrameEtranger, true};
}

// Outside a stranger's decoding the base class's table is used. A stranger gets a reduced copy, in
// which ChercherOrdre finds only the orders of OrdresEtranger; AdmettreMessage relies on that to
// tell which orders come too early.
const TXiOrdreReseau* TCommunicationTcpServeur::TableOrdresDecodage() const {
  if (!DecodageEtranger()) return TCommunicationTcp::TableOrdresDecodage();
  const TXiOrdreReseau& table = const_cast<TCommunicationTcpServeur*>(this)->TableOrdres();
  // The copy is made at the first use, and again when the full table's count differs from the one
  // noted with the copy, so orders registered later are picked up.
  if (!FTableOrdresEtranger || FNombreOrdresCopies != table.Count()) {
    auto etranger = std::make_unique<TXiOrdreReseau>();
    // An order missing from the full table is left out of the copy. Name and minimum size are kept
    // and the maximum is lowered to PlafondTrameEtranger: an order allowed twice that size gets
    // the ceiling, one allowed half of it keeps its own maximum.
    for (const uint32_t id : OrdresEtranger)
      if (const TypeOrdreReseau* ordre = table.ChercherOrdre(id))
        etranger->EnregistrerOrdre(id, ordre->Nom, ordre->TailleMin, std::min(ordre->TailleMax, PlafondTrameEtranger),
                                   {});
    FTableOrdresEtranger = std::move(etranger);
    FNombreOrdresCopies = table.Count();
  }
  return FTableOrdresEtranger.get();
}

// Decides whether a decoded message may go on, and settles the ident it speaks for. On link 7, a
// message with ident 0 becomes 7, one with 7 passes, and one with 12 passes only if the root of
// connection 12 is 7, that is, if link 7 carries it. False drops the message.
bool TCommunicationTcpServeur::AdmettreMessage(const sockaddr_in& aAdresse, const QString& aIdentMachine,
                                               TypeMessageRecu& aMessage) {
  // Without the ident of the link being decoded, or without a table, there is nothing to compare
  // with and the message passes.
  const int32_t propre = IdentConnexionDecodee();
  if (propre == 0 || !FTableClientsConnectes) return true;
  // A stranger's order outside the handshake: its payload was not inflated.
  if (DecodageEtranger() && aMessage.OrdreId != 0 && !TableOrdresDecodage()->ChercherOrdre(aMessage.OrdreId)) {
    Refuser(aAdresse, aIdentMachine,
            Format(LoadResString(CommunicationTcpServeur_RS_OrdreAvantConnexion_SD),
                   {NomOrdre(aMessage.OrdreId), propre}));
    // Among the refused orders only the network order gets an answer, and only if the sender's
    // record is still there after the refusal.
    if (aMessage.OrdreId == CM_ENVOYER_OrdreReseau && ArticleParIdent(propre) != 0) {
      // Unread, it cannot say whether it expects an answer: the sender is not left waiting.
      const QByteArray reponse = ReponseOrdreReseauRefuse(nullptr, 0);
      RepondreOrdreReseau(DestinataireUnique(propre), NomClasseReponseOrdreReseauRefuse(), reponse.constData(),
                          static_cast<uint32_t>(reponse.size()));
    }
    return false;
  }
  if (DecodageEtranger()) PremiereTrame(propre);  // its handshake goes on
  // A reference: the ident set on the next line is written into the message itself.
  int32_t& ident = aMessage.Infos.IdentConnexion;
  if (ident == 0) ident = propre;
  if (ident == propre) return true;
  TypeClientIP racine;
  if (ChercherConnexionRacine(ident, racine) && racine.IdentConnexion == propre) {
    // A connection behind a relay answers for its own address: a black-listed one is cut, and
    // the relay's link stays.
    if (!FBlackListe) return true;
    uint32_t article = 0;
    TypeClientIP enfant;
    if (!ChercherParIdent(ident, article, enfant)) return true;
    TDateTime delai = 0;
    if (FBlackListe->AutoriserAdresse(enfant.Adresse.sin_addr.s_addr, enfant.Host, delai)) return true;
    // The copy is dropped before the cut, so that it keeps nothing of the record in use during the
    // removal. The ident cut is the child's, not the link's.
    enfant = {};
    DeconnecterClient(ident, MDA_AdresseIpBlacklistee, delai);
    return false;
  }
  // A logged-in relay may still speak for a connection removed here meanwhile (sent away, or
  // gone idle): nothing of another connection is at stake, the message is dropped unscored.
  if (ArticleParIdent(ident) == 0) {
    // The lenient path needs all of this at once: no record for the ident, and a link that is
    // direct, a relay and logged in. An ident that exists but belongs to another link falls
    // through to Refuser, as does an unknown ident from any other kind of link.
    const TypeClientIP* lien = ClientEnPlace(propre);
    if (lien && EstDirecte(*lien) && lien->GenreClient == GP_Relais && lien->Logue()) {
      TracesCommunication::Reseau().Tracer(
          Format(LoadResString(CommunicationTcpServeur_RS_IdentEtranger_DD), {ident, propre}), 2);
      return false;
    }
  }
  Refuser(aAdresse, aIdentMachine, Format(LoadResString(CommunicationTcpServeur_RS_IdentEtranger_DD), {ident, propre}));
  return false;
}

// True lets the read go on. Without a black list nothing is refused; otherwise the address the
// bytes came from and the machine name are judged together.
bool TCommunicationTcpServeur::AutoriserReception(const sockaddr_in& aAdresse, const QString& aIdentMachine,
                                                  int32_t aIdent) {
  if (!FBlackListe) return true;
  // A logged-in relay's link is not judged by the scores of its address, which its clients
  // share behind it (on one machine, or behind one NAT address): each of them answers for its
  // own address (AdmettreMessage).
  if (const uint32_t article = ArticleParIdent(aIdent)) {
    const TypeClientIP& client = FTableClientsConnectes->Enregistrement(article);
    if (EstDirecte(client) && client.GenreClient == GP_Relais && client.Logue()) return true;
  }
  // The delay is handed to AutoriserAdresse, then goes with the reason to DeconnecterClient. An
  // ident without a record is refused with nothing to cut.
  TDateTime delai = 0;
  if (FBlackListe->AutoriserAdresse(aAdresse.sin_addr.s_addr, aIdentMachine, delai)) return true;
  if (ArticleParIdent(aIdent) != 0) DeconnecterClient(aIdent, MDA_AdresseIpBlacklistee, delai);
  return false;
}

// Refusal is the rule when nobody can answer: an ident without a record, or an event without a
// handler, gives false. Otherwise the handler's answer stands.
bool TCommunicationTcpServeur::AutoriserOrdreReseau(int32_t aIdent, const TypeChaineCourte128& aNomClasse,
                                                    int32_t aAutorisationsSpeciales,
                                                    int32_t aIdentifiantInterlocuteur) {
  if (ArticleParIdent(aIdent) == 0) return false;
  return SurTraitementOrdreReseauAutorise &&
         SurTraitementOrdreReseauAutorise(aIdent, aNomClasse, aAutorisationsSpeciales,
                                          aIdentifiantInterlocuteur);
}

// Gives an ident of this server to a connection that a relay carries, and enters it in the table
// as the relay's child. A malformed or refused announcement still returns true; false means that
// the transport was destroyed during the events raised on the way.
bool TCommunicationTcpServeur::TraiterDemandeIdentConnexion(const TypeInfosEchange& aInfos, const uint8_t* aParametre,
                                                            uint32_t aTaille) {
  TTraceSimple& trace = TracesCommunication::Reseau();
  trace.Tracer(QStringLiteral("TCommunicationTcpServeur.TraiterDemandeIdentConnexion () --->"), 2);
  // The payload is the intermediary's own 4-byte ident, alone or followed by a sockaddr_in of 16
  // bytes: 4 + 16 = 20.
  if (aTaille != 4 && aTaille != 20) return true;
  uint32_t articleParent = 0;
  TypeClientIP parent;
  if (!ChercherParIdent(aInfos.IdentConnexion, articleParent, parent)) return true;
  // Only a relay that logged in may announce the connections it carries.
  if (!EstDirecte(parent) || parent.GenreClient != GP_Relais || !parent.Logue()) {
    Refuser(parent.Adresse, parent.Host,
            Format(LoadResString(CommunicationTcpServeur_RS_AnnonceRefusee_D), {aInfos.IdentConnexion}));
    return true;
  }
  // The ident travels in little-endian order, while the address is copied byte for byte. In the
  // 4-byte form the address stays zeroed and is not put to the black list below.
  const int32_t identIntermediaire = qFromLittleEndian<int32_t>(aParametre);
  sockaddr_in adresse{};
  if (aTaille == 20) std::memcpy(&adresse, aParametre + 4, sizeof adresse);
  const int32_t ident = FIdentSuivant++;
  TypeClientIP client = TypeClientIP::Nouveau(ident, adresse, TypeDefinitionProtocole::TCP);
  // Two idents are kept: the parent's, which names the relay's link here, and the number the relay
  // itself uses for the connection. The profile is inherited from the parent.
  client.IdentConnexionParent = aInfos.IdentConnexion;
  client.IdentConnexionIntermediaire = identIntermediaire;
  client.IdentProfilServeur = parent.IdentProfilServeur;
  // The handler takes the ident from the timer's Tag and holds no pointer to the record.
  client.TimerInactivite->SurEcheance.Add(TMulticastEvent<TMinuterie*>::Fonction(
      this, [this](TMinuterie* m) { Inactivite(static_cast<int32_t>(m->Tag())); }));
  client.TimerInactivite->Demarrer(DelaiInactiviteTCP, false);
  const uint32_t profil = client.IdentProfilServeur;
  FTableClientsConnectes->CreerArticle(client);
  // The profile was read out just before; both copies are dropped ahead of the events, whose
  // handlers may change the table.
  client = {};
  parent = {};
  // The ident is put in front of the address values to fit the five %d of the text; the refusal
  // trace below takes the same list.
  QList<QVariant> valeurs = Octets(adresse);
  valeurs.prepend(ident);
  trace.Tracer(Format(QStringLiteral("Client #%d connecté à travers un intermédiaire (adresse:%d.%d.%d.%d)"), valeurs),
               2);
  // A handler may destroy the transport. This copy of the shared flag outlives it, and is tested
  // after each event before a member is touched.
  const std::shared_ptr<bool> vivant = FVivantServeur;
  if (SurCommunicationPrete) SurCommunicationPrete(this, identIntermediaire, ident);
  if (!*vivant) return false;
  SignalerChangementClients(profil, GCCC_Creation, ident);
  if (!*vivant) return false;
  // A connection from an address refused here is refused at once, alone, with its reason
  // (after its ident, so that its intermediary knows which one): its intermediary closes it,
  // and nothing of it stays here.
  TDateTime delai = 0;
  if (aTaille == 20 && FBlackListe && !FBlackListe->AutoriserAdresse(adresse.sin_addr.s_addr, QString(), delai)) {
    trace.Tracer(Format(QStringLiteral("Client #%d refusé (adresse:%d.%d.%d.%d)"), valeurs), 2);
    DeconnecterClient(ident, MDA_AdresseIpBlacklistee, delai);
  }
  return *vivant;
}

// Host records ------------------------------------------------------------------------------

bool TCommunicationTcpServeur::AdresseAutoriseePourGenre(const sockaddr_in& aAdresse, const QString& aHost,
                                                         TypeGenreProcess aGenre) {
  // The event is recorded before the kind is judged, so a declaration that is then refused leaves
  // its event too.
  const QString ip = TexteIp(aAdresse);
  if (BlackListage)
    BlackListage->EnregistrerResultatEvenement(
        LoadResString(BlackListageClientServeur_RS_EvenementIdentificationMachine), ip, aHost, true,
        LoadResString(CommunicationTcpServeur_RS_DetailIdentificationMachine));
  IBlackListageServeur* b = FBlackListe;
  // The kind is cast from a number in the message and may match no case: such a kind is refused
  // even without a black list, whereas the five named ones then pass.
  switch (aGenre) {
    case GP_Serveur: return !b || b->EstUneIPServeurAutorise(ip);
    case GP_Client: return !b || b->EstUneIPClientAutorise(ip);
    case GP_ServeurHttp: return !b || b->EstUneIPServeurHttpAutorise(ip);
    case GP_Relais: return !b || b->EstUneIPRelaisAutorise(ip);
    case GP_ServiceWeb: return !b || b->EstUneIPServiceWebAutorise(ip);
    default: return false;
  }
}

// Stores the host record a client declares, then answers with the server's own. The size chooses
// the path: the older size gets the older answer, and a size that fits neither form skips the
// declaration but still gets the current answer. A connection behind an intermediary has its
// record updated and gets no answer from here.
bool TCommunicationTcpServeur::TraiterEnvoyerHost(const sockaddr_in&, const TypeInfosEchange& aInfos, uint32_t,
                                                  const uint8_t* aParametre, uint32_t aTaille) {
  uint32_t article = 0;
  TypeClientIP client;
  if (!ChercherParIdent(aInfos.IdentConnexion, article, client)) return true;
  const int32_t ident = client.IdentConnexion;
  const bool directe = EstDirecte(client);
  const std::shared_ptr<bool> vivant = FVivantServeur;
  constexpr uint32_t TailleAncienne = 53;
  if (aTaille == sizeof(TypeEnvoiHostClient) || aTaille == TailleAncienne) {
    const TypeEnvoiHostClient host = ConvertirHostClient(aParametre, aTaille);
    const auto genre = static_cast<TypeGenreProcess>(host.Genre);
    // Judged before the record is changed, so a refused kind is not stored. The test concerns
    // direct connections only.
    if (directe && !AdresseAutoriseePourGenre(client.Adresse, host.Host.VersString(), genre)) {
      client = {};
      DeconnecterClient(ident, MDA_AdresseIpInterditeACeTypeDeClient, 0);
      return false;
    }
    client.GenreClient = genre;
    client.Host = host.Host.VersString();
    client.Version = host.Version;
    ModifierClient(article, client, false);
    client = {};
    if (!*vivant) return false;
    SignalerReceptionHostClient(ident, host);
    if (!*vivant) return false;
    if (aTaille == TailleAncienne) {
      if (!directe) return true;
      // The older server record (109 bytes).
      TypeEnvoiHostServeur serveur;
      // Zeroed first, since RemplirHostServeur may be unassigned or may leave fields alone: what
      // it does not fill is sent as zero.
      std::memset(&serveur, 0, sizeof serveur);
      if (RemplirHostServeur) RemplirHostServeur(this, ident, serveur);
      if (!*vivant) return false;
      // Fields lie at fixed offsets, numbers in little-endian order. The port takes bytes 83 and
      // 84, bytes 85 to 88 stay zero, the four version numbers take 89 to 104 and the profile
      // ident 105 to 108, which ends the record at 109.
      uint8_t ancien[109] = {};
      std::memcpy(ancien, &serveur.NomFichier, sizeof serveur.NomFichier);
      // The host name comes from NomHoteLocal(), not from the record the handler filled.
      const TypeChaineCourte31Ansi hote = TypeChaineCourte31Ansi::De(NomHoteLocal());
      std::memcpy(ancien + 51, &hote, sizeof hote);
      qToLittleEndian<uint16_t>(serveur.PortTCP, ancien + 83);
      qToLittleEndian<uint32_t>(serveur.VersionBase.NoVersion, ancien + 89);
      qToLittleEndian<uint32_t>(serveur.VersionBase.NoSousVersion, ancien + 93);
      qToLittleEndian<uint32_t>(serveur.VersionBase.NoRelease, ancien + 97);
      qToLittleEndian<uint32_t>(serveur.VersionBase.NoSousRelease, ancien + 101);
      qToLittleEndian<uint32_t>(serveur.IdentProfilServeur, ancien + 105);
      EnvoyerOrdre(DestinataireUnique(ident), CM_ENVOYER_HOST, 0, ancien, sizeof ancien);
      return true;
    }
  }
  client = {};
  if (directe) EnvoyerHostServeur(DestinataireUnique(ident));
  return true;
}

// Unlike TraiterEnvoyerHost, it makes no look-up and no test for a direct connection: the answer
// is addressed to whatever ident the message carries.
bool TCommunicationTcpServeur::TraiterDemanderHost(const sockaddr_in&, const TypeInfosEchange& aInfos, uint32_t,
                                                   const uint8_t*, uint32_t) {
  EnvoyerHostServeur(DestinataireUnique(aInfos.IdentConnexion));
  return true;
}

bool TCommunicationTcpServeur::TraiterDeconnexion(const sockaddr_in& aAdresse, const TypeInfosEchange& aInfos,
                                                  uint32_t aOrdreId, const uint8_t* aParametre, uint32_t aTaille) {
  uint32_t article = 0;
  TypeClientIP client;
  // The notice of a connection behind an intermediary leaves the intermediary's socket open:
  // the frames that follow it on that socket are decoded as well.
  const int32_t propre = IdentConnexionDecodee();
  // On link 7, a notice for ident 12 is a child's; one for 7, or with ident 0, concerns the link
  // itself and makes the method return false.
  const bool enfant = propre != 0 && aInfos.IdentConnexion != 0 && aInfos.IdentConnexion != propre;
  const std::shared_ptr<bool> vivant = FVivantServeur;
  // A notice without an ident is matched by address; if no record has that address, the base class
  // is not called.
  if (aInfos.IdentConnexion != 0 || ChercherParAdresse(aAdresse, article, client)) {
    client = {};
    (void)TCommunicationTcp::TraiterDeconnexion(aAdresse, aInfos, aOrdreId, aParametre, aTaille);
  }
  // The flag is read before Actif(), which would otherwise touch a destroyed object.
  return enfant && *vivant && Actif();
}
