/*
 * Moves bytes between TCP sockets and per-connection queues, and runs bounded turns of frame
 * decoding over what arrives. Bytes read by GestionLecture wait in the receive queue;
 * GestionDecodage hands that queue to the base class's TraiterBuffer, whose callbacks mark
 * FDecodage to say how the turn ended. Outgoing frames pass through EnvoyerOctets, which queues
 * what the socket refuses, and GestionEcriture later drains that queue and wakes decoding held
 * back by unread answers. ChercherConnexionSocket links a socket to its queues and must be
 * overridden for anything to flow. Handlers may destroy the transport, so methods keep a copy of
 * FVivant and test it before using members again.
 */
#include "communication/transport/CommunicationTcp.h"

#include <arpa/inet.h>

#include <QBuffer>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <exception>

#include "communication/frames/BufferDynamique.h"
#include "communication/transport/TraceSimple.h"
#include "communication/frames/MessagesTcp.h"
#include "communication/transport/OutilsTransport_p.h"
#include "foundation/journal/I_JournalEvenements.h"
#include "foundation/text/KrFormat.h"
#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/orders/OrdreReseau.h"

namespace {

using OutilsTransport::Objet;

}  // namespace

QString TexteErreurSocket(TErrorEvent aEvenement) {
  switch (aEvenement) {
    case TErrorEvent::eeGeneral: return LoadResString(CommunicationTcp_RS_ErreurGenerale);
    case TErrorEvent::eeSend: return LoadResString(CommunicationTcp_RS_ErreurEnvoi);
    case TErrorEvent::eeReceive: return LoadResString(CommunicationTcp_RS_ErreurLecture);
    case TErrorEvent::eeConnect: return LoadResString(CommunicationTcp_RS_ConnexionImpossible);
    case TErrorEvent::eeDisconnect: return LoadResString(CommunicationTcp_RS_ErreurFermeture);
    case TErrorEvent::eeAccept: return LoadResString(CommunicationTcp_RS_ErreurAcceptation);
    default: return LoadResString(CommunicationTcp_RS_ErreurInconnue);
  }
}

// The refused order is read back only to learn whether its sender waits for an answer. It is not
// executed here.
QByteArray ReponseOrdreReseauRefuse(const uint8_t* aDonnees, uint32_t aTaille, const QString& aTexte) {
  // Starts as true so that a null result or an object of another type still gets an answer: a
  // sender left waiting is worse than an answer nobody reads.
  bool repondre = true;
  try {
    QByteArray copie(reinterpret_cast<const char*>(aDonnees), static_cast<qsizetype>(aTaille));
    QBuffer flux(&copie);
    flux.open(QIODevice::ReadOnly);
    TBinaryFormatter formatter(QStringConverter::Utf8, nullptr, false, &flux, true);
    // Only a network order is created (the name is checked before construction).
    IInterface* lu = formatter.LireObjetInstanceDe(TFSModeRequete::Classe(), TOrdreReseau::Classe());
    if (auto* ordre = dynamic_cast<TOrdreReseau*>(lu)) {
      repondre = ordre->ReponseAttendue();
      ordre->Free();
    }
  } catch (const std::exception&) {
    // Data that cannot be read says nothing about the sender's expectation, so it counts as an
    // order that wants an answer.
    repondre = true;
  }
  if (!repondre) return {};
  TOrdreDeclencherException* exception =
      Creer<TOrdreDeclencherException>(
      Exception(aTexte.isEmpty() ? LoadResString(CommunicationTcp_RS_ReponseForcee) : aTexte), nullptr);
  // Frees the exception order through Free on every way out, including a throw from EcrireObjet.
  const std::unique_ptr<TOrdreDeclencherException, void (*)(TOrdreDeclencherException*)> garde(
      exception, [](TOrdreDeclencherException* o) { o->Free(); });
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  TBinaryFormatter formatter(QStringConverter::Utf8, nullptr, false, &flux, true);
  formatter.EcrireObjet(static_cast<IComportementLocal*>(exception), TFSModeReponse::Classe());
  return flux.data();
}

// The receiver is told this name beside the bytes written by ReponseOrdreReseauRefuse, so both
// must come from the same class.
TypeChaineCourte128 NomClasseReponseOrdreReseauRefuse() {
  return TypeChaineCourte128::De(TOrdreDeclencherException::Classe().Nom());
}

