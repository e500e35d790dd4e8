#pragma once
// Type descriptors: the declared tables that stand for run-time type information.
//
// A value handed to a formatter by address (`EcrireValeur` / `LireValeur`), and later to the
// per-type serialisers, comparers and field descriptors, comes with a `PTypeInfo`: the
// address of one constant `TTypeInfo` describing its C++ type. Nothing is discovered by
// reflection: each record, enumeration, set and dynamic array that travels by type is
// declared once, in the header that declares the type, with one of the KR_TYPEINFO_...
// macros below. `TypeInfo<T>()` then answers the descriptor of T (a compile error when T
// was never declared), and the descriptor's address identifies the type program-wide (it is
// the key of the per-type registries).
//
// What a descriptor says, by kind (`Kind`, the class library's spelling, NomTypeKind):
//   every kind   Nom (the type's name, e.g. "TypeGenreEchange"), Taille (sizeof in memory),
//                Operations (initialise / destroy / copy a value in place; null only for
//                descriptors of types that have no C++ object, such as TDateTime's alias).
//   tkInteger, tkChar, tkWChar, tkEnumeration
//                OrdType (memory width and signedness), Min, Max (ordinal bounds).
//   tkEnumeration  also NomsValeurs / NombreValeurs (the value names, ordinal order).
//   tkInt64      Min, Max.
//   tkFloat      FloatType.
//   tkSet        TypeElement (an ordinal descriptor whose Min..Max bound the set); the set's
//                memory is the bytes (Min div 8)..(Max div 8), bit v mod 8 of byte
//                v div 8 - Min div 8 for element v, exactly what TEnsemble stores.
//   tkDynArray   TypeElement (null when the elements have no descriptor), Tableau (count,
//                resize, element address on the C++ container: std::vector<T> or QList<T>),
//                TailleElement (sizeof T) and ElementCopiableOctets (T may be copied byte for
//                byte: trivially copyable, so no text, interface or object inside it).
//   tkArray      TypeElement, NombreElements (a fixed array, e.g. std::array<T, N>).
//   tkRecord     Champs / NombreChamps: the fields in declaration order with their names,
//                descriptors (null when a field has none) and offsets.
//   tkInterface  Guid (the interface's GUID).
//   tkClass, tkClassRef
//                Classe (the class descriptor of Classe.h); the value in memory is a
//                `const TClasse*` (a class reference).
//   tkUString    the value in memory is a QString.
// The struct is an aggregate: fields are added at the end when a new use needs them (e.g.
// attributes for the per-type registries), so existing declarations stay valid.
//
// Declaring types (at namespace scope, after the type):
//   enum class TypeCouleur : uint8_t { Rouge, Vert, Bleu };
//   KR_TYPEINFO_ENUMERATION(TypeCouleur, "Rouge", "Vert", "Bleu")
//   using TypeCouleurs = TEnsemble<TypeCouleur, 0, 2>;
//   KR_TYPEINFO_ENSEMBLE(TypeCouleurs, TypeCouleur)
//   using TypeTableauCouleurs = std::vector<TypeCouleur>;
//   KR_TYPEINFO_TABLEAU(TypeTableauCouleurs, TypeCouleur)
//   struct TArticle { int32_t Ident; QString Nom; };
//   KR_TYPEINFO_RECORD(TArticle, KR_CHAMP(TArticle, Ident), KR_CHAMP(TArticle, Nom))
// and, for a type whose descriptor must be written out by hand (an integer subrange, a
// type with fields beyond the macros), KR_TYPEINFO(Type, expression) with one of the
// constexpr builders TypeInfoEntier, TypeInfoEnumeration, ... .
// The descriptors of the built-in types (bool = "Boolean" enumeration, the integers, the
// floats, Int64, QChar, QString, TGUID, class references) are declared here.

#include <QList>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <span>
#include <type_traits>
#include <vector>

#include "foundation/time/KrDateTime.h"
#include "foundation/kernel/KrGuid.h"

class TClasse;
struct TAttributsType;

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
  tkProcedure
};
// The kind's name as the class library spells it ("tkRecord").
[[nodiscard]] QString NomTypeKind(TTypeKind kind);

// Memory width and signedness of an ordinal.
enum class TOrdType : uint8_t { otSByte, otUByte, otSWord, otUWord, otSLong, otULong };
enum class TFloatType : uint8_t { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };

// The 80-bit floating type of the encoding is held in memory as long double.
using TExtended = long double;
// TDateTime (days since 30 December 1899): foundation/time/KrDateTime.h.

struct TTypeInfo;
using PTypeInfo = const TTypeInfo*;

// In-place operations on a value of the described type (placement construction).
struct TOperationsValeur {
  void (*Initialiser)(void* adresse);                     // default-constructs (zero for scalars)
  void (*Detruire)(void* adresse);                        // destroys
  void (*Copier)(void* destination, const void* source);  // copy-assigns
};

