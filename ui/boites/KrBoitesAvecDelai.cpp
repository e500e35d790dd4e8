/*
 * Gives a dialog box a time limit: when the timer fires, the box receives its default closing
 * answer and, if showing modally, is closed.
 */
#include "ui/boites/KrBoitesAvecDelai.h"

#include "ui/boites/RoutinesMessages.h"

TKrCustomDelai::~TKrCustomDelai() {
  FTimer.reset();
  FParent = nullptr;
}

uint32_t TKrCustomDelai::GetDelai() const { return FTimer ? static_cast<uint32_t>(FTimer->Intervalle()) : 0; }

void TKrCustomDelai::SetDelai(uint32_t ADelai) {
  if (FParent == nullptr) return;
  // Zero cancels the delay, and GetDelai then reads 0.
  if (ADelai == 0) {
    FTimer.reset();
    return;
  }
  // Subscribed only on creation, so setting a new delay never makes SurTick run twice.
  if (!FTimer) {
    FTimer = std::make_unique<TMinuterie>();
    FTimer->SurEcheance.Add(this, &TKrCustomDelai::SurTick);
  }
  FTimer->Demarrer(ADelai, true);
}

void TKrCustomDelai::Expirer() {
  if (FParent == nullptr) return;
  // Nobody answered: the box takes the answer Escape would give.
  const TKrBDBouton reponse = BoutonFermetureParDefaut(FParent->Boutons());
  // Recorded before closing, since ShowModal's result comes from it: {KrBYes, KrBNo} yields KrBNo.
  FParent->SetBoutonClique(reponse);
  if (!FParent->isVisible() || !FParent->isModal()) return;
  // With KrBFermer alone there was no choice to log.
  if (FParent->Boutons() != TKrBDBoutons{KrBFermer}) {
    INCheckBoxable* contenu = NCheckBoxable(*FParent);
    JournaliserReponseSansUtilisateur(FParent->Caption(), contenu != nullptr ? contenu->GetTexteMessage() : QString(),
                                      reponse);
  }
  FParent->FermerBoite();
}

void TKrCustomDelai::SurTick(TMinuterie*) { Expirer(); }
