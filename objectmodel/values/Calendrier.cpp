/*
 * Turns dates into whole days or QDates, does school-week and month arithmetic on them, and
 * converts the results back into numbers or texts. Week methods mostly count the days between a
 * date and the start date; month methods mostly step from the first of the start month, through
 * PremierDuMoisDeRang, so that varying month lengths are left to QDate. A value that is no date
 * becomes day 0 on the first path but a null QDate on the second. Nothing is kept between calls,
 * which can come in any order.
 */
#include "objectmodel/values/Calendrier.h"

#include <QLocale>
#include <cmath>

#include "foundation/time/FormatsDate.h"

namespace {

// 30 December 1899, day 0, as a Julian day (a constant: usable during static initialisation).
constexpr qint64 JourJulienOrigine = 2415019;
// Days beyond this distance from the origin are no dates (and stay clear of overflow).
constexpr double JoursMax = 3.0e6;

// The day of a date: its integral part cut toward zero; 0 for what is no date.
int64_t Jour(TDateTime d) {
  // The test comes before the cast because converting a NaN or an out-of-range double to an
  // integer is undefined.
  if (!std::isfinite(d) || std::fabs(d) > JoursMax) return 0;
  return static_cast<int64_t>(std::trunc(d));
}

// Division rounded down (the school week of a day before the year is 0 or less).
int64_t DivisionPlancher(int64_t a, int64_t b) {
  // C++ division cuts toward zero, so the quotient is lowered by one when the signs differ and a
  // remainder is left: -1 / 7 gives 0, then -1, which puts the day before the start in week 0
  // rather than week 1.
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Rank 1 is the start month itself and rank 0 the month before. Stepping from the 1st keeps
// addMonths from shortening a day such as the 31st, and the bound keeps the subtraction from
// overflowing.
QDate PremierDuMoisDeRang(TDateTime APremiereDate, int ARang) {
  const QDate p = DateDuJour(APremiereDate);
  return QDate(p.year(), p.month(), 1).addMonths(qBound(-100000, ARang, 100000) - 1);
}

// Qt counts 1 = Monday to 7 = Sunday, so Sunday moves from 1 to 7 and the other days drop by one.
int JourQt(int numeroJour) { return numeroJour == 1 ? 7 : numeroJour - 1; }

}  // namespace

QDate DateDuJour(TDateTime ADate) {
  // Repeats the test made in Jour, whose answer of 0 would otherwise pass for 30 December 1899.
  if (!std::isfinite(ADate) || std::fabs(ADate) > JoursMax) return {};
  return QDate::fromJulianDay(JourJulienOrigine + Jour(ADate));
}

// An invalid date gives 0, which is also a real day; a caller that must tell them apart tests
// isValid first, as ChaineEnDate does.
TDateTime JourDeLaDate(const QDate& ADate) {
  return ADate.isValid() ? static_cast<TDateTime>(ADate.toJulianDay() - JourJulienOrigine) : 0.0;
}

int NumeroJour(TDateTime ADate) {
  // 30 December 1899 (day 0) was a Saturday.
  const int64_t r = (Jour(ADate) % 7 + 7) % 7;  // 0 = Saturday
  // Day -1 gives remainder 6, Friday; only Saturday's 0 needs renumbering.
  return r == 0 ? 7 : static_cast<int>(r);
}

TypeNombreJours TMethodesCalendrier::NombreJours(uint16_t AAnnee, int AMois) {
  return static_cast<TypeNombreJours>(QDate(AAnnee, AMois, 1).daysInMonth());
}

int TMethodesCalendrier::NumeroSemaine(TDateTime ADate, TDateTime APremiereDate, bool ACalendaire) {
  // The ISO week can belong to the neighbouring year: 31 December 2012 is in week 1.
  if (ACalendaire) return DateDuJour(ADate).weekNumber();
  return static_cast<int>(DivisionPlancher(Jour(ADate) - Jour(APremiereDate), 7) + 1);
}

void TMethodesCalendrier::DateEnSemaineEtJour(TDateTime ADate, TDateTime APremiereDate, int& ASemaine, int& AJour) {
  const int64_t d = Jour(ADate) - Jour(APremiereDate);
  const int64_t semaines = DivisionPlancher(d, 7);
  ASemaine = static_cast<int>(semaines + 1);
  // Thanks to the floor the day stays in 0..6 even before the start: d = -1 gives week 0, day 6.
  AJour = static_cast<int>(d - 7 * semaines);
}

TDateTime TMethodesCalendrier::ChaineEnDate(const QString& AChaine) {
  const QDate d = LireDateCourte(AChaine);
  return d.isValid() ? JourDeLaDate(d) : -1.0;
}

TDateTime TMethodesCalendrier::LundiLePlusProche(TDateTime ADate) {
  // Friday (6) gives 3 - 0, three days on; Thursday (5) gives 3 - 6, three days back.
  return static_cast<TDateTime>(Jour(ADate) + 3 - ((NumeroJour(ADate) + 1) % 7));
}

TDateTime TMethodesCalendrier::PremierJourSemaineLePlusProche(int APremierJourSemaine, TDateTime ADate) {
  // Adding 10, which is 7 + 3, keeps the dividend positive and centres the shift on -3..3. For
  // Monday (2) seen from a Friday (6), 6 % 7 - 3 moves 3 days on.
  return static_cast<TDateTime>(Jour(ADate) + ((static_cast<int64_t>(APremierJourSemaine) - NumeroJour(ADate) + 10) % 7) - 3);
}

TDateTime TMethodesCalendrier::DernierJourSemaineLePlusProche(int APremierJourSemaine, TDateTime ADate) {
  // With 9 in place of 10 the target is one day earlier: for weeks starting on Monday (2), a
  // Sunday (1) gives 10 % 7 - 3 = 0 and stays put.
  return static_cast<TDateTime>(Jour(ADate) + ((static_cast<int64_t>(APremierJourSemaine) - NumeroJour(ADate) + 9) % 7) - 3);
}

TDateTime TMethodesCalendrier::PremierJourAnneeScolaireParDefaut(TDateTime ADate) {
  const QDate d = DateDuJour(ADate);
  const QDate premier(d.month() > 7 ? d.year() : d.year() - 1, 9, 1);
  const int jour = premier.dayOfWeek();  // 1 = Monday ... 7 = Sunday
  if (jour == 1) return JourDeLaDate(premier);
  if (jour == 2 || jour == 3) return JourDeLaDate(premier.addDays(1 - jour));
  // Thursday to Sunday move forward: 1 September 2012, a Saturday (6), becomes Monday 3 September.
  return JourDeLaDate(premier.addDays(8 - jour));
}

QString TMethodesCalendrier::StrAnneeScolaire(TDateTime ADate) {
  const int annee = DateDuJour(ADate).year();
  return QString::number(annee) + QLatin1Char('-') + QString::number(annee + 1);
}

QString TMethodesCalendrier::NumeroSemaineEnChaine(int ANumeroSemaine, TDateTime APremiereDate, bool ACalendaire) {
  if (!ACalendaire) return QString::number(ANumeroSemaine);
  // The number is widened before the multiplication so that a large week cannot overflow an int.
  // From 3 September 2012, week 18 starts on 31 December and gives "1".
  return QString::number(DateDuJour(APremiereDate).addDays(7 * (static_cast<qint64>(ANumeroSemaine) - 1)).weekNumber());
}

QString TMethodesCalendrier::PlusXSemainesEnChaine(TDateTime ADate, int ANombreSemaines) {
  return DateCourte(DateDuJour(ADate).addDays(7 * static_cast<qint64>(ANombreSemaines)));
}

TypeNombreMois TMethodesCalendrier::NumeroDuMoisDeRang(TDateTime APremiereDate, int ARangMois) {
  const int m0 = DateDuJour(APremiereDate).month();
  if (ARangMois == 1) return static_cast<TypeNombreMois>(m0);
  int64_t m = static_cast<int64_t>(m0) + ARangMois - 1;
  // One subtraction is enough for ranks 2 to 13, where the sum is at most 12 + 12. Starting in
  // September, rank 5 gives 13, then 1.
  if (m > 12) m -= 12;
  return static_cast<TypeNombreMois>(m);
}

TDateTime TMethodesCalendrier::PremierJourDuMois(TDateTime APremiereDate, int ARangMois, bool AChercherLundi) {
  QDate d = PremierDuMoisDeRang(APremiereDate, ARangMois);
  if (AChercherLundi) d = d.addDays(1 - d.dayOfWeek());
  return JourDeLaDate(d);
}

TDateTime TMethodesCalendrier::Date(int ANumeroSemaine, int AJourSemaine, TDateTime APremiereDate) {
  const int p = NumeroJour(APremiereDate);
  TDateTime r = APremiereDate + 7.0 * (static_cast<double>(ANumeroSemaine) - 1) + (static_cast<double>(AJourSemaine) - p);
  // A day number below the start's falls at the end of the week: from a Monday (2), Sunday (1) in
  // week 1 gives -1 + 7, six days after the start. The start date's time of day is kept in the
  // result.
  if (AJourSemaine < p) r += 7;
  return r;
}

QString TMethodesCalendrier::NomDuJour(int ANumeroJour, bool ANomLong) {
  if (ANumeroJour < 1 || ANumeroJour > 7) return {};
  return QLocale().dayName(JourQt(ANumeroJour), ANomLong ? QLocale::LongFormat : QLocale::ShortFormat);
}

QString TMethodesCalendrier::StrNumeroMoisEnFrancais(int ANumeroDuMois, bool AAvecMoisLong,
                                                    bool APremiereLettreMajuscule) {
  if (ANumeroDuMois < 1 || ANumeroDuMois > 12) return {};
  const QLocale locale;
  QString nom = locale.monthName(ANumeroDuMois, AAvecMoisLong ? QLocale::LongFormat : QLocale::ShortFormat);
  if (APremiereLettreMajuscule && !nom.isEmpty()) nom[0] = locale.toUpper(nom).at(0);
  return nom;
}

void TMethodesCalendrier::ConvertirLeMoisEnFrancais(QString& AChaineDate, bool AAvecMoisLong,
                                                   bool APremiereLettreMajuscule) {
  const qsizetype blanc = AChaineDate.indexOf(QLatin1Char(' '));
  // Both characters after the blank must exist before they are read; "03 9 2012" passes this test
  // but fails the digit test below.
  if (blanc < 0 || blanc + 3 > AChaineDate.size()) return;
  const QChar dizaine = AChaineDate.at(blanc + 1);
  const QChar unite = AChaineDate.at(blanc + 2);
  if (dizaine < QLatin1Char('0') || dizaine > QLatin1Char('9') || unite < QLatin1Char('0') || unite > QLatin1Char('9'))
    return;
  const int mois = (dizaine.unicode() - '0') * 10 + (unite.unicode() - '0');
  if (mois < 1 || mois > 12) return;
  AChaineDate.replace(blanc + 1, 2, StrNumeroMoisEnFrancais(mois, AAvecMoisLong, APremiereLettreMajuscule));
}

void TMethodesCalendrier::CalculerSemainesDuMoisNumero(int AMois, TDateTime APremiereDate, int& ADebut, int& AFin,
                                                      bool ACorrigerHorsAnnee) {
  const QDate premier = PremierDuMoisDeRang(APremiereDate, AMois);
  const QDate dernier = premier.addDays(premier.daysInMonth() - 1);
  const int64_t p = Jour(APremiereDate);
  ADebut = static_cast<int>((Jour(JourDeLaDate(premier)) - p) / 7 + 1);
  // The 1st of the start month can lie up to 30 days before the start date, which would give a
  // zero or negative week.
  if (ADebut < 1) ADebut = 1;
  AFin = static_cast<int>((Jour(JourDeLaDate(dernier)) - p) / 7 + 1);
  if (ACorrigerHorsAnnee && AFin > NombreSemainesAnnee) AFin = NombreSemainesAnnee;
}

void TMethodesCalendrier::CalculerSemainesEtMoisPourLaSemaineNumero(int ANumeroSemaine, TDateTime APremiereDate,
                                                                    int& ADebut, int& AFin, int& AMois,
                                                                    int& ANumeroMois) {
  const QDate p = DateDuJour(APremiereDate);
  const QDate debut = p.addDays(7 * (static_cast<qint64>(ANumeroSemaine) - 1));
  const QDate fin = debut.addDays(6);
  // The later month when it holds at least 4 of the week's days.
  const bool moisSuivant = (debut.month() != fin.month() || debut.year() != fin.year()) && fin.day() >= 4;
  const int m = moisSuivant ? fin.month() : debut.month();
  const int y = moisSuivant ? fin.year() : debut.year();
  // A month of the following calendar year counts on past 12: starting in September, January
  // becomes 13 and its rank 13 + 1 - 9 = 5.
  const int x = (y != p.year() || (ANumeroSemaine == NombreSemainesAnnee && m == p.month())) ? m + 12 : m;
  const int rang = x + 1 - p.month();
  CalculerSemainesDuMoisNumero(rang, APremiereDate, ADebut, AFin, false);
  const QDate premierDuMois(y, m, 1);
  const QDate dernierDuMois = premierDuMois.addDays(premierDuMois.daysInMonth() - 1);
  // These two corrections assume weeks that start on a Monday, and give a shared week to the month
  // holding at least 4 of its days. From 3 September 2012, October spans weeks 5 to 9 but ends on
  // a Wednesday, so it keeps 5 to 8 and week 9 goes to November. Rank 1 keeps week 1, which has no
  // earlier month to go to.
  if (rang > 1 && premierDuMois.dayOfWeek() >= 5) ++ADebut;    // Friday to Sunday: the previous month's
  if (rang <= 12 && dernierDuMois.dayOfWeek() <= 3) --AFin;    // Monday to Wednesday: the next month's
  // Capped after the decrement: capping 53 first would then take week 52 away as well.
  if (AFin > NombreSemainesAnnee) AFin = NombreSemainesAnnee;
  int mois = x;
  while (mois > 12) mois -= 12;
  AMois = mois;
  ANumeroMois = rang;
}

void TMethodesCalendrier::AnalyserMois(int AMoisRelatif, TDateTime APremiereDate, int& AAnnee, int& AMois,
                                       int& APremierJour, int& ADernierJour) {
  const QDate p = DateDuJour(APremiereDate);
  const QDate premier = PremierDuMoisDeRang(APremiereDate, AMoisRelatif);
  AAnnee = premier.year();
  AMois = premier.month();
  APremierJour = AMoisRelatif == 1 ? p.day() : 1;
  // Rank 13 is the start month one year later, holding only the days before the anniversary: a
  // start on 3 September gives 3..30 for rank 1 and 1..2 for rank 13.
  ADernierJour = AMoisRelatif == 13 ? p.day() - 1 : premier.daysInMonth();
}

void TMethodesCalendrier::AnalyserMois(int AMoisRelatif, TDateTime APremiereDate, int& AAnnee, int& AMois) {
  int premier = 0;
  int dernier = 0;
  AnalyserMois(AMoisRelatif, APremiereDate, AAnnee, AMois, premier, dernier);
}

// Goes through real dates, so ranks outside 1..13 wrap too: starting in September, rank 17 gives
// January.
TypeNombreMois TMethodesCalendrier::GetNumeroMoisAbsolu(int AMoisRelatif, TDateTime APremiereDate) {
  int annee = 0;
  int mois = 0;
  AnalyserMois(AMoisRelatif, APremiereDate, annee, mois);
  return static_cast<TypeNombreMois>(mois);
}
