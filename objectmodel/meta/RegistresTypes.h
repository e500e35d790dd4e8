#pragma once
// Program-wide registries from a type descriptor to its comparer, serialiser and text form.
// A registry answers what the type declares for itself (its attributes), else what was
// registered for it, else a fallback by kind and size; results are cached per descriptor.
// Main thread only.

#include "objectmodel/meta/AttributsType.h"

class TInfosGlobalesComparateurs {
 public:
  [[nodiscard]] static TComparateur_ GetInfo(PTypeInfo infos, int taille);
  static void Enregistrer(PTypeInfo infos, TComparateur_ comparateur);
  static void Vider();
};

class TInfosGlobalesSerialiseurs {
 public:
  [[nodiscard]] static TSerialiseur_ GetInfo(PTypeInfo infos, int taille);
  static void Enregistrer(PTypeInfo infos, TSerialiseur_ serialiseur);
  static void Vider();
};

// Only types that declare a text form have one.
class TInfosGlobalesStringRepr {
 public:
  [[nodiscard]] static TClassStringReprDecl GetInfo(PTypeInfo infos, int taille);
};

// Registers the comparers and serialisers of the simple types (object model's registration).
void EnregistrerComparateursEtSerialiseurs();
