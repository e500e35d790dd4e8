#pragma once
// The constants of the frame and message format, shared by the writers and the readers:
// order ids with their names and payload bounds, frame limits, the addressee of a message.

#include <QString>
#include <cstdint>
#include <span>

// Frames: version, format byte, signed 32-bit body length up to this limit.
constexpr uint8_t VersionTrame = 1;
constexpr uint8_t FormatTrameClair = 1;
constexpr uint8_t FormatTrameClairAncien = 0;
constexpr uint8_t FormatTrameChiffre = 2;
constexpr int32_t TailleEnteteTrame = 6;
constexpr uint32_t TailleMaxTrame = 209715200;  // 0x0C800000
// Inner message: 15-byte header, then the payload.
constexpr int32_t TailleEnteteMessage = 15;
constexpr uint8_t VersionMessage = 1;

// Addressee kind of a message (one byte).
enum TypeGenreEchange : uint8_t {
  GE_TousConnectes = 0,
  GE_TousLogues = 1,
  GE_Unique = 2,
  GE_TousConnectesSauf = 3,
  GE_TousLoguesSauf = 4,
  GE_Diffusion = 5,
  GE_TousLoguesAvecBasePublieeDemandee = 6,
};

#pragma pack(push, 1)
// The addressee of a message: 5 bytes, as in the inner message header.
struct TypeInfosEchange {
  int32_t IdentConnexion = 0;
  TypeGenreEchange Genre = GE_TousConnectes;
};
#pragma pack(pop)
static_assert(sizeof(TypeInfosEchange) == 5);

// Order ids; the upper 16 bits name the family.
enum : uint32_t {
  CM_DEMANDER_PRESENCE = 0x000001,
  CM_SIGNALER_PRESENCE = 0x000002,
  CM_DEMANDER_HOST = 0x000003,
  CM_ENVOYER_HOST = 0x000006,
  CM_ENVOYER_MESSAGE = 0x000012,
  CM_DEMANDER_LOGIN = 0x040001,
  CM_ANNULER_LOGIN = 0x040002,
  CM_REPONDRE_LOGIN = 0x040003,
  CM_DEMANDER_IDENTIFICATION = 0x040101,
  CM_REPONDRE_IDENTIFICATION = 0x040102,
  CM_DEMANDER_AUTHENTIFICATION = 0x040103,
  CM_REPONDRE_AUTHENTIFICATION = 0x040104,
  CM_DEMANDER_MODE_EXCLUSIF = 0x060001,
  CM_REPONDRE_DEM_MODE_EXCLUSIF = 0x060002,
  CM_QUITTER_MODE_EXCLUSIF = 0x060003,
  CM_REPONDRE_LIB_MODE_EXCLUSIF = 0x060004,
  CM_MODE_EXCLUSIF_MODIFIE = 0x060005,
  CM_VERROU_MODE_EXCLUSIF_MODIFIE = 0x060011,
  CM_ENVOYER_OrdreReseau = 0x070003,
  CM_REPONDRE_OrdreReseau = 0x070004,
  CM_DEBUT_REQUETE = 0x070010,
  CM_FIN_REQUETE = 0x070011,
  CM_REPONDRE_ORDRE_UTIL = 0x090004,
  CM_DECONNEXION = 0x0A0001,
  CM_RECONNEXION = 0x0A0002,
  CM_ENVOYER_TRAITEMENT_LONG = 0x0C0001,
  CM_REPONDRE_TRAITEMENT_LONG = 0x0C0002,
  CM_TRAITEMENT_LONG_MODIFIE = 0x0C0003,
  CM_DEMANDER_IDENT_CONNEXION = 0x110001,
  CM_ENVOYER_IDENT_CONNEXION = 0x110002,
};

// Name and admissible payload lengths (inclusive) of an order.
struct TypeDefinitionOrdre {
  uint32_t OrdreID;
  const char* Nom;
  uint32_t TailleMin;
  uint32_t TailleMax;
};

// Every order of the protocol, in id order. Order id 0 is never registered: a message with
// id 0 and no payload is the keep-alive.
[[nodiscard]] std::span<const TypeDefinitionOrdre> DefinitionsOrdres();
// The definition of an order id; nullptr when the protocol has none.
[[nodiscard]] const TypeDefinitionOrdre* DefinitionOrdre(uint32_t aOrdreId);