TCommunicationTcp::TCommunicationTcp() {
  Proto = TypeDefinitionProtocole::TCP;
  // Single-shot, put off by every send: armed again after a keep-alive that sent nothing.
  FTimerKeepAlive.SurEcheance.Add(TMulticastEvent<TMinuterie*>::Fonction(this, [this](TMinuterie*) {
    // KeepAlive is virtual and may end up freeing the transport. This local copy of the pointer
    // keeps the flag readable after that.
    const std::shared_ptr<bool> vivant = FVivant;
    KeepAlive();
    // The flag comes first because the other two operands are members. If KeepAlive did send,
    // RelancerKeepAlive may already have set the timer, and Active avoids starting it over.
    if (*vivant && FKeepSocketTcpAlive && !FTimerKeepAlive.Active()) FTimerKeepAlive.Demarrer(DelaiKeepAlive, false);
  }));
  EnregistrerOrdre(CM_ENVOYER_OrdreReseau, QStringLiteral("CM_ENVOYER_OrdreReseau"),
                   sizeof(TypeEnteteEnvoiOrdreReseau), TailleMaxTrame,
                   [this](const sockaddr_in& a, const TypeInfosEchange& i, uint32_t o, const uint8_t* p, uint32_t t) {
                     return TraiterEnvoyerOrdreReseau(a, i, o, p, t);
                   });
  EnregistrerOrdre(CM_REPONDRE_OrdreReseau, QStringLiteral("CM_REPONDRE_OrdreReseau"),
                   sizeof(TypeEnteteReponseOrdreReseau), TailleMaxTrame,
                   [this](const sockaddr_in& a, const TypeInfosEchange& i, uint32_t o, const uint8_t* p, uint32_t t) {
                     return TraiterRepondreOrdreReseau(a, i, o, p, t);
                   });
}

// The flag is cleared before anything else, so that methods still on the stack, which hold their
// own reference to it, see that the object is gone.
TCommunicationTcp::~TCommunicationTcp() {
  *FVivant = false;
  FTimerKeepAlive.Arreter();
}

// Turning the option on does not start the timer: the next send or socket write does, through
// RelancerKeepAlive. Turning it off stops a pending deadline at once.
void TCommunicationTcp::DefinirKeepSocketTcpAlive(bool aValeur) {
  FKeepSocketTcpAlive = aValeur;
  if (!aValeur) FTimerKeepAlive.Arreter();
}

void TCommunicationTcp::RelancerKeepAlive() {
  // A send only notes the later deadline: no timer is stopped and started again per frame.
  if (FKeepSocketTcpAlive)
    FTimerKeepAlive.Repousser(DelaiKeepAlive);
  else
    FTimerKeepAlive.Arreter();
}

// Sockets ---------------------------------------------------------------------------------

void TCommunicationTcp::BrancherSocket(TSocketTcp& aSocket) {
  // The handlers capture plain pointers to the transport and the socket and own neither, so the
  // socket must not fire them once the transport is destroyed.
  TSocketTcp* socket = &aSocket;
  aSocket.SurLecture = [this, socket] { return GestionLecture(socket); };
  aSocket.SurDecodage = [this, socket] { GestionDecodage(socket); };
  aSocket.SurEcriture = [this, socket] { GestionEcriture(socket); };
  aSocket.SurErreur = [this, socket](TErrorEvent e, int32_t code) { GestionErreurSocket(socket, e, code); };
}

sockaddr_in TCommunicationTcp::AdresseDe(const TSocketTcp& aSocket) {
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  // The socket gives address and port in host byte order, while sockaddr_in holds them in network
  // order. Port 8080 (0x1F90) is stored as the bytes 1F 90.
  adresse.sin_addr.s_addr = htonl(aSocket.AdresseDistante());
  adresse.sin_port = htons(aSocket.PortDistant());
  return adresse;
}

bool TCommunicationTcp::LireSocket(TSocketTcp& aSocket, TBufferDynamique& aBuffer) {
  // The bound is normally 262,144 bytes, but a frame announced at 1,000,000 bytes raises it to
  // that size, since such a frame could otherwise never be completed. The size is tested before
  // each read, so the last read may carry the queue past the bound.
  const int64_t plafond = std::max(PlafondReception, aSocket.TailleTrameAttendue);
  bool lu = false;
  while (aBuffer.GetSize() < plafond && aBuffer.LireSocket(aSocket)) lu = true;
  return lu;
}

