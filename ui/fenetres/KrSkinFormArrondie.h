#pragma once
// The skinned rounded form: the base of the program's own windows. Skin data gives it its
// colours (the lightest inside, the dark one for its border) and its dialog title band, which is
// dark while the window is active. The title band's settings are reached through the form; each
// change asks for one re-layout.

#include "ui/fenetres/KrFormArrondie.h"
#include "ui/fenetres/KrSkinPanelTitre.h"
#include "ui/skin/Skinnable.h"

class TKrSkinFormArrondie : public TKrCustomFormArrondie, public TSkinnableDelegue {
 public:
  explicit TKrSkinFormArrondie(QWidget* AOwner = nullptr);

  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t _AddRef() override { return 1; }
  int32_t _Release() override { return 1; }

  [[nodiscard]] TKrSkinPanelTitreDlg* BandeDlg() const;

  [[nodiscard]] QString Caption() const;
  void SetCaption(const QString& ACaption);
  [[nodiscard]] bool Aide() const;
  void SetAide(bool v);
  [[nodiscard]] bool Configuration() const;
  void SetConfiguration(bool v);
  [[nodiscard]] bool Maximiser() const;
  void SetMaximiser(bool v);
  [[nodiscard]] bool Fermer() const;
  void SetFermer(bool v);
  void SetImage(const TGraphic* AImage);
  // True: a double click on the band runs the maximise reaction; false: it does nothing.
  [[nodiscard]] bool DblClickTitreMaximiser() const;
  void SetDblClickTitreMaximiser(bool v);

  // Fired after the form took its colours from skin data.
  TEventInitSkinData OnPostInitSkinData;

 protected:
  void InitialiserFormeArrondie() override;
  TKrCustomPanelTitre* CreerBarreDeTitre() override;
  bool event(QEvent* AEvent) override;
  void paintEvent(QPaintEvent* AEvent) override;

 private:
  void SkinRecue(TKrbsSkinData* ASkinData);
};
