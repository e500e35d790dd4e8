/*
 * Turns each value into text and writes it, and parses values back from text. Writers build a
 * string and hand it to EcrireTexte, which adds the header when due, encodes and returns the
 * number of bytes written. Readers ask the virtual LireTexte for a text, parse it and return its
 * result; a Boolean, number or date that cannot be parsed raises an exception. Enumerations are
 * written and read by name through the type information, and other kinds go to the base class.
 */
#include "objectmodel/serialisation/CustomFormateurTexte.h"

#include <QStringEncoder>
#include <charconv>
#include <cmath>
#include <cstring>

#include "foundation/kernel/KrExceptions.h"
#include "foundation/text/KrFormat.h"
#include "foundation/text/LectureEntier.h"
#include "foundation/time/KrDateTime.h"

namespace {

// The ordinal stored at the address with the type's storage size.
int64_t LireOrdinal(const void* adresse, TOrdType genre) {
  auto lire = [adresse](auto v) {
    // The argument's type sets both size and sign: the byte 0xFF reads as -1 for otSByte and as
    // 255 for otUByte. memcpy works whatever the alignment of the address.
    std::memcpy(&v, adresse, sizeof(v));
    return static_cast<int64_t>(v);
  };
  switch (genre) {
    case TOrdType::otSByte:
      return lire(int8_t{});
    case TOrdType::otUByte:
      return lire(uint8_t{});
    case TOrdType::otSWord:
      return lire(int16_t{});
    case TOrdType::otUWord:
      return lire(uint16_t{});
    case TOrdType::otSLong:
      return lire(int32_t{});
    case TOrdType::otULong:
      return lire(uint32_t{});
  }
  return 0;
}

// Writes just the bytes of the storage size, so what lies next to the value is kept.
void EcrireOrdinal(void* adresse, TOrdType genre, int64_t valeur) {
  auto ecrire = [adresse](auto v) { std::memcpy(adresse, &v, sizeof(v)); };
  switch (genre) {
    case TOrdType::otSByte:
      ecrire(static_cast<int8_t>(valeur));
      break;
    case TOrdType::otUByte:
      ecrire(static_cast<uint8_t>(valeur));
      break;
    case TOrdType::otSWord:
      ecrire(static_cast<int16_t>(valeur));
      break;
    case TOrdType::otUWord:
      ecrire(static_cast<uint16_t>(valeur));
      break;
    case TOrdType::otSLong:
      ecrire(static_cast<int32_t>(valeur));
      break;
    case TOrdType::otULong:
      ecrire(static_cast<uint32_t>(valeur));
      break;
  }
}

}  // namespace

TCustomFormateurTexte::TCustomFormateurTexte(QStringConverter::Encoding encodage, IInterface* conteneur,
                                             const QString& entete, bool possederFlux, QIODevice* flux,
                                             bool leverExceptions)
    : TCustomFormatter(encodage, conteneur, possederFlux, flux, leverExceptions), FEntete(entete) {}

int TCustomFormateurTexte::EcrireTexte(const QString& texte) {
  // An empty text writes nothing, not even the header, which then waits for the first text with
  // content.
  if (texte.isEmpty()) return 0;
  QIODevice* flux = GetFlux();
  const QString complet = flux->pos() == 0 ? FEntete + texte : texte;
  QStringEncoder encodeur(GetEncodage());  // no byte-order mark
  const QByteArray octets = encodeur.encode(complet);
  const qint64 ecrits = flux->write(octets);
  // A partial write counts as a failure too. On success the result counts encoded bytes, header
  // included, not characters: "é" in UTF-8 counts 2.
  if (ecrits != octets.size()) return Echec(ErreurEcriture());
  return static_cast<int>(ecrits);
}

int TCustomFormateurTexte::LireTexte(QString& texte) {
  // The parsing readers do not accept this empty text: LireBool, LireChar and LireExtended raise
  // EConvertError on it, while LireString and the enumerations answer 0.
  texte.clear();
  return 0;
}

int TCustomFormateurTexte::EcrireBool(bool v) {
  return EcrireTexte(v ? QStringLiteral("true") : QStringLiteral("false"));
}

int TCustomFormateurTexte::EcrireChar(QChar v) { return EcrireTexte(QString(v)); }

