#pragma once
// Operations on week sets (Domaine.h) and their texts: runs, fortnightly series, widening,
// building from dates and texts, dates of a set as text ("du lundi 17 au vendredi 21 septembre
// 2012"), month ranks. Stateless class methods; none raises on bad input (an empty set, "?"
// or the two brackets instead).
//
// Date formats (ToStrDate...): trimmed and lower-cased, an optional connector ("le", "duau",
// "au", "entrele", "tiret"), then runs of "j" (day name), "d" (day), "m" (month) and "y" or
// "fyy" (year, written only when the two dates lie in different years).

#include <QString>
#include <cstdint>

#include "foundation/kernel/ResourceStrings.h"
#include "foundation/time/KrDateTime.h"
#include "objectmodel/values/Domaine.h"

KR_RESOURCESTRING(MethodesDomaine_RS_Semaine, "semaine");
KR_RESOURCESTRING(MethodesDomaine_RS_Le, "le");
KR_RESOURCESTRING(MethodesDomaine_RS_Du, "du");
KR_RESOURCESTRING(MethodesDomaine_RS_Au, "au");
KR_RESOURCESTRING(MethodesDomaine_RS_EntreLe, "entre le");
KR_RESOURCESTRING(MethodesDomaine_RS_EtLe, "et le");

