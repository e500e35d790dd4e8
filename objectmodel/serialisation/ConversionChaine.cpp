/*
 * Converts settings values to short texts and back, and cuts delimited texts into typed parts. No
 * state is kept between calls: the typed readers go through DecodeTexte, which shortens the
 * caller's own string, so calls must follow the order of the parts. StringToTDateTime is built on
 * the same readers; it cuts a copy into date and time, then into numbers, and validates them
 * together at the end.
 */
#include "objectmodel/serialisation/ConversionChaine.h"

#include <QDate>
#include <cmath>
#include <limits>

#include "foundation/kernel/KrExceptions.h"
#include "foundation/text/KrFormat.h"
#include "foundation/text/LectureEntier.h"
#include "foundation/time/FormatsDate.h"

namespace {
constexpr int64_t KMsParJour = 86400000;

// The day 0 of TDateTime.
QDate OrigineDateTime() { return QDate(1899, 12, 30); }

// A number written with at least two digits.
QString DeuxChiffres(int64_t v) { return QString::number(v).rightJustified(2, u'0'); }

// Copy (1-based, possibly past the end) of the class library.
QString Copie(const QString& texte, int debut, int longueur) {
  // Positions count from 1: Copie("12", 3, 2) would start at index 2, the size of the text, and
  // gives an empty text. StringToTColor relies on this for short texts.
  if (debut - 1 >= texte.size()) return {};
  return texte.mid(debut - 1, longueur);
}
}  // namespace

QString TMethodesConversionChaine::StrBoolean(bool AValeur) {
  return AValeur ? QStringLiteral("vrai") : QStringLiteral("faux");
}

bool TMethodesConversionChaine::StringToBoolean(const QString& AValeur) {
  if (AValeur == u"1") return true;
  const QString majuscules = AValeur.toUpper();
  return majuscules == u"TRUE" || majuscules == u"VRAI";
}

QString TMethodesConversionChaine::StrCardinal(uint32_t AValeur, int ALongueur) {
  // The width is a minimum: 7 with a length of 3 gives "007", 1234 stays "1234". A negative length
  // counts as 0.
  return QString::number(AValeur).rightJustified(ALongueur < 0 ? 0 : ALongueur, u'0');
}

uint32_t TMethodesConversionChaine::StringToCardinal(const QString& AValeur) {
  int32_t v = 0;
  return LireEntierDecimal(AValeur, v) ? static_cast<uint32_t>(v) : 0;
}

QString TMethodesConversionChaine::TDateTimeToString(TDateTime AValeur, bool AAvecHeure) {
  // Days (towards zero) and the time of day counted forward from midnight, to the millisecond.
  if (!std::isfinite(AValeur) || std::fabs(AValeur) > 3.0e6)
    throw EConvertError(Format(LoadResString(ConversionChaine_RS_DateHeureIncorrecte_S),
                               {QString::number(AValeur, 'g', 17)}));
  double entier = 0;
  // modf cuts towards zero, so the absolute fraction is the time after midnight even before day 0:
  // -1.25 is day -1 at 06:00, written 29/12/1899 06:00:00.
  const double fraction = std::fabs(std::modf(AValeur, &entier));
  int64_t jours = static_cast<int64_t>(entier);
  int64_t ms = std::llround(fraction * KMsParJour);
  // Rounding can reach a whole day: a fraction of 0.9999999999 gives 86400000 ms. The carry goes
  // to the next day, for negative days too, since the time runs forward; without it the hour would
  // be 24.
  if (ms >= KMsParJour) {
    ms -= KMsParJour;
    ++jours;
  }
  const QDate date = OrigineDateTime().addDays(jours);
  // The first check keeps the cast to an integer in range, but 3.0e6 days reaches past the year
  // 9999, so the exact limit is tested on the date.
  if (!date.isValid() || date.year() < 1 || date.year() > 9999)
    throw EConvertError(Format(LoadResString(ConversionChaine_RS_DateHeureIncorrecte_S),
                               {QString::number(AValeur, 'g', 17)}));
  QString texte = DeuxChiffres(date.day()) + u'/' + DeuxChiffres(date.month()) + u'/' + DeuxChiffres(date.year());
  const int64_t secondes = ms / 1000;
  if (AAvecHeure && secondes != 0)
    texte += u' ' + DeuxChiffres(secondes / 3600) + u':' + DeuxChiffres(secondes / 60 % 60) + u':' +
             DeuxChiffres(secondes % 60);
  return texte;
}