int64_t TCommunicationTcp::AttenteEmission(TSocketTcp& aSocket) {
  int32_t ident = 0;
  TypeFluxDonnees* flux = nullptr;
  TBufferDynamique* buffer = nullptr;
  // A socket with no known connection counts only the bytes it holds itself.
  int64_t attente = aSocket.OctetsNonEnvoyes();
  if (ChercherConnexionSocket(&aSocket, SensEnvoi, ident, flux, buffer, nullptr) && buffer) attente += buffer->GetSize();
  return attente;
}

// Returns true when new bytes are queued and may be decoded. While decoding is suspended, bytes
// are still read up to the queue's bound, but the result is false.
bool TCommunicationTcp::GestionLecture(TSocketTcp* aSocket) {
  try {
    int32_t ident = 0;
    TypeFluxDonnees* flux = nullptr;
    TBufferDynamique* buffer = nullptr;
    QString machine;
    if (!ChercherConnexionSocket(aSocket, SensReception, ident, flux, buffer, &machine) || !buffer) return false;
    const std::shared_ptr<bool> vivant = FVivant;
    // AutoriserReception is overridable and may free the transport, hence the second test. A
    // refusal leaves the bytes unread in the socket.
    if (!AutoriserReception(AdresseDe(*aSocket), machine, ident) || !*vivant) return false;
    return LireSocket(*aSocket, *buffer) && !aSocket->DecodageSuspendu;
  } catch (const Exception& e) {
    // This overridable handler disconnects by default; other standard exceptions go straight to
    // DeconnecterSocket.
    GestionExceptionErreurCommunication(aSocket, e);
  } catch (const std::exception&) {
    DeconnecterSocket(aSocket, MDA_Aucun);
  }
  return false;
}

// Runs one decoding turn, then acts on the marks left in FDecodage. The marks are acted on only
// after TraiterBuffer returns, because closing or suspending from inside it would disturb a queue
// still being walked.
void TCommunicationTcp::GestionDecodage(TSocketTcp* aSocket) {
  try {
    int32_t ident = 0;
    TypeFluxDonnees* flux = nullptr;
    TBufferDynamique* buffer = nullptr;
    QString machine;
    if (!ChercherConnexionSocket(aSocket, SensReception, ident, flux, buffer, &machine) || !buffer || !flux) return;
    if (aSocket->DecodageSuspendu) return;
    // A frame handler may remove the connection and with it the connection's own reference to the
    // queue. This extra reference keeps the queue valid until TraiterBuffer has returned.
    buffer->AddRef();
    const std::unique_ptr<TBufferDynamique, void (*)(TBufferDynamique*)> garde(
        buffer, [](TBufferDynamique* b) { b->ReleaseRef(); });
    // A handler may turn the event loop, which decodes other connections meanwhile.
    const int32_t avant = FIdentDecodee;
    // Contexts nest like a stack: if a handler for connection 5 turns the event loop and
    // connection 8 is decoded, FDecodage describes 8 for that time, and putting the saved value
    // back lets 5 go on with its own limits and marks.
    const TypeDecodage decodageAvant = FDecodage;
    const std::shared_ptr<bool> vivant = FVivant;
    FIdentDecodee = ident;
    // Arret and Fermer start at their defaults, no stop and no closing. The limits are read once
    // for the turn, so a login handled during it changes them only from the next decoding.
    FDecodage = {aSocket, LimitesReception(ident)};
    // TrameIncomplete sets this again if a partial frame remains. A stale large value would keep
    // the receive bound in LireSocket raised for no reason.
    aSocket->TailleTrameAttendue = 0;
    TypeDecodage fin;
    try {
      TraiterBuffer(*buffer, AdresseDe(*aSocket), machine, *flux);
    } catch (...) {
      if (*vivant) {
        FIdentDecodee = avant;
        FDecodage = decodageAvant;
      }
      throw;
    }
    if (!*vivant) return;
    // The marks are copied out before the enclosing context is put back, which would overwrite
    // them.
    fin = FDecodage;
    FIdentDecodee = avant;
    FDecodage = decodageAvant;
    // The connection may have gone while its frames were handled.
    if (!ChercherConnexionSocket(aSocket, SensReception, ident, flux, buffer, nullptr) || !buffer) return;
    // Closing wins over any reason to stop: a connection that sent an overlong frame gets no
    // further turn.
    if (fin.Fermer) {
      DeconnecterSocket(aSocket, MDA_Aucun);
      return;
    }
    switch (fin.Arret) {
      case TypeArretDecodage::Tour:
        aSocket->DemanderDecodageAuTourSuivant();
        break;
      case TypeArretDecodage::HauteEau:
        // Stays set until GestionEcriture sees the unsent bytes fall under half the mark. Until
        // then GestionDecodage returns early for this socket.
        aSocket->DecodageSuspendu = true;
        // Before login, a peer that does not read its answers is abusive.
        if (fin.Limites.Etranger) {
          (void)ChercherConnexionSocket(aSocket, SensReception, ident, flux, buffer, &machine);  // as it is now
          SignalerMauvaisFormat(AdresseDe(*aSocket), machine,
                                Format(LoadResString(CommunicationTcp_RS_ReponsesNonLues_D), {ident}));
        }
        break;
      case TypeArretDecodage::Aucun:
        // What waited in the socket while the queue was full.
        if (*vivant && LireSocket(*aSocket, *buffer)) aSocket->DemanderDecodageAuTourSuivant();
        break;
    }
  } catch (const Exception& e) {
    GestionExceptionErreurCommunication(aSocket, e);
  } catch (const std::exception&) {
    DeconnecterSocket(aSocket, MDA_Aucun);
  }
}

