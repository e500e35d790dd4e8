/*
 * Turns values into an untagged little-endian byte sequence and back, over a QIODevice or directly
 * in memory. Fixed-size values go through EcrireBuffer and LireBuffer, except that unframed values
 * in memory may take a shortcut; strings and streams carry a 4-byte count and bypass that pair.
 * Since nothing in the bytes names a type, reads must follow the order of the writes.
 * TBinaryFormatterWithSize overrides the pair to put a size before each value, and redirects
 * GetFlux to pooled buffers while blocks are open, so every Debut call needs its matching Fin
 * call. Transfers return a byte count, or -1 on failure.
 */
#include "objectmodel/serialisation/BinaryFormatter.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/text/KrFormat.h"

namespace {
// Chunk size of the stream copies. EcrireFlux and LireFlux each hold one array of this size on the
// stack, so raising it costs stack space, not heap.
constexpr qint64 TailleCopie = 64 * 1024;

// --- x87 80-bit extended precision ---

std::array<uint8_t, 10> EtenduVersOctets(TExtended v) {
  // The sign is taken by signbit and not by a comparison, so that -0.0 keeps its sign; both zeros
  // leave the exponent and mantissa at 0.
  const bool negatif = std::signbit(v);
  uint16_t exposant = 0;
  uint64_t mantisse = 0;
  if (std::isnan(v)) {
    exposant = 0x7FFF;
    mantisse = 0xC000000000000000ull;
  } else if (std::isinf(v)) {
    exposant = 0x7FFF;
    mantisse = 0x8000000000000000ull;
  } else if (v != 0) {
    int e = 0;
    const TExtended m = std::frexp(std::fabs(v), &e);  // |v| = m * 2^e, m in [0.5, 1)
    // frexp's m lies in [0.5, 1) while the format counts from a leading 1, hence the e - 1 before
    // the bias of 16383 is added.
    const int biaise = e - 1 + 16383;
    // An exponent too large for the 15-bit field is written as infinity with the value's sign.
    if (biaise >= 0x7FFF) {
      exposant = 0x7FFF;
      mantisse = 0x8000000000000000ull;
    } else if (biaise <= 0) {  // denormal: |v| = mantisse * 2^(-16382 - 63)
      mantisse = static_cast<uint64_t>(std::ldexp(std::fabs(v), 16382 + 63));
    } else {
      exposant = static_cast<uint16_t>(biaise);
      // Scaling m by 2^64 puts its leading bit in bit 63, the explicit integer bit that this
      // format stores.
      mantisse = static_cast<uint64_t>(std::ldexp(m, 64));
    }
  }
  std::array<uint8_t, 10> b{};
  for (int i = 0; i < 8; ++i) b[static_cast<size_t>(i)] = static_cast<uint8_t>(mantisse >> (8 * i));
  const uint16_t se = static_cast<uint16_t>(exposant | (negatif ? 0x8000 : 0));
  b[8] = static_cast<uint8_t>(se);
  b[9] = static_cast<uint8_t>(se >> 8);
  return b;
}

// Inverse of EtenduVersOctets. The mantissa is read as a 64-bit integer, so its weight is
// 2^(exponent - 16383 - 63): for 1.0 that is 2^63 * 2^-63.
TExtended OctetsVersEtendu(const std::array<uint8_t, 10>& b) {
  uint64_t mantisse = 0;
  for (int i = 7; i >= 0; --i) mantisse = (mantisse << 8) | b[static_cast<size_t>(i)];
  const uint16_t se = static_cast<uint16_t>(b[8] | (b[9] << 8));
  const bool negatif = (se & 0x8000) != 0;
  const int exposant = se & 0x7FFF;
  TExtended v;
  if (exposant == 0x7FFF) {
    // The shift drops the explicit integer bit; only a zero fraction below it means infinity, and
    // anything else is read as a quiet NaN.
    v = (mantisse << 1) == 0 ? std::numeric_limits<TExtended>::infinity()
                             : std::numeric_limits<TExtended>::quiet_NaN();
  } else {
    // A stored exponent of 0 has the same scale as 1, which matches the 2^(-16382 - 63) unit used
    // when a denormal is written.
    v = std::ldexp(static_cast<TExtended>(mantisse), (exposant == 0 ? 1 : exposant) - 16383 - 63);
  }
  return negatif ? -v : v;
}

int TailleOrdinal(TOrdType t) {
  switch (t) {
    case TOrdType::otSByte:
    case TOrdType::otUByte:
      return 1;
    case TOrdType::otSWord:
    case TOrdType::otUWord:
      return 2;
    default:
      return 4;
  }
}

// Bits outside Min..Max in the first and last bytes of a set value.
bool BitsHorsBornes(const uint8_t* octets, PTypeInfo element) {
  const int n = element->TailleEnsemble();
  const int bas = static_cast<int>(element->Min % 8);
  const int haut = static_cast<int>(element->Max % 8);
  const uint8_t masqueBas = static_cast<uint8_t>((1u << bas) - 1);
  const uint8_t masqueHaut = static_cast<uint8_t>(~((2u << haut) - 1));
  return (octets[0] & masqueBas) != 0 || (octets[n - 1] & masqueHaut) != 0;
}

// Sets hold the ordinals 0..255 at most: 1 to 32 bytes.
bool TailleEnsembleValide(PTypeInfo element) {
  return element->Min >= 0 && element->Min <= element->Max && element->Max <= 255;
}

// Encodings in which a text of ASCII characters is those very bytes, both ways.
bool EncodageSurAscii(QStringConverter::Encoding e) {
  return e == QStringConverter::Utf8 || e == QStringConverter::Latin1;
}

// A class name as it lies in a stream (its count, then its bytes), when it is short and ASCII:
// the key under which a thread keeps the meta-information found for it.
struct TNomMetaInfoLu {
  // Longer names are not refused: Lire returns false and LireMetaInfo takes the general path.
  static constexpr int Capacite = 64;
  int Longueur = 0;
  std::array<char, Capacite> Octets{};