TDateTime TMethodesConversionChaine::StringToTDateTime(const QString& AValeur, bool AAvecHeure) {
  QString copie = AValeur;
  QString partieDate;
  QString partieHeure;
  DecodeString(copie, QStringLiteral(" "), partieDate);
  DecodeString(copie, QStringLiteral(" "), partieHeure);

  const QString separateur(SeparateurDateLocal());
  partieDate.replace(u'.', separateur).replace(u'/', separateur);
  // DecodeCardinal leaves its variable unchanged on failure, so these zeros stand for missing
  // parts. A zero day, month or year is refused below, while "05/03/2024 8" with AAvecHeure gives
  // 08:00:00.
  uint32_t jour = 0;
  uint32_t mois = 0;
  uint32_t annee = 0;
  DecodeCardinal(partieDate, separateur, jour);
  DecodeCardinal(partieDate, separateur, mois);
  DecodeCardinal(partieDate, separateur, annee);

  uint32_t heure = 0;
  uint32_t minute = 0;
  uint32_t seconde = 0;
  if (AAvecHeure && !partieHeure.isEmpty()) {
    const QString deuxPoints = QStringLiteral(":");
    DecodeCardinal(partieHeure, deuxPoints, heure);
    DecodeCardinal(partieHeure, deuxPoints, minute);
    DecodeCardinal(partieHeure, deuxPoints, seconde);
  }

  const bool dateValide = annee >= 1 && annee <= 9999 && mois >= 1 && mois <= 12 && jour >= 1 && jour <= 31 &&
                          QDate::isValid(static_cast<int>(annee), static_cast<int>(mois), static_cast<int>(jour));
  if (!dateValide || heure > 23 || minute > 59 || seconde > 59)
    throw EConvertError(Format(LoadResString(ConversionChaine_RS_DateHeureIncorrecte_S), {AValeur}));
  const QDate date(static_cast<int>(annee), static_cast<int>(mois), static_cast<int>(jour));
  const double jours = static_cast<double>(OrigineDateTime().daysTo(date));
  const double temps = static_cast<double>(heure * 3600 + minute * 60 + seconde) / 86400.0;
  // Before day 0 the time is subtracted, the reverse of TDateTimeToString: 29/12/1899 06:00 gives
  // -1 - 0.25 = -1.25.
  return jours >= 0 ? jours + temps : jours - temps;
}

QString TMethodesConversionChaine::TypeDomaineToString(const TypeDomaine& AValeur) {
  QString texte;
  texte.reserve(NombreSemainesAnnee);
  for (int semaine = 1; semaine <= NombreSemainesAnnee; ++semaine)
    texte += AValeur.Contient(semaine) ? u'1' : u'0';
  return texte;
}

TypeDomaine TMethodesConversionChaine::StringToTypeDomaine(const QString& AValeur) {
  TypeDomaine domaine = DomaineVide();
  // Characters after the last week are ignored. Index i stands for week i + 1, so "01" gives week
  // 2 alone.
  const int n = static_cast<int>(std::min<qsizetype>(AValeur.size(), NombreSemainesAnnee));
  for (int i = 0; i < n; ++i)
    if (AValeur[i] == u'1') AjouterSemaine(domaine, i + 1);
  return domaine;
}

QString TMethodesConversionChaine::TypeChampsDeBitsToString(const TypeChampsDeBits& AValeur) {
  QString texte;
  texte.reserve(AValeur.size());
  for (const bool bit : AValeur) texte += bit ? u'1' : u'0';
  return texte;
}

TAlignment TMethodesConversionChaine::StringToTAlignment(const QString& AValeur) {
  if (AValeur == u"taCenter") return TAlignment::taCenter;
  if (AValeur == u"taRightJustify") return TAlignment::taRightJustify;
  return TAlignment::taLeftJustify;
}

QString TMethodesConversionChaine::TAlignmentToString(TAlignment AValeur) {
  switch (AValeur) {
    case TAlignment::taRightJustify:
      return QStringLiteral("taRightJustify");
    case TAlignment::taCenter:
      return QStringLiteral("taCenter");
    case TAlignment::taLeftJustify:
      break;
  }
  return QStringLiteral("taLeftJustify");
}

namespace {
struct TNomStyle {
  TFontStyle style;
  const char16_t* nom;
};
// The order here is the order in which TFontStylesToString writes the names. No name may contain
// another: StringToTFontStyles looks for each one anywhere in the text and would add a false
// style.
constexpr TNomStyle KNomsStyles[] = {{TFontStyle::fsBold, u"fsBold"},
                                     {TFontStyle::fsItalic, u"fsItalic"},
                                     {TFontStyle::fsUnderline, u"fsUnderline"},
                                     {TFontStyle::fsStrikeOut, u"fsStrikeOut"}};
}  // namespace

