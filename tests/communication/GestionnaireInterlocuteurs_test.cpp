/*
 * Checks that a manager finds one interlocutor under each of its idents, lets go of it when
 * emptied, and raises on an ident already taken. The test interlocutor counts its destructions
 * through a pointer to a local of the test, which makes the manager's ownership visible.
 */
#include "communication/endpoints/GestionnaireInterlocuteurs.h"

#include <gtest/gtest.h>

#include "foundation/kernel/KrExceptions.h"

namespace {

class TInterlocuteurTest : public TObjetInterfacable, public virtual IInterlocuteur {
 public:
  TInterlocuteurTest(int32_t id, int* detruits) : FId(id), FDetruits(detruits) {}
  ~TInterlocuteurTest() override { ++*FDetruits; }
  KR_INTERFACES(TObjetInterfacable, IInterlocuteur)
  int32_t GetIdentifiant() override { return FId; }

 private:
  int32_t FId;
  int* FDetruits;
};

TEST(GestionnaireInterlocuteurs, OneInterlocutorUnderSeveralIdsUntilEmptied) {
  int detruits = 0;
  IPtr<IGestionnaireInterlocuteurs> g(Creer<TGestionnaireInterlocuteurs>());
  g->EnregistrerInterlocuteur({2, 8}, IPtr<IInterlocuteur>(Creer<TInterlocuteurTest>(2, &detruits)));
  IPtr<IInterlocuteur> trouve;
  ASSERT_TRUE(g->ChercherInterlocuteur(2, trouve));
  EXPECT_EQ(trouve->GetIdentifiant(), 2);
  EXPECT_TRUE(g->ChercherInterlocuteur(8, trouve));
  // Gives up the test's own reference; otherwise the object would survive the emptying and the
  // count would stay at 0.
  trouve.reset();
  EXPECT_FALSE(g->ChercherInterlocuteur(3, trouve));
  EXPECT_FALSE(trouve);

  g->ViderInterlocuteurs();
  EXPECT_FALSE(g->ChercherInterlocuteur(2, trouve));
  EXPECT_FALSE(g->ChercherInterlocuteur(8, trouve));
  EXPECT_EQ(detruits, 1) << "the manager held the last reference";
}

TEST(GestionnaireInterlocuteurs, DuplicateIdRaisesAndKeepsTheEarlierIds) {
  int detruits = 0;
  IPtr<IGestionnaireInterlocuteurs> g(Creer<TGestionnaireInterlocuteurs>());
  g->EnregistrerInterlocuteur({5}, IPtr<IInterlocuteur>(Creer<TInterlocuteurTest>(5, &detruits)));
  // Idents are entered one by one without undoing: 3 is already registered when 5 raises, so 3
  // finds the new interlocutor while 5 still finds the first.
  EXPECT_THROW(
      g->EnregistrerInterlocuteur({3, 5}, IPtr<IInterlocuteur>(Creer<TInterlocuteurTest>(3, &detruits))),
      EListError);
  IPtr<IInterlocuteur> trouve;
  ASSERT_TRUE(g->ChercherInterlocuteur(3, trouve));
  EXPECT_EQ(trouve->GetIdentifiant(), 3);
  ASSERT_TRUE(g->ChercherInterlocuteur(5, trouve));
  EXPECT_EQ(trouve->GetIdentifiant(), 5);
}

}  // namespace
