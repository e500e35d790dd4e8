/*
 * Computes with sets of week numbers and converts them to and from text, dates and bit masks.
 * Several methods share one loop: PremiereSuite finds the first run of a working copy, the run is
 * handled and then subtracted, and the loop ends when the copy is empty. Dates are reckoned from
 * the start of week 1, adding seven days for each further week and then a day index. For text with
 * dates, ToStrDatesAvecSeparateur hands each run to ToStrDate, which reads the format into counts
 * with LireCompteurs and has EcrireDate write the two ends.
 */
#include "objectmodel/values/MethodesDomaine.h"

#include <QStringList>
#include <cmath>
#include <functional>

#include "foundation/time/FormatsDate.h"
#include "objectmodel/values/Calendrier.h"

namespace {

// The day of a date, cut toward zero; what is no number stays as it is (and writes nothing).
TDateTime Tronquer(TDateTime d) { return std::isfinite(d) ? std::trunc(d) : d; }

// The runs of the set, each written as "a..b" or "a" with the numbers given by `nombre`.
QString RunsEnChaine(const TypeDomaine& d, const std::function<QString(int)>& nombre) {
  // With plain numbers, weeks 1, 2, 3 and 7 give "[1..3,7]"; an empty set gives "[]".
  QStringList items;
  TypeDomaine reste = d;
  while (!reste.EstVide()) {
    int a = 0;
    int b = 0;
    bool tout = false;
    PremiereSuite(reste, a, b, tout);
    items.append(b > a ? nombre(a) + QStringLiteral("..") + nombre(b) : nombre(a));
    reste -= TypeDomaine::Plage(a, b);
  }
  return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
}

// The counts of a date format: day-name letters, day, month, year; "fyy" for a year written
// only when the two dates of a span lie in different years.
struct TCompteursDate {
  int J = 0;
  int D = 0;
  int M = 0;
  int Y = 0;
  bool Fyy = false;
};

// The letters are taken from the front in the fixed order j, d, m, y, with nothing but blanks
// between the groups: "jjj dd mmmm yy" gives J 3, D 2, M 4, Y 2. Any other character in front of a
// group leaves its count at 0.
TCompteursDate LireCompteurs(QString f) {
  TCompteursDate c;
  f = f.trimmed();
  // Counts the repeats of a letter at the head of the format and removes them with the blanks that
  // follow, so the next call starts at the next group. The order of the calls below therefore
  // matters.
  const auto tete = [&f](QChar lettre) {
    qsizetype n = 0;
    while (n < f.size() && f.at(n) == lettre) ++n;
    f = f.mid(n).trimmed();
    return static_cast<int>(n);
  };
  if (f.contains(QLatin1Char('j'))) c.J = tete(QLatin1Char('j'));
  c.D = tete(QLatin1Char('d'));
  c.M = tete(QLatin1Char('m'));
  // Y stays 0 here; ToStrDate raises it to 2 once it knows that the two years differ.
  if (f.startsWith(QStringLiteral("fyy")))
    c.Fyy = true;
  else if (f.contains(QLatin1Char('y')))
    c.Y = tete(QLatin1Char('y'));
  return c;
}

// The date written with those counts: J x "d", a blank, D x "d", a separator, M x "m", the
// separator, Y x "y"; the separator is "/" for a two-digit month, a blank otherwise.
QString EcrireDate(TDateTime date, const TCompteursDate& c) {
  const QString sep = c.M == 2 ? QStringLiteral("/") : QStringLiteral(" ");
  QString motif = QString(c.J, QLatin1Char('d')) + QLatin1Char(' ') + QString(c.D, QLatin1Char('d')) + sep +
                  QString(c.M, QLatin1Char('m')) + sep + QString(c.Y, QLatin1Char('y'));
  // A count of 0 leaves its separators behind: D 2, M 2, Y 0 gives "dd/mm/", whose last "/" is
  // cut, while stray blanks go with the trimming.
  motif = motif.trimmed();
  if (motif.endsWith(QLatin1Char('/'))) motif.chop(1);
  return FormaterDate(motif, DateDuJour(date)).trimmed();
}

QString Mot(const TResourceString& rs) { return LoadResString(rs); }

}  // namespace

