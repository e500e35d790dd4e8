#pragma once
// The helpers a type may declare for itself, in its type descriptor: its comparer, its
// serialiser and its text form. The per-type registries (RegistresTypes.h) answer them before
// any registration or fallback.
//
//   inline constexpr TAttributsType KAttributsSemaine{&ComparerSemaine, &SerialiserSemaine, &KReprSemaine};
//   KR_TYPEINFO(TSemaine, AvecAttributs(TypeInfoRecord<TSemaine>("TSemaine", ...), &KAttributsSemaine))
//
// A fixed array indexed by an enumeration names that enumeration with AvecTypeIndex:
//   using TTableauJours = std::array<TPlage, 7>;
//   KR_TYPEINFO(TTableauJours, AvecTypeIndex(TypeInfoTableauFixe<TTableauJours>("TTableauJours",
//               TypeInfo<TPlage>(), 7), TypeInfo<TypeJour>()))

#include <QString>

#include "objectmodel/values/Comparateurs.h"
#include "objectmodel/meta/TypeInfo.h"

class IFormatterTypesSimples;

enum class TypeModeSerialisation : uint8_t { mSerialise, mDeserialise };

// Writes (mSerialise) or reads (mDeserialise) the value at `contenu`; answers the formatter's
// result (bytes moved, or -1).
using TSerialiseur_ = int (*)(TypeModeSerialisation mode, void* contenu, IFormatterTypesSimples* formatter);

// Text form of a value type: to text and back (the reverse answers false when not offered).
struct TStringReprDecl {
  QString (*ToStringRepr)(const void* contenu) = nullptr;
  bool (*FromStrinRepr)(void* contenu, const QString& repr) = nullptr;
};
using TClassStringReprDecl = const TStringReprDecl*;

struct TAttributsType {
  TComparateur_ DefaultComparer = nullptr;
  TSerialiseur_ DefaultSerializer = nullptr;
  TClassStringReprDecl DefaultStringRepr = nullptr;
};

constexpr TTypeInfo AvecAttributs(TTypeInfo t, const TAttributsType* attributs) {
  t.Attributs = attributs;
  return t;
}

constexpr TTypeInfo AvecTypeIndex(TTypeInfo t, PTypeInfo typeIndex) {
  t.TypeIndex = typeIndex;
  return t;
}

// The descriptor of T when T has one, else null.
template <class T>
constexpr PTypeInfo TypeInfoSiDeclare() {
  if constexpr (requires { TTypeInfoDe<T>::Info; })
    return TypeInfo<T>();
  else
    return nullptr;
}