class TMethodesDomaine {
 public:
  // A non-empty set of consecutive weeks.
  [[nodiscard]] static bool EstContinu(const TypeDomaine& ADomaine);
  // Becomes first..last week of the set.
  static void RendreContinu(TypeDomaine& ADomaine);
  // Fills the gaps of every fortnightly series (see EstEnQuinzaine).
  static void RemplirLesSemainesEnQuinzaine(TypeDomaine& ADomaine);
  // Removes weeks ADebut..AFin; nothing when AFin < ADebut.
  static void SupprimerLesSemaines(int ADebut, int AFin, TypeDomaine& ADomaine);
  // The weeks present in exactly one of the two.
  static void InverserLesSemaines(TypeDomaine& ADomaine, const TypeDomaine& AMasque);
  // When ASemaine is in the set, the number of set weeks in 1..ASemaine; otherwise the number
  // of weeks in 1..ASemaine outside the set.
  [[nodiscard]] static uint32_t RangSemaine(int ASemaine, const TypeDomaine& ADomaine);
  // The image of ADomaine1 is greater than that of ADomaine2 (signed, every byte counted).
  [[nodiscard]] static bool PlusTardQue(const TypeDomaine& ADomaine1, const TypeDomaine& ADomaine2);
  // The lowest ANombreSemaines weeks (all of them when the set has fewer).
  [[nodiscard]] static TypeDomaine PremieresSemaines(const TypeDomaine& ADomaine, int ANombreSemaines);
  // Every run widened by the given weeks before and after (within 1..52), runs that meet
  // merging; true when the result differs from ADomaine.
  static bool Etendre(int ANombreSemainesAvant, int ANombreSemainesApres, const TypeDomaine& ADomaine,
                      TypeDomaine& ADomaineEtendu);
  // Whether the set begins with single weeks two apart: its first and last week and true;
  // otherwise the first run and false; 0, 0, false for the empty set.
  static void EstEnQuinzaine(const TypeDomaine& ADomaine, int& ADebut, int& AFin, bool& AEstEnQuinzaine);
  // From the school week n of ADate: n <= 0 empty; 1..52 with AOnRemplit weeks 1..n
  // (1..n - 1 when ADateComprise is false), else {n}; beyond 52 full with AOnRemplit, else empty.
  [[nodiscard]] static TypeDomaine CreerDepuisDate(TDateTime ADate, TDateTime APremiereDate, bool AOnRemplit,
                                                   bool ADateComprise);
  // The weeks between the school weeks of the two dates (either order); empty when either
  // lies outside 1..52.
  [[nodiscard]] static TypeDomaine CreerDepuisDates(TDateTime ADateDebut, TDateTime ADateFin,
                                                    TDateTime APremiereDate);
  // 52 characters, week i present when character i is not "0"; empty for a shorter text.
  [[nodiscard]] static TypeDomaine CreerDepuisString(const QString& AValeur);
  // 52 characters, "1" for a week present, "0" otherwise.
  [[nodiscard]] static QString ToStringWithoutBracket(const TypeDomaine& AValeur);
  // Reads "[a..b,c, d.e]" (see the .cpp): a range runs from a up to b passing from 53 to 1;
  // with ACalendaire the numbers are calendar weeks. Empty for what cannot be read, and for
  // any number outside 1..53.
  [[nodiscard]] static TypeDomaine CreerDepuisStrDomaine(const QString& AValeur, bool ACalendaire,
                                                         TDateTime APremiereDate);
  // The runs as DomaineEnChaine writes them, with calendar week numbers when ACalendaire.
  [[nodiscard]] static QString ToStrDomaine(const TypeDomaine& ADomaine, bool ACalendaire, TDateTime APremiereDate);
  // "semaine 3" or "semaine 3 - 7" (first and last week).
  [[nodiscard]] static QString ToStrSemaineDomaine(const TypeDomaine& ADomaine, TDateTime APremiereDate,
                                                   bool AAvecSemainesCalendaires);
  // The first week's date ("?" for an empty set).
  [[nodiscard]] static QString ToStrDatePremiereSemaine(const TypeDomaine& ADomaine,
                                                        TDateTime ADateDebutPremiereSemaine, TDateTime ADateMin,
                                                        int AIndJourSemDeb, const QString& AFormatDate);
  // One date or the span from the first to the last week ("?" for an empty set).
  [[nodiscard]] static QString ToStrDate(const TypeDomaine& ADomaine, TDateTime ADateDebutPremiereSemaine,
                                         TDateTime ADateMin, TDateTime ADateMax, int AIndJourSemDeb,
                                         int AIndJourSemFin, const QString& AFormatDate);
  // ToStrDate of every run, joined by a blank (by " <separator> " when one is given).
  [[nodiscard]] static QString ToStrDates(const TypeDomaine& ADomaine, TDateTime ADateDebutPremiereSemaine,
                                          TDateTime ADateMin, TDateTime ADateMax, int AIndJourSemDeb,
                                          int AIndJourSemFin, const QString& AFormatDate);
  [[nodiscard]] static QString ToStrDatesAvecSeparateur(const TypeDomaine& ADomaine,
                                                        TDateTime ADateDebutPremiereSemaine, TDateTime ADateMin,
                                                        TDateTime ADateMax, int AIndJourSemDeb, int AIndJourSemFin,
                                                        const QString& AFormatDate, const QString& ASeparateur);
  // The 64-bit image and back, all 8 bytes unchanged.
  [[nodiscard]] static int64_t DomaineEnInt64(const TypeDomaine& ADomaine);
  [[nodiscard]] static TypeDomaine Int64EnDomaine(int64_t AValeur);
  // Rank i <-> bit i - 1, ranks 1..13; higher bits ignored.
  [[nodiscard]] static uint32_t TypeDomaineMensuelToCardinal(const TypeDomaineMensuel& ADomaine);
  [[nodiscard]] static TypeDomaineMensuel CardinalToTypeDomaineMensuel(uint32_t AValeur);
  // The weeks of month rank 1..13 (CalculerSemainesDuMoisNumero, within the year); empty for
  // another rank.
  [[nodiscard]] static TypeDomaine SemainesDuMois(uint8_t AMois, TDateTime APremiereDate);
  // Debugging text of any set: members 0..APlusGrand of the bits at AEnsemble (element v at
  // bit v mod 8 of byte v div 8), in runs as DomaineEnChaine writes them.
  [[nodiscard]] static QString TraceDebug(const void* AEnsemble, int APlusGrand);
};
