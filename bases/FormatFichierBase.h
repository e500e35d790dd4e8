#pragma once
// The layout of a base file, shared by its writer and its reader.
//
//   offset 0    TypeEnteteNetFichier (276 bytes, raw)
//   offset 276  TypeEnteteNetBase (44 bytes, raw; 4 bytes, the table count only, in files of
//               format 1.0)
//   then        String "PARAM", Int32 size, the base's parameters
//   then        per table: String "DATA", String name, String class name, Int32 size, the
//               table's data (UInt32 ident counter, UInt32 article count, per article a
//               canary, "ArTi" followed by the article's fields or "AnEc" alone)
//   then        per committed command: String "CMD", Int32 size, the command object; the
//               commands this program appends in one commit are preceded by a batch header,
//               String "COMMIT", Int32 size (the bytes after it to the end of the batch),
//               UInt32 count of command blocks, UInt32 CRC-32 of the command blocks' bytes, so
//               that a commit is replayed whole or not at all (older files have no header:
//               their blocks are read one by one, as before)
//
// Strings are the binary encoding's (Int32 byte count, UTF-8 bytes). Every size is the number
// of bytes after its own field up to the end of the block; the writer reserves it as 0 and
// writes it back once the content is written.

#include <cstdint>

#include "foundation/kernel/EntierLE.h"
#include "objectmodel/values/ChainesCourtes.h"

namespace FormatFichierBase {

inline constexpr uint16_t SignatureGenerique = 0;
inline constexpr uint16_t SignatureBaseUtilisateurs = 341;

inline constexpr uint8_t VersionFichier = 1;
inline constexpr uint8_t SousVersionFichier = 1;
// Format 1.0: the base header is the Int32 table count only.
inline constexpr uint8_t SousVersionFichierSansIdentifiant = 0;

inline constexpr int TailleEnteteNetFichier = 276;
inline constexpr int TailleEnteteNetBase = 44;
inline constexpr int TailleEnteteNetBase10 = 4;
// Characters of the base identifier written at most.
inline constexpr int LongueurMaxIdentifiant = 38;

inline constexpr char16_t BaliseParametres[] = u"PARAM";
inline constexpr char16_t BaliseDonnee[] = u"DATA";
inline constexpr char16_t BaliseCommande[] = u"CMD";
inline constexpr char16_t BaliseLotCommandes[] = u"COMMIT";
// The batch header's fields after its size: the count and the CRC-32.
inline constexpr int TailleChampsLot = 8;

// The 4 bytes before each article of a table block.
inline constexpr uint32_t CanariArticle = 0x69547241;        // "ArTi"
inline constexpr uint32_t CanariArticleAnnule = 0x63456E41;  // "AnEc": not converted, nothing follows

// The largest base file a reader accepts; a header or size field that asks for more is damage.
inline constexpr int64_t TailleMaxFichier = int64_t{1} << 30;

}  // namespace FormatFichierBase

#pragma pack(push, 1)
struct TypeEnteteNetFichier {
  TUInt16LE Signature;
  uint8_t VersionFichier;
  uint8_t SousVersionFichier;
  TypeNetVersion VersionBase;
};

struct TypeEnteteNetBase {
  TInt32LE NombreNetDonnees;
  TypeChaineCourteAnsi<39> IdentifiantBase;  // a length byte and up to 38 characters are used
};
#pragma pack(pop)
static_assert(sizeof(TypeEnteteNetFichier) == FormatFichierBase::TailleEnteteNetFichier);
static_assert(sizeof(TypeEnteteNetBase) == FormatFichierBase::TailleEnteteNetBase);
static_assert(std::is_trivially_copyable_v<TypeEnteteNetFichier> && std::is_trivially_copyable_v<TypeEnteteNetBase>);

// The name and class name that head a table block.
struct TypeEnteteNetDonnee {
  QString NomDonnee;
  QString NomDeLaClasse;
};
