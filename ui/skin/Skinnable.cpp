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
      if (!s->IsInitialized() || ASkinData == nullptr) s->SetKrSkinData(ASkinData);
    } else {
      PropagerSkinData(enfant, ASkinData);
    }
  }
}

void TKrCustomSkinnable::SetKrSkinData(TKrbsSkinData* ASkinData) {
  if (ASkinData == FKrSkinData) return;
  FKrSkinData = ASkinData;
  TOutilSkinnable::PropagerSkinData(FControl, ASkinData);
  if (ASkinData != nullptr && FOnInitialiseSkinData) FOnInitialiseSkinData(ASkinData);
}

bool TKrCustomSkinnable::Init() {
  TKrbsSkinData* trouvee = nullptr;
  const bool ok = TOutilSkinnable::ChercherSkinDataParent(FControl, trouvee);
  if (ok) SetKrSkinData(trouvee);
  return ok;
}

void TKrCustomSkinnable::ResetSkinData(bool ATraiteControleFils) {
  if (ATraiteControleFils)
    SetKrSkinData(nullptr);
  else
    FKrSkinData = nullptr;
}

int32_t TSkinnableDelegue::QueryInterface(const TGUID& iid, void** obj) {
  if (obj == nullptr) return E_NOINTERFACE_;
  *obj = nullptr;
  if (iid == ISkinnable::IID) {
    *obj = static_cast<ISkinnable*>(this);
  } else if (iid == IInterface::IID) {
    *obj = static_cast<IInterface*>(this);
  } else {
    return E_NOINTERFACE_;
  }
  return S_OK_;
}
