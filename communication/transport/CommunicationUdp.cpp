/*
 * Carries the program's orders in UDP datagrams, with a common base for a client that looks for
 * servers by broadcast and a server that answers. The socket's notification queues datagrams in
 * FAttente, and bounded turns handle them: ContexteReception finds or creates the sender's record
 * and lends its buffer, then TraiterBuffer decodes the frames for the registered handlers. A
 * client broadcasts a presence demand, a server with the same application name signals itself, and
 * the two exchange host records on demand. Each record has a presence timer, started again when
 * its party is heard, and FOrdreEcoute keeps the parties in the order they were last heard.
 */
#include "communication/transport/CommunicationUdp.h"

#include <algorithm>
#include <arpa/inet.h>
#include <sys/socket.h>

#include <QMetaObject>
#include <QUdpSocket>
#include <cstring>

#include "communication/transport/AdressesLocales.h"
#include "communication/transport/EnregistrementsReseau.h"
#include "communication/transport/TraceSimple.h"
#include "communication/transport/OutilsTransport_p.h"
#include "foundation/net/KrIPAddress.h"
#include "foundation/text/KrFormat.h"

namespace {

// Datagrams handled per turn before the event loop gets its turn again.
constexpr int DatagrammesParTour = 64;

using OutilsTransport::Objet;

// A port given as a number or as a UDP service name; raises EConversionPortImpossible.
uint16_t ResoudrePort(const QString& aPort) {
  // A text that reads as a number is judged as one: "70000" exceeds 65535 and raises at once,
  // without being tried as a service name.
  bool nombre = false;
  const uint port = aPort.trimmed().toUInt(&nombre);
  if (nombre) {
    if (port > 0xFFFF) throw EConversionPortImpossible(aPort);
    return static_cast<uint16_t>(port);
  }
  if (const auto service = ChercherService(aPort.trimmed(), QStringLiteral("udp"))) return *service;
  throw EConversionPortImpossible(aPort);
}

// Takes the address and port in host order and stores both in network order, so callers must not
// convert them beforehand.
sockaddr_in AdresseSocket(quint32 aIpHote, quint16 aPort) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(aPort);
  a.sin_addr.s_addr = htonl(aIpHote);
  return a;
}

template <class T>
using TFonctionTraitement = bool (T::*)(const sockaddr_in&, const TypeInfosEchange&, uint32_t, const uint8_t*,
                                        uint32_t);

// Binds a handler method to its object in the form the order table takes. The lambda keeps a bare
// pointer, so it must not be called after the object is gone.
template <class T>
TypeTraitementOrdre Lier(T* self, TFonctionTraitement<T> m) {
  return [self, m](const sockaddr_in& a, const TypeInfosEchange& i, uint32_t o, const uint8_t* p, uint32_t t) {
    return (self->*m)(a, i, o, p, t);
  };
}

}  // namespace

// Builds a demand of fixed size: the kind in byte 0, the name's length in byte 1, the characters
// from byte 2, zeros to the end. The name "abc" gives the kind, 3, 'a', 'b', 'c', then zeros. A
// longer name is cut to LongueurMaxNomApplication before its length is written, so length and
// characters agree.
QByteArray ChargeDemandePresence(TypeGenreProcess aGenre, const QByteArray& aNomApplication) {
  QByteArray charge(TailleDemandePresence, '\0');
  const QByteArray nom = aNomApplication.left(LongueurMaxNomApplication);
  charge[0] = static_cast<char>(aGenre);
  charge[1] = static_cast<char>(nom.size());
  std::memcpy(charge.data() + 2, nom.constData(), static_cast<size_t>(nom.size()));
  return charge;
}

namespace {

// The characters of the transport's application name, as they travel.
QByteArray OctetsNom(const TypeNomApplication& aNom) {
  // The stored length is held to the capacity, so the copy cannot run past the character array.
  const int longueur = std::min<int>(aNom.FLongueur, TypeNomApplication::Capacite);
  return QByteArray(reinterpret_cast<const char*>(aNom.FCaracteres), longueur);
}


// The lookups of a party in either side's table (TXiClientPresent, TXiServeurPresent): both
// key their records by address and by ident.
template <class TTable>
bool AdresseDansTable(TTable& aTable, int32_t aIdent, sockaddr_in& aAdresse) {
  // Article 0 means not found; aAdresse is then left as it was.
  const uint32_t article = aTable.ArticleParIdent(aIdent);
  if (article == 0) return false;
  aAdresse = aTable.Enregistrement(article).Adresse;
  return true;
}

template <class TTable>
std::vector<sockaddr_in> AdressesDansTable(TTable& aTable) {
  // The addresses are copied out, so that a caller can send to each of them without walking the
  // table meanwhile.
  std::vector<sockaddr_in> adresses;
  auto it = aTable.IndexIdent().Iterateur();
  while (it.Suivant()) adresses.push_back(it.Courant().Adresse);
  return adresses;
}

template <class TTable>
int32_t IdentDansTable(TTable& aTable, const sockaddr_in& aAdresse) {
  const uint32_t article = aTable.ArticleParAdresse(aAdresse);
  return article == 0 ? 0 : aTable.Enregistrement(article).IdentConnexion;
}

// A party whose presence ran out: removed, with the change event.
template <class TTransport, class TTable>
void ExpirerDansTable(TTransport& aTransport, TTable& aTable, int32_t aIdent) {
  // Works from the ident, looked up afresh: if the record has gone since the timer was armed,
  // nothing happens and no event is raised.
  if (const uint32_t article = aTable.ArticleParIdent(aIdent)) aTransport.SupprimerPartie(article, true);
}

}  // namespace