uint32_t TCommunicationTcp::TailleMaxTrameAdmise() const {
  // Outside a decoding there is no connection to take a limit from, so the base class's limit
  // applies.
  return FDecodage.Socket ? FDecodage.Limites.TailleMaxTrame : TCommunicationIp::TailleMaxTrameAdmise();
}

void TCommunicationTcp::TrameTropLongue() {
  // Only marks the connection: GestionDecodage disconnects it once the queue is no longer in use.
  if (FDecodage.Socket) FDecodage.Fermer = true;
}

void TCommunicationTcp::TrameIncomplete(int64_t aTailleTrame) {
  if (FDecodage.Socket) FDecodage.Socket->TailleTrameAttendue = aTailleTrame;
}

void TCommunicationTcp::DecodageInterrompu() {
  // Replaces only the absence of a stop. Overwriting HauteEau with Tour would lose the suspension
  // and go on decoding for a peer that does not read.
  if (FDecodage.Socket && FDecodage.Arret == TypeArretDecodage::Aucun) FDecodage.Arret = TypeArretDecodage::Tour;
}

bool TCommunicationTcp::PoursuivreDecodage(int aDecodees) {
  if (!FDecodage.Socket) return true;
  if (FDecodage.Fermer) return false;
  // With 40 frames waiting, the turn stops when aDecodees reaches 32 and the other 8 are left for
  // the next one.
  if (aDecodees >= TramesParTour) {
    FDecodage.Arret = TypeArretDecodage::Tour;
    return false;
  }
  // Decoding stops at 262,145 unsent bytes but goes on at exactly 262,144, and resumes only below
  // 131,072. The gap keeps a connection from switching state at every small write.
  if (AttenteEmission(*FDecodage.Socket) > HauteEauEmission) {
    FDecodage.Arret = TypeArretDecodage::HauteEau;
    return false;
  }
  return true;
}

// The queue is drained before the backlog is measured, so bytes that have just left count towards
// resuming.
void TCommunicationTcp::GestionEcriture(TSocketTcp* aSocket) {
  int32_t ident = 0;
  TypeFluxDonnees* flux = nullptr;
  TBufferDynamique* buffer = nullptr;
  if (ChercherConnexionSocket(aSocket, SensEnvoi, ident, flux, buffer, nullptr) && buffer)
    (void)buffer->EcrireSocket(*aSocket);
  // The answers drained: the connection's frames are decoded again.
  if (aSocket->DecodageSuspendu && AttenteEmission(*aSocket) < HauteEauEmission / 2) {
    // Cleared before the request because GestionDecodage gives up at once while the flag is set.
    aSocket->DecodageSuspendu = false;
    aSocket->DemanderDecodage();
  }
  RelancerKeepAlive();
}

