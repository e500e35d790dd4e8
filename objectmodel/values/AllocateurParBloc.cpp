/*
 * Serves fixed-size elements from a chain of blocks and recycles released ones through a list
 * whose links lie in the elements' own first bytes. Allocation tries that list, then the unused
 * end of the newest block, then a new block. The object variant builds and ends objects in those
 * elements, and finds the live ones by walking the blocks and reading an owner slot. Anything that
 * changes the element size must therefore happen before the first allocation.
 */
#include "objectmodel/values/AllocateurParBloc.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {
constexpr int KAlignement = alignof(std::max_align_t);
// Rounded up so that the first element after the header is aligned: with 8-byte pointers and an
// alignment of 16, 24 bytes become 32.
constexpr int TailleEnteteBloc() {
  return (static_cast<int>(sizeof(void*) * 3) + KAlignement - 1) / KAlignement * KAlignement;
}
}  // namespace

// An element is at least as wide as a pointer, because once released it must hold the link to the
// next free one.
TAllocateurParBloc::TAllocateurParBloc(int tailleElement, int nbElementsPremierBloc)
    : FTailleBloc(tailleElement < static_cast<int>(sizeof(void*)) ? static_cast<int>(sizeof(void*))
                                                                  : tailleElement),
      FNbPremierBloc(nbElementsPremierBloc < 1 ? 1 : nbElementsPremierBloc),
      FNbElementsProchaineAlloc(FNbPremierBloc) {}

TAllocateurParBloc::~TAllocateurParBloc() { TAllocateurParBloc::Clear(); }

int TAllocateurParBloc::ReserverOctets(int n) {
  const int avant = FTailleBloc;
  FTailleBloc += n;
  return avant;
}

void TAllocateurParBloc::ReserverSlotProprietaire() {
  // Offset 0 can stand for "no slot" because the element size is never below a pointer's. With
  // 8-byte pointers, a 12-byte element is widened to 16, the slot goes at offset 16 and the size
  // becomes 24.
  if (FOffsetOwner == 0) {
    // Keeps the slot pointer-aligned.
    const int aligne = (FTailleBloc + static_cast<int>(alignof(void*)) - 1) /
                       static_cast<int>(alignof(void*)) * static_cast<int>(alignof(void*));
    FTailleBloc = aligne;
    FOffsetOwner = ReserverOctets(static_cast<int>(sizeof(void*)));
  }
}

int TAllocateurParBloc::TailleAlignee() const {
  return (FTailleBloc + KAlignement - 1) / KAlignement * KAlignement;
}

bool TAllocateurParBloc::EstVivant(const void* element) const {
  if (FOffsetOwner == 0) return true;
  const void* owner;
  std::memcpy(&owner, static_cast<const char*>(element) + FOffsetOwner, sizeof owner);
  return owner != nullptr;
}

void* TAllocateurParBloc::Allouer() {
  char* element;
  if (FAddrRecyclage != nullptr) {
    element = static_cast<char*>(FAddrRecyclage);
    // The link must be read before the caller overwrites the element.
    std::memcpy(&FAddrRecyclage, element, sizeof(void*));
  } else {
    const int taille = TailleAlignee();
    if (FNbElemsAvantNouvelleAlloc == 0) {
      const int nb = FNbElementsProchaineAlloc;
      char* memoire = static_cast<char*>(::operator new (
          static_cast<size_t>(TailleEnteteBloc()) + static_cast<size_t>(taille) * static_cast<size_t>(nb),
          std::align_val_t{KAlignement}));
      auto* bloc = reinterpret_cast<TypeBlocMemoire*>(memoire);
      bloc->Adresse = memoire + TailleEnteteBloc();
      bloc->NbElems = nb;
      bloc->BlocPrecedent = FDernierBloc;
      FDernierBloc = bloc;
      FNbElemsAvantNouvelleAlloc = nb;
      FAddrElementLibre = bloc->Adresse;
      // The added 1 lets even the smallest block grow: 1, 2, 4, 7.
      FNbElementsProchaineAlloc = nb + nb / 2 + 1;
    }
    element = FAddrElementLibre;
    FAddrElementLibre += taille;
    --FNbElemsAvantNouvelleAlloc;
  }
  ++FNbElemsAlloues;
  if (FOffsetOwner != 0) {
    const void* moi = this;
    std::memcpy(element + FOffsetOwner, &moi, sizeof moi);
  }
  return element;
}

void TAllocateurParBloc::Liberer(void* element) {
  if (element == nullptr) return;
  char* e = static_cast<char*>(element);
  if (FOffsetOwner != 0) {
    const void* nul = nullptr;
    std::memcpy(e + FOffsetOwner, &nul, sizeof nul);
  }
  // The link overwrites the start of the element but not the owner slot, which lies at least one
  // pointer further.
  std::memcpy(e, &FAddrRecyclage, sizeof(void*));
  FAddrRecyclage = e;
  --FNbElemsAlloues;
}

void TAllocateurParBloc::Clear() {
  while (FDernierBloc != nullptr) {
    // The header lives inside the block, so the link is read before the block is freed. No object
    // destructor runs here.
    TypeBlocMemoire* precedent = FDernierBloc->BlocPrecedent;
    ::operator delete (reinterpret_cast<char*>(FDernierBloc), std::align_val_t{KAlignement});
    FDernierBloc = precedent;
  }
  FNbElementsProchaineAlloc = FNbPremierBloc;
  FNbElemsAvantNouvelleAlloc = 0;
  FAddrRecyclage = nullptr;
  FAddrElementLibre = nullptr;
  FNbElemsAlloues = 0;
}

TAllocateurRawObjects::TAllocateurRawObjects(const TDescriptionObjet& description, int nbElementsPremierBloc)
    : TAllocateurParBloc(description.Taille, nbElementsPremierBloc), FDescription(description) {
  if (FDescription.DestructeurNecessaire) ReserverSlotProprietaire();
}

// The objects must be ended here: the base destructor calls only its own Clear, which frees memory
// without ending them.
TAllocateurRawObjects::~TAllocateurRawObjects() { Clear(); }

void* TAllocateurRawObjects::AllouerObjet() {
  void* p = Allouer();
  FDescription.Operations->Initialiser(p);
  return p;
}

void TAllocateurRawObjects::DetruireObjet(void* objet) {
  if (objet == nullptr) return;
  // The object is ended before Liberer writes a link over its first bytes.
  if (FDescription.DestructeurNecessaire) FDescription.Operations->Detruire(objet);
  Liberer(objet);
}

void TAllocateurRawObjects::DetruireTousLesObjets() {
  if (!FDescription.DestructeurNecessaire) return;
  const int taille = TailleAlignee();
  for (TypeBlocMemoire* bloc = DernierBloc(); bloc != nullptr; bloc = bloc->BlocPrecedent) {
    // Only the newest block can be partly served, so its walk stops at the first unserved element,
    // whose owner slot was never written. With blocks of 10 and 16 and 12 elements served, the
    // walk covers 2 in the newest and 10 in the older one.
    const char* fin = bloc == DernierBloc() ? AddrElementLibre() : bloc->Adresse + taille * bloc->NbElems;
    for (char* e = bloc->Adresse; e < fin; e += taille) {
      // Released elements have a null owner and are skipped, so no object is ended twice.
      // DetruireObjet changes neither the blocks nor the end bound, so the walk stays valid.
      if (EstVivant(e)) DetruireObjet(e);
    }
  }
}

void TAllocateurRawObjects::Clear() {
  if (Count() > 0) DetruireTousLesObjets();
  TAllocateurParBloc::Clear();
}