TFontStyles TMethodesConversionChaine::StringToTFontStyles(const QString& AValeur) {
  TFontStyles styles;
  for (const TNomStyle& s : KNomsStyles)
    if (AValeur.contains(QString::fromUtf16(s.nom), Qt::CaseSensitive)) styles.Inclure(s.style);
  return styles;
}

QString TMethodesConversionChaine::TFontStylesToString(const TFontStyles& AValeur) {
  QString texte;
  for (const TNomStyle& s : KNomsStyles)
    if (AValeur.Contient(s.style)) texte += QString::fromUtf16(s.nom);
  return texte;
}

QString TMethodesConversionChaine::TColorToString(TColor AValeur) {
  // The copies need six digits to fall on whole bytes: 0xFF becomes "0000FF", whose pairs, taken
  // from the end, give "#FF0000".
  const QString h = QString::number(static_cast<uint32_t>(AValeur), 16).toUpper().rightJustified(6, u'0');
  return u'#' + Copie(h, 5, 2) + Copie(h, 3, 2) + Copie(h, 1, 2);
}

TColor TMethodesConversionChaine::StringToTColor(const QString& AValeur) {
  QString t = AValeur;
  const qsizetype diese = t.indexOf(u'#');
  if (diese >= 0) t.remove(diese, 1);
  // The pairs are put in reverse order: "#4080FF" gives "00FF8040". Pairs missing from a short
  // text vanish, so "#12" gives "0012"; characters after the sixth are ignored.
  const QString chiffres = QStringLiteral("00") + Copie(t, 5, 2) + Copie(t, 3, 2) + Copie(t, 1, 2);
  bool ok = !chiffres.isEmpty();
  // The digits are checked here because toUInt is called below without a result flag and would
  // answer 0 for a bad one.
  for (const QChar c : chiffres) ok = ok && ((c >= u'0' && c <= u'9') || (c.toUpper() >= u'A' && c.toUpper() <= u'F'));
  if (!ok)
    throw EConvertError(Format(LoadResString(SysConst_RS_EntierInvalide_S), {u'$' + chiffres}));
  // At most eight digits of which the first two are 0: within the positive 32-bit range.
  return static_cast<TColor>(chiffres.toUInt(nullptr, 16));
}

QString TMethodesConversionChaine::DecodeTexte(QString& ATexteADecoder, const QString& ASeparateur) {
  // Nothing is consumed here, so a loop that reads until the text is empty would not end.
  if (ASeparateur.isEmpty()) return ATexteADecoder;
  const qsizetype position = ATexteADecoder.indexOf(ASeparateur, 0, Qt::CaseSensitive);
  if (position < 0) {
    QString tete = ATexteADecoder;
    ATexteADecoder.clear();
    return tete;
  }
  // With ";" as separator, "12;34;5" answers "12" and leaves "34;5". "12;" leaves an empty text,
  // just as "12" does, so a trailing separator does not show as one more part.
  QString tete = ATexteADecoder.left(position);
  ATexteADecoder.remove(0, position + ASeparateur.size());
  return tete;
}

bool TMethodesConversionChaine::DecodeInteger(QString& ATexteADecoder, const QString& ASeparateur,
                                              int32_t& AInteger) {
  int32_t v = 0;
  if (!LireEntierDecimal(DecodeTexte(ATexteADecoder, ASeparateur), v)) return false;
  AInteger = v;
  return true;
}

bool TMethodesConversionChaine::DecodeCardinal(QString& ATexteADecoder, const QString& ASeparateur,
                                               uint32_t& ACardinal) {
  int32_t v = 0;
  // The number passes through a signed 32-bit integer, so 2147483647 is the largest one accepted.
  if (!LireEntierDecimal(DecodeTexte(ATexteADecoder, ASeparateur), v) || v < 0) return false;
  ACardinal = static_cast<uint32_t>(v);
  return true;
}

bool TMethodesConversionChaine::DecodeString(QString& ATexteADecoder, const QString& ASeparateur,
                                             QString& AString) {
  AString = DecodeTexte(ATexteADecoder, ASeparateur);
  return true;
}

bool TMethodesConversionChaine::DecodeBoolean(QString& ATexteADecoder, const QString& ASeparateur,
                                              bool& ABoolean) {
  // The French words are not read here, unlike in StringToBoolean: "vrai" returns false and
  // ABoolean keeps its value.
  const QString tete = DecodeTexte(ATexteADecoder, ASeparateur).toLower();
  if (tete == u"1" || tete == u"true") {
    ABoolean = true;
    return true;
  }
  if (tete == u"0" || tete == u"false") {
    ABoolean = false;
    return true;
  }
  return false;
}
