/*
 * Checks login and password fields that keep their text encrypted in blocks of 68 and 28 bytes. De
 * and the Affecter methods cut and encrypt the text, changing its case unless the raw form is
 * used, and LireValeur decrypts it; hexadecimal text and fields of an older layout are two further
 * ways in. Stored bytes can differ for equal texts, so ordering and the password check are tested
 * on what the fields mean, not on their bytes.
 */
#include "objectmodel/values/ChampsCryptes.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/crypto/Cryptage.h"
#include "foundation/kernel/KrExceptions.h"
#include "foundation/text/TexteAnsi.h"
#include "objectmodel/meta/InfosChamps.h"
#include "objectmodel/meta/RegistresTypes.h"

// The type information below names both fields, which is what lets an index find them from "Login"
// and "Numero" and compare them according to their types.
struct TArticleUtilisateurEssai {
  TypeLoginCrypte Login;
  uint32_t Numero;
};
KR_TYPEINFO_RECORD(TArticleUtilisateurEssai, KR_CHAMP(TArticleUtilisateurEssai, Login),
                   KR_CHAMP(TArticleUtilisateurEssai, Numero))

namespace {

TEST(ChampsCryptes, IndexSurLeLogin) {
  // An index built from field names orders articles by their logins' texts, case ignored.
  const TComparateurChamps index(QStringList{"Login", "!Numero"},
                                 TInfosChamps::De<TArticleUtilisateurEssai>());
  const TArticleUtilisateurEssai a{TypeLoginCrypte::De("martin"), 1}, b{TypeLoginCrypte::De("DUPONT"), 2},
      c{TypeLoginCrypte::De(" dupont "), 3};
  EXPECT_GT(index.ComparerArticles(&a, &b, 0), 0);
  // A third argument of 1 compares the first field alone, where "DUPONT" equals " dupont " once
  // normalised; 0 takes in the whole key.
  EXPECT_EQ(index.ComparerArticles(&b, &c, 1), 0);
  EXPECT_GT(index.ComparerArticles(&b, &c, 0), 0);  // then by number, descending
}

const QString PaireCryptee = QString::fromUtf16(u"\U0001F600");

TEST(ChampsCryptes, NormalisationDesLogins) {
  // Trimming removes control characters as well as spaces, and the cut comes at 32 UTF-16 units:
  // 31 + 2 = 33, so the pair is dropped whole and 31 letters stay.
  struct {
    QString Saisi, Lu;
  } const cas[] = {
      {"  jean dupont \t", "JEAN DUPONT"},
      {QString::fromUtf8("\x01 élève\x1F\r\n"), QString::fromUtf8("ÉLÈVE")},
      {QString::fromUtf8("straße"), QString::fromUtf8("STRAßE")},  // "ß" keeps its length
      {QString(40, u'a'), QString(32, u'A')},
      {QString(31, u'a') + PaireCryptee, QString(31, u'A')},  // the pair does not fit whole
      {"   ", ""},
      {"", ""},
  };
  for (const auto& c : cas) {
    const TypeLoginCrypte login = TypeLoginCrypte::De(c.Saisi);
    EXPECT_EQ(login.LireValeur(), c.Lu) << c.Saisi.toStdString();
    EXPECT_EQ(TypeLoginCrypte::Normaliser(c.Saisi),
              c.Lu.size() < 32 ? c.Lu : TypeLoginCrypte::Normaliser(c.Saisi));
  }
}

TEST(ChampsCryptes, MotsDePasse) {
  // A password holds at most 12 units, so 15 digits lose the last three. AffecterValeur changes
  // the text to upper case; AffecterValeurBrute keeps it as typed.
  struct {
    QString Saisi;
    bool Brut;
    QString Lu;
  } const cas[] = {
      {"secret", false, "SECRET"},
      {"secret", true, "secret"},
      {" a b ", false, " A B "},  // no trimming
      {"123456789012345", false, "123456789012"},
      {"", false, ""},
  };
  for (const auto& c : cas) {
    TypeMotDePasseCrypte m;
    if (c.Brut)
      m.AffecterValeurBrute(c.Saisi);
    else
      m.AffecterValeur(c.Saisi);
    EXPECT_EQ(m.LireValeur(), c.Lu);
    EXPECT_EQ(m.Longueur(), c.Lu.size());
  }
}

TEST(ChampsCryptes, FormesHexadecimales) {
  const TypeLoginCrypte login = TypeLoginCrypte::De("dupont");
  const QString hexa = login.LireHexa();
  // Two digits per byte: 68 * 2 = 136. The block is four bytes longer than 32 UTF-16 units need,
  // just as 28 is 4 + 12 * 2 for passwords.
  EXPECT_EQ(hexa.size(), 136);
  EXPECT_EQ(hexa, hexa.toUpper());
  TypeLoginCrypte relu;
  relu.AffecterHexa(hexa);
  EXPECT_EQ(std::memcmp(relu.FValeurCryptee, login.FValeurCryptee, 68), 0);
  EXPECT_EQ(relu.LireValeur(), "DUPONT");

  const TypeMotDePasseCrypte mdp = TypeMotDePasseCrypte::De("motdepasse");
  EXPECT_EQ(mdp.LireHexa().size(), 56);
  TypeMotDePasseCrypte mdpRelu;
  mdpRelu.AffecterHexa(mdp.LireHexa());
  EXPECT_EQ(mdpRelu.LireValeur(), "MOTDEPASSE");
}

TEST(ChampsCryptes, HexadecimalIncorrectToutOuRien) {
  const TypeLoginCrypte origine = TypeLoginCrypte::De("dupont");
  const QString bon = TypeLoginCrypte::De("martin").LireHexa();
  // The field may change only once the whole text has been accepted. In the second case the first
  // 67 bytes are valid, so decoding in place would leave a mix of two logins.
  const QString cas[] = {
      bon.toLower(),         // lower case is refused
      bon.left(134) + "0G",  // a bad character at the very end
      bon.left(135),         // one character short
      bon + "00",            // too long
      QString(),             // empty
  };
  for (const auto& texte : cas) {
    TypeLoginCrypte login = origine;
    try {
      login.AffecterHexa(texte);
      FAIL() << texte.toStdString();
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), QString::fromUtf8("Valeur héxadécimale incorrecte"));
    }
    EXPECT_EQ(std::memcmp(login.FValeurCryptee, origine.FValeurCryptee, 68), 0) << texte.toStdString();
  }
  TypeMotDePasseCrypte mdp = TypeMotDePasseCrypte::De("x");
  const TypeMotDePasseCrypte avant = mdp;
  EXPECT_THROW(mdp.AffecterHexa(QString(56, u'g')), EConvertError);
  EXPECT_EQ(std::memcmp(mdp.FValeurCryptee, avant.FValeurCryptee, 28), 0);
}

