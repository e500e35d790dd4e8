/*
 * Offers random bytes, MD5 digests and conversion between bytes and hexadecimal text, the first
 * two through OpenSSL. Failures are reported by exceptions, except in TryHexaEnOctets, which
 * returns false and on which HexaEnOctets is built.
 */
#include "foundation/CryptoProvisoire.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <cstring>
#include <vector>

#include "foundation/KrExceptions.h"
#include "foundation/ResourceStrings.h"

KR_RESOURCESTRING(CryptoProvisoire_RS_EchecAleatoire, "Échec du tirage d'octets aléatoires");
KR_RESOURCESTRING(CryptoProvisoire_RS_HexaIncorrect, "Valeur héxadécimale incorrecte");
KR_RESOURCESTRING(CryptoProvisoire_RS_EchecHachage, "Échec de l'opération de hachage");

namespace CryptoProvisoire {

void OctetsAleatoires(void* destination, size_t n) {
  auto* p = static_cast<unsigned char*>(destination);
  while (n > 0) {
    // RAND_bytes takes its length as an int, so a larger request is served in pieces of at most
    // INT_MAX bytes.
    const int morceau = n > INT_MAX ? INT_MAX : static_cast<int>(n);
    if (RAND_bytes(p, morceau) != 1) throw Exception(LoadResString(CryptoProvisoire_RS_EchecAleatoire));
    p += morceau;
    n -= static_cast<size_t>(morceau);
  }
}

void Md5(const void* octets, size_t n, unsigned char (&digest)[16]) {
  unsigned int taille = 0;
  // The size check ensures that the whole 16-byte array was written before the caller uses it.
  if (EVP_Digest(octets, n, digest, &taille, EVP_md5(), nullptr) != 1 || taille != 16)
    throw Exception(LoadResString(CryptoProvisoire_RS_EchecHachage));
}

QString OctetsEnHexa(const void* octets, int n) {
  static constexpr char Chiffres[] = "0123456789ABCDEF";
  const auto* p = static_cast<const unsigned char*>(octets);
  // A negative count gives an empty string. Each byte takes two characters, high half first: 0xAF
  // becomes "AF".
  QString r(2 * qMax(n, 0), Qt::Uninitialized);
  for (int i = 0; i < n; ++i) {
    r[2 * i] = QLatin1Char(Chiffres[p[i] >> 4]);
    r[2 * i + 1] = QLatin1Char(Chiffres[p[i] & 15]);
  }
  return r;
}

bool TryHexaEnOctets(const QString& texte, void* destination, int n) {
  // The length must match exactly, so an odd number of digits is refused; an empty text is
  // accepted for n = 0.
  if (n < 0 || texte.size() != 2 * static_cast<qsizetype>(n)) return false;
  auto valeur = [](QChar c) -> int {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    // Lower-case digits are refused, in keeping with what OctetsEnHexa produces.
    return -1;
  };
  // Decoding goes to a temporary buffer so that an invalid digit leaves the destination unchanged.
  std::vector<unsigned char> octets(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const int h = valeur(texte[2 * i]), b = valeur(texte[2 * i + 1]);
    if (h < 0 || b < 0) return false;
    // For "3F", h is 3 and b is 15, giving 3 * 16 + 15 = 63.
    octets[static_cast<size_t>(i)] = static_cast<unsigned char>(h << 4 | b);
  }
  if (n > 0) std::memcpy(destination, octets.data(), static_cast<size_t>(n));
  return true;
}

void HexaEnOctets(const QString& texte, void* destination, int n) {
  if (!TryHexaEnOctets(texte, destination, n))
    throw EConvertError(LoadResString(CryptoProvisoire_RS_HexaIncorrect));
}

}  // namespace CryptoProvisoire
