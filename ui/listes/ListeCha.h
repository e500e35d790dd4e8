#pragma once
// A doubly linked list of object references: a head (first and last node) and nodes that carry
// a reference they do not own. Heads and nodes are created empty and freed explicitly by whoever
// created them; positions count from 1. Every routine accepts a null list or node and then does
// nothing (or answers 0 / null).

struct TypeMaillon {
  void* Donnee = nullptr;  // not owned
  TypeMaillon* Suivant = nullptr;
  TypeMaillon* Precedent = nullptr;
};

struct TypeListeChainee {
  TypeMaillon* Premier = nullptr;
  TypeMaillon* Dernier = nullptr;
};

[[nodiscard]] TypeListeChainee* CreerListeChainee();
// Unlinks and frees every node, frees the head; the reference becomes null.
void DetruireListeChainee(TypeListeChainee*& AListe);
[[nodiscard]] TypeMaillon* CreerMaillon(void* ADonnee = nullptr);
// Unlinks the node when it is in the list, then frees it.
void DetruireMaillon(TypeMaillon* AMaillon, TypeListeChainee* AListe);
[[nodiscard]] bool ContientMaillon(const TypeMaillon* AMaillon, const TypeListeChainee* AListe);
// Links the node's neighbours to each other and clears its links; nothing when it is not in the list.
void DetacherMaillon(TypeMaillon* AMaillon, TypeListeChainee* AListe);
// Inserts the node before the node at position APosition (a position below 1 counts as 1);
// appended when the list is shorter.
void InsererMaillon(TypeMaillon* AMaillon, int APosition, TypeListeChainee* AListe);
// Unlinks and answers the node at that position; null when the list is shorter.
TypeMaillon* ExtraireMaillon(int APosition, TypeListeChainee* AListe);
// Position of the node, 0 when it is not in the list.
[[nodiscard]] int PositionMaillon(const TypeMaillon* AMaillon, const TypeListeChainee* AListe);
// The node at that position (0 and 1 give the first); null past the end.
[[nodiscard]] TypeMaillon* MaillonA(int APosition, const TypeListeChainee* AListe);
[[nodiscard]] int NombreMaillons(const TypeListeChainee* AListe);