// Common --------------------------------------------------------------------------------

TCommunicationUdp::TCommunicationUdp() : FSocket(std::make_unique<QUdpSocket>()) {
  Proto = TypeDefinitionProtocole::UDP;
  // The socket is both sender and context of the connection, so the connection ends with it. The
  // two carriers of network orders registered below serve client and server alike; each side adds
  // its own orders in its constructor.
  QObject::connect(FSocket.get(), &QUdpSocket::readyRead, FSocket.get(), [this] { LireDatagrammes(); });
  TableOrdres().EnregistrerOrdre(CM_ENVOYER_OrdreReseau, Lier(this, &TCommunicationUdp::TraiterEnvoyerOrdreReseau));
  TableOrdres().EnregistrerOrdre(CM_REPONDRE_OrdreReseau, Lier(this, &TCommunicationUdp::TraiterRepondreOrdreReseau));
}

// Tells a turn still on the stack, or one still queued, that the object is gone.
TCommunicationUdp::~TCommunicationUdp() { *FVivantUdp = false; }

uint16_t TCommunicationUdp::PortLie() const {
  return FSocket->state() == QAbstractSocket::BoundState ? FSocket->localPort() : 0;
}

// Binds the socket, notes the machine's addresses, then activates the base class. An unusable port
// or a failed bind is raised as an exception; the derived classes send their first demand only
// after this method has returned true.
bool TCommunicationUdp::ActiverCommunication() {
  TTraceSimple& trace = TracesCommunication::Reseau();
  trace.FormatterEtTracer(
      QStringLiteral("TCommunicationUdp(%x).ActiverCommunication (port local = \"%s\", adresse locale = \"%s\") --->"),
      {Objet(this), PortLocal, AdresseLocale}, 1);
  // The value -1 stands for no error; the base class is activated further down only if it is still
  // there.
  FDerniereErreur = -1;
  const uint16_t port = ResoudrePort(PortLocal);
  QHostAddress adresse(AdresseLocale);
  // A local address that is empty, unreadable or not IPv4 makes the socket listen on all IPv4
  // interfaces.
  if (adresse.isNull() || adresse.protocol() != QAbstractSocket::IPv4Protocol) adresse = QHostAddress::AnyIPv4;
  if (!FSocket->bind(adresse, port, QAbstractSocket::DontShareAddress)) {
    const int erreur = FSocket->error();
    // Raised here with the port that was asked for: SignalerErreurSocket would name the socket's
    // own port, which an unbound socket does not have.
    if (erreur == QAbstractSocket::AddressInUseError) {
      FDerniereErreur = erreur;
      throw EActivationImpossible(TypeDefinitionProtocole::UDP, port);
    }
    SignalerErreurSocket(erreur, FSocket->errorString());
  }
  FAdressesLocales.clear();
  // Kept in host order, for EstNotreDiffusion to compare senders with.
  for (const QHostAddress& a : AdressesIPv4Locales()) FAdressesLocales.append(a.toIPv4Address());
  const bool actif = FDerniereErreur == -1 && TCommunicationIp::ActiverCommunication();
  // The system refuses to send to a broadcast address without this option, so it is set before the
  // first presence demand leaves.
  if (FSocket->socketDescriptor() != -1) {
    const int un = 1;
    (void)setsockopt(static_cast<int>(FSocket->socketDescriptor()), SOL_SOCKET, SO_BROADCAST, &un, sizeof un);
  }
  trace.FormatterEtTracer(QStringLiteral("TCommunicationUdp(%x).ActiverCommunication () <---"), {Objet(this)}, 1);
  return actif;
}

// The base class goes first, while the socket is open and the table still holds the addresses a
// notice needs. Only then is everything closed.
bool TCommunicationUdp::DesactiverCommunication(uint8_t aRaison) {
  TTraceSimple& trace = TracesCommunication::Reseau();
  trace.FormatterEtTracer(QStringLiteral("TCommunicationUdp(%x).DesactiverCommunication () --->"), {Objet(this)},
                          1);
  // The socket closed and the table emptied (its change event once), whether the notice
  // could be sent or not.
  const auto fermer = [this] {
    // Datagrams still waiting are thrown away along with the socket, so none of them is handled
    // after the closing.
    FSocket->close();
    FAttente.clear();
    ViderTable();
  };
  bool fait = true;
  try {
    fait = TCommunicationIp::DesactiverCommunication(aRaison);
  } catch (...) {
    // The base call did not finish, so the inactive state is set here before the exception goes on
    // to the caller.
    fermer();
    DefinirActif(false);
    throw;
  }
  fermer();
  trace.FormatterEtTracer(QStringLiteral("TCommunicationUdp(%x).DesactiverCommunication () <---"), {Objet(this)},
                          1);
  return fait;
}

