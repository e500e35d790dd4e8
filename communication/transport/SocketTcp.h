#pragma once
// The TCP socket of the transports: a QTcpSocket seen as an ISocketTampon, with the
// notifications the transports expect of a message-driven socket, and the listening socket
// that hands out the connections it accepts.
//
// Reading: when bytes arrive, SurLecture runs (it appends them to the connection's receive
// queue, and answers whether to decode) and the decoding (SurDecodage) runs at once, in the
// same notification, unless a decoding of this socket is running or queued: a decoding never
// runs inside itself. Bytes that arrive while it runs (a handler may turn the event loop, e.g.
// to wait for an answer on another connection) are read as they come and decoded by the same
// run once the handler returns; so are bytes Qt kept in its buffer without a new notice (Qt
// does not emit readyRead again while a slot connected to it runs). Only a decoding that
// stopped at its share of the turn (DemanderDecodageAuTourSuivant) is queued on the event
// loop.
//
// Writing: Envoyer takes at most what keeps the bytes pending in the socket under
// PlafondEnAttente, and reports what it took; once the socket has sent enough to take more
// after a refusal, SurEcriture runs (the socket can take data again). What the handlers of the
// decodings of one turn of the event loop wrote, to this socket or another, is handed to the
// system at the end of that turn (PousserEcritures, from the event dispatcher's aboutToBlock
// and awake), before the loop waits again: what many connections forward to one socket in a
// turn leaves in one system call, and a lone answer still leaves in the turn that produced it.
// Bytes so held past the end of their decoding go to the system first when the socket needs
// room under PlafondEnAttente. Without an event dispatcher they leave when the decoding ends.
// A frame written outside any decoding is handed to the system as soon as it is whole
// (TrameEcrite), as far as the system takes it; the rest leaves when the socket reports it
// can be written to.
//
// Closing: Fermer sends what is pending and then closes (disconnectFromHost), so a
// disconnection notice written just before leaves first. A peer that reads nothing more is
// not waited for forever: DelaiFermeture after the close (on the program's clock) the
// connection is cut; so it is for a socket destroyed while its bytes still leave.
//
// Ownership: a TSocketTcp owns its QTcpSocket (freed with deleteLater). A handler may destroy
// the TSocketTcp whose notification it is running. Main thread only.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "communication/transport/SocketTampon.h"
#include "foundation/time/Minuterie.h"
#include "platform/LimiteDescripteurs.h"

class QTcpSocket;
class QTcpServer;

// The kinds of socket error a transport reports.
enum class TErrorEvent : uint8_t { eeGeneral, eeSend, eeReceive, eeConnect, eeDisconnect, eeAccept, eeLookup };

class TSocketTcp : public ISocketTampon {
 public:
  // Bytes the socket may hold unsent before Envoyer takes less than offered.
  static constexpr int64_t PlafondEnAttenteParDefaut = 64 * 1024;
  // How long a closing socket may wait for its peer to take its last bytes (milliseconds).
  static constexpr int64_t DelaiFermeture = 30000;

  // A socket to open with Ouvrir.
  TSocketTcp();
  // Adopts a socket accepted by a listening socket (connected already).
  explicit TSocketTcp(QTcpSocket* aSocket);
  ~TSocketTcp() override;
  TSocketTcp(const TSocketTcp&) = delete;
  TSocketTcp& operator=(const TSocketTcp&) = delete;

  // Notifications; empty ones are skipped. SurLecture answers whether the decoding is to be
  // queued. SurErreur gets the kind of error and the error code (Winsock numbering, as the
  // transports report it).
  std::function<bool()> SurLecture;
  std::function<void()> SurDecodage;
  std::function<void()> SurEcriture;
  std::function<void()> SurConnexion;
  std::function<void()> SurDeconnexion;
  std::function<void(TErrorEvent aEvenement, int32_t aCode)> SurErreur;

  int64_t PlafondEnAttente = PlafondEnAttenteParDefaut;

  // Starts connecting to a host name or dotted address; the outcome comes as SurConnexion or
  // SurErreur (eeConnect, eeLookup).
  void Ouvrir(const QString& aHote, uint16_t aPort);
  // Sends what is pending, then closes; SurDeconnexion follows (at once when not connected).
  void Fermer();
  [[nodiscard]] bool Connecte() const;
  // The peer's IPv4 address and port (0 when unknown), in host order.
  [[nodiscard]] uint32_t AdresseDistante() const;
  [[nodiscard]] uint16_t PortDistant() const;
  [[nodiscard]] QString HoteDistant() const;
  [[nodiscard]] int64_t OctetsNonEnvoyes() const;

  // Queues the decoding on the event loop unless it is queued or running (it then runs again).
  void DemanderDecodage();
  // Queues the decoding for a later turn of the event loop, after the events waiting now,
  // even when it is running (a decoding that stopped at its share of the turn).
  void DemanderDecodageAuTourSuivant();
  // Bytes Qt may read ahead of the transport (0: no limit). Beyond, Qt stops reading and the
  // peer is held back by TCP itself until the transport reads.
  void DefinirTamponLecture(int64_t aOctets);

  // The transport's notes on the connection: the size of the frame whose header arrived
  // while its body is awaited (0 when none), and whether decoding waits for the unsent bytes
  // to drain (output high-water mark).
  int64_t TailleTrameAttendue = 0;
  bool DecodageSuspendu = false;

