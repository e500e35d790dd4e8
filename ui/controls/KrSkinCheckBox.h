#pragma once
// Check boxes and radio buttons in the colours and fonts of their skin data: the background in
// the scheme's lightest colour (unless it follows the parent's), the mark in its dark colour, the
// pressed box in its first medium colour (check boxes), the caption in font slot 1 (check boxes)
// or 0 (radio buttons) while the skin font is used.

#include "ui/controls/KrCheckBox.h"
#include "ui/skin/Skinnable.h"

class TKrSkinCheckBox : public TKrCustomCheckBox, public TSkinnableDelegue {
 public:
  static constexpr int KPolice = 1;
  explicit TKrSkinCheckBox(QWidget* AParent = nullptr);

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
};

class TKrSkinRadioButton : public TKrCustomRadioButton, public TSkinnableDelegue {
 public:
  static constexpr int KPolice = 0;
  explicit TKrSkinRadioButton(QWidget* AParent = nullptr);

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
};

// Takes the skin's font of that slot: name, size, colour and style, each where it differs.
void PrendrePoliceSkin(QWidget& AControle, TKrbsSkinData& ASkinData, int ASlot, TColor& ACouleurTexte);
