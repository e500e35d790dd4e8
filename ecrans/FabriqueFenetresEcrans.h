#pragma once
// The window factory of the relay with screens. Each window not built yet comes from the
// headless factory it derives from.

#include "relay/FenetresRelais.h"

class TFabriqueFenetresEcrans : public TFabriqueFenetresSansEcran {
 public:
  // The about box (ecrans/FicheAPropos.cpp).
  void AfficherAPropos(int mode) override;
  // The client-connection screen (ecrans/EcranClient.cpp).
  std::unique_ptr<IEcranClient> CreerEcranClient() override;
};