  [[nodiscard]] bool operator==(const TNomMetaInfoLu& aAutre) const {
    // Only the first Longueur bytes count; what follows them in the array has no meaning and must
    // stay out of both the comparison and the hash.
    return Longueur == aAutre.Longueur && std::memcmp(Octets.data(), aAutre.Octets.data(), Longueur) == 0;
  }
  [[nodiscard]] size_t Empreinte() const { return EmpreinteOctets(Octets.data(), static_cast<size_t>(Longueur)); }
  // The name at the start of `octets`, or false when it is not there whole, short and ASCII.
  [[nodiscard]] bool Lire(QByteArrayView octets) {
    const QByteArrayView nom = TexteAsciiEnTete(octets);
    if (nom.isEmpty() || nom.size() > Capacite) return false;
    Longueur = static_cast<int>(nom.size());
    std::memcpy(Octets.data(), nom.data(), static_cast<size_t>(Longueur));
    return true;
  }
};

}  // namespace

QByteArrayView TexteAsciiEnTete(QByteArrayView octets) {
  if (octets.size() < 4) return {};
  const auto* p = reinterpret_cast<const uint8_t*>(octets.data());
  // The top byte is widened to unsigned before its shift, since shifting a value of 80 or more by
  // 24 would not fit an int. A count with its top bit set comes out negative and is rejected by
  // the next test.
  const int32_t compte = static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
  if (compte <= 0 || compte > octets.size() - 4) return {};
  if (!std::all_of(p + 4, p + 4 + compte, [](uint8_t c) { return c < 0x80; })) return {};
  return octets.sliced(4, compte);
}

namespace {

// Sum of parts where any -1 makes the whole -1.
void Cumuler(int& total, int r) {
  // Once the total is -1 it stays so, which lets the array loops carry on through the remaining
  // elements and still report the failure at the end.
  if (total == -1 || r == -1)
    total = -1;
  else
    total += r;
}
}  // namespace

TBinaryFormatter::TBinaryFormatter(QStringConverter::Encoding encodage, IInterface* conteneur,
                                   bool possedeFlux, QIODevice* flux, bool leverExceptions)
    : TCustomFormatter(encodage, conteneur, possedeFlux, flux, leverExceptions) {}

TBinaryFormatter::TBinaryFormatter(QIODevice* flux)
    : TCustomFormatter(QStringConverter::Utf8, nullptr, false, flux, true) {}

TBinaryFormatter::TBinaryFormatter(QByteArrayView octets, bool leverExceptions,
                                   QStringConverter::Encoding encodage)
    : TCustomFormatter(encodage, octets, leverExceptions) {}

TBinaryFormatter::TBinaryFormatter(QByteArray* sortie, bool leverExceptions, QStringConverter::Encoding encodage)
    : TCustomFormatter(encodage, sortie, leverExceptions) {}

// --- raw transfer ---

bool TBinaryFormatter::Deposer(const char* donnees, qint64 n) {
  return EnMemoire() ? EcrireMemoire(donnees, n) : GetFlux()->write(donnees, n) == n;
}

