#include <gtest/gtest.h>

#include "ecrans/FabriqueFenetresEcrans.h"
#include "ecrans/Registration.h"
#include "relay/ParametresClient.h"
#include "relay/PersonnalisationRelais.h"

TEST(EnregistrementEcrans, InstalleLaFabriqueDesEcransPuisSeRetire) {
  EnregistrerEcrans();
  EXPECT_NE(dynamic_cast<TFabriqueFenetresEcrans*>(&FabriqueFenetresRelais()), nullptr);
  EXPECT_EQ(CrochetChargerParametresClient, &ChargerParametresClient);
  EXPECT_EQ(CrochetSauverParametresClient, &SauverParametresClient);
  DefinirFabriqueFenetresRelais(nullptr);
  CrochetChargerParametresClient = nullptr;
  CrochetSauverParametresClient = nullptr;
  EXPECT_EQ(dynamic_cast<TFabriqueFenetresEcrans*>(&FabriqueFenetresRelais()), nullptr);
}
