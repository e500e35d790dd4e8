#pragma once
// The about box: the product picture ("AProposReseau"), the relay's product title with its
// version and a close button, shown modally by AfficherAProposEcran. Main thread only.

#include "ecrans/BoucleModale.h"
#include "foundation/kernel/ResourceStrings.h"
#include "ui/fenetres/KrSkinFormArrondie.h"

class QLabel;
class TKrbsSkinButton;

KR_RESOURCESTRING(FicheAPropos_RS_TitreRelais, "A propos de VELIMAR relais...");
KR_RESOURCESTRING(FicheAPropos_RS_Fermer, "Fermer");

class TFicheAPropos : public TKrSkinFormArrondie {
 public:
  // The mode of the relay's about box.
  static constexpr int KModeRelais = 4;

  // Takes the mode of the last AfficherAProposEcran (the relay's when none).
  explicit TFicheAPropos(QWidget* AOwner = nullptr);

  int ShowModal() { return FBoucle.Executer(*this, 0); }

  [[nodiscard]] QLabel* Image1() const { return FImage1; }
  [[nodiscard]] QWidget* PanelAPropos() const { return FPanelAPropos; }
  [[nodiscard]] QLabel* LabelVersion() const { return FLabelVersion; }
  [[nodiscard]] TKrbsSkinButton* BtnFermer() const { return FBtnFermer; }

  // The mode the next box takes.
  static void DefinirMode(int AMode);

 protected:
  void showEvent(QShowEvent* AEvent) override;
  void closeEvent(QCloseEvent* AEvent) override;

 private:
  QLabel* FImage1;
  QWidget* FPanelAPropos;
  QWidget* FPanelProposVelimar;
  QLabel* FLabelVersion;
  QWidget* FPanelBas;
  TKrbsSkinButton* FBtnFermer;
  TBoucleModale FBoucle;
};

// Creates the box in that mode, shows it modally and frees it.
void AfficherAProposEcran(int AMode);
