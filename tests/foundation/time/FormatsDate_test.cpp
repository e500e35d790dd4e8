/*
 * These tests check date and time formatting from letter patterns, and the writing and reading of
 * short dates. The fixture makes French the default locale around each test, because month names,
 * day names and separators depend on it.
 */
#include "foundation/time/FormatsDate.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

// French for the test's length.
class FormatsDate : public ::testing::Test {
 protected:
  void SetUp() override { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }
  void TearDown() override { QLocale::setDefault(FAvant); }
  // Built before SetUp runs, so it holds the former default locale that TearDown restores.
  QLocale FAvant;
};

TEST_F(FormatsDate, MotifsDesLettresDeLaBibliothequeDeClasses) {
  // Day, month, hour, minute and second all have one digit, so padding shows: "dd" gives 03 and
  // "d" gives 3.
  const QDateTime moment(QDate(2012, 9, 3), QTime(7, 5, 9));
  struct Cas {
    const char* motif;
    const char* attendu;
  };
  const Cas cas[] = {
      {"dd/mm/yyyy", "03/09/2012"},
      {"d/m/yy", "3/9/12"},
      {"dddd dd mmmm yyyy", "lundi 03 septembre 2012"},
      {"ddd d mmm", "lun. 3 sept."},
      {"dd/mm/yy hh:nn:ss", "03/09/12 07:05:09"},
      {"hh:mm", "07:05"},  // m right after an hour is minutes
      {"'le' d \"de\" mmmm", "le 3 de septembre"},
      {"ddddd", "03/09/2012"},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(FormaterDateHeure(QString::fromUtf8(c.motif), moment), QString::fromUtf8(c.attendu)) << c.motif;
  EXPECT_EQ(FormaterDate(QStringLiteral("dd mmmm yyyy"), QDate(2013, 2, 1)), QStringLiteral("01 février 2013"));
  EXPECT_EQ(SeparateurDateLocal(), QLatin1Char('/'));
  EXPECT_EQ(SeparateurHeureLocal(), QLatin1Char(':'));
}

TEST_F(FormatsDate, DateCourteEtRetour) {
  EXPECT_EQ(DateCourte(QDate(2012, 9, 3)), QStringLiteral("03/09/2012"));
  EXPECT_EQ(LireDateCourte(QStringLiteral("03/09/2012")), QDate(2012, 9, 3));
  EXPECT_EQ(LireDateCourte(QStringLiteral(" 3/9/2012 ")), QDate(2012, 9, 3));
  // Empty text, letters, a day that does not exist and trailing characters must all give an
  // invalid date, not a corrected one.
  for (const char* faux : {"", "abc", "31/02/2012", "03-09-2012x"})
    EXPECT_FALSE(LireDateCourte(QString::fromUtf8(faux)).isValid()) << faux;
}

}  // namespace
