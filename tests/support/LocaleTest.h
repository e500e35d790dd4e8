#pragma once
// Sets the default locale for the life of the object (names of days and months, short-date
// formats), then restores the previous one.

#include <QLocale>

class TLocaleTest {
 public:
  explicit TLocaleTest(const QLocale& locale = QLocale(QLocale::French, QLocale::France)) {
    QLocale::setDefault(locale);
  }
  ~TLocaleTest() { QLocale::setDefault(FAvant); }
  TLocaleTest(const TLocaleTest&) = delete;
  TLocaleTest& operator=(const TLocaleTest&) = delete;

 private:
  QLocale FAvant;
};
