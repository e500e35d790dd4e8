#pragma once
// The window factory of the relay with screens. Each window not built yet comes from the
// headless factory it derives from.

#include <QApplication>

#include "relay/FenetresRelais.h"

// Whether windows can be made: a widgets application runs. Without one (the relay's core
// application) each window and dialog falls back to its headless or console form.
[[nodiscard]] inline bool EcransDisponibles() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

class TFabriqueFenetresEcrans : public TFabriqueFenetresSansEcran {
 public:
  // The about box (ecrans/FicheAPropos.cpp).
  void AfficherAPropos(int mode) override;
  // The client-connection screen (ecrans/EcranClient.cpp).
  std::unique_ptr<IEcranClient> CreerEcranClient() override;
};
