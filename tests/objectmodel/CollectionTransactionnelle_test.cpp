/*
 * Checks integer sets and lists with nested transactions, then plain growing lists. InitTrans
 * opens a level, Rollback undoes the innermost one, and Commit hands its changes to the level
 * outside or makes them final when there is none. Clear saves the content as a backup, which
 * follows the same path between levels. The journal holds what is needed to go back and is gone
 * once the last level closes.
 */
#include "objectmodel/tables/CollectionTransactionnelle.h"

#include <gtest/gtest.h>

#include "objectmodel/values/ListesValeurs.h"

namespace {
std::vector<uint32_t> V(const TCollection_Transactionnelle<uint32_t>& c) { return c.Items(); }
}  // namespace

TEST(EnsembleTransactionnel, RollbackRendLEnsembleDAvant) {
  TEnsemble_Transactionnel e;
  for (uint32_t v : {9u, 5u, 7u}) EXPECT_TRUE(e.Add(v));
  EXPECT_FALSE(e.Add(7));
  e.InitTrans();
  EXPECT_TRUE(e.Remove(7));
  EXPECT_TRUE(e.Add(8));
  EXPECT_EQ(V(e), (std::vector<uint32_t>{5, 8, 9}));
  e.Rollback();
  EXPECT_EQ(V(e), (std::vector<uint32_t>{5, 7, 9}));
  EXPECT_EQ(e.NbTransactions(), 0);
  EXPECT_EQ(e.Journal(), nullptr);
}

TEST(EnsembleTransactionnel, FindEtValeursNonSignees) {
  TEnsemble_Transactionnel e;
  for (uint32_t v : {0xFFFFFFFFu, 1u, 3u, 0x80000000u}) e.Add(v);
  EXPECT_EQ(V(e), (std::vector<uint32_t>{1, 3, 0x80000000u, 0xFFFFFFFFu}));
  // A missing value gives a negative result. It is not the complement of the insertion position,
  // which would be -2 here, so it must not be used to work out where to insert.
  EXPECT_EQ(e.Find(2), -5);
  EXPECT_EQ(e.Find(0x80000000u), 2);
}

TEST(EnsembleTransactionnel, AssignSorted) {
  TEnsemble_Transactionnel e;
  const uint32_t tries[] = {1, 2, 2, 3};
  // The second argument is the last index, not the count: 3 covers four values. The repeated 2 is
  // stored once.
  e.AssignSorted(tries, 3);
  EXPECT_EQ(V(e), (std::vector<uint32_t>{1, 2, 3}));
  const uint32_t desordre[] = {1, 3, 2};
  try {
    e.AssignSorted(desordre, 2);
    FAIL();
  } catch (const ERangeError& ex) {
    EXPECT_EQ(ex.Message(),
              QStringLiteral("Liste non triée en argument de TEnsemble_Transactionnel.AssignSorted"));
  }
  EXPECT_EQ(V(e), (std::vector<uint32_t>{1, 2, 3}));
}

TEST(ListeTransactionnelle, OperationsEtRollbackDeChacune) {
  TListe_Transactionnelle l;
  for (uint32_t v : {1u, 2u, 3u, 2u, 4u, 2u}) l.Append(v);
  const std::vector<uint32_t> avant = V(l);
  l.InitTrans();
  l.Insert(0, 10);
  l.MovePos(0, 5);
  l.MovePos(6, 1);
  EXPECT_EQ(l.RemoveAll(2), 3);
  l.Delete(0);
  EXPECT_EQ(l.Enlever(99), 0);
  // The steps have to be undone last first, as a position used by one step fits just the state in
  // which that step was made.
  l.Rollback();
  EXPECT_EQ(V(l), avant);
  EXPECT_TRUE(l.Contains(4));
  EXPECT_FALSE(l.Contains(10));
  EXPECT_THROW(l.Delete(6), ERangeError);
}

TEST(ListeTransactionnelle, ClearPuisCommitHorsNiveau) {
  TListe_Transactionnelle l;
  for (uint32_t v : {1u, 2u, 3u}) l.Append(v);
  l.InitTrans();
  l.Clear();
  l.Append(7);
  l.Append(8);
  l.Commit();
  EXPECT_EQ(V(l), (std::vector<uint32_t>{7, 8}));
  EXPECT_EQ(l.Journal(), nullptr);
}

