/*
 * Drives a doubly linked list through insertion, lookup, extraction, detaching and destruction, on
 * one list whose state each step hands to the next. Positions count from 1, and the integers cast
 * to pointers are labels that the test compares without dereferencing. Links taken out of the list
 * have to be destroyed or inserted again by the test.
 */
#include "ui/listes/ListeCha.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Reads the values from Premier, then again from Dernier while inserting at the front, so a broken
// Suivant or Precedent makes the two vectors differ.
std::vector<long> Contenu(const TypeListeChainee* l) {
  std::vector<long> r;
  for (const TypeMaillon* m = l->Premier; m; m = m->Suivant) r.push_back(reinterpret_cast<long>(m->Donnee));
  // The backward links agree with the forward ones.
  std::vector<long> inverse;
  for (const TypeMaillon* m = l->Dernier; m; m = m->Precedent) inverse.insert(inverse.begin(), reinterpret_cast<long>(m->Donnee));
  EXPECT_EQ(r, inverse);
  return r;
}

void* D(long v) { return reinterpret_cast<void*>(v); }

}  // namespace

TEST(ListeCha, InsertionEtPositions) {
  TypeListeChainee* l = CreerListeChainee();
  TypeMaillon* a = CreerMaillon(D(1));
  TypeMaillon* b = CreerMaillon(D(2));
  InsererMaillon(a, 1, l);
  InsererMaillon(b, 2, l);
  InsererMaillon(CreerMaillon(D(3)), 5, l);  // beyond the end: appended
  EXPECT_EQ(Contenu(l), (std::vector<long>{1, 2, 3}));
  InsererMaillon(CreerMaillon(D(4)), 1, l);  // at position 1: first
  InsererMaillon(CreerMaillon(D(5)), 3, l);  // before the third
  // The list was 4, 1, 2, 3 when 5 went in before its third link, 2.
  EXPECT_EQ(Contenu(l), (std::vector<long>{4, 1, 5, 2, 3}));
  EXPECT_EQ(NombreMaillons(l), 5);
  EXPECT_EQ(PositionMaillon(b, l), 4);
  EXPECT_EQ(MaillonA(0, l), l->Premier);
  EXPECT_EQ(MaillonA(1, l), l->Premier);
  EXPECT_EQ(MaillonA(5, l), l->Dernier);
  EXPECT_EQ(MaillonA(6, l), nullptr);
  TypeListeChainee* autre = CreerListeChainee();
  TypeMaillon* x = CreerMaillon(D(9));
  InsererMaillon(x, 1, autre);
  EXPECT_EQ(PositionMaillon(x, l), 0);
  EXPECT_FALSE(ContientMaillon(x, l));
  DetacherMaillon(x, l);  // not in that list: nothing
  EXPECT_EQ(NombreMaillons(autre), 1);
  DetruireListeChainee(autre);
  EXPECT_EQ(autre, nullptr);

  TypeMaillon* e = ExtraireMaillon(1, l);
  EXPECT_EQ(e->Donnee, D(4));
  EXPECT_EQ(e->Suivant, nullptr);
  EXPECT_EQ(e->Precedent, nullptr);
  DetruireMaillon(e, l);
  EXPECT_EQ(ExtraireMaillon(9, l), nullptr);
  EXPECT_EQ(ExtraireMaillon(0, l), nullptr);
  // With 4 gone the list is 1, 5, 2, 3, so position 4 is the last link.
  TypeMaillon* dernier = ExtraireMaillon(4, l);
  EXPECT_EQ(dernier->Donnee, D(3));
  DetruireMaillon(dernier, nullptr);
  DetruireMaillon(b, l);
  EXPECT_EQ(Contenu(l), (std::vector<long>{1, 5}));
  DetacherMaillon(a, l);
  // Read after a has left, the head is the link holding 5.
  TypeMaillon* cinq = l->Premier;
  DetacherMaillon(cinq, l);
  DetruireMaillon(cinq, nullptr);  // detached links belong to the caller
  EXPECT_EQ(l->Premier, nullptr);
  EXPECT_EQ(l->Dernier, nullptr);
  InsererMaillon(a, 3, l);  // an empty list: first and last
  EXPECT_EQ(l->Premier, a);
  EXPECT_EQ(l->Dernier, a);
  DetruireListeChainee(l);
  EXPECT_EQ(l, nullptr);
  DetruireListeChainee(l);  // nothing when already null
}
