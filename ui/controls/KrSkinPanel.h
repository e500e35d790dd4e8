#pragma once
// Skinned containers: the screens' page frame, the plain panel (skin colours, resize and paint
// events, optional relay of its enabled state to its children) and the rounded panel, each taking
// the lightest colour of the skin data of the window it sits in.

#include <QPainter>
#include <functional>

#include "ui/controls/KrFrame.h"
#include "ui/controls/KrTransmetteurActivation.h"
#include "ui/controls/PanelArrondi.h"
#include "ui/skin/Skinnable.h"

using TFrameEvent = std::function<void()>;

// The base of the screens' pages. Its name is cleared (several frames of one class live side by
// side); given skin data (or finding it up its parents) it takes the scheme's lightest colour,
// then OnPostInitSkinData fires.
class TKrSkinFrame : public TKrFrame, public TSkinnableDelegue {
 public:
  explicit TKrSkinFrame(QWidget* AOwner = nullptr, TKrbsSkinData* ASkinData = nullptr);
  ~TKrSkinFrame() override;

  TFrameEvent OnDestroy;
  TFrameEvent OnShowingChanged;
  TEventInitSkinData OnPostInitSkinData;

  [[nodiscard]] TColor Color() const { return FColor; }

 protected:
  void showEvent(QShowEvent* AEvent) override;
  void hideEvent(QHideEvent* AEvent) override;
  void paintEvent(QPaintEvent* AEvent) override;
  bool event(QEvent* AEvent) override;

 private:
  void SkinRecue(TKrbsSkinData* ASkinData);
  TColor FColor = clBtnFace;
};

class TKrCustomSkinPanel : public QWidget, public TSkinnableDelegue, public ITransmetteurActivable {
 public:
  using TPaintEvent = std::function<void(TKrCustomSkinPanel* ASender, QPainter& ACanvas)>;
  using TResizeEvent = std::function<void(TKrCustomSkinPanel* ASender)>;

  explicit TKrCustomSkinPanel(QWidget* AParent = nullptr);

  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t _AddRef() override { return 1; }
  int32_t _Release() override { return 1; }

  // The panel's own enabled state. With GestionActivation the widget and its descendants follow
  // (through the relay); without, the flag alone changes and the children keep their state.
  [[nodiscard]] bool Enabled() const { return FEnabled; }
  void SetEnabled(bool AEnabled);
  [[nodiscard]] bool GestionActivation() const { return FGestionActivation; }
  void SetGestionActivation(bool v) { FGestionActivation = v; }

  TNotifyEvent GetSurActivation() override { return FTransmetteur.GetSurActivationB(); }
  void SetSurActivation(TNotifyEvent e) override { FTransmetteur.SetSurActivationB(std::move(e)); }
  void MAJActivationDesDescandants(bool AActivation) override { FTransmetteur.MAJActivationDesDescandants(AActivation); }
  void SetActivation(bool AActivation) override { SetEnabled(AActivation); }

  [[nodiscard]] TColor Color() const { return FColor; }
  void SetColor(TColor AColor);

  TEventInitSkinData OnPostInitSkinData;
  TPaintEvent OnPaint;
  TResizeEvent OnPreResize;
  TResizeEvent OnPostResize;

 protected:
  // Skin data arrived: the scheme's lightest colour, then OnPostInitSkinData.
  virtual void InitSkinData(TKrbsSkinData* ASkinData);
  virtual void PreResize();
  virtual void PostResize();
  void paintEvent(QPaintEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;
  bool event(QEvent* AEvent) override;

 private:
  TKrTransmetteurActivation FTransmetteur;
  bool FEnabled = true;
  bool FGestionActivation = false;
  TColor FColor = clBtnFace;
};

class TKrSkinPanel : public TKrCustomSkinPanel {
 public:
  using TKrCustomSkinPanel::TKrCustomSkinPanel;
};

// The rounded panel in the skin's colours: the lightest colour inside, the dark colour for its
// border (enabled and disabled).
class TKrSkinPanelArrondi : public TKrPanelArrondi, public TSkinnableDelegue {
 public:
  explicit TKrSkinPanelArrondi(QWidget* AParent = nullptr);
  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t _AddRef() override { return 1; }
  int32_t _Release() override { return 1; }

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
};

// Placement helpers of the screens.
// AControl's left := AOffset + the right edge of ALibelle (when given).
void PlacerApresLibelle(QWidget* AControl, const QWidget* ALibelle, int AOffset);
// ABouton's left := (AAutre's left, or the parent's client width when none) - its width - AEcart.
void PlacerAGaucheDe(QWidget* ABouton, const QWidget* AAutre, int AEcart);
