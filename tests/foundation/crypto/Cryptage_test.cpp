#include "foundation/crypto/Cryptage.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "foundation/crypto/ConstantesProtocole.h"
#include "foundation/kernel/KrExceptions.h"

namespace {

QByteArray Champ(const QString& texte, int n) {
  QByteArray champ(n, '\0');
  BrouillerChaine(texte, champ.data(), n);
  return champ;
}

struct TCasAllerRetour {
  QString Texte;
  int Taille;
  QString Attendu;
};

class CryptageAllerRetour : public testing::TestWithParam<TCasAllerRetour> {};

TEST_P(CryptageAllerRetour, RelitLeTexteTronque) {
  const auto& cas = GetParam();
  const QByteArray a = Champ(cas.Texte, cas.Taille), b = Champ(cas.Texte, cas.Taille);
  EXPECT_EQ(DebrouillerChaine(a.constData(), cas.Taille), cas.Attendu);
  EXPECT_EQ(DebrouillerChaine(b.constData(), cas.Taille), cas.Attendu);
  // A fresh prefix each time: the two fields differ.
  EXPECT_NE(a, b);
}

const QString Quarante = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd");
const QString Paire = QString::fromUtf16(u"\U0001F600");  // one character, two code units

INSTANTIATE_TEST_SUITE_P(
    Cas, CryptageAllerRetour,
    testing::Values(TCasAllerRetour{QString(), 68, QString()}, TCasAllerRetour{"abc", 68, "abc"},
                    TCasAllerRetour{QString::fromUtf8("éß€"), 28, QString::fromUtf8("éß€")},
                    TCasAllerRetour{Quarante, 68, Quarante.left(32)},
                    TCasAllerRetour{"123456789012345", 28, "123456789012"},
                    // The cut falls inside the pair: the whole pair goes.
                    TCasAllerRetour{"12345678901" + Paire, 28, "12345678901"},
                    TCasAllerRetour{"1234567890" + Paire, 28, "1234567890" + Paire}));

TEST(Cryptage, LeTexteVideNeLaisseQueLeFluxDeCle) {
  QByteArray champ = Champ(QString(), 68);
  // Scrambling again removes the keystream: only zeros remain after the prefix.
  BrouillerTampon(champ.data(), 68, 4, false);
  EXPECT_EQ(champ.mid(4), QByteArray(64, '\0'));
}

TEST(Cryptage, FluxDeCleFixeParLePrefixeEtLesConstantes) {
  // The keystream is part of the stored format: it must never change for given constants.
  std::array<unsigned char, 16> tampon{0x01, 0x02, 0x03, 0x04};
  BrouillerTampon(tampon.data(), 16, 4, false);
  const QByteArray obtenu(reinterpret_cast<const char*>(tampon.data()), 16);
  EXPECT_EQ(obtenu.toHex(), QByteArray("01020304e4913aec4071ec8213b89b2c"));

  // Other constants give another keystream; the defaults give the first back.
  TConstantesProtocole autres = ConstantesProtocoleParDefaut();
  autres.MotsBrouilleur[0] ^= 1;
  DefinirConstantesProtocole(autres);
  std::array<unsigned char, 16> autre{0x01, 0x02, 0x03, 0x04};
  BrouillerTampon(autre.data(), 16, 4, false);
  DefinirConstantesProtocole(ConstantesProtocoleParDefaut());
  EXPECT_NE(std::memcmp(autre.data(), tampon.data(), 16), 0);
}

TEST(Cryptage, TailleImpaireRefuseeSansRienEcrire) {
  QByteArray champ(27, 'x');
  try {
    BrouillerChaine("abc", champ.data(), 27);
    FAIL() << "ERangeError attendue";
  } catch (const ERangeError& e) {
    EXPECT_EQ(e.Message(), QString::fromUtf8("La mémoire tampon de cryptage doit être de taille paire"));
  }
  EXPECT_EQ(champ, QByteArray(27, 'x'));
  EXPECT_THROW(BrouillerTampon(champ.data(), 3, 4, true), ERangeError);
  EXPECT_THROW((void)DebrouillerChaine(champ.constData(), 2), ERangeError);
}

TEST(Cryptage, FormeUnOctet) {
  // An odd single-byte field: every byte but the last is scrambled.
  const QByteArray source("h\xE9llo");
  QByteArray champ(4 + 5, '\0');
  BrouillerChamp(source.constData(), source.size(), champ.data(), true, champ.size());
  EXPECT_EQ(champ.at(8), 'o');
  EXPECT_NE(champ.mid(4, 4), source.left(4));
  EXPECT_EQ(DebrouillerChaineAnsi(champ.constData(), champ.size()), source);

  QByteArray destination(3, 'z');
  DebrouillerChamp(champ.constData(), champ.size(), destination.data(), true, destination.size());
  EXPECT_EQ(destination, QByteArray("h\xE9l"));
}

TEST(Cryptage, ComparaisonSansCasse) {
  struct {
    const char* A;
    const char* B;
    int Attendu;
  } const cas[] = {{"abc", "ABC", 0}, {"abc", "abd", -1}, {"abd", "abc", 1}, {"", "a", -1}};
  for (const auto& c : cas) {
    const QByteArray a = Champ(c.A, 68), b = Champ(c.B, 68);
    EXPECT_EQ(ComparerChampsBrouilles(a.constData(), b.constData(), 68), c.Attendu) << c.A << " / " << c.B;
  }
  const QByteArray a = Champ("abc", 68);
  QByteArray copie = a;
  copie.detach();
  EXPECT_EQ(ComparerChampsBrouilles(a.constData(), a.constData(), 68), 0);
  EXPECT_EQ(ComparerChampsBrouilles(a.constData(), copie.constData(), 68), 0);
}

}  // namespace