TEST(ListeTransactionnelle, ClearDansUnNiveauInterneValideRollbackExterne) {
  TListe_Transactionnelle l;
  for (uint32_t v : {1u, 2u, 3u}) l.Append(v);
  l.InitTrans();
  l.Append(4);
  l.MovePos(3, 0);
  l.InitTrans();
  l.Clear();
  l.Append(50);
  l.Commit();
  // The backup made by the inner Clear now belongs to the outer level. Its rollback has to bring
  // back the four items cleared and also undo the move and the append of 4 made before.
  EXPECT_EQ(l.Journal()->NbBackups(), 1);
  l.Append(60);
  l.Rollback();
  EXPECT_EQ(V(l), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(l.Journal(), nullptr);
}

TEST(ListeTransactionnelle, DeuxClearDansUnNiveauGardentLaPremiereSauvegarde) {
  TListe_Transactionnelle l;
  for (uint32_t v : {1u, 2u, 3u}) l.Append(v);
  l.InitTrans();
  l.Clear();
  l.Append(5);
  l.Clear();
  l.Append(6);
  // The first backup already holds 1, 2, 3, the state this level must return to, so the second
  // Clear adds none.
  EXPECT_EQ(l.Journal()->NbBackups(), 1);
  l.Rollback();
  EXPECT_EQ(V(l), (std::vector<uint32_t>{1, 2, 3}));
}

TEST(ListeTransactionnelle, SauvegardeInterneValideeDansUnNiveauQuiEnADejaUne) {
  TListe_Transactionnelle l;
  for (uint32_t v : {1u, 2u, 3u}) l.Append(v);
  l.InitTrans();
  l.Clear();
  l.Append(4);
  l.InitTrans();
  EXPECT_EQ(l.Journal()->NbBackups(), 1);
  l.Clear();
  EXPECT_EQ(l.Journal()->NbBackups(), 2);
  l.Append(5);
  l.Commit();
  // The outer backup is the older one and is kept; the inner one, taken when the list held just 4,
  // is dropped.
  EXPECT_EQ(l.Journal()->NbBackups(), 1);
  EXPECT_EQ(V(l), (std::vector<uint32_t>{5}));
  l.Rollback();
  EXPECT_EQ(V(l), (std::vector<uint32_t>{1, 2, 3}));
}

TEST(ListeTransactionnelle, TroisNiveauxImbriques) {
  TListe_Transactionnelle l;
  l.Append(1);
  l.InitTrans();
  l.Append(2);
  l.InitTrans();
  l.Append(3);
  l.InitTrans();
  l.Delete(0);
  l.Commit();
  EXPECT_EQ(V(l), (std::vector<uint32_t>{2, 3}));
  // Undoes the second level along with the Delete committed into it by the third: 1 comes back and
  // 3 goes.
  l.Rollback();
  EXPECT_EQ(V(l), (std::vector<uint32_t>{1, 2}));
  l.Commit();
  EXPECT_EQ(V(l), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(l.NbTransactions(), 0);
}

TEST(ListeTransactionnelle, AssignEtIsEqual) {
  TListe_Transactionnelle l;
  const uint32_t v[] = {4, 4, 1};
  l.Assign(v, 2);
  EXPECT_TRUE(l.IsEqual(v, 2));
  EXPECT_FALSE(l.IsEqual(v, 1));
  EXPECT_GE(l.Capacity(), 3);
  // Grow can also shrink: asked for 1, it keeps just the first of the three items.
  l.Grow(1);
  EXPECT_EQ(V(l), (std::vector<uint32_t>{4}));
}

TEST(ListesValeurs, CroissanceLectureNegativeEtIterateur) {
  TypeListeCardinal l;
  for (uint32_t i = 1; i <= 9; ++i) l.Ajouter(i);
  EXPECT_EQ(l.Capacite(), 12);
  EXPECT_EQ(l[-1], 9u);
  EXPECT_EQ(l[0], 1u);
  // Negative indexes count from the end, so with nine items the valid range is -9 to 8.
  EXPECT_THROW((void)l[9], ERangeError);
  EXPECT_THROW((void)l[-10], ERangeError);

  auto it = l.Iterateur();
  // The iterator was made with nine items and stops there; the tenth is not visited, and the sum
  // stays 45.
  l.Ajouter(10);
  uint32_t somme = 0;
  int n = 0;
  while (it.Valide()) {
    somme += it.Suivant();
    ++n;
  }
  EXPECT_EQ(n, 9);
  EXPECT_EQ(somme, 45u);

  TypeListeCardinal copie = l;
  copie.Ajouter(11);
  EXPECT_EQ(l.Count(), 10);
  EXPECT_EQ(copie.Count(), 11);
  l.Vider();
  EXPECT_EQ(l.Count(), 0);
  EXPECT_EQ(copie[9], 10u);
}

TEST(ListesValeurs, RetirerEtAffecter) {
  int a = 0, b = 0;
  TypeListeObjet<int> l;
  l.AjouterTableau({&a, &b, &a, &a});
  // Both integers are 0, yet &b stays: removal compares the pointers, not what they point to.
  EXPECT_EQ(l.Retirer(&a), 3);
  EXPECT_EQ(l.Count(), 1);
  EXPECT_EQ(l[0], &b);

  TypeListeString s;
  s.Ajouter(QStringLiteral("x"));
  s.Affecter({QStringLiteral("a"), QStringLiteral("b")});
  EXPECT_EQ(s.Elements(), (QList<QString>{QStringLiteral("a"), QStringLiteral("b")}));
  s.Liberer();
  EXPECT_EQ(s.Capacite(), 0);
}