// Turns a socket error into the matching exception. Apart from the temporary one, each error is
// noted in FDerniereErreur and ends in a throw, so a caller's next statement runs only after a
// temporary error.
void TCommunicationUdp::SignalerErreurSocket(int aErreur, const QString& aTexte) {
  if (aErreur == QAbstractSocket::TemporaryError) return;  // would block: the datagram is simply lost
  FDerniereErreur = aErreur;
  if (aErreur == QAbstractSocket::AddressInUseError)
    throw EActivationImpossible(TypeDefinitionProtocole::UDP, FSocket->localPort());
  if (aErreur == QAbstractSocket::HostNotFoundError) throw EConversionPortImpossible(PortLocal);
  throw EErreurReseau(aErreur, aTexte);
}

// Sending -------------------------------------------------------------------------------

void TCommunicationUdp::EnvoyerDemandePresence() {
  // Sent to no ident in particular, hence the 0; EnvoyerTrame finds the broadcast address and the
  // port.
  const QByteArray charge = ChargeDemandePresence(GenreApplication, OctetsNom(NomApplication));
  EnvoyerOrdre({0, GE_Diffusion}, CM_DEMANDER_PRESENCE, 0, charge.constData(), TailleDemandePresence);
}

void TCommunicationUdp::EnvoyerSignalPresence(const TypeInfosEchange& aPartie) {
  EnvoyerOrdre(aPartie, CM_SIGNALER_PRESENCE);
}

// Finds where a frame goes by the kind of recipient. The frame is enciphered once, before the
// choice, so that under GE_TousConnectes each party is sent the same bytes. An ident without a
// record, or a kind not listed, sends nothing.
void TCommunicationUdp::EnvoyerTrame(const TypeInfosEchange& aDestinataire, const QByteArray& aTrame) {
  const QByteArray trame = ChiffrerTrame(aTrame, FFlux.Envoi());
  switch (aDestinataire.Genre) {
    case GE_Diffusion: {
      // The broadcast address has to be written in figures: QHostAddress does not resolve names,
      // and a text it cannot read fails the IPv4 test.
      QHostAddress cible(AdresseDiffusion);
      if (cible.protocol() != QAbstractSocket::IPv4Protocol) {
        if (EchecEnvoiEnException()) throw EErreurReseau(QAbstractSocket::UnsupportedSocketOperationError, AdresseDiffusion);
        return;
      }
      uint16_t port = 0;
      try {
        // Resolved at each broadcast, so a change of PortServeur counts from the next one; the
        // server makes such a change when it is activated. A bad port follows the same rule as a
        // failed sending: raised or ignored, according to EchecEnvoiEnException().
        port = ResoudrePort(PortServeur);
      } catch (const EConversionPortImpossible&) {
        if (EchecEnvoiEnException()) throw;
        return;
      }
      EnvoyerDatagramme(trame, AdresseSocket(cible.toIPv4Address(), port));
      break;
    }
    case GE_Unique: {
      sockaddr_in adresse{};
      if (AdressePartie(aDestinataire.IdentConnexion, adresse)) EnvoyerDatagramme(trame, adresse);
      break;
    }
    case GE_TousConnectes:
      for (const sockaddr_in& adresse : AdressesParties()) EnvoyerDatagramme(trame, adresse);
      break;
    default:
      break;
  }
}

// A failed sending is either traced and forgotten or raised, according to EchecEnvoiEnException().
// Even in the second case a temporary error is passed over by SignalerErreurSocket.
void TCommunicationUdp::EnvoyerDatagramme(const QByteArray& aTrame, const sockaddr_in& aAdresse) {
  const QHostAddress hote(ntohl(aAdresse.sin_addr.s_addr));
  const quint16 port = ntohs(aAdresse.sin_port);
  if (FSocket->writeDatagram(aTrame, hote, port) >= 0) return;
  const int erreur = FSocket->error();
  const QString texte = hote.toString() + QLatin1Char(':') + QString::number(port);
  if (!EchecEnvoiEnException()) {
    TracesCommunication::Reseau().FormatterEtTracer(
        QStringLiteral("TCommunicationUdp(%x).EnvoyerTrame (%s) : %s"), {Objet(this), texte, FSocket->errorString()},
        1);
    return;
  }
  SignalerErreurSocket(erreur, texte);
}

// Receiving -----------------------------------------------------------------------------

void TCommunicationUdp::LireDatagrammes() {
  // Qt announces a datagram once and waits for a read before it announces the next: a
  // notification whose datagrams an earlier turn already took still needs one read, or the
  // socket is never read again.
  if (!RemplirAttente()) {
    // One byte more than the largest datagram accepted: a longer one fills that byte and shows as
    // too long, where an exact buffer would cut it to a size that looks right. An empty or failed
    // read is dropped as well.
    QByteArray octets(TailleMaxDatagramme + 1, Qt::Uninitialized);
    TDatagrammeRecu recu;
    const qint64 lu = FSocket->readDatagram(octets.data(), octets.size(), &recu.Hote, &recu.Port);
    if (lu > 0 && lu <= TailleMaxDatagramme) {
      octets.truncate(lu);
      recu.Octets = std::move(octets);
      FAttente.push_back(std::move(recu));
    }
  }
  TraiterAttente();
}

