#pragma once
// The transports' records of their remote parties: TypeClientIP for every connection a TCP
// server accepts or makes and every client a UDP server hears, TypeServeurIP for every server
// a UDP client hears, TypeClientAContacter for every client a TCP server connects to itself.
// These are in-memory records kept in Xi tables (XiConnexions.h).
//
// Ownership: a client or server record owns its two byte queues (one reference to each) and
// its inactivity timer; copies of a record share them, and they go with the last copy, in
// practice with the table's article. Sockets are named by an opaque identifier (the address
// of the transport's socket adapter) and are not owned. Main thread only.

#include <netinet/in.h>

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>

#include "communication/frames/BufferDynamique.h"
#include "communication/frames/FluxDonnees.h"
#include "communication/transport/TypesConnexion.h"
#include "foundation/net/Type_CommIp.h"
#include "foundation/time/KrDateTime.h"
#include "foundation/time/Minuterie.h"
#include "objectmodel/values/ChainesCourtes.h"
#include "objectmodel/values/ChampsCryptes.h"

// A socket as the records name it: the address of the transport's socket adapter, 0 for none.
using TypeIdentSocket = uintptr_t;
inline constexpr TypeIdentSocket AucunSocket = 0;

// Inactivity delay of a TCP connection, presence delay of a UDP party (milliseconds).
inline constexpr int64_t DelaiInactiviteTCP = 120000;
inline constexpr int64_t DelaiPresenceUDP = 20000;

// One reference to a byte queue (null when empty): copying takes another reference,
// destroying or resetting gives it back.
class TRefBufferDynamique {
 public:
  TRefBufferDynamique() = default;
  // Takes over the creation reference of a new queue.
  [[nodiscard]] static TRefBufferDynamique Nouveau();
  TRefBufferDynamique(const TRefBufferDynamique& autre) : FBuffer(autre.FBuffer) {
    if (FBuffer) FBuffer->AddRef();
  }
  TRefBufferDynamique(TRefBufferDynamique&& autre) noexcept : FBuffer(autre.FBuffer) {
    autre.FBuffer = nullptr;
  }
  TRefBufferDynamique& operator=(TRefBufferDynamique autre) noexcept {
    std::swap(FBuffer, autre.FBuffer);
    return *this;
  }
  ~TRefBufferDynamique() { Liberer(); }

  void Liberer() {
    if (FBuffer) std::exchange(FBuffer, nullptr)->ReleaseRef();
  }
  [[nodiscard]] TBufferDynamique* get() const { return FBuffer; }
  TBufferDynamique* operator->() const { return FBuffer; }
  TBufferDynamique& operator*() const { return *FBuffer; }
  explicit operator bool() const { return FBuffer != nullptr; }

 private:
  TBufferDynamique* FBuffer = nullptr;
};

// A connection's send queue and receive queue.
struct TypeBuffersCommunication {
  TRefBufferDynamique Envoi;
  TRefBufferDynamique Reception;
  [[nodiscard]] static TypeBuffersCommunication Nouveaux() {
    return {TRefBufferDynamique::Nouveau(), TRefBufferDynamique::Nouveau()};
  }
};

// Progress of a file transfer.
struct TypeInfosFichier {
  uint32_t Taille = 0;
  uint32_t NbRecu = 0;
};

// 16 bytes of a connection's authentication (challenge, mask), wiped when the record goes.
struct TypeOctetsAuthentification : std::array<uint8_t, 16> {
  TypeOctetsAuthentification() : std::array<uint8_t, 16>{} {}
  TypeOctetsAuthentification(const TypeOctetsAuthentification&) = default;
  TypeOctetsAuthentification& operator=(const TypeOctetsAuthentification&) = default;
  ~TypeOctetsAuthentification();
};

// The empty login and password a record holds until a login fills them: scrambled once per
// process. Records made only to search a table or to receive a copy of an article take them
// as they are (scrambling draws random bytes, which would cost more than the lookup); a record
// that is stored (TypeClientIP::Nouveau) draws fresh ones.
[[nodiscard]] const TypeLoginCrypte& LoginVideEnregistrement();
[[nodiscard]] const TypeMotDePasseCrypte& MotDePasseVideEnregistrement();

