#pragma once
// Small value lists (objects, numbers, texts) without journal, with a forward iterator. A list
// is a value: copies share their array until one of them appends.

#include <QList>
#include <QString>
#include <cstdint>
#include <initializer_list>

#include "objectmodel/tables/CollectionTransactionnelle.h"

template <class T>
class TypeListeValeurs {
 public:
  TypeListeValeurs() = default;

  void Ajouter(const T& valeur) {
    if (FCount >= FItems.size()) FItems.resize(FCount <= 7 ? 8 : FCount + FCount / 2);
    FItems[FCount] = valeur;  // detaches an array shared with another copy
    ++FCount;
  }
  void AjouterTableau(std::initializer_list<T> valeurs) {
    for (const T& v : valeurs) Ajouter(v);
  }
  template <class Conteneur>
  void AjouterTableau(const Conteneur& valeurs) {
    for (const T& v : valeurs) Ajouter(v);
  }
  void Vider() { FCount = 0; }
  [[nodiscard]] QList<T> Elements() const { return FItems.mid(0, FCount); }
  [[nodiscard]] int Count() const { return static_cast<int>(FCount); }
  [[nodiscard]] int Capacite() const { return static_cast<int>(FItems.size()); }

  // A negative index counts from the end (-1 is the last element).
  [[nodiscard]] const T& operator[](int index) const {
    const qsizetype i = index < 0 ? FCount + index : index;
    if (i < 0 || i >= FCount)
      throw ERangeError(Format(LoadResString(CollectionTransactionnelle_RS_IndiceHorsLimites), {index}));
    return FItems.at(i);
  }

  // Releases the array.
  void Liberer() {
    FCount = 0;
    FItems = QList<T>();
  }
  void Affecter(std::initializer_list<T> valeurs) {
    Liberer();
    AjouterTableau(valeurs);
  }

  // Removes every occurrence of a value; answers how many went.
  int Retirer(const T& valeur) {
    QList<T> reste;
    int n = 0;
    for (qsizetype i = 0; i < FCount; ++i) {
      if (FItems.at(i) == valeur)
        ++n;
      else
        reste.append(FItems.at(i));
    }
    if (n > 0) {
      FCount = reste.size();
      FItems = reste;
    }
    return n;
  }

  // Iterates the elements present when it was made.
  class TIterateurFwd {
   public:
    explicit TIterateurFwd(const TypeListeValeurs& liste) : FItems(liste.FItems), FLimIndex(liste.FCount) {}
    [[nodiscard]] bool Valide() const { return FIndexCourant != FLimIndex; }
    const T& Suivant() { return FItems.at(FIndexCourant++); }

   private:
    QList<T> FItems;
    qsizetype FLimIndex;
    qsizetype FIndexCourant = 0;
  };
  [[nodiscard]] TIterateurFwd Iterateur() const { return TIterateurFwd(*this); }

  // Range-for over the current elements.
  [[nodiscard]] auto begin() const { return FItems.cbegin(); }
  [[nodiscard]] auto end() const { return FItems.cbegin() + FCount; }

 private:
  qsizetype FCount = 0;
  QList<T> FItems;
};

template <class O>
using TypeListeObjet = TypeListeValeurs<O*>;
using TypeListeCardinal = TypeListeValeurs<uint32_t>;
using TypeListeString = TypeListeValeurs<QString>;