// Operations of a dynamic array's container.
struct TOperationsTableau {
  int64_t (*Longueur)(const void* tableau);
  // Sets the length; new elements are value-initialised (zero for scalars).
  void (*DefinirLongueur)(void* tableau, int32_t longueur);
  void* (*Element)(void* tableau, int32_t indice);
  const void* (*ElementConst)(const void* tableau, int32_t indice);
};

struct TChampInfo {
  const char* Nom;
  PTypeInfo Type;  // null when the field has no descriptor
  int32_t Offset;
  int32_t Taille;
};

struct TTypeInfo {
  TTypeKind Kind = TTypeKind::tkUnknown;
  const char* Nom = "";
  int32_t Taille = 0;
  const TOperationsValeur* Operations = nullptr;
  // Ordinals and Int64.
  TOrdType OrdType = TOrdType::otSLong;
  int64_t Min = 0;
  int64_t Max = 0;
  // Enumerations.
  const char* const* NomsValeurs = nullptr;
  int32_t NombreValeurs = 0;
  // Floats.
  TFloatType FloatType = TFloatType::ftDouble;
  // Sets, arrays.
  PTypeInfo TypeElement = nullptr;
  int32_t NombreElements = 0;
  const TOperationsTableau* Tableau = nullptr;
  // Records.
  const TChampInfo* Champs = nullptr;
  int32_t NombreChamps = 0;
  // Interfaces.
  TGUID Guid{};
  // Classes and class references.
  const TClasse* Classe = nullptr;
  // Fixed arrays indexed by an enumeration: that enumeration.
  PTypeInfo TypeIndex = nullptr;
  // The comparer, serialiser and text form the type declares for itself (AttributsType.h).
  const TAttributsType* Attributs = nullptr;
  // Dynamic arrays: one element's size in memory, and whether it may be copied byte for byte.
  int32_t TailleElement = 0;
  bool ElementCopiableOctets = false;

  [[nodiscard]] QString NomType() const { return QString::fromLatin1(Nom); }
  [[nodiscard]] std::span<const TChampInfo> ListeChamps() const {
    return {Champs, static_cast<size_t>(NombreChamps)};
  }
  [[nodiscard]] std::span<const char* const> ValeursEnumeration() const {
    return {NomsValeurs, static_cast<size_t>(NombreValeurs)};
  }
  // Bytes of a set value whose elements are bounded by this (ordinal) descriptor.
  [[nodiscard]] constexpr int32_t TailleEnsemble() const {
    return static_cast<int32_t>(Max / 8 - Min / 8 + 1);
  }
};

// The descriptor of a declared type: specialised by the KR_TYPEINFO_... macros.
template <class T>
struct TTypeInfoDe;

template <class T>
constexpr PTypeInfo TypeInfo() {
  return &TTypeInfoDe<T>::Info;
}

// --- builders ---

template <class T>
inline constexpr TOperationsValeur OperationsValeurPour{
    [](void* a) { ::new (a) T(); },
    [](void* a) { static_cast<T*>(a)->~T(); },
    [](void* d, const void* s) { *static_cast<T*>(d) = *static_cast<const T*>(s); },
};

template <class C>
inline constexpr TOperationsTableau OperationsTableauPour{
    [](const void* t) { return static_cast<int64_t>(static_cast<const C*>(t)->size()); },
    [](void* t, int32_t n) { static_cast<C*>(t)->resize(static_cast<typename C::size_type>(n)); },
    [](void* t, int32_t i) -> void* { return static_cast<C*>(t)->data() + i; },
    [](const void* t, int32_t i) -> const void* { return static_cast<const C*>(t)->data() + i; },
};

template <class T>
constexpr TOrdType OrdTypePour() {
  using Base =
      typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>::type;
  constexpr bool s = std::is_signed_v<Base>;
  if constexpr (sizeof(T) == 1)
    return s ? TOrdType::otSByte : TOrdType::otUByte;
  else if constexpr (sizeof(T) == 2)
    return s ? TOrdType::otSWord : TOrdType::otUWord;
  else {
    static_assert(sizeof(T) == 4, "an ordinal occupies 1, 2 or 4 bytes");
    return s ? TOrdType::otSLong : TOrdType::otULong;
  }
}

// The common part of every descriptor: kind, name, size and value operations of T.
template <class T>
constexpr TTypeInfo TypeInfoDeBase(TTypeKind kind, const char* nom) {
  TTypeInfo t;
  t.Kind = kind;
  t.Nom = nom;
  t.Taille = sizeof(T);
  t.Operations = &OperationsValeurPour<T>;
  return t;
}

