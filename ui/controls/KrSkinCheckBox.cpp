/*
 * Carries skin fonts and colours over to controls. Both constructors install a handler that passes
 * the received skin data to ReactionSkin, which sets the colours and calls PrendrePoliceSkin for
 * the font. Each paintEvent first asks for the skin data if needed, so the base class paints with
 * values already in place.
 */
#include "ui/controls/KrSkinCheckBox.h"

void PrendrePoliceSkin(QWidget& AControle, TKrbsSkinData& ASkinData, int ASlot, TColor& ACouleurTexte) {
  const TPolice& police = ASkinData.Police(ASlot);
  QFont f = AControle.font();
  if (f.family() != police.Font.family()) f.setFamily(police.Font.family());
  // A font sized in pixels reports a point size of -1; the control then keeps its own size.
  if (f.pointSizeF() != police.Font.pointSizeF() && police.Font.pointSizeF() > 0) f.setPointSizeF(police.Font.pointSizeF());
  if (f.bold() != police.Font.bold()) f.setBold(police.Font.bold());
  if (f.italic() != police.Font.italic()) f.setItalic(police.Font.italic());
  if (f.underline() != police.Font.underline()) f.setUnderline(police.Font.underline());
  if (f.strikeOut() != police.Font.strikeOut()) f.setStrikeOut(police.Font.strikeOut());
  // Skipping an identical font spares the control a font change event.
  if (f != AControle.font()) AControle.setFont(f);
  ACouleurTexte = police.Couleur;
}

namespace {
// A template because it writes members of two separate control classes; TControle::KPolice picks
// the font slot, 1 or 0.
template <class TControle>
void ReactionSkin(TControle& AControle, TKrbsSkinData* ASkinData, bool ACaseACocher) {
  const TJeuxCouleurs& jeu = ASkinData->SkinJeuxCouleurs();
  if (!AControle.ParentColor()) AControle.SetColor(jeu.CouleurLight);
  AControle.CouleurMarque = jeu.CouleurFoncee;
  if (ACaseACocher) AControle.CouleurEnfoncee = jeu.CouleurMoyen1;
  if (AControle.GetUseSkinFont()) PrendrePoliceSkin(AControle, *ASkinData, TControle::KPolice, AControle.CouleurTexte);
  AControle.update();
}
}  // namespace

TKrSkinCheckBox::TKrSkinCheckBox(QWidget* AParent) : TKrCustomCheckBox(AParent), TSkinnableDelegue(this) {
  SetOnInitialiseSkinData([this](TKrbsSkinData* s) { ReactionSkin(*this, s, true); });
}

void TKrSkinCheckBox::paintEvent(QPaintEvent* AEvent) {
  SkinInformations().InitSiNecessaire();
  TKrCustomCheckBox::paintEvent(AEvent);
}

TKrSkinRadioButton::TKrSkinRadioButton(QWidget* AParent) : TKrCustomRadioButton(AParent), TSkinnableDelegue(this) {
  SetOnInitialiseSkinData([this](TKrbsSkinData* s) { ReactionSkin(*this, s, false); });
}

void TKrSkinRadioButton::paintEvent(QPaintEvent* AEvent) {
  SkinInformations().InitSiNecessaire();
  TKrCustomRadioButton::paintEvent(AEvent);
}