// A short stream moves what it has, as QIODevice::read does: the position ends at its end.
bool TBinaryFormatter::Prendre(char* donnees, qint64 n) {
  return (EnMemoire() ? LireMemoire(donnees, n) : GetFlux()->read(donnees, n)) == n;
}

int TBinaryFormatter::EcrireBrut(const void* adresse, int n) {
  // An empty or negative length succeeds with 0 and touches neither memory nor stream, so 0 is not
  // a failure; callers test for -1.
  if (n <= 0) return 0;
  if (Deposer(static_cast<const char*>(adresse), n)) return n;
  return Echec(ErreurEcriture());
}

int TBinaryFormatter::LireBrut(void* adresse, int n) {
  if (n <= 0) return 0;
  if (Prendre(static_cast<char*>(adresse), n)) return n;
  return Echec(ErreurLecture());
}

template <class T>
int TBinaryFormatter::EcrireLE(T v) {
  // Unsigned types keep the shifts free of sign extension. Bytes are taken by value, not by
  // address, so the order does not depend on the host: 0x1234 gives 34 12.
  static_assert(std::is_unsigned_v<T>);
  std::array<uint8_t, sizeof(T)> b;
  for (size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
  // The shortcut is allowed only when no descendant frames its values; otherwise the virtual
  // EcrireBuffer must run so that its size prefix is written.
  if (ValeursEnMemoireDirecte())
    return EcrireMemoire(b.data(), sizeof(T)) ? static_cast<int>(sizeof(T)) : Echec(ErreurEcriture());
  return EcrireBuffer(b.data(), sizeof(T));
}

template <class T>
int TBinaryFormatter::LireLE(T& v) {
  static_assert(std::is_unsigned_v<T>);
  std::array<uint8_t, sizeof(T)> b{};
  const int r = ValeursEnMemoireDirecte()
                    ? (LireMemoire(b.data(), sizeof(T)) == sizeof(T) ? static_cast<int>(sizeof(T)) : Echec(ErreurLecture()))
                    : LireBuffer(b.data(), sizeof(T));
  // The destination is assigned only after a full read, so a caller's variable keeps its value
  // when the read returns -1.
  if (r == -1) return -1;
  T lu = 0;
  // Starts at the last byte, the most significant one; the test decrements i, so the body sees
  // sizeof(T) - 1 down to 0 without the unsigned index wrapping.
  for (size_t i = sizeof(T); i-- > 0;) lu = static_cast<T>((lu << 8) | b[i]);
  v = lu;
  return r;
}

// --- simple types ---

int TBinaryFormatter::EcrireBool(bool v) { return EcrireLE<uint8_t>(v ? 1 : 0); }
int TBinaryFormatter::LireBool(bool& v) {
  uint8_t o = 0;
  const int r = LireLE(o);
  // Any non-zero byte reads as true, although EcrireBool writes only 0 or 1.
  if (r != -1) v = o != 0;
  return r;
}
int TBinaryFormatter::EcrireChar(QChar v) { return EcrireLE<uint16_t>(v.unicode()); }
int TBinaryFormatter::LireChar(QChar& v) {
  uint16_t u = 0;
  const int r = LireLE(u);
  if (r != -1) v = QChar(u);
  return r;
}

namespace {
// Reads the unsigned form U of a value of type T and converts it on success.
template <class T, class U, class F>
int LireConverti(F&& lire, T& v) {
  U u{};
  const int r = lire(u);
  // The bits are reinterpreted, not converted numerically: FF becomes -1 for an int8_t, and a
  // float comes back from the exact pattern its writer stored.
  if (r != -1) v = std::bit_cast<T>(u);
  return r;
}
}  // namespace

int TBinaryFormatter::EcrireShortInt(int8_t v) { return EcrireLE(std::bit_cast<uint8_t>(v)); }
int TBinaryFormatter::LireShortInt(int8_t& v) {
  return LireConverti<int8_t, uint8_t>([this](uint8_t& u) { return LireLE(u); }, v);
}
int TBinaryFormatter::EcrireSmallInt(int16_t v) { return EcrireLE(std::bit_cast<uint16_t>(v)); }
int TBinaryFormatter::LireSmallInt(int16_t& v) {
  return LireConverti<int16_t, uint16_t>([this](uint16_t& u) { return LireLE(u); }, v);
}
int TBinaryFormatter::EcrireLongInt(int32_t v) { return EcrireLE(std::bit_cast<uint32_t>(v)); }
int TBinaryFormatter::LireLongInt(int32_t& v) {
  return LireConverti<int32_t, uint32_t>([this](uint32_t& u) { return LireLE(u); }, v);
}
int TBinaryFormatter::EcrireInt64(int64_t v) { return EcrireLE(std::bit_cast<uint64_t>(v)); }
int TBinaryFormatter::LireInt64(int64_t& v) {
  return LireConverti<int64_t, uint64_t>([this](uint64_t& u) { return LireLE(u); }, v);
}
int TBinaryFormatter::EcrireByte(uint8_t v) { return EcrireLE(v); }
int TBinaryFormatter::LireByte(uint8_t& v) { return LireLE(v); }
int TBinaryFormatter::EcrireWord(uint16_t v) { return EcrireLE(v); }
int TBinaryFormatter::LireWord(uint16_t& v) { return LireLE(v); }
int TBinaryFormatter::EcrireLongWord(uint32_t v) { return EcrireLE(v); }
int TBinaryFormatter::LireLongWord(uint32_t& v) { return LireLE(v); }
int TBinaryFormatter::EcrireSingle(float v) { return EcrireLE(std::bit_cast<uint32_t>(v)); }
int TBinaryFormatter::LireSingle(float& v) {
  return LireConverti<float, uint32_t>([this](uint32_t& u) { return LireLE(u); }, v);
}
int TBinaryFormatter::EcrireDouble(double v) { return EcrireLE(std::bit_cast<uint64_t>(v)); }
int TBinaryFormatter::LireDouble(double& v) {
  return LireConverti<double, uint64_t>([this](uint64_t& u) { return LireLE(u); }, v);
}

int TBinaryFormatter::EcrireExtended(TExtended v) {
  const auto b = EtenduVersOctets(v);
  // Goes through EcrireBuffer so that the framed variant adds its prefix: 10 bytes here, 14 there.
  return EcrireBuffer(b.data(), static_cast<int>(b.size()));
}

int TBinaryFormatter::LireExtended(TExtended& v) {
  std::array<uint8_t, 10> b{};
  const int r = LireBuffer(b.data(), static_cast<int>(b.size()));
  if (r != -1) v = OctetsVersEtendu(b);
  return r;
}

// --- strings and streams ---

int TBinaryFormatter::EcrireCorps(const char* donnees, qint64 taille, qint64 compteAnnonce) {
  if (compteAnnonce > std::numeric_limits<int32_t>::max())
    throw ErreurEcriture();  // the count could not hold it
  const uint32_t compte = static_cast<uint32_t>(compteAnnonce);
  std::array<uint8_t, 4> b;
  for (size_t i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(compte >> (8 * i));
  if (EnMemoire()) {
    // The count and the body appended at once.
    if (!EcrireMemoire(b.data(), 4, donnees, std::max<qint64>(taille, 0))) return Echec(ErreurEcriture());
    return static_cast<int>(4 + taille);
  }
  if (EcrireBrut(b.data(), 4) == -1) return -1;
  // The count is already in the stream at this point, so a failed body throws directly instead of
  // going through Echec.
  if (taille > 0 && !Deposer(donnees, taille)) throw ErreurEcriture();
  return static_cast<int>(4 + taille);
}

int TBinaryFormatter::LireTailleCorps(int32_t& taille) {
  std::array<uint8_t, 4> b{};
  const int lus = EnMemoire() ? (LireMemoire(b.data(), 4) == 4 ? 4 : Echec(ErreurLecture())) : LireBrut(b.data(), 4);
  if (lus == -1) return -1;
  taille = static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24));
  // A zero or negative count is an empty body, and is reported as 0 so that callers never have to
  // handle a negative length.
  if (taille <= 0) {
    taille = 0;
    return 4;
  }
  // Checked before anything is allocated: a count beyond the bytes present is a short stream.
  if (taille > OctetsRestants()) throw ErreurLecture();
  return 4;
}