int TCustomFormateurTexte::EcrireInt64(int64_t v) { return EcrireTexte(QString::number(v)); }

QString TCustomFormateurTexte::TexteExtended(TExtended v) {
  if (std::isnan(v)) return QStringLiteral("NAN");
  if (std::isinf(v)) return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  // The general form with 15 significant digits, independent of any locale.
  char tampon[64];
  // Digits beyond the fifteenth are rounded away, so 0.1 + 0.2 is written "0.3". From 1e15 on, the
  // exponent form is chosen; 15 digits, a sign and an exponent fit well within the buffer.
  const auto r = std::to_chars(tampon, tampon + sizeof(tampon), v, std::chars_format::general, 15);
  QString texte = QString::fromLatin1(tampon, r.ptr - tampon);
  const qsizetype e = texte.indexOf(u'e');
  if (e < 0) return texte;
  // "1.5e+20" -> "1.5E20", "1e-05" -> "1E-5".
  const QString mantisse = texte.left(e);
  QString exposant = texte.mid(e + 1);
  QString signe;
  if (exposant.startsWith(u'+') || exposant.startsWith(u'-')) {
    if (exposant[0] == u'-') signe = QStringLiteral("-");
    exposant.remove(0, 1);
  }
  while (exposant.size() > 1 && exposant[0] == u'0') exposant.remove(0, 1);
  return mantisse + u'E' + signe + exposant;
}

int TCustomFormateurTexte::EcrireExtended(TExtended v) { return EcrireTexte(TexteExtended(v)); }

QString TCustomFormateurTexte::TexteTDateTime(TDateTime v) {
  const QDateTime d = QDateTimeDepuisTDateTime(v);
  const QDate date = d.date();
  const QTime heure = d.time();
  // LireTDateTime cuts by these fixed widths. Fractions of a second are not written.
  return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d", date.year(), date.month(), date.day(),
                           heure.hour(), heure.minute(), heure.second());
}

int TCustomFormateurTexte::EcrireTDateTime(TDateTime v) { return EcrireTexte(TexteTDateTime(v)); }

int TCustomFormateurTexte::EcrireGUID(const TGUID& v) { return EcrireTexte(v.EnChaine()); }

int TCustomFormateurTexte::EcrireValeur(const void* adresse, PTypeInfo info) {
  if (!info || info->Kind != TTypeKind::tkEnumeration) return TCustomFormatter::EcrireValeur(adresse, info);
  const int64_t v = LireOrdinal(adresse, info->OrdType);
  // The name table starts at the type's lowest value: with Min 3, the value 5 has its name at
  // index 2. The bound on index protects the table when there are fewer names than values.
  const int64_t index = v - info->Min;
  if (v < info->Min || v > info->Max || index >= info->NombreValeurs)
    throw ERangeError(LoadResString(Formatter_RS_ErreurEcriture));
  return EcrireTexte(QString::fromLatin1(info->NomsValeurs[index]));
}

int TCustomFormateurTexte::LireValeur(void* adresse, PTypeInfo info) {
  if (!info || info->Kind != TTypeKind::tkEnumeration) return TCustomFormatter::LireValeur(adresse, info);
  QString nom;
  const int r = LireTexte(nom);
  if (r <= 0) return r;
  const auto noms = info->ValeursEnumeration();
  for (size_t i = 0; i < noms.size(); ++i) {
    // The comparison is exact. The index becomes a value again by adding Min, the reverse of
    // EcrireValeur: index 2 with Min 3 stores 5.
    if (nom == QLatin1String(noms[i])) {
      EcrireOrdinal(adresse, info->OrdType, info->Min + static_cast<int64_t>(i));
      return r;
    }
  }
  throw ERangeError(LoadResString(RTLConsts_RS_ErreurLectureFlux));
}

int TCustomFormateurTexte::LireBool(bool& v) {
  QString texte;
  const int r = LireTexte(texte);
  // Letter case counts and blanks are not removed, so "True" raises; v then keeps its value.
  if (texte == QStringLiteral("true"))
    v = true;
  else if (texte == QStringLiteral("false"))
    v = false;
  else
    throw EConvertError(Format(LoadResString(CustomFormateurTexte_RS_PasBooleen_S), {texte}));
  return r;
}