// Moves datagrams from the socket to FAttente until 64 are waiting; with 60 there already, at most
// 4 are added and the others stay in the socket. The result says whether the socket was read, not
// whether something was queued, because the read is what LireDatagrammes needs.
bool TCommunicationUdp::RemplirAttente() {
  QUdpSocket* socket = FSocket.get();
  bool lu = false;
  while (FAttente.size() < static_cast<size_t>(DatagrammesParTour) && socket->hasPendingDatagrams()) {
    const qint64 taille = socket->pendingDatagramSize();
    // An empty or oversized datagram is taken off the socket without its bytes. Left there, it
    // would stay at the head and the loop would meet it again.
    if (taille <= 0 || taille > TailleMaxDatagramme) {
      (void)socket->readDatagram(nullptr, 0);  // dropped
      lu = true;
      continue;
    }
    lu = true;
    TDatagrammeRecu recu;
    recu.Octets.resize(taille);
    const qint64 n = socket->readDatagram(recu.Octets.data(), taille, &recu.Hote, &recu.Port);
    // The size announced may not be what is read: a failed read is skipped and a shorter one is
    // cut to its real length.
    if (n <= 0) continue;
    recu.Octets.truncate(n);
    FAttente.push_back(std::move(recu));
  }
  return lu;
}

// Handles at most 64 datagrams, refills the queue, and leaves the remainder to a later turn. With
// 150 in the socket, the first turn handles 64 and refills 64, the second handles 64 and refills
// 22, the third handles 22.
void TCommunicationUdp::TraiterAttente() {
  // A handler that turns the event loop may bring a notification: its datagrams wait in
  // FAttente for the turn running now.
  if (FTraitementEnCours) return;
  // A copy of the shared flag, readable even after a handler has destroyed the transport.
  const std::shared_ptr<bool> vivant = FVivantUdp;
  FTraitementEnCours = true;
  for (int i = 0; i < DatagrammesParTour && !FAttente.empty(); ++i) {
    // Taken out of the queue before it is handled, because a handler may add to the queue or empty
    // it.
    const TDatagrammeRecu recu = std::move(FAttente.front());
    FAttente.pop_front();
    try {
      TraiterDatagramme(recu.Octets, recu.Hote, recu.Port);
    } catch (const std::exception& e) {
      // Nothing raised by a datagram crosses the event loop.
      TracesCommunication::Reseau().FormatterEtTracer(
          QStringLiteral("TCommunicationUdp(%x).LireDatagrammes () : %s"),
          {Objet(this), QString::fromLocal8Bit(e.what())}, 1);
    } catch (...) {
      TracesCommunication::Reseau().FormatterEtTracer(QStringLiteral("TCommunicationUdp(%x).LireDatagrammes () : ?"),
                                                      {Objet(this)}, 1);
    }
    // Nothing of the object may be touched from here on, not even FTraitementEnCours.
    if (!*vivant) return;
  }
  FTraitementEnCours = false;
  // A handler may have deactivated the transport during the turn; what is still queued belongs to
  // the closed session.
  if (!Actif()) {
    FAttente.clear();
    return;
  }
  // The turn ends with a read: Qt's notification is armed again for what the socket holds.
  RemplirAttente();
  // FTourPrevu keeps a single turn queued at a time, however often notifications call this method
  // meanwhile.
  if (FAttente.empty() || FTourPrevu) return;
  FTourPrevu = true;
  // Queued rather than called, so that other events pass between two turns. The call is dropped by
  // Qt if the socket is destroyed first, and the flag is tested again when it runs.
  QMetaObject::invokeMethod(
      FSocket.get(),
      [this, vivant] {
        if (!*vivant) return;
        FTourPrevu = false;
        TraiterAttente();
      },
      Qt::QueuedConnection);
}

// A broadcast comes back to its sender. It is known by both marks together, our bound port and one
// of our addresses: another program of the same machine, bound to another port, is therefore still
// heard.
bool TCommunicationUdp::EstNotreDiffusion(uint32_t aIpReseau, quint16 aPort) const {
  if (aPort != FSocket->localPort()) return false;
  return FAdressesLocales.contains(ntohl(aIpReseau));
}

// The tests come before ContexteReception, which may create a record: a datagram that arrives
// while inactive, does not come from IPv4, is our own broadcast or is held back by PeutRecevoir
// leaves no party behind.
void TCommunicationUdp::TraiterDatagramme(const QByteArray& aDatagramme, const QHostAddress& aHote, quint16 aPort) {
  if (!Actif()) return;
  bool ipv4 = false;
  const quint32 ip = aHote.toIPv4Address(&ipv4);
  if (!ipv4) return;
  const sockaddr_in adresse = AdresseSocket(ip, aPort);
  if (EstNotreDiffusion(adresse.sin_addr.s_addr, aPort)) return;
  if (!PeutRecevoir()) return;
  // The buffer is used through this local reference and not through the record, which a handler
  // such as TraiterDeconnexion may remove during TraiterBuffer.
  TRefBufferDynamique reception;
  TypeFluxDonnees flux;
  if (!ContexteReception(adresse, reception, flux) || !reception) return;
  // One datagram holds whole frames: what a datagram leaves unfinished is not kept for the
  // next one.
  if (!reception->Put(aDatagramme.constData(), static_cast<int>(aDatagramme.size()))) return;
  try {
    TraiterBuffer(*reception, adresse, QString(), flux);
  } catch (...) {
    // Emptied on failure too, or the next datagram of the same sender would be appended to the
    // remains of this one.
    reception->Clear();
    throw;
  }
  reception->Clear();
}

