#include "communication/frames/TramesReseau.h"

#include <libdeflate.h>
#include <zlib.h>

#include <QtEndian>
#include <algorithm>
#include <cstring>

#include "communication/endpoints/XiOrdreReseau.h"
#include "foundation/text/KrFormat.h"

namespace {

// One deflate and one inflate stream per thread, reset for each use: creating a stream
// allocates and clears a few hundred kilobytes, which would cost more than compressing a
// small frame. The deflate stream serves only inputs below SeuilCompressionLibdeflate, so its
// window and hash are sized for them (its reset clears the hash).
//
// Both are raw deflate streams: the zlib header and the Adler-32 trailer are written and
// checked here (EcrireEnteteZlib, TLecteurZlib), the checksum by libdeflate's vectorised
// Adler-32, where zlib's own, byte by byte, cost more than the rest of inflating a small frame.
class TFluxZlib {
 public:
  TFluxZlib() = default;
  TFluxZlib(const TFluxZlib&) = delete;
  TFluxZlib& operator=(const TFluxZlib&) = delete;
  ~TFluxZlib() {
    if (FDeflate) deflateEnd(&FCompression);
    if (FInflate) inflateEnd(&FDecompression);
  }
  z_stream& Compression() {
    if (!FDeflate) {
      if (deflateInit2(&FCompression, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -FenetreCompressionZlib, NiveauMemoireZlib,
                       Z_DEFAULT_STRATEGY) != Z_OK)
        throw EOutOfMemory(QStringLiteral("zlib"));
      FDeflate = true;
    } else if (deflateReset(&FCompression) != Z_OK) {
      throw EOutOfMemory(QStringLiteral("zlib"));
    }
    return FCompression;
  }
  z_stream& Decompression() {
    if (!FInflate) {
      if (inflateInit2(&FDecompression, -MAX_WBITS) != Z_OK) throw EOutOfMemory(QStringLiteral("zlib"));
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

// The thread's libdeflate compressor at level 6 (made at first use: it allocates about as much
// as a zlib stream).
class TCompresseurLibdeflate {
 public:
  TCompresseurLibdeflate() = default;
  TCompresseurLibdeflate(const TCompresseurLibdeflate&) = delete;
  TCompresseurLibdeflate& operator=(const TCompresseurLibdeflate&) = delete;
  ~TCompresseurLibdeflate() {
    if (FCompresseur) libdeflate_free_compressor(FCompresseur);
  }
  libdeflate_compressor* Compresseur() {
    if (!FCompresseur) {
      FCompresseur = libdeflate_alloc_compressor(6);
      if (!FCompresseur) throw EOutOfMemory(QStringLiteral("libdeflate"));
    }
    return FCompresseur;
  }

 private:
  libdeflate_compressor* FCompresseur = nullptr;
};

libdeflate_compressor* CompresseurLibdeflate() {
  thread_local TCompresseurLibdeflate compresseur;
  return compresseur.Compresseur();
}

// What zlib writes at level 0 (window 2^9) for an input below SeuilCompressionZlib in one call:
// its 2-byte header, one final stored block (type byte, length and its complement), the input,
// and its Adler-32 checksum, high byte first; written here without a stream to reset.
constexpr qsizetype EnteteFluxStocke = 2 + 5, FinFluxStocke = 4;
static_assert(SeuilCompressionZlib <= 0xFFFF);  // one stored block

// The stream's header and block header before `aTaille` bytes that lie (or will lie) at
// o + EnteteFluxStocke.
void EcrireEnteteFluxStocke(qsizetype aTaille, uchar* o) {
  const auto n = static_cast<uint16_t>(aTaille);
  o[0] = 0x18;  // deflate, window 2^9
  o[1] = 0x19;  // level "fastest", check bits of the two bytes
  o[2] = 0x01;  // final block, stored
  qToLittleEndian<uint16_t>(n, o + 3);
  qToLittleEndian<uint16_t>(static_cast<uint16_t>(~n), o + 5);
}

// The checksum after the `aTaille` bytes stored at o + EnteteFluxStocke.
void EcrireFinFluxStocke(qsizetype aTaille, uchar* o) {
  qToBigEndian<uint32_t>(libdeflate_adler32(1, o + EnteteFluxStocke, static_cast<size_t>(aTaille)),
                         o + EnteteFluxStocke + aTaille);
}

void EcrireFluxStocke(const char* aDonnees, qsizetype aTaille, qsizetype aPrefixe, QByteArray& aSortie) {
  aSortie.resize(aPrefixe + EnteteFluxStocke + aTaille + FinFluxStocke);
  auto* o = reinterpret_cast<uchar*>(aSortie.data() + aPrefixe);
  EcrireEnteteFluxStocke(aTaille, o);
  if (aTaille) std::memcpy(o + EnteteFluxStocke, aDonnees, static_cast<size_t>(aTaille));
  EcrireFinFluxStocke(aTaille, o);
}

// The 2-byte header zlib writes for a stream of that window (2^aFenetre bytes) at level 6:
// method 8 and the window, the level's flags, and check bits making the pair a multiple of 31.
void EcrireEnteteZlib(int aFenetre, uchar* aSortie) {
  const unsigned cmf = Z_DEFLATED | static_cast<unsigned>(aFenetre - 8) << 4;
  unsigned entete = cmf << 8 | 2u << 6;  // level 6: zlib's "default" flags
  entete += 31 - entete % 31;
  qToBigEndian<uint16_t>(static_cast<uint16_t>(entete), aSortie);
}

// Compresses into `aSortie` after `aPrefixe` bytes left for the caller (a frame header), and
// sizes it to what was written.
void CompresserApres(const char* aDonnees, qsizetype aTaille, qsizetype aPrefixe, QByteArray& aSortie) {
  if (aTaille >= SeuilCompressionLibdeflate) {
    libdeflate_compressor* c = CompresseurLibdeflate();
    const size_t borne = libdeflate_zlib_compress_bound(c, static_cast<size_t>(aTaille));
    aSortie.resize(aPrefixe + static_cast<qsizetype>(borne));
    const size_t n = libdeflate_zlib_compress(c, aDonnees, static_cast<size_t>(aTaille), aSortie.data() + aPrefixe, borne);
    if (n == 0) throw ETrameMalformee(LoadResString(TramesReseau_RS_DecompressionImpossible));  // within the bound: never
    aSortie.truncate(aPrefixe + static_cast<qsizetype>(n));
    return;
  }
  if (aTaille < SeuilCompressionZlib) {
    EcrireFluxStocke(aDonnees, aTaille, aPrefixe, aSortie);
    return;
  }
  // The raw stream between the header and the checksum zlib would write around it.
  z_stream& z = FluxZlib().Compression();
  constexpr qsizetype Entete = 2, Fin = 4;
  const uLong borne = deflateBound(&z, static_cast<uLong>(aTaille));
  aSortie.resize(aPrefixe + Entete + static_cast<qsizetype>(borne) + Fin);
  auto* o = reinterpret_cast<uchar*>(aSortie.data() + aPrefixe);
  EcrireEnteteZlib(FenetreCompressionZlib, o);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(aDonnees));
  z.avail_in = static_cast<uInt>(aTaille);
  z.next_out = o + Entete;
  z.avail_out = static_cast<uInt>(borne);
  const int r = deflate(&z, Z_FINISH);  // the bound guarantees it finishes in one call
  if (r != Z_STREAM_END) throw ETrameMalformee(LoadResString(TramesReseau_RS_DecompressionImpossible));
  const auto n = static_cast<qsizetype>(z.total_out);
  qToBigEndian<uint32_t>(libdeflate_adler32(1, aDonnees, static_cast<size_t>(aTaille)), o + Entete + n);
  aSortie.truncate(aPrefixe + Entete + n + Fin);
}

// The thread's block for the payloads it inflates, handed on shared: a payload nobody kept
// leaves the block to the next frame, which then inflates without an allocation; a payload
// still held (a handler kept it, or a nested decoding runs while the outer message lives)
// keeps its bytes, and the next frame takes a new block. Blocks above the ceiling are not kept.
QByteArray& BlocParametres(qsizetype aCapacite) {
  constexpr qsizetype PlafondConserve = 4 * 1024 * 1024;
  thread_local QByteArray bloc;
  if (!bloc.isDetached() || bloc.capacity() < aCapacite || bloc.capacity() > std::max(aCapacite, PlafondConserve))
    bloc = QByteArray(aCapacite, Qt::Uninitialized);
  else
    bloc.resize(aCapacite);
  return bloc;
}

[[noreturn]] void DecompressionImpossible() {
  throw ETrameMalformee(LoadResString(TramesReseau_RS_DecompressionImpossible));
}

// One zlib stream read in steps: its header and checksum checked here as zlib checks them
// (method 8, a window of at most 2^15, check bits, no preset dictionary; the Adler-32 of all it
// inflates). A body that is one final stored block whole, checksum included (what a writer
// sends below SeuilCompressionZlib), is copied as it stands, its lengths checked as zlib checks
// them (the length and its complement; the block header's five padding bits are not looked
// at); any other deflate data goes through the thread's inflate stream (no other use of it may
// come between the steps).
class TLecteurZlib {
 public:
  TLecteurZlib(const char* aDonnees, qsizetype aTaille) {
    const auto* d = reinterpret_cast<const uchar*>(aDonnees);
    // A frame body: at most TailleMaxTrame.
    if (aTaille < 2 || (d[0] * 256u + d[1]) % 31 != 0 || (d[0] & 0x0F) != Z_DEFLATED || (d[0] >> 4) + 8 > MAX_WBITS ||
        (d[1] & 0x20) != 0)
      DecompressionImpossible();
    const uchar* deflate = d + 2;
    const qsizetype reste = aTaille - 2;
    constexpr qsizetype EnteteStocke = 5, Somme = 4;
    if (reste >= EnteteStocke && (deflate[0] & 0x07) == 0x01) {  // final block, stored
      const uint16_t longueur = qFromLittleEndian<uint16_t>(deflate + 1);
      if (static_cast<uint16_t>(~qFromLittleEndian<uint16_t>(deflate + 3)) == longueur &&
          reste - EnteteStocke >= longueur + Somme) {
        FStocke = deflate + EnteteStocke;
        FStockeRestant = longueur;
        FApres = reste - EnteteStocke - longueur;
        return;
      }
    }
    FZ = &FluxZlib().Decompression();
    FZ->next_in = const_cast<Bytef*>(deflate);
    FZ->avail_in = static_cast<uInt>(reste);
  }
  TLecteurZlib(const TLecteurZlib&) = delete;
  TLecteurZlib& operator=(const TLecteurZlib&) = delete;

  // Inflates up to `aTaille` bytes into `aSortie`; fewer only when the stream ended. Raises
  // ETrameMalformee on damaged data, a wrong checksum or a stream cut short.
  qsizetype Lire(void* aSortie, qsizetype aTaille) {
    if (!FZ) return LireStocke(aSortie, aTaille);
    qsizetype produit = 0;
    while (produit < aTaille && !FFini) {
      const qsizetype place = std::min<qsizetype>(aTaille - produit, 1 << 30);
      auto* sortie = static_cast<Bytef*>(aSortie) + produit;
      FZ->next_out = sortie;
      FZ->avail_out = static_cast<uInt>(place);
      const int r = inflate(FZ, Z_NO_FLUSH);
      const qsizetype n = place - static_cast<qsizetype>(FZ->avail_out);
      FSomme = libdeflate_adler32(FSomme, sortie, static_cast<size_t>(n));
      produit += n;
      if (r == Z_STREAM_END) {
        LireSomme(FZ->next_in, FZ->avail_in);
        FZ->next_in += 4;
        FZ->avail_in -= 4;
        FFini = true;
      } else if (r == Z_MEM_ERROR) {
        throw EOutOfMemory(QStringLiteral("zlib"));
      } else if (r != Z_OK || (FZ->avail_out != 0 && FZ->avail_in == 0)) {
        DecompressionImpossible();  // damaged, or every byte used without the stream's end
      }
    }
    return produit;
  }
  [[nodiscard]] bool Fini() const { return FFini; }
  // Reads the stream to its end, which may produce at most `aSurplusMax` more bytes (thrown
  // away), and must leave no byte after it.
  void Terminer(qsizetype aSurplusMax) {
    qsizetype surplus = 0;
    char tampon[16384];
    while (!FFini && surplus <= aSurplusMax) surplus += Lire(tampon, sizeof tampon);
    if (surplus > aSurplusMax || (FZ ? FZ->avail_in != 0 : FApres != 0)) DecompressionImpossible();
  }

 private:
  // The stored block's bytes, as inflate gives them: up to `aTaille`, the stream's end (and
  // its checksum) reached in the call that gives the last one.
  qsizetype LireStocke(void* aSortie, qsizetype aTaille) {
    if (aTaille <= 0 || FFini) return 0;
    const qsizetype n = std::min(aTaille, FStockeRestant);
    if (n > 0) {
      std::memcpy(aSortie, FStocke, static_cast<size_t>(n));
      FSomme = libdeflate_adler32(FSomme, aSortie, static_cast<size_t>(n));  // as inflated: aligned
      FStocke += n;
      FStockeRestant -= n;
    }
    if (FStockeRestant == 0) {
      LireSomme(FStocke, static_cast<qsizetype>(FApres));
      FApres -= 4;
      FFini = true;
    }
    return n;
  }
  // The checksum after the deflate data, high byte first: all of it there, and that of what
  // was inflated.
  void LireSomme(const uchar* aOctets, qsizetype aDisponibles) const {
    if (aDisponibles < 4 || qFromBigEndian<uint32_t>(aOctets) != FSomme) DecompressionImpossible();
  }

  z_stream* FZ = nullptr;  // null while a stored block is copied
  const uchar* FStocke = nullptr;  // the stored block's next byte
  qsizetype FStockeRestant = 0;  // its bytes still to give
  qsizetype FApres = 0;  // the bytes after the block, then after the checksum
  uint32_t FSomme = 1;  // Adler-32 of the bytes inflated so far
  bool FFini = false;
};

// The largest payload the receiver inflates for an order.
uint32_t TailleMaxParametre(const TXiOrdreReseau* aTable, uint32_t aOrdreId) {
  if (!aTable) return TailleMaxTrame;
  if (aOrdreId == 0) return 0;
  const TypeOrdreReseau* ordre = aTable->ChercherOrdre(aOrdreId);
  return ordre ? ordre->TailleMax : 0;
}

[[noreturn]] void MessageMalforme(qsizetype aInflate, uint32_t aAnnonce) {
  throw ETrameMalformee(Format(LoadResString(TramesReseau_RS_MessageMalforme_DD),
                               {static_cast<qlonglong>(aInflate), static_cast<qlonglong>(aAnnonce)}));
}

}  // namespace

QByteArray CompresserZlib(const char* aDonnees, qsizetype aTaille) {
  QByteArray sortie;
  CompresserApres(aDonnees, aTaille, 0, sortie);
  return sortie;
}

bool DecompresserZlib(const char* aDonnees, qsizetype aTaille, qsizetype aLimite, QByteArray& aSortie) {
  aSortie.clear();
  try {
    TLecteurZlib lecteur(aDonnees, aTaille);
    // Grows with what really comes out, never beyond the limit plus one byte (which shows the excess).
    qsizetype capacite = std::min<qsizetype>(aLimite + 1, std::max<qsizetype>(4096, aTaille * 4));
    aSortie.resize(capacite);
    qsizetype produit = 0;
    for (;;) {
      produit += lecteur.Lire(aSortie.data() + produit, capacite - produit);
      if (lecteur.Fini() || capacite > aLimite) break;  // at its end, or one byte past the limit
      capacite = std::min<qsizetype>(aLimite + 1, capacite * 2);
      aSortie.resize(capacite);
    }
    if (!lecteur.Fini() || produit > aLimite) {
      aSortie.clear();
      return false;
    }
    lecteur.Terminer(0);  // nothing after the stream
    aSortie.truncate(produit);
    return true;
  } catch (const ETrameMalformee&) {
    aSortie.clear();
    return false;
  }
}

namespace {

// The message's header and its payload's two pieces, one after the other from `o`.
void EcrireMessage(uint8_t aVersion, uint32_t aOrdreId, const TypeInfosEchange& aInfos, const void* aEntete,
                   uint32_t aTailleEntete, const void* aDonnees, uint32_t aTailleDonnees, uchar* o) {
  o[0] = aVersion;
  o[1] = 0;
  qToLittleEndian<uint32_t>(aOrdreId, o + 2);
  qToLittleEndian<int32_t>(aInfos.IdentConnexion, o + 6);
  o[10] = aInfos.Genre;
  qToLittleEndian<uint32_t>(aTailleEntete + aTailleDonnees, o + 11);
  if (aTailleEntete) std::memcpy(o + TailleEnteteMessage, aEntete, aTailleEntete);
  if (aTailleDonnees) std::memcpy(o + TailleEnteteMessage + aTailleEntete, aDonnees, aTailleDonnees);
}

// The payload of two pieces within what a frame may carry.
qsizetype TailleMessage(uint32_t aTailleEntete, uint32_t aTailleDonnees) {
  const quint64 charge = quint64{aTailleEntete} + aTailleDonnees;
  if (charge > TailleMaxTrame) throw ETrameMalformee(LoadResString(TramesReseau_RS_TailleErronee));
  return TailleEnteteMessage + static_cast<qsizetype>(charge);
}

}  // namespace

QByteArray ConstruireMessage(uint8_t aVersion, uint32_t aOrdreId, const TypeInfosEchange& aInfos,
                             const void* aDonnees, uint32_t aTaille) {
  QByteArray m(TailleEnteteMessage + static_cast<qsizetype>(aTaille), Qt::Uninitialized);
  EcrireMessage(aVersion, aOrdreId, aInfos, nullptr, 0, aDonnees, aTaille, reinterpret_cast<uchar*>(m.data()));
  return m;
}

QByteArray ConstruireTrameClaireMessage(uint8_t aVersion, uint32_t aOrdreId, const TypeInfosEchange& aInfos,
                                        const void* aEntete, uint32_t aTailleEntete, const void* aDonnees,
                                        uint32_t aTailleDonnees) {
  const qsizetype taille = TailleMessage(aTailleEntete, aTailleDonnees);
  if (taille >= SeuilCompressionZlib) {
    QByteArray message(taille, Qt::Uninitialized);
    EcrireMessage(aVersion, aOrdreId, aInfos, aEntete, aTailleEntete, aDonnees, aTailleDonnees,
                  reinterpret_cast<uchar*>(message.data()));
    return ConstruireTrameClaire(message);
  }
  // Stored: the message is written where the stored block holds it.
  QByteArray t(TailleEnteteTrame + EnteteFluxStocke + taille + FinFluxStocke, Qt::Uninitialized);
  auto* o = reinterpret_cast<uchar*>(t.data() + TailleEnteteTrame);
  EcrireEnteteFluxStocke(taille, o);
  EcrireMessage(aVersion, aOrdreId, aInfos, aEntete, aTailleEntete, aDonnees, aTailleDonnees, o + EnteteFluxStocke);
  EcrireFinFluxStocke(taille, o);
  EcrireEnteteTrame(FormatTrameClair, t);
  return t;
}

void EcrireEnteteTrame(uint8_t aFormat, QByteArray& aTrame) {
  const qsizetype corps = aTrame.size() - TailleEnteteTrame;
  if (corps < 0 || static_cast<quint64>(corps) > TailleMaxTrame)
    throw ETrameMalformee(LoadResString(TramesReseau_RS_TailleErronee));
  auto* o = reinterpret_cast<uchar*>(aTrame.data());
  o[0] = VersionTrame;
  o[1] = aFormat;
  qToLittleEndian<int32_t>(static_cast<int32_t>(corps), o + 2);
}

QByteArray ConstruireTrame(uint8_t aFormat, const QByteArray& aCorps) {
  if (static_cast<quint64>(aCorps.size()) > TailleMaxTrame)
    throw ETrameMalformee(LoadResString(TramesReseau_RS_TailleErronee));
  QByteArray t(TailleEnteteTrame + aCorps.size(), Qt::Uninitialized);
  std::memcpy(t.data() + TailleEnteteTrame, aCorps.constData(), static_cast<size_t>(aCorps.size()));
  EcrireEnteteTrame(aFormat, t);
  return t;
}

QByteArray ConstruireTrameClaire(const QByteArray& aMessage) {
  QByteArray t;  // compressed behind the room for its header
  CompresserApres(aMessage.constData(), aMessage.size(), TailleEnteteTrame, t);
  EcrireEnteteTrame(FormatTrameClair, t);
  return t;
}

TypeMessageRecu LireCorpsClair(const char* aCorps, qsizetype aTaille, const TXiOrdreReseau* aTable) {
  TLecteurZlib lecteur(aCorps, aTaille);
  uchar entete[TailleEnteteMessage];
  const qsizetype lus = lecteur.Lire(entete, TailleEnteteMessage);
  if (lus < TailleEnteteMessage) {
    lecteur.Terminer(0);
    MessageMalforme(lus, 0);
  }
  TypeMessageRecu m;
  m.OrdreId = qFromLittleEndian<uint32_t>(entete + 2);
  m.Infos.IdentConnexion = qFromLittleEndian<int32_t>(entete + 6);
  m.Infos.Genre = static_cast<TypeGenreEchange>(entete[10]);
  m.TailleParametre = qFromLittleEndian<uint32_t>(entete + 11);
  const uint32_t maximum = TailleMaxParametre(aTable, m.OrdreId);
  const qsizetype l = m.TailleParametre;
  if (l > maximum) return m;  // left in the stream: too long for its order
  if (l == 0) {
    lecteur.Terminer(maximum);
    return m;
  }
  // Grows with what really comes out: the announced length is the peer's word.
  qsizetype capacite = std::min<qsizetype>(l, std::max<qsizetype>(4096, aTaille * 8));
  QByteArray& parametre = BlocParametres(capacite);
  qsizetype produit = 0;
  while (produit < l) {
    if (produit == capacite) {
      capacite = std::min<qsizetype>(l, capacite * 2);
      parametre.resize(capacite);
    }
    produit += lecteur.Lire(parametre.data() + produit, capacite - produit);
    if (lecteur.Fini()) break;
  }
  if (produit < l) {
    lecteur.Terminer(0);
    MessageMalforme(TailleEnteteMessage + produit, m.TailleParametre);
  }
  lecteur.Terminer(maximum - l);
  m.Parametre = parametre;  // shared with the thread's block
  return m;
}

TypeMessageRecu LireTrameDechiffree(const char* aTrame, qsizetype aTaille, const TXiOrdreReseau* aTable) {
  const qsizetype n = aTaille;
  const int32_t annonce =
      n >= TailleEnteteTrame ? qFromLittleEndian<int32_t>(reinterpret_cast<const uchar*>(aTrame) + 2) : -1;
  if (n < TailleEnteteTrame || annonce < 0 || annonce != n - TailleEnteteTrame)
    throw ETrameMalformee(Format(LoadResString(TramesReseau_RS_TrameDechiffreeMalformee_DD),
                                 {static_cast<qlonglong>(n), annonce}));
  return LireCorpsClair(aTrame + TailleEnteteTrame, n - TailleEnteteTrame, aTable);
}

TypeMessageRecu LireTrameDechiffree(const QByteArray& aTrame, const TXiOrdreReseau* aTable) {
  return LireTrameDechiffree(aTrame.constData(), aTrame.size(), aTable);
}
