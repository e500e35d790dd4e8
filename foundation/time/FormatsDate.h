#pragma once
// Date and time texts in the manner of the class library's format settings, on Qt's locale.
//
// The program's date patterns use the class library's letters: d dd (day), ddd dddd (short and
// long day name), ddddd dddddd (the locale's short and long date format), m mm (month), mmm
// mmmm (short and long month name), yy yyyy (year), h hh (hour, 0..23), n nn (minutes; m and
// mm right after an hour are minutes too), s ss (seconds), z zzz (milliseconds), "/" and ":"
// (the locale's date and time separators), text in single or double quotes as it stands.
// Names come from the default QLocale (the user's locale unless QLocale::setDefault changed it).

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>

// The locale's date and time separators, as its short formats use them ("/" and ":" when the
// formats hold none).
[[nodiscard]] QChar SeparateurDateLocal();
[[nodiscard]] QChar SeparateurHeureLocal();

// A pattern of the class library's letters as a QDateTime::toString / QLocale pattern.
[[nodiscard]] QString MotifDateQt(const QString& AMotif);

// The date / date-time written with such a pattern in the default locale.
[[nodiscard]] QString FormaterDate(const QString& AMotif, const QDate& ADate);
[[nodiscard]] QString FormaterDateHeure(const QString& AMotif, const QDateTime& ADateHeure);

// The short-date text of the default locale, and back (an invalid QDate when the text is none;
// day and month may have one digit or two).
[[nodiscard]] QString DateCourte(const QDate& ADate);
[[nodiscard]] QDate LireDateCourte(const QString& ATexte);