// Attached once, when the record is created; later datagrams only start the timer again. The ident
// comes back through the timer's Tag.
void TCommunicationUdp::ArmerPresence(TMinuterie& aMinuterie) {
  aMinuterie.SurEcheance.Add(TMulticastEvent<TMinuterie*>::Fonction(
      this, [this](TMinuterie* m) { PresenceExpiree(static_cast<int32_t>(m->Tag())); }));
  aMinuterie.Demarrer(DelaiPresenceUDP, false);
}

// Moves the ident to the end of the list, or adds it there. After 1, 2, 3 and then 1 again the
// list reads 2, 3, 1. The splice moves the node without copying it, so the position kept in
// FPositionsEcoute stays valid and no search through the list is needed.
void TCommunicationUdp::PartieEntendue(int32_t aIdent) {
  if (const auto i = FPositionsEcoute.find(aIdent); i != FPositionsEcoute.end()) {
    FOrdreEcoute.splice(FOrdreEcoute.end(), FOrdreEcoute, i->second);
    return;
  }
  FPositionsEcoute.emplace(aIdent, FOrdreEcoute.insert(FOrdreEcoute.end(), aIdent));
}

// The list entry goes first, since its position is read from the map entry erased after it.
void TCommunicationUdp::PartieOubliee(int32_t aIdent) {
  const auto i = FPositionsEcoute.find(aIdent);
  if (i == FPositionsEcoute.end()) return;
  FOrdreEcoute.erase(i->second);
  FPositionsEcoute.erase(i);
}

// List and map are emptied together: a position left in the map would point into a list that no
// longer has it.
void TCommunicationUdp::OublierOrdreEcoute() {
  FOrdreEcoute.clear();
  FPositionsEcoute.clear();
}

// Called before a new record is created, so it stops one below the maximum. With MaxParties at 3
// and three parties known, the one at the front goes and the newcomer becomes the third. A maximum
// of 0 counts as 1. PartieOubliee guarantees that the list shrinks at each pass, without which the
// loop might not end.
void TCommunicationUdp::FaireDeLaPlace() {
  const size_t maximum = std::max<uint32_t>(MaxParties, 1);
  while (FOrdreEcoute.size() >= maximum) {
    const int32_t ident = FOrdreEcoute.front();
    TracesCommunication::Reseau().FormatterEtTracer(
        QStringLiteral("TCommunicationUdp(%x) : %d parties, la moins récemment entendue (#%d) est oubliée"),
        {Objet(this), static_cast<int>(FOrdreEcoute.size()), ident}, 3);
    PresenceExpiree(ident);
    PartieOubliee(ident);  // gone already, unless its record was not in the table
  }
}

// Carriers of network orders --------------------------------------------------------------

bool TCommunicationUdp::TraiterEnvoyerOrdreReseau(const sockaddr_in& aAdresse, const TypeInfosEchange&, uint32_t,
                                                  const uint8_t* aParametre, uint32_t aTaille) {
  // The sender is known by its address, not by the ident in the message; an unknown one is
  // ignored.
  const int32_t ident = IdentPartie(aAdresse);
  if (ident == 0) return true;
  TypeEnteteEnvoiOrdreReseau entete;
  std::memcpy(&entete, aParametre, sizeof entete);
  if (entete.Version > 1) return true;
  const uint32_t tailleDonnees = entete.TailleDonnees;
  // The size stated in the header may be less than what follows it, and the surplus is then
  // ignored; if it is more, the message is reported as badly formed.
  if (tailleDonnees > aTaille - sizeof entete) {
    SignalerMauvaisFormat(aAdresse, QString(), LoadResString(TramesReseau_RS_TailleErronee));
    return true;
  }
  // Never executed on UDP: handed over to be answered with an exception order.
  if (SurReceptionOrdreReseauRefuse)
    SurReceptionOrdreReseauRefuse(aAdresse, DestinataireUnique(ident), entete.NomClasse,
                                  entete.AutorisationsSpeciales, entete.IdentifiantInterlocuteur,
                                  aParametre + sizeof entete, tailleDonnees);
  return true;
}

bool TCommunicationUdp::TraiterRepondreOrdreReseau(const sockaddr_in& aAdresse, const TypeInfosEchange& aInfos,
                                                   uint32_t, const uint8_t* aParametre, uint32_t aTaille) {
  // An answer counts only if it comes from a known party. The message's own exchange information
  // is what the event passes on.
  if (IdentPartie(aAdresse) == 0) return true;
  TypeEnteteReponseOrdreReseau entete;
  std::memcpy(&entete, aParametre, sizeof entete);
  const uint32_t tailleDonnees = entete.TailleDonnees;
  if (tailleDonnees > aTaille - sizeof entete) {
    SignalerMauvaisFormat(aAdresse, QString(), LoadResString(TramesReseau_RS_TailleErronee));
    return true;
  }
  if (SurReceptionReponseOrdreReseau)
    SurReceptionReponseOrdreReseau(aInfos, entete.NomClasse, aParametre + sizeof entete, tailleDonnees);
  return true;
}

// Client --------------------------------------------------------------------------------

