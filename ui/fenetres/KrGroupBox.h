#pragma once
// Group boxes: a caption over a thin rounded frame whose top line runs through the caption's
// middle, children laid out in the contents rectangle below it (BorderWidth on every side, and
// the caption's height more at the top), and the enabled state passed on to the children
// (GestionActivation). The check-box variant puts a real check box in the band instead of the
// caption. The skinned forms take colours and fonts from the skin data.

#include <QWidget>

#include "ui/controls/Arrondi.h"
#include "ui/controls/KrCheckBox.h"
#include "ui/controls/KrTransmetteurActivation.h"
#include "ui/skin/Skinnable.h"

class TKrCustomGroupBox : public QWidget, public TArrondissableDelegue, public ITransmetteurActivable {
 public:
  explicit TKrCustomGroupBox(QWidget* AParent = nullptr);

  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t _AddRef() override { return 1; }
  int32_t _Release() override { return 1; }
  TNotifyEvent GetSurActivation() override { return FTransmetteur.GetSurActivationB(); }
  void SetSurActivation(TNotifyEvent e) override { FTransmetteur.SetSurActivationB(std::move(e)); }
  void MAJActivationDesDescandants(bool AActivation) override { FTransmetteur.MAJActivationDesDescandants(AActivation); }
  void SetActivation(bool AActivation) override { SetEnabled(AActivation); }

  // The box's own enabled state. With GestionActivation the widget and its descendants follow;
  // without, only the flag (and the caption's colour) changes and the children keep theirs.
  [[nodiscard]] bool Enabled() const { return FEnabled; }
  void SetEnabled(bool AEnabled);
  [[nodiscard]] bool GestionActivation() const { return FGestionActivation; }
  void SetGestionActivation(bool v) { FGestionActivation = v; }

  [[nodiscard]] int BorderWidth() const { return FBorderWidth; }
  // At least the outline's border width + 0.3 × its radius (rounded half to even).
  void SetBorderWidth(int ABorderWidth);
  [[nodiscard]] virtual QString Caption() const { return FCaption; }
  // Plain text.
  virtual void SetCaption(const QString& ACaption);
  // The background: the parent's until set.
  [[nodiscard]] TColor Color() const;
  void SetColor(TColor AColor);
  [[nodiscard]] TColor CouleurLibelleInactif() const { return FCouleurLibelleInactif; }

  // The caption band's height: the height of "W" in the box's font.
  [[nodiscard]] virtual int HauteurTitre() const;

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;
  void changeEvent(QEvent* AEvent) override;
  // Lays the contents rectangle out again.
  virtual void Disposer();

 private:
  TKrTransmetteurActivation FTransmetteur;
  bool FEnabled = true;
  bool FGestionActivation = true;
  int FBorderWidth = 10;
  QString FCaption;
  TColor FCouleurLibelleInactif;
  QRegion FRegionCadre;
};

class TKrSkinGroupBox : public TKrCustomGroupBox, public TSkinnableDelegue {
 public:
  static constexpr int KPolice = 4;
  explicit TKrSkinGroupBox(QWidget* AParent = nullptr);
  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t _AddRef() override { return 1; }
  int32_t _Release() override { return 1; }

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
  bool event(QEvent* AEvent) override;
};

class TKrCustomCheckBoxGroupBox : public TKrCustomGroupBox {
 public:
  explicit TKrCustomCheckBoxGroupBox(QWidget* AParent = nullptr);

  [[nodiscard]] TKrCustomCheckBox* CaseTitre() const { return FCase; }
  [[nodiscard]] QString Caption() const override { return FCase->Caption(); }
  void SetCaption(const QString& ACaption) override;
  [[nodiscard]] bool CBChecked() const { return FCase->Checked(); }
  void SetCBChecked(bool v);
  [[nodiscard]] TCheckBoxState CBState() const { return FCase->State(); }
  void SetCBState(TCheckBoxState v);
  [[nodiscard]] bool CBAllowGrayed() const { return FCase->AllowGrayed(); }
  void SetCBAllowGrayed(bool v) { FCase->SetAllowGrayed(v); }
  // The check box's OnClick.
  void SetOnCBClick(TNotifyEvent e) { FCase->OnClick = std::move(e); }

  // The taller of "W" and the check box's 11 pixels.
  [[nodiscard]] int HauteurTitre() const override;

 protected:
  void Disposer() override;
  void changeEvent(QEvent* AEvent) override;
  bool eventFilter(QObject* AObjet, QEvent* AEvent) override;

 private:
  TKrCustomCheckBox* FCase;
};

class TKrSkinCheckBoxGroupBox : public TKrCustomCheckBoxGroupBox, public TSkinnableDelegue {
 public:
  static constexpr int KPolice = 1;
  explicit TKrSkinCheckBoxGroupBox(QWidget* AParent = nullptr);
  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t _AddRef() override { return 1; }
  int32_t _Release() override { return 1; }

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
};
