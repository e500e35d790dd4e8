#pragma once
// Week sets of a school year.
//
// A school year is 52 weeks; week n is the seven days that begin at the year's first date + 7
// (n - 1). TypeDomaine is a set of those weeks, 8 bytes copied byte for byte inside records
// and frames: bytes 0..6 hold week n at bit n mod 8 of byte n div 8 (bit 0 of byte 0 and
// positions 53..55 belong to no week), byte 7 is the empty-flag byte FEmpty. Its 64-bit image
// is the 8 bytes read as one little-endian signed integer (week n is bit n, FEmpty bits
// 56..63): the serialised form and the basis of the orders.
//
// The algebra (union, removal, intersection, exclusive union, complement, ranges) masks its
// results with the full set, so positions 0 and 53..55 and FEmpty come out clear. Equality
// looks at weeks 1..52 only. Raw bytes from outside may carry the other positions:
// Int64EnDomaine keeps them, the orders of TComparerDomaine mask them away.

#include <QString>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "objectmodel/meta/AttributsType.h"
#include "objectmodel/meta/TypeInfo.h"

// A week number 1..52.
using TypeIntervalleDomaineHebdomadaire = uint8_t;
// The weeks 1..52 in 7 bytes.
using TypeDomaineHebdomadaire = TEnsemble<TypeIntervalleDomaineHebdomadaire, 1, 52>;
static_assert(sizeof(TypeDomaineHebdomadaire) == 7);

inline constexpr int NombreSemainesAnnee = 52;

struct TypeDomaine {
  TypeDomaineHebdomadaire FSemaines;
  uint8_t FEmpty = 0;

  // The set of those weeks (FEmpty 0).
  [[nodiscard]] static TypeDomaine DepuisSemaines(const TypeDomaineHebdomadaire& ASemaines);
  // Weeks a..b (none when b < a), within 1..52.
  [[nodiscard]] static TypeDomaine Plage(int ADebut, int AFin);
  [[nodiscard]] static TypeDomaine DepuisListe(std::initializer_list<int> ASemaines);

  // The 64-bit image, all 8 bytes; and back.
  [[nodiscard]] int64_t Image() const;
  [[nodiscard]] static TypeDomaine DepuisImage(int64_t AImage);
  // The image with positions 0, 53..55 and FEmpty cleared.
  [[nodiscard]] int64_t ImageMasquee() const;

  // Week 1..52 present (false outside 1..52).
  [[nodiscard]] bool Contient(int ASemaine) const;
  // No week 1..52.
  [[nodiscard]] bool EstVide() const { return ImageMasquee() == 0; }

  TypeDomaine operator+(const TypeDomaine& AAutre) const;  // union
  TypeDomaine operator-(const TypeDomaine& AAutre) const;  // removal
  TypeDomaine operator*(const TypeDomaine& AAutre) const;  // intersection
  TypeDomaine operator^(const TypeDomaine& AAutre) const;  // weeks in exactly one of the two
  TypeDomaine operator~() const;                           // weeks 1..52 absent from the set
  TypeDomaine& operator+=(const TypeDomaine& AAutre) { return *this = *this + AAutre; }
  TypeDomaine& operator-=(const TypeDomaine& AAutre) { return *this = *this - AAutre; }
  // Weeks 1..52 only.
  bool operator==(const TypeDomaine& AAutre) const { return ImageMasquee() == AAutre.ImageMasquee(); }
};
static_assert(sizeof(TypeDomaine) == 8);
static_assert(std::is_trivially_copyable_v<TypeDomaine> && std::is_standard_layout_v<TypeDomaine>);

// The empty set (8 zero bytes) and the full set (weeks 1..52, image 0x001FFFFFFFFFFFFE).
inline constexpr int64_t ImageDomainePlein = 0x001FFFFFFFFFFFFE;
[[nodiscard]] TypeDomaine DomaineVide();
[[nodiscard]] TypeDomaine DomainePlein();

// "[1..3,5,7..8]": runs of two or more weeks as first..last, single weeks alone, "," between,
// no blanks; "[]" for the empty set.
[[nodiscard]] QString DomaineEnChaine(const TypeDomaine& ADomaine);
// Reads "[...]" of items separated by ",": a week 1..52 or a range a..b of two such weeks
// (nothing when b < a). False at the first invalid item, the weeks of the items before it
// staying in the set; "[]" gives true and the empty set. Numbers are unsigned decimal digits.
[[nodiscard]] bool ChaineEnDomaine(const QString& AChaine, TypeDomaine& ADomaine);

void AjouterSemaine(TypeDomaine& ADomaine, int ASemaine);
// Weeks a..b; nothing when b < a.
void AjouterSemaines(TypeDomaine& ADomaine, int ADebut, int AFin);
[[nodiscard]] int NombreDeSemaines(const TypeDomaine& ADomaine);
// Lowest / highest week present, 0 when none.
[[nodiscard]] int PremiereSemaineDuDomaine(const TypeDomaine& ADomaine);
[[nodiscard]] int DerniereSemaineDuDomaine(const TypeDomaine& ADomaine);
// The lowest week, the last week of the run of consecutive weeks that begins there, and whether
// that run is the whole set; 0, 0, false for the empty set.
void PremiereSuite(const TypeDomaine& ADomaine, int& ADebut, int& AFin, bool& AToutLeDomaine);

// The comparer of TypeDomaine: the masked images as signed integers, ascending.
class TComparerDomaine {
 public:
  static int ComparerDomaines(const void* ADomaine1, const void* ADomaine2);
  // 0 for equal sets; otherwise the lowest week held by exactly one decides: -1 when the first
  // set holds it, 1 when the second does.
  static int ComparerDomainesCompat(const void* ADomaine1, const void* ADomaine2);
  static TComparateur_ GetComparateur() { return &ComparerDomaines; }
};

// The serialiser of TypeDomaine: the 8-byte image through the formatter's 64-bit integer.
class TSerializerDomaine {
 public:
  static int SerialiserDomaine(TypeModeSerialisation AMode, void* AContenu, IFormatterTypesSimples* AFormatter);
  static TSerialiseur_ GetSerialiseur() { return &SerialiserDomaine; }
};

// The text form of TypeDomaine: "[1,2,40]", every week, no ranges (no reading back).
class TStringReprDomaine {
 public:
  static QString ToStringRepr(const void* AContenu);
  static constexpr TStringReprDecl Decl{&ToStringRepr, nullptr};
};

inline constexpr TAttributsType AttributsDomaine{&TComparerDomaine::ComparerDomaines,
                                                 &TSerializerDomaine::SerialiserDomaine, &TStringReprDomaine::Decl};
KR_TYPEINFO(TypeDomaine, AvecAttributs(TypeInfoDeBase<TypeDomaine>(TTypeKind::tkRecord, "TypeDomaine"), &AttributsDomaine))

// Month ranks of a school year: 1..13 (13 is the start month one year later), rank i at bit i.
using TypeIntervalleDomaineMensuel = uint8_t;
using TypeDomaineMensuel = TEnsemble<TypeIntervalleDomaineMensuel, 1, 13>;
static_assert(sizeof(TypeDomaineMensuel) == 2);
// A day count of a month, 1..31; a month rank within a school year, 1..13.
using TypeNombreJours = uint8_t;
using TypeNombreMois = uint8_t;
