#pragma once
// What the field descriptors know of a field's type: its kind, its size, the helpers the type
// declares for itself, and (for a record) its fields. A record type lists its fields in a
// function found by argument-dependent lookup, next to the record:
//
//   struct TLigne { QString Nom; uint32_t Numero; bool Affiche; };
//   inline void DecrireChamps(TDescripteurChamps<TLigne>& d) {
//     d.Champ("Nom", &TLigne::Nom);
//     d.Champ("Numero", &TLigne::Numero);
//     d.Champ("Affiche", &TLigne::Affiche);
//   }
//
// A type names its own comparer or text form by specialising TAttributsType:
//
//   template <> struct TAttributsType<TSemaine> {
//     static constexpr TComparateur_ DefaultComparer = &ComparerSemaine;
//     static constexpr const TStringReprDecl* DefaultStringRepr = &KReprSemaine;
//   };

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "foundation/KrGuid.h"
#include "objectmodel/Comparateurs.h"

enum class TTypeKind : uint8_t {
  tkUnknown,
  tkInteger,
  tkChar,
  tkEnumeration,
  tkFloat,
  tkString,
  tkSet,
  tkClass,
  tkMethod,
  tkWChar,
  tkLString,
  tkWString,
  tkVariant,
  tkArray,
  tkRecord,
  tkInterface,
  tkInt64,
  tkDynArray,
  tkUString,
  tkClassRef,
  tkPointer,
  tkProcedure,
};
// The kind's name as written in type descriptions ("tkInteger").
QString NomTypeKind(TTypeKind kind);

// Text form of a value type: to text and back (the reverse is optional).
struct TStringReprDecl {
  QString (*ToStringRepr)(const void* contenu) = nullptr;
  bool (*FromStrinRepr)(void* contenu, const QString& repr) = nullptr;
};
using TClassStringReprDecl = const TStringReprDecl*;

struct TInfosTypeChamp;

// One field of a record type, as declared.
struct TDeclChamp {
  QString Nom;
  int Offset = 0;
  const TInfosTypeChamp* Type = nullptr;
  int Taille = -1;
  // An array field indexed by an enumeration: the value names, lowest first.
  QStringList ValeursEnum;
  const TInfosTypeChamp* TypeElement = nullptr;
  int TailleElement = 0;
};

struct TInfosTypeChamp {
  QString Nom;
  TTypeKind Kind = TTypeKind::tkUnknown;
  int Taille = 0;
  // Declared by the type itself (TAttributsType), null otherwise.
  TComparateur_ AttrComparateur = nullptr;
  TClassStringReprDecl AttrStringRepr = nullptr;
  // Generic text of a value of the type.
  QString (*Texte)(const void* contenu) = nullptr;
  // Fields of a record type, in declaration order.
  std::vector<TDeclChamp> Champs;
};

template <class F>
struct TAttributsType {};

template <class R>
class TDescripteurChamps;

template <class F>
const TInfosTypeChamp* InfoTypeDe();