// An integer type or subrange of T (tkInteger); Min..Max default to T's whole range.
template <class T>
constexpr TTypeInfo TypeInfoEntier(const char* nom, int64_t min = std::numeric_limits<T>::min(),
                                   int64_t max = std::numeric_limits<T>::max(),
                                   TTypeKind kind = TTypeKind::tkInteger) {
  TTypeInfo t = TypeInfoDeBase<T>(kind, nom);
  t.OrdType = OrdTypePour<T>();
  t.Min = min;
  t.Max = max;
  return t;
}

// An enumeration E whose ordinals run from 0 to N - 1, named by `noms`.
template <class E, size_t N>
constexpr TTypeInfo TypeInfoEnumeration(const char* nom, const char* const (&noms)[N]) {
  TTypeInfo t = TypeInfoEntier<E>(nom, 0, static_cast<int64_t>(N) - 1, TTypeKind::tkEnumeration);
  t.NomsValeurs = noms;
  t.NombreValeurs = static_cast<int32_t>(N);
  return t;
}

template <class T>
constexpr TTypeInfo TypeInfoFlottant(const char* nom, TFloatType genre) {
  TTypeInfo t = TypeInfoDeBase<T>(TTypeKind::tkFloat, nom);
  t.FloatType = genre;
  return t;
}

// A set type S (TEnsemble) whose elements are described by `element`.
template <class S>
constexpr TTypeInfo TypeInfoEnsemble(const char* nom, PTypeInfo element) {
  TTypeInfo t = TypeInfoDeBase<S>(TTypeKind::tkSet, nom);
  t.TypeElement = element;
  return t;
}

// A dynamic array held in the container C (std::vector<T> or QList<T>).
template <class C>
constexpr TTypeInfo TypeInfoTableau(const char* nom, PTypeInfo element) {
  TTypeInfo t = TypeInfoDeBase<C>(TTypeKind::tkDynArray, nom);
  t.TypeElement = element;
  t.Tableau = &OperationsTableauPour<C>;
  t.TailleElement = static_cast<int32_t>(sizeof(typename C::value_type));
  t.ElementCopiableOctets = std::is_trivially_copyable_v<typename C::value_type>;
  return t;
}

// A fixed array A (std::array<T, N> or T[N]) of N elements.
template <class A>
constexpr TTypeInfo TypeInfoTableauFixe(const char* nom, PTypeInfo element, int32_t nombre) {
  TTypeInfo t = TypeInfoDeBase<A>(TTypeKind::tkArray, nom);
  t.TypeElement = element;
  t.NombreElements = nombre;
  return t;
}

template <class R, size_t N>
constexpr TTypeInfo TypeInfoRecord(const char* nom, const TChampInfo (&champs)[N]) {
  TTypeInfo t = TypeInfoDeBase<R>(TTypeKind::tkRecord, nom);
  t.Champs = champs;
  t.NombreChamps = static_cast<int32_t>(N);
  return t;
}

// --- declaration macros (namespace scope) ---

#define KR_TYPEINFO(Type, expression)               \
  template <>                                       \
  struct TTypeInfoDe<Type> {                        \
    static constexpr TTypeInfo Info = (expression); \
  };

