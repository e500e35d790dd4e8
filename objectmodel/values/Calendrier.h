#pragma once
// Calendar arithmetic of the school year: dates, school weeks, calendar (ISO 8601) weeks and
// months. A date is a TDateTime (days since 30 December 1899; Trunc cuts it to its day); a day
// number is 1 = Sunday, 2 = Monday ... 7 = Saturday; APremiereDate is the school year's first
// date, week n being the seven days from APremiereDate + 7 (n - 1).
// Day and month names come from the default QLocale (the user's locale); short-date texts use
// its short date format. Stateless class methods.

#include <QDate>
#include <QString>
#include <cstdint>

#include "foundation/kernel/ResourceStrings.h"
#include "foundation/time/KrDateTime.h"
#include "objectmodel/values/Domaine.h"

// The day of a date (its integral part, cut toward zero), and the date of a day.
[[nodiscard]] QDate DateDuJour(TDateTime ADate);
[[nodiscard]] TDateTime JourDeLaDate(const QDate& ADate);
// The day number of a date: 1 = Sunday ... 7 = Saturday.
[[nodiscard]] int NumeroJour(TDateTime ADate);

class TMethodesCalendrier {
 public:
  // Days in that month (February 29 in leap years).
  [[nodiscard]] static TypeNombreJours NombreJours(uint16_t AAnnee, int AMois);
  // With ACalendaire the calendar week of ADate; else the school week, 0 or less before the year.
  [[nodiscard]] static int NumeroSemaine(TDateTime ADate, TDateTime APremiereDate, bool ACalendaire);
  // School week (floor of the days / 7, + 1) and day within it, 0..6.
  static void DateEnSemaineEtJour(TDateTime ADate, TDateTime APremiereDate, int& ASemaine, int& AJour);
  // The short-date text read in the locale's short format; -1 when it is not a date.
  [[nodiscard]] static TDateTime ChaineEnDate(const QString& AChaine);
  // The same week's Monday for Monday to Thursday, the next Monday for Friday to Sunday.
  [[nodiscard]] static TDateTime LundiLePlusProche(TDateTime ADate);
  // The nearest day, within three days either way, whose day number is APremierJourSemaine.
  [[nodiscard]] static TDateTime PremierJourSemaineLePlusProche(int APremierJourSemaine, TDateTime ADate);
  // The nearest day whose day number precedes APremierJourSemaine (a week's last day).
  [[nodiscard]] static TDateTime DernierJourSemaineLePlusProche(int APremierJourSemaine, TDateTime ADate);
  // 1 September of the school year holding ADate (after July: that year), moved to a Monday:
  // back to the Monday before from a Tuesday or a Wednesday, forward otherwise.
  [[nodiscard]] static TDateTime PremierJourAnneeScolaireParDefaut(TDateTime ADate);
  // "2012-2013": ADate's calendar year and the next.
  [[nodiscard]] static QString StrAnneeScolaire(TDateTime ADate);
  // The week number n as text: the calendar week of its first day with ACalendaire, else n.
  [[nodiscard]] static QString NumeroSemaineEnChaine(int ANumeroSemaine, TDateTime APremiereDate, bool ACalendaire);
  // The short-date text of ADate + 7 ANombreSemaines.
  [[nodiscard]] static QString PlusXSemainesEnChaine(TDateTime ADate, int ANombreSemaines);
  // The calendar month of a month rank (1 = the start month).
  [[nodiscard]] static TypeNombreMois NumeroDuMoisDeRang(TDateTime APremiereDate, int ARangMois);
  // The 1st of the month of that rank; with AChercherLundi that day or the closest Monday before.
  [[nodiscard]] static TDateTime PremierJourDuMois(TDateTime APremiereDate, int ARangMois, bool AChercherLundi);
  // The day with day number AJourSemaine inside school week n.
  [[nodiscard]] static TDateTime Date(int ANumeroSemaine, int AJourSemaine, TDateTime APremiereDate);
  // The locale's long or short name of a day number 1..7 ("" outside).
  [[nodiscard]] static QString NomDuJour(int ANumeroJour, bool ANomLong);
  // The locale's long or short name of a month 1..12 ("" outside), its first character in
  // upper case when asked.
  [[nodiscard]] static QString StrNumeroMoisEnFrancais(int ANumeroDuMois, bool AAvecMoisLong,
                                                       bool APremiereLettreMajuscule);
  // "03 09 2012" becomes "03 septembre 2012": the two characters after the first blank, a
  // month number, replaced by the month's name. A text without such a number is left alone.
  static void ConvertirLeMoisEnFrancais(QString& AChaineDate, bool AAvecMoisLong, bool APremiereLettreMajuscule);
  // The school weeks of month rank AMois: from the week of its 1st (at least 1) to the week of
  // its last day (at most 52 when ACorrigerHorsAnnee).
  static void CalculerSemainesDuMoisNumero(int AMois, TDateTime APremiereDate, int& ADebut, int& AFin,
                                           bool ACorrigerHorsAnnee);
  // The month a school week belongs to (the later month when it holds at least 4 of the week's
  // days), its calendar month, its rank and its weeks.
  static void CalculerSemainesEtMoisPourLaSemaineNumero(int ANumeroSemaine, TDateTime APremiereDate, int& ADebut,
                                                        int& AFin, int& AMois, int& ANumeroMois);
  // Year and month of month rank AMoisRelatif; its first day (the start day for rank 1) and
  // last day (for rank 13 the day before the start day, 0 when the year starts on a 1st).
  static void AnalyserMois(int AMoisRelatif, TDateTime APremiereDate, int& AAnnee, int& AMois, int& APremierJour,
                           int& ADernierJour);
  static void AnalyserMois(int AMoisRelatif, TDateTime APremiereDate, int& AAnnee, int& AMois);
  // The calendar month 1..12 of month rank AMoisRelatif.
  [[nodiscard]] static TypeNombreMois GetNumeroMoisAbsolu(int AMoisRelatif, TDateTime APremiereDate);
};
