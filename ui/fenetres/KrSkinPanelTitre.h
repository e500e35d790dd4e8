#pragma once
// Skinned title bands: button pictures from the skin data's registered pictures, colours and
// fonts from its scheme and font slots. TKrSkinPanelTitre is a main (slot 3) or secondary
// (slot 5) band; TKrSkinPanelTitreDlg is the band of dialog boxes and rounded forms, dark while
// its window is active (slot 3) and lighter otherwise (slot 6).

#include "ui/fenetres/KrPanelTitre.h"
#include "ui/skin/Skinnable.h"

// AActuelle with the slot's name (only when it differs), size and style.
[[nodiscard]] QFont PoliceDepuisSkin(const QFont& AActuelle, const TPolice& APolice);

class TKrSkinCustomPanelTitre : public TKrCustomPanelTitre, public TSkinnableDelegue {
 public:
  explicit TKrSkinCustomPanelTitre(QWidget* AParent = nullptr);

  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t _AddRef() override { return 1; }
  int32_t _Release() override { return 1; }

  // The pictures of help, close, configuration, full screen, contact, photo, pin and assistant.
  virtual void AppliquerSkin(TKrbsSkinData* ASkinData);

 protected:
  // The skin data's registered picture of the button's name, when the skin link is initialised.
  void ChargerImageBouton(TBoutonTitre ABouton) override;
  void paintEvent(QPaintEvent* AEvent) override;
  // The band's font and text colour from that slot (the name only when it differs).
  void AppliquerPolice(const TPolice& APolice, bool ACouleur);
};

enum EnumTypeTitre { TT_Principal, TT_Secondaire };

class TKrSkinPanelTitre : public TKrSkinCustomPanelTitre {
 public:
  explicit TKrSkinPanelTitre(QWidget* AParent = nullptr);

  [[nodiscard]] EnumTypeTitre TypeTitre() const { return FTypeTitre; }
  void SetTypeTitre(EnumTypeTitre ATypeTitre);

  void AppliquerSkin(TKrbsSkinData* ASkinData) override;

 private:
  EnumTypeTitre FTypeTitre = TT_Principal;
};

class TKrSkinPanelTitreDlg : public TKrSkinCustomPanelTitre {
 public:
  explicit TKrSkinPanelTitreDlg(QWidget* AParent = nullptr);

  [[nodiscard]] bool Active() const { return FActive; }
  void SetActive(bool AActive);

  void AppliquerSkin(TKrbsSkinData* ASkinData) override;

 private:
  bool FActive = true;
};