namespace xi_detail {
template <class F>
concept AvecChamps = std::is_class_v<F> && requires(TDescripteurChamps<F>& d) {
  DecrireChamps(d);
};
template <class F>
concept AvecComparer = requires {
  TAttributsType<F>::DefaultComparer;
};
template <class F>
concept AvecStringRepr = requires {
  TAttributsType<F>::DefaultStringRepr;
};

template <class F>
QString TexteParDefaut(const void* p) {
  const F& v = *static_cast<const F*>(p);
  if constexpr (std::is_same_v<F, bool>) {
    return v ? QStringLiteral("True") : QStringLiteral("False");
  } else if constexpr (std::is_same_v<F, QString>) {
    return v;
  } else if constexpr (std::is_same_v<F, QChar>) {
    return QString(v);
  } else if constexpr (std::is_same_v<F, char>) {
    return QString(QChar::fromLatin1(v));
  } else if constexpr (std::is_enum_v<F>) {
    return QString::number(static_cast<std::underlying_type_t<F>>(v));
  } else if constexpr (std::is_arithmetic_v<F>) {
    return QString::number(v);
  } else if constexpr (std::is_same_v<F, TGUID>) {
    return v.EnChaine();
  } else if constexpr (std::is_pointer_v<F>) {
    return QStringLiteral("$") + QString::number(reinterpret_cast<quintptr>(v), 16).toUpper();
  } else {
    return QString();
  }
}

template <class F>
TTypeKind KindDe() {
  if constexpr (std::is_same_v<F, bool>)
    return TTypeKind::tkEnumeration;
  else if constexpr (std::is_same_v<F, char>)
    return TTypeKind::tkChar;
  else if constexpr (std::is_same_v<F, QChar> || std::is_same_v<F, char16_t>)
    return TTypeKind::tkWChar;
  else if constexpr (std::is_same_v<F, QString>)
    return TTypeKind::tkUString;
  else if constexpr (std::is_enum_v<F>)
    return TTypeKind::tkEnumeration;
  else if constexpr (std::is_integral_v<F>)
    return sizeof(F) == 8 ? TTypeKind::tkInt64 : TTypeKind::tkInteger;
  else if constexpr (std::is_floating_point_v<F>)
    return TTypeKind::tkFloat;
  else if constexpr (std::is_pointer_v<F> && std::is_class_v<std::remove_pointer_t<F>>)
    return TTypeKind::tkClass;
  else if constexpr (std::is_pointer_v<F>)
    return TTypeKind::tkPointer;
  else if constexpr (std::is_array_v<F>)
    return TTypeKind::tkArray;
  else if constexpr (std::is_class_v<F>)
    return TTypeKind::tkRecord;
  else
    return TTypeKind::tkUnknown;
}
}  // namespace xi_detail

// Declares the fields of record R (see the top of this file).
template <class R>
class TDescripteurChamps {
 public:
  explicit TDescripteurChamps(TInfosTypeChamp& infos) : FInfos(infos) {}

  template <class F>
  TDescripteurChamps& Champ(const char* nom, F R::*membre) {
    TDeclChamp c;
    c.Nom = QString::fromUtf8(nom);
    c.Offset = OffsetDe(membre);
    c.Type = InfoTypeDe<F>();
    c.Taille = static_cast<int>(sizeof(F));
    FInfos.Champs.push_back(std::move(c));
    return *this;
  }

  // An array field indexed by an enumeration whose value names are given, lowest first.
  template <class F, size_t N>
  TDescripteurChamps& ChampTableau(const char* nom, std::array<F, N> R::*membre,
                                   const QStringList& valeursEnum) {
    TDeclChamp c;
    c.Nom = QString::fromUtf8(nom);
    c.Offset = OffsetDe(membre);
    c.Taille = static_cast<int>(sizeof(std::array<F, N>));
    c.Type = &FInfosTableau;
    c.ValeursEnum = valeursEnum.mid(0, static_cast<qsizetype>(N));
    c.TypeElement = InfoTypeDe<F>();
    c.TailleElement = static_cast<int>(sizeof(F));
    FInfos.Champs.push_back(std::move(c));
    return *this;
  }

 private:
  template <class M>
  static int OffsetDe(M R::*membre) {
    static const R modele{};
    return static_cast<int>(reinterpret_cast<const char*>(&(modele.*membre)) -
                            reinterpret_cast<const char*>(&modele));
  }

  TInfosTypeChamp& FInfos;
  static inline const TInfosTypeChamp FInfosTableau{
      QStringLiteral("array"), TTypeKind::tkArray, 0, nullptr, nullptr, nullptr, {}};
};

// The type description of F, built on first use.
template <class F>
const TInfosTypeChamp* InfoTypeDe() {
  static const TInfosTypeChamp infos = [] {
    TInfosTypeChamp t;
    t.Nom = QString::fromLatin1(typeid(F).name());
    t.Kind = xi_detail::KindDe<F>();
    t.Taille = static_cast<int>(sizeof(F));
    if constexpr (xi_detail::AvecComparer<F>) t.AttrComparateur = TAttributsType<F>::DefaultComparer;
    if constexpr (xi_detail::AvecStringRepr<F>) t.AttrStringRepr = TAttributsType<F>::DefaultStringRepr;
    t.Texte = &xi_detail::TexteParDefaut<F>;
    if constexpr (xi_detail::AvecChamps<F>) {
      TDescripteurChamps<F> d(t);
      DecrireChamps(d);
    }
    return t;
  }();
  return &infos;
}
