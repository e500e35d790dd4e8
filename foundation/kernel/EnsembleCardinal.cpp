/*
 * Implements a sorted set over an array that copies and iterators may share. Trouver gives the
 * position that Ajouter and Enlever work at, and both make the array private before they write to
 * it. Only the first FCount slots hold elements; the rest is spare room whose content must not be
 * read. A set without an array has FCount 0, which keeps the searches from touching the null
 * pointer.
 */
#include "foundation/kernel/EnsembleCardinal.h"

#include <algorithm>

#include "foundation/kernel/KrExceptions.h"

TypeEnsembleCardinal::TIterateurFwd TypeEnsembleCardinal::Iterateur() const {
  // Sharing the array raises its use count, so the next Ajouter or Enlever on the set writes to a
  // copy and the iterator's values stay as they were.
  return TIterateurFwd(FItems, FCount);
}

bool TypeEnsembleCardinal::Trouver(uint32_t valeur, int& position) const {
  int bas = 0;
  int haut = FCount - 1;
  while (bas <= haut) {
    const int milieu = (bas + haut) / 2;
    const uint32_t v = (*FItems)[static_cast<size_t>(milieu)];
    if (v < valeur) {
      bas = milieu + 1;
    } else if (v > valeur) {
      haut = milieu - 1;
    } else {
      position = milieu;
      return true;
    }
  }
  // Here everything before bas is smaller and everything from bas on is larger. Searching 7 in {2,
  // 5, 9} tests 5, then 9, and ends with bas = 2, the place between 5 and 9.
  position = bas;
  return false;
}

bool TypeEnsembleCardinal::Contient(uint32_t valeur) const {
  int position = 0;
  return Trouver(valeur, position);
}

void TypeEnsembleCardinal::RendrePrive() {
  if (FItems && FItems.use_count() > 1) FItems = std::make_shared<TCardinalDynArray>(*FItems);
}

bool TypeEnsembleCardinal::Ajouter(uint32_t valeur) {
  int position = FCount;
  // A value above the last one skips the search and keeps position at FCount, the end.
  if (FCount > 0 && valeur <= (*FItems)[static_cast<size_t>(FCount - 1)]) {
    if (Trouver(valeur, position)) return false;
  }
  // Also true for a set with no array (0 == 0), which then gets 8 slots; later growth goes to 12,
  // then 18.
  if (Capacite() == FCount) {
    // Full: a new, private array of the next capacity (shared or not, the old one stays
    // with whoever else holds it).
    auto nouveau = std::make_shared<TCardinalDynArray>(static_cast<size_t>(CapaciteSuivante(FCount)), 0u);
    if (FItems) std::copy_n(FItems->begin(), FCount, nouveau->begin());
    FItems = std::move(nouveau);
  } else {
    RendrePrive();
  }
  auto& items = *FItems;
  // Moves from the back because the ranges overlap. Adding 7 to {2, 5, 9} shifts 9 to index 3 and
  // frees index 2; the capacity test above guarantees the extra slot.
  std::move_backward(items.begin() + position, items.begin() + FCount, items.begin() + FCount + 1);
  items[static_cast<size_t>(position)] = valeur;
  ++FCount;
  return true;
}

bool TypeEnsembleCardinal::Enlever(uint32_t valeur) {
  int position = 0;
  if (!Trouver(valeur, position)) return false;
  // Done after the search, so an absent value never causes a copy.
  RendrePrive();
  auto& items = *FItems;
  if (position < FCount - 1) {
    std::move(items.begin() + position + 1, items.begin() + FCount, items.begin() + position);
    items[static_cast<size_t>(FCount - 1)] = 0;
  }
  --FCount;
  return true;
}

uint32_t TypeEnsembleCardinal::Element(int position) const {
  // With 3 elements, -1 becomes 2, while -4 becomes -1 and is refused by the next test.
  if (position < 0) position += FCount;
  if (position < 0 || position >= FCount) throw ERangeError(LoadResString(SysConst_RS_ErreurEtendue));
  return (*FItems)[static_cast<size_t>(position)];
}

void TypeEnsembleCardinal::Reinitialiser() {
  FCount = 0;
  FItems.reset();
}

void TypeEnsembleCardinal::Union(const TypeEnsembleCardinal& autre, TypeEnsembleCardinal& resultat) const {
  // Sized for two sets with nothing in common. {1, 4} and {4, 6} get 4 slots but fill 3, since
  // equal values advance both indexes and are written once; the last slot stays as spare capacity.
  auto items = std::make_shared<TCardinalDynArray>(static_cast<size_t>(FCount + autre.FCount), 0u);
  size_t n = 0;
  int i = 0;
  int j = 0;
  while (i < FCount && j < autre.FCount) {
    const uint32_t a = (*FItems)[static_cast<size_t>(i)];
    const uint32_t b = (*autre.FItems)[static_cast<size_t>(j)];
    if (a < b) {
      (*items)[n++] = a;
      ++i;
    } else if (b < a) {
      (*items)[n++] = b;
      ++j;
    } else {
      (*items)[n++] = a;
      ++i;
      ++j;
    }
  }
  for (; i < FCount; ++i) (*items)[n++] = (*FItems)[static_cast<size_t>(i)];
  for (; j < autre.FCount; ++j) (*items)[n++] = (*autre.FItems)[static_cast<size_t>(j)];
  // Built aside first: the result may be this set or the other one.
  resultat.FItems = std::move(items);
  resultat.FCount = static_cast<int>(n);
}
