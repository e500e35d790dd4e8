#pragma once
// Short strings: fixed-capacity texts stored inside records that are copied byte for byte
// (table articles, connection records, frame payloads, base files).
//
//   TypeChaineCourteN      2 + 2N bytes: 16-bit length, N UTF-16 code units
//   TypeChaineCourteNAnsi  1 + N bytes:  8-bit length, N bytes of Windows-1252
//
// Integers and code units are little-endian. Every conversion keeps the length within the
// capacity and the cells beyond the length at zero, so two equal texts are equal byte for byte.
// Longer texts are cut silently (never inside a surrogate pair); a length above the capacity,
// which only raw bytes from outside can hold, raises when the value is read as a text.
//
// TypeNetVersion is the stored form of a version record (272 bytes).

#include <QByteArrayView>
#include <QString>
#include <QtEndian>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "foundation/kernel/EntierLE.h"
#include "foundation/kernel/ResourceStrings.h"
#include "foundation/text/TexteAnsi.h"
#include "foundation/kernel/Version.h"
#include "objectmodel/meta/AttributsType.h"
#include "objectmodel/meta/TypeInfo.h"

KR_RESOURCESTRING(ChaineCourte_RS_MauvaiseTailleChaineCourte_DD,
                  "Une chaîne courte de taille %0:d ne peut être traitée en tant que TypeChaineCourte%1:d");
KR_RESOURCESTRING(
    ChaineCourte_RS_MauvaiseTailleChaineCourteAnsi_DD,
    "Une chaîne courte ANSI de taille %0:d ne peut être traitée en tant que TypeChaineCourte%1:dAnsi");

// The common conversions, on the raw bytes of a value of capacity n.
// Text of a UTF-16 short string; raises Exception with the size message when its stored
// length exceeds n.
[[nodiscard]] QString ChaineCourteVersString(const void* valeur, int n);
[[nodiscard]] QString ChaineCourteAnsiVersString(const void* valeur, int n);
// Stores the text (cut to n code units / n bytes once converted to Windows-1252), zero-filled.
void StringVersChaineCourte(void* valeur, const QString& texte, int n);
void StringVersChaineCourteAnsi(void* valeur, const QString& texte, int n);
// The text of at most n cells whatever the stored length says (comparers and text forms,
// which must not raise on raw bytes).
[[nodiscard]] QString ChaineCourteVersStringBornee(const void* valeur, int n);
[[nodiscard]] QString ChaineCourteAnsiVersStringBornee(const void* valeur, int n);
// Case-insensitive order of two texts read as by the bounded forms above: -1, 0 or 1.
[[nodiscard]] int ComparerTextesChainesCourtes(const QString& a, const QString& b);

template <int N>
struct TypeChaineCourte {
  static constexpr int Capacite = N;
  TUInt16LE FLongueur;
  TUInt16LE FCaracteres[N];

  [[nodiscard]] QString VersString() const { return ChaineCourteVersString(this, N); }
  void DepuisString(const QString& texte) { StringVersChaineCourte(this, texte, N); }
  // A length-prefixed single-byte text of the system code page (its bytes, without the length).
  void DepuisShortString(QByteArrayView texteAnsi);
  // Exact comparison, case included (after the capacity check).
  [[nodiscard]] bool EgalString(const QString& texte) const { return VersString() == texte; }
  [[nodiscard]] bool DifferentString(const QString& texte) const { return !EgalString(texte); }

  [[nodiscard]] static TypeChaineCourte De(const QString& texte) {
    TypeChaineCourte r;
    r.DepuisString(texte);
    return r;
  }
};

template <int N>
struct TypeChaineCourteAnsi {
  static constexpr int Capacite = N;
  uint8_t FLongueur;
  uint8_t FCaracteres[N];

  [[nodiscard]] QString VersString() const { return ChaineCourteAnsiVersString(this, N); }
  void DepuisString(const QString& texte) { StringVersChaineCourteAnsi(this, texte, N); }
  [[nodiscard]] bool EgalString(const QString& texte) const { return VersString() == texte; }
  [[nodiscard]] bool DifferentString(const QString& texte) const { return !EgalString(texte); }

  [[nodiscard]] static TypeChaineCourteAnsi De(const QString& texte) {
    TypeChaineCourteAnsi r;
    r.DepuisString(texte);
    return r;
  }
};

template <int N>
void TypeChaineCourte<N>::DepuisShortString(QByteArrayView texteAnsi) {
  DepuisString(AnsiVersString(texteAnsi));
}

