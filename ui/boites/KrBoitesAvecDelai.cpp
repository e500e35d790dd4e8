#include "ui/boites/KrBoitesAvecDelai.h"

TKrCustomDelai::~TKrCustomDelai() {
  FTimer.reset();
  FParent = nullptr;
}

uint32_t TKrCustomDelai::GetDelai() const { return FTimer ? static_cast<uint32_t>(FTimer->Intervalle()) : 0; }

void TKrCustomDelai::SetDelai(uint32_t ADelai) {
  if (FParent == nullptr) return;
  if (ADelai == 0) {
    FTimer.reset();
    return;
  }
  if (!FTimer) {
    FTimer = std::make_unique<TMinuterie>();
    FTimer->SurEcheance.Add(this, &TKrCustomDelai::SurTick);
  }
  FTimer->Demarrer(ADelai, true);
}

void TKrCustomDelai::Expirer() {
  if (FParent == nullptr) return;
  FParent->SetBoutonClique(KrBFermer);
  if (FParent->isVisible() && FParent->isModal()) FParent->FermerBoite();
}

void TKrCustomDelai::SurTick(TMinuterie*) { Expirer(); }
