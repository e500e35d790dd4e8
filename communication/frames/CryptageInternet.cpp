/*
 * Wraps texts for transport and unwraps them again. Most forms are an envelope of 32 hexadecimal
 * MD5 characters, a ten-digit length and a payload that is enciphered, plain hexadecimal or
 * shifted character by character. Reading one splits the header off, reverses the payload, cuts
 * the result to the announced length and then compares digests, so the cut must come before the
 * check. The URL form carries a five-digit length and no digest. Where the caller supplies the
 * cipher object, its mode and chaining state carry over between calls.
 */
#include "communication/frames/CryptageInternet.h"

#include <QByteArray>
#include <QStringList>

#include "communication/frames/Codage.h"
#include "foundation/crypto/ConstantesProtocole.h"
#include "foundation/crypto/CryptographieMS.h"
#include "foundation/kernel/KrExceptions.h"
#include "foundation/text/KrFormat.h"
#include "foundation/text/LectureEntier.h"


namespace {

constexpr int TailleDigest = 32;
constexpr int TailleLongueur = 10;
constexpr int TailleEntete = TailleDigest + TailleLongueur;
constexpr int TailleLongueurUrl = 5;
constexpr int LongueurUrlMaximale = 99999;
constexpr int NombrePassagesService = 100;
const QString SuffixeService = QStringLiteral("000000");

const QString Alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");

// The decimal field: an optional minus sign and digits only; anything else (an empty field
// included) is the conversion error.
int LireEntier(const QString& champ) {
  int32_t v = 0;
  // A plus sign is refused before the conversion; leading zeros are expected, so "0000000012"
  // reads as 12.
  if (champ.startsWith(u'+') || !LireEntierDecimal(champ, v))
    throw EConvertError(Format(LoadResString(SysConst_RS_EntierInvalide_S), {champ}));
  return v;
}

// Lengths are counted in UTF-16 code units of the clear text, not in bytes: "é" counts 1 although
// its payload holds two UTF-8 bytes.
QString Longueur10(qsizetype n) { return QStringLiteral("%1").arg(n, TailleLongueur, 10, QChar(u'0')); }

[[noreturn]] void Echec() { throw EExceptionChiffrement(0); }

// The UTF-8 bytes of the text, zero-padded to a multiple of 16.
QByteArray OctetsComplets(const QString& texte) {
  QByteArray b = texte.toUtf8();
  // A 5-byte text gains 11 zeros, a 16-byte one gains none and an empty one stays empty. Nothing
  // in the bytes marks where the filler starts, so the length field must travel with them.
  b.append(QByteArray(static_cast<qsizetype>(TChiffreurAES128::TailleAvecPaddingMaison(b.size()) - b.size()), '\0'));
  return b;
}

int Taille(const QByteArray& b) {
  // The cipher calls take an int; the margin of 16 keeps the size plus one block within its range.
  if (b.size() > INT_MAX - 16) Echec();
  return static_cast<int>(b.size());
}

// Upper-case hexadecimal payload to bytes: floor(length / 2) bytes, so an odd length is refused
// by the conversion.
QByteArray HexaVersOctets(const QString& hexa) {
  QByteArray b(hexa.size() / 2, Qt::Uninitialized);
  HexaEnOctets(hexa.toUpper(), b.data(), b.size());
  return b;
}

QString DigestTexte(const QString& texte) { return DigestEnHexa(CalculerMD5Chaine(texte)); }

struct TEnveloppe {
  QString Digest;
  int Longueur = 0;
  QString Charge;
};

// Splits an envelope. A length field that is not a number (an envelope shorter than the header
// included) raises EConvertError; a negative length can never match and is refused.
TEnveloppe Decomposer(const QString& e) {
  TEnveloppe r;
  r.Digest = e.left(TailleDigest);
  r.Longueur = LireEntier(e.mid(TailleDigest, TailleLongueur));
  // A 35-character envelope still offers three digits that can read as a number, so the total size
  // is tested as well.
  if (e.size() < TailleEntete || r.Longueur < 0) Echec();
  r.Charge = e.mid(TailleEntete);
  return r;
}

void VerifierDigest(const QString& digest, const QString& attendu) {
  // Case is ignored because the web service envelopes write their digest in lower case.
  if (digest.compare(attendu, Qt::CaseInsensitive) != 0) Echec();
}

// The text of UTF-8 bytes cut to `longueur` code units; fewer code units than announced is a
// damaged payload.
QString TexteCoupe(const QByteArray& octets, int longueur) {
  QString t = QString::fromUtf8(octets);
  if (t.size() < longueur) Echec();
  // Cuts off what the zero filler decoded to.
  t.truncate(longueur);
  return t;
}

QChar PassageService(int i) {
  const TConstantesProtocole& c = ConstantesProtocole();
  // The remainder runs from 0 to 93, so the character stays in printable ASCII, from 0x21 to 0x7E.
  const uint32_t v = (static_cast<uint32_t>(c.PassageServiceBase) + static_cast<uint32_t>(i) * c.PassageServicePas) % 94;
  return QChar(static_cast<char16_t>(0x21 + v));
}

// Key texts 0 to 100: the seed, then the digest of the previous key text and the pass
// character, followed by the seed.
QStringList ChaineClesService() {
  const QString grain = ConstantesProtocole().GrainService;
  QStringList cles{grain};
  // Each key text needs the one before it, so the list is built in order; it ends with 101
  // entries, and index i is the key text of pass i.
  for (int i = 1; i <= NombrePassagesService; ++i) cles.append(DigestTexte(cles.last() + PassageService(i)) + grain);
  return cles;
}

// A new ECB cipher per call leaves no chaining between calls, so Dechiffrer with the same key text
// exactly undoes this, in either order. The passes of CryptageStringService rely on it.
void Chiffrer(QByteArray& b, const QString& texteCle) {
  TChiffreurAES128 chiffreur(texteCle, ModeChiffrementECB);
  chiffreur.ChiffrerPaddingMaison(b.data(), Taille(b));
}

void Dechiffrer(QByteArray& b, const QString& texteCle) {
  TChiffreurAES128 chiffreur(texteCle, ModeChiffrementECB);
  chiffreur.DechiffrerPaddingMaison(b.data(), Taille(b));
}

// Turns a cipher failure into an empty text, which callers cannot tell from a valid envelope of an
// empty text. Other exceptions pass through, so a length field that is not a number still raises
// EConvertError from the Try methods.
template <typename F>
QString Essayer(F&& f) {
  try {
    return f();
  } catch (const EExceptionChiffrement&) {
    return {};
  }
}

QString Decaler(const QString& texte, int sens) {
  const TConstantesProtocole& c = ConstantesProtocole();
  QString r(texte.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < texte.size(); ++i) {
    // Positions count from 1 here, so index 0 takes the odd offset. The offset depends on the
    // index, so a text must be shifted back from its first character.
    const uint16_t decalage = (i % 2 == 0) ? c.DecalageClientLegerImpair : c.DecalageClientLegerPair;
    // The cast wraps at 16 bits, which keeps the shift reversible: with an offset of 3, 0xFFFF
    // becomes 0x0002 and comes back as 0xFFFF.
    r[i] = QChar(static_cast<char16_t>(texte[i].unicode() + sens * decalage));
  }
  return r;
}

}  // namespace

