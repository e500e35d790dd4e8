/*
 * Pins the arithmetic helpers to worked values: checksums, saturating sums and products, rounding
 * of reals, integer division, bit counts and primality. In the saturating integers the type's
 * maximum stands for plus infinity and its negative for minus infinity, so finite 16-bit values
 * run from -32766 to 32766. The two adding functions change their first argument in place and
 * return true only when the sum ends on the low side, by saturation or by infinity. A result
 * pushed past the top is therefore visible in the value alone.
 */
#include "foundation/math/Mathematique.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using M = TMethodesMathematique;

// 0xBB3D is the standard check value of CRC-16/ARC for the digits 1 to 9. The register starts at
// zero, hence 0 for empty input.
TEST(Mathematique, Crc16IsTheArcChecksum) {
  EXPECT_EQ(M::Crc16(QByteArrayView("123456789")), 0xBB3D);
  EXPECT_EQ(M::Crc16(QByteArrayView("")), 0);
  EXPECT_EQ(M::Crc16(QByteArrayView("A")), 0x30C0);
}

TEST(Mathematique, Crc32StartsAtZeroWithoutFinalComplement) {
  // Expected values: the reflected 0xEDB88320 table, register from 0, no complement.
  struct {
    // A QByteArray carries its own length, so the row made of one zero byte stays distinct from
    // the empty row.
    QByteArray Octets;
    uint32_t Attendu;
  } const cas[] = {
      {QByteArray(), 0u},
      {QByteArray("abc"), 0xCA6598D0u},
      {QByteArray("123456789"), 0x2DFD2D88u},
      {QByteArray(1, '\0'), 0u},  // a zero register stays zero over zero bytes
      {QByteArray(4, '\xFF'), 0xDEBB20E3u},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(M::Crc32(c.Octets), c.Attendu) << c.Octets.toHex().constData();
    // The overload taking a pointer and a length must agree with the one taking the array.
    EXPECT_EQ(M::Crc32(c.Octets.constData(), static_cast<uint32_t>(c.Octets.size())), c.Attendu);
  }
  // Over texts: their UTF-16 little-endian bytes.
  EXPECT_EQ(M::Crc32(QStringLiteral("abc")), 0x1C57DB13u);
  EXPECT_EQ(M::Crc32(QString()), 0u);
  // In UTF-16 this text is the six bytes E9 00 74 00 E9 00; hashing its five UTF-8 bytes would
  // give another value.
  EXPECT_EQ(M::Crc32(QStringLiteral("été")), 0x5AAA3524u);
}

TEST(Mathematique, IncrementSaturatesAtBothLimits16) {
  struct {
    int16_t R, I, Attendu;
    bool Resultat;
  } const cas[] = {
      {30000, 5000, 32767, false},     // plus infinity, not reported
      {-30000, -5000, -32766, true},   // lowest finite value, reported
      {-30000, -2767, -32766, true},   // -32767 would be minus infinity
      {-30000, -2766, -32766, false},  // exactly the lowest finite value
      {32767, -100, 32767, false},     // infinities stay
      {-32767, 100, -32767, true},
      {5, 32767, 32767, false},        // an infinite increment replaces
      {5, -32767, -32767, true},
      {0, -32768, -32766, true},       // the type's lowest value is never produced
      {1, -32768, -32766, true},       // nor minus infinity from two finite values
      {100, -50, 50, false},
      {-100, 50, -50, false},
  };
  for (const auto& c : cas) {
    // The call overwrites its first argument, so it works on a copy and the row keeps its start
    // value for the failure message.
    int16_t r = c.R;
    EXPECT_EQ(M::IncrementerSansDebordement(r, c.I), c.Resultat) << c.R << " + " << c.I;
    EXPECT_EQ(r, c.Attendu) << c.R << " + " << c.I;
  }
}

TEST(Mathematique, IncrementSaturatesAtBothLimits32) {
  struct {
    // Same rules with wider limits: -2147483647 is minus infinity and -2147483646 the lowest
    // finite value. 2000000000 + 200000000 is above 2147483647, so it becomes plus infinity.
    int32_t R, I, Attendu;
    bool Resultat;
  } const cas[] = {
      {2000000000, 200000000, 2147483647, false},
      {-2000000000, -200000000, -2147483646, true},
      {2147483647, -1, 2147483647, false},
      {-2147483647, 1, -2147483647, true},
      {1, -2147483647, -2147483647, true},
      {0, std::numeric_limits<int32_t>::min(), -2147483646, true},
      {7, 8, 15, false},
  };
  for (const auto& c : cas) {
    int32_t r = c.R;
    EXPECT_EQ(M::IncrementerSansDebordement(r, c.I), c.Resultat) << c.R << " + " << c.I;
    EXPECT_EQ(r, c.Attendu);
  }
}

TEST(Mathematique, OverflowOnAddLetsAnInfiniteIncrementReplaceInfinities) {
  // Adding minus infinity to plus infinity gives neither zero nor an unchanged value: the
  // increment wins.
  int16_t r = 32767;
  EXPECT_TRUE(M::DebordeSurAjout(r, -32767));
  EXPECT_EQ(r, -32767);
  r = -32767;
  EXPECT_FALSE(M::DebordeSurAjout(r, 32767));
  EXPECT_EQ(r, 32767);
  r = 32767;  // a finite increment leaves an infinity alone
  EXPECT_FALSE(M::DebordeSurAjout(r, -5));
  EXPECT_EQ(r, 32767);
  r = -32000;
  // The sum would be -33000, below the finite range, so it stops at -32766 and is reported.
  EXPECT_TRUE(M::DebordeSurAjout(r, -1000));
  EXPECT_EQ(r, -32766);
}

