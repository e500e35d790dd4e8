/*
 * Activates a transport, sends its orders as frames, and turns received bytes back into dispatched
 * orders. On the way out, the sending methods build a record and end in EnvoyerTrame, which a
 * derived transport overrides. On the way in, TraiterBuffer loops over DecoderTrame,
 * AdmettreMessage and TraiterOrdreReseau, which checks the size of an order before calling its
 * handler. The boolean of a handler travels back to the loop and decides whether the next frame is
 * read. FActif gates that loop, and FVivant, shared with the running call, tells it when a handler
 * has destroyed the transport.
 */
#include "communication/transport/CommunicationIp.h"

#include <QtEndian>
#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "communication/frames/BufferDynamique.h"
#include "communication/frames/Chiffreurs.h"
#include "communication/transport/TraceSimple.h"
#include "communication/transport/OutilsTransport_p.h"
#include "foundation/text/KrFormat.h"
#include "foundation/net/KrIPAddress.h"

namespace {

// A function-local static, built at the first call and shared by all transports of the process. It
// starts empty, which means no pause.
std::function<void(int)>& Pause() {
  static std::function<void(int)> pause;
  return pause;
}

using OutilsTransport::Objet;

// Calling through a pointer to a virtual member still selects the override, so a handler
// registered by the base constructor reaches the derived class once that object is built. The
// lambda keeps a bare self, so the entry must not be executed after the transport is gone.
TypeTraitementOrdre Lier(TCommunicationIp* self,
                         bool (TCommunicationIp::*m)(const sockaddr_in&, const TypeInfosEchange&, uint32_t,
                                                     const uint8_t*, uint32_t)) {
  return [self, m](const sockaddr_in& a, const TypeInfosEchange& i, uint32_t o, const uint8_t* p,
                   uint32_t t) { return (self->*m)(a, i, o, p, t); };
}

}  // namespace

// Registers the orders for which the base has virtual handlers. Derived transports change their
// behaviour by overriding the handler, without registering the order again.
TCommunicationIp::TCommunicationIp() : FTableOrdres(std::make_unique<TXiOrdreReseau>()) {
  FTableOrdres->EnregistrerOrdre(CM_DEMANDER_HOST, Lier(this, &TCommunicationIp::TraiterDemanderHost));
  FTableOrdres->EnregistrerOrdre(CM_ENVOYER_HOST, Lier(this, &TCommunicationIp::TraiterEnvoyerHost));
  FTableOrdres->EnregistrerOrdre(CM_DECONNEXION, Lier(this, &TCommunicationIp::TraiterDeconnexion));
}

// TraiterBuffer holds its own reference to this flag, so it can still read the false written here
// after the object's memory is released.
TCommunicationIp::~TCommunicationIp() { *FVivant = false; }

void TCommunicationIp::DefinirPause(std::function<void(int)> aPause) { Pause() = std::move(aPause); }

// An unregistered id gives its digits without a prefix: 255 gives "ff".
QString TCommunicationIp::NomOrdre(uint32_t aOrdreId) const {
  if (const TypeOrdreReseau* o = FTableOrdres->ChercherOrdre(aOrdreId)) return o->Nom;
  return QString::number(aOrdreId, 16);
}

// The operation is joined to the format before formatting, so a percent sign in it would be read
// as a placeholder. The two arguments fill the object and protocol that come before it.
QString TCommunicationIp::TexteTrace(const QString& aOperation) const {
  return Format(QStringLiteral("TCommunicationIp(%x %s).") + aOperation,
                {Objet(this), TexteProtocole(Proto)});
}

void TCommunicationIp::TracerOperation(TTraceSimple& aTrace, const QString& aOperation) const {
  if (aTrace.Actif(1)) aTrace.Tracer(TexteTrace(aOperation), 1);
}

// Activation ---------------------------------------------------------------------------

bool TCommunicationIp::Activer(bool aForce) {
  // False here means nothing was done, not that the transport is inactive; Actif() gives the
  // state.
  if (FActif) return false;
  TTraceSimple& trace = TracesCommunication::Reseau();
  TracerOperation(trace, QStringLiteral("Activer () --->"));
  trace.Indenter();
  // Forcing skips the permission question, and an unset event counts as consent. The result of the
  // virtual call overwrites FActif, so an override that returns false leaves the transport
  // inactive even if the base had already set the flag.
  if (aForce || !SurRequeteActivation || SurRequeteActivation(this)) FActif = ActiverCommunication();
  if (FActif && SurActivation) SurActivation(this);
  trace.Desindenter();
  TracerOperation(trace, QStringLiteral("Activer () <---"));
  return FActif;
}

