/*
 * Finds the comparer, serialiser or text form for a type descriptor. A comparer or serialiser
 * lookup tries the type's own attributes, then a cache, then the registered functions, and last a
 * fallback chosen from kind and size; what the last two steps give is cached, even when it is
 * null. Text forms come from the attributes alone. Registering a function drops the cached answer,
 * so it takes effect at the next lookup.
 */
#include "objectmodel/meta/RegistresTypes.h"

#include <QHash>

#include "objectmodel/serialisation/Serialiseurs.h"

namespace {
// Both tables are keyed by the descriptor's address. The size is not part of the key: the first
// size asked for a descriptor fixes its fallback until Enregistrer or Vider drops it.
template <class F>
struct TRegistre {
  QHash<PTypeInfo, F> Enregistres;
  QHash<PTypeInfo, F> Cache;

  F Obtenir(PTypeInfo infos, int taille, F (*calculer)(PTypeInfo, int)) {
    if (infos == nullptr) return nullptr;
    const auto it = Cache.constFind(infos);
    if (it != Cache.constEnd()) return it.value();
    const auto e = Enregistres.constFind(infos);
    const F f = e != Enregistres.constEnd() ? e.value() : calculer(infos, taille);
    Cache.insert(infos, f);
    return f;
  }
  void Enregistrer(PTypeInfo infos, F f) {
    Enregistres.insert(infos, f);
    // A fallback, or null, may already be cached for this descriptor and would hide the new
    // function.
    Cache.remove(infos);
  }
  void Vider() {
    Enregistres.clear();
    Cache.clear();
  }
};

// Built at the first call, so it is ready even for a registration made during static
// initialisation.
TRegistre<TComparateur_>& Comparateurs() {
  static TRegistre<TComparateur_> r;
  return r;
}
TRegistre<TSerialiseur_>& Serialiseurs() {
  static TRegistre<TSerialiseur_> r;
  return r;
}

// Obtenir has ruled out a null descriptor before calling this. Size picks among the integers, sign
// does not: 4 bytes gives ComparerInteger for int32_t and uint32_t alike, so uint32_t is
// registered on its own. Int64 and records have no fallback and get null.
TComparateur_ RepliComparateur(PTypeInfo infos, int taille) {
  switch (infos->Kind) {
    case TTypeKind::tkInteger:
      return taille == 1   ? &TBaseComparer::ComparerByte
             : taille == 2 ? &TBaseComparer::ComparerWord
             : taille == 4 ? &TBaseComparer::ComparerInteger
                           : nullptr;
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar:
      return taille == 1   ? &TBaseComparer::ComparerAnsiChar
             : taille == 2 ? &TBaseComparer::ComparerChar
                           : nullptr;
    case TTypeKind::tkEnumeration:
    case TTypeKind::tkSet:
      return taille == 1 ? &TBaseComparer::ComparerByte : nullptr;
    case TTypeKind::tkFloat:
      return taille == 8 ? &TBaseComparer::ComparerReal : nullptr;
    case TTypeKind::tkClass:
      return &TBaseComparer::ComparerTObject;
    case TTypeKind::tkUString:
      return &TBaseComparer::ComparerTexte;
    default:
      return nullptr;
  }
}

// Enumerations, sets, wide characters and classes get null here, unlike with the comparers, so
// bool and QChar depend on their registration. A 4-byte float is the reverse: it has a fallback
// serialiser but no fallback comparer.
TSerialiseur_ RepliSerialiseur(PTypeInfo infos, int taille) {
  switch (infos->Kind) {
    case TTypeKind::tkInteger:
      return taille == 1   ? &TBaseSerialiseur::SerialiserByte
             : taille == 2 ? &TBaseSerialiseur::SerialiserWord
             : taille == 4 ? &TBaseSerialiseur::SerialiserInteger
                           : nullptr;
    case TTypeKind::tkChar:
      return taille == 1 ? &TBaseSerialiseur::SerialiserByte : nullptr;
    case TTypeKind::tkFloat:
      // The 80-bit float is held as long double (16 bytes here): its float type decides.
      if (infos->FloatType == TFloatType::ftExtended) return &TBaseSerialiseur::SerialiserExtended;
      return taille == 4   ? &TBaseSerialiseur::SerialiserSingle
             : taille == 8 ? &TBaseSerialiseur::SerialiserReal
                           : nullptr;
    case TTypeKind::tkUString:
      return &TBaseSerialiseur::SerialiserString;
    default:
      return nullptr;
  }
}

template <class F>
F Attribut(PTypeInfo infos, F TAttributsType::*membre) {
  return infos != nullptr && infos->Attributs != nullptr ? infos->Attributs->*membre : nullptr;
}
}  // namespace

