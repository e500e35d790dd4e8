#pragma once
// TDateTime: a date and time as a number of days since 30 December 1899 at midnight, the
// fraction giving the time of day (for a date before that day the fraction still counts
// forward from midnight). Conversions to and from QDateTime in local time.

#include <QDateTime>

using TDateTime = double;

// The local date and time of the value, to the millisecond. An invalid date time gives 0.
[[nodiscard]] TDateTime TDateTimeDepuisQDateTime(const QDateTime& d);
// The same value from a local date and the milliseconds since its midnight.
[[nodiscard]] TDateTime TDateTimeDepuisDateEtMs(const QDate& date, int ms);
// The value as a local QDateTime, rounded to the millisecond.
[[nodiscard]] QDateTime QDateTimeDepuisTDateTime(TDateTime t);
