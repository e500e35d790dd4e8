/*
 * Packs an order into a compressed frame and unpacks it again. On the way out, ConstruireMessage
 * lays out header and payload, ConstruireTrameClaire compresses the result and ConstruireTrame
 * puts the frame header in front. On the way in, LireCorpsClair inflates under a limit and passes
 * the bytes to LireMessage, while LireTrameDechiffree first checks the frame length and then joins
 * the same path. The only shared state is a pair of zlib streams per thread, so threads do not
 * disturb each other.
 */
#include "communication/TramesReseau.h"

#include <zlib.h>

#include <QtEndian>
#include <algorithm>
#include <cstring>

#include "foundation/text/KrFormat.h"

namespace {

// One deflate and one inflate stream per thread, reset for each use: creating a stream
// allocates and clears a few hundred kilobytes, which would cost more than compressing a
// small frame.
class TFluxZlib {
 public:
  TFluxZlib() = default;
  // Copying is barred because zlib's internal state refers back to the z_stream it was initialised
  // with, and two owners would both end it.
  TFluxZlib(const TFluxZlib&) = delete;
  TFluxZlib& operator=(const TFluxZlib&) = delete;
  ~TFluxZlib() {
    if (FDeflate) deflateEnd(&FCompression);
    if (FInflate) inflateEnd(&FDecompression);
  }
  // The first call initialises the stream and later ones reset it, which also brings total_out
  // back to 0. The reference must be used up before the same thread asks again, since that call
  // resets it.
  z_stream& Compression() {
    if (!FDeflate) {
      if (deflateInit(&FCompression, Z_DEFAULT_COMPRESSION) != Z_OK)
        throw EOutOfMemory(QStringLiteral("zlib"));
      FDeflate = true;
    } else if (deflateReset(&FCompression) != Z_OK) {
      throw EOutOfMemory(QStringLiteral("zlib"));
    }
    return FCompression;
  }
  z_stream& Decompression() {
    if (!FInflate) {
      if (inflateInit(&FDecompression) != Z_OK) throw EOutOfMemory(QStringLiteral("zlib"));
      FInflate = true;
    } else if (inflateReset(&FDecompression) != Z_OK) {
      throw EOutOfMemory(QStringLiteral("zlib"));
    }
    return FDecompression;
  }

 private:
  z_stream FCompression{};
  z_stream FDecompression{};
  bool FDeflate = false;
  bool FInflate = false;
};

TFluxZlib& FluxZlib() {
  thread_local TFluxZlib flux;
  return flux;
}

}  // namespace

QByteArray CompresserZlib(const char* aDonnees, qsizetype aTaille) {
  z_stream& z = FluxZlib().Compression();
  // The bound is the worst case, a little above the input size for data that does not compress, so
  // one allocation is enough; total_out then gives the real length to cut to.
  const uLong borne = deflateBound(&z, static_cast<uLong>(aTaille));
  QByteArray sortie(static_cast<qsizetype>(borne), Qt::Uninitialized);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(aDonnees));
  z.avail_in = static_cast<uInt>(aTaille);
  z.next_out = reinterpret_cast<Bytef*>(sortie.data());
  z.avail_out = static_cast<uInt>(borne);
  const int r = deflate(&z, Z_FINISH);  // the bound guarantees it finishes in one call
  if (r != Z_STREAM_END) throw ETrameMalformee(LoadResString(TramesReseau_RS_DecompressionImpossible));
  sortie.truncate(static_cast<qsizetype>(z.total_out));
  return sortie;
}

bool DecompresserZlib(const char* aDonnees, qsizetype aTaille, qsizetype aLimite, QByteArray& aSortie) {
  aSortie.clear();
  z_stream& z = FluxZlib().Decompression();
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(aDonnees));
  z.avail_in = static_cast<uInt>(aTaille);
  // Grows with what really comes out, never beyond the limit plus one byte (which shows the excess).
  qsizetype capacite = std::min<qsizetype>(aLimite + 1, std::max<qsizetype>(4096, aTaille * 4));
  // With a large enough limit, 500 input bytes start with a 4096-byte buffer and 10,000 with
  // 40,000.
  aSortie.resize(capacite);
  qsizetype produit = 0;
  int r = Z_OK;
  for (;;) {
    if (produit == capacite) {
      if (capacite > aLimite) break;  // one byte past the limit: too large
      // For a limit of 100,000 a buffer of 40,000 grows to 80,000, then to 100,001. If that last
      // one fills up without the stream ending, the test above stops the loop.
      capacite = std::min<qsizetype>(aLimite + 1, capacite * 2);
      aSortie.resize(capacite);
    }
    // zlib counts the output room in 32 bits, so one pass offers at most 1 GiB.
    const qsizetype place = std::min<qsizetype>(capacite - produit, 1 << 30);
    z.next_out = reinterpret_cast<Bytef*>(aSortie.data() + produit);
    z.avail_out = static_cast<uInt>(place);
    r = inflate(&z, Z_NO_FLUSH);
    produit += place - static_cast<qsizetype>(z.avail_out);
    if (r == Z_STREAM_END) break;
    if (r == Z_MEM_ERROR) throw EOutOfMemory(QStringLiteral("zlib"));
    if (r != Z_OK && r != Z_BUF_ERROR) break;                // corrupt data
    // The same code with a full output buffer only means that more room is needed, and the loop
    // goes round to grow it.
    if (r == Z_BUF_ERROR && z.avail_out != 0) break;         // input exhausted: truncated stream
    if (r == Z_OK && z.avail_in == 0 && z.avail_out != 0) {  // all input used, no end yet
      r = Z_BUF_ERROR;
      break;
    }
  }
  // The size is tested again because a stream of exactly one byte more than the limit still fits
  // the buffer and ends normally.
  if (r != Z_STREAM_END || produit > aLimite || z.avail_in != 0) {
    aSortie.clear();
    return false;
  }
  aSortie.truncate(produit);
  return true;
}