// Returns true when this call made the transport inactive, and false when it already was or when
// permission was refused.
bool TCommunicationIp::Desactiver(uint8_t aRaison, bool aForce) {
  if (!FActif) return false;
  TTraceSimple& trace = TracesCommunication::Reseau();
  TracerOperation(trace, QStringLiteral("Desactiver () --->"));
  trace.Indenter();
  // The result is inverted: true from DesactiverCommunication means it stopped, hence FActif
  // becomes false. On a refusal FActif stays true and SurDesactivation is not called.
  if (aForce || !SurRequeteDesactivation || SurRequeteDesactivation(this))
    FActif = !DesactiverCommunication(aRaison);
  if (!FActif && SurDesactivation) SurDesactivation(this);
  trace.Desindenter();
  TracerOperation(trace, QStringLiteral("Desactiver () <---"));
  return !FActif;
}

// The base opens nothing and just raises the flag.
bool TCommunicationIp::ActiverCommunication() {
  FActif = true;
  TracerOperation(TracesCommunication::Reseau(), QStringLiteral("ActiverCommunication () !"));
  return true;
}

bool TCommunicationIp::DesactiverCommunication(uint8_t aRaison) {
  // The notice leaves while FActif is still true. Its default destination is ident 0 with
  // GE_TousConnectes; MDA_Aucun stops without any notice.
  if (aRaison != MDA_Aucun) EnvoyerDeconnexion(DestinataireDeconnexion(), aRaison, 0);
  FActif = false;
  TracerOperation(TracesCommunication::Reseau(), QStringLiteral("DesactiverCommunication () !"));
  return true;
}

// Sending ------------------------------------------------------------------------------

void TCommunicationIp::EnvoyerOrdre(const TypeInfosEchange& aDestinataire, uint32_t aOrdreId,
                                    uint8_t aVersion, const void* aDonnees, uint32_t aTaille) {
  // A single-piece payload is the two-piece case with an empty first piece.
  EnvoyerOrdreEnDeuxParties(aDestinataire, aOrdreId, aVersion, nullptr, 0, aDonnees, aTaille);
}

void TCommunicationIp::EnvoyerOrdreEnDeuxParties(const TypeInfosEchange& aDestinataire, uint32_t aOrdreId,
                                                 uint8_t aVersion, const void* aEntete, uint32_t aTailleEntete,
                                                 const void* aDonnees, uint32_t aTaille) {
  if (TTraceSimple& trace = TracesCommunication::Reseau(); trace.Actif(9))
    trace.FormatterEtTracer(QStringLiteral("TCommunicationIp(%x, %s/#%d).EnvoyerOrdre (Ordre : %s)"),
                            {Objet(this), TexteProtocole(Proto), aDestinataire.IdentConnexion, NomOrdre(aOrdreId)}, 9);
  // Version 0 stands for the current VersionMessage, so callers without a special need pass 0. The
  // frame is built in plain form here; ChiffrerTrame is a separate step that EnvoyerOrdre does not
  // perform.
  EnvoyerTrame(aDestinataire, ConstruireTrameClaireMessage(aVersion == 0 ? VersionMessage : aVersion, aOrdreId,
                                                           aDestinataire, aEntete, aTailleEntete, aDonnees, aTaille));
}

void TCommunicationIp::EnvoyerDeconnexion(const TypeInfosEchange& aDestinataire, uint8_t aRaison,
                                          double aParametre) {
  TypeMessageDeconnexion avis;
  // The record is sent as raw bytes, so it is cleared whole first: padding or an unset field would
  // otherwise carry leftover stack contents to the other party.
  std::memset(&avis, 0, sizeof avis);
  avis.Raison = aRaison;
  avis.DefinirParametre(aParametre);
  EnvoyerOrdre(aDestinataire, CM_DECONNEXION, 0, &avis, sizeof avis);
  // No sleep of the thread: every other connection would wait with this one (one outsider
  // whose connections are sent away one after another would hold the whole server). A socket
  // closed after the notice sends it first (TSocketTcp::Fermer).
  if (const auto& pause = Pause()) pause(100);
}

