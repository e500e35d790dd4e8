/*
 * Converts values to text and back on top of two virtual methods: each writing method builds a
 * string that ends in EcrireTexte, which encodes it and sends it to the stream, and each reading
 * method converts what LireTexte hands over. A derived class that overrides these two changes the
 * transport and keeps the conversions. Text that cannot be converted raises whatever the raise
 * flag says; here the flag governs failed writes only.
 */
#include "foundation/CustomFormateurTexte.h"

#include <QBuffer>
#include <QStringEncoder>
#include <charconv>
#include <cmath>

#include "foundation/KrExceptions.h"
#include "foundation/KrFormat.h"

TCustomFormateurTexte::TCustomFormateurTexte(QStringConverter::Encoding encodage, const QString& entete,
                                             bool possederFlux, QIODevice* flux, bool leverExceptions)
    : FFlux(flux),
      FPossederFlux(possederFlux),
      FLeverExceptions(leverExceptions),
      FEncodage(encodage),
      FEntete(entete) {
  // A stream passed in must already be open for writing, since only the fallback buffer is opened
  // here.
  if (!FFlux) {
    auto* tampon = new QBuffer();
    tampon->open(QIODevice::ReadWrite);
    FFlux = tampon;
    FPossederFlux = true;
  }
}

TCustomFormateurTexte::~TCustomFormateurTexte() {
  if (FPossederFlux) delete FFlux;
}

int TCustomFormateurTexte::EchecEcriture() {
  if (FLeverExceptions) throw EWriteError(LoadResString(CustomFormateurTexte_RS_ErreurEcriture));
  return -1;
}

int TCustomFormateurTexte::EcrireTexte(const QString& texte) {
  // Leaving before the position test means that an empty text never brings out the header, which
  // waits for the first text with content.
  if (texte.isEmpty()) return 0;
  // The position is looked at on each call: a stream moved back to 0 gets the header again, and
  // one handed over past its start gets none.
  const QString complet = FFlux->pos() == 0 ? FEntete + texte : texte;
  QStringEncoder encodeur(FEncodage);  // no byte-order mark
  const QByteArray octets = encodeur.encode(complet);
  const qint64 ecrits = FFlux->write(octets);
  // A short write counts as a failure, and the bytes already accepted stay in the stream. On
  // success the result counts encoded bytes, header included: "é" alone gives 2 in UTF-8.
  if (ecrits != octets.size()) return EchecEcriture();
  return static_cast<int>(ecrits);
}

int TCustomFormateurTexte::LireTexte(QString& texte) {
  texte.clear();
  return 0;
}

int TCustomFormateurTexte::EcrireBool(bool v) {
  return EcrireTexte(v ? QStringLiteral("true") : QStringLiteral("false"));
}

int TCustomFormateurTexte::EcrireChar(QChar v) { return EcrireTexte(QString(v)); }

int TCustomFormateurTexte::EcrireInt64(int64_t v) { return EcrireTexte(QString::number(v)); }

QString TCustomFormateurTexte::TexteExtended(long double v) {
  if (std::isnan(v)) return QStringLiteral("NAN");
  if (std::isinf(v)) return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  // The general form with 15 significant digits, independent of any locale.
  char tampon[64];
  // Fifteen digits hide binary rounding: the double sum 0.1 + 0.2 gives "0.3". Exponents from -4
  // to 14 stay in plain notation, so 1e15 becomes "1e+15" and goes through the rewriting below.
  // The longest result is far shorter than the buffer, hence no test of r.ec.
  const auto r = std::to_chars(tampon, tampon + sizeof(tampon), v, std::chars_format::general, 15);
  QString texte = QString::fromLatin1(tampon, r.ptr - tampon);
  const qsizetype e = texte.indexOf(u'e');
  if (e < 0) return texte;
  // "1.5e+20" -> "1.5E20", "1e-05" -> "1E-5".
  QString mantisse = texte.left(e);
  QString exposant = texte.mid(e + 1);
  QString signe;
  if (exposant.startsWith(u'+') || exposant.startsWith(u'-')) {
    if (exposant[0] == u'-') signe = QStringLiteral("-");
    exposant.remove(0, 1);
  }
  while (exposant.size() > 1 && exposant[0] == u'0') exposant.remove(0, 1);
  return mantisse + u'E' + signe + exposant;
}

int TCustomFormateurTexte::EcrireExtended(long double v) { return EcrireTexte(TexteExtended(v)); }

