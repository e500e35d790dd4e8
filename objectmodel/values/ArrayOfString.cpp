/*
 * Holds a list of strings that can be sorted under a comparison mode and parameter. Chercher is
 * the centre: it gives Ajouter the insertion point in an always-sorted array and gives Supprimer
 * each element to remove. Changes by position are ignored when the array is always sorted;
 * otherwise they drop the sorted flag where the order may break, since Chercher relies on that
 * flag to halve its range. The parameter variants unwrap a string parameter and forward to the
 * string methods.
 */
#include "objectmodel/values/ArrayOfString.h"

#include "objectmodel/values/MethodesParametres.h"
#include "objectmodel/values/Parametres.h"

namespace {
// A null parameter also fails the cast, so callers use the result without testing it.
TParametreString* ParametreTexte(IInterface* AParametre) {
  auto* parametre = dynamic_cast<TParametreString*>(AParametre);
  if (!parametre) LeverTranstypageInvalide();
  return parametre;
}
}  // namespace

IPtr<IMetaInfo> TArrayOfString::MetaInfoTypeElements() { return TMethodesString::DeclarerMetaInfo(); }

const TArrayOfString& TArrayOfString::MemeClasse(const TCustomArray* ASource) {
  const auto* source = dynamic_cast<const TArrayOfString*>(ASource);
  if (!source) LeverTranstypageInvalide();
  return *source;
}

// --- values ---

QString TArrayOfString::GetValeur(int32_t i) const { return Valide(i) ? FElements[i] : QString(); }

void TArrayOfString::SetValeur(int32_t i, const QString& AValeur) {
  // A write at a chosen position could break a permanent order, so it is ignored just like an
  // invalid index.
  if (ToujoursTrie() || !Valide(i)) return;
  FElements[i] = AValeur;
  SetTrie(false);
}

// Does no checking and leaves the sorted flag alone: the caller must pass a position from 0 to the
// element count and deal with the flag.
void TArrayOfString::InsererA(const QString& AValeur, int32_t j) {
  PreparerInsertion();
  FElements.insert(j, AValeur);
}

void TArrayOfString::Inserer(const QString& AValeur, int32_t j) {
  // A position equal to the element count is accepted and appends.
  if (ToujoursTrie() || j < 0 || j > NombreElements()) return;
  InsererA(AValeur, j);
  SetTrie(false);
}

int32_t TArrayOfString::Ajouter(const QString& AValeur) {
  if (!ToujoursTrie()) {
    const int32_t position = NombreElements();
    InsererA(AValeur, position);
    SetTrie(false);
    return position;
  }
  int32_t position = 0;
  // Even when nothing is found, the position is where the value belongs: adding "b" to "a", "c"
  // gives 1, and an empty array gives 0. When a duplicate is refused, the position of the equal
  // element already present is returned.
  const bool trouve = Chercher(AValeur, ModeComparaison(), true, 0, position, ParamComparaison());
  if (!trouve || DoublonsAutorises()) InsererA(AValeur, position);
  return position;
}

int32_t TArrayOfString::Supprimer(const QString& AValeur, int32_t n) {
  int32_t supprimes = 0;
  int32_t position = 0;
  // A negative n removes every match and 0 removes none. Each pass searches again from the start
  // because a removal shifts the later elements.
  while ((n < 0 || supprimes < n) && Chercher(AValeur, ModeComparaison(), true, 0, position, ParamComparaison())) {
    SupprimerA(position);
    ++supprimes;
  }
  return supprimes;
}

bool TArrayOfString::Retirer(const QString& AValeur) { return Supprimer(AValeur, -1) > 0; }

bool TArrayOfString::Chercher(const QString& AValeur, int32_t AMode, bool APremier, int32_t ADebut,
                              int32_t& APosition, IInterface* AParam) const {
  APosition = ADebut;
  const int32_t n = NombreElements();
  // An invalid start, which includes any start in an empty array, fails with APosition left equal
  // to ADebut.
  if (ADebut < 0 || ADebut >= n) return false;
  const auto comparer = [&](int32_t i) {
    // The result places the searched value against the element: -1 before it, 0 equal, 1 after it;
    // anything else means they have no usable order.
    return static_cast<int>(TMethodesString::Comparer(AValeur, FElements[i], AMode, AParam));
  };
  bool trouve = false;
  // Halving is valid only under the very mode and parameter the array is sorted by; any other
  // search scans element by element.
  if (Trie() && AMode == ModeComparaison() && AParam == ParamComparaison()) {
    // The midpoint halved as an unsigned number: low + high never overflows.
    const auto milieu = [](int32_t bas, int32_t haut) {
      // The low bound may be -1, which wraps as unsigned and wraps back in the sum: -1 and 4 give
      // 3, halved to 1.
      return static_cast<int32_t>((static_cast<uint32_t>(bas) + static_cast<uint32_t>(haut)) >> 1);
    };
    if (APremier) {
      // Both bounds lie outside the range still to test. An equal element becomes the high bound,
      // so the search closes on the first match at or after ADebut: for "b" in "a", "b", "b", "c"
      // from 0 it tests 1, then 0, and answers 1. Without a match, the high bound ends on the
      // first greater element, or on the count.
      int32_t bas = ADebut - 1;
      int32_t haut = n;
      while (bas + 1 < haut) {
        const int32_t m = milieu(bas, haut);
        const int r = comparer(m);
        if (r == -1) {
          haut = m;
        } else if (r == 0) {
          haut = m;
          trouve = true;
        } else if (r == 1) {
          bas = m;
        } else {
          break;
        }
      }
      APosition = haut;
    } else {
      // The mirror search: an equal element becomes the low bound, which closes on the last match
      // at or before ADebut. For "b" in "a", "b", "b", "c" from 3 it tests 1, 2, 3 and answers 2.
      // Without a match it ends on the last smaller element, or -1.
      int32_t bas = -1;
      int32_t haut = ADebut + 1;
      while (bas + 1 < haut) {
        const int32_t m = milieu(bas, haut);
        const int r = comparer(m);
        if (r == -1) {
          haut = m;
        } else if (r == 0 || r == 1) {
          bas = m;
          trouve = trouve || r == 0;
        } else {
          return trouve;
        }
      }
      APosition = bas;
    }
    return trouve;
  }
  if (APremier) {
    for (int32_t i = ADebut; i < n; ++i) {
      const int r = comparer(i);
      if (r == 0) {
        APosition = i;
        return true;
      }
      // An element without a usable order stops the scan, and APosition tells which one it was.
      if (r != -1 && r != 1) {
        APosition = i;
        return false;
      }
    }
    APosition = n;
  } else {
    for (int32_t i = ADebut; i >= 0; --i) {
      const int r = comparer(i);
      if (r == 0) {
        APosition = i;
        return true;
      }
      if (r != -1 && r != 1) {
        APosition = i;
        return false;
      }
    }
    APosition = -1;
  }
  return false;
}