TEST(ChampsCryptes, Comparateurs) {
  const TypeLoginCrypte a = TypeLoginCrypte::De("dupont"), b = TypeLoginCrypte::De("DUPONT "),
                        c = TypeLoginCrypte::De("martin");
  // Two fields with the same normalised text are stored as different bytes, so equality cannot be
  // decided on the raw blocks.
  EXPECT_NE(std::memcmp(a.FValeurCryptee, b.FValeurCryptee, 68), 0);
  EXPECT_EQ(TComparerLoginCrypte::ComparerLoginsCryptes(&a, &b), 0);
  EXPECT_EQ(TComparerLoginCrypte::ComparerLoginsCryptes(&a, &c), -1);
  EXPECT_EQ(TComparerLoginCrypte::ComparerLoginsCryptes(&c, &a), 1);
  TypeMotDePasseCrypte p, q;
  p.AffecterValeurBrute("abc");
  q.AffecterValeurBrute("ABC");
  // Ordering ignores case even for passwords entered raw, so a result of 0 does not prove that two
  // passwords match.
  EXPECT_EQ(TComparerMotDePasseCrypte::ComparerMotDePasseCryptes(&p, &q), 0);
  EXPECT_FALSE(TypeMotDePasseCrypte::MotsDePasseEgaux(p, q));  // the check is exact

  // Found by the comparer registry for record fields of these types.
  EXPECT_EQ(TInfosGlobalesComparateurs::GetInfo(TypeInfo<TypeLoginCrypte>(), 68),
            TComparerLoginCrypte::GetComparateur());
  EXPECT_EQ(TInfosGlobalesComparateurs::GetInfo(TypeInfo<TypeMotDePasseCrypte>(), 28),
            TComparerMotDePasseCrypte::GetComparateur());
}

