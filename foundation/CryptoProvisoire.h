#pragma once
// Stand-in for the shared MD5, hexadecimal and random-byte helpers until the cryptographic
// provider module lands; every caller moves to that module then and this file goes.

#include <QByteArray>
#include <QString>
#include <cstddef>

namespace CryptoProvisoire {
// n random bytes from the system's cryptographic generator; raises Exception on failure.
void OctetsAleatoires(void* destination, size_t n);
// MD5 digest (16 bytes) of n bytes.
void Md5(const void* octets, size_t n, unsigned char (&digest)[16]);
// Two upper-case hexadecimal characters per byte, high nibble first.
[[nodiscard]] QString OctetsEnHexa(const void* octets, int n);
// Reads exactly 2 * n characters of "0123456789ABCDEF" into n bytes; false (destination
// untouched) on any other text.
[[nodiscard]] bool TryHexaEnOctets(const QString& texte, void* destination, int n);
// Same, raising EConvertError "Valeur héxadécimale incorrecte" instead of answering false.
void HexaEnOctets(const QString& texte, void* destination, int n);
}  // namespace CryptoProvisoire
