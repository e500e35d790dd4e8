/*
 * Orders pairs of values given by address: integers, floats, dates, texts, object references and
 * GUIDs. Integers and references go through the template Ordre, and exact floats through
 * OrdreFlottant, which the tolerant and month comparisons also use for NaN and infinities. The
 * void pointers carry no type, so the caller must pick the comparer that matches the stored value.
 */
#include "objectmodel/values/Comparateurs.h"

#include <QDate>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/kernel/KrGuid.h"
#include "foundation/text/ComparaisonTexte.h"
#include "objectmodel/serialisation/LectureValeur_p.h"

namespace {
// T sets both width and sign: the byte 0xFF is 255 as uint8_t but -1 as int8_t. Comparing twice
// avoids the overflow a subtraction could cause.
template <class T>
int Ordre(const void* a, const void* b) {
  const T x = LireValeur<T>(a);
  const T y = LireValeur<T>(b);
  return x < y ? -1 : (y < x ? 1 : 0);
}

// NaN before every number, equal to NaN; then the plain order.
int OrdreFlottant(double x, double y) {
  const bool nx = std::isnan(x);
  const bool ny = std::isnan(y);
  // With a plain "<", NaN would come out equal to every number and break the sort order.
  if (nx || ny) return nx == ny ? 0 : (nx ? -1 : 1);
  return x < y ? -1 : (y < x ? 1 : 0);
}

int MoisDe(double jours) {
  // Rounds down, not towards zero: -0.25 falls on 29 December 1899, where truncation would give
  // the 30th.
  const QDate d = QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(jours)));
  // Numbers months consecutively across years: December 2023 is 24288 and January 2024 is 24289.
  return d.year() * 12 + d.month();
}
}  // namespace

int TBaseComparer::ComparerAnsiChar(const void* a, const void* b) { return Ordre<uint8_t>(a, b); }
// The raw byte is compared, so two true values stored as 1 and 255 are not equal.
int TBaseComparer::ComparerBoolean(const void* a, const void* b) { return Ordre<uint8_t>(a, b); }
int TBaseComparer::ComparerByte(const void* a, const void* b) { return Ordre<uint8_t>(a, b); }
int TBaseComparer::ComparerChar(const void* a, const void* b) { return Ordre<uint16_t>(a, b); }
int TBaseComparer::ComparerWord(const void* a, const void* b) { return Ordre<uint16_t>(a, b); }
int TBaseComparer::ComparerInteger(const void* a, const void* b) { return Ordre<int32_t>(a, b); }
int TBaseComparer::ComparerLongInt(const void* a, const void* b) { return Ordre<int32_t>(a, b); }
int TBaseComparer::ComparerCardinal(const void* a, const void* b) { return Ordre<uint32_t>(a, b); }
int TBaseComparer::ComparerInt64(const void* a, const void* b) { return Ordre<int64_t>(a, b); }

int TBaseComparer::ComparerDate(const void* a, const void* b) {
  return OrdreFlottant(LireValeur<double>(a), LireValeur<double>(b));
}
int TBaseComparer::ComparerDouble(const void* a, const void* b) {
  return OrdreFlottant(LireValeur<double>(a), LireValeur<double>(b));
}

int TBaseComparer::ComparerReels(double x, double y) {
  // Infinities in the plain order: the relative tolerance of an infinite magnitude would make
  // the two infinities equal.
  if (std::isnan(x) || std::isnan(y) || std::isinf(x) || std::isinf(y)) return OrdreFlottant(x, y);
  if (x == y) return 0;
  // The smaller magnitude sets the scale: around 1000000 the tolerance is 1e-6, so a gap of 5e-7
  // counts as equal. If either value is below 1 in magnitude, the floor of 1e-12 applies.
  const double tolerance = std::max(1e-12 * std::min(std::fabs(x), std::fabs(y)), 1e-12);
  if (std::fabs(x - y) <= tolerance) return 0;
  return x < y ? -1 : 1;
}

int TBaseComparer::ComparerReal(const void* a, const void* b) {
  return ComparerReels(LireValeur<double>(a), LireValeur<double>(b));
}

int TBaseComparer::ComparerMois(const void* a, const void* b) {
  const double x = LireValeur<double>(a);
  const double y = LireValeur<double>(b);
  // These must be handled before MoisDe, which converts to an integer and has no valid result for
  // them.
  if (std::isnan(x) || std::isnan(y) || std::isinf(x) || std::isinf(y)) return OrdreFlottant(x, y);
  const int mx = MoisDe(x);
  const int my = MoisDe(y);
  return mx < my ? -1 : (my < mx ? 1 : 0);
}

int CompareTexteLocale(const QString& a, const QString& b, bool ignorerCasse) {
  return ComparerTexteLocale(a, b, ignorerCasse ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

int TBaseComparer::ComparerString(const void* a, const void* b) {
  return CompareTexteLocale(*static_cast<const QString*>(a), *static_cast<const QString*>(b), false);
}
int TBaseComparer::ComparerTexte(const void* a, const void* b) {
  return CompareTexteLocale(*static_cast<const QString*>(a), *static_cast<const QString*>(b), true);
}

int TBaseComparer::ComparerTObject(const void* a, const void* b) { return Ordre<uintptr_t>(a, b); }

int TBaseComparer::ComparerTGUID(const void* a, const void* b) {
  const auto x = static_cast<const TGUID*>(a)->EnOctets();
  const auto y = static_cast<const TGUID*>(b)->EnOctets();
  const int r = std::memcmp(x.data(), y.data(), x.size());
  // memcmp promises only a sign, so the result is reduced to -1, 0 or 1.
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int ComparerShortInt(const void* a, const void* b) { return Ordre<int8_t>(a, b); }
int ComparerSmallInt(const void* a, const void* b) { return Ordre<int16_t>(a, b); }
