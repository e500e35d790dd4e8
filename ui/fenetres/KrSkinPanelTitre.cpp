/*
 * Dresses title bands from skin data. The registered handler calls AppliquerSkin() virtually: the
 * common version loads the button pictures, then the derived bands add the colours and font for
 * their current type or active state. Changing that state reapplies everything at once if the skin
 * link is initialised; otherwise the new value is only stored, and is read when skin data is next
 * applied.
 */
#include "ui/fenetres/KrSkinPanelTitre.h"

TKrSkinCustomPanelTitre::TKrSkinCustomPanelTitre(QWidget* AParent)
    : TKrCustomPanelTitre(AParent), TSkinnableDelegue(this) {
  SetParentRayonCourbure(false);
  SetParentCoinsArrondis(false);
  SetOnInitialiseSkinData([this](TKrbsSkinData* s) { AppliquerSkin(s); });
}

int32_t TKrSkinCustomPanelTitre::QueryInterface(const TGUID& iid, void** obj) {
  if (TSkinnableDelegue::QueryInterface(iid, obj) == S_OK_) return S_OK_;
  return TKrCustomPanelTitre::QueryInterface(iid, obj);
}

// Maximise and restore keep the base class's pictures; the other buttons take theirs from skin
// data. Nothing is loaded before initialisation, and a name without a registered picture leaves
// the button's image and size as they were.
void TKrSkinCustomPanelTitre::ChargerImageBouton(TBoutonTitre ABouton) {
  if (ABouton == btMaximiser || ABouton == btRestaurer) {
    TKrCustomPanelTitre::ChargerImageBouton(ABouton);
    return;
  }
  TKrFlatBoutonImage* bouton = BoutonTitre(ABouton);
  if (bouton == nullptr || !IsInitialized()) return;
  if (const TBitmap* image = GetKrSkinData()->Image(NomImageBouton(ABouton)); image != nullptr) {
    bouton->SetImage(image);
    bouton->resize(KTailleBouton, KTailleBouton);
  }
}

void TKrSkinCustomPanelTitre::AppliquerSkin(TKrbsSkinData*) {
  ChargerImageBoutonAide();
  ChargerImageBoutonFermer();
  ChargerImageBoutonConfiguration();
  ChargerImageBoutonPleinEcran();
  ChargerImageBoutonContact();
  ChargerImageBoutonPhoto();
  ChargerImageBoutonPunaise();
  ChargerImageBoutonAssistant();
}

void TKrSkinCustomPanelTitre::paintEvent(QPaintEvent* AEvent) {
  SkinInformations().InitSiNecessaire();
  TKrCustomPanelTitre::paintEvent(AEvent);
}

QFont PoliceDepuisSkin(const QFont& AActuelle, const TPolice& APolice) {
  QFont police = AActuelle;
  if (police.family() != APolice.Font.family()) police.setFamily(APolice.Font.family());
  // Qt keeps a font size in one unit and reports -1 for the other. A slot set to 14 pixels goes
  // through setPixelSize(14); one set to 9 points has a pixelSize() of -1 and goes through
  // setPointSizeF(9).
  if (APolice.Font.pixelSize() > 0)
    police.setPixelSize(APolice.Font.pixelSize());
  else
    police.setPointSizeF(APolice.Font.pointSizeF());
  police.setBold(APolice.Font.bold());
  police.setItalic(APolice.Font.italic());
  police.setUnderline(APolice.Font.underline());
  police.setStrikeOut(APolice.Font.strikeOut());
  return police;
}

// With ACouleur false the text colour is left for the caller to settle, as the inactive dialog
// band does.
void TKrSkinCustomPanelTitre::AppliquerPolice(const TPolice& APolice, bool ACouleur) {
  setFont(PoliceDepuisSkin(font(), APolice));
  if (ACouleur) SetCouleurTexte(APolice.Couleur);
  Disposer();
}

// ---------------------------------------------------------------------------------------------
TKrSkinPanelTitre::TKrSkinPanelTitre(QWidget* AParent) : TKrSkinCustomPanelTitre(AParent) {}

void TKrSkinPanelTitre::SetTypeTitre(EnumTypeTitre ATypeTitre) {
  FTypeTitre = ATypeTitre;
  if (IsInitialized()) AppliquerSkin(GetKrSkinData());
}

void TKrSkinPanelTitre::AppliquerSkin(TKrbsSkinData* ASkinData) {
  TKrSkinCustomPanelTitre::AppliquerSkin(ASkinData);
  const TJeuxCouleurs& jeu = ASkinData->SkinJeuxCouleurs();
  if (FTypeTitre == TT_Principal) {
    SetColor(jeu.CouleurFoncee);
    SetCouleurDebutDegrade(jeu.CouleurFoncee);
    SetCouleurFinDegrade(jeu.CouleurMoyen1);
    AppliquerPolice(ASkinData->Police(3), true);
  } else {
    SetColor(jeu.CouleurMoyen1);
    // Both ends are equal, so a secondary band has no visible gradient, unlike the main one, which
    // runs from the dark colour to the medium one.
    SetCouleurDebutDegrade(jeu.CouleurMoyen1);
    SetCouleurFinDegrade(jeu.CouleurMoyen1);
    AppliquerPolice(ASkinData->Police(5), true);
  }
  ChargerImageBoutonAide();
  ChargerImageBoutonFermer();
}

// ---------------------------------------------------------------------------------------------
TKrSkinPanelTitreDlg::TKrSkinPanelTitreDlg(QWidget* AParent) : TKrSkinCustomPanelTitre(AParent) { SetDegrade(false); }

void TKrSkinPanelTitreDlg::SetActive(bool AActive) {
  FActive = AActive;
  if (IsInitialized()) AppliquerSkin(GetKrSkinData());
}

void TKrSkinPanelTitreDlg::AppliquerSkin(TKrbsSkinData* ASkinData) {
  TKrSkinCustomPanelTitre::AppliquerSkin(ASkinData);
  const TJeuxCouleurs& jeu = ASkinData->SkinJeuxCouleurs();
  if (FActive) {
    SetColor(jeu.CouleurFoncee);
    AppliquerPolice(ASkinData->Police(3), true);
  } else {
    SetColor(jeu.CouleurMoyen1);
    const TPolice& police = ASkinData->Police(6);
    AppliquerPolice(police, false);
    if (police.Couleur != CouleurTexte()) SetCouleurTexte(jeu.CouleurLight);
  }
  // Read back after the branch, so both ends follow whichever background was chosen.
  SetCouleurDebutDegrade(Color());
  SetCouleurFinDegrade(Color());
}
