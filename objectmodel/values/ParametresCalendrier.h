#pragma once
// Typed parameters of the calendar kinds: durations (TypeDuree) and week sets (TypeDomaine).
// See Parametres.h for what a typed parameter is.

#include "objectmodel/values/Domaine.h"
#include "objectmodel/values/Duree.h"
#include "objectmodel/values/Parametres.h"

// A duration, written with EcrireDouble (its day count). Empties to 0; null when NaN; compared
// by day count at the default tolerance, descending in mode 1; traced with its debug text.
struct TMethodesDuree {
  using TValeur = TypeDuree;
  static constexpr bool ParReference = false;
  static IPtr<IMetaInfo> DeclarerMetaInfo();
  static void Vider(TypeDuree& v, bool) { v = TypeDuree::De(0); }
  static bool EstValeurNulle(const TypeDuree& v) { return v.EstNaN(); }
  static TypeResultatComparaison Comparer(const TypeDuree& a, const TypeDuree& b, int mode,
                                          const void* param = nullptr);
  static QString Libelle() { return QStringLiteral("TypeDuree"); }
  static QString Texte(const TypeDuree& v);
  static QString Tracer(const TypeDuree& v, bool, TCustomTraceur* t) {
    return TracageObjets::TracerDonnee(t, Libelle(), Texte(v));
  }
  static void Serialiser(const TypeDuree& v, IFormatter* f, TClasseFormat format);
  static void Deserialiser(IFormatter* f, TClasseFormat format, TypeDuree& v);
};

// A week set, written as its 8 bytes read as one little-endian Int64 (EcrireInt64). Empties
// to 8 zero bytes; null when no week 1..52 is set (the empty-flag byte ignored); compared by
// the images as signed integers, the larger image first; traced with its bracketed text.
struct TMethodesParametreDomaine {
  using TValeur = TypeDomaine;
  static constexpr bool ParReference = false;
  static IPtr<IMetaInfo> DeclarerMetaInfo();
  static void Vider(TypeDomaine& v, bool) { v = TypeDomaine::DepuisImage(0); }
  static bool EstValeurNulle(const TypeDomaine& v) { return v.EstVide(); }
  static TypeResultatComparaison Comparer(const TypeDomaine& a, const TypeDomaine& b, int mode,
                                          const void* param = nullptr);
  static QString Libelle() { return QStringLiteral("TypeDomaine"); }
  static QString Texte(const TypeDomaine& v) { return DomaineEnChaine(v); }
  static QString Tracer(const TypeDomaine& v, bool, TCustomTraceur* t) {
    return TracageObjets::TracerDonnee(t, Libelle(), Texte(v));
  }
  static void Serialiser(const TypeDomaine& v, IFormatter* f, TClasseFormat format);
  static void Deserialiser(IFormatter* f, TClasseFormat format, TypeDomaine& v);
};

class TParametreDuree final : public TParametreDe<TMethodesDuree> {
  KR_PARAMETRE(TParametreDuree)
};
class TParametreDomaine final : public TParametreDe<TMethodesParametreDomaine> {
  KR_PARAMETRE(TParametreDomaine)
};
