/*
 * Checks TypeEnsembleString, a sorted set of texts without duplicates, through its public methods.
 * The tests cover ordering and refusal of duplicates, case-sensitive lookup, the independence of
 * copies and the exact growth of the capacity. Textes turns a set into a list, so that one
 * comparison checks both content and order.
 */
#include "bases/EnsembleString.h"

#include <gtest/gtest.h>

namespace {

QStringList Textes(const TypeEnsembleString& e) {
  QStringList l;
  for (int i = 0; i < e.Count(); ++i) l << e[i];
  return l;
}

TEST(EnsembleString, AjouterTrieEtRefuseLesDoublons) {
  TypeEnsembleString e;
  EXPECT_TRUE(e.Ajouter("b"));
  EXPECT_TRUE(e.Ajouter("a"));
  EXPECT_TRUE(e.Ajouter("c"));
  EXPECT_EQ(Textes(e), QStringList({"a", "b", "c"}));
  EXPECT_FALSE(e.Ajouter("b"));
  EXPECT_EQ(Textes(e), QStringList({"a", "b", "c"}));
  // Ordinal order: capitals first, the empty text before everything.
  EXPECT_TRUE(e.Ajouter("B"));
  EXPECT_TRUE(e.Ajouter(""));
  EXPECT_EQ(Textes(e), QStringList({"", "B", "a", "b", "c"}));
}

TEST(EnsembleString, AffecterTableauEtContient) {
  TypeEnsembleString e;
  EXPECT_FALSE(e.Contient(""));
  EXPECT_FALSE(e.Contient("x"));
  e.AffecterTableau({"x", "x", "y"});
  EXPECT_EQ(e.Count(), 2);
  // The capacity follows the three texts given, not the two kept after the duplicate is dropped.
  EXPECT_EQ(e.Capacite(), 3);
  EXPECT_TRUE(e.Contient("x"));
  EXPECT_TRUE(e.Contient("y"));
  EXPECT_FALSE(e.Contient("z"));
  e.AffecterTableau({"Utilisateur"});
  EXPECT_TRUE(e.Contient("Utilisateur"));
  EXPECT_FALSE(e.Contient("UTILISATEUR"));
  e.Reinitialiser();
  EXPECT_EQ(e.Count(), 0);
  EXPECT_FALSE(e.Contient("Utilisateur"));
}

TEST(EnsembleString, UneCopieQuiChangeNeTouchePasLOriginal) {
  TypeEnsembleString a;
  a.AffecterTableau({"m", "n"});  // capacity 2, full: the copy's insert resizes
  TypeEnsembleString b = a;
  // Sorts before "m", so the existing texts must shift; a shift in shared storage would show in
  // `a`.
  EXPECT_TRUE(b.Ajouter("a"));
  EXPECT_EQ(Textes(a), QStringList({"m", "n"}));
  EXPECT_EQ(Textes(b), QStringList({"a", "m", "n"}));
  // Spare capacity, shared storage: the change still takes a copy of its own.
  TypeEnsembleString c = b;
  // Guards the premise: without a spare place, the insert would resize and the case tested here
  // would not arise.
  EXPECT_GT(c.Capacite(), c.Count());
  EXPECT_TRUE(c.Ajouter("b"));
  EXPECT_EQ(Textes(b), QStringList({"a", "m", "n"}));
  EXPECT_EQ(Textes(c), QStringList({"a", "b", "m", "n"}));
}

TEST(EnsembleString, LaCapaciteCroitDeMoitie) {
  TypeEnsembleString e;
  std::vector<int> capacites;
  // Entry i holds the capacity after i + 1 texts. A full set grows by half, rounded down: 8, 12,
  // 18, 27, then 27 + 13 = 40 at the 28th text.
  for (int i = 0; i < 28; ++i) {
    ASSERT_TRUE(e.Ajouter(QString::number(1000 + i)));  // increasing: appended
    capacites.push_back(e.Capacite());
  }
  EXPECT_EQ(capacites[7], 8);
  EXPECT_EQ(capacites[8], 12);  // the ninth text
  EXPECT_EQ(capacites[12], 18);
  EXPECT_EQ(capacites[18], 27);
  EXPECT_EQ(capacites[27], 40);
  for (int i = 0; i < 28; ++i) EXPECT_TRUE(e.Contient(QString::number(1000 + i)));
  // Added in decreasing order, the set is still sorted.
  TypeEnsembleString d;
  // Runs from "120" down to "101", all of three digits, so ordinal and numeric order agree and
  // each insert lands at the front. The strict comparison below would also catch a duplicate.
  for (int i = 20; i > 0; --i) ASSERT_TRUE(d.Ajouter(QString::number(100 + i)));
  for (int i = 1; i < d.Count(); ++i) EXPECT_LT(d[i - 1], d[i]);
}

}  // namespace
