/*
 * Skin data moves two ways here: a widget looks up its parent chain for the nearest initialised
 * link, and a widget given skin data pushes it down. The push is mutually recursive:
 * PropagerSkinData calls SetKrSkinData on a skinned child, and that setter decides whether to push
 * further. Only pointers are copied; nothing here frees the skin data.
 */
#include "ui/skin/Skinnable.h"

ISkinnable* TOutilSkinnable::Skinnable(QWidget* AControl) { return dynamic_cast<ISkinnable*>(AControl); }

bool TOutilSkinnable::ChercherSkinData(QWidget* AControl, TKrbsSkinData*& AObjetSkinData) {
  if (ISkinnable* s = Skinnable(AControl); s != nullptr && s->IsInitialized()) {
    AObjetSkinData = s->GetKrSkinData();
    return true;
  }
  return ChercherSkinDataParent(AControl, AObjetSkinData);
}

bool TOutilSkinnable::ChercherSkinDataParent(QWidget* AControl, TKrbsSkinData*& AObjetSkinData) {
  AObjetSkinData = nullptr;
  // The walk starts at the parent, so the widget's own data is not considered; a null AControl
  // gives false and a null result.
  for (QWidget* parent = AControl != nullptr ? AControl->parentWidget() : nullptr; parent != nullptr;
       parent = parent->parentWidget()) {
    if (ISkinnable* s = Skinnable(parent); s != nullptr && s->IsInitialized()) {
      AObjetSkinData = s->GetKrSkinData();
      return true;
    }
  }
  return false;
}

void TOutilSkinnable::PropagerSkinData(QWidget* AControl, TKrbsSkinData* ASkinData) {
  if (AControl == nullptr) return;
  const QList<QWidget*> enfants = AControl->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (QWidget* enfant : enfants) {
    if (ISkinnable* s = Skinnable(enfant)) {
      // A child that already holds skin data keeps it, and its subtree is not visited from here.
      if (!s->IsInitialized() || ASkinData == nullptr) s->SetKrSkinData(ASkinData);
    } else {
      PropagerSkinData(enfant, ASkinData);
    }
  }
}

void TKrCustomSkinnable::SetKrSkinData(TKrbsSkinData* ASkinData) {
  if (ASkinData == FKrSkinData) return;
  // Stored before the push, so a descendant that looks up its parents meanwhile finds the new
  // value.
  FKrSkinData = ASkinData;
  TOutilSkinnable::PropagerSkinData(FControl, ASkinData);
  SignalerSkinData(ASkinData);
}

void TKrCustomSkinnable::ResetSkinData(bool ATraiteControleFils) {
  if (ATraiteControleFils)
    SetKrSkinData(nullptr);
  else
    FKrSkinData = nullptr;
}

// ---------------------------------------------------------------------------------------------
void TKrBSCustomSkinnable::AccesSkinData(bool AEcriture, bool APropager, TKrbsSkinData*& ASkinData) const {
  // FControl is a QPointer, so it reads null once the widget is destroyed.
  if (!FControl) return;
  auto* controle = dynamic_cast<TControleSkinPack*>(FControl.data());
  if (controle == nullptr) return;
  if (!AEcriture) {
    ASkinData = controle->SkinData();
    return;
  }
  if (ASkinData == controle->SkinData()) return;
  controle->SetSkinData(ASkinData);
  if (ASkinData == nullptr && controle->ClassePack() == TControleSkinPack::TClassePack::Controle)
    controle->SetSkinIndex(-1);
  if (APropager && ASkinData != nullptr) TOutilSkinnable::PropagerSkinData(FControl, ASkinData);
}

TKrbsSkinData* TKrBSCustomSkinnable::GetKrSkinData() const {
  // Starts null because AccesSkinData leaves it untouched when there is no pack control to read.
  TKrbsSkinData* skin = nullptr;
  AccesSkinData(false, false, skin);
  return skin;
}

void TKrBSCustomSkinnable::SetKrSkinData(TKrbsSkinData* ASkinData) {
  AccesSkinData(true, true, ASkinData);
  // Every non-null set, the same value too.
  SignalerSkinData(ASkinData);
}

void TKrBSCustomSkinnable::ResetSkinData(bool ATraiteControleFils) {
  if (ATraiteControleFils) {
    SetKrSkinData(nullptr);
  } else {
    // The parameter is a non-const reference, so null must be passed through a variable.
    TKrbsSkinData* aucune = nullptr;
    AccesSkinData(true, false, aucune);
  }
}
