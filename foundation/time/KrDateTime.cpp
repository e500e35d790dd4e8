#include "foundation/time/KrDateTime.h"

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

QDateTime QDateTimeDepuisTDateTime(TDateTime t) {
  const double jours = std::trunc(t);
  auto ms = static_cast<qint64>(std::llround(std::fabs(t - jours) * KMsParJour));
  if (ms >= static_cast<qint64>(KMsParJour)) ms = static_cast<qint64>(KMsParJour) - 1;
  const QDate date = KOrigine.addDays(static_cast<qint64>(jours));
  return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}