void TCommunicationIp::EnvoyerDemandeHost(const TypeInfosEchange& aDestinataire) {
  EnvoyerOrdre(aDestinataire, CM_DEMANDER_HOST);
}

// The base discards the frame, so orders sent through a transport that does not override this go
// nowhere.
void TCommunicationIp::EnvoyerTrame(const TypeInfosEchange&, const QByteArray&) {}

// Remote parties -----------------------------------------------------------------------

bool TCommunicationIp::AutoriserCreationInfosDistant(const sockaddr_in& aAdresse) const {
  // Without a handler every address is accepted; with one, its answer decides.
  return !SurDemandeCreationInfosDistant || SurDemandeCreationInfosDistant(aAdresse);
}

void TCommunicationIp::SignalerSuppressionInfosDistant(int32_t aIdentConnexion, int32_t aIdentServeur) {
  if (SurSuppressionInfosDistant) SurSuppressionInfosDistant(aIdentConnexion, aIdentServeur);
}

// Receiving ----------------------------------------------------------------------------

void TCommunicationIp::SignalerMauvaisFormat(const sockaddr_in& aAdresse, const QString& aIdentMachine,
                                             const QString& aRaison) {
  // The black list and the event are independent: either may be absent, and both are told when
  // present. The black list comes first, so it has the event recorded before the handler runs.
  if (BlackListage)
    BlackListage->EnregistrerResultatEvenement(LoadResString(CommunicationIp_RS_EvenementEchangeDonnees),
                                               TIPAddress::EnChaine(aAdresse.sin_addr.s_addr), aIdentMachine,
                                               true, aRaison);
  if (SurMauvaisFormatEchangeDonnees) SurMauvaisFormatEchangeDonnees(aAdresse, aIdentMachine, aRaison);
}

void TCommunicationIp::AvantTraitementOrdre(const sockaddr_in&, const TypeInfosEchange&, uint32_t) {}

// The base ignores the record. True lets TraiterBuffer go on with the following frame.
bool TCommunicationIp::TraiterEnvoyerHost(const sockaddr_in&, const TypeInfosEchange&, uint32_t,
                                          const uint8_t*, uint32_t) {
  return true;
}

bool TCommunicationIp::TraiterDeconnexion(const sockaddr_in&, const TypeInfosEchange&, uint32_t,
                                          const uint8_t*, uint32_t) {
  // False ends the decoding loop after a disconnection: frames queued behind the notice stay in
  // the buffer, and TraiterBuffer calls DecodageInterrompu.
  return false;
}

bool TCommunicationIp::TraiterDemanderHost(const sockaddr_in&, const TypeInfosEchange&, uint32_t,
                                           const uint8_t*, uint32_t) {
  return true;
}

bool TCommunicationIp::TraiterOrdreReseau(const sockaddr_in& aAdresseDistant, const QString& aIdentMachine,
                                          uint32_t aOrdreId, const TypeInfosEchange& aInfos,
                                          const QByteArray& aParametre) {
  TypeMessageRecu message;
  message.OrdreId = aOrdreId;
  message.Infos = aInfos;
  // A payload too long for 32 bits is announced as UINT32_MAX. That no longer equals its real
  // size, so the length comparison in the other overload refuses it instead of passing a truncated
  // length to the handler.
  message.TailleParametre = static_cast<uint32_t>(std::min<quint64>(aParametre.size(), UINT32_MAX));
  message.Parametre = aParametre;
  return TraiterOrdreReseau(aAdresseDistant, aIdentMachine, message);
}

