/*
 * Checks the operations on sets of school weeks, numbered 1 to 52 from the Monday held in P: set
 * arithmetic, fortnight patterns, conversion from dates and texts, and the texts shown to users.
 * Calendar week numbers and dates are all worked out from P, so the expected values hold for that
 * year only. Many comparisons go through DomaineEnChaine, which makes a failure show the weeks as
 * text.
 */
#include "objectmodel/values/MethodesDomaine.h"

#include <gtest/gtest.h>

#include <limits>

#include "objectmodel/values/Calendrier.h"
#include "support/LocaleTest.h"

namespace {

TypeDomaine SemainesDomaine(std::initializer_list<int> s) { return TypeDomaine::DepuisListe(s); }
TDateTime Jour(int a, int m, int j) { return JourDeLaDate(QDate(a, m, j)); }
// The school year of the tests begins on Monday 3 September 2012 (calendar week 36).
const TDateTime P = Jour(2012, 9, 3);

// These operations are chained on one set, d, so each expectation depends on the step before it.
TEST(MethodesDomaine, RangsEtPremieresSemaines) {
  // The rank is one more than the number of weeks of the set that come earlier: 2 and 4 precede 5,
  // which gives 3.
  EXPECT_EQ(TMethodesDomaine::RangSemaine(5, SemainesDomaine({2, 4, 5})), 3u);
  EXPECT_EQ(TMethodesDomaine::RangSemaine(3, SemainesDomaine({2, 4, 5})), 2u);  // weeks 1 and 3 are outside
  // Nothing precedes week 1 in an empty set, so the rank is 1 and not 0.
  EXPECT_EQ(TMethodesDomaine::RangSemaine(1, DomaineVide()), 1u);
  EXPECT_EQ(TMethodesDomaine::PremieresSemaines(SemainesDomaine({2, 4, 5, 9}), 2), SemainesDomaine({2, 4}));
  // Asking for more weeks than the set holds gives the whole set.
  EXPECT_EQ(TMethodesDomaine::PremieresSemaines(SemainesDomaine({2, 4}), 9), SemainesDomaine({2, 4}));
  TypeDomaine d = SemainesDomaine({4, 9, 20});
  TMethodesDomaine::RendreContinu(d);
  EXPECT_EQ(d, TypeDomaine::Plage(4, 20));
  TMethodesDomaine::SupprimerLesSemaines(5, 19, d);
  EXPECT_EQ(d, SemainesDomaine({4, 20}));
  // Bounds in reverse order remove nothing; they are not swapped.
  TMethodesDomaine::SupprimerLesSemaines(20, 4, d);
  EXPECT_EQ(d, SemainesDomaine({4, 20}));
  // Each week of the second set changes sides: 4 was in and leaves, 5 was out and enters, and 20
  // is not touched.
  TMethodesDomaine::InverserLesSemaines(d, SemainesDomaine({4, 5}));
  EXPECT_EQ(d, SemainesDomaine({5, 20}));
}

TEST(MethodesDomaine, QuinzainesEtExtensions) {
  // The fields debut, fin and quinzaine describe the first run only, while rempli is the whole set
  // after filling.
  struct Cas {
    TypeDomaine d;
    int debut, fin;
    bool quinzaine;
    TypeDomaine rempli;
  };
  // A fortnight run has steps of exactly two weeks. In {3, 5, 7, 10, 11} it stops at 7, and
  // filling adds 4 and 6. In {4, 5, 6, 8} the first run is continuous, so week 7 is not added
  // although it stands alone between 6 and 8. A step of three, as in {3, 6}, ends the run at its
  // first week.
  const Cas cas[] = {
      {SemainesDomaine({3, 5, 7, 10, 11}), 3, 7, true, TypeDomaine::Plage(3, 7) + SemainesDomaine({10, 11})},
      {SemainesDomaine({1, 3, 10, 12, 14}), 1, 3, true, TypeDomaine::Plage(1, 3) + TypeDomaine::Plage(10, 14)},
      {SemainesDomaine({4, 5, 6, 8}), 4, 6, false, SemainesDomaine({4, 5, 6, 8})},
      {SemainesDomaine({9}), 9, 9, false, SemainesDomaine({9})},
      {SemainesDomaine({3, 6}), 3, 3, false, SemainesDomaine({3, 6})},
      {{}, 0, 0, false, {}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(DomaineEnChaine(c.d).toStdString());
    // The outputs start at values no case expects, so one that the call leaves unwritten is
    // noticed, even for the empty set.
    int debut = -1, fin = -1;
    bool quinzaine = !c.quinzaine;
    TMethodesDomaine::EstEnQuinzaine(c.d, debut, fin, quinzaine);
    EXPECT_EQ(debut, c.debut);
    EXPECT_EQ(fin, c.fin);
    EXPECT_EQ(quinzaine, c.quinzaine);
    TypeDomaine d = c.d;
    TMethodesDomaine::RemplirLesSemainesEnQuinzaine(d);
    EXPECT_EQ(DomaineEnChaine(d), DomaineEnChaine(c.rempli));
  }

  TypeDomaine etendu;
  // One week is added on each side: 3 becomes 2 to 4 and 6 becomes 5 to 7, which join into 2 to 7.
  // The answer tells whether the set has changed.
  EXPECT_TRUE(TMethodesDomaine::Etendre(1, 1, SemainesDomaine({3, 6}), etendu));
  EXPECT_EQ(etendu, TypeDomaine::Plage(2, 7));
  EXPECT_FALSE(TMethodesDomaine::Etendre(1, 1, DomainePlein(), etendu));
  // The output is filled even when the answer is false.
  EXPECT_EQ(etendu, DomainePlein());
  // Two weeks before and none after: 10 gives 8 to 10, while the weeks before 1 do not exist and
  // are dropped.
  EXPECT_TRUE(TMethodesDomaine::Etendre(2, 0, SemainesDomaine({1, 10}), etendu));
  EXPECT_EQ(etendu, SemainesDomaine({1, 8, 9, 10}));
  EXPECT_FALSE(TMethodesDomaine::Etendre(0, 0, SemainesDomaine({1, 10}), etendu));
  // A negative or extreme widening still ends.
  TMethodesDomaine::Etendre(-3, -3, SemainesDomaine({5, 6, 20}), etendu);
  EXPECT_TRUE(etendu.EstVide());
  const int extreme = std::numeric_limits<int>::max();
  TMethodesDomaine::Etendre(extreme, extreme, SemainesDomaine({5, 20}), etendu);
  EXPECT_EQ(etendu, DomainePlein());
  // This is the smallest int, written as a subtraction because its positive counterpart does not
  // fit in an int.
  TMethodesDomaine::Etendre(-extreme - 1, -extreme - 1, SemainesDomaine({5, 20}), etendu);
  EXPECT_TRUE(etendu.EstVide());
}

TEST(MethodesDomaine, DepuisDatesEtTextes) {
  struct Cas {
    TDateTime date;
    bool remplit, comprise;
    TypeDomaine attendu;
  };
  // A date falls in week (days since P) / 7 + 1, so P + 15 is in week 3. The first flag also takes
  // the weeks before it, and the second keeps or drops the date's own week. P + 7 * 52 is the
  // first day after the year: filling up to it gives the full set, and without filling no week is
  // left.
  const Cas cas[] = {
      {P - 1, true, true, {}},
      {P, true, false, {}},  // the first week with the date left out
      {P, true, true, SemainesDomaine({1})},
      {P + 15, false, true, SemainesDomaine({3})},
      {P + 15, true, false, SemainesDomaine({1, 2})},
      {P + 15, true, true, SemainesDomaine({1, 2, 3})},
      {P + 7 * 52, true, true, DomainePlein()},
      {P + 7 * 52, false, true, {}},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(DomaineEnChaine(TMethodesDomaine::CreerDepuisDate(c.date, P, c.remplit, c.comprise)),
              DomaineEnChaine(c.attendu))
        << c.date - P << " " << c.remplit << c.comprise;

  // The dates may come in either order: P + 2 is in week 1 and P + 30 in week 5.
  EXPECT_EQ(TMethodesDomaine::CreerDepuisDates(P + 30, P + 2, P), TypeDomaine::Plage(1, 5));
  EXPECT_TRUE(TMethodesDomaine::CreerDepuisDates(P - 1, P + 2, P).EstVide());
  // One date outside the 52 weeks empties the result; the range is not cut to fit.
  EXPECT_TRUE(TMethodesDomaine::CreerDepuisDates(P, P + 7 * 52, P).EstVide());

  const QString texte = TMethodesDomaine::ToStringWithoutBracket(SemainesDomaine({1, 3, 52}));
  // One character stands for each week: three, then 48 zeros, then the last one, which makes 52.
  EXPECT_EQ(texte, QStringLiteral("101") + QString(48, QLatin1Char('0')) + QStringLiteral("1"));
  EXPECT_EQ(TMethodesDomaine::CreerDepuisString(texte), SemainesDomaine({1, 3, 52}));
  // A character other than 1 can also mark a week as present, here "x".
  EXPECT_EQ(TMethodesDomaine::CreerDepuisString(QString(52, QLatin1Char('x'))), DomainePlein());
  // A text one character short is refused as a whole.
  EXPECT_TRUE(TMethodesDomaine::CreerDepuisString(QString(51, QLatin1Char('1'))).EstVide());
}

TEST(MethodesDomaine, CreerDepuisStrDomaine) {
  struct Cas {
    const char* texte;
    bool calendaire;
    TypeDomaine attendu;
  };
  // Week 53 may be written, but it adds nothing to a set of 52 weeks. A malformed text loses even
  // the weeks read before the mistake, as "[1,x]" shows. In calendar mode, weeks from 36 on lose
  // 35, so 40 becomes 5, and the weeks of 2013 gain 17, so 30 becomes 47.
  const Cas cas[] = {
      {"[50..2]", false, SemainesDomaine({1, 2, 50, 51, 52})},  // 53 is followed by 1
      {"[5..3]", false, DomainePlein() - SemainesDomaine({4})},  // 5..53, then 1..3
      {" [ 1 , 3 .. 5 ] ", false, SemainesDomaine({1, 3, 4, 5})},
      {"[1.2]", false, SemainesDomaine({1, 2})},
      {"[7..7,53]", false, SemainesDomaine({7})},
      {"[1..]", false, SemainesDomaine({1})},
      {"[]", false, {}},
      {"[0]", false, {}},
      {"[54]", false, {}},
      {"[1,x]", false, {}},
      {"[1]x", false, {}},
      {"[1]]", false, {}},
      {"1,2", false, {}},
      // Bounds outside 1..53 end the reading: no endless range.
      {"[1..99999]", false, {}},
      {"[60..2]", false, {}},
      {"[1..-4]", false, {}},
      {"[99999999999999999999]", false, {}},
      // Calendar weeks of the year that begins in calendar week 36.
      {"[36..38,40]", true, SemainesDomaine({1, 2, 3, 5})},
      {"[1]", true, SemainesDomaine({18})},   // week 1 of 2013 begins on Monday 31 December 2012
      {"[35]", true, SemainesDomaine({52})},  // week 35 of 2013
      {"[53]", true, {}},              // 2012 has no week 53
      {"[30]", true, SemainesDomaine({47})},  // week 30 of 2013
  };
  for (const Cas& c : cas)
    EXPECT_EQ(DomaineEnChaine(TMethodesDomaine::CreerDepuisStrDomaine(QString::fromLatin1(c.texte), c.calendaire, P)),
              DomaineEnChaine(c.attendu))
        << c.texte;
}

TEST(MethodesDomaine, TextesDesSemaines) {
  const TypeDomaine d = SemainesDomaine({1, 2, 3, 5});
  // Here the calendar number is the school week plus 35: 1 to 3 become 36 to 38, and 5 becomes 40.
  EXPECT_EQ(TMethodesDomaine::ToStrDomaine(d, true, P), QStringLiteral("[36..38,40]"));
  EXPECT_EQ(TMethodesDomaine::ToStrDomaine(d, false, P), QStringLiteral("[1..3,5]"));
  // Runs are formed on school weeks before numbering. Weeks 17 and 18 follow each other, so they
  // stay one range although their calendar numbers go from 52 to 1.
  EXPECT_EQ(TMethodesDomaine::ToStrDomaine(SemainesDomaine({17, 18}), true, P), QStringLiteral("[52..1]"));
  EXPECT_EQ(TMethodesDomaine::ToStrDomaine(DomaineVide(), true, P), QStringLiteral("[]"));
  // The calendar text reads back to the same weeks.
  EXPECT_EQ(TMethodesDomaine::CreerDepuisStrDomaine(TMethodesDomaine::ToStrDomaine(d, true, P), true, P), d);

  // The calendar flag comes last here, whereas ToStrDomaine takes it before the date.
  EXPECT_EQ(TMethodesDomaine::ToStrSemaineDomaine(TypeDomaine::Plage(3, 7), P, false), QStringLiteral("semaine 3 - 7"));
  EXPECT_EQ(TMethodesDomaine::ToStrSemaineDomaine(TypeDomaine::Plage(3, 7), P, true), QStringLiteral("semaine 38 - 42"));
  EXPECT_EQ(TMethodesDomaine::ToStrSemaineDomaine(SemainesDomaine({3}), P, false), QStringLiteral("semaine 3"));
}

TEST(MethodesDomaine, DatesDesSemainesEnTexte) {
  // The expected texts carry French day and month names, so this object stays alive for the whole
  // test.
  const TLocaleTest francais;
  // This limit lies beyond the year's 364 days, so it cuts nothing in the cases below.
  const TDateTime max = P + 400;
  struct Cas {
    const char* format;
    TypeDomaine d;
    // Day offsets within a week, from 0 for Monday: deb applies to the first week of the set and
    // fin to the last.
    int deb, fin;
    const char* attendu;
  };
  // The first word of the format picks the linking words, without regard to case. Week 3 begins at
  // P + 14, 17 September, and offset 4 gives the 21st. With "au", a month and year shared by both
  // dates are written once, while "tiret" repeats them. When both dates are the same day, "le" and
  // one date remain. With "fyy" the year appears only if the two dates fall in different years.
  const Cas cas[] = {
      {"duau jjjj dd mmmm yyyy", SemainesDomaine({3}), 0, 4, "du lundi 17 au vendredi 21 septembre 2012"},
      {"DuAu  jjjj dd mmmm yyyy", SemainesDomaine({3}), 0, 0, "le lundi 17 septembre 2012"},
      {"duau jjjj dd mmmm yyyy", SemainesDomaine({4, 5}), 0, 4, "du lundi 24 septembre au vendredi 05 octobre 2012"},
      {"au dd mmmm yyyy", SemainesDomaine({3}), 0, 4, "17 au 21 septembre 2012"},
      {"entrele dd mm yyyy", SemainesDomaine({3, 4}), 0, 4, "entre le 17/09/2012 et le 28/09/2012"},
      {"entrele dd mm yyyy", SemainesDomaine({3}), 2, 2, "le 19/09/2012"},
      {"tiret dd mmmm yyyy", SemainesDomaine({3}), 0, 4, "17 septembre 2012 - 21 septembre 2012"},
      {"au dd mmmm fyy", SemainesDomaine({17, 18}), 0, 4, "24 décembre 12 au 04 janvier 13"},
      {"au dd mmmm fyy", SemainesDomaine({3}), 0, 4, "17 au 21 septembre"},
      {"dd mm", SemainesDomaine({3}), 0, 4, "17/09 21/09"},
      {"duau jjjj dd mmmm yyyy", {}, 0, 4, "?"},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(TMethodesDomaine::ToStrDate(c.d, P, P, max, c.deb, c.fin, QString::fromUtf8(c.format)),
              QString::fromUtf8(c.attendu))
        << c.format;
  // The span is held between the two limits.
  EXPECT_EQ(TMethodesDomaine::ToStrDate(SemainesDomaine({3}), P, P + 15, P + 17, 0, 6, QStringLiteral("au dd mm")),
            QStringLiteral("18/09 au 20/09"));

  // Only the earliest week counts: week 3 with day offset 1 is P + 15, a Tuesday.
  EXPECT_EQ(TMethodesDomaine::ToStrDatePremiereSemaine(SemainesDomaine({3, 5}), P, P, 1, QStringLiteral("le dd mm yyyy")),
            QStringLiteral("le 18/09/2012"));
  // The lower limit moves the date forward from Monday the 3rd to Wednesday the 5th.
  EXPECT_EQ(TMethodesDomaine::ToStrDatePremiereSemaine(SemainesDomaine({1}), P, P + 2, 0, QStringLiteral("jjjj dd mmmm")),
            QStringLiteral("mercredi 05 septembre"));
  EXPECT_EQ(TMethodesDomaine::ToStrDatePremiereSemaine(DomaineVide(), P, P, 0, QStringLiteral("dd")),
            QStringLiteral("?"));

  // Week 4 is missing, so there are two runs, each with its own pair of dates: week 3 alone, then
  // weeks 5 and 6.
  const TypeDomaine deuxSuites = SemainesDomaine({3, 5, 6});
  EXPECT_EQ(TMethodesDomaine::ToStrDatesAvecSeparateur(deuxSuites, P, P, max, 0, 4, QStringLiteral("au dd mm"),
                                                       QStringLiteral("et")),
            QStringLiteral("17/09 au 21/09 et 01/10 au 12/10"));
  // Without a separator the runs are joined by a single space.
  EXPECT_EQ(TMethodesDomaine::ToStrDates(deuxSuites, P, P, max, 0, 4, QStringLiteral("au dd mm")),
            QStringLiteral("17/09 au 21/09 01/10 au 12/10"));
  EXPECT_EQ(TMethodesDomaine::ToStrDates(DomaineVide(), P, P, max, 0, 4, QStringLiteral("au dd mm")),
            QStringLiteral("?"));
}

TEST(MethodesDomaine, MoisEtTraces) {
  TypeDomaineMensuel mois;
  mois.Inclure(1);
  mois.Inclure(13);
  // Month m is held in bit m - 1, so months 1 and 13 give 0x1 and 0x1000.
  EXPECT_EQ(TMethodesDomaine::TypeDomaineMensuelToCardinal(mois), 0x1001u);
  EXPECT_EQ(TMethodesDomaine::CardinalToTypeDomaineMensuel(0x1001u), mois);
  // Thirteen months fill the bits up to 0x1FFF.
  EXPECT_EQ(TMethodesDomaine::TypeDomaineMensuelToCardinal(TMethodesDomaine::CardinalToTypeDomaineMensuel(0xFFFFFFFFu)),
            0x1FFFu);  // higher bits ignored

  // Month 1 is the September that opens the year; its fourth week ends on Sunday the 30th.
  EXPECT_EQ(TMethodesDomaine::SemainesDuMois(1, P), TypeDomaine::Plage(1, 4));       // September 2012
  // A week counts as soon as one of its days is in the month: week 18 begins on 31 December and
  // week 22 ends on 3 February.
  EXPECT_EQ(TMethodesDomaine::SemainesDuMois(5, P), TypeDomaine::Plage(18, 22));     // January 2013
  // Week 52 runs from 26 August to 1 September 2013, so a single day brings it in.
  EXPECT_EQ(TMethodesDomaine::SemainesDuMois(13, P), SemainesDomaine({52}));                // September 2013, within the year
  EXPECT_TRUE(TMethodesDomaine::SemainesDuMois(0, P).EstVide());
  EXPECT_TRUE(TMethodesDomaine::SemainesDuMois(14, P).EstVide());

  mois.Inclure(2);
  mois.Inclure(3);
  // The trace numbers a month by its own value, unlike the cardinal above, where month 1 is bit 0.
  EXPECT_EQ(TMethodesDomaine::TraceDebug(&mois, 13), QStringLiteral("[1..3,13]"));
  // Bits 0 to 3 are set directly, so the trace also shows 0, which is not a week of the year.
  const TypeDomaine brut = TMethodesDomaine::Int64EnDomaine(0x0F);
  EXPECT_EQ(TMethodesDomaine::TraceDebug(&brut, 55), QStringLiteral("[0..3]"));
}

}  // namespace
