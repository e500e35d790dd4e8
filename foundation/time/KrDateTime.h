#pragma once
// TDateTime: a date and time as a number of days since 30 December 1899 at midnight, the
// fraction giving the time of day (for a date before that day the fraction still counts
// forward from midnight). Conversions to and from QDateTime in local time.

#include <QDateTime>
#include <ctime>

using TDateTime = double;

// The local date and time of the value, to the millisecond. An invalid date time gives 0.
[[nodiscard]] TDateTime TDateTimeDepuisQDateTime(const QDateTime& d);
// The same value from a local date and the milliseconds since its midnight.
[[nodiscard]] TDateTime TDateTimeDepuisDateEtMs(const QDate& date, int ms);
// The local date and time of a moment of the system's real-time clock, to the millisecond (a
// leap second counts as the 59th); false when the system cannot convert it. The calling
// thread keeps the date and second of the last moment converted, so that the readings of one
// second cost no conversion; a time zone set anew (tzset) is seen at once.
[[nodiscard]] bool TDateTimeDepuisMomentSysteme(const timespec& moment, TDateTime& valeur);
// The value as a local QDateTime, rounded to the millisecond.
[[nodiscard]] QDateTime QDateTimeDepuisTDateTime(TDateTime t);
