/*
 * Computes MD5 digests of blocks, texts and streams, draws random bytes, and converts bytes to and
 * from hexadecimal text. Hashing and random draws go through GetContexte, which fetches the
 * algorithm on first use and keeps it behind one static pointer until Finaliser. The digest
 * functions drive THachageMD5 in the order start, add, finish: a text or a QBuffer ends up in the
 * block version, other streams are read in packets. Failed OpenSSL hash and random calls leave as
 * ECryptographie with the library's last error.
 */
#include "foundation/crypto/CryptographieMS.h"

#include <QBuffer>
#include <QIODevice>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <memory>

#include "foundation/text/KrFormat.h"
#include "foundation/kernel/ResourceStrings.h"

KR_RESOURCESTRING(CryptographieMS_RS_FournisseurNonCharge_S,
                  "Le fournisseur cryptographique \"%s\" n'a pas pu être chargé.");
KR_RESOURCESTRING(CryptographieMS_RS_TailleHachageIncorrecte,
                  "La valeur de hachage n'a pas la taille attendue");
KR_RESOURCESTRING(CryptographieMS_RS_EchecHachage, "Échec de l'opération de hachage (0x%0:.8x) : %1:s");
KR_RESOURCESTRING(CryptographieMS_RS_EchecAleas, "Échec du tirage aléatoire (0x%0:.8x) : %1:s");
KR_RESOURCESTRING(CryptographieMS_RS_FluxNonPositionnable, "Le flux ne peut pas être repositionné");
KR_RESOURCESTRING(Hexa_RS_ValeurHexaIncorrecte, "Valeur héxadécimale incorrecte");

namespace {

// The providers tried in order: OpenSSL's default provider, then whatever provider the
// configuration loaded (a FIPS provider, for instance).
constexpr const char* ProprietesFournisseurs[] = {"provider=default", nullptr};
constexpr const char* NomFournisseur = "default";

// Null until Initialiser succeeds and again after Finaliser; the reference to the pointer lets
// both of them replace it.
TContexteCryptographique*& ContexteGlobal() {
  static TContexteCryptographique* contexte = nullptr;
  return contexte;
}

// The last OpenSSL error of this thread (code and text), the queue then cleared.
[[noreturn]] void LeverErreurFournisseur(const TResourceString& message) {
  // Read before the queue is cleared, which would lose it. With an empty queue the code is 0 and
  // the text stays empty.
  const unsigned long code = ERR_peek_last_error();
  char texte[256] = {};
  if (code != 0) ERR_error_string_n(code, texte, sizeof texte);
  ERR_clear_error();
  throw ECryptographie(
      Format(LoadResString(message), {static_cast<uint>(code & 0xFFFFFFFFu), QString::fromUtf8(texte)}));
}

struct TLibererDigest {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// Hash object on the context; destroyed on every path.
class THachageMD5 {
 public:
  // Started at once, unless `demarrer` is false (then Demarrer before each digest).
  explicit THachageMD5(bool demarrer = true) : FCtx(EVP_MD_CTX_new()) {
    if (!FCtx) LeverErreurFournisseur(CryptographieMS_RS_EchecHachage);
    if (demarrer) Demarrer();
  }
  void Demarrer() {
    // Going through GetContexte means the first hash of the program acquires the provider by
    // itself.
    if (EVP_DigestInit_ex2(FCtx.get(), TSingletonCryptographieMS::GetContexte().MD5, nullptr) != 1)
      LeverErreurFournisseur(CryptographieMS_RS_EchecHachage);
  }
  // Starts this hash as a copy of `depart`, a hash started and given nothing.
  void DemarrerComme(const THachageMD5& depart) {
    if (EVP_MD_CTX_copy_ex(FCtx.get(), depart.FCtx.get()) != 1) LeverErreurFournisseur(CryptographieMS_RS_EchecHachage);
  }
  void Ajouter(const void* octets, qsizetype longueur) {
    // An empty block adds nothing and its pointer is not read, so hashing it gives the digest of
    // no bytes.
    if (longueur <= 0) return;
    if (EVP_DigestUpdate(FCtx.get(), octets, static_cast<size_t>(longueur)) != 1)
      LeverErreurFournisseur(CryptographieMS_RS_EchecHachage);
  }
  // Ends the hash: Demarrer or DemarrerComme must run again before more bytes are added.
  TypeDigestMD5 Terminer() {
    // Room for the largest digest OpenSSL can write; the real size is checked before anything is
    // copied into the 16-byte result.
    unsigned char valeur[EVP_MAX_MD_SIZE];
    unsigned int taille = 0;
    if (EVP_DigestFinal_ex(FCtx.get(), valeur, &taille) != 1)
      LeverErreurFournisseur(CryptographieMS_RS_EchecHachage);
    TypeDigestMD5 r{};
    if (taille != r.size()) throw ECryptographie(LoadResString(CryptographieMS_RS_TailleHachageIncorrecte));
    std::copy_n(valeur, r.size(), r.begin());
    return r;
  }