#define KR_TYPEINFO_ENUMERATION(Type, ...)                                    \
  template <>                                                                 \
  struct TTypeInfoDe<Type> {                                                  \
    static constexpr const char* Noms[] = {__VA_ARGS__};                      \
    static constexpr TTypeInfo Info = TypeInfoEnumeration<Type>(#Type, Noms); \
  };

#define KR_TYPEINFO_ENSEMBLE(Type, TypeElement_) \
  KR_TYPEINFO(Type, TypeInfoEnsemble<Type>(#Type, TypeInfo<TypeElement_>()))

#define KR_TYPEINFO_TABLEAU(Type, TypeElement_) \
  KR_TYPEINFO(Type, TypeInfoTableau<Type>(#Type, TypeInfo<TypeElement_>()))

// A field of record R with its own descriptor; KR_CHAMP_BRUT for a field without one.
// clang-format off
#define KR_CHAMP(R, champ) \
  TChampInfo{#champ, TypeInfo<decltype(R::champ)>(), static_cast<int32_t>(offsetof(R, champ)), \
             static_cast<int32_t>(sizeof(R::champ))}
#define KR_CHAMP_BRUT(R, champ) \
  TChampInfo{#champ, nullptr, static_cast<int32_t>(offsetof(R, champ)), static_cast<int32_t>(sizeof(R::champ))}
// clang-format on

#define KR_TYPEINFO_RECORD(Type, ...)                                      \
  template <>                                                              \
  struct TTypeInfoDe<Type> {                                               \
    static constexpr TChampInfo Champs[] = {__VA_ARGS__};                  \
    static constexpr TTypeInfo Info = TypeInfoRecord<Type>(#Type, Champs); \
  };

// --- sets ---

// A set of the ordinals Min..Max of E (an enumeration or an integer type), laid out as the
// encoding stores it: the bytes (Min div 8)..(Max div 8), element v at bit v mod 8 of byte
// v div 8 - Min div 8. Copyable value type.
template <class E, int Min, int Max>
class TEnsemble {
  static_assert(Min >= 0 && Min <= Max && Max <= 255, "set elements are ordinals 0..255");

 public:
  static constexpr int Taille = Max / 8 - Min / 8 + 1;

  constexpr TEnsemble() = default;
  constexpr TEnsemble(std::initializer_list<E> elements) {
    for (E e : elements) Inclure(e);
  }

  constexpr void Inclure(E e) {
    if (Valide(e)) FOctets[Octet(e)] |= Bit(e);
  }
  constexpr void Exclure(E e) {
    if (Valide(e)) FOctets[Octet(e)] &= static_cast<uint8_t>(~Bit(e));
  }
  [[nodiscard]] constexpr bool Contient(E e) const { return Valide(e) && (FOctets[Octet(e)] & Bit(e)) != 0; }
  [[nodiscard]] constexpr bool EstVide() const {
    for (uint8_t o : FOctets)
      if (o) return false;
    return true;
  }
  constexpr bool operator==(const TEnsemble&) const = default;

  [[nodiscard]] const uint8_t* Octets() const { return FOctets.data(); }
  [[nodiscard]] uint8_t* Octets() { return FOctets.data(); }

 private:
  static constexpr int Ordinal(E e) { return static_cast<int>(e); }
  static constexpr bool Valide(E e) { return Ordinal(e) >= Min && Ordinal(e) <= Max; }
  static constexpr int Octet(E e) { return Ordinal(e) / 8 - Min / 8; }
  static constexpr uint8_t Bit(E e) { return static_cast<uint8_t>(1u << (Ordinal(e) % 8)); }

  std::array<uint8_t, Taille> FOctets{};
};

// --- built-in descriptors ---

namespace kr_detail {
inline constexpr const char* NomsBoolean[] = {"False", "True"};
}

template <>
struct TTypeInfoDe<bool> {
  static constexpr TTypeInfo Info = TypeInfoEnumeration<bool>("Boolean", kr_detail::NomsBoolean);
};
KR_TYPEINFO(int8_t, TypeInfoEntier<int8_t>("ShortInt"))
KR_TYPEINFO(uint8_t, TypeInfoEntier<uint8_t>("Byte"))
KR_TYPEINFO(int16_t, TypeInfoEntier<int16_t>("SmallInt"))
KR_TYPEINFO(uint16_t, TypeInfoEntier<uint16_t>("Word"))
KR_TYPEINFO(int32_t, TypeInfoEntier<int32_t>("Integer"))
KR_TYPEINFO(uint32_t, TypeInfoEntier<uint32_t>("Cardinal"))
KR_TYPEINFO(QChar, TypeInfoEntier<uint16_t>("Char", 0, 0xFFFF, TTypeKind::tkWChar))
KR_TYPEINFO(float, TypeInfoFlottant<float>("Single", TFloatType::ftSingle))
KR_TYPEINFO(double, TypeInfoFlottant<double>("Double", TFloatType::ftDouble))
KR_TYPEINFO(long double, TypeInfoFlottant<long double>("Extended", TFloatType::ftExtended))

template <>
struct TTypeInfoDe<int64_t> {
  static constexpr TTypeInfo Info = [] {
    TTypeInfo t = TypeInfoDeBase<int64_t>(TTypeKind::tkInt64, "Int64");
    t.Min = std::numeric_limits<int64_t>::min();
    t.Max = std::numeric_limits<int64_t>::max();
    return t;
  }();
};

KR_TYPEINFO(QString, TypeInfoDeBase<QString>(TTypeKind::tkUString, "string"))

// A class reference (`const TClasse*`), of any class.
KR_TYPEINFO(const TClasse*, TypeInfoDeBase<const TClasse*>(TTypeKind::tkClassRef, "TClass"))

using TypeGuidD4 = std::array<uint8_t, 8>;
KR_TYPEINFO(TypeGuidD4, TypeInfoTableauFixe<TypeGuidD4>("TGUID.D4", TypeInfo<uint8_t>(), 8))
KR_TYPEINFO_RECORD(TGUID, KR_CHAMP(TGUID, D1), KR_CHAMP(TGUID, D2), KR_CHAMP(TGUID, D3), KR_CHAMP(TGUID, D4))

// TDateTime shares double's C++ type; its descriptor is named for traces and messages.
inline constexpr TTypeInfo TypeInfoTDateTime = TypeInfoFlottant<double>("TDateTime", TFloatType::ftDouble);
