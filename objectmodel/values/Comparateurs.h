#pragma once
// Comparers of the simple types: each compares two values given by address and answers -1, 0
// or 1 (first less, equal, greater).

#include <QString>
#include <cstdint>

using TComparateur_ = int (*)(const void* valeur1, const void* valeur2);

class TBaseComparer {
 public:
  // Unsigned 8-bit.
  static int ComparerAnsiChar(const void* a, const void* b);
  static int ComparerBoolean(const void* a, const void* b);
  static int ComparerByte(const void* a, const void* b);
  // Unsigned 16-bit.
  static int ComparerChar(const void* a, const void* b);
  static int ComparerWord(const void* a, const void* b);
  // Signed 32-bit.
  static int ComparerInteger(const void* a, const void* b);
  static int ComparerLongInt(const void* a, const void* b);
  // Unsigned 32-bit.
  static int ComparerCardinal(const void* a, const void* b);
  // Signed 64-bit.
  static int ComparerInt64(const void* a, const void* b);
  // 64-bit floats in their order; NaN sorts before every number and equals NaN.
  static int ComparerDate(const void* a, const void* b);
  static int ComparerDouble(const void* a, const void* b);
  // 64-bit floats with a relative tolerance of 1e-12 (absolute below 1); NaN as above;
  // infinities in the plain order. The one tolerant comparison of the program (the typed
  // parameters of kind Real, DateTime and Single use it too).
  static int ComparerReels(double x, double y);
  static int ComparerReal(const void* a, const void* b);
  // Two dates (days since 30 December 1899) compared by year and month only.
  static int ComparerMois(const void* a, const void* b);
  // QString: locale comparison of the user's locale, case-sensitive / ignoring case.
  static int ComparerString(const void* a, const void* b);
  static int ComparerTexte(const void* a, const void* b);
  // Object references by address.
  static int ComparerTObject(const void* a, const void* b);
  // 16 bytes in memory order, unsigned, the first difference decides.
  static int ComparerTGUID(const void* a, const void* b);
};

// Signed 8-bit and 16-bit, for the small signed integer types.
int ComparerShortInt(const void* a, const void* b);
int ComparerSmallInt(const void* a, const void* b);

// Locale comparison of two texts in the user's locale (ComparerTexteLocale, one collator per thread).
int CompareTexteLocale(const QString& a, const QString& b, bool ignorerCasse);