// Tries the cheapest route first: ASCII straight into memory, then a hand encoding on the stack,
// then QStringEncoder on the stack or in a QByteArray. All of them produce the same layout, a
// count of encoded bytes followed by those bytes, so the reader need not know which was taken.
int TBinaryFormatter::EcrireString(const QString& v) {
  const QStringConverter::Encoding encodage = GetEncodage();
  // In memory, an ASCII text in UTF-8 or Latin-1 is narrowed straight into the array, after its
  // count (class names, most fields).
  if (EnMemoire() && EncodageSurAscii(encodage) && v.size() <= std::numeric_limits<int32_t>::max() - 4) {
    const QChar* u = v.constData();
    const qsizetype taille = v.size();
    if (std::all_of(u, u + taille, [](QChar c) { return c.unicode() < 0x80; })) {
      // The space is claimed only after the whole text has proved to be ASCII, because nothing
      // here would give it back.
      char* p = EtendreMemoire(4 + taille);
      if (!p) return Echec(ErreurEcriture());
      const auto compte = static_cast<uint32_t>(taille);
      for (size_t i = 0; i < 4; ++i) p[i] = static_cast<char>(compte >> (8 * i));
      for (qsizetype i = 0; i < taille; ++i) p[4 + i] = static_cast<char>(u[i].unicode());
      return static_cast<int>(4 + taille);
    }
  }
  // A short text is encoded on the stack, without a block of its own.
  char tampon[512];
  // ASCII in UTF-8 or Latin-1 is its own bytes (class names, most fields); below U+0100 a
  // character is one byte in Latin-1, below U+0800 two in UTF-8: no encoder.
  if (EncodageSurAscii(encodage) && v.size() <= static_cast<qsizetype>(sizeof tampon) / 2) {
    const bool utf8 = encodage == QStringConverter::Utf8;
    const QChar* u = v.constData();
    qsizetype i = 0, n = 0;
    for (; i < v.size(); ++i) {
      const char16_t c = u[i].unicode();
      if (c < 0x80) {
        tampon[n++] = static_cast<char>(c);
      } else if (c >= (utf8 ? 0x800 : 0x100)) {
        // The character needs the real encoder. What is already in the buffer is abandoned, since
        // the encoder below starts again from the beginning of the text.
        break;
      } else if (utf8) {
        // Two-byte UTF-8: U+00E9 gives C0 | 3 = C3, then 80 | 29 = A9.
        tampon[n++] = static_cast<char>(0xC0 | (c >> 6));
        tampon[n++] = static_cast<char>(0x80 | (c & 0x3F));
      } else {
        tampon[n++] = static_cast<char>(c);
      }
    }
    if (i == v.size()) return EcrireCorps(tampon, n, n);
  }
  QStringEncoder encodeur(encodage);
  // requiredSpace is an upper bound for the encoded size, so appendToBuffer, which does no bounds
  // check, cannot run past the array when this holds.
  if (encodeur.requiredSpace(v.size()) <= static_cast<qsizetype>(sizeof tampon)) {
    const qsizetype n = encodeur.appendToBuffer(tampon, v) - tampon;
    return EcrireCorps(tampon, n, n);
  }
  const QByteArray octets = encodeur.encode(v);
  return EcrireCorps(octets.constData(), octets.size(), octets.size());
}

