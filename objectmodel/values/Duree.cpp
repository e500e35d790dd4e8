/*
 * Compares day counts with the tolerant comparison of TBaseComparer: the operators answer false as
 * soon as a NaN is involved, while the TComparerDuree functions also give NaN a rank, so that
 * sorting has an order for it.
 */
#include "objectmodel/values/Duree.h"

#include <cstring>

#include "objectmodel/values/Comparateurs.h"

int ComparerValeursDuree(double AValeur1, double AValeur2) {
  // The real comparer's order: NaN first and equal to NaN, then the tolerant comparison.
  return TBaseComparer::ComparerReal(&AValeur1, &AValeur2);
}

namespace {
bool Egal(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return false;
  return ComparerValeursDuree(a, b) == 0;
}
}  // namespace

bool TypeDuree::operator<(double AValeur) const {
  return !std::isnan(FValeur) && !std::isnan(AValeur) && ComparerValeursDuree(FValeur, AValeur) < 0;
}

bool TypeDuree::operator==(double AValeur) const { return Egal(FValeur, AValeur); }

bool TypeDuree::operator>(double AValeur) const {
  return !std::isnan(FValeur) && !std::isnan(AValeur) && ComparerValeursDuree(FValeur, AValeur) > 0;
}

int TComparerDuree::ComparerDurees(const void* ADuree1, const void* ADuree2) {
  // Identical bits settle the matter without a numeric comparison; 0.0 and -0.0 differ in bits, so
  // they go on to the tolerant comparison, which finds them equal.
  if (std::memcmp(ADuree1, ADuree2, sizeof(double)) == 0) return 0;
  double a = 0;
  double b = 0;
  // Copying the bytes avoids any assumption about the alignment or type behind the untyped
  // pointers.
  std::memcpy(&a, ADuree1, sizeof a);
  std::memcpy(&b, ADuree2, sizeof b);
  return ComparerValeursDuree(a, b);
}

int TComparerDuree::ComparerDureesSelonMode(const TypeDuree& ADuree1, const TypeDuree& ADuree2, int AMode) {
  const int r = ComparerDurees(&ADuree1, &ADuree2);
  return AMode == 1 ? -r : r;
}
