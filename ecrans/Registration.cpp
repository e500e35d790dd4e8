#include "ecrans/Registration.h"

#include <memory>

#include "ecrans/FabriqueFenetresEcrans.h"
#include "ecrans/MajLogiciel.h"

void EnregistrerEcrans() {
  DefinirFabriqueFenetresRelais(std::make_unique<TFabriqueFenetresEcrans>());
  DefinirMajAutoParDefaut(&TMajLogicielSW::MAJAuto);
}
