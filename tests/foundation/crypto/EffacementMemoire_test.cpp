#include "foundation/crypto/EffacementMemoire.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

// Wiping touches exactly the bytes asked for, whatever their count and alignment.
TEST(EffacementMemoire, EffaceExactementLaPlageDemandee) {
  struct TCas {
    size_t Debut;
    size_t Taille;
  };
  for (const TCas& c : {TCas{0, 0}, TCas{0, 1}, TCas{3, 15}, TCas{1, 16}, TCas{7, 33}, TCas{16, 200}, TCas{5, 250}}) {
    std::array<uint8_t, 300> octets{};
    octets.fill(0xA5);
    EffacerMemoire(octets.data() + c.Debut, c.Taille);
    for (size_t i = 0; i < octets.size(); ++i) {
      const bool dedans = i >= c.Debut && i < c.Debut + c.Taille;
      ASSERT_EQ(octets[i], dedans ? 0 : 0xA5) << "from " << c.Debut << ", " << c.Taille << " bytes, at " << i;
    }
  }
  EffacerMemoire(nullptr, 16);  // nothing to wipe
}

// A text wiped alone is overwritten and emptied; a text sharing its storage is only emptied,
// its other holder keeps its characters.
TEST(EffacementMemoire, TexteEffaceSeulementQuandIlTientSonStockageSeul) {
  QString seul = QStringLiteral("secret");
  seul.detach();
  const QChar* donnees = seul.constData();
  const qsizetype taille = seul.size();
  QString garde = seul;  // shared from here
  EffacerTexte(seul);
  EXPECT_TRUE(seul.isEmpty());
  EXPECT_EQ(garde, QStringLiteral("secret"));
  EXPECT_EQ(garde.constData(), donnees);
  EXPECT_EQ(garde.size(), taille);

  EffacerTexte(garde);  // now alone: its characters are overwritten before it empties
  EXPECT_TRUE(garde.isEmpty());
}

TEST(EffacementMemoire, ComparaisonTempsConstant) {
  const uint8_t a[] = {1, 2, 3, 4, 5};
  const uint8_t b[] = {1, 2, 3, 4, 6};
  EXPECT_TRUE(MemoireEgaleTempsConstant(a, a, sizeof a));
  EXPECT_FALSE(MemoireEgaleTempsConstant(a, b, sizeof a));
  EXPECT_TRUE(MemoireEgaleTempsConstant(a, b, 4));
  EXPECT_TRUE(MemoireEgaleTempsConstant(a, b, 0));
}

}  // namespace
