// The value text codec: each conversion in a table, with the rules where it differs from the
// settings-text twin (English Booleans, 64-bit reading of numbers, dates that answer 0).
#include <gtest/gtest.h>

#include <QDate>
#include <cmath>

#include "foundation/kernel/KrExceptions.h"
#include "objectmodel/serialisation/HttpChaine.h"
#include "support/LocaleTest.h"

using namespace Qt::Literals::StringLiterals;
using H = _THttpChaine;

namespace {
// Builds the expected value independently of the codec: whole days since 1899-12-30 plus the
// elapsed part of the day. Noon on 5 March 2011 gives 40607 + 43200/86400 = 40607.5.
TDateTime DateTimeHttp(int annee, int mois, int jour, int h = 0, int m = 0, int s = 0) {
  const double jours = static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(annee, mois, jour)));
  return jours + (h * 3600 + m * 60 + s) / 86400.0;
}

// The ordinals 0 to 2 double as bit positions in the set declared below, which is how
// SetOfToString arrives at its number.
enum class TypeCouleurEssai : uint8_t { Rouge, Vert, Bleu };
}  // namespace

KR_TYPEINFO_ENUMERATION(TypeCouleurEssai, "Rouge", "Vert", "Bleu")
using TypeCouleursEssai = TEnsemble<TypeCouleurEssai, 0, 2>;
KR_TYPEINFO_ENSEMBLE(TypeCouleursEssai, TypeCouleurEssai)
// A set of 5 bytes (elements 0 to 39).
namespace {
// Forty elements need 40 bits, so the set does not fit in 32 bits. The test expects empty text for
// it.
inline constexpr TTypeInfo TypeInfoElementGrandEnsembleEssai = TypeInfoEntier<uint8_t>("ElementEssai", 0, 39);
}  // namespace
using TypeGrandEnsembleEssai = TEnsemble<uint8_t, 0, 39>;
KR_TYPEINFO(TypeGrandEnsembleEssai, TypeInfoEnsemble<TypeGrandEnsembleEssai>("TypeGrandEnsembleEssai",
                                                                             &TypeInfoElementGrandEnsembleEssai))

TEST(HttpChaine, DecouperUneChaineDInformation) {
  // Reste is what the call must leave in its first argument, since the decoder cuts the field and
  // its separator off the text it is given.
  struct TCas {
    QString Texte, Separateur, Champ, Reste;
  };
  for (const TCas& c : {TCas{u"a?b?c"_s, u"?"_s, u"a"_s, u"b?c"_s}, TCas{u"abc"_s, u"?"_s, u"abc"_s, u""_s},
                        TCas{u"a?b??c"_s, u"??"_s, u"a?b"_s, u"c"_s}, TCas{u"?x"_s, u"?"_s, u""_s, u"x"_s},
                        TCas{u""_s, u"?"_s, u""_s, u""_s},
                        // No separator to look for: the whole text is the field and is consumed,
                        // so a loop that reads until the text is empty ends.
                        TCas{u"a?b"_s, u""_s, u"a?b"_s, u""_s}}) {
    QString texte = c.Texte;
    EXPECT_EQ(H::DecodageInformation(texte, c.Separateur), c.Champ) << c.Texte.toStdString();
    EXPECT_EQ(texte, c.Reste) << c.Texte.toStdString();
  }
  // The typed readers consume the field whether it reads or not.
  QString texte = u"12;-3;x;-4;mot"_s;
  int32_t entier = 0;
  // A recognisable start value, to show that a refused field leaves the output variable alone.
  uint32_t cardinal = 9;
  QString chaine;
  EXPECT_TRUE(H::DecoderInteger(texte, u";"_s, entier));
  EXPECT_EQ(entier, 12);
  EXPECT_TRUE(H::DecoderInteger(texte, u";"_s, entier));
  EXPECT_EQ(entier, -3);
  // "x" is not a number: the call answers false and keeps -3, yet the field is gone, so the next
  // read meets "-4". That one fails too, because a cardinal takes no sign.
  EXPECT_FALSE(H::DecoderInteger(texte, u";"_s, entier));
  EXPECT_EQ(entier, -3);
  EXPECT_FALSE(H::DecoderCardinal(texte, u";"_s, cardinal));
  EXPECT_EQ(cardinal, 9u);
  // The last field has no separator after it; it is taken to the end of the text and leaves
  // nothing.
  EXPECT_TRUE(H::DecoderString(texte, u";"_s, chaine));
  EXPECT_EQ(chaine, u"mot"_s);
  EXPECT_TRUE(texte.isEmpty());
}

