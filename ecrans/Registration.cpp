#include "ecrans/Registration.h"

#include <memory>

#include "ecrans/FabriqueFenetresEcrans.h"
#include "relay/ParametresClient.h"
#include "relay/PersonnalisationRelais.h"

void EnregistrerEcrans() {
  DefinirFabriqueFenetresRelais(std::make_unique<TFabriqueFenetresEcrans>());
  CrochetChargerParametresClient = &ChargerParametresClient;
  CrochetSauverParametresClient = &SauverParametresClient;
}
