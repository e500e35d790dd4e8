#include "foundation/time/KrDateTime.h"

#include <algorithm>
#include <cmath>

namespace {
const QDate KOrigine(1899, 12, 30);
constexpr double KMsParJour = 86400000.0;
}  // namespace

TDateTime TDateTimeDepuisQDateTime(const QDateTime& d) {
  if (!d.isValid()) return 0;
  const QDateTime local = d.toLocalTime();
  return TDateTimeDepuisDateEtMs(local.date(), local.time().msecsSinceStartOfDay());
}

TDateTime TDateTimeDepuisDateEtMs(const QDate& date, int ms) {
  const double jours = static_cast<double>(KOrigine.daysTo(date));
  const double fraction = ms / KMsParJour;
  return jours >= 0 ? jours + fraction : jours - fraction;
}

bool TDateTimeDepuisMomentSysteme(const timespec& moment, TDateTime& valeur) {
  // The second last converted, with the zone it was converted in (tzset changes the names
  // and offset it publishes).
  struct TSeconde {
    time_t Secondes = 0;
    const char* Noms[2] = {nullptr, nullptr};
    long Decalage = 0;
    int HeureEte = 0;
    QDate Date;
    int Ms = 0;  // milliseconds from the date's midnight to the second
  };
  static thread_local TSeconde derniere;
  const time_t secondes = moment.tv_sec;
  if (!derniere.Date.isValid() || derniere.Secondes != secondes || derniere.Noms[0] != tzname[0] ||
      derniere.Noms[1] != tzname[1] || derniere.Decalage != timezone || derniere.HeureEte != daylight) {
    tm local{};
    if (!localtime_r(&secondes, &local)) return false;
    // localtime_r sets the zone up at its first call: the zone is noted after it.
    derniere = {secondes, {tzname[0], tzname[1]}, timezone, daylight,
                QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                ((local.tm_hour * 60 + local.tm_min) * 60 + std::min(local.tm_sec, 59)) * 1000};
    if (!derniere.Date.isValid()) return false;
  }
  valeur = TDateTimeDepuisDateEtMs(derniere.Date, derniere.Ms + static_cast<int>(moment.tv_nsec / 1000000));
  return true;
}

QDateTime QDateTimeDepuisTDateTime(TDateTime t) {
  const double jours = std::trunc(t);
  auto ms = static_cast<qint64>(std::llround(std::fabs(t - jours) * KMsParJour));
  if (ms >= static_cast<qint64>(KMsParJour)) ms = static_cast<qint64>(KMsParJour) - 1;
  const QDate date = KOrigine.addDays(static_cast<qint64>(jours));
  return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}
