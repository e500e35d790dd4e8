/*
 * Tests a text comparison that follows the default locale, with or without case. One table of
 * pairs is used twice, first on a single thread and then on four at once, and a last test changes
 * the locale between calls.
 */
#include "foundation/text/ComparaisonTexte.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QThread>
#include <atomic>
#include <memory>
#include <vector>

namespace {

struct TCas {
  QString A;
  QString B;
  Qt::CaseSensitivity Casse;
  // Compared for equality, so the function must return exactly -1, 0 or 1, not just a value of the
  // right sign.
  int Attendu;
};

const TCas Cas[] = {
    {"Élève", "éLÈVE", Qt::CaseInsensitive, 0},
    {"abc", "ABD", Qt::CaseInsensitive, -1},
    {"b", "A", Qt::CaseInsensitive, 1},
    {"a", "a", Qt::CaseSensitive, 0},
    {"abc", "abd", Qt::CaseSensitive, -1},
    {"", "a", Qt::CaseSensitive, -1},
    {"e", "é", Qt::CaseInsensitive, -1},  // accents still count
    {"", "", Qt::CaseSensitive, 0},
    {"", "", Qt::CaseInsensitive, 0},
    {"Élève", "Élève", Qt::CaseSensitive, 0},
};

TEST(ComparaisonTexte, OrderOfTheLanguageWithOrWithoutCase) {
  for (const TCas& c : Cas) {
    EXPECT_EQ(ComparerTexteLocale(c.A, c.B, c.Casse), c.Attendu) << c.A.toStdString() << " " << c.B.toStdString();
    EXPECT_EQ(ComparerTexteLocale(c.B, c.A, c.Casse), -c.Attendu);
  }
  // Only the difference is checked, not which case sorts first.
  EXPECT_NE(ComparerTexteLocale("a", "A", Qt::CaseSensitive), 0);
}

TEST(ComparaisonTexte, ThreadsEachUseTheirOwnCollator) {
  std::atomic<int> fautes{0};
  std::vector<std::unique_ptr<QThread>> fils;
  for (int t = 0; t < 4; ++t) {
    fils.emplace_back(QThread::create([&fautes] {
      // Each thread makes 2000 passes over ten pairs and counts mismatches in the shared atomic,
      // checked once all have ended.
      for (int i = 0; i < 2000; ++i)
        for (const TCas& c : Cas)
          if (ComparerTexteLocale(c.A, c.B, c.Casse) != c.Attendu) ++fautes;
    }));
    fils.back()->start();
  }
  for (auto& f : fils) f->wait();
  EXPECT_EQ(fautes.load(), 0);
}

TEST(ComparaisonTexte, FollowsAChangeOfTheDefaultLocale) {
  const QLocale avant;
  // Swedish sorts "ä" after "z"; German sorts it with "a".
  QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
  const int suedois = ComparerTexteLocale("ä", "z", Qt::CaseInsensitive);
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const int allemand = ComparerTexteLocale("ä", "z", Qt::CaseInsensitive);
  // Restored before the checks, so a failure cannot leave German as the default.
  QLocale::setDefault(avant);
  EXPECT_EQ(suedois, 1);
  EXPECT_EQ(allemand, -1);
}

}  // namespace