bool TMethodesDomaine::EstContinu(const TypeDomaine& ADomaine) {
  int a = 0;
  int b = 0;
  bool tout = false;
  PremiereSuite(ADomaine, a, b, tout);
  return tout;
}

// Fills every gap between the first and the last week: weeks 3 and 7 become 3..7.
void TMethodesDomaine::RendreContinu(TypeDomaine& ADomaine) {
  ADomaine = TypeDomaine::Plage(PremiereSemaineDuDomaine(ADomaine), DerniereSemaineDuDomaine(ADomaine));
}

// Fills the gaps of fortnightly series and leaves other runs as they are: weeks 2, 4 and 6 become
// 2..6. The search runs on a copy, because ADomaine grows during the loop.
void TMethodesDomaine::RemplirLesSemainesEnQuinzaine(TypeDomaine& ADomaine) {
  TypeDomaine copie = ADomaine;
  while (!copie.EstVide()) {
    int a = 0;
    int b = 0;
    bool quinzaine = false;
    EstEnQuinzaine(copie, a, b, quinzaine);
    if (quinzaine) {
      ADomaine += TypeDomaine::Plage(a, b);
    } else {
      bool tout = false;
      PremiereSuite(copie, a, b, tout);
    }
    copie -= TypeDomaine::Plage(a, b);
  }
}

void TMethodesDomaine::SupprimerLesSemaines(int ADebut, int AFin, TypeDomaine& ADomaine) {
  ADomaine -= TypeDomaine::Plage(ADebut, AFin);
}

void TMethodesDomaine::InverserLesSemaines(TypeDomaine& ADomaine, const TypeDomaine& AMasque) {
  ADomaine = ADomaine ^ AMasque;
}

// The rank is counted among the weeks in the same state as ASemaine, itself included. With weeks
// 2, 4 and 5 in the set, week 4 has rank 2 (after 2), and week 3, which is absent, also has rank 2
// (after 1).
uint32_t TMethodesDomaine::RangSemaine(int ASemaine, const TypeDomaine& ADomaine) {
  const TypeDomaine jusquA = TypeDomaine::Plage(1, ASemaine);
  const TypeDomaine comptees = ADomaine.Contient(ASemaine) ? ADomaine * jusquA : jusquA - ADomaine;
  return static_cast<uint32_t>(NombreDeSemaines(comptees));
}

bool TMethodesDomaine::PlusTardQue(const TypeDomaine& ADomaine1, const TypeDomaine& ADomaine2) {
  return ADomaine1.Image() > ADomaine2.Image();
}

// Takes weeks in rising order until enough are found. A set with fewer weeks is returned whole,
// and a count of zero or less gives the empty set.
TypeDomaine TMethodesDomaine::PremieresSemaines(const TypeDomaine& ADomaine, int ANombreSemaines) {
  TypeDomaine r;
  int pris = 0;
  for (int s = 1; s <= NombreSemainesAnnee && pris < ANombreSemaines; ++s) {
    if (!ADomaine.Contient(s)) continue;
    AjouterSemaine(r, s);
    ++pris;
  }
  return r;
}

