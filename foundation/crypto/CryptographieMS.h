#pragma once
// The program-wide cryptographic context (OpenSSL libcrypto), MD5 digests of a block, a text
// and a stream, random bytes, and the conversions between bytes and upper-case hexadecimal text.
//
// The context is acquired once, on first use (or by an explicit Initialiser at start-up), and
// released by the class finaliser at program end. Main thread only.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <openssl/types.h>

#include "foundation/kernel/KrExceptions.h"
#include "foundation/kernel/ObjetInterfacable.h"

class QIODevice;

// Failure of a provider call (hash, random draw) or of the provider's acquisition.
KR_DECLARER_EXCEPTION(ECryptographie, Exception);

// The provider handle: the library context (null: OpenSSL's default context) and the
// algorithms fetched from it.
struct TContexteCryptographique {
  OSSL_LIB_CTX* Bibliotheque = nullptr;
  EVP_MD* MD5 = nullptr;  // owned
};

class TSingletonCryptographieMS : public TClasseFinalisable {
 public:
  // Acquires the context once and registers the class finaliser; later calls do nothing.
  // Raises ECryptographie when no provider offers the algorithms.
  static void Initialiser();
  // Initialiser, then the handle (valid until the class finaliser runs).
  static const TContexteCryptographique& GetContexte();
  static void Finaliser();

  // Fills the destination with bytes from the provider's random generator.
  static void GenererAleas(void* destination, qsizetype nombre);
  [[nodiscard]] static QByteArray GenererAleas(qsizetype nombre);
};

using TypeDigestMD5 = std::array<uint8_t, 16>;

[[nodiscard]] TypeDigestMD5 CalculerMD5Tampon(const void* octets, qsizetype longueur);
[[nodiscard]] TypeDigestMD5 CalculerMD5Tampon(const QByteArray& octets);
// Digest of the text's UTF-8 bytes.
[[nodiscard]] TypeDigestMD5 CalculerMD5Chaine(const QString& texte);
// Digest of the whole stream, from its start; its position is put back afterwards (also on
// failure). A QBuffer is hashed in one call from its memory. A stream that cannot be
// positioned (a pipe, a socket) raises EStreamError.
[[nodiscard]] TypeDigestMD5 CalculerMD5Flux(QIODevice& flux);

// The 32-character upper-case hexadecimal text of a digest.
[[nodiscard]] QString DigestEnHexa(const TypeDigestMD5& digest);
// Byte-wise equality of two 16-byte values.
[[nodiscard]] bool GuidsEgaux(const void* a16, const void* b16);

// Two upper-case hexadecimal characters per byte, high nibble first.
[[nodiscard]] QString OctetsEnHexa(const void* octets, qsizetype nombre);
[[nodiscard]] QString OctetsEnHexa(const QByteArray& octets);
// The text must have exactly 2 x nombre characters from "0123456789ABCDEF" (lower case is
// refused); otherwise raises EConvertError "Valeur héxadécimale incorrecte". Nothing is
// written to the destination when the text is refused.
void HexaEnOctets(const QString& texte, void* destination, qsizetype nombre);
// Same, answering false instead of raising.
[[nodiscard]] bool TryHexaEnOctets(const QString& texte, void* destination, qsizetype nombre);
