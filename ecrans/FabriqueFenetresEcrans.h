#pragma once
// The window factory of the relay with screens. Each window not built yet comes from the
// headless factory it derives from.

#include "relay/FenetresRelais.h"

class TFabriqueFenetresEcrans : public TFabriqueFenetresSansEcran {};
