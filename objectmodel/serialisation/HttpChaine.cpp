/*
 * Turns typed values into short texts and back, and cuts fields one by one off the front of an
 * information string. The field decoders shorten the caller's text, so they must be called in the
 * order the fields were written. Numbers, dates and sets are read here by strict parsers that take
 * the whole text or refuse it, while conversions that follow the common rules go straight to
 * TMethodesConversionChaine. No state is kept between calls, but dates and FormaterNombre depend
 * on locale settings.
 */
#include "objectmodel/serialisation/HttpChaine.h"

#include <QDate>
#include <QLocale>
#include <cmath>
#include <limits>
#include <utility>

#include "foundation/kernel/KrExceptions.h"
#include "foundation/text/KrFormat.h"
#include "foundation/text/LectureEntier.h"
#include "foundation/time/FormatsDate.h"

namespace {
// Optional sign, then decimal digits only, within the signed 64-bit range.
bool LireEntier64(const QString& texte, int64_t& valeur) {
  const qsizetype n = texte.size();
  qsizetype i = 0;
  bool negatif = false;
  if (i < n && (texte[i] == u'-' || texte[i] == u'+')) negatif = texte[i++] == u'-';
  // Empty text and a lone sign both end here, since at least one digit is required.
  if (i == n) return false;
  uint64_t v = 0;
  // The magnitude is built unsigned, and a negative number may reach 2^63, one more than a
  // positive one, so that the smallest int64_t can be read.
  const uint64_t limite = negatif ? uint64_t{1} << 63 : static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  for (; i < n; ++i) {
    const char16_t c = texte[i].unicode();
    if (c < u'0' || c > u'9') return false;
    const uint64_t chiffre = c - u'0';
    // Tests for overflow before multiplying, as v * 10 + chiffre could wrap. With v =
    // 922337203685477580 and the positive limit, a final 7 passes, but an 8 brings the right side
    // down to 922337203685477579 and is refused.
    if (v > (limite - chiffre) / 10) return false;
    v = v * 10 + chiffre;
  }
  // Negation is done in unsigned arithmetic because 2^63 has no positive int64_t counterpart to
  // negate.
  valeur = negatif ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
  return true;
}

int64_t Entier64OuZero(const QString& texte) {
  int64_t v = 0;
  return LireEntier64(texte, v) ? v : 0;
}

// A decimal number of at most 4 digits (day, month, hour...); false for anything else.
bool LirePetitNombre(const QString& texte, int& valeur) {
  // The length limit keeps v at 9999 or below, so the loop needs no overflow test.
  if (texte.isEmpty() || texte.size() > 4) return false;
  int v = 0;
  for (const QChar c : texte) {
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + (c.unicode() - u'0');
  }
  valeur = v;
  return true;
}

// The day 0 of TDateTime.
QDate OrigineDateTimeHttp() { return QDate(1899, 12, 30); }
}  // namespace

QString _THttpChaine::DecodageInformation(QString& ATexteADecoder, const QString& ASeparateur) {
  // Without a separator to look for, the whole text is the field: it is consumed like any last
  // field, so a loop that reads until the text is empty ends.
  if (ASeparateur.isEmpty()) return std::exchange(ATexteADecoder, QString());
  return TMethodesConversionChaine::DecodeTexte(ATexteADecoder, ASeparateur);
}

bool _THttpChaine::DecoderString(QString& ATexteADecoder, const QString& ASeparateur, QString& AString) {
  // An empty field is a valid string, so the result says nothing about whether a field was there.
  AString = DecodageInformation(ATexteADecoder, ASeparateur);
  return true;
}

bool _THttpChaine::DecoderInteger(QString& ATexteADecoder, const QString& ASeparateur, int32_t& AInteger) {
  int32_t v = 0;
  // The field is cut off before it is converted, so ATexteADecoder has moved on even when the
  // answer is false. The local v keeps AInteger untouched in that case.
  if (!LireEntierDecimal(DecodageInformation(ATexteADecoder, ASeparateur), v)) return false;
  AInteger = v;
  return true;
}

bool _THttpChaine::DecoderCardinal(QString& ATexteADecoder, const QString& ASeparateur, uint32_t& ACardinal) {
  int32_t v = 0;
  // Reading passes through a signed 32-bit number, so what reaches ACardinal lies between 0 and
  // 2147483647.
  if (!LireEntierDecimal(DecodageInformation(ATexteADecoder, ASeparateur), v) || v < 0) return false;
  ACardinal = static_cast<uint32_t>(v);
  return true;
}

bool _THttpChaine::StringToBoolean(const QString& AValeur) {
  // The text is not trimmed, so a blank around "1" or "true" gives false.
  return AValeur == u"1" || AValeur.compare(u"TRUE", Qt::CaseInsensitive) == 0;
}

QString _THttpChaine::BooleanToString(bool AValeur) {
  return AValeur ? QStringLiteral("true") : QStringLiteral("false");
}