QString TCryptageInternet::FluxCrypteString(const QString& AFluxACrypter, const QString& ACle) {
  QByteArray b = OctetsComplets(AFluxACrypter);
  Chiffrer(b, ACle);
  // The digest covers the clear text followed by the key, before any filler. Five ASCII characters
  // give 32 + 10 + 32 = 74 characters.
  return DigestTexte(AFluxACrypter + ACle) + Longueur10(AFluxACrypter.size()) + OctetsEnHexa(b);
}

QString TCryptageInternet::FluxDecrypteString(const QString& AFluxADecrypter, const QString& ACle) {
  const TEnveloppe e = Decomposer(AFluxADecrypter);
  QByteArray b = HexaVersOctets(e.Charge);
  Dechiffrer(b, ACle);
  const QString t = TexteCoupe(b, e.Longueur);
  VerifierDigest(e.Digest, DigestTexte(t + ACle));
  return t;
}

QString TCryptageInternet::TryFluxDecrypteString(const QString& AFluxADecrypter, const QString& ACle) {
  return Essayer([&] { return FluxDecrypteString(AFluxADecrypter, ACle); });
}

QString TCryptageInternet::FluxStringToHexadecimal(const QString& AFluxACrypter, const QString& ACle) {
  // The payload is encoded, not enciphered; the key enters the digest alone. The length is that of
  // the text before its random filler, which lets the reader drop the filler.
  return DigestTexte(AFluxACrypter + ACle) + Longueur10(AFluxACrypter.size()) +
         CodageStringToHexadecimal(CompleterAvecTexteAleatoire(AFluxACrypter));
}

