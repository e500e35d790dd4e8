#pragma once
// TypeEnsembleString: a small set of texts kept sorted (ordinal order of the UTF-16 code
// units, so case-sensitive; the empty text sorts first) in a dynamic array and searched by
// bisection.
//
// A value type: copies share their storage until one of them changes; a change first gives
// the changing copy storage of its own, so the others keep their texts. Texts added in
// increasing order are appended with one comparison each; the storage grows by half its
// capacity from a first capacity of 8 (8, 12, 18, 27, ...).

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>
#include <vector>

class TypeEnsembleString {
 public:
  TypeEnsembleString() = default;

  // Empties the set, sets the capacity to the number of texts given and adds each of them
  // in order (a repeated text is held once).
  void AffecterTableau(const QStringList& textes);
  void AffecterTableau(std::initializer_list<QString> textes) { AffecterTableau(QStringList(textes)); }
  // Inserts the text at its sorted place; false, with nothing changed, when it is there.
  bool Ajouter(const QString& texte);
  [[nodiscard]] bool Contient(const QString& texte) const;
  // Empties the set and lets go of its storage.
  void Reinitialiser();

  [[nodiscard]] int Count() const { return FCount; }
  [[nodiscard]] int Capacite() const { return FItems ? static_cast<int>(FItems->size()) : 0; }
  [[nodiscard]] const QString& operator[](int rang) const { return (*FItems)[static_cast<size_t>(rang)]; }

 private:
  // Bisection from position `bas`: true and the position when found, else false and the
  // position where the text belongs.
  bool Chercher(const QString& texte, int bas, int& position) const;
  void Inserer(int position, const QString& texte);
  // Gives this set storage of its own of `capacite` slots (at least FCount).
  void Detacher(int capacite);

  int FCount = 0;
  std::shared_ptr<std::vector<QString>> FItems;
};