 private:
  std::unique_ptr<EVP_MD_CTX, TLibererDigest> FCtx;
};

constexpr char AlphabetHexa[] = "0123456789ABCDEF";

// Value from 0 to 15, or -1 for another character: 'B' gives 1 + 10 = 11, 'b' gives -1.
int ValeurChiffreHexa(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

}  // namespace

// --- TSingletonCryptographieMS ---

void TSingletonCryptographieMS::Initialiser() {
  if (ContexteGlobal()) return;
  auto contexte = std::make_unique<TContexteCryptographique>();
  for (const char* proprietes : ProprietesFournisseurs) {
    // A null property string puts no condition of its own on the provider, so the second pass
    // accepts what the first one left out.
    contexte->MD5 = EVP_MD_fetch(contexte->Bibliotheque, "MD5", proprietes);
    if (contexte->MD5) break;
  }
  if (!contexte->MD5) {
    // The failed fetches left errors in the thread's queue; they must not surface in the message
    // of a later failure.
    ERR_clear_error();
    throw ECryptographie(Format(LoadResString(CryptographieMS_RS_FournisseurNonCharge_S),
                                {QString::fromLatin1(NomFournisseur)}));
  }
  // Published once the algorithm is there: after a throw above the pointer is still null, and the
  // next call tries again.
  ContexteGlobal() = contexte.release();
  InscrireFinalisation(&TSingletonCryptographieMS::Finaliser);
}

const TContexteCryptographique& TSingletonCryptographieMS::GetContexte() {
  Initialiser();
  return *ContexteGlobal();
}

void TSingletonCryptographieMS::Finaliser() {
  // The pointer is emptied first, so a second call finds null and returns.
  TContexteCryptographique* contexte = std::exchange(ContexteGlobal(), nullptr);
  if (!contexte) return;
  EVP_MD_free(contexte->MD5);
  delete contexte;
}

void TSingletonCryptographieMS::GenererAleas(void* destination, qsizetype nombre) {
  if (nombre <= 0) return;
  if (RAND_bytes_ex(GetContexte().Bibliotheque, static_cast<unsigned char*>(destination),
                    static_cast<size_t>(nombre), 0) != 1)
    LeverErreurFournisseur(CryptographieMS_RS_EchecAleas);
}

QByteArray TSingletonCryptographieMS::GenererAleas(qsizetype nombre) {
  // A negative count gives an empty array, for which the overload below returns without drawing.
  QByteArray r(std::max<qsizetype>(nombre, 0), '\0');
  GenererAleas(r.data(), r.size());
  return r;
}

// --- MD5 ---

TypeDigestMD5 CalculerMD5Tampon(const void* octets, qsizetype longueur) {
  // One hash object per thread, started afresh for each block: nothing else runs between its
  // start and its end, and creating one costs as much as hashing a small block. It starts as a
  // copy of a hash started once: OpenSSL 3.0 makes its provider's state again at every start
  // (about 90 instructions more per digest than the copy).
  thread_local const THachageMD5 depart(true);
  thread_local THachageMD5 h(false);
  // The copy replaces whatever state the previous digest left in h, finished or interrupted by an
  // exception.
  h.DemarrerComme(depart);
  h.Ajouter(octets, longueur);
  return h.Terminer();
}

TypeDigestMD5 CalculerMD5Tampon(const QByteArray& octets) {
  return CalculerMD5Tampon(octets.constData(), octets.size());
}

TypeDigestMD5 CalculerMD5Chaine(const QString& texte) { return CalculerMD5Tampon(texte.toUtf8()); }

TypeDigestMD5 CalculerMD5Flux(QIODevice& flux) {
  // Takes the buffer's whole contents whatever its current position, which is not moved.
  if (auto* memoire = qobject_cast<QBuffer*>(&flux)) return CalculerMD5Tampon(memoire->data());
  if (flux.isSequential()) throw EStreamError(LoadResString(CryptographieMS_RS_FluxNonPositionnable));

  const qint64 position = flux.pos();
  // Its destructor runs on return and on a throw alike, which puts the position back after a read
  // error too.
  struct TRestaurerPosition {
    QIODevice& Flux;
    qint64 Position;
    ~TRestaurerPosition() { Flux.seek(Position); }
  } restaurer{flux, position};

  if (!flux.seek(0)) throw EStreamError(LoadResString(CryptographieMS_RS_FluxNonPositionnable));
  // A hash of its own, not the per-thread one: read is virtual and could itself compute a block
  // digest between two packets.
  THachageMD5 h;
  constexpr qint64 TaillePaquet = 16384;
  char paquet[TaillePaquet];
  for (;;) {
    const qint64 lus = flux.read(paquet, TaillePaquet);
    if (lus < 0) throw EReadError(LoadResString(RTLConsts_RS_ErreurLectureFlux));
    // Zero bytes marks the end. With full reads, 40000 bytes arrive as 16384, 16384 and 7232, then
    // 0.
    if (lus == 0) break;
    h.Ajouter(paquet, lus);
  }
  return h.Terminer();
}

QString DigestEnHexa(const TypeDigestMD5& digest) {
  return OctetsEnHexa(digest.data(), static_cast<qsizetype>(digest.size()));
}

bool GuidsEgaux(const void* a16, const void* b16) { return std::memcmp(a16, b16, 16) == 0; }

// --- hexadecimal ---

QString OctetsEnHexa(const void* octets, qsizetype nombre) {
  if (nombre <= 0) return {};
  const auto* o = static_cast<const uint8_t*>(octets);
  // Left uninitialised because the loop writes all 2 x nombre characters: byte 0x3F gives '3'
  // (0x3F >> 4), then 'F' (0x3F & 0x0F).
  QString r(2 * nombre, Qt::Uninitialized);
  QChar* d = r.data();
  for (qsizetype i = 0; i < nombre; ++i) {
    *d++ = QLatin1Char(AlphabetHexa[o[i] >> 4]);
    *d++ = QLatin1Char(AlphabetHexa[o[i] & 0x0F]);
  }
  return r;
}

QString OctetsEnHexa(const QByteArray& octets) { return OctetsEnHexa(octets.constData(), octets.size()); }

bool TryHexaEnOctets(const QString& texte, void* destination, qsizetype nombre) {
  if (nombre < 0 || texte.size() != 2 * nombre) return false;
  // A complete pass before the first write, so that a bad last character leaves the destination
  // untouched. The loop below can then combine digits without testing for -1: "3F" gives (3 << 4)
  // | 15 = 63.
  for (const QChar c : texte)
    if (ValeurChiffreHexa(c) < 0) return false;
  auto* d = static_cast<uint8_t*>(destination);
  for (qsizetype i = 0; i < nombre; ++i)
    d[i] = static_cast<uint8_t>((ValeurChiffreHexa(texte[2 * i]) << 4) | ValeurChiffreHexa(texte[2 * i + 1]));
  return true;
}

void HexaEnOctets(const QString& texte, void* destination, qsizetype nombre) {
  if (!TryHexaEnOctets(texte, destination, nombre))
    throw EConvertError(LoadResString(Hexa_RS_ValeurHexaIncorrecte));
}