QString TCryptageInternet::FluxHexadecimalToString(const QString& AFluxADecrypter, const QString& ACle) {
  const TEnveloppe e = Decomposer(AFluxADecrypter);
  QString t = CodageHexadecimalToString(e.Charge);
  if (t.size() < e.Longueur) Echec();
  t.truncate(e.Longueur);
  VerifierDigest(e.Digest, DigestTexte(t + ACle));
  return t;
}

QString TCryptageInternet::TryFluxHexadecimalToString(const QString& AFluxADecrypter, const QString& ACle) {
  return Essayer([&] { return FluxHexadecimalToString(AFluxADecrypter, ACle); });
}

QString TCryptageInternet::FluxServeurVersClientLeger(const QString& AFluxACrypter, const QString& ACle) {
  return DigestTexte(AFluxACrypter + ACle) + Longueur10(AFluxACrypter.size()) + Decaler(AFluxACrypter, 1);
}

QString TCryptageInternet::FluxClientLegerVersServeur(const QString& AFluxADecrypter, const QString& ACle) {
  const TEnveloppe e = Decomposer(AFluxADecrypter);
  if (e.Charge.size() < e.Longueur) Echec();  // never read past the payload
  const QString t = Decaler(e.Charge.left(e.Longueur), -1);
  VerifierDigest(e.Digest, DigestTexte(t + ACle));
  return t;
}

QString TCryptageInternet::TryFluxClientLegerVersServeur(const QString& AFluxADecrypter, const QString& ACle) {
  return Essayer([&] { return FluxClientLegerVersServeur(AFluxADecrypter, ACle); });
}

QString TCryptageInternet::FluxCrypteStringWebService(const QString& AFluxACrypter, TChiffreurAES128& AChiffreur) {
  QByteArray b = OctetsComplets(AFluxACrypter);
  // With a CBC cipher the chaining continues from the previous call, so both ends must handle
  // messages in the same order or set the IV again before each one.
  AChiffreur.ChiffrerPaddingMaison(b.data(), Taille(b));
  return DigestTexte(AFluxACrypter).toLower() + Longueur10(AFluxACrypter.size()) +
         QString::fromLatin1(b.toBase64());
}