QString _THttpChaine::TypeEnsembleToString(const TypeEnsembleHttp& AEnsemble, int ANombre) {
  QString texte;
  if (ANombre <= 0) return texte;
  texte.reserve(ANombre);
  // Elements 1 and 3 with ANombre = 5 give "10100". The limit is tested before the cast because k
  // = 257 would otherwise wrap to element 1; positions past 87 are written as "0".
  for (int k = 1; k <= ANombre; ++k)
    texte += k <= KElementMaxEnsemble && AEnsemble.Contient(static_cast<uint8_t>(k)) ? u'1' : u'0';
  return texte;
}

TypeEnsembleHttp _THttpChaine::StringToTypeEnsemble(const QString& AValeur, int ANombre) {
  TypeEnsembleHttp ensemble;
  // A zero or negative ANombre makes fin less than 1 and the set stays empty. "0110" with ANombre
  // = 3 gives elements 2 and 3.
  const qsizetype fin = std::min<qsizetype>({ANombre, AValeur.size(), KElementMaxEnsemble});
  for (qsizetype k = 1; k <= fin; ++k)
    if (AValeur[k - 1] == u'1') ensemble.Inclure(static_cast<uint8_t>(k));
  return ensemble;
}

QString _THttpChaine::TypeDomaineToString(const TypeDomaine& ADomaine) {
  return TMethodesConversionChaine::TypeDomaineToString(ADomaine);
}

TypeDomaine _THttpChaine::StringToTypeDomaine(const QString& AValeur) {
  return TMethodesConversionChaine::StringToTypeDomaine(AValeur);
}

QString _THttpChaine::TypeDomaineToStringCourte(const TypeDomaine& ADomaine) { return DomaineEnChaine(ADomaine); }

TypeDomaine _THttpChaine::StringCourteToTypeDomaine(const QString& AValeur) {
  TypeDomaine domaine = DomaineVide();
  // Answers a fresh empty domain, so anything ChaineEnDomaine may have left in domaine on failure
  // is dropped.
  if (!ChaineEnDomaine(AValeur, domaine)) return DomaineVide();
  return domaine;
}

TColor _THttpChaine::StringToTColor(const QString& ACouleur) {
  // Exactly six hexadecimal digits (red, green, blue pairs) after the first "#", if any.
  QString t = ACouleur;
  // Just one "#" is taken out; a second one stays in t and fails the digit test below.
  if (const qsizetype diese = t.indexOf(u'#'); diese >= 0) t.remove(diese, 1);
  bool ok = t.size() == 6;
  for (const QChar c : t) ok = ok && ((c >= u'0' && c <= u'9') || (c.toUpper() >= u'A' && c.toUpper() <= u'F'));
  if (!ok) throw EConvertError(Format(LoadResString(SysConst_RS_EntierInvalide_S), {ACouleur}));
  return TMethodesConversionChaine::StringToTColor(t);
}

QString _THttpChaine::TColorToString(TColor ACouleur) { return TMethodesConversionChaine::TColorToString(ACouleur); }

uint32_t _THttpChaine::StringToCardinal(const QString& AValeur) {
  const int64_t v = Entier64OuZero(AValeur);
  // 4294967301 is 2^32 + 5 and gives 5, while -5 gives 0 instead of wrapping to a huge number.
  return v < 0 ? 0 : static_cast<uint32_t>(static_cast<uint64_t>(v));
}

int32_t _THttpChaine::StringToInteger(const QString& AValeur) {
  // The low 32 bits are taken unsigned, then read as signed: 4294967295 gives -1 and 2147483648
  // gives -2147483648.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(Entier64OuZero(AValeur))));
}

QString _THttpChaine::CardinalToString(uint32_t AValeur, int ATaille) {
  return TMethodesConversionChaine::CardinalToString(AValeur, ATaille);
}

QString _THttpChaine::IntegerToString(int32_t AValeur, int ATaille) {
  // The sign counts as an ordinary character, so -5 with ATaille = 4 gives "00-5". A text already
  // longer than ATaille is kept whole.
  return QString::number(AValeur).rightJustified(ATaille < 0 ? 0 : ATaille, u'0');
}

double _THttpChaine::StringToDouble(const QString& AValeur) {
  const QString texte = AValeur.trimmed();
  // "," is the only decimal separator: a "." makes the text no number.
  if (texte.isEmpty() || texte.contains(u'.')) return 0;
  QString c = texte;
  // A second comma becomes a second point, which the C locale refuses: "1,5" gives 1.5 but
  // "1,234,5" gives 0.
  c.replace(u',', u'.');
  bool ok = false;
  const double v = QLocale::c().toDouble(c, &ok);
  // The finite test is needed because Qt also reads words such as "inf" and "nan" as numbers.
  return ok && std::isfinite(v) ? v : 0;
}

QString _THttpChaine::DoubleToString(double AValeur) {
  QString texte = QLocale::c().toString(AValeur, 'g', 15);
  // The class library's exponent: "E", a sign only when negative, no leading zeros.
  const qsizetype e = texte.indexOf(u'e');
  // 1.5e20 comes out of Qt as "1.5e+20" and leaves as "1,5E20"; 1e-7 goes from "1e-07" to "1E-7".
  // The zero-stripping loop stops at one digit so the exponent is never empty.
  if (e >= 0) {
    QString exposant = texte.mid(e + 1);
    const bool negatif = exposant.startsWith(u'-');
    if (exposant.startsWith(u'-') || exposant.startsWith(u'+')) exposant.remove(0, 1);
    while (exposant.size() > 1 && exposant.startsWith(u'0')) exposant.remove(0, 1);
    texte = texte.left(e) + u'E' + (negatif ? QStringLiteral("-") : QString()) + exposant;
  }
  texte.replace(u'.', u',');
  return texte;
}