TCommunicationUdpClient::TCommunicationUdpClient() : FTable(std::make_unique<TXiServeurPresent>()) {
  // The timer's handler traces a failed demand instead of letting it out into the event loop, and
  // the next period tries again. In ActiverCommunication the same failure reaches the caller.
  TableOrdres().EnregistrerOrdre(CM_SIGNALER_PRESENCE, Lier(this, &TCommunicationUdpClient::TraiterSignalerPresence));
  TimerPresence.SurEcheance.Add(TMulticastEvent<TMinuterie*>::Fonction(this, [this](TMinuterie*) {
    try {
      EnvoyerDemandePresence();
    } catch (const std::exception& e) {
      TracesCommunication::Reseau().FormatterEtTracer(
          QStringLiteral("TCommunicationUdpClient(%x).EnvoyerDemandePresence () : %s"),
          {Objet(this), QString::fromLocal8Bit(e.what())}, 1);
    }
  }));
}

// The table is released while the object is still a client: its records' timers lead to
// PresenceExpiree, which works on this class's table.
TCommunicationUdpClient::~TCommunicationUdpClient() {
  TimerPresence.Arreter();
  FTable.reset();
}

void TCommunicationUdpClient::SignalerChangement() {
  if (SurChangementServeursPresents) SurChangementServeursPresents(this);
}

// Starts from a new table, and sends a first demand at once instead of waiting a whole period for
// the timer. If that demand fails, the timer and the socket are stopped again before the exception
// leaves, so the caller does not get a half-open transport.
bool TCommunicationUdpClient::ActiverCommunication() {
  TTraceSimple& trace = TracesCommunication::Reseau();
  trace.FormatterEtTracer(
      QStringLiteral("TCommunicationUdpClient(%x).ActiverCommunication (port serveur = \"%s\", adresse serveur = "
                     "\"%s\") --->"),
      {Objet(this), PortServeur, AdresseServeur}, 1);
  FTable = std::make_unique<TXiServeurPresent>();
  const bool actif = TCommunicationUdp::ActiverCommunication();
  if (actif) {
    TimerPresence.Demarrer(PeriodeDemandePresence, true);
    try {
      EnvoyerDemandePresence();
    } catch (...) {
      TimerPresence.Arreter();
      (void)TCommunicationUdp::DesactiverCommunication(MDA_Aucun);
      throw;
    }
  }
  trace.FormatterEtTracer(QStringLiteral("TCommunicationUdpClient(%x).ActiverCommunication () <---"),
                          {Objet(this)}, 1);
  return actif;
}

// The timer stops first, so that no demand falls due while the socket is being closed.
bool TCommunicationUdpClient::DesactiverCommunication(uint8_t aRaison) {
  TimerPresence.Arreter();
  return TCommunicationUdp::DesactiverCommunication(aRaison);
}

// Raises one change event for the whole table, even if it was already empty.
void TCommunicationUdpClient::ViderTable() {
  FTable->Vider();
  OublierOrdreEcoute();
  SignalerChangement();
}

// The event is raised only if a record was really removed and the caller asks for it.
void TCommunicationUdpClient::SupprimerPartie(uint32_t aArticle, bool aNotifier) {
  if (RetirerPartie(*FTable, aArticle) && aNotifier) SignalerChangement();
}

// Gives the buffer of the server at this address. A known server has its presence prolonged and
// moves to the end of the listening order; an unknown one gets a record, if it may. The flow
// handed back is the default one, as none is read from the record here.
bool TCommunicationUdpClient::ContexteReception(const sockaddr_in& aAdresse, TRefBufferDynamique& aReception,
                                                TypeFluxDonnees& aFluxReception) {
  aFluxReception = {};
  if (const uint32_t article = FTable->ArticleParAdresse(aAdresse)) {
    const TypeServeurIP& serveur = FTable->Enregistrement(article);
    if (serveur.TimerInactivite) serveur.TimerInactivite->Demarrer(DelaiPresenceUDP, false);
    PartieEntendue(serveur.IdentConnexion);
    aReception = serveur.BuffersCommunication.Reception;
    return true;
  }
  if (!AutoriserCreationInfosDistant(aAdresse)) return false;
  // Room is made only once the newcomer is accepted, so a refused sender does not push out a known
  // party.
  FaireDeLaPlace();
  TypeServeurIP serveur = TypeServeurIP::Nouveau(NouvelIdent(), aAdresse);
  ArmerPresence(*serveur.TimerInactivite);
  aReception = serveur.BuffersCommunication.Reception;
  FTable->CreerArticle(serveur);
  PartieEntendue(serveur.IdentConnexion);
  SignalerChangement();
  return true;
}

bool TCommunicationUdpClient::AdressePartie(int32_t aIdent, sockaddr_in& aAdresse) {
  return AdresseDansTable(*FTable, aIdent, aAdresse);
}

std::vector<sockaddr_in> TCommunicationUdpClient::AdressesParties() { return AdressesDansTable(*FTable); }

int32_t TCommunicationUdpClient::IdentPartie(const sockaddr_in& aAdresse) { return IdentDansTable(*FTable, aAdresse); }

void TCommunicationUdpClient::PresenceExpiree(int32_t aIdent) { ExpirerDansTable(*this, *FTable, aIdent); }

// A server that signals itself is asked for its host record; TraiterEnvoyerHost fills in the rest
// when that arrives.
bool TCommunicationUdpClient::TraiterSignalerPresence(const sockaddr_in& aAdresse, const TypeInfosEchange&,
                                                      uint32_t, const uint8_t*, uint32_t) {
  if (const int32_t ident = IdentPartie(aAdresse)) EnvoyerDemandeHost(DestinataireUnique(ident));
  return true;
}