// --- TCustomArray ---

void TArrayOfString::SetNombreElements(int32_t n) {
  if (n < 0) n = 0;
  FElements.resize(n);
  // Taille is raised when too small but not lowered when the array shrinks.
  if (n > Taille()) DefinirTaille(n);
}

void TArrayOfString::ViderElement(int32_t i) {
  if (Valide(i)) FElements[i].clear();
}

int TArrayOfString::Comparer(int32_t i, int32_t j, IInterface* AParam, int32_t AMode) const {
  // An index outside the array compares as an empty string.
  return TMethodesString::Comparer(GetValeur(i), GetValeur(j), AMode, AParam);
}

QString TArrayOfString::TracerElement(int32_t i, bool AComplet, TCustomTraceur* ATraceur) {
  return TMethodesString::Tracer(GetValeur(i), AComplet, ATraceur);
}

void TArrayOfString::SerialiserElement(int32_t i, IFormatter* AFormatter, TClasseFormat) {
  AFormatter->EcrireString(GetValeur(i));
}

void TArrayOfString::DeserialiserElement(int32_t i, IFormatter* AFormatter, TClasseFormat) {
  // An invalid index reads nothing from the formatter, so the array must be sized beforehand.
  if (Valide(i)) AFormatter->LireString(FElements[i]);
}

void TArrayOfString::SupprimerA(int32_t i) {
  if (Valide(i)) FElements.removeAt(i);
}

bool TArrayOfString::EstNul(int32_t i) const { return !Valide(i) || FElements[i].isEmpty(); }

void TArrayOfString::AssignerElements(TCustomArray* ASource) {
  FElements = MemeClasse(ASource).FElements;
  DefinirTaille(NombreElements());
}

void TArrayOfString::AjouterTout(TCustomArray* ASource) {
  const QList<QString> valeurs = MemeClasse(ASource).FElements;  // the source may be this array
  // Going through Ajouter applies the order and duplicate rules to each value.
  for (const QString& v : valeurs) Ajouter(v);
}

void TArrayOfString::SupprimerTout(TCustomArray* ASource) {
  // A copy is needed because the source may be this array, whose list shrinks during the loop.
  const QList<QString> valeurs = MemeClasse(ASource).FElements;
  for (const QString& v : valeurs) Supprimer(v, -1);
}

void TArrayOfString::Echanger(int32_t i, int32_t j) {
  if (i == j || !Valide(i) || !Valide(j) || ToujoursTrie()) return;
  // Swapping two elements that compare equal keeps the order, so the flag is dropped only when
  // they differ.
  if (Comparer(i, j, ParamComparaison(), ModeComparaison()) != 0) SetTrie(false);
  FElements.swapItemsAt(i, j);
}

void TArrayOfString::Deplacer(int32_t i, int32_t j) {
  if (i == j || !Valide(i) || !Valide(j) || ToujoursTrie()) return;
  // The element ends at index j and those between shift by one: moving 0 to 2 turns "a", "b", "c"
  // into "b", "c", "a".
  FElements.move(i, j);
  SetTrie(false);
}

void TArrayOfString::LireDansParametre(int32_t i, IInterface* AParametre) {
  ParametreTexte(AParametre)->SetValeur(GetValeur(i));
}

void TArrayOfString::EcrireDepuisParametre(int32_t i, IInterface* AParametre) {
  // SetValeur's refusals apply here too, so an always-sorted array stays unchanged.
  SetValeur(i, ParametreTexte(AParametre)->GetValeur());
}

void TArrayOfString::InsererParametre(IInterface* AParametre, int32_t j) {
  Inserer(ParametreTexte(AParametre)->GetValeur(), j);
}

int32_t TArrayOfString::AjouterParametre(IInterface* AParametre) {
  return Ajouter(ParametreTexte(AParametre)->GetValeur());
}

int32_t TArrayOfString::SupprimerParametre(IInterface* AParametre, int32_t n) {
  return Supprimer(ParametreTexte(AParametre)->GetValeur(), n);
}

bool TArrayOfString::ChercherParametre(IInterface* AParametre, int32_t AMode, bool APremier, int32_t ADebut,
                                       int32_t& APosition, IInterface* AParam) {
  return Chercher(ParametreTexte(AParametre)->GetValeur(), AMode, APremier, ADebut, APosition, AParam);
}
