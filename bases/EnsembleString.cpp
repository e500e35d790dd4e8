/*
 * Keeps distinct texts sorted in an array that copies of the set share. Additions and lookups go
 * through one bisection, and an insertion detaches the storage when it is full or shared before
 * moving anything.
 */
#include "bases/EnsembleString.h"

#include <utility>

namespace {

// Ordinal comparison of the UTF-16 code units.
int Comparer(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive); }

}  // namespace

void TypeEnsembleString::AffecterTableau(const QStringList& textes) {
  FCount = 0;
  FItems.reset();
  // A new array rather than a cleared one, so copies sharing the old one keep their texts.
  if (!textes.isEmpty()) FItems = std::make_shared<std::vector<QString>>(static_cast<size_t>(textes.size()));
  for (const QString& texte : textes) (void)Ajouter(texte);
}

// With "A", "C", "E" and the text "D" from 0, the middle 1 is too small and 2 too large; the loop
// ends with bas at 2, where "D" belongs.
bool TypeEnsembleString::Chercher(const QString& texte, int bas, int& position) const {
  int haut = FCount - 1;
  while (haut >= bas) {
    const int milieu = (bas + haut) / 2;
    const int c = Comparer((*FItems)[static_cast<size_t>(milieu)], texte);
    if (c < 0) {
      bas = milieu + 1;
    } else if (c > 0) {
      haut = milieu - 1;
    } else {
      position = milieu;
      return true;
    }
  }
  position = bas;
  return false;
}

bool TypeEnsembleString::Ajouter(const QString& texte) {
  if (FCount == 0) {
    Inserer(0, texte);
    return true;
  }
  if (Comparer((*FItems)[static_cast<size_t>(FCount - 1)], texte) < 0) {
    Inserer(FCount, texte);
    return true;
  }
  int position = 0;
  if (Chercher(texte, 0, position)) return false;
  Inserer(position, texte);
  return true;
}

bool TypeEnsembleString::Contient(const QString& texte) const {
  if (FCount == 0) return false;
  int position = 0;
  return Chercher(texte, 0, position);
}

void TypeEnsembleString::Reinitialiser() {
  FCount = 0;
  FItems.reset();
}

void TypeEnsembleString::Detacher(int capacite) {
  auto copie = std::make_shared<std::vector<QString>>(static_cast<size_t>(capacite));
  for (int i = 0; i < FCount; ++i) (*copie)[static_cast<size_t>(i)] = (*FItems)[static_cast<size_t>(i)];
  FItems = std::move(copie);
}

void TypeEnsembleString::Inserer(int position, const QString& texte) {
  const int capacite = Capacite();
  // Growing already copies, so sharing matters only when there is room left.
  if (capacite == FCount) {
    Detacher(capacite < 8 ? 8 : capacite + capacite / 2);
  } else if (FItems.use_count() > 1) {
    Detacher(capacite);
  }
  auto& items = *FItems;
  // Moves from the end down, so no text is overwritten before it has moved.
  for (int i = FCount; i > position; --i) items[static_cast<size_t>(i)] = std::move(items[static_cast<size_t>(i - 1)]);
  items[static_cast<size_t>(position)] = texte;
  ++FCount;
}