bool TCommunicationUdpClient::TraiterDemanderHost(const sockaddr_in& aAdresse, const TypeInfosEchange&, uint32_t,
                                                  const uint8_t*, uint32_t) {
  if (const int32_t ident = IdentPartie(aAdresse)) EnvoyerHostClient(DestinataireUnique(ident));
  return true;
}

// Completes the server's record from the declaration. It works on a copy written back through
// ModifierArticle. Visible is set only here, so a server known by address alone is not yet marked
// as visible.
bool TCommunicationUdpClient::TraiterEnvoyerHost(const sockaddr_in& aAdresse, const TypeInfosEchange&, uint32_t,
                                                 const uint8_t* aParametre, uint32_t aTaille) {
  const uint32_t article = FTable->ArticleParAdresse(aAdresse);
  if (article == 0) return true;
  const TypeEnvoiHostServeur host = ConvertirHostServeur(aParametre, aTaille);
  TypeServeurIP serveur = FTable->Enregistrement(article);
  serveur.Fichier = host.NomFichier.VersString();
  // At most 30 characters of the host name are kept.
  serveur.Host = host.Host.VersString().left(30);
  serveur.IdentifiantBase = host.IdentifiantBase.VersString();
  serveur.PortTCPEcoute = host.PortTCP;
  serveur.VersionBase = host.VersionBase;
  serveur.Visible = true;
  FTable->ModifierArticle(article, serveur);
  const int32_t ident = serveur.IdentConnexion;
  // The copy is dropped before the two events; the ident read just above is enough for them. The
  // result of the first becomes the method's own, but the change event is raised whatever it is.
  serveur = {};
  const bool resultat = SignalerReceptionHostServeur(ident, host);
  SignalerChangement();
  return resultat;
}

// The sender is found by address and removed at once. False is returned whether a record was found
// or not.
bool TCommunicationUdpClient::TraiterDeconnexion(const sockaddr_in& aAdresse, const TypeInfosEchange&, uint32_t,
                                                 const uint8_t*, uint32_t) {
  if (const uint32_t article = FTable->ArticleParAdresse(aAdresse)) SupprimerPartie(article, true);
  return false;
}

// Server --------------------------------------------------------------------------------

TCommunicationUdpServeur::TCommunicationUdpServeur()
    : FTable(std::make_unique<TXiClientPresent>()),
      FLimitation(std::make_unique<TClassLimitationDemandeDePresence>()) {
  // The server registers both presence orders: a demand comes from a party looking for a server, a
  // signal from another server that answered this one's own demand.
  GenreApplication = GP_Serveur;
  TableOrdres().EnregistrerOrdre(CM_DEMANDER_PRESENCE, Lier(this, &TCommunicationUdpServeur::TraiterDemanderPresence));
  TableOrdres().EnregistrerOrdre(CM_SIGNALER_PRESENCE, Lier(this, &TCommunicationUdpServeur::TraiterSignalerPresence));
}

TCommunicationUdpServeur::~TCommunicationUdpServeur() { FTable.reset(); }

void TCommunicationUdpServeur::SignalerChangement() {
  if (SurChangementClientsPresents) SurChangementClientsPresents(this);
}

bool TCommunicationUdpServeur::ActiverCommunication() {
  TTraceSimple& trace = TracesCommunication::Reseau();
  trace.FormatterEtTracer(
      QStringLiteral("TCommunicationUdpServeur(%x).ActiverCommunication (port serveur = \"%s\", adresse serveur = "
                     "\"%s\") --->"),
      {Objet(this), PortServeur, AdresseServeur}, 1);
  // A new table at each activation, so that no client of an earlier session remains.
  FTable = std::make_unique<TXiClientPresent>();
  const bool actif = TCommunicationUdp::ActiverCommunication();
  // The search for a rival server is made only if someone listens for the result. The demand goes
  // to PortServeur, hence the change to our own port first; our own copy of the broadcast is
  // dropped by EstNotreDiffusion.
  if (actif && SurDetectionServeurPresent) {
    // Another server of this application on this port will answer.
    PortServeur = PortLocal;
    EnvoyerDemandePresence();
  }
  trace.FormatterEtTracer(QStringLiteral("TCommunicationUdpServeur(%x).ActiverCommunication () <---"),
                          {Objet(this)}, 1);
  return actif;
}

void TCommunicationUdpServeur::ViderTable() {
  FTable->Vider();
  OublierOrdreEcoute();
  SignalerChangement();
}

void TCommunicationUdpServeur::SupprimerPartie(uint32_t aArticle, bool aNotifier) {
  if (RetirerPartie(*FTable, aArticle) && aNotifier) SignalerChangement();
}

// Asked for each datagram that is not our own broadcast, whatever order it carries, and before the
// sender is looked up: one held back does not prolong a presence either.
bool TCommunicationUdpServeur::PeutRecevoir() { return FLimitation->AutoriserSignalerPresence(); }

