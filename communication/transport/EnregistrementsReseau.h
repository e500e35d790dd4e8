#pragma once
// The records carried as payloads of the transport's own orders: host records (with the
// older forms converted on receipt), the disconnection notice, the text message and the
// headers of the carriers of serialised network orders. Packed, little-endian.

#include <QByteArray>
#include <QtEndian>
#include <array>
#include <bit>
#include <cstdint>

#include "communication/frames/ProtocoleTrames.h"
#include "objectmodel/values/ChainesCourtes.h"
#include "objectmodel/values/ChampsCryptes.h"

#pragma pack(push, 1)

// Host record sent by clients (CM_ENVOYER_HOST, 305 bytes).
struct TypeEnvoiHostClient {
  uint8_t Genre;  // TypeGenreProcess
  TypeChaineCourte31Ansi Host;
  TypeNetVersion Version;
};

// Host record sent by servers (CM_ENVOYER_HOST, 402 bytes).
struct TypeEnvoiHostServeur {
  TypeChaineCourte50Ansi NomFichier;
  TypeChaineCourte31Ansi Host;
  TUInt16LE PortTCP;
  TypeNetVersion VersionBase;
  TUInt32LE IdentProfilServeur;
  TypeChaineCourte40Ansi IdentifiantBase;
};

// Disconnection notice (CM_DECONNEXION, 16 bytes).
struct TypeMessageDeconnexion {
  uint8_t Raison;  // TypeModeDeconnexionApplicatif
  uint8_t Zeros[7];
  TUInt64LE Parametre;  // bits of a TDateTime: the remaining black-listing delay for reason 8

  [[nodiscard]] double ParametreDateTime() const {
    return std::bit_cast<double>(static_cast<uint64_t>(Parametre));
  }
  void DefinirParametre(double d) { Parametre = std::bit_cast<uint64_t>(d); }
};

// Kind of a text message. (TypeGenreMessage is the kind of a message box,
// foundation/application/KrMessagesAvecDelai.h.)
enum TypeGenreMessageStr : uint8_t {
  GM_Libre = 0,
  GM_PerteCnxControleur = 1,
  GM_RetablissementCnxControleur = 2
};

// Text message (CM_ENVOYER_MESSAGE, 424 bytes). The two users are enciphered logins carried
// as they are.
struct TypeMessageStr {
  uint8_t Genre;  // TypeGenreMessageStr
  uint8_t Zeros1[3];
  TInt32LE Emetteur;
  TInt32LE Destinataire;
  TypeLoginCrypte UtilisateurEmet;
  TypeLoginCrypte UtilisateurDest;
  uint8_t Zeros2[4];
  TUInt64LE Heure;  // bits of a TDateTime
  TypeChaineCourte255Ansi Msg;
  TUInt32LE PrmCard1;
  uint8_t Zeros3[4];

  [[nodiscard]] double HeureDateTime() const { return std::bit_cast<double>(static_cast<uint64_t>(Heure)); }
  void DefinirHeure(double d) { Heure = std::bit_cast<uint64_t>(d); }
};

// Header of a carrier of a serialised network order (CM_ENVOYER_OrdreReseau, 277 bytes).
struct TypeEnteteEnvoiOrdreReseau {
  uint8_t Version;  // 1; the receiver reads the order only when it is 0 or 1
  uint8_t Zero;
  TInt32LE IdentDestinataire;
  uint8_t GenreDestinataire;  // TypeGenreEchange
  TypeChaineCourte128 NomClasse;
  TInt32LE AutorisationsSpeciales;
  TInt32LE IdentifiantInterlocuteur;
  TUInt32LE TailleDonnees;
};

// Header of a carrier of a serialised answer (CM_REPONDRE_OrdreReseau, 262 bytes).
struct TypeEnteteReponseOrdreReseau {
  TypeChaineCourte128 NomClasse;
  TUInt32LE TailleDonnees;
};

#pragma pack(pop)

static_assert(sizeof(TypeEnvoiHostClient) == 305);
static_assert(sizeof(TypeEnvoiHostServeur) == 402);
static_assert(offsetof(TypeEnvoiHostServeur, PortTCP) == 83);
static_assert(offsetof(TypeEnvoiHostServeur, IdentProfilServeur) == 357);
static_assert(sizeof(TypeMessageDeconnexion) == 16);
static_assert(sizeof(TypeMessageStr) == 424);
static_assert(offsetof(TypeMessageStr, Heure) == 152);
static_assert(offsetof(TypeMessageStr, Msg) == 160);
static_assert(offsetof(TypeMessageStr, PrmCard1) == 416);
static_assert(sizeof(TypeEnteteEnvoiOrdreReseau) == 277);
static_assert(offsetof(TypeEnteteEnvoiOrdreReseau, AutorisationsSpeciales) == 265);
static_assert(sizeof(TypeEnteteReponseOrdreReseau) == 262);
static_assert(std::is_trivially_copyable_v<TypeEnvoiHostServeur> &&
              std::is_trivially_copyable_v<TypeMessageStr>);

// A received client host record (305 bytes, or the older 53-byte form without application
// name) as a 305-byte record; any other length gives all zeros.
[[nodiscard]] TypeEnvoiHostClient ConvertirHostClient(const uint8_t* aOctets, uint32_t aTaille);
// A received server host record (402 bytes, or the older 361, 360, 109 and 108-byte forms)
// as a 402-byte record, the fields the older form lacks zero or empty; any other length
// gives all zeros.
[[nodiscard]] TypeEnvoiHostServeur ConvertirHostServeur(const uint8_t* aOctets, uint32_t aTaille);

// A record as payload bytes, and back (nullopt-like: false when the length differs).
template <class T>
[[nodiscard]] QByteArray OctetsDe(const T& aEnregistrement) {
  return QByteArray(reinterpret_cast<const char*>(&aEnregistrement), sizeof(T));
}
template <class T>
[[nodiscard]] bool LireEnregistrement(const uint8_t* aOctets, uint32_t aTaille, T& aEnregistrement) {
  if (aTaille != sizeof(T)) return false;
  std::memcpy(&aEnregistrement, aOctets, sizeof(T));
  return true;
}