int TCustomFormateurTexte::LireChar(QChar& v) {
  QString texte;
  const int r = LireTexte(texte);
  // The size counts UTF-16 units: a character that needs a surrogate pair has size 2 and is
  // refused.
  if (texte.size() != 1)
    throw EConvertError(Format(LoadResString(CustomFormateurTexte_RS_PasLeBonNombreDeCaracteres_S), {texte}));
  v = texte[0];
  return r;
}

int64_t TCustomFormateurTexte::EntierDepuisTexte(const QString& texte, int64_t min, int64_t max) {
  const QByteArray octets = texte.trimmed().toLatin1();
  const char* debut = octets.constData();
  const char* fin = debut + octets.size();
  if (debut != fin && *debut == '+') ++debut;
  int64_t v = 0;
  const auto r = std::from_chars(debut, fin, v, 10);
  // Two ranges are checked: 64 bits here, the target type's below. For an int8_t, "200" passes
  // here and raises below; for a uint8_t, "-1" is an overflow, not a wrap to 255. "12a" leaves a
  // remainder and is an invalid integer.
  if (r.ec == std::errc::result_out_of_range)
    throw EConvertError(LoadResString(CustomFormateurTexte_RS_DebordementEntier));
  if (r.ec != std::errc() || r.ptr != fin || debut == fin)
    throw EConvertError(Format(LoadResString(SysConst_RS_EntierInvalide_S), {texte}));
  if (v < min || v > max) throw EConvertError(LoadResString(CustomFormateurTexte_RS_DebordementEntier));
  return v;
}

int TCustomFormateurTexte::LireExtended(TExtended& v) {
  QString texte;
  const int r = LireTexte(texte);
  const QByteArray octets = texte.trimmed().toLatin1();
  const char* debut = octets.constData();
  const char* fin = debut + octets.size();
  if (debut != fin && *debut == '+') ++debut;
  TExtended valeur = 0;
  const auto res = std::from_chars(debut, fin, valeur, std::chars_format::general);
  // The whole text must be used: "1,5" stops at the comma and raises. v is assigned after the
  // checks, so a failure leaves it unchanged.
  if (res.ec != std::errc() || res.ptr != fin || debut == fin)
    throw EConvertError(Format(LoadResString(CustomFormateurTexte_RS_PasFlottant_S), {texte}));
  v = valeur;
  return r;
}

int TCustomFormateurTexte::LireTDateTime(TDateTime& v) {
  QString texte;
  const int r = LireTexte(texte);
  // Year (4 digits), month, day, hour, minute, second (2 digits each), each after any
  // characters that are not digits.
  static constexpr int KLargeurs[6] = {4, 2, 2, 2, 2, 2};
  int champs[6];
  qsizetype i = 0;
  // Separators are free: "20240305070809" reads like "2024-03-05T07:08:09". Widths are not: in
  // "2024-3-05" the month is cut as "3-" and raises. What follows the seconds is ignored.
  for (int c = 0; c < 6; ++c) {
    while (i < texte.size() && !texte[i].isDigit()) ++i;
    if (i >= texte.size()) throw Exception(LoadResString(CustomFormateurTexte_RS_MauvaisFormat));
    champs[c] = static_cast<int>(EntierDepuisTexte(texte.mid(i, KLargeurs[c]), 0, 9999));
    i += KLargeurs[c];
  }
  const QDate date(champs[0], champs[1], champs[2]);
  const QTime heure(champs[3], champs[4], champs[5]);
  if (!date.isValid() || !heure.isValid())
    throw EConvertError(LoadResString(CustomFormateurTexte_RS_DateIncorrecte));
  v = TDateTimeDepuisQDateTime(QDateTime(date, heure));
  return r;
}

int TCustomFormateurTexte::LireGUID(TGUID& v) {
  QString texte;
  const int r = LireTexte(texte);
  v = TGUID::DepuisChaine(texte);
  return r;
}

// The result 0 is a number of bytes, as from EcrireTexte. No mark is put between values: writing 1
// then 2 gives "12".
int TCustomFormateurTexte::DebutEcritureBloc(const QString&) { return 0; }
int TCustomFormateurTexte::DebutLectureBloc(const QString&) { return 0; }
int TCustomFormateurTexte::FinEcritureBloc() { return 0; }
int TCustomFormateurTexte::FinLectureBloc() { return 0; }