bool TMethodesDomaine::Etendre(int ANombreSemainesAvant, int ANombreSemainesApres, const TypeDomaine& ADomaine,
                               TypeDomaine& ADomaineEtendu) {
  // The result is cleared before ADomaine is copied, so the two arguments must be different
  // objects.
  ADomaineEtendu = DomaineVide();
  TypeDomaine copie = ADomaine;
  while (!copie.EstVide()) {
    int a = 0;
    int b = 0;
    bool tout = false;
    PremiereSuite(copie, a, b, tout);
    const TypeDomaine suite = TypeDomaine::Plage(a, b);
    // The sums are made in 64 bits so that very large counts cannot overflow before the ends are
    // held within the year. One week before and one after turn the run 5..6 into 4..7.
    const int64_t debut = qMax<int64_t>(static_cast<int64_t>(a) - ANombreSemainesAvant, 1);
    const int64_t fin = qMin<int64_t>(static_cast<int64_t>(b) + ANombreSemainesApres, NombreSemainesAnnee);
    // Negative counts narrow the run and can push an end past the year, so the start is also held
    // to at most one past the last week and the end to at least 0 before the casts.
    ADomaineEtendu += TypeDomaine::Plage(static_cast<int>(qMin<int64_t>(debut, NombreSemainesAnnee + 1)),
                                         static_cast<int>(qMax<int64_t>(fin, 0)));
    // The run itself always leaves the copy, whatever the widening gave.
    copie -= ADomaineEtendu + suite;
    if (tout) break;
  }
  // True when the widening changed the set.
  return !(ADomaineEtendu == ADomaine);
}

// Looks at the beginning of the set for single weeks spaced two apart. Weeks 2, 4, 6 and 9 give
// 2..6 and true, as 9 is not 6 + 2.
void TMethodesDomaine::EstEnQuinzaine(const TypeDomaine& ADomaine, int& ADebut, int& AFin, bool& AEstEnQuinzaine) {
  bool tout = false;
  PremiereSuite(ADomaine, ADebut, AFin, tout);
  AEstEnQuinzaine = false;
  // An empty set, a first run of several weeks or a set made of one run is no fortnightly series;
  // ADebut and AFin then keep the first run as found.
  if (ADebut == 0 || AFin > ADebut || tout) return;
  int derniere = ADebut;
  TypeDomaine reste = ADomaine - TypeDomaine::Plage(ADebut, ADebut);
  for (;;) {
    int a = 0;
    int b = 0;
    PremiereSuite(reste, a, b, tout);
    if (a == 0 || b != a || a != derniere + 2) break;
    derniere = a;
    reste -= TypeDomaine::Plage(a, a);
  }
  AFin = derniere;
  // A lone week with no follower two weeks later does not count as a series.
  AEstEnQuinzaine = derniere > ADebut;
}

// With n the week of the date, the plain form gives week n alone and the filling form gives the
// weeks from 1 up to it. For n = 5 that is 1..5, or 1..4 when the date is not included. A date
// past the last week fills the whole year, and one before week 1 gives the empty set.
TypeDomaine TMethodesDomaine::CreerDepuisDate(TDateTime ADate, TDateTime APremiereDate, bool AOnRemplit,
                                              bool ADateComprise) {
  const int n = TMethodesCalendrier::NumeroSemaine(ADate, APremiereDate, false);
  if (n <= 0) return DomaineVide();
  if (n > NombreSemainesAnnee) return AOnRemplit ? DomainePlein() : DomaineVide();
  if (!AOnRemplit) return TypeDomaine::Plage(n, n);
  return TypeDomaine::Plage(1, ADateComprise ? n : n - 1);
}

// The dates may come in either order. If one lies outside the year the result is empty: the span
// is not cut to the part inside.
TypeDomaine TMethodesDomaine::CreerDepuisDates(TDateTime ADateDebut, TDateTime ADateFin, TDateTime APremiereDate) {
  const int a = TMethodesCalendrier::NumeroSemaine(ADateDebut, APremiereDate, false);
  const int b = TMethodesCalendrier::NumeroSemaine(ADateFin, APremiereDate, false);
  if (a < 1 || a > NombreSemainesAnnee || b < 1 || b > NombreSemainesAnnee) return DomaineVide();
  return TypeDomaine::Plage(qMin(a, b), qMax(a, b));
}