bool TCommunicationIp::TraiterOrdreReseau(const sockaddr_in& aAdresseDistant, const QString& aIdentMachine,
                                          const TypeMessageRecu& aMessage) {
  const uint32_t ordreId = aMessage.OrdreId;
  const TypeInfosEchange& infos = aMessage.Infos;
  // Runs before any check, so an override also sees keep-alives, unknown orders and messages whose
  // size is then refused.
  AvantTraitementOrdre(aAdresseDistant, infos, ordreId);
  // Order 0 is answered before the table is searched. It is also what DecoderTrame yields for a
  // dropped frame, which therefore passes silently. A non-zero announced length is reported, but
  // decoding goes on.
  if (ordreId == 0) {
    if (aMessage.TailleParametre != 0)
      SignalerMauvaisFormat(aAdresseDistant, aIdentMachine,
                            Format(LoadResString(CommunicationIp_RS_OrdreNonTrouveDecimal_D), {0}));
    return true;  // the keep-alive
  }
  // Shared for the call: a handler may register orders, or free this transport.
  const std::shared_ptr<const TypeOrdreReseau> ordre = FTableOrdres->ChercherEntree(ordreId);
  // An unknown order is reported and skipped. The result is still true because the frame was
  // consumed whole and the next one starts at a known place.
  if (!ordre) {
    SignalerMauvaisFormat(aAdresseDistant, aIdentMachine,
                          Format(LoadResString(CommunicationIp_RS_OrdreNonTrouve_X), {ordreId}));
    return true;
  }
  if (TTraceSimple& trace = TracesCommunication::Reseau(); trace.Actif(9))
    trace.FormatterEtTracer(QStringLiteral("TCommunicationIp(%x, %s/#%d).TraiterOrdreReseau (Ordre : %s(%x)) !"),
                            {Objet(this), TexteProtocole(Proto), infos.IdentConnexion, ordre->Nom, ordreId}, 9);
  const quint64 taille = aMessage.TailleParametre;
  // The last test covers a payload that was not inflated because the decoding table allows less
  // than this one. For example, an order announcing 40 bytes with bounds [0,100] but an empty
  // Parametre passes the first two tests and is refused by 40 != 0, so the handler never gets a
  // length larger than its bytes.
  if (taille < ordre->TailleMin || taille > ordre->TailleMax ||
      taille != static_cast<quint64>(aMessage.Parametre.size())) {
    SignalerMauvaisFormat(
        aAdresseDistant, aIdentMachine,
        Format(LoadResString(CommunicationIp_RS_TailleErronee_DDDSX),
               {static_cast<qlonglong>(taille), ordre->TailleMin, ordre->TailleMax, ordre->Nom, ordreId}));
    return true;
  }
  // The handler's answer is returned as it is; false stops the decoding loop.
  return TXiOrdreReseau::ExecuterTraitement(*ordre, aAdresseDistant, infos, ordreId,
                                            reinterpret_cast<const uint8_t*>(aMessage.Parametre.constData()),
                                            static_cast<uint32_t>(taille));
}

// Host records and carriers ------------------------------------------------------------

void TCommunicationIp::EnvoyerOrdreReseau(const TypeInfosEchange& aDestinataire,
                                          const TypeChaineCourte128& aNomClasse,
                                          int32_t aAutorisationsSpeciales, int32_t aIdentifiantInterlocuteur,
                                          const void* aDonnees, uint32_t aTaille) {
  if (TTraceSimple& trace = TracesCommunication::Reseau(); trace.Actif(9))
    trace.FormatterEtTracer(QStringLiteral("TCommunicationIp(%x, %s/#%d).EnvoyerOrdreReseau (OrdreReseau : %s)"),
                            {Objet(this), TexteProtocole(Proto), aDestinataire.IdentConnexion, aNomClasse.VersString()},
                            9);
  // The record and its data travel in the same payload, so the room left for data is the frame
  // maximum less the record. The exception leaves before anything is built or sent.
  if (aTaille > TailleMaxTrame - sizeof(TypeEnteteEnvoiOrdreReseau))
    throw ETrameMalformee(LoadResString(TramesReseau_RS_TailleErronee));
  TypeEnteteEnvoiOrdreReseau entete;
  // Cleared before the fields are set, so that bytes no assignment covers go out as zero.
  std::memset(&entete, 0, sizeof entete);
  entete.Version = 1;
  entete.IdentDestinataire = aDestinataire.IdentConnexion;
  entete.GenreDestinataire = aDestinataire.Genre;
  entete.NomClasse = aNomClasse;
  entete.AutorisationsSpeciales = aAutorisationsSpeciales;
  entete.IdentifiantInterlocuteur = aIdentifiantInterlocuteur;
  entete.TailleDonnees = aTaille;
  EnvoyerOrdreEnDeuxParties(aDestinataire, CM_ENVOYER_OrdreReseau, 0, &entete, sizeof entete, aDonnees, aTaille);
}

