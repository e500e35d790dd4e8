/*
 * Checks how versions, made of a list of byte-sized numbers and an application name, are ordered,
 * printed and cut to a length, and how the free three-way comparison helpers report their outcome.
 * One table feeds the comparison and the six relational functions, so a single expected sign must
 * satisfy them all. The helpers return true when the operands differ and put the sign in their
 * last argument.
 */
#include "foundation/kernel/Version.h"

#include <gtest/gtest.h>

namespace {

TypeVersion V(std::initializer_list<uint8_t> n, const char* nom = "") {
  return TypeVersion::Creer(QList<uint8_t>(n), QString::fromUtf8(nom));
}

// attendu is exactly -1, 0 or 1, because it is compared by equality and negated for the swapped
// call.
struct CasComparaison {
  TypeVersion a, b;
  int attendu;
};

TEST(TypeVersion, ComparisonsAsOneTable) {
  const CasComparaison cas[] = {
      {V({21, 0, 0, 15}), V({21, 0, 0, 9}), 1},
      {V({21, 0, 0, 15}), V({21, 0}), 1},
      {V({21, 0}), V({21, 0, 0}), -1},        // a prefix of a longer version is lower
      {V({21, 0}, "A"), V({21, 0}, "B"), 0},  // names are ignored
      {V({20, 255}), V({21}), -1},
      {V({}), V({0}), -1},
      {V({}), V({}), 0},
  };
  for (const auto& c : cas) {
    const QString txt = TypeVersion::EnChaine(c.a) + " vs " + TypeVersion::EnChaine(c.b);
    EXPECT_EQ(TypeVersion::Comparer(c.a, c.b), c.attendu) << txt.toStdString();
    EXPECT_EQ(TypeVersion::Egal(c.a, c.b), c.attendu == 0);
    EXPECT_EQ(TypeVersion::Different(c.a, c.b), c.attendu != 0);
    EXPECT_EQ(TypeVersion::Inferieur(c.a, c.b), c.attendu < 0);
    EXPECT_EQ(TypeVersion::InferieurOuEgal(c.a, c.b), c.attendu <= 0);
    EXPECT_EQ(TypeVersion::Superieur(c.a, c.b), c.attendu > 0);
    EXPECT_EQ(TypeVersion::SuperieurOuEgal(c.a, c.b), c.attendu >= 0);
    EXPECT_EQ(TypeVersion::Comparer(c.b, c.a), -c.attendu) << "antisymmetric";
  }
}

TEST(TypeVersion, TruncateAndText) {
  const TypeVersion v = V({21, 0, 0, 15}, "Relais");
  // The last argument is how many leading numbers to skip: one leaves 0.0.15, all four leave an
  // empty text.
  EXPECT_EQ(TypeVersion::EnChaine(v, ".", 1), QStringLiteral("0.0.15"));
  EXPECT_EQ(TypeVersion::EnChaine(v, ".", 4), QString());
  EXPECT_EQ(TypeVersion::EnChaine(v), QStringLiteral("21.0.0.15"));
  EXPECT_EQ(TypeVersion::Tronquer(v, 1).Numeros, QList<uint8_t>({21}));
  EXPECT_EQ(TypeVersion::Tronquer(v, 1).NomApplication, QStringLiteral("Relais"));
  // Asking for more numbers than there are pads with zeros, so {3, 4} becomes {3, 4, 0, 0}.
  EXPECT_EQ(TypeVersion::Tronquer(V({3, 4}), 4).Numeros, QList<uint8_t>({3, 4, 0, 0}));
}

TEST(Comparaisons, ThreeWayHelpers) {
  int r = 99;
  EXPECT_FALSE(ComparerMemoire("abc", "abc", 3, r));
  EXPECT_EQ(r, 0);
  // 0x80 is 128 against 127; read as signed bytes it would be -128 and the sign would flip.
  const unsigned char x[] = {1, 0x80}, y[] = {1, 0x7F};
  EXPECT_TRUE(ComparerMemoire(x, y, 2, r));
  EXPECT_EQ(r, 1) << "bytes compare unsigned";
  EXPECT_TRUE(ComparerCardinaux(0xFFFFFFFFu, 1u, r));
  EXPECT_EQ(r, 1);
  EXPECT_TRUE(ComparerReels(-1.5, 2.0, r));
  EXPECT_EQ(r, -1);
  // Case folding must cover accented letters, not just ASCII.
  EXPECT_FALSE(ComparerChainesSansCasse(QStringLiteral("Élève"), QStringLiteral("éLÈVE"), r));
  EXPECT_TRUE(ComparerChaines(QStringLiteral("a"), QStringLiteral("A"), r));
  EXPECT_TRUE(ComparerOctets(2, 3, r));
  EXPECT_EQ(r, -1);
}

}  // namespace
