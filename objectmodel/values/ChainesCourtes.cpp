/*
 * Converts fixed-capacity short strings between their raw record bytes and QString, and builds the
 * serialisers and the version record on those conversions. Reading comes in two forms, one that
 * raises on a stored length above the capacity and one that limits it; both end in the same
 * decoding helpers. Writing clears the whole value before filling it. The functions work on
 * untyped memory, so the caller must pass the capacity that the value really has.
 */
#include "objectmodel/values/ChainesCourtes.h"

#include <QtEndian>

#include "foundation/kernel/KrExceptions.h"
#include "foundation/text/KrFormat.h"
#include "foundation/text/TexteAnsi.h"
#include "foundation/text/TexteUtf16.h"
#include "foundation/kernel/Version.h"
#include "objectmodel/serialisation/Formatter.h"

namespace {

const unsigned char* Octets(const void* p) { return static_cast<const unsigned char*>(p); }

// Trusts the given length, so callers first check or limit it to the capacity. Cells start after
// the 2-byte length and are read bytewise, which needs no alignment.
QString TexteUtf16(const void* valeur, int longueur) {
  QString r(longueur, Qt::Uninitialized);
  const unsigned char* cellules = Octets(valeur) + 2;
  for (int i = 0; i < longueur; ++i) r[i] = QChar(qFromLittleEndian<uint16_t>(cellules + 2 * i));
  return r;
}

QString TexteAnsi(const void* valeur, int longueur) {
  return AnsiVersString(QByteArrayView(Octets(valeur) + 1, longueur));
}

}  // namespace

QString ChaineCourteVersString(const void* valeur, int n) {
  const int longueur = qFromLittleEndian<uint16_t>(valeur);
  // Checked before any cell is read, since a larger length would run past the value.
  if (longueur > n)
    throw Exception(Format(LoadResString(ChaineCourte_RS_MauvaiseTailleChaineCourte_DD), {longueur, n}));
  return TexteUtf16(valeur, longueur);
}

QString ChaineCourteAnsiVersString(const void* valeur, int n) {
  const int longueur = *Octets(valeur);
  if (longueur > n)
    throw Exception(Format(LoadResString(ChaineCourte_RS_MauvaiseTailleChaineCourteAnsi_DD), {longueur, n}));
  return TexteAnsi(valeur, longueur);
}

QString ChaineCourteVersStringBornee(const void* valeur, int n) {
  return TexteUtf16(valeur, qMin<int>(qFromLittleEndian<uint16_t>(valeur), n));
}

QString ChaineCourteAnsiVersStringBornee(const void* valeur, int n) {
  return TexteAnsi(valeur, qMin<int>(*Octets(valeur), n));
}

// The value must have room for 2 + 2n bytes. With n = 30, "AB" is stored as 02 00 41 00 42 00,
// then zeros up to byte 62.
void StringVersChaineCourte(void* valeur, const QString& texte, int n) {
  auto* p = static_cast<unsigned char*>(valeur);
  const auto longueur = static_cast<int>(LongueurTronquee(texte, n));
  std::memset(p, 0, 2 + 2 * static_cast<size_t>(n));
  qToLittleEndian<uint16_t>(static_cast<uint16_t>(longueur), p);
  for (int i = 0; i < longueur; ++i) qToLittleEndian<uint16_t>(texte[i].unicode(), p + 2 + 2 * i);
}

void StringVersChaineCourteAnsi(void* valeur, const QString& texte, int n) {
  auto* p = static_cast<unsigned char*>(valeur);
  const QByteArray ansi = StringVersAnsi(texte);
  // Cut after conversion because the capacity counts bytes; n must not exceed 255, the most the
  // length byte can hold.
  const auto longueur = static_cast<int>(qMin<qsizetype>(ansi.size(), n));
  std::memset(p, 0, 1 + static_cast<size_t>(n));
  p[0] = static_cast<unsigned char>(longueur);
  std::memcpy(p + 1, ansi.constData(), static_cast<size_t>(longueur));
}

int ComparerTextesChainesCourtes(const QString& a, const QString& b) {
  int r = 0;
  ComparerChainesSansCasse(a, b, r);
  return r;
}

namespace {

// Shared by both encodings through the two function pointers. Reading goes into a temporary text,
// so a negative result leaves the contents untouched; writing can raise on an oversized stored
// length before anything reaches the formatter.
int SerialiserTexte(TypeModeSerialisation mode, void* contenu, IFormatterTypesSimples* formatter, int n,
                    QString (*versString)(const void*, int),
                    void (*depuisString)(void*, const QString&, int)) {
  if (mode == TypeModeSerialisation::mSerialise) return formatter->EcrireString(versString(contenu, n));
  QString texte;
  const int r = formatter->LireString(texte);
  if (r >= 0) depuisString(contenu, texte, n);
  return r;
}

}  // namespace

int SerialiserChaineCourteDeCapacite(TypeModeSerialisation mode, void* contenu,
                                     IFormatterTypesSimples* formatter, int n) {
  return SerialiserTexte(mode, contenu, formatter, n, &ChaineCourteVersString, &StringVersChaineCourte);
}

int SerialiserChaineCourteAnsiDeCapacite(TypeModeSerialisation mode, void* contenu,
                                         IFormatterTypesSimples* formatter, int n) {
  return SerialiserTexte(mode, contenu, formatter, n, &ChaineCourteAnsiVersString,
                         &StringVersChaineCourteAnsi);
}

TypeVersion TypeNetVersion::VersTypeVersion() const {
  // Only the low 8 bits survive: a stored 300 comes back as 44.
  const auto octet = [](const TUInt32LE& v) { return static_cast<uint8_t>(v & 0xFF); };
  return TypeVersion::Creer({octet(NoVersion), octet(NoSousVersion), octet(NoRelease), octet(NoSousRelease)},
                            NomApplication.VersString());
}

void TypeNetVersion::DepuisTypeVersion(const TypeVersion& version) {
  // Bringing the version to exactly four numbers first makes indexes 0 to 3 valid whatever its
  // original length.
  const TypeVersion quatre = TypeVersion::Tronquer(version, 4);
  NomApplication.DepuisString(version.NomApplication);
  NoVersion = quatre.Numeros[0];
  NoSousVersion = quatre.Numeros[1];
  NoRelease = quatre.Numeros[2];
  NoSousRelease = quatre.Numeros[3];
}
