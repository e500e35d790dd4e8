/*
 * Stateless arithmetic helpers. The saturating additions settle the infinities first, then share
 * AjouterFini for finite operands; ReelEnEntier reduces its rounding modes to PartieEntiere; the
 * checksums run over tables built at compile time. Both divisions pass through VerifierDiviseur,
 * which throws before any result is written.
 */
#include "foundation/math/Mathematique.h"

#include <array>
#include <bit>
#include <cfenv>
#include <cmath>
#include <limits>

#include "foundation/kernel/ResourceStrings.h"

KR_RESOURCESTRING(Mathematique_RS_DivisionParZero, "Division par zéro");
KR_RESOURCESTRING(Mathematique_RS_DebordementDivision, "Débordement de division entière");

namespace {

// The saturating sum shared by both widths; `Limites` gives plus infinity, minus infinity and
// the lowest finite value. A finite sum at or below minus infinity (the type's lowest value
// included, also reached from a non-negative AResultat) becomes the lowest finite value and is
// reported.
template <typename T>
bool AjouterFini(T& r, T i, T plusInfini, T moinsInfini, T minimumFini) {
  // Summed in 64 bits, so the addition cannot overflow before the limits are tested.
  const int64_t somme = static_cast<int64_t>(r) + static_cast<int64_t>(i);
  // Two non-negative operands can only cross the upper limit: in 16 bits, 32000 + 1000 gives 32767
  // and false.
  if (r >= 0 && i >= 0) {
    r = somme > plusInfini ? plusInfini : static_cast<T>(somme);
    return false;
  }
  if (somme <= moinsInfini) {
    r = minimumFini;
    return true;
  }
  // At least one operand is negative here, so the sum is below the other one and needs no upper
  // test.
  r = static_cast<T>(somme);
  return false;
}

template <typename T>
bool Incrementer(T& r, T i, T plusInfini, T moinsInfini, T minimumFini) {
  // AResultat is tested before the increment, so plus infinity plus minus infinity stays plus
  // infinity and answers false.
  if (r == plusInfini || r == moinsInfini) return r == moinsInfini;
  if (i == plusInfini || i == moinsInfini) {
    r = i;
    return i == moinsInfini;
  }
  return AjouterFini(r, i, plusInfini, moinsInfini, minimumFini);
}

constexpr std::array<uint32_t, 256> TableReflechie(uint32_t polynome) {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    // Works out the effect of one byte on the register, low bit first, so the checksum loops can
    // take a whole byte per step.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (polynome ^ (c >> 1)) : (c >> 1);
    table[n] = c;
  }
  return table;
}

constexpr auto TableCrc32 = TableReflechie(0xEDB88320u);
constexpr auto TableCrc16 = TableReflechie(0xA001u);

void VerifierDiviseur(int32_t num, int32_t denom) {
  if (denom == 0) throw EDivByZero(LoadResString(Mathematique_RS_DivisionParZero));
  // The quotient would be 2147483648, one more than int32_t holds, and the language leaves that
  // division undefined.
  if (num == std::numeric_limits<int32_t>::min() && denom == -1)
    throw ERangeError(LoadResString(Mathematique_RS_DebordementDivision));
}

}  // namespace

bool TMethodesMathematique::IncrementerSansDebordement(int16_t& AResultat, int16_t AIncrement) {
  return Incrementer<int16_t>(AResultat, AIncrement, PlusInfini16, MoinsInfini16, MinimumFini16);
}

bool TMethodesMathematique::IncrementerSansDebordement(int32_t& AResultat, int32_t AIncrement) {
  return Incrementer<int32_t>(AResultat, AIncrement, PlusInfini32, MoinsInfini32, MinimumFini32);
}

