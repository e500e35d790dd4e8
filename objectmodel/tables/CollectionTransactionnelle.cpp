/*
 * Searches and edits the list by linear scan and the set by binary search, which relies on the
 * set's ascending order.
 */
#include "objectmodel/tables/CollectionTransactionnelle.h"

#include <algorithm>

bool TListe_Transactionnelle::Contains(uint32_t valeur) const {
  for (int i = 0; i < Count(); ++i)
    if ((*this)[i] == valeur) return true;
  return false;
}

int TListe_Transactionnelle::RemoveAll(uint32_t valeur) {
  int n = 0;
  // Goes backwards because Delete shifts later values left; a forward scan of {7, 7} would skip
  // the second 7.
  for (int i = Count() - 1; i >= 0; --i) {
    if ((*this)[i] == valeur) {
      Delete(i);
      ++n;
    }
  }
  return n;
}

bool TEnsemble_Transactionnel::Chercher(uint32_t valeur, int& position) const {
  const uint32_t* debut = Donnees();
  const uint32_t* fin = debut + Count();
  const uint32_t* p = std::lower_bound(debut, fin, valeur);
  position = static_cast<int>(p - debut);
  return p != fin && *p == valeur;
}

bool TEnsemble_Transactionnel::Add(uint32_t valeur) {
  int position;
  if (Chercher(valeur, position)) return false;
  InsertInterne(position, valeur);
  return true;
}

bool TEnsemble_Transactionnel::Contains(uint32_t valeur) const {
  int position;
  return Chercher(valeur, position);
}

int TEnsemble_Transactionnel::Find(uint32_t valeur) const {
  int position;
  return Chercher(valeur, position) ? position : -Count() - 1;
}

bool TEnsemble_Transactionnel::Remove(uint32_t valeur) {
  int position;
  if (!Chercher(valeur, position)) return false;
  Delete(position);
  return true;
}

// The order is checked before Clear, so a rejected list leaves the set unchanged. The cells are
// written directly without journal records, because inside a level Clear has already saved the old
// array. {3, 3, 5} with highIndex 2 stores 3 and 5; highIndex -1 gives an empty set.
void TEnsemble_Transactionnel::AssignSorted(const uint32_t* valeurs, int highIndex) {
  for (int i = 1; i <= highIndex; ++i)
    if (valeurs[i] < valeurs[i - 1])
      throw ERangeError(LoadResString(CollectionTransactionnelle_RS_ListeNonTriee));
  Clear();
  Reserver(highIndex + 21);
  uint32_t* items = ItemsBruts();
  int n = 0;
  for (int i = 0; i <= highIndex; ++i)
    if (n == 0 || items[n - 1] != valeurs[i]) items[n++] = valeurs[i];
  DefinirCount(n);
}
