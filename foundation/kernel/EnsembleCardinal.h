#pragma once
// TypeEnsembleCardinal: a sorted set of 32-bit unsigned values without duplicates.
//
// A value type: copies share one array (reference counted) until one of them changes it;
// the change makes the array private first (copy on write). An iterator keeps the array
// and the count the set had when it was made, so it walks that snapshot whatever happens
// to the set afterwards. Appending values in increasing order needs no search and costs
// amortised constant time (the array grows by half). Main thread only, like every copy.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/kernel/ResourceStrings.h"


using TCardinalDynArray = std::vector<uint32_t>;

class TypeEnsembleCardinal {
 public:
  // Forward iterator over the elements the set had when the iterator was made.
  class TIterateurFwd {
   public:
    [[nodiscard]] bool Valide() const { return FIndexCourant != FLimIndex; }
    uint32_t Suivant() { return (*FItems)[static_cast<size_t>(FIndexCourant++)]; }

   private:
    friend class TypeEnsembleCardinal;
    TIterateurFwd(std::shared_ptr<const TCardinalDynArray> items, int limite)
        : FItems(std::move(items)), FLimIndex(limite) {}
    std::shared_ptr<const TCardinalDynArray> FItems;
    int FLimIndex = 0;
    int FIndexCourant = 0;
  };

  TypeEnsembleCardinal() = default;
  // Copyable on purpose: a value record whose array is shared until changed.

  [[nodiscard]] TIterateurFwd Iterateur() const;

  // Inserts the value at its sorted place; false, and no change, when already present.
  bool Ajouter(uint32_t valeur);
  [[nodiscard]] bool Contient(uint32_t valeur) const;
  // Binary search; when absent, position is where the value would be inserted.
  bool Trouver(uint32_t valeur, int& position) const;
  // Removes the value; whether it was present.
  bool Enlever(uint32_t valeur);
  // The value at a position; a negative position counts from the end (-1 is the last).
  // Raises ERangeError outside the elements.
  [[nodiscard]] uint32_t Element(int position) const;
  // Empties the set and keeps its array for reuse.
  void Vider() { FCount = 0; }
  // Empties the set and releases its array.
  void Reinitialiser();
  // Every value of either set once, sorted.
  void Union(const TypeEnsembleCardinal& autre, TypeEnsembleCardinal& resultat) const;

  [[nodiscard]] int Count() const { return FCount; }
  // Length of the array (at least Count).
  [[nodiscard]] int Capacite() const { return FItems ? static_cast<int>(FItems->size()) : 0; }

  // The capacity after a full array of n elements: 8 up to 7, then n + n / 2.
  [[nodiscard]] static int CapaciteSuivante(int n) { return n <= 7 ? 8 : n + n / 2; }

 private:
  void RendrePrive();

  int FCount = 0;
  std::shared_ptr<TCardinalDynArray> FItems;
};