// Reads the form ToStringWithoutBracket writes, with week s at position s - 1. Any character but
// "0" counts as present, a text that is too short gives the empty set, and characters past the
// last week are ignored.
TypeDomaine TMethodesDomaine::CreerDepuisString(const QString& AValeur) {
  TypeDomaine r;
  if (AValeur.size() < NombreSemainesAnnee) return r;
  for (int s = 1; s <= NombreSemainesAnnee; ++s)
    if (AValeur.at(s - 1) != QLatin1Char('0')) AjouterSemaine(r, s);
  return r;
}

QString TMethodesDomaine::ToStringWithoutBracket(const TypeDomaine& AValeur) {
  QString r(NombreSemainesAnnee, QLatin1Char('0'));
  for (int s = 1; s <= NombreSemainesAnnee; ++s)
    if (AValeur.Contient(s)) r[s - 1] = QLatin1Char('1');
  return r;
}

// The text between the brackets is read item by item: an item ends at "," or, when a "." comes
// first, at that "."; blanks around an item are dropped and empty items skipped. A number
// followed by "." opens a range ending at the next number; a range a..b lists a, a + 1, ... up
// to b, 53 being followed by 1. Any number outside 1..53, or anything that is not a number,
// ends the reading with the empty set; so the reading always ends.
TypeDomaine TMethodesDomaine::CreerDepuisStrDomaine(const QString& AValeur, bool ACalendaire,
                                                   TDateTime APremiereDate) {
  const QString texte = AValeur.trimmed();
  // The first "]" must also be the last character, which refuses both a missing bracket and text
  // such as "[1]2]".
  if (!texte.startsWith(QLatin1Char('[')) || texte.indexOf(QLatin1Char(']')) != texte.size() - 1) return {};
  const QString interieur = texte.mid(1, texte.size() - 2);

  QList<int> listes;
  int debutPlage = 0;  // 0: no range open
  qsizetype i = 0;
  while (i <= interieur.size()) {
    qsizetype fin = i;
    while (fin < interieur.size() && interieur.at(fin) != QLatin1Char(',') && interieur.at(fin) != QLatin1Char('.'))
      ++fin;
    const bool point = fin < interieur.size() && interieur.at(fin) == QLatin1Char('.');
    const QString item = interieur.mid(i, fin - i).trimmed();
    i = fin + 1;
    // The second "." of ".." yields an empty item, and skipping it leaves the range open. In
    // "1..3,7", the item 1 opens a range, 3 closes it as 1, 2, 3, and 7 is added alone.
    if (item.isEmpty()) continue;
    bool ok = false;
    const int n = item.toInt(&ok, 10);
    if (!ok || n < 1 || n > NombreSemainesAnnee + 1) return {};
    if (debutPlage != 0) {
      // The end is tested after the append, so a range wraps: 51..2 lists 51, 52, 53, 1, 2. Both
      // ends were checked to lie in 1..53, so the end is reached.
      for (int s = debutPlage;; s = s == NombreSemainesAnnee + 1 ? 1 : s + 1) {
        listes.append(s);
        if (s == n) break;
      }
      debutPlage = 0;
    } else if (point) {
      debutPlage = n;
    } else {
      listes.append(n);
    }
  }
  if (debutPlage != 0) listes.append(debutPlage);  // "a.." with no end: a alone

  TypeDomaine r;
  const QDate premiere = DateDuJour(APremiereDate);
  for (int n : listes) {
    if (!ACalendaire) {
      AjouterSemaine(r, n);
      continue;
    }
    // A number below the calendar week of the first date belongs to the following year: with a
    // first date in week 36, week 40 is in the same year and week 35 in the next.
    const int annee = premiere.year() + (n < premiere.weekNumber() ? 1 : 0);
    const QDate quatreJanvier(annee, 1, 4);  // always in calendar week 1
    // Steps back from 4 January to the Monday of week 1, then on by whole weeks. If 4 January is a
    // Thursday (day 4), 1 - 4 = -3 days gives 1 January, and week 2 starts 7 days later.
    const QDate lundi = quatreJanvier.addDays(1 - quatreJanvier.dayOfWeek() + 7 * (n - 1));
    int anneeSemaine = 0;
    if (lundi.weekNumber(&anneeSemaine) != n || anneeSemaine != annee) continue;  // the year has no such week
    const TDateTime jour = JourDeLaDate(lundi);
    // The same day serves as both ends, giving its single week, or nothing when the day falls
    // outside the year that starts at APremiereDate.
    r += CreerDepuisDates(jour, jour, APremiereDate);
  }
  return r;
}

