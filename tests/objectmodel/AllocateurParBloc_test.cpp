/*
 * Checks that a block allocator hands out distinct slots from growing blocks and reuses freed
 * ones, and that the object allocator built on such slots ends just the objects still alive, which
 * GVivants counts through their constructor and destructor.
 */
#include "objectmodel/values/AllocateurParBloc.h"

#include <gtest/gtest.h>

#include <QString>
#include <set>

TEST(AllocateurParBloc, BlocsCroissentDeMoitieEtLeDernierLibereRevientLePremier) {
  TAllocateurParBloc a(16, 10);
  EXPECT_EQ(a.NbElementsProchaineAlloc(), 10);
  std::set<void*> vus;
  for (int i = 0; i < 10; ++i) vus.insert(a.Allouer());
  // The next block has n + n/2 + 1 elements: 10 gives 16, then 25, then 38. The size moves on when
  // a block is opened, here at the 1st, 11th and 27th allocation.
  EXPECT_EQ(a.NbElementsProchaineAlloc(), 16);
  vus.insert(a.Allouer());
  EXPECT_EQ(a.NbElementsProchaineAlloc(), 25);
  for (int i = 0; i < 15; ++i) vus.insert(a.Allouer());
  EXPECT_EQ(a.NbElementsProchaineAlloc(), 25);
  vus.insert(a.Allouer());
  EXPECT_EQ(a.NbElementsProchaineAlloc(), 38);
  EXPECT_EQ(vus.size(), 27u);
  EXPECT_EQ(a.Count(), 27);

  void* e1 = *vus.begin();
  void* e2 = *vus.rbegin();
  a.Liberer(e1);
  a.Liberer(e2);
  EXPECT_EQ(a.Count(), 25);
  // Freed slots come back last in, first out: e2 was freed after e1.
  EXPECT_EQ(a.Allouer(), e2);
  EXPECT_EQ(a.Allouer(), e1);

  a.Clear();
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(a.NbElementsProchaineAlloc(), 10);
  (void)a.Allouer();
  EXPECT_EQ(a.NbElementsProchaineAlloc(), 16);
}

TEST(AllocateurParBloc, ReserverOctetsRendLaTailleAvant) {
  TAllocateurParBloc a(24, 4);
  // The answer is the old size, 24, where the 8 added bytes begin; elements now take 32.
  EXPECT_EQ(a.ReserverOctets(8), 24);
  EXPECT_EQ(a.TailleElement(), 32);
}

namespace {
int GVivants = 0;
struct TObjetCompte {
  QString Texte = QStringLiteral("x");
  TObjetCompte() { ++GVivants; }
  ~TObjetCompte() { --GVivants; }
};
}  // namespace

TEST(AllocateurRawObjects, DetruitSeulementLesObjetsVivants) {
  GVivants = 0;
  {
    TAllocateurRawObjects a(TDescriptionObjet::De<TObjetCompte>(), 3);
    std::vector<void*> objets;
    for (int i = 0; i < 8; ++i) objets.push_back(a.AllouerObjet());
    EXPECT_EQ(GVivants, 8);
    a.DetruireObjet(objets[1]);
    a.DetruireObjet(objets[6]);
    EXPECT_EQ(GVivants, 6);
    EXPECT_EQ(a.Count(), 6);
    a.DetruireTousLesObjets();
    EXPECT_EQ(GVivants, 0);
    EXPECT_EQ(a.Count(), 0);
    // Reuse after the pass, then destruction of the allocator ends what lives.
    for (int i = 0; i < 4; ++i) (void)a.AllouerObjet();
    EXPECT_EQ(GVivants, 4);
  }
  EXPECT_EQ(GVivants, 0);
}