void TCommunicationTcp::EnvoyerOctets(TSocketTcp* aSocket, const char* aOctets, int64_t aNombre) {
  int32_t ident = 0;
  TypeFluxDonnees* flux = nullptr;
  TBufferDynamique* buffer = nullptr;
  if (aSocket && ChercherConnexionSocket(aSocket, SensEnvoi, ident, flux, buffer, nullptr) && buffer) {
    int64_t reste = aNombre;
    const char* p = aOctets;
    // Writing directly is allowed only when nothing is queued; otherwise new bytes would overtake
    // older ones and break the stream. For a frame of 3,000 bytes, if the socket takes 1,024 and
    // then 500, the remaining 1,476 are queued.
    if (buffer->EstVide()) {
      while (reste > 0) {
        const int64_t morceau = qMin<int64_t>(reste, TBufferDynamique::TailleMorceauEcriture);
        if (!aSocket->Connecte()) {
          SocketIndisponible();
          reste = 0;
          break;
        }
        const int64_t pris = aSocket->Envoyer(p, morceau);
        if (pris < 0) {  // the socket failed: nothing is left to queue
          reste = 0;
          break;
        }
        p += pris;
        reste -= pris;
        // A partial write means the socket takes no more for now, so the rest goes to the queue
        // instead of being retried in a loop.
        if (pris < morceau) break;
      }
    } else {
      (void)buffer->EcrireSocket(*aSocket);  // older bytes leave first
    }
    // The connection is tested again because the writes above may have lost it; the remaining
    // bytes are then dropped.
    if (reste > 0 && aSocket->Connecte()) {
      (void)buffer->Put(p, static_cast<int>(reste));
      // The size includes the bytes just added, so a single large frame can pass the limit. The
      // default is 209,715,200 bytes, or 200 MiB.
      if (buffer->GetSize() > PlafondFileEmission) {
        QString machine;
        (void)ChercherConnexionSocket(aSocket, SensEnvoi, ident, flux, buffer, &machine);
        JournaliserFilePleine(ident, buffer->GetSize(), machine);
        // The early return also skips RelancerKeepAlive, which would set the timer again for a
        // connection being closed and would use members after DeconnecterSocket.
        FTimerKeepAlive.Arreter();
        DeconnecterSocket(aSocket, MDA_Aucun);
        return;
      }
    }
    aSocket->TrameEcrite();  // outside a decoding, the whole frame leaves now
  } else if (!aSocket) {
    // Only a null socket is reported here. A socket that has no connection is ignored without
    // notice.
    SocketIndisponible();
  }
  RelancerKeepAlive();
}

void TCommunicationTcp::EnvoyerTrameSurSocket(TSocketTcp* aSocket, const QByteArray& aTrame,
                                              const TypeFluxDonnees& aFluxEnvoi) {
  const QByteArray trame = ChiffrerTrame(aTrame, aFluxEnvoi);
  EnvoyerOctets(aSocket, trame.constData(), trame.size());
}

void TCommunicationTcp::JournaliserFilePleine(int32_t aIdent, int64_t aTaille, const QString& aIdentMachine) {
  const QString texte =
      Format(LoadResString(CommunicationTcp_RS_FileEmissionPleine_DDS), {static_cast<qlonglong>(aTaille), aIdent, aIdentMachine});
  TracesCommunication::Reseau().Tracer(texte, 1);
  // The event journal is optional: without one, the trace above is the only record.
  if (const IPtr<IJournauxEvenements> journaux = GetJournauxEvenements())
    journaux->AjouterEvenement(LoadResString(CommunicationTcp_RS_CategorieJournal),
                               LoadResString(I_JournalEvenements_RS_PrioriteWarning),
                               LoadResString(CommunicationTcp_RS_TitreJournal), texte, 1);
}

void TCommunicationTcp::GestionErreurSocket(TSocketTcp* aSocket, TErrorEvent aEvenement, int32_t aCode) {
  // Errors that arrive before Initialiser or after Finaliser change no state and show nothing.
  if (!FInitialise) return;  // the code is dropped (handled)
  CodeErreur = aCode;
  ErreurEvenement = aEvenement;
  // A handler that is set replaces the default treatment entirely, closing and message included.
  // No member is used after it returns, so it may free the transport.
  if (SurErreurSocket) {
    SurErreurSocket(this, aSocket, aEvenement, aCode);
    return;
  }
  // Taken before Fermer, while the socket can still name its peer.
  const QString hote = aSocket ? aSocket->HoteDistant() : QString();
  // A send error leaves the socket open, while the other kinds close it. An error on disconnection
  // closes it too, but shows no message.
  if (aEvenement != TErrorEvent::eeSend && aSocket && aSocket->Connecte()) aSocket->Fermer();
  if (aEvenement != TErrorEvent::eeDisconnect) {
    const QString texte = Format(LoadResString(CommunicationTcp_RS_ErreurReseau_SS), {TexteErreurSocket(aEvenement), hote}) +
                          QLatin1Char('\n') + LoadResString(CommunicationTcp_RS_VerifierParametres);
    AfficherErreurReseauAvecDelai(texte);
  }
}