// One remote party of a TCP or UDP server.
struct TypeClientIP {
  sockaddr_in Adresse{};
  TypeGenreProcess GenreClient = GP_Inconnu;
  QString Host;  // from its host record; its machine identity for black-listing
  TypeNetVersion Version{};
  TypeIdentSocket SocketClient = AucunSocket;  // none behind an intermediary and for UDP parties
  // When the socket closes while this is false, the record stays, without socket.
  bool ConnexionPrete = true;
  int32_t IdentConnexion = 0;         // unique in the table, from the transport's counter (from 1)
  int32_t IdentConnexionParent = 0;   // itself when direct, else its intermediary's ident
  int32_t IdentConnexionServeur = 0;  // the ident the upstream server gave it
  int32_t IdentConnexionIntermediaire = 0;  // behind an intermediary: its ident on the intermediary's side
  uint32_t IdentEtendu = 0;
  uint32_t IdentProfilServeur = 0;  // a child inherits its intermediary's
  TypeDefinitionProtocole Proto = TypeDefinitionProtocole::TCP;
  TypeStatutConnection Statut = NonAutorise;
  bool EnService = false;
  uint8_t GenreUtilisateur = 0;
  uint32_t IdentUtilisateur = 0;
  TypeModeDeLogin ModeDeLogin = ML_ModeAdministratif;
  TypeLoginCrypte Login = LoginVideEnregistrement();
  TypeLoginCrypte LoginEtendu = LoginVideEnregistrement();
  TypeMotDePasseCrypte MotDePasse = MotDePasseVideEnregistrement();
  TypeMotDePasseCrypte MotDePasseEtendu = MotDePasseVideEnregistrement();
  TDateTime HeureConnexion = 0;
  TypeInfosFichier InfosReceptionFichier;
  TypeInfosFichier InfosEmissionFichier;
  bool ModeExclusif = false;
  bool ModeExclusifVerrouille = false;
  bool TraitementLongEnCours = false;
  TypeGenreBaseDemandee GenreBaseDemandee = GBD_Nul;
  QString StrIdentiteClient;
  QString StrBaseDemandee;
  TypeBuffersCommunication BuffersCommunication;
  uint32_t NbEchecsConnexionConsecutifs = 0;
  uint32_t NbEchecsConnexionTotal = 0;
  // TCP: inactivity (DelaiInactiviteTCP); UDP: presence (DelaiPresenceUDP). Tagged with the
  // connection ident.
  std::shared_ptr<TMinuterie> TimerInactivite;
  TypeInfosFluxDonnees InfosFluxDonnees;  // plain on creation
  TypeOctetsAuthentification Challenge;
  TypeOctetsAuthentification Masque;
  int32_t NbRequetesHttpEnCours = 0;
  int32_t NbReponsesHttpEnAttente = 0;
  // The connection's "Connexion" black-listing event is still to be credited back.
  bool PointsBlackListageConnexionARecuperer = false;

  // A record as a transport creates it: the ident (its own parent), the address and the
  // protocol, ready, not logged in, its creation time read from the clock, two new queues, a
  // stopped timer tagged with the ident, and empty login and password fields scrambled anew.
  [[nodiscard]] static TypeClientIP Nouveau(int32_t ident, const sockaddr_in& adresse,
                                            TypeDefinitionProtocole proto);
  [[nodiscard]] bool Logue() const { return EstLogue(Statut); }
};

// One server heard by presence discovery.
struct TypeServeurIP {
  sockaddr_in Adresse{};
  int32_t IdentConnexion = 0;  // from the UDP client transport's counter
  uint16_t PortTCPEcoute = 0;
  QString Host;             // at most 30 characters
  QString Fichier;          // at most 50 characters
  QString IdentifiantBase;  // at most 40 characters
  TypeBuffersCommunication BuffersCommunication;
  uint32_t ClientsConsult = 0;
  uint32_t ClientsModifs = 0;
  TypeNetVersion VersionBase{};
  std::shared_ptr<TMinuterie> TimerInactivite;  // DelaiPresenceUDP, tagged with the ident
  bool Visible = false;                         // a host record was received

  // A record as the UDP client transport creates it: two new queues and a stopped timer
  // tagged with the ident.
  [[nodiscard]] static TypeServeurIP Nouveau(int32_t ident, const sockaddr_in& adresse);
};

// A client the TCP server connects to itself.
struct TypeClientAContacter {
  QString Adresse;  // host name or dotted address, at most 60 characters
  QString Port;     // number or service name, at most 32 characters
  QString Nom;      // at most 48 characters
  uint32_t IdentConnexion = 0;
  bool CnxEnCours = false;                  // a connection attempt is under way
  TypeIdentSocket Socket = AucunSocket;     // the client socket used to connect
  TypeIdentSocket WinSocket = AucunSocket;  // the connected socket, none while not connected
};

// The 16 bytes of a socket address compared as unsigned bytes, its padding ignored.
[[nodiscard]] int ComparerAdresses(const sockaddr_in& a, const sockaddr_in& b);