QByteArray ConstruireMessage(uint8_t aVersion, uint32_t aOrdreId, const TypeInfosEchange& aInfos,
                             const void* aDonnees, uint32_t aTaille) {
  // Offsets: version 0, zero 1, order id 2, ident 6, kind 10, payload length 11, payload 15. A
  // 3-byte payload gives 18 bytes.
  QByteArray m(TailleEnteteMessage + static_cast<qsizetype>(aTaille), Qt::Uninitialized);
  auto* o = reinterpret_cast<uchar*>(m.data());
  o[0] = aVersion;
  o[1] = 0;
  qToLittleEndian<uint32_t>(aOrdreId, o + 2);
  qToLittleEndian<int32_t>(aInfos.IdentConnexion, o + 6);
  o[10] = aInfos.Genre;
  qToLittleEndian<uint32_t>(aTaille, o + 11);
  if (aTaille) std::memcpy(o + TailleEnteteMessage, aDonnees, aTaille);
  return m;
}

QByteArray ConstruireTrame(uint8_t aFormat, const QByteArray& aCorps) {
  // Tested before the size is narrowed to the signed 32-bit length field.
  if (static_cast<quint64>(aCorps.size()) > TailleMaxTrame)
    throw ETrameMalformee(LoadResString(TramesReseau_RS_TailleErronee));
  QByteArray t(TailleEnteteTrame + aCorps.size(), Qt::Uninitialized);
  auto* o = reinterpret_cast<uchar*>(t.data());
  o[0] = VersionTrame;
  o[1] = aFormat;
  qToLittleEndian<int32_t>(static_cast<int32_t>(aCorps.size()), o + 2);
  std::memcpy(o + TailleEnteteTrame, aCorps.constData(), static_cast<size_t>(aCorps.size()));
  return t;
}

QByteArray ConstruireTrameClaire(const QByteArray& aMessage) {
  return ConstruireTrame(FormatTrameClair, CompresserZlib(aMessage.constData(), aMessage.size()));
}

TypeMessageRecu LireMessage(const QByteArray& aMessage) {
  const qsizetype n = aMessage.size();
  const auto* o = reinterpret_cast<const uchar*>(aMessage.constData());
  // The length is read only when the whole header is there; otherwise 0 goes into the error text.
  // With 20 bytes held, 5 are left for the payload, so an announced 6 is refused.
  const uint32_t l = n >= TailleEnteteMessage ? qFromLittleEndian<uint32_t>(o + 11) : 0;
  if (n < TailleEnteteMessage || l > static_cast<quint64>(n - TailleEnteteMessage))
    throw ETrameMalformee(Format(LoadResString(TramesReseau_RS_MessageMalforme_DD),
                                 {static_cast<qlonglong>(n), static_cast<qlonglong>(l)}));
  TypeMessageRecu m;
  m.OrdreId = qFromLittleEndian<uint32_t>(o + 2);
  m.Infos.IdentConnexion = qFromLittleEndian<int32_t>(o + 6);
  m.Infos.Genre = static_cast<TypeGenreEchange>(o[10]);
  // Takes the announced length, not all that remains: 20 bytes announcing 3 give a 3-byte payload.
  m.Parametre = aMessage.mid(TailleEnteteMessage, l);
  return m;
}

TypeMessageRecu LireCorpsClair(const char* aCorps, qsizetype aTaille) {
  QByteArray message;
  if (!DecompresserZlib(aCorps, aTaille, TailleEnteteMessage + static_cast<qsizetype>(TailleMaxTrame),
                        message))
    throw ETrameMalformee(LoadResString(TramesReseau_RS_DecompressionImpossible));
  return LireMessage(message);
}

TypeMessageRecu LireTrameDechiffree(const QByteArray& aTrame) {
  const qsizetype n = aTrame.size();
  // A frame too short for its header yields -1, which the test below refuses. A 106-byte frame
  // must announce exactly 100.
  const int32_t annonce =
      n >= TailleEnteteTrame
          ? qFromLittleEndian<int32_t>(reinterpret_cast<const uchar*>(aTrame.constData()) + 2)
          : -1;
  if (n < TailleEnteteTrame || annonce < 0 || annonce != n - TailleEnteteTrame)
    throw ETrameMalformee(Format(LoadResString(TramesReseau_RS_TrameDechiffreeMalformee_DD),
                                 {static_cast<qlonglong>(n), annonce}));
  return LireCorpsClair(aTrame.constData() + TailleEnteteTrame, n - TailleEnteteTrame);
}