// Base versions of the slots ---------------------------------------------------------------

bool TCommunicationTcp::ChercherConnexionSocket(TSocketTcp*, int, int32_t&, TypeFluxDonnees*&, TBufferDynamique*&,
                                                QString*) {
  // With this base version no socket has a connection: reading and decoding end at once, and
  // EnvoyerOctets sends nothing.
  return false;
}

// Accepts every order, so any restriction by class name or special authorisation belongs in an
// override.
bool TCommunicationTcp::AutoriserOrdreReseau(int32_t, const TypeChaineCourte128&, int32_t, int32_t) { return true; }

bool TCommunicationTcp::AutoriserReception(const sockaddr_in&, const QString&, int32_t) { return true; }

void TCommunicationTcp::ConnexionSocket(TSocketTcp*) {}

void TCommunicationTcp::DeconnexionSocket(TSocketTcp*) {}

void TCommunicationTcp::GestionExceptionErreurCommunication(TSocketTcp* aSocket, const Exception&) {
  DeconnecterSocket(aSocket, MDA_Aucun);
}

// Does nothing by itself: overlong frames, full send queues and failed reads all count on an
// override to close the connection.
void TCommunicationTcp::DeconnecterSocket(TSocketTcp*, uint8_t) {}

bool TCommunicationTcp::LireFlux(int32_t, TypeInfosFluxDonnees&) { return false; }

void TCommunicationTcp::EcrireFlux(int32_t, const TypeInfosFluxDonnees&) {}

// Activation -----------------------------------------------------------------------------

bool TCommunicationTcp::ActiverCommunication() {
  TTraceSimple& trace = TracesCommunication::Reseau();
  trace.FormatterEtTracer(
      QStringLiteral("TCommunicationTcp(%x).ActiverCommunication (port local = \"%s\", adresse locale = \"%s\") --->"),
      {Objet(this), PortLocal, AdresseLocale}, 1);
  const bool resultat = TCommunicationIp::ActiverCommunication();
  trace.FormatterEtTracer(QStringLiteral("TCommunicationTcp(%x).ActiverCommunication () <---"), {Objet(this)}, 1);
  return resultat;
}

bool TCommunicationTcp::DesactiverCommunication(uint8_t aRaison) {
  TTraceSimple& trace = TracesCommunication::Reseau();
  trace.FormatterEtTracer(QStringLiteral("TCommunicationTcp(%x).DesactiverCommunication (mode = %d) --->"),
                          {Objet(this), aRaison}, 1);
  const bool resultat = TCommunicationIp::DesactiverCommunication(aRaison);
  FTimerKeepAlive.Arreter();
  // The lock and the mode are released through the normal change path, so handlers and peers are
  // told when the change is accepted.
  ChangerVerrouModeExclusif(false, GenreChangementPropre, 0);
  ChangerModeExclusif(false, GenreChangementPropre, 0);
  // Written directly, unlike the two states above: no event is raised and no peer is told.
  TraitementLongEnCours = false;
  trace.FormatterEtTracer(QStringLiteral("TCommunicationTcp(%x).DesactiverCommunication () <---"), {Objet(this)}, 1);
  return resultat;
}

// Messages -------------------------------------------------------------------------------

void TCommunicationTcp::EnvoyerMessage(const TypeInfosEchange& aDestinataire, const TypeMessageStr& aMessage) {
  EnvoyerOrdre(aDestinataire, CM_ENVOYER_MESSAGE, 0, &aMessage, sizeof aMessage);
}

void TCommunicationTcp::EnvoyerReponseOrdreUtil(int32_t aIdent, uint8_t aOctet, int32_t aValeur) {
  // The payload is built by hand as one byte followed by four, because a structure with these
  // members would normally be padded to 8 bytes. The value is little-endian whatever the host: 258
  // gives 02 01 00 00.
  uint8_t charge[5];
  charge[0] = aOctet;
  qToLittleEndian<int32_t>(aValeur, charge + 1);
  EnvoyerOrdre({aIdent, GE_Unique}, CM_REPONDRE_ORDRE_UTIL, 0, charge, sizeof charge);
}