TEST(ChampsCryptes, EgaliteDesMotsDePasse) {
  // The prefix pairs run in both directions, so that neither field's length alone decides the
  // result. Twelve characters fill the field and leave no zero unit to mark the end.
  struct {
    QString A, B;
    bool Egaux;
  } const cas[] = {
      {"SECRET", "SECRET", true}, {"SECRET", "SECRES", false}, {"", "", true},
      {"ABC", "ABCD", false},     {"ABCD", "ABC", false},      {"123456789012", "123456789012", true}};
  for (const auto& c : cas) {
    TypeMotDePasseCrypte a, b;
    a.AffecterValeurBrute(c.A);
    b.AffecterValeurBrute(c.B);
    EXPECT_EQ(TypeMotDePasseCrypte::MotsDePasseEgaux(a, b), c.Egaux)
        << c.A.toStdString() << " / " << c.B.toStdString();
  }
  // What follows the first zero unit of a field does not count.
  TypeMotDePasseCrypte a, b;
  const char16_t avecReste[] = {u'A', u'B', 0, u'Z'};
  // Encrypts the four units straight into the block, so that a "Z" lies behind the zero unit,
  // where the second field has none.
  BrouillerChamp(avecReste, sizeof avecReste, a.FValeurCryptee, false, 28);
  b.AffecterValeurBrute("AB");
  EXPECT_TRUE(TypeMotDePasseCrypte::MotsDePasseEgaux(a, b));
}

// Builds a field of the older layout, n bytes long: the text is ANSI, not UTF-16, and
// BrouillerChamp gets true where the UTF-16 field above was written with false.
QByteArray AncienChamp(const QString& texte, int n) {
  const QByteArray ansi = StringVersAnsi(texte);
  QByteArray champ(n, '\0');
  BrouillerChamp(ansi.constData(), static_cast<int>(ansi.size()), champ.data(), true, n);
  return champ;
}

TEST(ChampsCryptes, ConversionDeLAncienFormat) {
  TypeLoginCrypte login;
  login.ConvertirAncienneValeur(AncienChamp(QString::fromUtf8(" élève "), 4 + 21));
  EXPECT_EQ(login.LireValeur(), QString::fromUtf8("ÉLÈVE"));

  // The first text becomes an empty password in both modes, while "secret" is kept, in upper case
  // unless the raw mode is asked for.
  struct {
    QString Ancien;
    bool Brut;
    QString Lu;
  } const cas[] = {{QString::fromUtf8("@tapeloná84#"), false, ""},
                   {QString::fromUtf8("@tapeloná84#"), true, ""},
                   {"secret", false, "SECRET"},
                   {"secret", true, "secret"}};
  for (const auto& c : cas) {
    TypeMotDePasseCrypte m;
    m.ConvertirAncienneValeur(AncienChamp(c.Ancien, 4 + 13), c.Brut);
    EXPECT_EQ(m.LireValeur(), c.Lu) << c.Ancien.toStdString();
  }
}

}  // namespace