QString TCustomFormateurTexte::TexteTDateTime(TDateTime v) {
  const QDateTime d = QDateTimeDepuisTDateTime(v);
  const QDate date = d.date();
  const QTime heure = d.time();
  // The milliseconds of the QTime are dropped, not rounded: 12:00:00.900 is written as 12:00:00.
  return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d", date.year(), date.month(), date.day(),
                           heure.hour(), heure.minute(), heure.second());
}

int TCustomFormateurTexte::EcrireTDateTime(TDateTime v) { return EcrireTexte(TexteTDateTime(v)); }

int TCustomFormateurTexte::EcrireGUID(const TGUID& v) { return EcrireTexte(v.EnChaine()); }

int TCustomFormateurTexte::EcrireBuffer(const void* donnees, int n) {
  const auto* octets = static_cast<const uint8_t*>(donnees);
  int total = 0;
  for (int i = 0; i < n; ++i) {
    const int r = EcrireByte(octets[i]);
    // Stops at the first failure; the bytes before it are already written.
    if (r < 0) return r;
    total += r;
  }
  return total;
}

int TCustomFormateurTexte::LireBuffer(void* donnees, int n) {
  auto* octets = static_cast<uint8_t*>(donnees);
  int total = 0;
  for (int i = 0; i < n; ++i) {
    // Takes one LireTexte call per byte, so an overriding class must deliver a single value each
    // time. An exception midway leaves the earlier bytes stored.
    const int r = LireByte(octets[i]);
    if (r < 0) return r;
    total += r;
  }
  return total;
}

int TCustomFormateurTexte::LireBool(bool& v) {
  QString texte;
  const int r = LireTexte(texte);
  // The match is exact, without trimming or case folding: "True" raises and leaves v unchanged.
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
  // The size counts UTF-16 units, so a character outside the basic plane counts as 2 and is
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
  // std::from_chars accepts a minus sign but no plus, so "+5" needs its sign skipped.
  if (debut != fin && *debut == '+') ++debut;
  int64_t v = 0;
  const auto r = std::from_chars(debut, fin, v, 10);
  if (r.ec == std::errc::result_out_of_range)
    throw EConvertError(LoadResString(CustomFormateurTexte_RS_DebordementEntier));
  // The whole text must be consumed: "12abc" stops at "a" and raises.
  if (r.ec != std::errc() || r.ptr != fin || debut == fin)
    throw EConvertError(Format(LoadResString(CustomFormateurTexte_RS_PasEntier_S), {texte}));
  // Narrower types are checked here: 300 read as a byte parses well but exceeds the maximum of
  // 255.
  if (v < min || v > max) throw EConvertError(LoadResString(CustomFormateurTexte_RS_DebordementEntier));
  return v;
}

int TCustomFormateurTexte::LireExtended(long double& v) {
  QString texte;
  const int r = LireTexte(texte);
  const QByteArray octets = texte.trimmed().toLatin1();
  const char* debut = octets.constData();
  const char* fin = debut + octets.size();
  if (debut != fin && *debut == '+') ++debut;
  // Parsed into a local, so v keeps its value when the text is refused, as "1,5" is at its comma.
  long double valeur = 0;
  const auto res = std::from_chars(debut, fin, valeur, std::chars_format::general);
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
  // Separators are optional: "2024-03-05T14:07:09" and "20240305140709" give the same six fields.
  // Widths are fixed, so the month of "2024-3-05" is cut as "3-" and raises. Text after the
  // seconds is ignored.
  for (int c = 0; c < 6; ++c) {
    while (i < texte.size() && !texte[i].isDigit()) ++i;
    if (i >= texte.size()) throw Exception(LoadResString(CustomFormateurTexte_RS_MauvaisFormat));
    const QString champ = texte.mid(i, KLargeurs[c]);
    champs[c] = static_cast<int>(EntierDepuisTexte(champ, 0, 9999));
    i += KLargeurs[c];
  }
  const QDate date(champs[0], champs[1], champs[2]);
  const QTime heure(champs[3], champs[4], champs[5]);
  // Catches fields that are numbers but no real date, such as 2023-02-29.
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

int TCustomFormateurTexte::DebutEcritureBloc(const QString&) { return 0; }
int TCustomFormateurTexte::DebutLectureBloc(const QString&) { return 0; }
int TCustomFormateurTexte::FinEcritureBloc() { return 0; }
int TCustomFormateurTexte::FinLectureBloc() { return 0; }
