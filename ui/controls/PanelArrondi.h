#pragma once
// The rounded panel: a plain panel (Arial 8, the parent's background) whose outline is rounded
// by its TKrCustomArrondi in window-outline mode, with a one-pixel border when Bordure is on.
// The base of title bands, skinned rounded panels and the skinned list.

#include <QWidget>

#include "ui/controls/Arrondi.h"

class TKrCustomPanelArrondi : public QWidget, public TArrondissableDelegue {
 public:
  explicit TKrCustomPanelArrondi(QWidget* AParent = nullptr);

  // The region last applied (the widget's mask).
  [[nodiscard]] const QRegion& Region() const { return FRegion; }

 protected:
  // Applies the outline (computing it first when due, so that nothing is painted outside it),
  // paints the content clipped to it, then frames it.
  void paintEvent(QPaintEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;
  // The panel's content; nothing here (the parent's background shows through).
  virtual void PeindreContenu(QPainter& APainter);

 private:
  QRegion FRegion;
};

// The rounded panel with its background colour (the parent's until one is given) and its
// outline settings published.
class TKrPanelArrondi : public TKrCustomPanelArrondi {
 public:
  using TKrCustomPanelArrondi::TKrCustomPanelArrondi;

  // Fills the panel with that colour; a system colour follows the palette.
  void SetColor(TColor AColor);
  [[nodiscard]] TColor Color() const { return FColor; }
  [[nodiscard]] bool ParentColor() const { return FParentColor; }

 protected:
  void PeindreContenu(QPainter& APainter) override;

 private:
  TColor FColor = clBtnFace;
  bool FParentColor = true;
};