int TBinaryFormatter::LireMetaInfo(IPtr<IMetaInfo>& metaInfo) {
  // What the text reading gives for these bytes: "NIL" is null, another name the
  // meta-information the registry found for it when it was last read (while its version holds).
  TNomMetaInfoLu nom;
  // The name is only looked at here, not consumed, so the inherited reading still finds it at the
  // current position.
  if (!EnMemoire() || !EncodageSurAscii(GetEncodage()) || !nom.Lire(MemoireRestante()))
    return TCustomFormatter::LireMetaInfo(metaInfo);
  const int lus = 4 + nom.Longueur;
  if (nom.Longueur == 3 && std::memcmp(nom.Octets.data(), "NIL", 3) == 0) {
    (void)PrendreMemoire(lus);
    metaInfo = nullptr;
    return lus;
  }
  // One cache per thread, shared by every formatter used on it, so lookups need no lock.
  thread_local TCacheMetaInfo<IMetaInfo, TNomMetaInfoLu> connues;
  const size_t empreinte = nom.Empreinte();
  // On a hit the bytes must still be consumed, or the next read would start on the name again.
  if (IMetaInfo* connue = connues.Chercher(nom, empreinte)) {
    (void)PrendreMemoire(lus);
    metaInfo = connue;
    return lus;
  }
  // Taken before the lookup, so that a registry change during the reading leaves the entry tagged
  // with the older version and not with one it was not found under.
  const uint64_t version = TSingletonMetaInfo::Version();
  const int r = TCustomFormatter::LireMetaInfo(metaInfo);
  // Kept only when the inherited reading consumed exactly the bytes of this key and found
  // something; nulls are not cached.
  if (r == lus && metaInfo) connues.Garder(nom, empreinte, metaInfo.get(), version);
  return r;
}