bool TCommunicationTcp::TraiterDeconnexion(const sockaddr_in&, const TypeInfosEchange& aInfos, uint32_t,
                                           const uint8_t* aParametre, uint32_t aTaille) {
  TypeMessageDeconnexion avis;
  // A notice that cannot be read is ignored. A readable one is only reported, and the connection
  // is not closed here.
  if (LireEnregistrement(aParametre, aTaille, avis) && OnDeconnexionApplicatif)
    OnDeconnexionApplicatif(this, aInfos.IdentConnexion, avis.Raison, avis.ParametreDateTime());
  return false;
}

bool TCommunicationTcp::TraiterEnvoyerOrdreReseau(const sockaddr_in& aAdresse, const TypeInfosEchange& aInfos,
                                                  uint32_t, const uint8_t* aParametre, uint32_t aTaille) {
  TypeEnteteEnvoiOrdreReseau entete;
  // Copied instead of read through a cast pointer, since the payload may not be aligned for the
  // structure. The payload must hold at least a full header.
  std::memcpy(&entete, aParametre, sizeof entete);
  // A version above 1 is dropped without an answer, before the rest of the header is used.
  if (entete.Version > 1) return true;
  const uint32_t taille = entete.TailleDonnees;
  // If 100 bytes follow the header, an announced size of 100 passes and 101 is dropped, which
  // keeps later reads inside the payload. Extra bytes after the announced size are ignored.
  if (taille > aTaille - sizeof entete) return true;  // announces more than it carries
  if (!AutoriserOrdreReseau(aInfos.IdentConnexion, entete.NomClasse, entete.AutorisationsSpeciales,
                            entete.IdentifiantInterlocuteur)) {
    const QByteArray reponse = ReponseOrdreReseauRefuse(aParametre + sizeof entete, taille);
    // An empty answer means that the order was readable and expects none, so the refusal stays
    // silent.
    if (!reponse.isEmpty())
      RepondreOrdreReseau({aInfos.IdentConnexion, GE_Unique}, NomClasseReponseOrdreReseauRefuse(), reponse.constData(),
                          static_cast<uint32_t>(reponse.size()));
    return true;
  }
  // The handler receives a pointer into the received payload, not a copy of the data.
  if (SurReceptionOrdreReseau)
    SurReceptionOrdreReseau(aAdresse, aInfos, entete.NomClasse, entete.AutorisationsSpeciales,
                            entete.IdentifiantInterlocuteur, aParametre + sizeof entete, taille);
  return true;
}

// Nothing here matches the answer to a request: the handler gets the connection and the class name
// to do that itself.
bool TCommunicationTcp::TraiterRepondreOrdreReseau(const sockaddr_in&, const TypeInfosEchange& aInfos, uint32_t,
                                                   const uint8_t* aParametre, uint32_t aTaille) {
  TypeEnteteReponseOrdreReseau entete;
  std::memcpy(&entete, aParametre, sizeof entete);
  const uint32_t taille = entete.TailleDonnees;
  if (taille > aTaille - sizeof entete) return true;
  if (SurReceptionReponseOrdreReseau)
    SurReceptionReponseOrdreReseau(aInfos, entete.NomClasse, aParametre + sizeof entete, taille);
  return true;
}

// Exclusive mode, lock, long processing ---------------------------------------------------

void TCommunicationTcp::ChangerModeExclusif(bool aValeur, uint8_t aGenre, int32_t aIdent) {
  TypeInfosEchange destinataire;
  if (aGenre == GenreChangementPropre) {
    // False means that the change was not taken, and then neither the event nor the message goes
    // out. This keeps a repeated or refused request from being announced.
    if (!ChangerModeExclusifPropre(aValeur)) return;
    destinataire = DestinataireBasePubliee();
  } else if (aGenre == GenreChangementConnexion) {
    if (!ChangerModeExclusifConnexion(aValeur, aIdent)) return;
    destinataire = DestinataireUnique(aIdent);
  } else {
    return;
  }
  // The event below may free the transport, and the send that follows is a virtual call on it.
  // Local handlers therefore hear of a change before peers do.
  const std::shared_ptr<bool> vivant = FVivant;
  EvenementModeExclusif(aValeur, aGenre, aIdent);
  if (*vivant) EnvoyerModeExclusif(destinataire, aValeur, aGenre);
}