QString _THttpChaine::FormaterNombre(const QString& AChaine) {
  // This is the application's default locale, unlike the fixed C locale used by StringToDouble and
  // DoubleToString.
  const QString separateur = QLocale().decimalPoint();
  QString texte;
  texte.reserve(AChaine.size());
  for (const QChar c : AChaine) {
    if (c == u'.' || c == u',')
      texte += separateur;
    else
      texte += c;
  }
  return texte;
}

QString _THttpChaine::TDateTimeToString(TDateTime ADate, bool AAvecHeure) {
  return TMethodesConversionChaine::TDateTimeToString(ADate, AAvecHeure);
}

TDateTime _THttpChaine::StringToTDateTime(const QString& ADate, bool AAvecHeure) {
  if (ADate.isEmpty()) return 0;
  QString reste = ADate;
  // DecodeTexte removes the date and the blank from reste, so the time part can only be copied
  // after this call.
  QString partieDate = TMethodesConversionChaine::DecodeTexte(reste, QStringLiteral(" "));
  QString partieHeure = reste;

  const QString separateur(SeparateurDateLocal());
  // Bringing "." and "/" to the local separator lets one split serve the three accepted forms.
  partieDate.replace(u'.', separateur).replace(u'/', separateur);
  const QStringList champsDate = partieDate.split(separateur);
  int jour = 0;
  int mois = 0;
  int annee = 0;
  // The count is tested first because the indexing after it relies on three fields. isValid
  // refuses days such as 29/02/2023, and the last test shuts out years before 1. The year is taken
  // as written: "24" means year 24, with no century added.
  if (champsDate.size() != 3 || !LirePetitNombre(champsDate[0], jour) || !LirePetitNombre(champsDate[1], mois) ||
      !LirePetitNombre(champsDate[2], annee) || !QDate::isValid(annee, mois, jour) || annee < 1)
    return 0;

  int heures[3] = {0, 0, 0};
  if (AAvecHeure) {
    // Stops when the text runs out, leaving the remaining entries at 0: "8:30" gives 8, 30, 0. An
    // empty field between two colons is refused by LirePetitNombre.
    for (int i = 0; i < 3 && !partieHeure.isEmpty(); ++i)
      if (!LirePetitNombre(TMethodesConversionChaine::DecodeTexte(partieHeure, QStringLiteral(":")), heures[i]))
        return 0;
    if (heures[0] > 23 || heures[1] > 59 || heures[2] > 59) return 0;
  }
  const double jours = static_cast<double>(OrigineDateTimeHttp().daysTo(QDate(annee, mois, jour)));
  const double temps = static_cast<double>(heures[0] * 3600 + heures[1] * 60 + heures[2]) / 86400.0;
  // In a TDateTime the fraction is a magnitude even before day 0, so it is subtracted from
  // negative days. 01/01/1900 12:00 gives 2.5, and 29/12/1899 06:00 gives -1.25.
  return jours >= 0 ? jours + temps : jours - temps;
}

TAlignment _THttpChaine::StringToTAlignment(const QString& AValeur) {
  return TMethodesConversionChaine::StringToTAlignment(AValeur);
}

QString _THttpChaine::TAlignmentToString(TAlignment AValeur) {
  return TMethodesConversionChaine::TAlignmentToString(AValeur);
}

TFontStyles _THttpChaine::StringToTFontStyles(const QString& AValeur) {
  return TMethodesConversionChaine::StringToTFontStyles(AValeur);
}

QString _THttpChaine::TFontStylesToString(const TFontStyles& AValeur) {
  return TMethodesConversionChaine::TFontStylesToString(AValeur);
}

QString _THttpChaine::TypeChampsDeBitsToString(const TypeChampsDeBits& AValeur) {
  return TMethodesConversionChaine::TypeChampsDeBitsToString(AValeur);
}

QString _THttpChaine::SetOfToString(const void* AValeur, PTypeInfo APtrTypeInfo) {
  if (!AValeur || !APtrTypeInfo || APtrTypeInfo->Kind != TTypeKind::tkSet || !APtrTypeInfo->TypeElement) return {};
  const int32_t taille = APtrTypeInfo->TypeElement->TailleEnsemble();
  // The number holds 4 bytes: a larger set has no such text.
  if (taille < 1 || taille > 4) return {};
  const auto* octets = static_cast<const uint8_t*>(AValeur);
  uint32_t v = 0;
  // Starts from the last byte so that byte 0 ends up lowest, whatever the machine's byte order:
  // bytes 5 and 1 give 1 * 256 + 5 = 261.
  for (int32_t i = taille - 1; i >= 0; --i) v = (v << 8) | octets[i];
  return QString::number(v);
}