// Gets the body's bytes from one of three places, then decodes them by the first route that fits.
// `octets` may point into the formatter's memory, the stack or `bloc`, so it must not be used
// beyond this method.
int TBinaryFormatter::LireString(QString& v) {
  int32_t taille = 0;
  if (LireTailleCorps(taille) == -1) return -1;
  const QStringConverter::Encoding encodage = GetEncodage();
  // The body in place (in memory, its count checked against the bytes left), or a short text
  // (class names, most fields) read onto the stack, or a block of its own.
  constexpr int32_t TailleCourte = 256;
  char tampon[TailleCourte];
  QByteArray bloc;
  const char* octets = nullptr;
  if (EnMemoire()) {
    octets = PrendreMemoire(taille);
    if (!octets) throw ErreurLecture();
  } else if (taille <= TailleCourte) {
    if (taille > 0 && GetFlux()->read(tampon, taille) != taille) throw ErreurLecture();
    octets = tampon;
  } else {
    bloc = GetFlux()->read(taille);
    if (bloc.size() != taille) throw ErreurLecture();
    octets = bloc.constData();
  }
  // ASCII in UTF-8 or Latin-1 reads as itself, and so does every Latin-1 text; UTF-8 whose
  // other characters are two-byte sequences (a lead byte C2 to DF, a continuation byte: always
  // valid, never overlong) is decoded here: no decoder.
  if (encodage == QStringConverter::Latin1 ||
      (EncodageSurAscii(encodage) &&
       std::all_of(octets, octets + taille, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))) {
    v = QString::fromLatin1(octets, taille);
    return 4 + taille;
  }
  // Each unit produced uses up at least one byte, so a body of at most TailleCourte bytes cannot
  // overflow `unites`.
  if (encodage == QStringConverter::Utf8 && taille <= TailleCourte) {
    char16_t unites[TailleCourte];
    qsizetype n = 0;
    const auto* o = reinterpret_cast<const unsigned char*>(octets);
    int32_t i = 0;
    while (i < taille) {
      if (o[i] < 0x80) {
        unites[n++] = o[i++];
      } else if (o[i] >= 0xC2 && o[i] <= 0xDF && i + 1 < taille && (o[i + 1] & 0xC0) == 0x80) {
        // Joins the 5 low bits of the lead byte and the 6 of the continuation: C3 A9 gives 3 << 6
        // | 29 = U+00E9.
        unites[n++] = static_cast<char16_t>((o[i] & 0x1F) << 6 | (o[i + 1] & 0x3F));
        i += 2;
      } else {
        // A longer or malformed sequence ends the attempt; `v` has not been touched and the
        // decoder below takes the whole body again.
        break;
      }
    }
    if (i == taille) {
      v = QString(reinterpret_cast<const QChar*>(unites), n);
      return 4 + taille;
    }
  }
  QStringDecoder decodeur(encodage);  // invalid sequences become U+FFFD
  v = decodeur.decode(QByteArrayView(octets, taille));
  return 4 + taille;
}

int TBinaryFormatter::EcrireFlux(QIODevice* flux) {
  const qint64 taille = flux->size();
  if (taille > std::numeric_limits<int32_t>::max())
    throw ErreurEcriture();  // refused before anything is written
  // Only the count goes out here; the content follows in chunks, so the source is never loaded
  // whole.
  if (EcrireCorps(nullptr, 0, taille) == -1) return -1;
  if (taille > 0) {
    // The source is rewound, whatever its position was, because the announced size covers all of
    // it. It is left at its end.
    if (!flux->seek(0)) throw ErreurLecture();
    QIODevice* cible = GetFlux();
    std::array<char, TailleCopie> tampon;
    for (qint64 reste = taille; reste > 0;) {
      // A size of 150000, for example, is copied as 65536, 65536 and 18928 bytes.
      const qint64 morceau = std::min<qint64>(reste, TailleCopie);
      if (flux->read(tampon.data(), morceau) != morceau) throw ErreurLecture();
      if (cible->write(tampon.data(), morceau) != morceau) throw ErreurEcriture();
      reste -= morceau;
    }
  }
  return static_cast<int>(4 + taille);
}

// Copies the body in chunks to the current position of `flux`, without rewinding either device. If
// a chunk fails, the ones already copied stay in `flux`.
int TBinaryFormatter::LireFlux(QIODevice* flux) {
  int32_t taille = 0;
  if (LireTailleCorps(taille) == -1) return -1;
  QIODevice* source = GetFlux();
  std::array<char, TailleCopie> tampon;
  for (qint64 reste = taille; reste > 0;) {
    const qint64 morceau = std::min<qint64>(reste, TailleCopie);
    if (source->read(tampon.data(), morceau) != morceau) throw ErreurLecture();
    if (flux->write(tampon.data(), morceau) != morceau) throw ErreurEcriture();
    reste -= morceau;
  }
  return 4 + taille;
}

// --- values by type descriptor: enumerations, sets, dynamic arrays ---

