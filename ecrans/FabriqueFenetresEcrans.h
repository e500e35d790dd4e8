#pragma once
// The window factory of the relay with screens. A program without widgets (no QApplication)
// or running as a service gets the headless behaviour of the factory it derives from for every
// slot: no window, skin or wait screen is made where nobody can see it.

#include <QApplication>

#include "relay/FenetresRelais.h"

class TFabriqueFenetresEcrans : public TFabriqueFenetresSansEcran {
 public:
  // True when windows can be shown: a QApplication exists and the program is not a service.
  [[nodiscard]] static bool AvecEcrans();

  std::unique_ptr<IEcranPrincipalRelais> CreerEcranPrincipal() override;
  IPtr<IInterface> CreerGestionSkin(const QString& fichierSkin) override;
  IPtr<IInterface> CreerMonsieurFiche() override;
  IPtr<IInterface> CreerGestionCacheImages() override;
  void Patienter(const QString& texte, const std::function<void()>& travail) override;
  IPtr<IProgression> CreerPatience(const QString& texte, uint8_t options) override;
  void TerminerSaisieDynamique() override;
  // The about box (ecrans/FicheAPropos.cpp).
  void AfficherAPropos(int mode) override;
  // The client-connection screen (ecrans/EcranClient.cpp).
  std::unique_ptr<IEcranClient> CreerEcranClient() override;
};

// Whether the login and password dialogs can be shown (AvecEcrans); otherwise they fall back
// to their console forms.
[[nodiscard]] inline bool EcransDisponibles() { return TFabriqueFenetresEcrans::AvecEcrans(); }