using TypeChaineCourte30 = TypeChaineCourte<30>;
using TypeChaineCourte30Ansi = TypeChaineCourteAnsi<30>;
using TypeChaineCourte31Ansi = TypeChaineCourteAnsi<31>;
using TypeChaineCourte32 = TypeChaineCourte<32>;
using TypeChaineCourte32Ansi = TypeChaineCourteAnsi<32>;
using TypeChaineCourte40Ansi = TypeChaineCourteAnsi<40>;
using TypeChaineCourte48 = TypeChaineCourte<48>;
using TypeChaineCourte50 = TypeChaineCourte<50>;
using TypeChaineCourte50Ansi = TypeChaineCourteAnsi<50>;
using TypeChaineCourte60 = TypeChaineCourte<60>;
using TypeChaineCourte128 = TypeChaineCourte<128>;
using TypeChaineCourte200 = TypeChaineCourte<200>;
using TypeChaineCourte255 = TypeChaineCourte<255>;
using TypeChaineCourte255Ansi = TypeChaineCourteAnsi<255>;

static_assert(sizeof(TypeChaineCourte30) == 62);
static_assert(sizeof(TypeChaineCourte30Ansi) == 31);
static_assert(sizeof(TypeChaineCourte31Ansi) == 32);
static_assert(sizeof(TypeChaineCourte32) == 66);
static_assert(sizeof(TypeChaineCourte32Ansi) == 33);
static_assert(sizeof(TypeChaineCourte40Ansi) == 41);
static_assert(sizeof(TypeChaineCourte48) == 98);
static_assert(sizeof(TypeChaineCourte50) == 102);
static_assert(sizeof(TypeChaineCourte50Ansi) == 51);
static_assert(sizeof(TypeChaineCourte60) == 122);
static_assert(sizeof(TypeChaineCourte128) == 258);
static_assert(sizeof(TypeChaineCourte200) == 402);
static_assert(sizeof(TypeChaineCourte255) == 512);
static_assert(sizeof(TypeChaineCourte255Ansi) == 256);
static_assert(std::is_trivially_copyable_v<TypeChaineCourte60> &&
              std::is_standard_layout_v<TypeChaineCourte60>);

// Comparers: each value read through its own stored length (bounded by the capacity), the two
// texts compared without regard to case; negative, 0 or positive.
class TComparerChaineCourte {
 public:
  template <int N>
  static int ComparerChaineCourte(const void* a, const void* b) {
    return ComparerTextesChainesCourtes(ChaineCourteVersStringBornee(a, N),
                                        ChaineCourteVersStringBornee(b, N));
  }
  template <int N>
  static TComparateur_ GetComparateur() {
    return &ComparerChaineCourte<N>;
  }
};
class TComparerChaineCourteAnsi {
 public:
  template <int N>
  static int ComparerChaineCourteAnsi(const void* a, const void* b) {
    return ComparerTextesChainesCourtes(ChaineCourteAnsiVersStringBornee(a, N),
                                        ChaineCourteAnsiVersStringBornee(b, N));
  }
  template <int N>
  static TComparateur_ GetComparateur() {
    return &ComparerChaineCourteAnsi<N>;
  }
};

// Serialisers: a short string travels as one ordinary string (in the binary encoding a 32-bit
// byte count and the UTF-8 bytes). Reading cuts the text to the capacity; writing checks the
// stored length first. The formatter's result (bytes moved, or -1; nothing changes on -1).
int SerialiserChaineCourteDeCapacite(TypeModeSerialisation mode, void* contenu,
                                     IFormatterTypesSimples* formatter, int n);
int SerialiserChaineCourteAnsiDeCapacite(TypeModeSerialisation mode, void* contenu,
                                         IFormatterTypesSimples* formatter, int n);

template <int N>
class TSerializerChaineCourte {
 public:
  static int SerialiserChaineCourte(TypeModeSerialisation mode, void* contenu,
                                    IFormatterTypesSimples* formatter) {
    return SerialiserChaineCourteDeCapacite(mode, contenu, formatter, N);
  }
  static TSerialiseur_ GetSerialiseur() { return &SerialiserChaineCourte; }
};
template <int N>
class TSerializerChaineCourteAnsi {
 public:
  static int SerialiserChaineCourteAnsi(TypeModeSerialisation mode, void* contenu,
                                        IFormatterTypesSimples* formatter) {
    return SerialiserChaineCourteAnsiDeCapacite(mode, contenu, formatter, N);
  }
  static TSerialiseur_ GetSerialiseur() { return &SerialiserChaineCourteAnsi; }
};

