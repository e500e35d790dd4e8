#pragma once
// Building and reading the frames and inner messages of the protocol.
//
// Frame: version (1), format (1 plain, 2 ciphered), signed 32-bit body length N (0 to
// TailleMaxTrame), body. A plain frame's body is the inner message compressed as one zlib
// stream. Inner message: version, 0, order id, addressee ident and kind, payload length L,
// payload. Integers little-endian.

#include <QByteArray>
#include <cstdint>

#include "communication/ProtocoleTrames.h"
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

// One zlib stream, deflate at the default level, in one call.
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
// The plain frame of an inner message (compressed body).
[[nodiscard]] QByteArray ConstruireTrameClaire(const QByteArray& aMessage);

// A message read from a frame: order id 0 and no payload for a keep-alive, and for a frame
// consumed and dropped (a ciphered frame that cannot be deciphered).
struct TypeMessageRecu {
  uint32_t OrdreId = 0;
  TypeInfosEchange Infos;
  QByteArray Parametre;
};

// Reads the inflated inner message; raises ETrameMalformee when it is shorter than its
// header or its payload length does not fit what it holds.
[[nodiscard]] TypeMessageRecu LireMessage(const QByteArray& aMessage);
// Inflates a plain frame's body (bounded by the header and the frame limit) and reads the
// message; raises ETrameMalformee.
[[nodiscard]] TypeMessageRecu LireCorpsClair(const char* aCorps, qsizetype aTaille);
// Reads a deciphered plain frame (its own 6-byte header, whose length must match what was
// deciphered, then the compressed body); raises ETrameMalformee.
[[nodiscard]] TypeMessageRecu LireTrameDechiffree(const QByteArray& aTrame);
