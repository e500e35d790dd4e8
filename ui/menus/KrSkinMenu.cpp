/*
 * Colours a popup menu from the skin data of the control it opens for, just before the menu
 * appears. Popup and showEvent both go through PrendreCouleursDuControle, so a menu opened with
 * Popup takes its colours once before the base class runs and again as the window shows. When no
 * control or no skin data is found, the colour properties keep the values they had.
 */
#include "ui/menus/KrSkinMenu.h"

#include "ui/graphics/UtilitairesCouleur.h"
#include "ui/skin/Skinnable.h"

namespace {

TColor Nuancer(TColor ACouleur, double AEcartSaturation, double AEcartLuminance) {
  double teinte = 0, saturation = 0, luminance = 0;
  TUtilitairesCouleur::RGBtoHSL(ACouleur, teinte, saturation, luminance);
  return TUtilitairesCouleur::HSLtoRGB(teinte, saturation + AEcartSaturation, luminance + AEcartLuminance);
}

}  // namespace

void TKrSkinPopupMenu::CouleursDegrade(const TJeuxCouleurs& AJeu, TColor& ADebut, TColor& AFin) {
  ADebut = Nuancer(AJeu.CouleurLight, -0.3, -0.07);
  AFin = Nuancer(AJeu.CouleurMoyen1, 0.3, 0.07);
}

void TKrSkinPopupMenu::Popup(int x, int y) {
  PrendreCouleursDuControle();
  TKrPopupMenu::Popup(x, y);
}

void TKrSkinPopupMenu::showEvent(QShowEvent* event) {
  // Shown by QMenu::popup too (a list's context menu): the colours are taken then as well.
  PrendreCouleursDuControle();
  TKrPopupMenu::showEvent(event);
}

void TKrSkinPopupMenu::PrendreCouleursDuControle() {
  AttacherItems();
  QWidget* controle = PopupComponent != nullptr ? PopupComponent.data() : parentWidget();
  TKrbsSkinData* skin = nullptr;
  if (controle != nullptr && TOutilSkinnable::ChercherSkinData(controle, skin) && skin != nullptr) {
    const TJeuxCouleurs& jeu = skin->SkinJeuxCouleurs();
    if (Degrade) {
      CouleursDegrade(jeu, Color, EndGradientColor);
      // CouleursDegrade has just written Color, so the picture column gets the gradient's starting
      // colour.
      BarColor = Color;
    } else {
      Color = jeu.CouleurMoyen1;
      BarColor = jeu.CouleurMoyen1;
    }
    BarWidth = 10;
    SelectedColor = jeu.CouleurFoncee;
    SelectedBorderColor = jeu.CouleurMoyen1;
    SeparatorColor = jeu.CouleurFoncee;
  }
}