// Works as on the client side, with two differences: the reception flow comes from the client's
// record, and a new client is asked at once for its host record.
bool TCommunicationUdpServeur::ContexteReception(const sockaddr_in& aAdresse, TRefBufferDynamique& aReception,
                                                 TypeFluxDonnees& aFluxReception) {
  if (const uint32_t article = FTable->ArticleParAdresse(aAdresse)) {
    const TypeClientIP& client = FTable->Enregistrement(article);
    if (client.TimerInactivite) client.TimerInactivite->Demarrer(DelaiPresenceUDP, false);
    PartieEntendue(client.IdentConnexion);
    aReception = client.BuffersCommunication.Reception;
    aFluxReception = client.InfosFluxDonnees.Reception();
    return true;
  }
  if (!AutoriserCreationInfosDistant(aAdresse)) return false;
  FaireDeLaPlace();
  TypeClientIP client = TypeClientIP::Nouveau(NouvelIdent(), aAdresse, TypeDefinitionProtocole::UDP);
  // A UDP client has no socket of its own; what is sent to it leaves by the transport's single
  // socket.
  client.SocketClient = AucunSocket;
  ArmerPresence(*client.TimerInactivite);
  aReception = client.BuffersCommunication.Reception;
  aFluxReception = client.InfosFluxDonnees.Reception();
  // Ident, buffer and flow are taken out before the local copy is dropped. The demand comes last
  // because EnvoyerTrame finds the address by ident, which needs the record in the table.
  const int32_t ident = client.IdentConnexion;
  FTable->CreerArticle(client);
  PartieEntendue(ident);
  client = {};
  SignalerChangement();
  EnvoyerDemandeHost(DestinataireUnique(ident));
  return true;
}

bool TCommunicationUdpServeur::AdressePartie(int32_t aIdent, sockaddr_in& aAdresse) {
  return AdresseDansTable(*FTable, aIdent, aAdresse);
}

std::vector<sockaddr_in> TCommunicationUdpServeur::AdressesParties() { return AdressesDansTable(*FTable); }

int32_t TCommunicationUdpServeur::IdentPartie(const sockaddr_in& aAdresse) { return IdentDansTable(*FTable, aAdresse); }

void TCommunicationUdpServeur::PresenceExpiree(int32_t aIdent) { ExpirerDansTable(*this, *FTable, aIdent); }

bool TCommunicationUdpServeur::TraiterDemanderPresence(const sockaddr_in& aAdresse, const TypeInfosEchange&,
                                                       uint32_t, const uint8_t* aParametre, uint32_t aTaille) {
  // A demand of the wrong size, from an unknown address or for another application gets no answer
  // at all.
  const int32_t ident = IdentPartie(aAdresse);
  if (ident == 0 || aTaille != TailleDemandePresence) return true;
  // The name as it came (length byte and characters) against ours, byte for byte; the
  // sender's kind is not examined.
  const QByteArray nous = ChargeDemandePresence(GenreApplication, OctetsNom(NomApplication));
  const auto longueur = static_cast<uint8_t>(aParametre[1]);
  // The lengths are compared first: "abc" against "abcd" stops at 3 and 4. Once equal, the length
  // is no more than our own, already cut to the maximum, so the comparison stays within the
  // demand.
  if (longueur == static_cast<uint8_t>(nous[1]) &&
      std::memcmp(aParametre + 2, nous.constData() + 2, longueur) == 0)
    EnvoyerSignalPresence(DestinataireUnique(ident));
  return true;
}

bool TCommunicationUdpServeur::TraiterSignalerPresence(const sockaddr_in& aAdresse, const TypeInfosEchange&,
                                                       uint32_t, const uint8_t*, uint32_t) {
  const uint32_t article = FTable->ArticleParAdresse(aAdresse);
  if (article == 0) return true;
  // A copy, so that the handler may change the table while it reads the record.
  const TypeClientIP partie = FTable->Enregistrement(article);
  if (SurDetectionServeurPresent) SurDetectionServeurPresent(aAdresse, partie);
  return false;
}

bool TCommunicationUdpServeur::TraiterDemanderHost(const sockaddr_in& aAdresse, const TypeInfosEchange&, uint32_t,
                                                   const uint8_t*, uint32_t) {
  if (const int32_t ident = IdentPartie(aAdresse)) EnvoyerHostServeur(DestinataireUnique(ident));
  return true;
}

bool TCommunicationUdpServeur::TraiterEnvoyerHost(const sockaddr_in& aAdresse, const TypeInfosEchange&, uint32_t,
                                                  const uint8_t* aParametre, uint32_t aTaille) {
  const uint32_t article = FTable->ArticleParAdresse(aAdresse);
  // Only the two known sizes of the record are read, the current one and the older one of 53
  // bytes; another size changes nothing and raises no event.
  if (article == 0 || (aTaille != sizeof(TypeEnvoiHostClient) && aTaille != 53)) return true;
  const TypeEnvoiHostClient host = ConvertirHostClient(aParametre, aTaille);
  TypeClientIP client = FTable->Enregistrement(article);
  client.GenreClient = static_cast<TypeGenreProcess>(host.Genre);
  client.Host = host.Host.VersString();
  client.Version = host.Version;
  FTable->ModifierArticle(article, client);
  // The ident is kept and the copy dropped before the events, the host's first and the table's
  // change after it.
  const int32_t ident = client.IdentConnexion;
  client = {};
  SignalerReceptionHostClient(ident, host);
  SignalerChangement();
  return true;
}

// As on the client side, the record is found by address and false is returned in both cases.
bool TCommunicationUdpServeur::TraiterDeconnexion(const sockaddr_in& aAdresse, const TypeInfosEchange&, uint32_t,
                                                  const uint8_t*, uint32_t) {
  if (const uint32_t article = FTable->ArticleParAdresse(aAdresse)) SupprimerPartie(article, true);
  return false;
}
