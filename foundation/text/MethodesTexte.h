#pragma once
// Small text routines on UTF-16 texts: trimming, cutting at a separator, filtering, and the
// text encodings of byte streams (detection by byte-order mark, round trip through an encoding,
// portable ASCII file names).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstdint>

// Removes every occurrence of each character of `ensemble` (case-sensitive).
void SupprimerCaracteres(QString& texte, QStringView ensemble);
// Remove the spaces and tabs at the start, at the end, or both; answer how many were removed.
int SupprimerBlancsDebut(QString& texte);
int SupprimerBlancsFin(QString& texte);
int SupprimerBlancsExtremites(QString& texte);
// The head before the first separator; `texte` keeps what follows it. Without the separator,
// the whole text, and `texte` is emptied. An empty separator text counts as absent.
[[nodiscard]] QString ExtraireJusquaCaractere(QString& texte, QChar separateur);
[[nodiscard]] QString ExtraireJusquaChaine(QString& texte, QStringView separateur);
// "0" to "9" only.
[[nodiscard]] bool EstChiffre(QChar c);
[[nodiscard]] bool CaractereDansChaine(QChar c, QStringView texte);

// The encodings the program reads and writes. Values, shared by nature: there is nothing to
// free.
enum class TEncodage : uint8_t {
  Ansi,     // Windows-1252 through the program's own table ("?" for what it cannot hold)
  Ascii,    // US-ASCII ("?" for anything above 0x7F)
  Utf8,
  Utf16LE,
  Utf16BE,
};

// The encoding announced by a byte-order mark at the start of `octets` (UTF-8, UTF-16 little or
// big endian), else `parDefaut`; answers the length of the mark (0 without one).
int DetecterEncodage(QByteArrayView octets, TEncodage& encodage, TEncodage parDefaut);
[[nodiscard]] QByteArray EncoderTexte(const QString& texte, TEncodage encodage);
[[nodiscard]] QString DecoderTexte(QByteArrayView octets, TEncodage encodage);
// The text through the encoding and back: what the encoding cannot hold is replaced as the
// encoding replaces it.
[[nodiscard]] QString ConvertirParEncodage(const QString& texte, TEncodage encodage);

// A name that can serve as a file name on any system: the text in US-ASCII with the best fit
// for accented and ligatured letters (é -> e, œ -> oe, ß -> ss) and "?" for the rest, every
// space turned to "_", then every character of ?*,"~/\<>:| removed.
[[nodiscard]] QString NomFichierAscii(const QString& texte);
