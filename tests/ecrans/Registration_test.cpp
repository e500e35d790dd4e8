#include <gtest/gtest.h>

#include "ecrans/FabriqueFenetresEcrans.h"
#include "ecrans/Registration.h"

TEST(EnregistrementEcrans, InstalleLaFabriqueDesEcransPuisSeRetire) {
  EnregistrerEcrans();
  EXPECT_NE(dynamic_cast<TFabriqueFenetresEcrans*>(&FabriqueFenetresRelais()), nullptr);
  DefinirFabriqueFenetresRelais(nullptr);
  EXPECT_EQ(dynamic_cast<TFabriqueFenetresEcrans*>(&FabriqueFenetresRelais()), nullptr);
}
