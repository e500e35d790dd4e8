#pragma once
// Skinned wrapper controls: scroll bar, gauge, panel, panel edit and slider. Each paints the areas
// of its skin object; without one it paints as the plain Qt widget (or a flat default).

#include <QImage>
#include <QScrollBar>
#include <QSlider>
#include <QWidget>

#include "foundation/kernel/Interfaces.h"
#include "ui/controls/KrbsSkinControle.h"

// Where an in-place editor is placed over a control.
class IControleFacadeEdition : public virtual IInterface {
 public:
  KR_INTERFACE("{331FC059-5A73-43ED-A37E-DB928F064646}");
  virtual void ZoneEdition(QRect& ARect) = 0;
};

// The scroll bar, painted from "vscrollbar" / "hscrollbar": arrows, track and thumb; disabled,
// only the disabled track over the whole bar.
class TKrbsSkinScrollBar : public TKrbsSkinControle<QScrollBar> {
 public:
  explicit TKrbsSkinScrollBar(Qt::Orientation AOrientation, QWidget* AParent = nullptr);

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
};

// A progress gauge painted from "gauge": its background area, and its bar area over the part
// reached, shown in KrCouleur (the bar picture is recoloured from its dominant colour).
class TKrbsSkinGauge : public TKrbsSkinControle<QWidget> {
 public:
  static constexpr TColor KCouleurParDefaut = 0x33FF33;

  explicit TKrbsSkinGauge(QWidget* AParent = nullptr);

  [[nodiscard]] int MinValue() const { return FMin; }
  [[nodiscard]] int MaxValue() const { return FMax; }
  [[nodiscard]] int Value() const { return FValue; }
  void SetMinMax(int AMin, int AMax);
  void SetValue(int AValue);

  [[nodiscard]] TColor KrCouleur() const { return FKrCouleur; }
  // Nothing when equal; otherwise the bar picture (when there is one) is recoloured from the old
  // colour to the new one.
  void SetKrCouleur(TColor ACouleur);
  // The gauge's own copy of the bar picture (null before the skin object was read).
  [[nodiscard]] const TBitmap* ImageBarre() const { return FBarre.Empty() ? nullptr : &FBarre; }
  // The dominant colour measured in the bar picture when the skin object was read.
  [[nodiscard]] TColor CouleurDominanteBarre() const { return FDominante; }
  [[nodiscard]] QSize sizeHint() const override { return {150, 17}; }

 protected:
  void paintEvent(QPaintEvent* AEvent) override;

 private:
  // After a change of skin: copies the bar picture and recolours it from its dominant colour.
  void LireObjetSkin(TKrbsSkinData* ASkinData);

  int FMin = 0;
  int FMax = 100;
  int FValue = 0;
  TColor FKrCouleur = KCouleurParDefaut;
  TBitmap FBarre;
  TColor FDominante = clBlack;
  TKrbsSkinData* FSkinLu = nullptr;
};

// A panel painted from "panel" with its caption centred.
class TKrbsSkinPanel : public TKrbsSkinControle<QWidget> {
 public:
  explicit TKrbsSkinPanel(QWidget* AParent = nullptr) : TKrbsSkinPanel(QStringLiteral("panel"), AParent) {}

  [[nodiscard]] QString Caption() const { return FCaption; }
  void SetCaption(const QString& ACaption);
  [[nodiscard]] QSize sizeHint() const override { return {150, 17}; }

 protected:
  TKrbsSkinPanel(const QString& ANomObjet, QWidget* AParent);
  void paintEvent(QPaintEvent* AEvent) override;

 private:
  QString FCaption;
};

// The panel an in-place editor covers (Arial 8 bold); its editing zone is the client rectangle
// less 2 pixels left and right and 1 top and bottom. It reads as a field: framed, on the field
// colour when enabled; disabled, on the face colour with a lighter frame (a caption that
// still reads at 4.5:1).
class TKrbsSkinPanelEdit : public TKrbsSkinPanel, public IControleFacadeEdition {
 public:
  explicit TKrbsSkinPanelEdit(QWidget* AParent = nullptr);
  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t _AddRef() override { return 1; }
  int32_t _Release() override { return 1; }
  void ZoneEdition(QRect& ARect) override;

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
};

// A horizontal slider painted from "slider": track and thumb over a background in the scheme's
// lightest colour.
class TKrbsSkinSlider : public TKrbsSkinControle<QSlider> {
 public:
  explicit TKrbsSkinSlider(QWidget* AParent = nullptr);
  [[nodiscard]] TColor CouleurFond() const { return FCouleurFond; }

 protected:
  void paintEvent(QPaintEvent* AEvent) override;

 private:
  TColor FCouleurFond = clBtnFace;
};