void TCommunicationIp::RepondreOrdreReseau(const TypeInfosEchange& aDestinataire,
                                           const TypeChaineCourte128& aNomClasse, const void* aDonnees,
                                           uint32_t aTaille) {
  if (TTraceSimple& trace = TracesCommunication::Reseau(); trace.Actif(9))
    trace.FormatterEtTracer(QStringLiteral("TCommunicationIp(%x, %s/#%d).RepondreOrdreReseau (OrdreReseau : %s)"),
                            {Objet(this), TexteProtocole(Proto), aDestinataire.IdentConnexion, aNomClasse.VersString()},
                            9);
  // The same limit as for an order, but with the smaller allowance taken by the answer's own
  // record.
  if (aTaille > TailleMaxTrame - sizeof(TypeEnteteReponseOrdreReseau))
    throw ETrameMalformee(LoadResString(TramesReseau_RS_TailleErronee));
  TypeEnteteReponseOrdreReseau entete;
  std::memset(&entete, 0, sizeof entete);
  // An answer names the class and the data size; unlike the order's record, no destination,
  // authorisation or interlocutor is set here.
  entete.NomClasse = aNomClasse;
  entete.TailleDonnees = aTaille;
  EnvoyerOrdreEnDeuxParties(aDestinataire, CM_REPONDRE_OrdreReseau, 0, &entete, sizeof entete, aDonnees, aTaille);
}

void TCommunicationIp::EnvoyerHostClient(const TypeInfosEchange& aDestinataire) {
  TypeEnvoiHostClient host;
  std::memset(&host, 0, sizeof host);
  // Without a filler the record still goes out, all zeros.
  if (RemplirHostClient) RemplirHostClient(this, aDestinataire.IdentConnexion, host);
  EnvoyerOrdre(aDestinataire, CM_ENVOYER_HOST, 0, &host, sizeof host);
}

void TCommunicationIp::EnvoyerHostServeur(const TypeInfosEchange& aDestinataire) {
  TypeEnvoiHostServeur host;
  std::memset(&host, 0, sizeof host);
  if (RemplirHostServeur) RemplirHostServeur(this, aDestinataire.IdentConnexion, host);
  // Set after the filler has run, so a Host written by RemplirHostServeur is replaced by the local
  // name.
  host.Host.DepuisString(NomHoteLocal());  // cut to 31 single-byte characters
  EnvoyerOrdre(aDestinataire, CM_ENVOYER_HOST, 0, &host, sizeof host);
}

void TCommunicationIp::SignalerReceptionHostClient(int32_t aIdentConnexion,
                                                   const TypeEnvoiHostClient& aHost) {
  // The handler receives a local copy, which stays readable even if the handler releases the
  // memory aHost refers to.
  const TypeEnvoiHostClient copie = aHost;
  if (SurReceptionHostClient) SurReceptionHostClient(this, aIdentConnexion, copie);
}

bool TCommunicationIp::SignalerReceptionHostServeur(int32_t aIdentConnexion,
                                                    const TypeEnvoiHostServeur& aHost) {
  const TypeEnvoiHostServeur copie = aHost;
  // An unset event accepts the host; otherwise the handler's answer goes back to the caller.
  return !SurReceptionHostServeur || SurReceptionHostServeur(this, aIdentConnexion, copie);
}

// Frames per connection: ciphering for a destination, decoding from a receive buffer --------

QByteArray TCommunicationIp::ChiffrerTrame(const QByteArray& aTrameClaire,
                                           const TypeFluxDonnees& aFluxEnvoi) {
  if (aFluxEnvoi.Mode != MF_Chiffre) return aTrameClaire;
  // The size is handed on as an int. The margin of 64 keeps the cast exact and leaves room for the
  // block to be longer than the plain frame.
  if (aTrameClaire.size() > INT32_MAX - 64) throw EExceptionChiffrement(0);
  const int n = static_cast<int>(aTrameClaire.size());
  const int64_t bloc = TChiffreurClientServeur::TailleApresChiffrement(n);
  // Allocated once at its final size and left uninitialised, since the cipher fills everything
  // after the header and EcrireEnteteTrame fills the header itself.
  QByteArray trame(TailleEnteteTrame + bloc, Qt::Uninitialized);  // the block is ciphered behind its header
  ChiffreurSession(aFluxEnvoi.CleSession).Chiffrer(aTrameClaire.constData(), n, bloc, trame.data() + TailleEnteteTrame);
  EcrireEnteteTrame(FormatTrameChiffre, trame);
  return trame;
}