// Runs are formed on the set's own week numbers; the calendar option affects only how the two ends
// of each run are written.
QString TMethodesDomaine::ToStrDomaine(const TypeDomaine& ADomaine, bool ACalendaire, TDateTime APremiereDate) {
  return RunsEnChaine(ADomaine, [&](int s) {
    return TMethodesCalendrier::NumeroSemaineEnChaine(s, APremiereDate, ACalendaire);
  });
}

QString TMethodesDomaine::ToStrSemaineDomaine(const TypeDomaine& ADomaine, TDateTime APremiereDate,
                                              bool AAvecSemainesCalendaires) {
  // Only the first and last weeks are written, so gaps do not show: weeks 3, 5 and 9 read the same
  // as 3 to 9.
  const int premiere = PremiereSemaineDuDomaine(ADomaine);
  const int derniere = DerniereSemaineDuDomaine(ADomaine);
  QString r = Mot(MethodesDomaine_RS_Semaine) + QLatin1Char(' ') +
              TMethodesCalendrier::NumeroSemaineEnChaine(premiere, APremiereDate, AAvecSemainesCalendaires);
  if (derniere != premiere)
    r += QStringLiteral(" - ") +
         TMethodesCalendrier::NumeroSemaineEnChaine(derniere, APremiereDate, AAvecSemainesCalendaires);
  return r;
}

QString TMethodesDomaine::ToStrDatePremiereSemaine(const TypeDomaine& ADomaine, TDateTime ADateDebutPremiereSemaine,
                                                   TDateTime ADateMin, int AIndJourSemDeb,
                                                   const QString& AFormatDate) {
  if (ADomaine.EstVide()) return QStringLiteral("?");
  QString format = AFormatDate.trimmed().toLower();
  QString prefixe;
  if (format.contains(QStringLiteral("le"))) {
    prefixe = Mot(MethodesDomaine_RS_Le) + QLatin1Char(' ');
    // The marker is removed by its length, so it has to stand at the head of the format.
    format = format.mid(2);
  }
  // For a first week of 3 and a day index of 2, the date is 7 x 2 + 2 = 16 days after the start of
  // week 1.
  TDateTime date = Tronquer(ADateDebutPremiereSemaine + 7.0 * (PremiereSemaineDuDomaine(ADomaine) - 1) + AIndJourSemDeb);
  if (date < ADateMin) date = ADateMin;
  return (prefixe + EcrireDate(date, LireCompteurs(format))).trimmed();
}