  // Hands what was written to the sockets of this thread since the last call to the system
  // (as much as it takes without waiting). A handler of a socket's error or disconnection may
  // run from here, and free sockets, this one included.
  static void PousserEcritures();
  // Makes sure PousserEcritures runs at the end of this thread's turns of the event loop;
  // false when the thread has no event dispatcher.
  static bool PousserEnFinDeTour();

  // The writer has offered a whole frame: outside any decoding of this thread, what this
  // socket holds unsent is handed to the system now (inside one, it leaves when the decoding
  // ends). Runs no handler: an error or a close met here is reported from the event loop.
  void TrameEcrite();

  // ISocketTampon.
  int64_t OctetsEnAttente() override;
  int64_t Recevoir(char* aDestination, int64_t aMaximum) override;
  int64_t Envoyer(const char* aSource, int64_t aNombre) override;

 private:
  void Brancher();
  // Runs SurLecture; whether the socket is still there and its bytes are to be decoded.
  bool LireEtDemanderDecodage();
  void Lecture();
  void Decodage();
  void OctetsEcrits();
  void Erreur(int aErreurQt);
  // Hands what this socket holds unsent to the system, its notifications deferred.
  void ViderSansNotifier();
  // Runs a notification of the Qt socket now, or from the event loop while ViderSansNotifier
  // hands bytes to the system.
  template <class F>
  void Notifier(F&& aNotification);
  // Decodings running in this thread (a handler may turn the event loop).
  static int& DecodagesEnCours();
  // Decodings ended in this thread.
  static uint64_t& DecodagesFinis();

  QTcpSocket* FSocket;
  std::shared_ptr<bool> FVivant = std::make_shared<bool>(true);
  std::shared_ptr<TMinuterie> FFermeture;  // cuts a close the peer does not let end
  bool FConnexionEnCours = false;
  bool FDecodageDemande = false;
  bool FDecodageEnCours = false;
  bool FDecodageARefaire = false;
  bool FDecodageDiffere = false;
  bool FEcritureRefusee = false;
  bool FDeconnexionSignalee = false;
  bool FAPousser = false;  // in EcrituresAPousser
  uint64_t FDecodageAvantRetenue = 0;  // DecodagesFinis when FAPousser was set
  bool FNotificationsDifferees = false;  // ViderSansNotifier is flushing

  struct TEcritureAPousser {
    TSocketTcp* Socket;
    std::shared_ptr<bool> Vivant;
  };
  static std::vector<TEcritureAPousser>& EcrituresAPousser();
};

// A listening socket: each accepted connection is handed to SurConnexionEntrante, which takes
// it over. Connections are accepted one at a time while MargeAcceptation descriptors can still
// be opened beyond the few it keeps in reserve, so that the process never reaches its limit by
// accepting. When that room is gone, or an accept fails for want of a descriptor (EMFILE,
// ENFILE) or of memory, the socket stops accepting for DelaiReprise (on the program's clock)
// and gives its reserve back meanwhile, so that the program can still open its journal or a
// link of its own; it tries again then, once it can take its reserve and the room is back. The waiting connections stay in the system's queue
// meanwhile, and the thread never spins on an accept that keeps failing.
// SurAcceptationImpossible is told of each such failure, after the reserve is given back. Main
// thread only.
class TEcouteTcp {
 public:
  // Connections the system may hold before they are accepted: beyond, a client's connection
  // request is dropped and retried a second later, so a burst of clients must fit.
  static constexpr int FileAttenteAcceptation = 1024;
  // How long accepting stops after a failure for want of resources (milliseconds).
  static constexpr int64_t DelaiReprise = 250;
  // Descriptors that must stay free beyond the reserve for one more connection to be accepted:
  // with one taken, two are still free (a pipe's worth) until the connection is handed over.
  static constexpr int MargeAcceptation = TReserveDescripteurs::Taille + 1;

  TEcouteTcp();
  ~TEcouteTcp();
  TEcouteTcp(const TEcouteTcp&) = delete;
  TEcouteTcp& operator=(const TEcouteTcp&) = delete;

  std::function<void(std::unique_ptr<TSocketTcp> aSocket)> SurConnexionEntrante;
  // An accept failed for want of resources (the system's text); accepting resumes after
  // DelaiReprise.
  std::function<void(const QString& aErreur)> SurAcceptationImpossible;

  // Listens on a dotted address (empty: every address) and port (0: an ephemeral one); false,
  // with the reason in Erreur, when it cannot.
  bool Ecouter(const QString& aAdresse, uint16_t aPort);
  void Fermer();
  [[nodiscard]] bool Ecoute() const;
  [[nodiscard]] uint16_t Port() const;
  [[nodiscard]] QString Erreur() const;

 private:
  void Prendre();
  void AcceptationImpossible(const QString& aErreur);
  void Reprendre();

  QTcpServer* FServeur;
  std::shared_ptr<bool> FVivant = std::make_shared<bool>(true);
  TMinuterie FReprise;
  TReserveDescripteurs FReserve;
  bool FPriseDemandee = false;  // a turn will take the pending connection
};

// The port of a text: a number, else a TCP service name (0 when it is neither).
[[nodiscard]] uint16_t PortDepuisTexte(const QString& aPort);