void TCommunicationTcp::ChangerVerrouModeExclusif(bool aValeur, uint8_t aGenre, int32_t aIdent) {
  TypeInfosEchange destinataire;
  if (aGenre == GenreChangementPropre) {
    if (!ChangerVerrouPropre(aValeur)) return;
    destinataire = DestinataireBasePubliee();
  } else if (aGenre == GenreChangementConnexion) {
    if (!ChangerVerrouConnexion(aValeur, aIdent)) return;
    // Ident 0 designates no single connection, so the message goes to DestinataireDeconnexion
    // instead of a unique recipient.
    destinataire = aIdent != 0 ? DestinataireUnique(aIdent) : DestinataireDeconnexion();
  } else {
    return;
  }
  const std::shared_ptr<bool> vivant = FVivant;
  EvenementVerrou(aValeur, aGenre, aIdent);
  if (*vivant) EnvoyerVerrou(destinataire, aValeur, aGenre);
}

void TCommunicationTcp::ChangerTraitementLong(bool aValeur, uint8_t aGenre, int32_t aIdent) {
  TypeInfosEchange destinataire;
  if (aGenre == GenreChangementPropre) {
    if (!ChangerTraitementLongPropre(aValeur)) return;
    // Own long processing is announced to all logged-in connections, a different group from the
    // one used for the exclusive mode and its lock.
    destinataire = DestinataireTousLogues();
  } else if (aGenre == GenreChangementConnexion) {
    if (!ChangerTraitementLongConnexion(aValeur, aIdent)) return;
    destinataire = aIdent != 0 ? DestinataireUnique(aIdent) : DestinataireDeconnexion();
  } else {
    return;
  }
  const std::shared_ptr<bool> vivant = FVivant;
  EvenementTraitementLong(aValeur, aGenre, aIdent);
  if (*vivant) EnvoyerTraitementLong(destinataire, aValeur, aGenre);
}

// The base versions refuse every change, so the three public Changer methods have no effect until
// a derived class overrides these.
bool TCommunicationTcp::ChangerModeExclusifConnexion(bool, int32_t) { return false; }
bool TCommunicationTcp::ChangerModeExclusifPropre(bool) { return false; }
bool TCommunicationTcp::ChangerVerrouConnexion(bool, int32_t) { return false; }
bool TCommunicationTcp::ChangerVerrouPropre(bool) { return false; }
bool TCommunicationTcp::ChangerTraitementLongConnexion(bool, int32_t) { return false; }
bool TCommunicationTcp::ChangerTraitementLongPropre(bool) { return false; }
void TCommunicationTcp::EnvoyerModeExclusif(const TypeInfosEchange&, bool, uint8_t) {}
void TCommunicationTcp::EnvoyerVerrou(const TypeInfosEchange&, bool, uint8_t) {}
void TCommunicationTcp::EnvoyerTraitementLong(const TypeInfosEchange&, bool, uint8_t) {}

void TCommunicationTcp::EvenementModeExclusif(bool aValeur, uint8_t aGenre, int32_t aIdent) {
  // The last three arguments are read from members at the time of the call, so the endpoint must
  // set them before it asks for the change.
  if (SurChangementModeExclusif)
    SurChangementModeExclusif(this, aValeur, aGenre, aIdent, ValidationModeExclusif, ActionModeExclusif,
                              IdentDemandeurModeExclusif);
}

void TCommunicationTcp::EvenementVerrou(bool aValeur, uint8_t aGenre, int32_t aIdent) {
  if (SurChangementVerrouModeExclusif) SurChangementVerrouModeExclusif(this, aValeur, aGenre, aIdent);
}

void TCommunicationTcp::EvenementTraitementLong(bool aValeur, uint8_t aGenre, int32_t aIdent) {
  // The first handler may free the transport, and the second one is a member of it, so the flag
  // must be tested before OnTraitementLongChange is even looked at.
  const std::shared_ptr<bool> vivant = FVivant;
  if (SurChangementTraitementLongEnCours) SurChangementTraitementLongEnCours(this, aValeur, aGenre, aIdent);
  if (*vivant && OnTraitementLongChange) OnTraitementLongChange(this, aValeur, aGenre, aIdent);
}