bool TMethodesMathematique::DebordeSurAjout(int16_t& AResultat, int16_t AIncrement) {
  // The replacement comes before the test of AResultat: minus infinity added to plus infinity
  // gives minus infinity and true, where IncrementerSansDebordement keeps plus infinity.
  if (AIncrement == PlusInfini16 || AIncrement == MoinsInfini16) AResultat = AIncrement;
  if (AResultat == PlusInfini16 || AResultat == MoinsInfini16) return AResultat == MoinsInfini16;
  return AjouterFini<int16_t>(AResultat, AIncrement, PlusInfini16, MoinsInfini16, MinimumFini16);
}

int32_t TMethodesMathematique::ProduitSansDebordement(int32_t AVal1, int32_t AVal2) {
  // Also protects the division by a below.
  if (AVal1 == 0) return 0;
  // Widened first, because the absolute value of -2147483648 does not fit in 32 bits.
  const int64_t a = std::abs(static_cast<int64_t>(AVal1));
  const int64_t b = std::abs(static_cast<int64_t>(AVal2));
  // Dividing the limit avoids forming a product that overflows. The comparison is strict: 2 x
  // 1073741822 is multiplied, 2 x 1073741823 becomes infinity.
  if (PlusInfini32 / a > b) return AVal1 * AVal2;
  return ((AVal1 >= 0) == (AVal2 >= 0)) ? PlusInfini32 : MoinsInfini32;
}

int32_t TMethodesMathematique::PourcentageValeur(int32_t AValeur, int32_t AMultiplicateur, int32_t AValeur100) {
  if (AValeur100 == 0) throw EDivByZero(LoadResString(Mathematique_RS_DivisionParZero));
  const long double v =
      static_cast<long double>(AValeur) * static_cast<long double>(AMultiplicateur) / static_cast<long double>(AValeur100);
  // 5 x 50 / 100 = 2.5 gives 2, and 7 x 50 / 100 = 3.5 gives 4.
  const long double arrondi = std::nearbyintl(v);  // the default mode: nearest, halves to even
  if (arrondi >= 2147483647.0L) return PlusInfini32;
  if (arrondi <= -2147483648.0L) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(arrondi);
}

bool TMethodesMathematique::EstNombrePremier(uint32_t ANombre) {
  if (ANombre < 2) return false;
  if (ANombre % 2 == 0) return ANombre == 2;
  // The divisor has 64 bits because near the top of the range 65537 x 65537 is needed to end the
  // loop, and in 32 bits that square would wrap to 131073.
  for (uint64_t d = 3; d * d <= ANombre; d += 2)
    if (ANombre % d == 0) return false;
  return true;
}

int32_t TMethodesMathematique::PartieEntiere(double AReel) {
  // Out-of-range values must leave before the cast, which is undefined for them; a NaN counts as
  // plus infinity.
  if (std::isnan(AReel) || AReel > 2147483647.0) return PlusInfini32;
  if (AReel < -2147483647.0) return MoinsInfini32;
  const double f = std::floor(AReel);
  const double suivant = f + 1.0;
  // The margin is relative for large values and never below 1e-12. 2.9999999999999996 lies within
  // it of 3 and gives 3, while 2.5 gives 2.
  const double tolerance = std::max(std::min(std::fabs(suivant), std::fabs(AReel)) * 1e-12, 1e-12);
  const double resultat = (suivant < AReel || std::fabs(suivant - AReel) <= tolerance) ? suivant : f;
  if (resultat > 2147483647.0) return PlusInfini32;
  return static_cast<int32_t>(resultat);
}

int32_t TMethodesMathematique::ReelEnEntier(double AReel, TypeArrondi AArrondi) {
  switch (AArrondi) {
    case TypeArrondi::ArrondiParDefaut:
      return PartieEntiere(AReel);
    case TypeArrondi::ArrondiAuPlusProche:
      // Halves go up, not to the even neighbour: 2.5 gives 3 and -2.5 gives -2.
      return PartieEntiere(AReel + 0.5);
    case TypeArrondi::ArrondiParExces:
      // Rounding up is rounding down mirrored: 2.1 becomes -2.1, then -3, then 3. The negation
      // cannot overflow, since PartieEntiere never returns less than -2147483647.
      return -PartieEntiere(-AReel);
  }
  return PartieEntiere(AReel);
}

