#include "ecrans/Registration.h"

#include <memory>

#include "ecrans/FabriqueFenetresEcrans.h"

void EnregistrerEcrans() { DefinirFabriqueFenetresRelais(std::make_unique<TFabriqueFenetresEcrans>()); }