// Text forms: the text by its stored length (bounded by the capacity); back from a text cut to
// the capacity, always accepted.
class TAuxStringReprChaineCourte {
 public:
  static QString ToStringRepr(const void* contenu, int n) { return ChaineCourteVersStringBornee(contenu, n); }
  static bool FromStrinRepr(void* contenu, const QString& repr, int n) {
    StringVersChaineCourte(contenu, repr, n);
    return true;
  }
};
class TAuxStringReprChaineCourteAnsi {
 public:
  static QString ToStringRepr(const void* contenu, int n) {
    return ChaineCourteAnsiVersStringBornee(contenu, n);
  }
  static bool FromStrinRepr(void* contenu, const QString& repr, int n) {
    StringVersChaineCourteAnsi(contenu, repr, n);
    return true;
  }
};
template <int N>
class TStringReprChaineCourte {
 public:
  static QString ToStringRepr(const void* contenu) {
    return TAuxStringReprChaineCourte::ToStringRepr(contenu, N);
  }
  static bool FromStrinRepr(void* contenu, const QString& repr) {
    return TAuxStringReprChaineCourte::FromStrinRepr(contenu, repr, N);
  }
  static constexpr TStringReprDecl Decl{&ToStringRepr, &FromStrinRepr};
};
template <int N>
class TStringReprChaineCourteAnsi {
 public:
  static QString ToStringRepr(const void* contenu) {
    return TAuxStringReprChaineCourteAnsi::ToStringRepr(contenu, N);
  }
  static bool FromStrinRepr(void* contenu, const QString& repr) {
    return TAuxStringReprChaineCourteAnsi::FromStrinRepr(contenu, repr, N);
  }
  static constexpr TStringReprDecl Decl{&ToStringRepr, &FromStrinRepr};
};

// The helpers the types with a comparer, a serialiser and a text form declare for themselves.
template <int N>
inline constexpr TAttributsType AttributsChaineCourte{&TComparerChaineCourte::ComparerChaineCourte<N>,
                                                      &TSerializerChaineCourte<N>::SerialiserChaineCourte,
                                                      &TStringReprChaineCourte<N>::Decl};
template <int N>
inline constexpr TAttributsType AttributsChaineCourteAnsi{
    &TComparerChaineCourteAnsi::ComparerChaineCourteAnsi<N>,
    &TSerializerChaineCourteAnsi<N>::SerialiserChaineCourteAnsi, &TStringReprChaineCourteAnsi<N>::Decl};

// clang-format off
#define KR_TYPEINFO_CHAINE_COURTE(Type) \
  KR_TYPEINFO(Type, TypeInfoDeBase<Type>(TTypeKind::tkRecord, #Type))
#define KR_TYPEINFO_CHAINE_COURTE_ATTRIBUEE(Type, attributs) \
  KR_TYPEINFO(Type, AvecAttributs(TypeInfoDeBase<Type>(TTypeKind::tkRecord, #Type), &attributs))
// clang-format on

// Conversions only: these travel as raw bytes inside their records.
KR_TYPEINFO_CHAINE_COURTE(TypeChaineCourte30)
KR_TYPEINFO_CHAINE_COURTE(TypeChaineCourte32Ansi)
KR_TYPEINFO_CHAINE_COURTE(TypeChaineCourte128)
KR_TYPEINFO_CHAINE_COURTE(TypeChaineCourte255)
// With a comparer, a serialiser and a text form.
KR_TYPEINFO_CHAINE_COURTE_ATTRIBUEE(TypeChaineCourte30Ansi, AttributsChaineCourteAnsi<30>)
KR_TYPEINFO_CHAINE_COURTE_ATTRIBUEE(TypeChaineCourte31Ansi, AttributsChaineCourteAnsi<31>)
KR_TYPEINFO_CHAINE_COURTE_ATTRIBUEE(TypeChaineCourte32, AttributsChaineCourte<32>)
KR_TYPEINFO_CHAINE_COURTE_ATTRIBUEE(TypeChaineCourte40Ansi, AttributsChaineCourteAnsi<40>)
KR_TYPEINFO_CHAINE_COURTE_ATTRIBUEE(TypeChaineCourte48, AttributsChaineCourte<48>)
KR_TYPEINFO_CHAINE_COURTE_ATTRIBUEE(TypeChaineCourte50, AttributsChaineCourte<50>)
KR_TYPEINFO_CHAINE_COURTE_ATTRIBUEE(TypeChaineCourte50Ansi, AttributsChaineCourteAnsi<50>)
KR_TYPEINFO_CHAINE_COURTE_ATTRIBUEE(TypeChaineCourte60, AttributsChaineCourte<60>)
KR_TYPEINFO_CHAINE_COURTE_ATTRIBUEE(TypeChaineCourte200, AttributsChaineCourte<200>)
KR_TYPEINFO_CHAINE_COURTE_ATTRIBUEE(TypeChaineCourte255Ansi, AttributsChaineCourteAnsi<255>)

// The stored version record.
struct TypeNetVersion {
  TypeChaineCourte255Ansi NomApplication;
  TUInt32LE NoVersion;
  TUInt32LE NoSousVersion;
  TUInt32LE NoRelease;
  TUInt32LE NoSousRelease;

  // The name and the low bytes of the four numbers.
  [[nodiscard]] TypeVersion VersTypeVersion() const;
  // The numbers cut or padded with zeros to exactly four; the name in Windows-1252, cut to 255.
  void DepuisTypeVersion(const TypeVersion& version);
};
static_assert(sizeof(TypeNetVersion) == 272);