double TMethodesMathematique::EntierEnReel(int32_t AEntier) {
  if (AEntier == MoinsInfini32) return -std::numeric_limits<double>::infinity();
  if (AEntier == PlusInfini32) return std::numeric_limits<double>::infinity();
  return static_cast<double>(AEntier);
}

uint16_t TMethodesMathematique::Crc16(const void* ABuffer, uint32_t ATaille) {
  const auto* p = static_cast<const uint8_t*>(ABuffer);
  uint32_t registre = 0;
  // The register's low byte, combined with the next input byte, picks the table entry. As the
  // register starts at 0, empty input gives 0 and leading zero bytes leave no trace.
  for (uint32_t n = 0; n < ATaille; ++n) registre = TableCrc16[(registre ^ p[n]) & 0xFF] ^ (registre >> 8);
  return static_cast<uint16_t>(registre);
}

uint16_t TMethodesMathematique::Crc16(QByteArrayView AOctets) {
  return Crc16(AOctets.data(), static_cast<uint32_t>(AOctets.size()));
}

uint32_t TMethodesMathematique::Crc32(const void* ABuffer, uint32_t ATaille) {
  const auto* p = static_cast<const uint8_t*>(ABuffer);
  uint32_t registre = 0;
  for (uint32_t n = 0; n < ATaille; ++n) registre = TableCrc32[(registre ^ p[n]) & 0xFF] ^ (registre >> 8);
  return registre;
}

uint32_t TMethodesMathematique::Crc32(QByteArrayView AOctets) {
  return Crc32(AOctets.data(), static_cast<uint32_t>(AOctets.size()));
}

uint32_t TMethodesMathematique::Crc32(const QString& AChaine) {
  uint32_t registre = 0;
  for (const QChar c : AChaine) {
    const uint16_t u = c.unicode();
    // Low byte first by arithmetic, not by memory layout, so the result is the same on any host.
    registre = TableCrc32[(registre ^ (u & 0xFF)) & 0xFF] ^ (registre >> 8);
    registre = TableCrc32[(registre ^ (u >> 8)) & 0xFF] ^ (registre >> 8);
  }
  return registre;
}

uint32_t TMethodesMathematique::CompterElements(const void* AEnsemble, uint32_t ATaille) {
  const auto* p = static_cast<const uint8_t*>(AEnsemble);
  uint32_t n = 0;
  for (uint32_t i = 0; i < ATaille; ++i) n += static_cast<uint32_t>(std::popcount(p[i]));
  return n;
}

void TMethodesMathematique::Permuter(uint32_t& AVal1, uint32_t& AVal2) { std::swap(AVal1, AVal2); }
void TMethodesMathematique::Permuter(int32_t& AVal1, int32_t& AVal2) { std::swap(AVal1, AVal2); }

int32_t TMethodesMathematique::DivExact(int32_t ANum, int32_t ADenom) {
  VerifierDiviseur(ANum, ADenom);
  const int32_t q = ANum / ADenom;
  // C++ division truncates toward zero, so a negative inexact quotient is lowered by one: -7 / 2
  // is -3 remainder -1, and gives -4.
  return (ANum < 0 && ANum % ADenom != 0) ? q - 1 : q;
}

void TMethodesMathematique::DivModExact(int32_t ANum, int32_t ADenom, int32_t& ADiv, int32_t& AMod) {
  VerifierDiviseur(ANum, ADenom);
  ADiv = ANum / ADenom;
  AMod = ANum % ADenom;
  // Both outputs move together so that ADiv x ADenom + AMod still equals ANum: for -7 and 2, -3
  // and -1 become -4 and 1.
  if (ANum < 0 && AMod != 0) {
    ADiv -= 1;
    AMod += ADenom;
  }
}