QString TMethodesDomaine::ToStrDate(const TypeDomaine& ADomaine, TDateTime ADateDebutPremiereSemaine,
                                    TDateTime ADateMin, TDateTime ADateMax, int AIndJourSemDeb, int AIndJourSemFin,
                                    const QString& AFormatDate) {
  if (ADomaine.EstVide()) return QStringLiteral("?");
  // One week with equal day indexes is a single date: it takes no middle word and returns before
  // the second date is written.
  const bool unJour = NombreDeSemaines(ADomaine) == 1 && AIndJourSemDeb == AIndJourSemFin;
  QString format = AFormatDate.trimmed().toLower();
  QString prefixe;
  QString milieu;
  bool tiret = false;
  // The markers "duau", "au", "entrele" and "tiret" are cut off by length (4, 2, 7 and 5
  // characters), so they must open the format. What remains has to begin with the letters
  // LireCompteurs expects.
  if (format.contains(QStringLiteral("au"))) {
    if (!unJour) milieu = Mot(MethodesDomaine_RS_Au);
    if (format.contains(QStringLiteral("du"))) {
      prefixe = Mot(unJour ? MethodesDomaine_RS_Le : MethodesDomaine_RS_Du);
      format = format.mid(4);
    } else {
      format = format.mid(2);
    }
  } else if (format.contains(QStringLiteral("entrele"))) {
    prefixe = Mot(unJour ? MethodesDomaine_RS_Le : MethodesDomaine_RS_EntreLe);
    if (!unJour) milieu = Mot(MethodesDomaine_RS_EtLe);
    format = format.mid(7);
  } else if (format.contains(QStringLiteral("tiret"))) {
    if (!unJour) milieu = QStringLiteral("-");
    tiret = true;
    format = format.mid(5);
  }
  if (!prefixe.isEmpty()) prefixe += QLatin1Char(' ');

  TCompteursDate compteurs = LireCompteurs(format);
  TDateTime debut =
      Tronquer(ADateDebutPremiereSemaine + 7.0 * (PremiereSemaineDuDomaine(ADomaine) - 1) + AIndJourSemDeb);
  // The start is raised to ADateMin and the end lowered to ADateMax, compared as whole days so
  // that a time of day in the limits has no effect.
  if (debut < Tronquer(ADateMin)) debut = Tronquer(ADateMin);
  TDateTime fin = Tronquer(ADateDebutPremiereSemaine + 7.0 * (DerniereSemaineDuDomaine(ADomaine) - 1) + AIndJourSemFin);
  if (fin > Tronquer(ADateMax)) fin = Tronquer(ADateMax);

  if (unJour) return (prefixe + EcrireDate(debut, compteurs)).trimmed();

  const QDate d = DateDuJour(debut);
  const QDate f = DateDuJour(fin);
  const bool memeAnnee = d.year() == f.year();
  // This must come before both dates are written, so that each shows its year when the years
  // differ.
  if (compteurs.Fyy && !memeAnnee) compteurs.Y = 2;
  const QString texteFin = EcrireDate(fin, compteurs);
  TCompteursDate compteursDebut = compteurs;
  // The start drops what the end already says, provided the month is written in letters (M above
  // 2). From 3 to 7 March of one year, the start keeps only its day, and the end carries month and
  // year. With "tiret" both dates stay complete.
  if (!tiret) {
    if (compteurs.Y > 0 && compteurs.M > 2 && memeAnnee) compteursDebut.Y = 0;
    if (compteurs.M > 2 && memeAnnee && d.month() == f.month()) compteursDebut.M = 0;
  }
  // Without a middle word the two dates are still kept apart by a blank.
  const QString entre = milieu.isEmpty() ? QStringLiteral(" ") : QLatin1Char(' ') + milieu + QLatin1Char(' ');
  return (prefixe + EcrireDate(debut, compteursDebut) + entre + texteFin).trimmed();
}

QString TMethodesDomaine::ToStrDates(const TypeDomaine& ADomaine, TDateTime ADateDebutPremiereSemaine,
                                     TDateTime ADateMin, TDateTime ADateMax, int AIndJourSemDeb, int AIndJourSemFin,
                                     const QString& AFormatDate) {
  // An empty separator leaves a single blank between the spans.
  return ToStrDatesAvecSeparateur(ADomaine, ADateDebutPremiereSemaine, ADateMin, ADateMax, AIndJourSemDeb,
                                  AIndJourSemFin, AFormatDate, QString());
}

