#pragma once
// Durations in days (1 = 24 hours), 8 bytes: one 64-bit float. NaN means no duration; plus and
// minus infinity are durations.
//
// Comparisons use the floating comparison at the default tolerance: two values are equal when
// they differ by at most the larger of 1E-12 x the smaller magnitude and 1E-12. A NaN is neither
// less than, equal to nor greater than anything. The comparer of the type (TComparerDuree)
// orders every value, NaN included, so that sorting works either way.

#include <QString>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "objectmodel/meta/AttributsType.h"
#include "objectmodel/meta/TypeInfo.h"

struct TypeDuree {
  double FValeur = std::numeric_limits<double>::quiet_NaN();

  [[nodiscard]] static TypeDuree De(double AJours) {
    TypeDuree d;
    d.FValeur = AJours;
    return d;
  }
  [[nodiscard]] static TypeDuree Aucune() { return {}; }

  [[nodiscard]] bool EstInfini() const { return std::isinf(FValeur); }
  [[nodiscard]] bool EstNaN() const { return std::isnan(FValeur); }

  bool operator<(const TypeDuree& AAutre) const { return *this < AAutre.FValeur; }
  bool operator==(const TypeDuree& AAutre) const { return *this == AAutre.FValeur; }
  bool operator>(const TypeDuree& AAutre) const { return *this > AAutre.FValeur; }
  bool operator<(double AValeur) const;
  bool operator==(double AValeur) const;
  bool operator>(double AValeur) const;
};
static_assert(sizeof(TypeDuree) == 8);
static_assert(std::is_trivially_copyable_v<TypeDuree> && std::is_standard_layout_v<TypeDuree>);

// -1, 0 or 1 by the floating comparison at the default tolerance; NaN gives 0 with NaN and sorts
// before every number. Antisymmetric: exchanging the values negates the result.
[[nodiscard]] int ComparerValeursDuree(double AValeur1, double AValeur2);

// The comparer of TypeDuree: 0 for identical bits, otherwise ComparerValeursDuree. The mode
// form negates the result for the descending order (AMode 1), as every kind's comparison does.
class TComparerDuree {
 public:
  static int ComparerDurees(const void* ADuree1, const void* ADuree2);
  [[nodiscard]] static int ComparerDureesSelonMode(const TypeDuree& ADuree1, const TypeDuree& ADuree2, int AMode);
  static TComparateur_ GetComparateur() { return &ComparerDurees; }
};

inline constexpr TAttributsType AttributsDuree{&TComparerDuree::ComparerDurees, nullptr, nullptr};
KR_TYPEINFO(TypeDuree, AvecAttributs(TypeInfoDeBase<TypeDuree>(TTypeKind::tkRecord, "TypeDuree"), &AttributsDuree))
