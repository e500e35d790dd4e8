/*
 * Checks that one call to EnregistrerEcrans puts the screens' window factory and five routines
 * into the relay's global hooks, then undoes it. The hooks outlive the test, so the order matters:
 * save, register, compare, restore.
 */
#include <gtest/gtest.h>

#include "bases/administration/DemandeConnexion.h"
#include "bases/administration/VerificationMDP.h"
#include "ecrans/DlgVerificationMDP.h"
#include "ecrans/FabriqueFenetresEcrans.h"
#include "ecrans/PasswordDlgSkinee.h"
#include "ecrans/Registration.h"
#include "relay/ParametresClient.h"
#include "relay/PersonnalisationRelais.h"

TEST(EnregistrementEcrans, InstalleLaFabriqueEtLesRoutinesDesEcransPuisSeRetire) {
  const TypeDemanderConnexion avantConnexion = CrochetDemanderConnexion;
  const TypeDemanderVerificationMDP avantVerification = CrochetDemanderVerificationMDP;
  const TypeEtatDialogueVerificationMDP avantEtat = CrochetEtatVerificationMDP;
  EnregistrerEcrans();
  EXPECT_NE(dynamic_cast<TFabriqueFenetresEcrans*>(&FabriqueFenetresRelais()), nullptr);
  EXPECT_EQ(CrochetChargerParametresClient, &ChargerParametresClient);
  EXPECT_EQ(CrochetSauverParametresClient, &SauverParametresClient);
  EXPECT_EQ(CrochetDemanderConnexion, &DemanderConnexionEcran);
  EXPECT_EQ(CrochetDemanderVerificationMDP, &DemanderVerificationMDPEcran);
  EXPECT_EQ(CrochetEtatVerificationMDP, &EtatVerificationMDPEcran);
  // Undone by hand: the two parameter hooks go back to null, the three others to the values saved
  // before registration.
  DefinirFabriqueFenetresRelais(nullptr);
  CrochetChargerParametresClient = nullptr;
  CrochetSauverParametresClient = nullptr;
  CrochetDemanderConnexion = avantConnexion;
  CrochetDemanderVerificationMDP = avantVerification;
  CrochetEtatVerificationMDP = avantEtat;
  // With the factory set to null the call still gives an object, now of another type.
  EXPECT_EQ(dynamic_cast<TFabriqueFenetresEcrans*>(&FabriqueFenetresRelais()), nullptr);
}