void TCommunicationIp::OublierChiffreurs(const TypeInfosFluxDonnees& aAncien, const TypeInfosFluxDonnees* aNouveau) {
  // Tells whether a key is still used by any ciphered flow of the new records, whatever its
  // position there. With old keys A and B and new records using only A, A's cipher stays and B's
  // is dropped. Without new records nothing is kept.
  const auto garde = [aNouveau](const TypeFluxDonnees& f) {
    if (!aNouveau) return false;
    for (const TypeFluxDonnees& n : aNouveau->Format)
      if (n.Mode == MF_Chiffre && std::memcmp(&n.CleSession, &f.CleSession, sizeof f.CleSession) == 0) return true;
    return false;
  };
  // Flows in plain mode are skipped: their key field has no session cipher to forget.
  for (const TypeFluxDonnees& f : aAncien.Format)
    if (f.Mode == MF_Chiffre && !garde(f)) OublierChiffreurSession(f.CleSession);
}

bool TCommunicationIp::DechiffrerTrame(const QByteArray& aCorps, const TypeFluxDonnees& aFluxReception,
                                       QByteArray& aTrameClaire) {
  // A connection that receives plain frames has no key to try, so the output is left untouched.
  if (aFluxReception.Mode != MF_Chiffre) return false;
  return ChiffreurSession(aFluxReception.CleSession).TryDechiffrer(aCorps, aTrameClaire);
}

bool TCommunicationIp::DecoderTrame(TBufferDynamique& aBuffer, const sockaddr_in& aAdresseDistant,
                                    const QString& aIdentMachine, const TypeFluxDonnees& aFluxReception,
                                    TypeMessageRecu& aMessage) {
  // Starts from an empty message so that a frame dropped further down, while still returning true,
  // reads as order 0 without payload.
  aMessage = {};
  QString rapport;  // the reason of a refused frame, reported once the buffer was emptied
  try {
    // Marks the start of the frame. Each exit for missing bytes goes back to this mark, so the
    // next call reads the frame again from its version byte.
    aBuffer.Sauver();
    uint8_t version = 0;
    if (!aBuffer.Get(&version, 1)) {
      aBuffer.Restaurer();
      return false;
    }
    uint8_t format = 0;
    uchar longueur[4];
    // Each field is read only once the one before it is accepted, so a wrong version is refused on
    // its first byte without waiting for more. A refusal here sets rapport and falls through to
    // the common exit, which empties the buffer: without a valid header, the start of the next
    // frame cannot be found.
    if (version != VersionTrame) {
      rapport = Format(LoadResString(CommunicationIp_RS_VersionNonSupportee_D), {version});
    } else if (!aBuffer.Get(&format, 1)) {
      aBuffer.Restaurer();
      return false;
    } else if (format != FormatTrameClairAncien && format != FormatTrameClair &&
               format != FormatTrameChiffre) {
      rapport = Format(LoadResString(CommunicationIp_RS_FormatInconnu_D), {format});
    } else if (!aBuffer.Get(longueur, sizeof longueur)) {
      aBuffer.Restaurer();
      return false;
    } else {
      // The length is little-endian and signed: bytes 2C 01 00 00 give 300. Negative values are
      // refused before the cast to unsigned, which would turn them into huge sizes.
      const int32_t n = qFromLittleEndian<int32_t>(longueur);
      if (n < 0 || static_cast<uint32_t>(n) > TailleMaxTrame)
        throw ETrameMalformee(LoadResString(TramesReseau_RS_TailleErronee));
      // The limit of this connection, which may be lower than the general one. This branch reports
      // and returns by itself, rather than through rapport, because TrameTropLongue has to come
      // after the report.
      if (static_cast<uint32_t>(n) > TailleMaxTrameAdmise()) {
        aBuffer.Clear();
        SignalerMauvaisFormat(aAdresseDistant, aIdentMachine,
                              Format(LoadResString(CommunicationIp_RS_TrameTropLongue_DD),
                                     {n, static_cast<qlonglong>(TailleMaxTrameAdmise())}));
        TrameTropLongue();
        return false;
      }
      // The header has been read by now, so GetSize is compared with the body alone. With a body
      // of 300 and 120 bytes present, the position goes back to the mark and TrameIncomplete
      // receives 300 plus the header size.
      if (aBuffer.GetSize() < n) {  // checked before anything is allocated
        aBuffer.Restaurer();
        TrameIncomplete(TailleEnteteTrame + static_cast<int64_t>(n));
        return false;
      }
      // The body is read where it arrived when it lies in one block of the queue, which keeps
      // it until ReInitSauvegarde; otherwise it is gathered into a block of its own.
      QByteArray rassemble;
      const char* corps = reinterpret_cast<const char*>(aBuffer.PrendreContigus(n));
      // No single block holds the whole body, so it is copied. The copy is declared outside this
      // branch because corps points into it until decoding ends.
      if (!corps) {
        rassemble.resize(n);
        if (!aBuffer.Get(rassemble.data(), n)) {
          aBuffer.Restaurer();
          return false;
        }
        corps = rassemble.constData();
      }
      if (format == FormatTrameChiffre) {
        // Dropped when the connection does not receive ciphered frames, or the block does
        // not decipher (key, checksum); read from the decipherer's work area otherwise.
        if (aFluxReception.Mode == MF_Chiffre)
          (void)ChiffreurSession(aFluxReception.CleSession)
              .TryDechiffrer(corps, n, [&](const char* aTrameClaire, int aTaille) {
                // The message is built inside the callback, while the deciphered bytes are
                // available. If the callback is not called, aMessage stays empty.
                aMessage = LireTrameDechiffree(aTrameClaire, aTaille, TableOrdresDecodage());
              });
      } else if (aFluxReception.Mode != MF_Chiffre) {  // a plain frame on a ciphered connection: dropped
        aMessage = LireCorpsClair(corps, n, TableOrdresDecodage());
      }
      // Ends the hold on the saved bytes. It has to follow the decoding, because corps may point
      // straight into the queue.
      aBuffer.ReInitSauvegarde();
      return true;
    }
  } catch (const EOutOfMemory&) {
    // Running out of memory empties the buffer and goes up to the caller. It is not reported as a
    // bad format, so it is not recorded against the sender.
    aBuffer.Clear();
    throw;
  } catch (const std::bad_alloc&) {
    aBuffer.Clear();
    throw;
  } catch (const Exception& e) {
    // Discards whatever was decoded before the exception, so the caller does not see part of a
    // message beside a false result.
    aMessage = {};
    rapport = Format(LoadResString(CommunicationIp_RS_ExceptionDecodage_S), {e.Message()});
  }
  // Common exit for refused frames. The reason is already held in rapport, so the buffer is
  // emptied first and the report handlers run with nothing left to decode.
  aBuffer.Clear();
  SignalerMauvaisFormat(aAdresseDistant, aIdentMachine, rapport);
  return false;
}

