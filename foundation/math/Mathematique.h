#pragma once
// TMethodesMathematique: integer arithmetic that saturates instead of overflowing, with reserved
// values standing for plus and minus infinity, rounding of reals to integers, the program's two
// checksums (CRC-16/ARC and its CRC-32 variant), bit counting and exact division.
//
// Saturation convention:
//   16 bits:  32767 is plus infinity, -32767 minus infinity, -32766 the lowest finite value
//             produced (-32768 is never produced);
//   32 bits:  2147483647 is plus infinity, -2147483647 minus infinity, -2147483646 the lowest
//             finite value produced.

#include <QByteArrayView>
#include <QString>
#include <cstdint>

#include "foundation/kernel/KrExceptions.h"

// Integer division by zero.
KR_DECLARER_EXCEPTION(EDivByZero, Exception);

enum class TypeArrondi : uint8_t { ArrondiParDefaut, ArrondiAuPlusProche, ArrondiParExces };

class TMethodesMathematique {
 public:
  static constexpr int16_t PlusInfini16 = 32767;
  static constexpr int16_t MoinsInfini16 = -32767;
  static constexpr int16_t MinimumFini16 = -32766;
  static constexpr int32_t PlusInfini32 = 2147483647;
  static constexpr int32_t MoinsInfini32 = -2147483647;
  static constexpr int32_t MinimumFini32 = -2147483646;

  // Adds AIncrement to AResultat with saturation; true when the negative limit (or minus
  // infinity) is reached. An infinite AResultat stays as it is; an infinite AIncrement replaces
  // a finite AResultat. A sum reaching plus infinity is not reported. Two finite values never
  // give minus infinity: a finite sum at or below it becomes the lowest finite value and is
  // reported, whatever the sign of AResultat (1 + -32768 gives -32766 and true, not -32767).
  static bool IncrementerSansDebordement(int16_t& AResultat, int16_t AIncrement);
  static bool IncrementerSansDebordement(int32_t& AResultat, int32_t AIncrement);
  // As IncrementerSansDebordement, except that an infinite AIncrement replaces AResultat in
  // every case, also when AResultat is already infinite.
  static bool DebordeSurAjout(int16_t& AResultat, int16_t AIncrement);
  // A x B, or the infinity of the product's sign when it would not fit (strictly).
  [[nodiscard]] static int32_t ProduitSansDebordement(int32_t AVal1, int32_t AVal2);
  // AValeur x AMultiplicateur / AValeur100 in extended precision, rounded to the nearest with
  // halves to the even neighbour. AValeur100 = 0 raises EDivByZero.
  [[nodiscard]] static int32_t PourcentageValeur(int32_t AValeur, int32_t AMultiplicateur, int32_t AValeur100);
  // Exact primality (1 and 0 are not prime).
  [[nodiscard]] static bool EstNombrePremier(uint32_t ANombre);
  // The integer part rounded toward minus infinity, saturated to the infinities; a value a hair
  // below an integer counts as that integer.
  [[nodiscard]] static int32_t PartieEntiere(double AReel);
  [[nodiscard]] static int32_t ReelEnEntier(double AReel, TypeArrondi AArrondi);
  // The infinities become the real infinities.
  [[nodiscard]] static double EntierEnReel(int32_t AEntier);

  // CRC-16/ARC: reflected 0x8005, register from 0, no final complement.
  [[nodiscard]] static uint16_t Crc16(const void* ABuffer, uint32_t ATaille);
  [[nodiscard]] static uint16_t Crc16(QByteArrayView AOctets);
  [[nodiscard]] static uint16_t Crc16(const QByteArray& AOctets) { return Crc16(QByteArrayView(AOctets)); }
  // The reflected CRC-32 table (0xEDB88320) with the register starting at 0 and no final
  // complement: not the common CRC-32 (which starts at 0xFFFFFFFF and complements).
  [[nodiscard]] static uint32_t Crc32(const void* ABuffer, uint32_t ATaille);
  [[nodiscard]] static uint32_t Crc32(QByteArrayView AOctets);
  [[nodiscard]] static uint32_t Crc32(const QByteArray& AOctets) { return Crc32(QByteArrayView(AOctets)); }
  // Over the text's UTF-16 little-endian bytes (two per code unit).
  [[nodiscard]] static uint32_t Crc32(const QString& AChaine);

  // The number of bits set in the ATaille bytes at AEnsemble.
  [[nodiscard]] static uint32_t CompterElements(const void* AEnsemble, uint32_t ATaille);
  static void Permuter(uint32_t& AVal1, uint32_t& AVal2);
  static void Permuter(int32_t& AVal1, int32_t& AVal2);
  // The quotient rounded toward minus infinity when ANum is negative (truncated otherwise);
  // a zero divisor raises EDivByZero.
  [[nodiscard]] static int32_t DivExact(int32_t ANum, int32_t ADenom);
  static void DivModExact(int32_t ANum, int32_t ADenom, int32_t& ADiv, int32_t& AMod);
};
