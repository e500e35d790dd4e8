// What the connection state machine asks of the password dialog's window besides asking for
// it: hidden with the connection screens and once logged in, greyed while the login runs
// (interactively only), freed at the end.
#include <gtest/gtest.h>

#include <vector>

#include "bases/administration/VerificationMDP.h"
#include "relay/MessagesRelais.h"
#include "relay/PersonnalisationRelais.h"

namespace {

std::vector<TypeEtatVerificationMDP> Etats;
void Noter(TypeEtatVerificationMDP etat) { Etats.push_back(etat); }

class EtatsDialogueMotDePasse : public ::testing::Test {
 protected:
  void SetUp() override {
    Etats.clear();
    FAvant = CrochetEtatVerificationMDP;
    CrochetEtatVerificationMDP = &Noter;
  }
  void TearDown() override {
    CrochetEtatVerificationMDP = FAvant;
    DefinirDetectionServiceRelais(nullptr);
  }
  void Etape(int etat) {
    Machine->SetEtat(etat);
    bool termine = true;
    Machine->Avancer(termine);
  }
  IPtr<TPersonnalisationRelaisVel> Machine{Creer<TPersonnalisationRelaisVel>()};

 private:
  TypeEtatDialogueVerificationMDP FAvant = nullptr;
};

using E = TypeEtatVerificationMDP;

TEST_F(EtatsDialogueMotDePasse, ParEtat) {
  DefinirDetectionServiceRelais([] { return false; });
  Etape(0);
  EXPECT_EQ(Etats, (std::vector<E>{E::Masque})) << "the connection screens";
  Etats.clear();
  Etape(7);
  ASSERT_FALSE(Etats.empty());
  EXPECT_EQ(Etats.front(), E::Grise) << "shown greyed while the login runs";
  Etats.clear();
  Etape(9);
  EXPECT_EQ(Etats, (std::vector<E>{E::Masque}));
  Etats.clear();
  Etape(10);
  EXPECT_EQ(Etats, (std::vector<E>{E::Masque}));
  Etats.clear();
  Machine->LibererDialogueMotDePasse();
  EXPECT_EQ(Etats, (std::vector<E>{E::Libere}));
}

TEST_F(EtatsDialogueMotDePasse, CommeServiceJamaisGrise) {
  DefinirDetectionServiceRelais([] { return true; });
  Etape(7);
  for (E e : Etats) EXPECT_NE(e, E::Grise);
}

}  // namespace
