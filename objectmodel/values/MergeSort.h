#pragma once
// Stable merge sort over natural runs (short runs extended by binary insertion). Every access
// is bounded by the indices, so a comparison that breaks the ordering contract gives a
// meaningless order, never a memory fault.

#include <QString>
#include <algorithm>
#include <vector>

#include "foundation/kernel/KrExceptions.h"

template <class T>
class TMergeSort {
 public:
  // cmp(a, b) < 0 when a sorts before b.
  template <class Cmp>
  static void Sort(std::vector<T>& valeurs, Cmp cmp) {
    SortRange(valeurs.data(), static_cast<int>(valeurs.size()), 0, static_cast<int>(valeurs.size()), cmp);
  }

  // Sorts [fromIndex, toIndex) of an array of arrayLen elements.
  template <class Cmp>
  static void SortRange(T* valeurs, int arrayLen, int fromIndex, int toIndex, Cmp cmp) {
    if (fromIndex > toIndex) throw EArgumentException(QStringLiteral("fromIndex > toIndex"));
    if (fromIndex < 0) throw EArgumentException(QStringLiteral("fromIndex < 0"));
    if (toIndex > arrayLen) throw EArgumentException(QStringLiteral("toIndex > arrayLen"));
    const int n = toIndex - fromIndex;
    if (n < 2) return;
    T* a = valeurs + fromIndex;
    const int minRun = MinRunLength(n);
    std::vector<int> debuts;
    int i = 0;
    while (i < n) {
      int fin = i + 1;
      if (fin < n) {
        if (cmp(a[fin], a[i]) < 0) {
          while (fin + 1 < n && cmp(a[fin + 1], a[fin]) < 0) ++fin;
          std::reverse(a + i, a + fin + 1);
        } else {
          while (fin + 1 < n && !(cmp(a[fin + 1], a[fin]) < 0)) ++fin;
        }
        ++fin;
      }
      const int forcee = std::min(n, i + minRun);
      if (fin < forcee) {
        InsertionBinaire(a, i, fin, forcee, cmp);
        fin = forcee;
      }
      debuts.push_back(i);
      i = fin;
    }
    debuts.push_back(n);
    std::vector<T> tampon;
    tampon.reserve(256);
    while (debuts.size() > 2) {
      std::vector<int> suivants;
      size_t k = 0;
      for (; k + 2 < debuts.size(); k += 2) {
        Fusionner(a, debuts[k], debuts[k + 1], debuts[k + 2], tampon, cmp);
        suivants.push_back(debuts[k]);
      }
      if (k + 1 < debuts.size()) suivants.push_back(debuts[k]);
      suivants.push_back(n);
      debuts.swap(suivants);
    }
  }

 private:
  static int MinRunLength(int n) {
    int r = 0;
    while (n >= 32) {
      r |= n & 1;
      n >>= 1;
    }
    return n + r;
  }

  // [lo, debut) is sorted; inserts [debut, hi) into it.
  template <class Cmp>
  static void InsertionBinaire(T* a, int lo, int debut, int hi, Cmp cmp) {
    for (int i = debut; i < hi; ++i) {
      T pivot = std::move(a[i]);
      int gauche = lo;
      int droite = i;
      while (gauche < droite) {
        const int milieu = gauche + (droite - gauche) / 2;
        if (cmp(pivot, a[milieu]) < 0)
          droite = milieu;
        else
          gauche = milieu + 1;
      }
      for (int j = i; j > gauche; --j) a[j] = std::move(a[j - 1]);
      a[gauche] = std::move(pivot);
    }
  }

  // Merges the sorted runs [lo, milieu) and [milieu, hi).
  template <class Cmp>
  static void Fusionner(T* a, int lo, int milieu, int hi, std::vector<T>& tampon, Cmp cmp) {
    if (milieu <= lo || milieu >= hi || !(cmp(a[milieu], a[milieu - 1]) < 0)) return;
    tampon.assign(a + lo, a + milieu);
    size_t i = 0;
    int j = milieu;
    int k = lo;
    while (i < tampon.size() && j < hi) {
      if (cmp(a[j], tampon[i]) < 0)
        a[k++] = std::move(a[j++]);
      else
        a[k++] = std::move(tampon[i++]);
    }
    while (i < tampon.size()) a[k++] = std::move(tampon[i++]);
  }
};
