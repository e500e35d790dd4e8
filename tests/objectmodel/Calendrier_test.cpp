/*
 * Checks the calendar arithmetic of a school year by comparing computed dates, week numbers, month
 * ranks and texts with hand-worked values. Dates are numbers counted in days, with the time of day
 * as the fraction, so adding 7 moves a date by one week. Most expectations are relative to one
 * shared constant, the Monday that opens week 1 and falls in month rank 1. Functions with several
 * results fill reference arguments, which the tests initialise to 0 first. The last test feeds
 * extreme numbers to the same functions and mostly ignores what they return.
 */
#include "objectmodel/values/Calendrier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/LocaleTest.h"

namespace {

TDateTime JourCalendrier(int a, int m, int j) { return JourDeLaDate(QDate(a, m, j)); }
// The school year of the tests begins on Monday 3 September 2012 (calendar week 36).
const TDateTime PCalendrier = JourCalendrier(2012, 9, 3);

TEST(Calendrier, JoursEtSemaines) {
  // Weekdays are numbered from 1 for Sunday to 7 for Saturday, so Monday is 2. The functions below
  // that take a weekday use the same numbering.
  EXPECT_EQ(NumeroJour(PCalendrier), 2);                  // Monday
  EXPECT_EQ(NumeroJour(JourCalendrier(2012, 9, 9)), 1);   // Sunday
  EXPECT_EQ(NumeroJour(JourCalendrier(1899, 12, 30)), 7);  // Saturday
  // The fraction is dropped: 18:00 on 3 September is still 3 September.
  EXPECT_EQ(DateDuJour(PCalendrier + 0.75), QDate(2012, 9, 3));
  EXPECT_FALSE(DateDuJour(std::numeric_limits<double>::quiet_NaN()).isValid());

  EXPECT_EQ(TMethodesCalendrier::NombreJours(2012, 2), 29);
  EXPECT_EQ(TMethodesCalendrier::NombreJours(2013, 2), 28);
  EXPECT_EQ(TMethodesCalendrier::NombreJours(2012, 9), 30);

  struct Cas {
    TDateTime date;
    // Here jour is an offset from the first day of the week, 0 for Monday to 6 for Sunday, not the
    // 1 to 7 weekday number. calendaire is the calendar week, which starts again at 1 around New
    // Year.
    int semaine, jour, calendaire;
  };
  // Weeks before the start must round down, not towards zero: 8 days before gives floor(-8 / 7) +
  // 1 = -1 and day -8 + 14 = 6, while truncation would give week 0. At +6.9 it is still Sunday of
  // week 1. Monday 31 December 2012 is 119 days on, so week 119 / 7 + 1 = 18, yet already calendar
  // week 1.
  const Cas cas[] = {
      {PCalendrier - 1, 0, 6, 35}, {PCalendrier - 8, -1, 6, 34}, {PCalendrier, 1, 0, 36}, {PCalendrier + 6.9, 1, 6, 36},
      {PCalendrier + 7, 2, 0, 37}, {PCalendrier + 9, 2, 2, 37},  {JourCalendrier(2012, 12, 31), 18, 0, 1},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(TMethodesCalendrier::NumeroSemaine(c.date, PCalendrier, false), c.semaine) << c.date - PCalendrier;
    EXPECT_EQ(TMethodesCalendrier::NumeroSemaine(c.date, PCalendrier, true), c.calendaire) << c.date - PCalendrier;
    int semaine = 0, jour = 0;
    TMethodesCalendrier::DateEnSemaineEtJour(c.date, PCalendrier, semaine, jour);
    EXPECT_EQ(semaine, c.semaine) << c.date - PCalendrier;
    EXPECT_EQ(jour, c.jour) << c.date - PCalendrier;
  }
  // Week 3 starts on 17 September, two weeks after calendar week 36, hence 38.
  EXPECT_EQ(TMethodesCalendrier::NumeroSemaineEnChaine(3, PCalendrier, true), QStringLiteral("38"));
  EXPECT_EQ(TMethodesCalendrier::NumeroSemaineEnChaine(3, PCalendrier, false), QStringLiteral("3"));
  EXPECT_EQ(TMethodesCalendrier::StrAnneeScolaire(PCalendrier), QStringLiteral("2012-2013"));
}

TEST(Calendrier, JoursLesPlusProches) {
  // Monday 3 to Sunday 9 September 2012.
  const TDateTime lundiSuivant = JourCalendrier(2012, 9, 10);
  // Monday to Thursday go back to the Monday at most 3 days earlier; Friday to Sunday go forward
  // to the next one.
  const TDateTime attendus[] = {PCalendrier, PCalendrier, PCalendrier, PCalendrier, lundiSuivant, lundiSuivant, lundiSuivant};
  for (int i = 0; i < 7; ++i) {
    // The added half day must not survive in the result, because EXPECT_EQ compares the doubles
    // exactly.
    EXPECT_EQ(TMethodesCalendrier::LundiLePlusProche(PCalendrier + i + 0.5), attendus[i]) << i;
    EXPECT_EQ(TMethodesCalendrier::PremierJourSemaineLePlusProche(2, PCalendrier + i), attendus[i]) << i;
  }
  // The nearest Sunday (the day before Monday).
  EXPECT_EQ(TMethodesCalendrier::DernierJourSemaineLePlusProche(2, JourCalendrier(2012, 9, 6)), JourCalendrier(2012, 9, 9));
  // The 2 names the first day of the week, so its last day is a Sunday. Wednesday 5 September is 3
  // days after Sunday the 2nd and 4 before the 9th, so it goes back; Thursday the 6th goes
  // forward.
  EXPECT_EQ(TMethodesCalendrier::DernierJourSemaineLePlusProche(2, JourCalendrier(2012, 9, 5)), JourCalendrier(2012, 9, 2));

  struct Cas {
    QDate date, attendu;
  };
  // A date up to 31 July belongs to the school year begun the calendar year before; from 1 August
  // it belongs to the new one. The start is a Monday close to 1 September, but a Thursday moves
  // forward here (1 to 5 September 2016), whereas LundiLePlusProche takes a Thursday back.
  const Cas rentrees[] = {
      {{2012, 8, 1}, {2012, 9, 3}},  {{2012, 12, 31}, {2012, 9, 3}}, {{2013, 3, 15}, {2012, 9, 3}},
      {{2015, 9, 1}, {2015, 8, 31}},  // a Tuesday
      {{2010, 10, 1}, {2010, 8, 30}},  // a Wednesday
      {{2016, 9, 1}, {2016, 9, 5}},   // a Thursday
      {{2014, 9, 1}, {2014, 9, 1}},   // a Monday
      {{2013, 7, 31}, {2012, 9, 3}},
  };
  for (const Cas& c : rentrees)
    EXPECT_EQ(TMethodesCalendrier::PremierJourAnneeScolaireParDefaut(JourDeLaDate(c.date)), JourDeLaDate(c.attendu))
        << c.date.toString(Qt::ISODate).toStdString();

  EXPECT_EQ(TMethodesCalendrier::Date(3, 6, PCalendrier), JourCalendrier(2012, 9, 21));  // Friday of week 3
  // Sunday has the lowest weekday number but closes the week, so weekday 1 of week 1 is 9
  // September, not 2 September.
  EXPECT_EQ(TMethodesCalendrier::Date(1, 1, PCalendrier), JourCalendrier(2012, 9, 9));   // Sunday of week 1
}

TEST(Calendrier, Mois) {
  EXPECT_EQ(TMethodesCalendrier::NumeroDuMoisDeRang(PCalendrier, 1), 9);
  EXPECT_EQ(TMethodesCalendrier::NumeroDuMoisDeRang(PCalendrier, 4), 12);
  EXPECT_EQ(TMethodesCalendrier::NumeroDuMoisDeRang(PCalendrier, 5), 1);
  // Ranks run on past 12: rank 13 is the September of the following year.
  EXPECT_EQ(TMethodesCalendrier::NumeroDuMoisDeRang(PCalendrier, 13), 9);
  EXPECT_EQ(TMethodesCalendrier::GetNumeroMoisAbsolu(5, PCalendrier), 1);
  EXPECT_EQ(TMethodesCalendrier::PremierJourDuMois(PCalendrier, 1, false), JourCalendrier(2012, 9, 1));
  EXPECT_EQ(TMethodesCalendrier::PremierJourDuMois(PCalendrier, 5, false), JourCalendrier(2013, 1, 1));
  EXPECT_EQ(TMethodesCalendrier::PremierJourDuMois(PCalendrier, 5, true), JourCalendrier(2012, 12, 31));
  // With true, the result is the Monday on or before the 1st, not the nearest: 1 February 2013 is
  // a Friday, and 28 January is expected although 4 February is closer.
  EXPECT_EQ(TMethodesCalendrier::PremierJourDuMois(PCalendrier, 6, true), JourCalendrier(2013, 1, 28));

  struct Analyse {
    int rang, annee, mois, premier, dernier;
  };
  // The first and last months are cut to the school year: rank 1 starts on the 3rd, and rank 13
  // stops on 2 September 2013, the eve of the anniversary of the start.
  for (const Analyse& a : {Analyse{1, 2012, 9, 3, 30}, Analyse{5, 2013, 1, 1, 31}, Analyse{6, 2013, 2, 1, 28},
                           Analyse{13, 2013, 9, 1, 2}}) {
    int annee = 0, mois = 0, premier = 0, dernier = 0;
    TMethodesCalendrier::AnalyserMois(a.rang, PCalendrier, annee, mois, premier, dernier);
    EXPECT_EQ(annee, a.annee) << a.rang;
    EXPECT_EQ(mois, a.mois) << a.rang;
    EXPECT_EQ(premier, a.premier) << a.rang;
    EXPECT_EQ(dernier, a.dernier) << a.rang;
  }
  int annee = 0, mois = 0, premier = 0, dernier = 0;
  TMethodesCalendrier::AnalyserMois(13, JourCalendrier(2014, 9, 1), annee, mois, premier, dernier);
  // Rank 13 then has no day left, which shows as a last day of 0, before the first.
  EXPECT_EQ(dernier, 0);  // a year that starts on a 1st

  int debut = 0, fin = 0;
  TMethodesCalendrier::CalculerSemainesDuMoisNumero(1, PCalendrier, debut, fin, true);
  EXPECT_EQ(debut, 1);
  EXPECT_EQ(fin, 4);
  TMethodesCalendrier::CalculerSemainesDuMoisNumero(13, PCalendrier, debut, fin, false);
  // 1 September 2013 is the Sunday of week 52, and 30 September is the Monday 392 days after the
  // start, so week 392 / 7 + 1 = 57. With the last argument true, the end is held at 52.
  EXPECT_EQ(debut, 52);
  EXPECT_EQ(fin, 57);
  TMethodesCalendrier::CalculerSemainesDuMoisNumero(13, PCalendrier, debut, fin, true);
  EXPECT_EQ(fin, 52);

  struct SemaineMois {
    int n, debut, fin, mois, rang;
  };
  // Each week counts for the month holding most of its days, so months don't share weeks here.
  // Week 52 runs from 26 August to 1 September 2013 and goes to August, although the call for rank
  // 13 above starts at that same week.
  const SemaineMois cas[] = {
      {1, 1, 4, 9, 1},      // September: its last day is a Sunday
      {4, 1, 4, 9, 1},
      {5, 5, 8, 10, 2},     // October ends on a Wednesday: its last week is November's
      {9, 9, 13, 11, 3},    // Monday 29 October: 4 days in November
      {52, 48, 52, 8, 12},  // August 2013
  };
  for (const SemaineMois& c : cas) {
    int d = 0, f = 0, m = 0, r = 0;
    TMethodesCalendrier::CalculerSemainesEtMoisPourLaSemaineNumero(c.n, PCalendrier, d, f, m, r);
    EXPECT_EQ(d, c.debut) << c.n;
    EXPECT_EQ(f, c.fin) << c.n;
    EXPECT_EQ(m, c.mois) << c.n;
    EXPECT_EQ(r, c.rang) << c.n;
  }
}

TEST(Calendrier, NomsEtTextesDeLaLocale) {
  // The object is named so that it lives until the end of the test; a temporary would be destroyed
  // on this line, before the French names are read.
  const TLocaleTest francais;
  EXPECT_EQ(TMethodesCalendrier::NomDuJour(2, true), QStringLiteral("lundi"));
  EXPECT_EQ(TMethodesCalendrier::NomDuJour(1, true), QStringLiteral("dimanche"));
  EXPECT_EQ(TMethodesCalendrier::NomDuJour(7, false), QStringLiteral("sam."));
  // A number outside the range gives an empty text. QString() also compares equal to an empty
  // string that is not null, so either passes.
  EXPECT_EQ(TMethodesCalendrier::NomDuJour(8, true), QString());
  EXPECT_EQ(TMethodesCalendrier::StrNumeroMoisEnFrancais(9, true, false), QStringLiteral("septembre"));
  EXPECT_EQ(TMethodesCalendrier::StrNumeroMoisEnFrancais(8, true, true), QStringLiteral("Août"));
  EXPECT_EQ(TMethodesCalendrier::StrNumeroMoisEnFrancais(2, false, false), QStringLiteral("févr."));
  EXPECT_EQ(TMethodesCalendrier::StrNumeroMoisEnFrancais(0, true, false), QString());

  struct Cas {
    const char* avant;
    const char* apres;
  };
  // The text is changed in place, and only when a separate two-digit group is a valid month.
  // Without spaces, with month 13 or with a single digit, it stays as it was.
  for (const Cas& c : {Cas{"03 09 2012", "03 septembre 2012"}, Cas{"03 12", "03 décembre"}, Cas{"032012", "032012"},
                       Cas{"03 13 2012", "03 13 2012"}, Cas{"03 9", "03 9"}, Cas{"", ""}}) {
    QString texte = QString::fromUtf8(c.avant);
    TMethodesCalendrier::ConvertirLeMoisEnFrancais(texte, true, false);
    EXPECT_EQ(texte, QString::fromUtf8(c.apres)) << c.avant;
  }

  EXPECT_EQ(TMethodesCalendrier::PlusXSemainesEnChaine(PCalendrier, 2), QStringLiteral("17/09/2012"));
  EXPECT_EQ(TMethodesCalendrier::ChaineEnDate(QStringLiteral("03/09/2012")), PCalendrier);
  EXPECT_EQ(TMethodesCalendrier::ChaineEnDate(QStringLiteral("3/9/2012")), PCalendrier);
  EXPECT_EQ(TMethodesCalendrier::ChaineEnDate(QStringLiteral("xyz")), -1);
  // An impossible day is refused with -1, not carried over into March.
  EXPECT_EQ(TMethodesCalendrier::ChaineEnDate(QStringLiteral("30/02/2012")), -1);
}

// Out-of-range numbers and dates that are no dates give some answer, never a crash or a hang.
TEST(Calendrier, EntreesExtremes) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infini = std::numeric_limits<double>::infinity();
  for (const int n : {std::numeric_limits<int>::min(), -1, 0, 14, 60, std::numeric_limits<int>::max()}) {
    // NaN makes every ordered comparison false, so a range check may let it through, and
    // converting it, an infinity or -1e300 to int is undefined in C++. Combined with the smallest
    // and largest int, these dates also exercise overflow in week and month sums. Reaching the end
    // of the loops is the check.
    for (const TDateTime date : {PCalendrier, nan, infini, -1e300}) {
      int a = 0, b = 0, c = 0, d = 0;
      (void)TMethodesCalendrier::NumeroSemaine(date, PCalendrier, true);
      (void)TMethodesCalendrier::NumeroSemaineEnChaine(n, date, true);
      (void)TMethodesCalendrier::PlusXSemainesEnChaine(date, n);
      (void)TMethodesCalendrier::PremierJourDuMois(date, n, true);
      (void)TMethodesCalendrier::Date(n, n, date);
      (void)TMethodesCalendrier::PremierJourSemaineLePlusProche(n, date);
      (void)TMethodesCalendrier::DernierJourSemaineLePlusProche(n, date);
      (void)TMethodesCalendrier::NomDuJour(n, true);
      (void)TMethodesCalendrier::StrNumeroMoisEnFrancais(n, true, true);
      TMethodesCalendrier::CalculerSemainesDuMoisNumero(n, date, a, b, true);
      TMethodesCalendrier::CalculerSemainesEtMoisPourLaSemaineNumero(n, date, a, b, c, d);
      TMethodesCalendrier::AnalyserMois(n, date, a, b, c, d);
      (void)TMethodesCalendrier::NumeroDuMoisDeRang(date, n);
      (void)TMethodesCalendrier::StrAnneeScolaire(date);
      (void)TMethodesCalendrier::PremierJourAnneeScolaireParDefaut(date);
    }
  }
  EXPECT_FALSE(DateDuJour(infini).isValid());
  // A date that is NaN is expected to count as day 0.
  EXPECT_EQ(TMethodesCalendrier::NumeroSemaine(nan, PCalendrier, false), TMethodesCalendrier::NumeroSemaine(0, PCalendrier, false));
}

}  // namespace
