#pragma once
// Short texts of settings values and back: Booleans, unsigned numbers, date-times, week sets,
// bit fields, text alignments, font styles and colours; and the reader of delimited settings
// texts (DecodeTexte and the typed readers built on it), which takes the head of a text up to
// a separator and leaves the rest for the next call.
//
// Stateless: class operations only. StringToTDateTime and StringToTColor raise EConvertError
// for a text that gives no valid value; every other reader falls back to a default or reports
// by its result.

#include <QList>
#include <QString>
#include <cstdint>

#include "foundation/kernel/ResourceStrings.h"
#include "foundation/time/KrDateTime.h"
#include "objectmodel/values/Domaine.h"
#include "objectmodel/meta/TypeInfo.h"

KR_RESOURCESTRING(ConversionChaine_RS_DateHeureIncorrecte_S, "'%s' n'est pas une date et heure correcte");

// One Boolean per bit.
using TypeChampsDeBits = QList<bool>;

// The alignment of a text in its box.
enum class TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };

// The styles of a font, as a set.
enum class TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TEnsemble<TFontStyle, 0, 3>;

// A colour: 0x00BBGGRR for an RGB colour (blue in the high byte). The same type as the
// interface toolkit's colours (ui/graphics/Couleur.h), so that both headers can meet.
using TColor = uint32_t;

class TMethodesConversionChaine {
 public:
  TMethodesConversionChaine() = delete;

  // "vrai" or "faux".
  [[nodiscard]] static QString StrBoolean(bool AValeur);
  [[nodiscard]] static QString BooleanToString(bool AValeur) { return StrBoolean(AValeur); }
  // True for "1", and for "TRUE" or "VRAI" in any letter case.
  [[nodiscard]] static bool StringToBoolean(const QString& AValeur);

  // Unsigned decimal, "0" put in front up to ALongueur characters; never cut.
  [[nodiscard]] static QString StrCardinal(uint32_t AValeur, int ALongueur);
  [[nodiscard]] static QString CardinalToString(uint32_t AValeur, int ALongueur) {
    return StrCardinal(AValeur, ALongueur);
  }
  // A signed 32-bit decimal integer, its bits taken as unsigned; 0 for any other text.
  [[nodiscard]] static uint32_t StringToCardinal(const QString& AValeur);

  // "dd/mm/yyyy", then " hh:nn:ss" with AAvecHeure when the time is not midnight (the
  // milliseconds are not written).
  [[nodiscard]] static QString TDateTimeToString(TDateTime AValeur, bool AAvecHeure);
  // Day, month and year separated by "/", "." or the locale's date separator, then after a
  // blank hour, minute and second separated by ":" (read only with AAvecHeure); a missing
  // part is 0. EConvertError when the parts make no date and time.
  [[nodiscard]] static TDateTime StringToTDateTime(const QString& AValeur, bool AAvecHeure);

  // 52 characters, "1" for a week present, week 1 first.
  [[nodiscard]] static QString TypeDomaineToString(const TypeDomaine& AValeur);
  // Week i present when character i is "1"; missing characters are absent weeks.
  [[nodiscard]] static TypeDomaine StringToTypeDomaine(const QString& AValeur);

  // One "1" or "0" per element.
  [[nodiscard]] static QString TypeChampsDeBitsToString(const TypeChampsDeBits& AValeur);

  // "taCenter", "taRightJustify"; anything else is left.
  [[nodiscard]] static TAlignment StringToTAlignment(const QString& AValeur);
  [[nodiscard]] static QString TAlignmentToString(TAlignment AValeur);

  // Each style name found anywhere in the text adds its style.
  [[nodiscard]] static TFontStyles StringToTFontStyles(const QString& AValeur);
  // The names of the styles present, bold, italic, underline, strike-out, with no separator.
  [[nodiscard]] static QString TFontStylesToString(const TFontStyles& AValeur);

  // "#RRGGBB" for an RGB colour.
  [[nodiscard]] static QString TColorToString(TColor AValeur);
  // "#RRGGBB" back to 0x00BBGGRR; EConvertError when the text gives no hexadecimal number.
  [[nodiscard]] static TColor StringToTColor(const QString& AValeur);

  // The head of the text up to the first occurrence of the separator (exact, case-sensitive,
  // possibly several characters); the text becomes what follows it. Without the separator:
  // the whole text, which becomes empty. An empty separator answers the whole text and leaves
  // it unchanged.
  static QString DecodeTexte(QString& ATexteADecoder, const QString& ASeparateur);
  // The head as a signed 32-bit decimal integer; false (value unchanged) when it is none. The
  // head is consumed either way, as by every reader below.
  static bool DecodeInteger(QString& ATexteADecoder, const QString& ASeparateur, int32_t& AInteger);
  // As DecodeInteger, and false for a negative number.
  static bool DecodeCardinal(QString& ATexteADecoder, const QString& ASeparateur, uint32_t& ACardinal);
  // The head itself; true.
  static bool DecodeString(QString& ATexteADecoder, const QString& ASeparateur, QString& AString);
  // "1" or "true" (any case) true, "0" or "false" false; false (value unchanged) otherwise.
  static bool DecodeBoolean(QString& ATexteADecoder, const QString& ASeparateur, bool& ABoolean);
};
