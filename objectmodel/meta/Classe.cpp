/*
 * Tests ancestry by climbing parent links and comparing descriptor addresses, not names, and
 * builds the base descriptors on first call, each after its parent's.
 */
#include "objectmodel/meta/Classe.h"

bool TClasse::HeriteDe(const TClasse* autre) const {
  for (const TClasse* c = this; c; c = c->FParent)
    if (c == autre) return true;
  return false;
}

const TClasse& ClasseTObject() {
  static const TClasseSimple c("TObject", nullptr);
  return c;
}

const TClasse& ClasseTObjetInterfacable() {
  static const TClasseSimple c("TObjetInterfacable", &ClasseTObject());
  return c;
}

const TClasse& ClasseException() {
  static const TClasseSimple c("Exception", &ClasseTObject());
  return c;
}
