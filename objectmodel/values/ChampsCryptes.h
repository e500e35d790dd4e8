#pragma once
// Logins and passwords as they sit in user records: scrambled by the field scrambler
// (Cryptage.h), never as plain text.
//
//   TypeLoginCrypte       68 bytes: 4-byte prefix + 32 UTF-16 code units
//   TypeMotDePasseCrypte  28 bytes: 4-byte prefix + 12 UTF-16 code units
//
// A login is normalised before it is scrambled (characters below 33 trimmed from both ends,
// upper-cased unit by unit), a password only upper-cased (or stored as given with
// AffecterValeurBrute). Files and orders carry the fields as upper-case hexadecimal text.
//
// Decoded texts are secrets: callers never trace or journal them and wipe them after use
// (EffacerTexte); the work areas here are wiped. Passwords are checked for equality with
// MotsDePasseEgaux, in constant time.

#include <QByteArrayView>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>

#include "objectmodel/meta/AttributsType.h"
#include "objectmodel/meta/TypeInfo.h"

inline constexpr int TailleLoginCrypte = 68;
inline constexpr int TailleMotDePasseCrypte = 28;

struct TypeLoginCrypte {
  uint8_t FValeurCryptee[TailleLoginCrypte];

  // The login, up to its first zero code unit.
  [[nodiscard]] QString LireValeur() const;
  // Normalises the text (Normaliser), then scrambles it; at most 32 code units are kept.
  void AffecterValeur(const QString& texte);
  // The 68 bytes as 136 upper-case hexadecimal characters.
  [[nodiscard]] QString LireHexa() const;
  // The 68 bytes from exactly 136 characters of "0123456789ABCDEF"; any other text raises
  // EConvertError "Valeur héxadécimale incorrecte" and leaves the value untouched.
  void AffecterHexa(const QString& hexa);
  // A field of the old format (single-byte scrambling over its whole length, Windows-1252).
  void ConvertirAncienneValeur(QByteArrayView ancien);

  // Characters below 33 trimmed from both ends, cut to 32 code units (never inside a
  // surrogate pair), upper-cased unit by unit: the text as it is stored.
  [[nodiscard]] static QString Normaliser(const QString& texte);
  [[nodiscard]] static TypeLoginCrypte De(const QString& texte) {
    TypeLoginCrypte r;
    r.AffecterValeur(texte);
    return r;
  }
};

struct TypeMotDePasseCrypte {
  uint8_t FValeurCryptee[TailleMotDePasseCrypte];

  [[nodiscard]] QString LireValeur() const;
  // Number of code units of LireValeur.
  [[nodiscard]] int Longueur() const;
  // Upper-cases the text unit by unit, then AffecterValeurBrute.
  void AffecterValeur(const QString& texte);
  // Scrambles the text as it is; at most 12 code units are kept.
  void AffecterValeurBrute(const QString& texte);
  // 56 upper-case hexadecimal characters; AffecterHexa as for the login.
  [[nodiscard]] QString LireHexa() const;
  void AffecterHexa(const QString& hexa);
  // A field of the old format; the old format's empty-password marker becomes the empty text.
  void ConvertirAncienneValeur(QByteArrayView ancien, bool brut);

  // Exact equality of the two decoded passwords (case included), in a time that does not
  // depend on where they differ.
  [[nodiscard]] static bool MotsDePasseEgaux(const TypeMotDePasseCrypte& a, const TypeMotDePasseCrypte& b);
  [[nodiscard]] static TypeMotDePasseCrypte De(const QString& texte) {
    TypeMotDePasseCrypte r;
    r.AffecterValeur(texte);
    return r;
  }
};

static_assert(sizeof(TypeLoginCrypte) == 68 && sizeof(TypeMotDePasseCrypte) == 28);

// Comparers for sorting and unique indexes: 0 at once for identical bytes; otherwise the
// decoded texts compared without regard to case. -1, 0 or 1.
class TComparerLoginCrypte {
 public:
  static int ComparerLoginsCryptes(const void* a, const void* b);
  static TComparateur_ GetComparateur() { return &ComparerLoginsCryptes; }
};
class TComparerMotDePasseCrypte {
 public:
  static int ComparerMotDePasseCryptes(const void* a, const void* b);
  static TComparateur_ GetComparateur() { return &ComparerMotDePasseCryptes; }
};

// Record comparers and indexes compare such fields through these comparers.
inline constexpr TAttributsType AttributsLoginCrypte{&TComparerLoginCrypte::ComparerLoginsCryptes};
inline constexpr TAttributsType AttributsMotDePasseCrypte{
    &TComparerMotDePasseCrypte::ComparerMotDePasseCryptes};
// Each is a record of one field, FValeurCryptee, a fixed array of bytes (as peers describe it).
inline constexpr TTypeInfo InfoValeurLoginCrypte = TypeInfoTableauFixe<std::array<uint8_t, TailleLoginCrypte>>(
    "TypeLoginCrypte.FValeurCryptee", TypeInfo<uint8_t>(), TailleLoginCrypte);
inline constexpr TTypeInfo InfoValeurMotDePasseCrypte =
    TypeInfoTableauFixe<std::array<uint8_t, TailleMotDePasseCrypte>>("TypeMotDePasseCrypte.FValeurCryptee",
                                                                      TypeInfo<uint8_t>(), TailleMotDePasseCrypte);
inline constexpr TChampInfo ChampsLoginCrypte[] = {
    {"FValeurCryptee", &InfoValeurLoginCrypte, offsetof(TypeLoginCrypte, FValeurCryptee), TailleLoginCrypte}};
inline constexpr TChampInfo ChampsMotDePasseCrypte[] = {
    {"FValeurCryptee", &InfoValeurMotDePasseCrypte, offsetof(TypeMotDePasseCrypte, FValeurCryptee),
     TailleMotDePasseCrypte}};
KR_TYPEINFO(TypeLoginCrypte, AvecAttributs(TypeInfoRecord<TypeLoginCrypte>("TypeLoginCrypte", ChampsLoginCrypte),
                                           &AttributsLoginCrypte))
KR_TYPEINFO(TypeMotDePasseCrypte,
            AvecAttributs(TypeInfoRecord<TypeMotDePasseCrypte>("TypeMotDePasseCrypte", ChampsMotDePasseCrypte),
                          &AttributsMotDePasseCrypte))
