/*
 * Finds the comparer or text form of a type, with the address of its descriptor as the key. A
 * comparer lookup tries the cache, then the type's own comparer, the registered ones and a choice
 * by kind and size; the outcome is cached, null included. Registering drops the cached answer for
 * that type, so it also takes effect after a first lookup. Text forms come straight from the
 * descriptor.
 */
#include "objectmodel/RegistresTypes.h"

#include <QChar>
#include <cstring>

namespace {
struct TRegistreComparateurs {
  QHash<const TInfosTypeChamp*, TComparateur_> Enregistres;
  QHash<const TInfosTypeChamp*, TComparateur_> Cache;
};
TRegistreComparateurs& Registre() {
  static TRegistreComparateurs r;
  return r;
}
}  // namespace

// Reads through memcpy, so a and b need no alignment. Bytes 0xFF and 0x01 are read as -1 and 1 and
// give -1; compared as unsigned bytes they would give 1.
int ComparerShortInt(const void* a, const void* b) {
  int8_t x, y;
  std::memcpy(&x, a, 1);
  std::memcpy(&y, b, 1);
  return x < y ? -1 : (y < x ? 1 : 0);
}
int ComparerSmallInt(const void* a, const void* b) {
  int16_t x, y;
  std::memcpy(&x, a, 2);
  std::memcpy(&y, b, 2);
  return x < y ? -1 : (y < x ? 1 : 0);
}

TComparateur_ TInfosGlobalesComparateurs::GetInfo(const TInfosTypeChamp* infos, int taille) {
  if (infos == nullptr) return nullptr;
  auto& cache = Registre().Cache;
  const auto it = cache.constFind(infos);
  if (it != cache.constEnd()) return it.value();
  const TComparateur_ c = Calculer(infos, taille);
  // The key leaves out taille: the size given on the first lookup settles the answer for later
  // ones.
  cache.insert(infos, c);
  return c;
}

// A second registration replaces the first. A null comparateur is stored too and then hides the
// fallback by kind, but a comparer declared by the type itself still wins.
void TInfosGlobalesComparateurs::Enregistrer(const TInfosTypeChamp* infos, TComparateur_ comparateur) {
  Registre().Enregistres.insert(infos, comparateur);
  Registre().Cache.remove(infos);
}

void TInfosGlobalesComparateurs::Vider() {
  Registre().Enregistres.clear();
  Registre().Cache.clear();
}

TComparateur_ TInfosGlobalesComparateurs::Calculer(const TInfosTypeChamp* infos, int taille) {
  if (infos->AttrComparateur != nullptr) return infos->AttrComparateur;
  const auto it = Registre().Enregistres.constFind(infos);
  if (it != Registre().Enregistres.constEnd()) return it.value();
  switch (infos->Kind) {
    case TTypeKind::tkInteger:
      // The kind does not tell signed from unsigned: without its registered ComparerCardinal,
      // uint32_t would get ComparerInteger here.
      return taille == 1   ? &TBaseComparer::ComparerByte
             : taille == 2 ? &TBaseComparer::ComparerWord
             : taille == 4 ? &TBaseComparer::ComparerInteger
                           : nullptr;
    case TTypeKind::tkChar:
      return taille == 1   ? &TBaseComparer::ComparerAnsiChar
             : taille == 2 ? &TBaseComparer::ComparerChar
                           : nullptr;
    case TTypeKind::tkWChar:
      return taille == 2 ? &TBaseComparer::ComparerChar : nullptr;
    case TTypeKind::tkEnumeration:
    case TTypeKind::tkSet:
      // Enumerations stored on 2 or 4 bytes compare by their unsigned value too.
      return taille == 1   ? &TBaseComparer::ComparerByte
             : taille == 2 ? &TBaseComparer::ComparerWord
             : taille == 4 ? &TBaseComparer::ComparerCardinal
                           : nullptr;
    case TTypeKind::tkFloat:
      return taille == 8 ? &TBaseComparer::ComparerReal : nullptr;
    case TTypeKind::tkClass:
      return &TBaseComparer::ComparerTObject;
    case TTypeKind::tkUString:
      return &TBaseComparer::ComparerTexte;
    // Records, pointers and tkInt64 end here, so TGUID and int64_t depend on their registered
    // comparers.
    default:
      return nullptr;
  }
}

TClassStringReprDecl TInfosGlobalesStringRepr::GetInfo(const TInfosTypeChamp* infos, int /*taille*/) {
  return infos == nullptr ? nullptr : infos->AttrStringRepr;
}

void EnregistrerComparateursTypesSimples() {
  using C = TInfosGlobalesComparateurs;
  C::Enregistrer(InfoTypeDe<uint32_t>(), &TBaseComparer::ComparerCardinal);
  C::Enregistrer(InfoTypeDe<bool>(), &TBaseComparer::ComparerBoolean);
  C::Enregistrer(InfoTypeDe<int32_t>(), &TBaseComparer::ComparerInteger);
  C::Enregistrer(InfoTypeDe<double>(), &TBaseComparer::ComparerReal);
  C::Enregistrer(InfoTypeDe<uint16_t>(), &TBaseComparer::ComparerWord);
  C::Enregistrer(InfoTypeDe<QChar>(), &TBaseComparer::ComparerChar);
  C::Enregistrer(InfoTypeDe<char>(), &TBaseComparer::ComparerAnsiChar);
  C::Enregistrer(InfoTypeDe<int64_t>(), &TBaseComparer::ComparerInt64);
  C::Enregistrer(InfoTypeDe<TGUID>(), &TBaseComparer::ComparerTGUID);
  // Without these two registrations, int8_t and int16_t are tkInteger and would fall back to
  // ComparerByte and ComparerWord.
  C::Enregistrer(InfoTypeDe<int8_t>(), &ComparerShortInt);
  C::Enregistrer(InfoTypeDe<int16_t>(), &ComparerSmallInt);
}
