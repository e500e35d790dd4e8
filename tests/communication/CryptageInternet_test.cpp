/*
 * Checks the text envelopes of TCryptageInternet with fixed vectors, round trips and damaged
 * input. The envelope forms put a digest and a decimal length before the payload, so the tests cut
 * and patch strings by position: 32 digest characters, ten length digits, then the payload from
 * index 42. The URL form starts with just five length digits. Cipher objects are passed in by the
 * caller, and a chaining one carries state from call to call. The service form also depends on
 * process-wide protocol constants, which a test that changes them must put back.
 */
#include "communication/frames/CryptageInternet.h"

#include <gtest/gtest.h>

#include <functional>

#include "foundation/crypto/ConstantesProtocole.h"
#include "foundation/kernel/KrExceptions.h"

namespace {

using C = TCryptageInternet;

const QString Cle = QStringLiteral("clé");

// Walks a seven-character pattern whose UTF-8 widths are 1, 2, 3, 1, 1, 1 and 3 bytes, so 1000
// characters make 1713 bytes: 142 whole patterns of 12, then 9. Character and byte counts
// therefore diverge widely.
QString Mille() {
  QString t;
  for (int i = 0; i < 1000; ++i) t.append(QChar(u"aé€ 9Z\u4E2D"[i % 7]));
  return t;
}

const QString Textes[] = {
    QString(),
    QStringLiteral("Bonjour"),
    QStringLiteral("Élève à l'école : ça coûte 5 €"),
    QStringLiteral("0123456789ABCDEF"),   // exactly 16 bytes
    QStringLiteral("0123456789ABCDEFG"),  // 17
    QStringLiteral("emoji \U0001F600 et ligne\r\nnouvelle"),
    Mille(),
};

// Restores the protocol constants a test changed.
struct TConstantesRestaurees {
  // Runs on every way out of the scope, a failed check or an exception included, so changed
  // constants don't reach the tests that follow in the same process.
  ~TConstantesRestaurees() { DefinirConstantesProtocole(ConstantesProtocoleParDefaut()); }
};

TEST(CryptageInternet, EnvelopeBytesAreThoseOfTheFormat) {
  // Reference computed apart: MD5("Bonjourclé") in upper case, the length, then AES-128-ECB
  // (key MD5("clé")) of "Bonjour" and nine zero bytes.
  const QString attendu = QStringLiteral(
      "B1B83FA94C969BB8E6BA34A63281BA49000000000792B717B75E8B8C24AFD8A7A6D63A3DFB");
  EXPECT_EQ(C::FluxCrypteString(QStringLiteral("Bonjour"), Cle), attendu);
  EXPECT_EQ(C::FluxDecrypteString(attendu.toLower(), Cle), QStringLiteral("Bonjour"));

  // One ECB cipher can serve both calls because ECB carries nothing over between them: the Base64
  // here and the hexadecimal of the URL form below encode the same sixteen bytes, starting 92 B7
  // 17.
  TChiffreurAES128 chiffreur(Cle, ModeChiffrementECB);
  EXPECT_EQ(C::FluxCrypteStringWebService(QStringLiteral("Bonjour"), chiffreur),
            QStringLiteral("ebc58ab2cb4848d04ec23d83f7ddf9850000000007krcXt16LjCSv2Kem1jo9+w=="));
  EXPECT_EQ(C::ChiffrementURL(QStringLiteral("Bonjour"), chiffreur),
            QStringLiteral("0000792B717B75E8B8C24AFD8A7A6D63A3DFB"));

  const QString vide = C::FluxCrypteString(QString(), Cle);
  // Empty text has no cipher block at all: 32 digest characters plus ten length digits make the
  // 42.
  EXPECT_EQ(vide.size(), 42);
  EXPECT_TRUE(vide.endsWith(QStringLiteral("0000000000")));
}

TEST(CryptageInternet, EveryFormRoundTrips) {
  for (const QString& t : Textes) {
    SCOPED_TRACE(t.left(40).toStdString());
    EXPECT_EQ(C::FluxDecrypteString(C::FluxCrypteString(t, Cle), Cle), t);
    const QString hexa = C::FluxStringToHexadecimal(t, Cle);
    EXPECT_EQ(C::FluxHexadecimalToString(hexa, Cle), t);
    EXPECT_EQ(C::FluxHexadecimalToString(hexa.toLower(), Cle), t);
    const QString leger = C::FluxServeurVersClientLeger(t, Cle);
    // This form spends one payload character per UTF-16 unit and adds no padding, so "Bonjour"
    // gives 42 + 7 = 49.
    EXPECT_EQ(leger.size(), 42 + t.size());
    EXPECT_EQ(C::FluxClientLegerVersServeur(leger, Cle), t);
    TChiffreurAES128 ecb(Cle, ModeChiffrementECB);
    EXPECT_EQ(C::FluxDecrypteStringWebService(C::FluxCrypteStringWebService(t, ecb), ecb), t);
    EXPECT_EQ(C::DechiffrementURL(C::ChiffrementURL(t, ecb), ecb), t);
    // A CBC key chains: the reader's cipher starts from the same IV as the writer's did.
    TChiffreurAES128 ecrivain(Cle, ModeChiffrementCBC), lecteur(Cle, ModeChiffrementCBC);
    EXPECT_EQ(C::FluxDecrypteStringWebService(C::FluxCrypteStringWebService(t, ecrivain), lecteur), t);
    EXPECT_EQ(C::CodageHexadecimalToString(C::CodageStringToHexadecimal(t).toLower()), t);
    EXPECT_EQ(C::CryptageStringService(C::CryptageStringService(t, true), false), t);
  }
}

TEST(CryptageInternet, ServiceFormHasTheSizeOfItsBlocks) {
  struct {
    QString Texte;
    // Counted in hexadecimal characters: 96 for an empty text, then 64 more for each block of 16
    // bytes begun, so 17 bytes need 96 + 2 x 64 = 224.
    int Taille;
  } const cas[] = {
      {QString(), 96},
      {QStringLiteral("a"), 160},
      {QStringLiteral("0123456789ABCDEF"), 160},
      {QStringLiteral("éééééééé"), 160},  // 16 UTF-8 bytes
      {QStringLiteral("0123456789ABCDEFG"), 224},
  };
  for (const auto& c : cas) {
    const QString e = C::CryptageStringService(c.Texte, true);
    EXPECT_EQ(e.size(), c.Taille) << c.Texte.toStdString();
    EXPECT_EQ(e, e.toUpper());
    EXPECT_EQ(C::CryptageStringService(e, false), c.Texte);
  }
  // The seed and the pass characters are shared by both processes: another seed cannot read it
  // (the garbage it deciphers fails the length field or the digest).
  const QString e = C::CryptageStringService(QStringLiteral("secret"), true);
  TConstantesRestaurees restaurees;
  AppliquerSurchargesConstantesProtocole({{"GrainService", "00000000000000001"}});
  EXPECT_THROW((void)C::CryptageStringService(e, false), Exception);
  AppliquerSurchargesConstantesProtocole({{"PassageServiceBase", "18"}});
  EXPECT_THROW((void)C::CryptageStringService(e, false), Exception);
  // The same string reads again once the defaults are back, which ties both failures to the
  // constants.
  DefinirConstantesProtocole(ConstantesProtocoleParDefaut());
  EXPECT_EQ(C::CryptageStringService(e, false), QStringLiteral("secret"));
}

TEST(CryptageInternet, WrongKeyOrDamageIsACipherFailure) {
  const QString t = QStringLiteral("Élève");
  const QString e = C::FluxCrypteString(t, Cle);
  EXPECT_THROW((void)C::FluxDecrypteString(e, QStringLiteral("autre")), EExceptionChiffrement);
  EXPECT_EQ(C::TryFluxDecrypteString(e, QStringLiteral("autre")), QString());
  QString longueur = e;
  // Indexes 32 to 41 are the length field, so digest and payload stay intact and just the
  // announced length is wrong.
  longueur.replace(32, 10, QStringLiteral("0000000006"));  // longer than the text
  EXPECT_EQ(C::TryFluxDecrypteString(longueur, Cle), QString());
  QString charge = e;
  // Index 50 lies in the payload; swapping in 0 or 1 guarantees a different character that is
  // still hexadecimal, so the failure is the cipher's and not a conversion error.
  charge[50] = charge[50] == u'0' ? u'1' : u'0';
  EXPECT_EQ(C::TryFluxDecrypteString(charge, Cle), QString());
  EXPECT_EQ(C::TryFluxDecrypteString(e.left(42 + 16), Cle), QString());  // not whole blocks

  const QString h = C::FluxStringToHexadecimal(t, Cle);
  EXPECT_EQ(C::TryFluxHexadecimalToString(h, QStringLiteral("autre")), QString());
  const QString l = C::FluxServeurVersClientLeger(t, Cle);
  EXPECT_EQ(C::TryFluxClientLegerVersServeur(l, QStringLiteral("autre")), QString());
  TChiffreurAES128 ecb(Cle, ModeChiffrementECB);
  QString w = C::FluxCrypteStringWebService(t, ecb);
  w[0] = w[0] == u'a' ? u'b' : u'a';
  EXPECT_EQ(C::TryFluxDecrypteStringWebService(w, ecb), QString());
  // Bad Base64 counts as a cipher failure and comes back empty, whereas bad hexadecimal raises
  // EConvertError even through a Try variant.
  EXPECT_EQ(C::TryFluxDecrypteStringWebService(w.left(42) + QStringLiteral("@@@"), ecb), QString());
}

TEST(CryptageInternet, ShortPayloadsAreRefusedNeverOverRead) {
  const QString t = QStringLiteral("abcdefghij");
  const QString l = C::FluxServeurVersClientLeger(t, Cle);
  // The length field announces more characters than the payload holds.
  QString court = l.left(42 + 3);
  EXPECT_THROW((void)C::FluxClientLegerVersServeur(court, Cle), EExceptionChiffrement);
  EXPECT_EQ(C::TryFluxClientLegerVersServeur(court, Cle), QString());
  QString enorme = l;
  // The largest signed 32-bit value fills all ten digits; a bounds check that added an offset to
  // it would overflow.
  enorme.replace(32, 10, QStringLiteral("2147483647"));
  EXPECT_THROW((void)C::FluxClientLegerVersServeur(enorme, Cle), EExceptionChiffrement);
  QString negatif = l;
  // Ten characters that still convert, to -1, so the refusal has to come from a range check.
  negatif.replace(32, 10, QStringLiteral("-000000001"));
  EXPECT_THROW((void)C::FluxClientLegerVersServeur(negatif, Cle), EExceptionChiffrement);

  TChiffreurAES128 ecb(Cle, ModeChiffrementECB);
  const QString u = C::ChiffrementURL(t, ecb);
  QString annonce = u;
  annonce.replace(0, 5, QStringLiteral("00017"));  // more than the 16 bytes deciphered
  EXPECT_THROW((void)C::DechiffrementURL(annonce, ecb), EExceptionChiffrement);
  // Five characters are announced and none follow, which is refused; a zero length with no payload
  // is a valid empty text.
  EXPECT_THROW((void)C::DechiffrementURL(QStringLiteral("00005"), ecb), EExceptionChiffrement);
  EXPECT_EQ(C::DechiffrementURL(QStringLiteral("00000"), ecb), QString());
  EXPECT_THROW((void)C::DechiffrementURL(u.left(5 + 30), ecb), EExceptionChiffrement);
  // A length of 100000 needs six digits and the field has five, so the writer refuses instead of
  // shifting the payload.
  EXPECT_THROW((void)C::ChiffrementURL(QString(100000, u'x'), ecb), EExceptionChiffrement);
}

// The Try variants turn EExceptionChiffrement into an empty string but let EConvertError through,
// so a caller must still handle malformed numbers and hexadecimal.
TEST(CryptageInternet, ConversionErrorsReachTheCallerThroughTryVariants) {
  const QString e = C::FluxCrypteString(QStringLiteral("abc"), Cle);
  using TLecteur = std::function<QString(const QString&)>;
  const TLecteur lecteurs[] = {
      [](const QString& x) { return C::TryFluxDecrypteString(x, Cle); },
      [](const QString& x) { return C::TryFluxHexadecimalToString(x, Cle); },
      [](const QString& x) { return C::TryFluxClientLegerVersServeur(x, Cle); },
  };
  QString pasNombre = e;
  pasNombre[35] = u'x';
  for (const auto& lire : lecteurs) {
    EXPECT_THROW((void)lire(pasNombre), EConvertError);
    EXPECT_THROW((void)lire(e.left(20)), EConvertError);  // no length field at all
  }
  EXPECT_THROW((void)C::TryFluxDecrypteString(e + QStringLiteral("G1"), Cle), EConvertError);
  EXPECT_THROW((void)C::TryFluxDecrypteString(e + QStringLiteral("1"), Cle), EConvertError);
  TChiffreurAES128 ecb(Cle, ModeChiffrementECB);
  EXPECT_THROW((void)C::DechiffrementURL(QStringLiteral("0a0000"), ecb), EConvertError);
  EXPECT_THROW((void)C::DechiffrementURL(QStringLiteral("00001ZZ"), ecb), EConvertError);
}

TEST(CryptageInternet, RandomTexts) {
  const QString a = C::GenererAleas(200);
  EXPECT_EQ(a.size(), 200);
  for (const QChar c : a) EXPECT_TRUE(c.isDigit() || (c.unicode() < 0x80 && c.isLetter())) << int(c.unicode());
  EXPECT_NE(a, C::GenererAleas(200));
  const QString t = QStringLiteral("Élève!");
  const QString avec = C::AjouterTexteAleatoire(t);
  // One random character goes in for each real one, so six characters become twelve.
  EXPECT_EQ(avec.size(), 2 * t.size());
  EXPECT_EQ(C::EnleverTexteAleatoire(avec), t);
  EXPECT_EQ(C::EnleverTexteAleatoire(avec + u'z'), t);  // a trailing odd character is dropped
  // Padding goes up to the next multiple of 16 and adds nothing when the length is already one,
  // zero included.
  EXPECT_EQ(C::CompleterAvecTexteAleatoire(QString(16, u'x')), QString(16, u'x'));
  EXPECT_EQ(C::CompleterAvecTexteAleatoire(QString()), QString());
  const QString neuf = C::CompleterAvecTexteAleatoire(QStringLiteral("123456789"));
  EXPECT_EQ(neuf.size(), 16);
  EXPECT_TRUE(neuf.startsWith(QStringLiteral("123456789")));
  EXPECT_EQ(C::CompleterAvecTexteAleatoire(QStringLiteral("1")).size(), 16);  // 15: 8 then 7
  // The 17 characters are completed to 32, hence 64 hexadecimal digits after the 42.
  EXPECT_EQ(C::FluxStringToHexadecimal(QString(17, u'a'), Cle).size(), 42 + 64);
}

}  // namespace