TEST(HttpChaine, BooleensEtNombres) {
  struct TCasBooleen {
    QString Texte;
    bool Valeur;
  };
  // "1" and "true" in any letter case are true. The rest reads as false without an error, the
  // French words included.
  for (const TCasBooleen& c : {TCasBooleen{u"1"_s, true}, {u"tRuE"_s, true}, {u"TRUE"_s, true}, {u"yes"_s, false},
                               {u"vrai"_s, false}, {u"VRAI"_s, false}, {u"0"_s, false}, {u""_s, false}})
    EXPECT_EQ(H::StringToBoolean(c.Texte), c.Valeur) << c.Texte.toStdString();
  EXPECT_EQ(H::BooleanToString(true), u"true"_s);
  EXPECT_EQ(H::BooleanToString(false), u"false"_s);

  struct TCasNombre {
    QString Texte;
    uint32_t Cardinal;
    int32_t Entier;
  };
  // Texts are read as signed 64-bit numbers and then cut to the low 32 bits: 4294967297 is 2^32 +
  // 1 and gives 1, and 4294967295 gives -1 as an integer. A negative text gives 0 as a cardinal
  // instead of wrapping round. One past the 64-bit maximum gives 0, like malformed text.
  for (const TCasNombre& c :
       {TCasNombre{u"7"_s, 7, 7}, {u"-5"_s, 0, -5}, {u"4294967297"_s, 1, 1}, {u"4294967295"_s, 4294967295u, -1},
        {u"9223372036854775807"_s, 4294967295u, -1}, {u"9223372036854775808"_s, 0, 0}, {u"12a"_s, 0, 0},
        {u""_s, 0, 0}, {u"-"_s, 0, 0}}) {
    EXPECT_EQ(H::StringToCardinal(c.Texte), c.Cardinal) << c.Texte.toStdString();
    EXPECT_EQ(H::StringToInteger(c.Texte), c.Entier) << c.Texte.toStdString();
  }
  EXPECT_EQ(H::CardinalToString(7, 3), u"007"_s);
  // The second argument is a minimum width: longer numbers are not cut.
  EXPECT_EQ(H::CardinalToString(1234, 2), u"1234"_s);
  // Zeros are put in front of the finished text, sign included, so -7 on four characters is
  // "00-7".
  EXPECT_EQ(H::IntegerToString(-7, 4), u"00-7"_s);
  EXPECT_EQ(H::IntegerToString(42, 0), u"42"_s);

  struct TCasDouble {
    QString Texte;
    double Valeur;
  };
  // The comma is the decimal sign here, so "1.5" fails and gives 0. Outer spaces are ignored,
  // while "inf" counts as malformed.
  for (const TCasDouble& c : {TCasDouble{u"1,5"_s, 1.5}, {u"1.5"_s, 0}, {u"-2"_s, -2}, {u" 3,25 "_s, 3.25},
                              {u"1,5E3"_s, 1500}, {u"abc"_s, 0}, {u""_s, 0}, {u"inf"_s, 0}, {u"1,2,3"_s, 0}})
    EXPECT_EQ(H::StringToDouble(c.Texte), c.Valeur) << c.Texte.toStdString();
  EXPECT_EQ(H::DoubleToString(1.5), u"1,5"_s);
  EXPECT_EQ(H::DoubleToString(-2), u"-2"_s);
  EXPECT_EQ(H::DoubleToString(1e20), u"1E20"_s);
  EXPECT_EQ(H::DoubleToString(1.25e-7), u"1,25E-7"_s);
  // The text has to carry enough digits for 0.1 to come back exactly.
  EXPECT_EQ(H::StringToDouble(H::DoubleToString(0.1)), 0.1);

  TLocaleTest francais;
  // Both signs are turned into the decimal sign of the current locale, wherever they stand in the
  // text. The same input therefore gives commas in French and points in English.
  EXPECT_EQ(H::FormaterNombre(u"1.5 et 2,5"_s), u"1,5 et 2,5"_s);
  TLocaleTest anglais(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(H::FormaterNombre(u"1.5 et 2,5"_s), u"1.5 et 2.5"_s);
}

TEST(HttpChaine, EnsemblesEtDomaines) {
  // The first character stands for element 1, the third for element 3: {1, 3} over five positions
  // is "10100". Element 0 has no position and is lost in the text.
  EXPECT_EQ(H::TypeEnsembleToString(TypeEnsembleHttp{1, 3}, 5), u"10100"_s);
  EXPECT_EQ(H::TypeEnsembleToString(TypeEnsembleHttp{0, 87}, 90).size(), 90);
  EXPECT_EQ(H::TypeEnsembleToString(TypeEnsembleHttp{0, 87}, 90).count(u'1'), 1);  // 87 only
  EXPECT_EQ(H::TypeEnsembleToString(TypeEnsembleHttp{}, 0), u""_s);
  EXPECT_EQ(H::StringToTypeEnsemble(u"10100"_s, 5), (TypeEnsembleHttp{1, 3}));
  // The count limits how many characters are read, so the "1" in third place is ignored. A count
  // longer than the text, as in the next check, does no harm.
  EXPECT_EQ(H::StringToTypeEnsemble(u"10100"_s, 2), (TypeEnsembleHttp{1}));
  EXPECT_EQ(H::StringToTypeEnsemble(u"1"_s, 50), (TypeEnsembleHttp{1}));
  // The set ends at 87, so characters past that position are dropped and not stored.
  EXPECT_EQ(H::StringToTypeEnsemble(QString(100, u'1'), 100).Contient(88), false);
  EXPECT_EQ(H::StringToTypeEnsemble(QString(100, u'1'), 100).Contient(87), true);

  const TypeDomaine domaine = TypeDomaine::DepuisListe({1, 2, 3, 5, 52});
  const QString texte = H::TypeDomaineToString(domaine);
  // One character per number, the last one for 52.
  EXPECT_EQ(texte.size(), 52);
  EXPECT_TRUE(texte.startsWith(u"11101"_s));
  EXPECT_EQ(H::StringToTypeDomaine(texte), domaine);
  EXPECT_EQ(H::StringToTypeDomaine(u""_s), DomaineVide());
  EXPECT_EQ(H::StringToTypeDomaine(u"01"_s), TypeDomaine::DepuisListe({2}));
  // Runs of neighbours are shortened to a range: 1, 2, 3 become 1..3, while 5 and 52 stand alone.
  EXPECT_EQ(H::TypeDomaineToStringCourte(domaine), u"[1..3,5,52]"_s);
  EXPECT_EQ(H::StringCourteToTypeDomaine(u"[1..3,5,52]"_s), domaine);
  // One unreadable item empties the whole result; the valid range before it is not kept.
  EXPECT_EQ(H::StringCourteToTypeDomaine(u"[1..3,x]"_s), DomaineVide());
  EXPECT_EQ(H::StringCourteToTypeDomaine(u"n'importe quoi"_s), DomaineVide());
}

TEST(HttpChaine, UneCouleurMalFormeeEstUneErreurDeConversionQuiCiteLeTexteDonne) {
  // Six hexadecimal digits after an optional "#", nothing else: a shorter or longer text is no
  // colour, and the message quotes what was given, not the reordered digits.
  for (const QString& texte : {u""_s, u"#"_s, u"#12"_s, u"#12345"_s, u"#1234567"_s, u"#1234567890"_s, u"#GG0000"_s,
                               u"#-10000"_s, u"# 12345"_s, u"##123456"_s}) {
    // Some of these texts have six characters after the "#" but include a sign or a space, which a
    // lenient number parser might accept. Counting characters is therefore not enough.
    try {
      (void)H::StringToTColor(texte);
      ADD_FAILURE() << "accepted: " << texte.toStdString();
    } catch (const EConvertError& e) {
      EXPECT_TRUE(e.Message().contains(u'\'' + texte + u'\'')) << e.Message().toStdString();
    }
  }
}

TEST(HttpChaine, UneBoucleDeDecoupageSansSeparateurSeTermine) {
  QString texte = u"IPPosteConnecte?x"_s;
  int tours = 0;
  // The limit of 3 turns a decoder that consumes nothing into a failed check instead of an endless
  // loop.
  while (!texte.isEmpty() && tours < 3) {
    (void)H::DecodageInformation(texte, QString());
    ++tours;
  }
  EXPECT_EQ(tours, 1);
  EXPECT_TRUE(texte.isEmpty());
}

TEST(HttpChaine, CouleursAlignementsStylesEtChamps) {
  EXPECT_EQ(H::TColorToString(0x0000FF), u"#FF0000"_s);
  EXPECT_EQ(H::StringToTColor(u"#FF0000"_s), 0x0000FFu);
  // The colour value keeps red in its lowest byte while the text puts red first, so the bytes are
  // reversed: #123456 becomes 0x563412.
  EXPECT_EQ(H::StringToTColor(u"#123456"_s), 0x00563412u);
  EXPECT_EQ(H::TColorToString(0x00563412), u"#123456"_s);
  EXPECT_THROW((void)H::StringToTColor(u"#GG0000"_s), EConvertError);
  EXPECT_EQ(H::StringToTColor(u"00ff00"_s), 0x00FF00u);

  for (const TAlignment a : {TAlignment::taLeftJustify, TAlignment::taRightJustify, TAlignment::taCenter})
    EXPECT_EQ(H::StringToTAlignment(H::TAlignmentToString(a)), a);
  // An unknown name falls back to left alignment without an error.
  EXPECT_EQ(H::StringToTAlignment(u"autre"_s), TAlignment::taLeftJustify);
  const TFontStyles styles{TFontStyle::fsItalic, TFontStyle::fsBold};
  // Names follow the order of the enumeration, not the order in which the set was filled, and are
  // joined without a separator.
  EXPECT_EQ(H::TFontStylesToString(styles), u"fsBoldfsItalic"_s);
  // Reading looks for each name anywhere in the text, so the stray "x" and the space do not
  // matter.
  EXPECT_EQ(H::StringToTFontStyles(u"xfsItalic fsBold"_s), styles);

  EXPECT_EQ(H::TypeChampsDeBitsToString({true, false, true}), u"101"_s);
  EXPECT_EQ(H::TypeChampsDeBitsToString({}), u""_s);

  // The set is written as the number formed by its bits: Vert is bit 1 and Bleu is bit 2, so 2 + 4
  // = 6.
  EXPECT_EQ(H::SetOfToString(TypeCouleursEssai{TypeCouleurEssai::Vert, TypeCouleurEssai::Bleu}), u"6"_s);
  // Elements 0 to 87 take 88 bits, or 11 bytes. Sets this wide have no numeric form and give empty
  // text, as does a type that is not a set.
  TypeEnsembleHttp onzeOctets{1};
  EXPECT_EQ(H::SetOfToString(&onzeOctets, TypeInfo<TypeEnsembleHttp>()), u""_s);
  TypeGrandEnsembleEssai cinqOctets{1};
  EXPECT_EQ(H::SetOfToString(cinqOctets), u""_s);
  int32_t pasUnEnsemble = 3;
  EXPECT_EQ(H::SetOfToString(&pasUnEnsemble, TypeInfo<int32_t>()), u""_s);
}

TEST(HttpChaine, Dates) {
  TLocaleTest francais;
  EXPECT_EQ(H::TDateTimeToString(DateTimeHttp(2011, 3, 5, 12), true), u"05/03/2011 12:00:00"_s);
  // A time of midnight is left out even when the time is asked for.
  EXPECT_EQ(H::TDateTimeToString(DateTimeHttp(2011, 3, 5), true), u"05/03/2011"_s);
  EXPECT_EQ(H::TDateTimeToString(DateTimeHttp(2011, 3, 5, 12), false), u"05/03/2011"_s);
  struct TCas {
    QString Texte;
    bool AvecHeure;
    TDateTime Valeur;
  };
  // Dots pass as date separators, seconds may be missing, and with AvecHeure false the time is
  // dropped. An impossible day, a missing year or a bad time makes the whole result 0: a valid
  // date in front of "25:00:00" is not kept.
  for (const TCas& c : {TCas{u"05/03/2011 12:00:00"_s, true, DateTimeHttp(2011, 3, 5, 12)},
                        {u"05.03.2011 12:30"_s, true, DateTimeHttp(2011, 3, 5, 12, 30)},
                        {u"05/03/2011 12:30:15"_s, false, DateTimeHttp(2011, 3, 5)},
                        {u"5/3/2011"_s, true, DateTimeHttp(2011, 3, 5)},
                        {u""_s, true, 0},
                        {u"31/02/2011"_s, true, 0},
                        {u"05/03"_s, true, 0},
                        {u"05/03/2011 25:00:00"_s, true, 0},
                        {u"05/03/2011 ab"_s, true, 0},
                        {u"date"_s, false, 0}})
    EXPECT_DOUBLE_EQ(H::StringToTDateTime(c.Texte, c.AvecHeure), c.Valeur) << c.Texte.toStdString();
}
