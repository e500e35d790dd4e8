#pragma once
// Building and reading the frames and inner messages of the protocol.
//
// Frame: version (1), format (1 plain, 2 ciphered), signed 32-bit body length N (0 to
// TailleMaxTrame), body. A plain frame's body is the inner message compressed as one zlib
// stream. Inner message: version, 0, order id, addressee ident and kind, payload length L,
// payload. Integers little-endian.

#include <QByteArray>
#include <cstdint>

#include "communication/frames/ProtocoleTrames.h"
#include "foundation/kernel/KrExceptions.h"
#include "foundation/kernel/ResourceStrings.h"

KR_RESOURCESTRING(TramesReseau_RS_TailleErronee, "Taille erronée !");
KR_RESOURCESTRING(TramesReseau_RS_DecompressionImpossible,
                  "Décompression impossible (données corrompues, tronquées ou trop volumineuses)");
KR_RESOURCESTRING(TramesReseau_RS_MessageMalforme_DD,
                  "Message malformé (%d octets décompressés, %d octets de paramètre annoncés)");
KR_RESOURCESTRING(TramesReseau_RS_TrameDechiffreeMalformee_DD,
                  "Trame déchiffrée malformée (%d octets, longueur annoncée %d)");

// A received frame or message that cannot be read.
KR_DECLARER_EXCEPTION(ETrameMalformee, Exception);

// Inputs from this size up are deflated by libdeflate in one call, smaller ones by the thread's
// zlib stream, whichever is faster at that size in the endpoints' real path (measured by
// bench/ordre_bench, echo orders of 300 bytes to 8 KiB; bench/trames_bench, which calls the
// compressors alone, puts it much lower): libdeflate sets up larger tables at each call, then
// runs two to three times faster. Both write
// zlib streams at level 6, which any zlib decoder reads.
inline constexpr qsizetype SeuilCompressionLibdeflate = 4096;
// The thread's zlib stream (inputs below the threshold): a window as large as its largest
// input (2^12 bytes) and a hash of 2^(NiveauMemoireZlib + 7) heads, so that its reset for each
// frame clears a few kilobytes instead of the default stream's 64 KiB.
inline constexpr int FenetreCompressionZlib = 12;
inline constexpr int NiveauMemoireZlib = 4;
static_assert(SeuilCompressionLibdeflate <= (qsizetype{1} << FenetreCompressionZlib));

// Inputs below this size go as one stored block (the zlib stream zlib writes at level 0 with a
// 2^9 window, written without zlib but for the checksum): deflate would save at most a few hundred bytes there, for about as
// much CPU as the rest of the order's path (building the dynamic Huffman codes of a block
// alone costs more than ciphering it), and a relay deflates every order twice.
inline constexpr qsizetype SeuilCompressionZlib = 512;

// One zlib stream in one call: stored below SeuilCompressionZlib, deflated at the default level
// (6) by the thread's zlib stream below SeuilCompressionLibdeflate, by libdeflate from there on.
[[nodiscard]] QByteArray CompresserZlib(const char* aDonnees, qsizetype aTaille);
// Inflates one zlib stream into `aSortie`, never past `aLimite` bytes; false (and `aSortie`
// emptied) when the stream is malformed, truncated, followed by other bytes or would inflate
// past the limit.
[[nodiscard]] bool DecompresserZlib(const char* aDonnees, qsizetype aTaille, qsizetype aLimite,
                                    QByteArray& aSortie);

// The inner message: 15-byte header and the payload.
[[nodiscard]] QByteArray ConstruireMessage(uint8_t aVersion, uint32_t aOrdreId,
                                           const TypeInfosEchange& aInfos, const void* aDonnees,
                                           uint32_t aTaille);
// A frame header followed by the body.
[[nodiscard]] QByteArray ConstruireTrame(uint8_t aFormat, const QByteArray& aCorps);
// Writes the header of a frame whose body already follows the room left for the header in
// `aTrame`; raises ETrameMalformee when the body is longer than TailleMaxTrame.
void EcrireEnteteTrame(uint8_t aFormat, QByteArray& aTrame);
// The plain frame of an inner message (compressed body).
[[nodiscard]] QByteArray ConstruireTrameClaire(const QByteArray& aMessage);
// The plain frame of the message whose payload is `aEntete` then `aDonnees`: the bytes
// ConstruireTrameClaire(ConstruireMessage(...)) gives for that payload whole, built in one block
// when the message goes stored (below SeuilCompressionZlib). Raises ETrameMalformee when the
// payload exceeds TailleMaxTrame.
[[nodiscard]] QByteArray ConstruireTrameClaireMessage(uint8_t aVersion, uint32_t aOrdreId,
                                                      const TypeInfosEchange& aInfos, const void* aEntete,
                                                      uint32_t aTailleEntete, const void* aDonnees,
                                                      uint32_t aTailleDonnees);

class TXiOrdreReseau;

// A message read from a frame: order id 0 and no payload for a keep-alive, and for a frame
// consumed and dropped (a ciphered frame that cannot be deciphered). TailleParametre is the
// payload length the message announces; Parametre holds that payload when it was inflated,
// which is when the length is within the order's maximum (see LireCorpsClair), and is empty
// otherwise. The payload is inflated into a block the thread reuses for the next frame once
// no message holds it any more (the block is shared, so a message kept keeps its bytes).
struct TypeMessageRecu {
  uint32_t OrdreId = 0;
  TypeInfosEchange Infos;
  uint32_t TailleParametre = 0;
  QByteArray Parametre;
};

// Inflates a plain frame's body and reads the message; raises ETrameMalformee when the stream
// is damaged, cut short or followed by other bytes, or the message is shorter than its header
// or than the payload it announces.
//
// The 15-byte header is inflated first and the order looked up in `aTable`: the payload is
// inflated (into the thread's payload block, see TypeMessageRecu) only when its announced length is
// within the order's maximum, and inflation never goes past 15 bytes plus that maximum; an
// unknown order, or order id 0, has maximum 0. So a peer cannot make the receiver inflate
// more than the order it names may carry: a payload too long for its order is left in the
// stream, for the dispatch to report its length. Without table, every order may carry up to
// the frame limit (reading back frames this program wrote).
[[nodiscard]] TypeMessageRecu LireCorpsClair(const char* aCorps, qsizetype aTaille,
                                             const TXiOrdreReseau* aTable = nullptr);
// Reads a deciphered plain frame (its own 6-byte header, whose length must match what was
// deciphered, then the compressed body, read as by LireCorpsClair); raises ETrameMalformee.
[[nodiscard]] TypeMessageRecu LireTrameDechiffree(const QByteArray& aTrame,
                                                  const TXiOrdreReseau* aTable = nullptr);
[[nodiscard]] TypeMessageRecu LireTrameDechiffree(const char* aTrame, qsizetype aTaille,
                                                  const TXiOrdreReseau* aTable = nullptr);