int TBinaryFormatter::EcrireValeur(const void* adresse, PTypeInfo info) {
  if (!info) return TCustomFormatter::EcrireValeur(adresse, info);
  switch (info->Kind) {
    case TTypeKind::tkEnumeration: {
      // Starting from 0 matters: a one- or two-byte enumeration fills only the low bytes, and the
      // rest must be zero in the 4-byte ordinal.
      uint32_t ordinal = 0;
      std::memcpy(&ordinal, adresse,
                  static_cast<size_t>(TailleOrdinal(info->OrdType)));  // little-endian host
      // Writing checks the range only when raising is on, whereas LireValeur checks it in every
      // case.
      if (GetLeverExceptions() &&
          (ordinal < static_cast<uint64_t>(info->Min) || ordinal > static_cast<uint64_t>(info->Max)))
        throw ERangeError(LoadResString(Formatter_RS_ErreurEcriture));
      return EcrireCardinal(ordinal);
    }
    case TTypeKind::tkSet: {
      const PTypeInfo element = info->TypeElement;
      // A set without a usable element type leaves the switch and is handed to the inherited
      // method.
      if (!element || !TailleEnsembleValide(element)) break;
      const auto* octets = static_cast<const uint8_t*>(adresse);
      if (GetLeverExceptions() && BitsHorsBornes(octets, element))
        throw ERangeError(LoadResString(Formatter_RS_ErreurEcriture));
      return EcrireBuffer(octets, element->TailleEnsemble());
    }
    case TTypeKind::tkDynArray: {
      const PTypeInfo element = info->TypeElement;
      if (!element)
        throw Exception(
            Format(LoadResString(BinaryFormatter_RS_TableauSansTypeElements_S), {info->NomType()}));
      const int64_t longueur = info->Tableau->Longueur(adresse);
      if (longueur > std::numeric_limits<int32_t>::max()) throw ErreurEcriture();
      int total = 0;
      // The count is written as an ordinary Integer, so the framed variant prefixes it too. Three
      // enumeration elements take 4 + 3 * 4 = 16 bytes unframed and 8 + 3 * 8 = 32 framed.
      Cumuler(total, EcrireInteger(static_cast<int32_t>(longueur)));
      for (int32_t i = 0; i < longueur; ++i)
        Cumuler(total, EcrireValeur(info->Tableau->ElementConst(adresse, i), element));
      return total;
    }
    default:
      break;
  }
  return TCustomFormatter::EcrireValeur(adresse, info);
}

int TBinaryFormatter::LireValeur(void* adresse, PTypeInfo info) {
  if (!info) return TCustomFormatter::LireValeur(adresse, info);
  switch (info->Kind) {
    case TTypeKind::tkEnumeration: {
      uint32_t ordinal = 0;
      const int r = LireCardinal(ordinal);
      if (r == -1) return -1;
      // Checked before the copy, so an ordinal outside the enumeration never reaches the
      // destination.
      if (ordinal < static_cast<uint64_t>(info->Min) || ordinal > static_cast<uint64_t>(info->Max))
        throw ERangeError(LoadResString(RTLConsts_RS_ErreurLectureFlux));
      std::memcpy(adresse, &ordinal,
                  static_cast<size_t>(TailleOrdinal(info->OrdType)));  // little-endian host
      return r;
    }
    case TTypeKind::tkSet: {
      const PTypeInfo element = info->TypeElement;
      if (!element || !TailleEnsembleValide(element)) break;
      const int n = element->TailleEnsemble();
      // Read into a local buffer first: the destination changes only once the bytes are complete
      // and their bits within bounds.
      std::array<uint8_t, 32> octets{};
      const int r = LireBuffer(octets.data(), n);
      if (r == -1) return -1;
      if (BitsHorsBornes(octets.data(), element))
        throw ERangeError(LoadResString(RTLConsts_RS_ErreurLectureFlux));
      std::memcpy(adresse, octets.data(), static_cast<size_t>(n));
      return r;
    }
    case TTypeKind::tkDynArray: {
      const PTypeInfo element = info->TypeElement;
      if (!element)
        throw Exception(
            Format(LoadResString(BinaryFormatter_RS_TableauSansTypeElements_S), {info->NomType()}));
      int32_t longueur = 0;
      int total = LireInteger(longueur);
      if (total == -1) return -1;
      if (longueur < 0) throw ERangeError(LoadResString(SysConst_RS_ErreurEtendue));
      // Every element takes at least one byte: a longer count cannot be honest.
      if (longueur > OctetsRestants()) throw ErreurLecture();
      // The array is resized before its elements are read in place, so if a later element fails it
      // keeps the new length with only part of its content loaded.
      info->Tableau->DefinirLongueur(adresse, longueur);
      for (int32_t i = 0; i < longueur; ++i)
        Cumuler(total, LireValeur(info->Tableau->Element(adresse, i), element));
      return total;
    }
    default:
      break;
  }
  return TCustomFormatter::LireValeur(adresse, info);
}