void TCommunicationIp::TraiterBuffer(TBufferDynamique& aBuffer, const sockaddr_in& aAdresseDistant,
                                     const QString& aIdentMachine, const TypeFluxDonnees& aFluxReception) {
  // A handler may free this transport, or release the connection's buffer.
  const std::shared_ptr<bool> vivant = FVivant;
  // Holds the buffer for the whole loop. The guard gives the reference back on every return, and
  // its deleter calls ReleaseRef instead of deleting.
  aBuffer.AddRef();
  const std::unique_ptr<TBufferDynamique, void (*)(TBufferDynamique*)> garde(
      &aBuffer, [](TBufferDynamique* b) { b->ReleaseRef(); });
  // FActif is read again before each frame, so a handler that deactivates the transport stops the
  // loop with the remaining frames still in the buffer.
  for (int decodees = 0; FActif; ++decodees) {
    if (!PoursuivreDecodage(decodees)) return;
    TypeMessageRecu message;
    // False covers both an incomplete frame and a reported one. No member is touched afterwards,
    // since a report handler may have destroyed the transport.
    if (!DecoderTrame(aBuffer, aAdresseDistant, aIdentMachine, aFluxReception, message)) return;
    if (!AdmettreMessage(aAdresseDistant, aIdentMachine, message)) {
      // A refused message is already consumed, so the loop moves on to the next. The flag is
      // tested first because the loop condition reads FActif, which no longer exists if the
      // transport was freed.
      if (!*vivant) return;
      continue;
    }
    const bool continuer = TraiterOrdreReseau(aAdresseDistant, aIdentMachine, message);
    // Must come before DecodageInterrompu, a virtual call on this object. The answer was saved in
    // a local so that it can be examined after this test.
    if (!*vivant) return;
    if (!continuer) {
      DecodageInterrompu();
      return;
    }
  }
}
