#pragma once
// Short texts of typed values and back, for values exchanged with the web-publication side and
// the information strings of the security service: Booleans ("true"/"false"), numbers padded
// with zeros, colours, dates, sets and week domains, alignments, font styles, floating values
// with "," as decimal separator; and the cutting of an information string into fields.
//
// A near twin of TMethodesConversionChaine with its own rules where they differ: Booleans are
// written in English and read only as "1" or "true", unsigned numbers are read in 64 bits,
// a date that does not read answers 0 instead of raising, a colour is exactly six hexadecimal
// digits, and cutting with an empty separator consumes the text. Where the two agree the twin
// does the work. Stateless: class operations only. StringToTColor raises EConvertError for a
// text that gives no colour; every other reader falls back to a default.

#include <QString>
#include <cstdint>

#include "foundation/time/KrDateTime.h"
#include "objectmodel/meta/TypeInfo.h"
#include "objectmodel/serialisation/ConversionChaine.h"
#include "objectmodel/values/Domaine.h"

// The sets the codec writes: elements 0 to 87 (11 bytes); element 0 is never written.
using TypeEnsembleHttp = TEnsemble<uint8_t, 0, 87>;
inline constexpr TTypeInfo TypeInfoElementEnsembleHttp = TypeInfoEntier<uint8_t>("TypeElementEnsembleHttp", 0, 87);
KR_TYPEINFO(TypeEnsembleHttp, TypeInfoEnsemble<TypeEnsembleHttp>("TypeEnsembleHttp", &TypeInfoElementEnsembleHttp))

class _THttpChaine {
 public:
  _THttpChaine() = delete;

  static constexpr int KElementMaxEnsemble = 87;

  // --- cutting an information string
  // The field before the first occurrence of the whole separator; the text keeps what follows
  // it. Without occurrence (or with an empty separator): the whole text, which becomes empty.
  static QString DecodageInformation(QString& ATexteADecoder, const QString& ASeparateur);
  // The next field; true.
  static bool DecoderString(QString& ATexteADecoder, const QString& ASeparateur, QString& AString);
  // The next field as a signed 32-bit decimal integer; false (value unchanged) when it is none.
  static bool DecoderInteger(QString& ATexteADecoder, const QString& ASeparateur, int32_t& AInteger);
  // As DecoderInteger; false (value unchanged) for a negative number too.
  static bool DecoderCardinal(QString& ATexteADecoder, const QString& ASeparateur, uint32_t& ACardinal);

  // --- Booleans
  // True for "1" and for "true" in any letter case.
  [[nodiscard]] static bool StringToBoolean(const QString& AValeur);
  // "true" or "false".
  [[nodiscard]] static QString BooleanToString(bool AValeur);

  // --- sets and week domains
  // ANombre characters, character k (from 1) "1" when element k is in the set.
  [[nodiscard]] static QString TypeEnsembleToString(const TypeEnsembleHttp& AEnsemble, int ANombre);
  // Element k included when character k is "1", for k up to ANombre, the text's length and 87.
  [[nodiscard]] static TypeEnsembleHttp StringToTypeEnsemble(const QString& AValeur, int ANombre);
  // 52 characters, "1" for a week present.
  [[nodiscard]] static QString TypeDomaineToString(const TypeDomaine& ADomaine);
  // Week k present when character k is "1"; missing characters are absent weeks.
  [[nodiscard]] static TypeDomaine StringToTypeDomaine(const QString& AValeur);
  // "[1..3,5]" as DomaineEnChaine writes it, and back; a text that does not read is the empty
  // domain.
  [[nodiscard]] static QString TypeDomaineToStringCourte(const TypeDomaine& ADomaine);
  [[nodiscard]] static TypeDomaine StringCourteToTypeDomaine(const QString& AValeur);

  // --- colours
  // "#RRGGBB" (the "#" optional) back to 0x00BBGGRR; EConvertError, quoting the text as given,
  // for anything but six hexadecimal digits.
  [[nodiscard]] static TColor StringToTColor(const QString& ACouleur);
  // "#RRGGBB".
  [[nodiscard]] static QString TColorToString(TColor ACouleur);

  // --- numbers
  // A 64-bit decimal number (0 for any other text); a negative one gives 0, a larger one keeps
  // its low 32 bits.
  [[nodiscard]] static uint32_t StringToCardinal(const QString& AValeur);
  // A 64-bit decimal number (0 for any other text), its low 32 bits.
  [[nodiscard]] static int32_t StringToInteger(const QString& AValeur);
  // Decimal, "0" put in front up to ATaille characters (before a minus sign for IntegerToString).
  [[nodiscard]] static QString CardinalToString(uint32_t AValeur, int ATaille);
  [[nodiscard]] static QString IntegerToString(int32_t AValeur, int ATaille);
  // Decimal with "," as decimal separator (an exponent allowed); 0 for any other text.
  [[nodiscard]] static double StringToDouble(const QString& AValeur);
  // The shortest general form (15 significant digits), "," as decimal separator.
  [[nodiscard]] static QString DoubleToString(double AValeur);
  // Every "." and "," replaced by the locale's decimal separator.
  [[nodiscard]] static QString FormaterNombre(const QString& AChaine);

  // --- dates
  // "dd/mm/yyyy", then " hh:nn:ss" with AAvecHeure when the time is not midnight.
  [[nodiscard]] static QString TDateTimeToString(TDateTime ADate, bool AAvecHeure);
  // Day, month and year separated by "/", "." or the locale's date separator, then after a
  // blank (read only with AAvecHeure) hours, minutes and seconds separated by ":", the missing
  // ones 0. 0 for an empty text and for any text that gives no date and time.
  [[nodiscard]] static TDateTime StringToTDateTime(const QString& ADate, bool AAvecHeure);

  // --- alignments, font styles, bit fields
  [[nodiscard]] static TAlignment StringToTAlignment(const QString& AValeur);
  [[nodiscard]] static QString TAlignmentToString(TAlignment AValeur);
  [[nodiscard]] static TFontStyles StringToTFontStyles(const QString& AValeur);
  [[nodiscard]] static QString TFontStylesToString(const TFontStyles& AValeur);
  // One "1" or "0" per element; "" for none.
  [[nodiscard]] static QString TypeChampsDeBitsToString(const TypeChampsDeBits& AValeur);

  // The bytes of a set value (as its descriptor lays them out) read as an unsigned number, in
  // decimal; "" for a type that is not a set and for a set of more than 4 bytes.
  [[nodiscard]] static QString SetOfToString(const void* AValeur, PTypeInfo APtrTypeInfo);
  template <class S>
  [[nodiscard]] static QString SetOfToString(const S& AValeur) {
    return SetOfToString(&AValeur, TypeInfo<S>());
  }
};