// --- TBinaryFormatterWithSize ---

TBinaryFormatterWithSize::~TBinaryFormatterWithSize() = default;

QIODevice* TBinaryFormatterWithSize::GetFlux() {
  // Depth d uses pool entry d - 1; depth 0 is the formatter's own stream. Since the inherited
  // methods call this virtual, they follow the innermost block with no code of their own.
  return FProfondeur == 0 ? TBinaryFormatter::GetFlux() : FPool[static_cast<size_t>(FProfondeur - 1)].get();
}

QBuffer* TBinaryFormatterWithSize::FluxBloc(int niveau) {
  // Adds at most one entry, so `niveau` must not exceed the pool's size. Passing FProfondeur
  // ensures it, as levels open one at a time. The unique_ptr keeps each QBuffer at its address
  // when the vector grows.
  if (static_cast<size_t>(niveau) >= FPool.size()) FPool.push_back(std::make_unique<QBuffer>());
  QBuffer* flux = FPool[static_cast<size_t>(niveau)].get();
  // A QBuffer must be closed before its array is altered from outside; opening it again puts the
  // position back at 0.
  flux->close();
  flux->buffer().resize(0);  // emptied, its memory kept for reuse
  flux->open(QIODevice::ReadWrite);
  return flux;
}

int TBinaryFormatterWithSize::EcrireBuffer(const void* adresse, int n) {
  const uint32_t taille = static_cast<uint32_t>(n);
  const std::array<uint8_t, 4> b{static_cast<uint8_t>(taille), static_cast<uint8_t>(taille >> 8),
                                 static_cast<uint8_t>(taille >> 16), static_cast<uint8_t>(taille >> 24)};
  // Uses EcrireBrut, not EcrireBuffer, which would call itself. A 4-byte value is written as 04 00
  // 00 00 and its data, and returns 8.
  if (EcrireBrut(b.data(), 4) == -1) return -1;
  if (EcrireBrut(adresse, n) == -1) return -1;
  return 4 + n;
}

int TBinaryFormatterWithSize::LireBuffer(void* adresse, int n) {
  std::array<uint8_t, 4> b{};
  if (LireBrut(b.data(), 4) == -1) return -1;
  const uint32_t stockee = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
  // The stored size must equal the expected one: this is how a read that does not match the
  // written type is noticed, provided the widths differ.
  if (stockee != static_cast<uint32_t>(n)) {
    if (GetLeverExceptions()) throw ErreurLecture();
    // The value is passed over (as far as the stream goes) so the next read starts after it.
    GetFlux()->skip(std::min<qint64>(stockee, OctetsRestants()));
    return -1;
  }
  if (LireBrut(adresse, n) == -1) return -1;
  return 4 + n;
}

int TBinaryFormatterWithSize::DebutEcritureBloc(const QString&) {
  // A block writes through streams: a formatter in memory makes its own first.
  (void)TBinaryFormatter::GetFlux();
  // The buffer is prepared at the current depth before the increment, after which GetFlux returns
  // it. The 0 returned is completed by FinEcritureBloc, which reports the block's bytes.
  FluxBloc(FProfondeur);
  ++FProfondeur;
  return 0;
}

int TBinaryFormatterWithSize::FinEcritureBloc() {
  if (FProfondeur == 0) return -1;
  // The block's stream must be fetched before the depth drops, and written after: EcrireFlux then
  // targets the enclosing stream. In the other order the block would be copied into itself.
  QIODevice* bloc = GetFlux();
  --FProfondeur;
  return EcrireFlux(bloc);
}

int TBinaryFormatterWithSize::DebutLectureBloc(const QString&) {
  (void)TBinaryFormatter::GetFlux();  // as DebutEcritureBloc
  QBuffer* bloc = FluxBloc(FProfondeur);
  // The depth is still that of the enclosing stream, so LireFlux reads from there; only on success
  // does the block become current.
  const int r = LireFlux(bloc);
  if (r != -1) {
    ++FProfondeur;
    // LireFlux leaves the buffer at its end, so it is rewound for the reads that follow.
    bloc->seek(0);
  }
  return r;
}

int TBinaryFormatterWithSize::FinLectureBloc() {
  if (FProfondeur == 0) return -1;
  // Dropping the level is enough: the enclosing stream was already moved past the whole block when
  // it was opened, so values left unread in it are simply skipped.
  --FProfondeur;
  return 0;
}