TEST(Mathematique, ProductSaturatesStrictly) {
  EXPECT_EQ(M::ProduitSansDebordement(0, 2147483647), 0);
  // The product would be -3000000000, which becomes minus infinity rather than the lowest finite
  // value the sums stop at.
  EXPECT_EQ(M::ProduitSansDebordement(-3, 1000000000), -2147483647);
  // The product is 2147483646, one below the maximum, and already counts as plus infinity.
  EXPECT_EQ(M::ProduitSansDebordement(2, 1073741823), 2147483647);  // would just fit
  EXPECT_EQ(M::ProduitSansDebordement(-4, -1000000000), 2147483647);
  EXPECT_EQ(M::ProduitSansDebordement(5, 0), 0);
  EXPECT_EQ(M::ProduitSansDebordement(-7, 6), -42);
  EXPECT_EQ(M::ProduitSansDebordement(std::numeric_limits<int32_t>::min(), 1), -2147483647);
}

TEST(Mathematique, RoundingOfReals) {
  EXPECT_EQ(M::PartieEntiere(-1.5), -2);
  // This is the closest double below 3, so a plain floor would give 2. The function absorbs such a
  // tiny error, yet still takes 2.5 down to 2.
  EXPECT_EQ(M::PartieEntiere(2.9999999999999996), 3);
  EXPECT_EQ(M::PartieEntiere(2.5), 2);
  EXPECT_EQ(M::PartieEntiere(1e10), 2147483647);
  EXPECT_EQ(M::PartieEntiere(-1e10), -2147483647);
  EXPECT_EQ(M::PartieEntiere(std::nan("")), 2147483647);
  // Halves go upwards, not away from zero: 2.5 gives 3 and -2.5 gives -2.
  EXPECT_EQ(M::ReelEnEntier(2.5, TypeArrondi::ArrondiAuPlusProche), 3);
  EXPECT_EQ(M::ReelEnEntier(-2.5, TypeArrondi::ArrondiAuPlusProche), -2);
  EXPECT_EQ(M::ReelEnEntier(2.1, TypeArrondi::ArrondiParExces), 3);
  EXPECT_EQ(M::ReelEnEntier(-2.1, TypeArrondi::ArrondiParExces), -2);
  EXPECT_EQ(M::ReelEnEntier(2.9, TypeArrondi::ArrondiParDefaut), 2);
  EXPECT_TRUE(std::isinf(M::EntierEnReel(-2147483647)));
  EXPECT_LT(M::EntierEnReel(-2147483647), 0);
  EXPECT_EQ(M::EntierEnReel(12), 12.0);
  EXPECT_EQ(M::PourcentageValeur(5, 50, 100), 2);   // 2.5 to the even neighbour
  EXPECT_EQ(M::PourcentageValeur(7, 50, 100), 4);   // 3.5 to the even neighbour
  // 2000000000 * 3 does not fit in 32 bits, so the product has to be held in a wider type before
  // the division.
  EXPECT_EQ(M::PourcentageValeur(2000000000, 3, 4), 1500000000);
  EXPECT_THROW((void)M::PourcentageValeur(1, 1, 0), EDivByZero);
}

TEST(Mathematique, ExactDivisionAndBits) {
  // The remainder is never negative: -7 = 2 * -4 + 1 and 7 = -2 * -3 + 1. The built-in division
  // truncates and would give -3 for the first.
  EXPECT_EQ(M::DivExact(-7, 2), -4);
  EXPECT_EQ(M::DivExact(7, -2), -3);
  EXPECT_EQ(M::DivExact(-8, 2), -4);
  int32_t d = 0, m = 0;
  M::DivModExact(-7, 2, d, m);
  EXPECT_EQ(d, -4);
  EXPECT_EQ(m, 1);
  EXPECT_THROW((void)M::DivExact(1, 0), EDivByZero);
  EXPECT_THROW(M::DivModExact(1, 0, d, m), EDivByZero);
  // The quotient 2147483648 does not fit in an int32_t, and the built-in division is undefined
  // there.
  EXPECT_THROW((void)M::DivExact(std::numeric_limits<int32_t>::min(), -1), ERangeError);
  const uint8_t octets[] = {0xFF, 0x01};
  // Counts the bits set: eight in 0xFF and one in 0x01.
  EXPECT_EQ(M::CompterElements(octets, 2), 9u);
  EXPECT_EQ(M::CompterElements(octets, 0), 0u);
  EXPECT_TRUE(M::EstNombrePremier(2));
  EXPECT_TRUE(M::EstNombrePremier(3));
  EXPECT_TRUE(M::EstNombrePremier(4294967291u));
  EXPECT_FALSE(M::EstNombrePremier(1));
  EXPECT_FALSE(M::EstNombrePremier(9));
  // The smallest factor is 65521, just under the square root, so a search that stops early would
  // call this product prime.
  EXPECT_FALSE(M::EstNombrePremier(65537u * 65521u));
  uint32_t a = 1, b = 2;
  M::Permuter(a, b);
  EXPECT_EQ(a, 2u);
  EXPECT_EQ(b, 1u);
}

}  // namespace