QString TCryptageInternet::FluxDecrypteStringWebService(const QString& AFluxADecrypter,
                                                        TChiffreurAES128& AChiffreur) {
  const TEnveloppe e = Decomposer(AFluxADecrypter);
  const auto decodage =
      QByteArray::fromBase64Encoding(e.Charge.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
  bool latin1 = true;
  // The conversion to Latin-1 cannot represent every character, so the original payload is tested
  // too; despite the flag's name, the limit is ASCII.
  for (const QChar c : e.Charge) latin1 = latin1 && c.unicode() < 0x80;
  if (!decodage || !latin1) Echec();  // a damaged payload
  QByteArray b = *decodage;
  AChiffreur.DechiffrerPaddingMaison(b.data(), Taille(b));
  const QString t = TexteCoupe(b, e.Longueur);
  VerifierDigest(e.Digest, DigestTexte(t));
  return t;
}

QString TCryptageInternet::TryFluxDecrypteStringWebService(const QString& AFluxADecrypter,
                                                           TChiffreurAES128& AChiffreur) {
  return Essayer([&] { return FluxDecrypteStringWebService(AFluxADecrypter, AChiffreur); });
}

QString TCryptageInternet::ChiffrementURL(const QString& AUrlACrypter, TChiffreurAES128& AChiffreur) {
  // The field width pads but never truncates, so a six-digit length would push the payload out of
  // place for the reader.
  if (AUrlACrypter.size() > LongueurUrlMaximale) Echec();
  QByteArray b = OctetsComplets(AUrlACrypter);
  AChiffreur.ChiffrerPaddingMaison(b.data(), Taille(b));
  return QStringLiteral("%1").arg(AUrlACrypter.size(), TailleLongueurUrl, 10, QChar(u'0')) + OctetsEnHexa(b);
}

QString TCryptageInternet::DechiffrementURL(const QString& AUrlADecrypter, TChiffreurAES128& AChiffreur) {
  const int longueur = LireEntier(AUrlADecrypter.left(TailleLongueurUrl));
  if (AUrlADecrypter.size() < TailleLongueurUrl || longueur < 0) Echec();
  QByteArray b = HexaVersOctets(AUrlADecrypter.mid(TailleLongueurUrl));
  AChiffreur.DechiffrerPaddingMaison(b.data(), Taille(b));
  return TexteCoupe(b, longueur);
}

QString TCryptageInternet::CryptageStringService(const QString& ATexte, bool ACryptage) {
  const QStringList cles = ChaineClesService();
  if (ACryptage) {
    // The envelope is 42 characters plus a multiple of 32, so the six-character suffix brings it
    // to a multiple of 16 and no zero filler is added. Deciphering can then remove the suffix by
    // its length.
    QByteArray b = OctetsComplets(FluxCrypteString(ATexte, cles.first()) + SuffixeService);
    for (int i = 1; i <= NombrePassagesService; ++i) {
      Chiffrer(b, cles[i - 1]);
      Dechiffrer(b, cles[i]);
    }
    return OctetsEnHexa(b);
  }
  QByteArray b = HexaVersOctets(ATexte);
  // Undoes the passes from last to first: pass 100 enciphered with key 99 and deciphered with key
  // 100, so this starts by enciphering with key 100 and deciphering with key 99.
  for (int c = NombrePassagesService; c >= 1; --c) {
    Chiffrer(b, cles[c]);
    Dechiffrer(b, cles[c - 1]);
  }
  QString e = QString::fromUtf8(b);
  e.chop(SuffixeService.size());
  return FluxDecrypteString(e, cles.first());
}

QString TCryptageInternet::CodageStringToHexadecimal(const QString& ATexte) { return OctetsEnHexa(ATexte.toUtf8()); }

QString TCryptageInternet::CodageHexadecimalToString(const QString& ATexte) {
  return QString::fromUtf8(HexaVersOctets(ATexte));
}

QString TCryptageInternet::GenererAleas(int ANbrCar) {
  QString r;
  for (int i = 0; i < ANbrCar; ++i) r.append(CaractereAleatoire());
  return r;
}

QString TCryptageInternet::AjouterTexteAleatoire(const QString& ADonnees) {
  QString r;
  r.reserve(ADonnees.size() * 2);
  for (const QChar c : ADonnees) {
    r.append(c);
    // Clear characters stay at the even indexes: "abc" becomes six characters with a random one
    // after each letter.
    r.append(CaractereAleatoire());
  }
  return r;
}

QString TCryptageInternet::EnleverTexteAleatoire(const QString& ADonnees) {
  QString r;
  r.reserve(ADonnees.size() / 2);
  // Stops before an unpaired last character, so "axbyc" gives "ab".
  for (qsizetype i = 0; i + 1 < ADonnees.size(); i += 2) r.append(ADonnees[i]);
  return r;
}

QString TCryptageInternet::CompleterAvecTexteAleatoire(const QString& ATexte) {
  const qsizetype reste = ATexte.size() % 16;
  if (reste == 0) return ATexte;
  QString r = ATexte;
  qsizetype manque = 16 - reste;
  while (manque > 0) {
    // Filler is drawn in runs of at most 8: a 5-character text lacks 11 and receives 8, then 3.
    const int n = static_cast<int>(std::min<qsizetype>(manque, 8));
    r += TCustomCodage::GetRandomString(n, false, true, true);
    manque -= n;
  }
  return r;
}

QChar TCryptageInternet::CaractereAleatoire() {
  return Alphabet[TCustomCodage::TirerUniforme(static_cast<uint32_t>(Alphabet.size()))];
}
