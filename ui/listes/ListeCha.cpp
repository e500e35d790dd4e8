/*
 * Keeps the first and last pointers of a doubly linked list in step with its nodes' links.
 * Positions are found by walking from the first node, so lookup, counting and unlinking take time
 * proportional to the length. Removal goes through DetacherMaillon, which searches the list before
 * touching any link.
 */
#include "ui/listes/ListeCha.h"

TypeListeChainee* CreerListeChainee() { return new TypeListeChainee{}; }

void DetruireListeChainee(TypeListeChainee*& AListe) {
  if (!AListe) return;
  TypeMaillon* m = AListe->Premier;
  while (m) {
    // Read before the delete, since the node's link is gone afterwards.
    TypeMaillon* suivant = m->Suivant;
    delete m;
    m = suivant;
  }
  delete AListe;
  AListe = nullptr;
}

TypeMaillon* CreerMaillon(void* ADonnee) { return new TypeMaillon{ADonnee, nullptr, nullptr}; }

void DetruireMaillon(TypeMaillon* AMaillon, TypeListeChainee* AListe) {
  if (!AMaillon) return;
  // Does nothing for a node outside this list, which is still freed below.
  DetacherMaillon(AMaillon, AListe);
  delete AMaillon;
}

bool ContientMaillon(const TypeMaillon* AMaillon, const TypeListeChainee* AListe) {
  return PositionMaillon(AMaillon, AListe) > 0;
}

void DetacherMaillon(TypeMaillon* AMaillon, TypeListeChainee* AListe) {
  // Without this test, a lone node with null links would empty the list's head and tail.
  if (!ContientMaillon(AMaillon, AListe)) return;
  if (AMaillon->Precedent)
    AMaillon->Precedent->Suivant = AMaillon->Suivant;
  else
    AListe->Premier = AMaillon->Suivant;
  if (AMaillon->Suivant)
    AMaillon->Suivant->Precedent = AMaillon->Precedent;
  else
    AListe->Dernier = AMaillon->Precedent;
  AMaillon->Suivant = nullptr;
  AMaillon->Precedent = nullptr;
}

// The node must not be linked already: its old links are overwritten, unchecked.
void InsererMaillon(TypeMaillon* AMaillon, int APosition, TypeListeChainee* AListe) {
  if (!AMaillon || !AListe) return;
  if (APosition <= 1 || !AListe->Premier) {
    AMaillon->Precedent = nullptr;
    AMaillon->Suivant = AListe->Premier;
    if (AListe->Premier) AListe->Premier->Precedent = AMaillon;
    AListe->Premier = AMaillon;
    if (!AListe->Dernier) AListe->Dernier = AMaillon;
    return;
  }
  // With nodes A, B, C, position 3 inserts between B and C; position 4 finds null and appends
  // after C.
  TypeMaillon* avant = MaillonA(APosition, AListe);
  if (avant) {
    AMaillon->Suivant = avant;
    AMaillon->Precedent = avant->Precedent;
    avant->Precedent->Suivant = AMaillon;  // not the first: position above 1
    avant->Precedent = AMaillon;
  } else {
    AMaillon->Suivant = nullptr;
    AMaillon->Precedent = AListe->Dernier;
    AListe->Dernier->Suivant = AMaillon;
    AListe->Dernier = AMaillon;
  }
}

TypeMaillon* ExtraireMaillon(int APosition, TypeListeChainee* AListe) {
  // MaillonA answers the first node for 0 or below, which would otherwise be extracted.
  if (APosition < 1) return nullptr;
  TypeMaillon* m = MaillonA(APosition, AListe);
  if (m) DetacherMaillon(m, AListe);
  return m;
}

int PositionMaillon(const TypeMaillon* AMaillon, const TypeListeChainee* AListe) {
  if (!AMaillon || !AListe) return 0;
  int n = 1;
  for (const TypeMaillon* m = AListe->Premier; m; m = m->Suivant, ++n)
    if (m == AMaillon) return n;
  return 0;
}

TypeMaillon* MaillonA(int APosition, const TypeListeChainee* AListe) {
  if (!AListe) return nullptr;
  TypeMaillon* m = AListe->Premier;
  for (int i = 1; m && i < APosition; ++i) m = m->Suivant;
  return m;
}

int NombreMaillons(const TypeListeChainee* AListe) {
  int n = 0;
  if (AListe)
    for (const TypeMaillon* m = AListe->Premier; m; m = m->Suivant) ++n;
  return n;
}
