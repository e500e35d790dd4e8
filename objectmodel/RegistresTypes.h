#pragma once
// Program-wide registries from a type to its comparer and its text form. A registry answers
// what the type declares for itself, else what was registered for it, else a fallback by
// kind and size; results are cached per type.

#include <QHash>

#include "objectmodel/InfosTypeChamp.h"

class TInfosGlobalesComparateurs {
 public:
  [[nodiscard]] static TComparateur_ GetInfo(const TInfosTypeChamp* infos, int taille);
  static void Enregistrer(const TInfosTypeChamp* infos, TComparateur_ comparateur);
  // Forgets the cache and the registrations (program end).
  static void Vider();

 private:
  static TComparateur_ Calculer(const TInfosTypeChamp* infos, int taille);
};

class TInfosGlobalesStringRepr {
 public:
  // Only types that declare a text form have one.
  [[nodiscard]] static TClassStringReprDecl GetInfo(const TInfosTypeChamp* infos, int taille);
};

// Signed 8-bit and 16-bit comparers, for the small signed integer types.
int ComparerShortInt(const void* a, const void* b);
int ComparerSmallInt(const void* a, const void* b);

// Registers the comparers of the simple types (called by the object model's registration).
void EnregistrerComparateursTypesSimples();