QString TMethodesDomaine::ToStrDatesAvecSeparateur(const TypeDomaine& ADomaine, TDateTime ADateDebutPremiereSemaine,
                                                   TDateTime ADateMin, TDateTime ADateMax, int AIndJourSemDeb,
                                                   int AIndJourSemFin, const QString& AFormatDate,
                                                   const QString& ASeparateur) {
  if (ADomaine.EstVide()) return QStringLiteral("?");
  QString r;
  TypeDomaine reste = ADomaine;
  while (!reste.EstVide()) {
    int a = 0;
    int b = 0;
    bool tout = false;
    PremiereSuite(reste, a, b, tout);
    const TypeDomaine suite = TypeDomaine::Plage(a, b);
    // Each run becomes a span of its own: weeks 1..3 and 6 give two texts, joined by the separator
    // with a blank on either side.
    const QString texte = ToStrDate(suite, ADateDebutPremiereSemaine, ADateMin, ADateMax, AIndJourSemDeb,
                                    AIndJourSemFin, AFormatDate);
    if (r.isEmpty())
      r = texte.trimmed();
    else
      r = (r + (ASeparateur.isEmpty() ? QString() : QLatin1Char(' ') + ASeparateur) + QLatin1Char(' ') + texte)
              .trimmed();
    reste -= suite;
  }
  return r;
}

int64_t TMethodesDomaine::DomaineEnInt64(const TypeDomaine& ADomaine) { return ADomaine.Image(); }

TypeDomaine TMethodesDomaine::Int64EnDomaine(int64_t AValeur) { return TypeDomaine::DepuisImage(AValeur); }

// Rank r sets bit r - 1, so ranks 1 and 3 give 1 + 4 = 5. CardinalToTypeDomaineMensuel reads the
// same layout and ignores bits beyond the thirteenth.
uint32_t TMethodesDomaine::TypeDomaineMensuelToCardinal(const TypeDomaineMensuel& ADomaine) {
  uint32_t r = 0;
  for (uint8_t rang = 1; rang <= 13; ++rang)
    if (ADomaine.Contient(rang)) r |= 1u << (rang - 1);
  return r;
}

TypeDomaineMensuel TMethodesDomaine::CardinalToTypeDomaineMensuel(uint32_t AValeur) {
  TypeDomaineMensuel r;
  for (uint8_t rang = 1; rang <= 13; ++rang)
    if (AValeur & (1u << (rang - 1))) r.Inclure(rang);
  return r;
}

TypeDomaine TMethodesDomaine::SemainesDuMois(uint8_t AMois, TDateTime APremiereDate) {
  // Ranks 1 to 13 are accepted, the same range as the monthly sets above; anything else gives the
  // empty set.
  if (AMois < 1 || AMois > 13) return DomaineVide();
  int debut = 0;
  int fin = 0;
  TMethodesCalendrier::CalculerSemainesDuMoisNumero(AMois, APremiereDate, debut, fin, true);
  return TypeDomaine::Plage(debut, fin);
}

// Writes a raw bit set as runs, taking the lowest bit of each byte first: value 10 is bit 2 of
// byte 1. The memory must hold APlusGrand / 8 + 1 bytes, since nothing here checks its size. A
// first byte of 14 (bits 1, 2 and 3) with APlusGrand 7 gives "[1..3]".
QString TMethodesDomaine::TraceDebug(const void* AEnsemble, int APlusGrand) {
  const auto* octets = static_cast<const uint8_t*>(AEnsemble);
  const auto present = [octets](int v) { return (octets[v / 8] >> (v % 8)) & 1; };
  QStringList items;
  int v = 0;
  while (v <= APlusGrand) {
    if (!present(v)) {
      ++v;
      continue;
    }
    int fin = v;
    while (fin < APlusGrand && present(fin + 1)) ++fin;
    items.append(fin > v ? QString::number(v) + QStringLiteral("..") + QString::number(fin) : QString::number(v));
    v = fin + 1;
  }
  return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
}