TComparateur_ TInfosGlobalesComparateurs::GetInfo(PTypeInfo infos, int taille) {
  // Read before the registry on each call, so Enregistrer cannot override a comparer the type
  // declares for itself.
  if (const TComparateur_ a = Attribut(infos, &TAttributsType::DefaultComparer)) return a;
  return Comparateurs().Obtenir(infos, taille, &RepliComparateur);
}
void TInfosGlobalesComparateurs::Enregistrer(PTypeInfo infos, TComparateur_ c) {
  Comparateurs().Enregistrer(infos, c);
}
void TInfosGlobalesComparateurs::Vider() { Comparateurs().Vider(); }

TSerialiseur_ TInfosGlobalesSerialiseurs::GetInfo(PTypeInfo infos, int taille) {
  if (const TSerialiseur_ a = Attribut(infos, &TAttributsType::DefaultSerializer)) return a;
  return Serialiseurs().Obtenir(infos, taille, &RepliSerialiseur);
}
void TInfosGlobalesSerialiseurs::Enregistrer(PTypeInfo infos, TSerialiseur_ s) {
  Serialiseurs().Enregistrer(infos, s);
}
void TInfosGlobalesSerialiseurs::Vider() { Serialiseurs().Vider(); }

TClassStringReprDecl TInfosGlobalesStringRepr::GetInfo(PTypeInfo infos, int /*taille*/) {
  return Attribut(infos, &TAttributsType::DefaultStringRepr);
}

void EnregistrerComparateursEtSerialiseurs() {
  using C = TInfosGlobalesComparateurs;
  using S = TInfosGlobalesSerialiseurs;
  using B = TBaseSerialiseur;
  C::Enregistrer(TypeInfo<uint32_t>(), &TBaseComparer::ComparerCardinal);
  S::Enregistrer(TypeInfo<uint32_t>(), &B::SerialiserCardinal);
  // TDateTime is a double in C++, so TypeInfo<double>() would answer the Double descriptor; the
  // address of its own descriptor keeps the two entries apart.
  C::Enregistrer(&TypeInfoTDateTime, &TBaseComparer::ComparerDate);
  S::Enregistrer(&TypeInfoTDateTime, &B::SerialiserTDateTime);
  C::Enregistrer(TypeInfo<bool>(), &TBaseComparer::ComparerBoolean);
  S::Enregistrer(TypeInfo<bool>(), &B::SerialiserBool);
  C::Enregistrer(TypeInfo<int32_t>(), &TBaseComparer::ComparerInteger);
  S::Enregistrer(TypeInfo<int32_t>(), &B::SerialiserInteger);
  C::Enregistrer(TypeInfo<double>(), &TBaseComparer::ComparerReal);
  S::Enregistrer(TypeInfo<double>(), &B::SerialiserReal);
  C::Enregistrer(TypeInfo<uint16_t>(), &TBaseComparer::ComparerWord);
  S::Enregistrer(TypeInfo<uint16_t>(), &B::SerialiserWord);
  C::Enregistrer(TypeInfo<QChar>(), &TBaseComparer::ComparerChar);
  S::Enregistrer(TypeInfo<QChar>(), &B::SerialiserChar);
  S::Enregistrer(TypeInfo<QString>(), &B::SerialiserString);
  C::Enregistrer(TypeInfo<int64_t>(), &TBaseComparer::ComparerInt64);
  C::Enregistrer(TypeInfo<TGUID>(), &TBaseComparer::ComparerTGUID);
  // The small signed integers compare as signed numbers.
  C::Enregistrer(TypeInfo<int8_t>(), &ComparerShortInt);
  // By kind and size alone int16_t would get ComparerWord, and -1 has the same 16 bits as 65535.
  C::Enregistrer(TypeInfo<int16_t>(), &ComparerSmallInt);
}
