#pragma once
// Block allocator of fixed-size elements, and its variant that stores objects of one type.
//
// Elements are served from blocks that grow by half each time (10, 16, 25... elements for a
// first block of 10); a released element is reused before any new one, the last released
// first. Blocks are given back only by Clear() or the destruction of the allocator.

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "objectmodel/meta/TypeInfo.h"

class TAllocateurParBloc {
 public:
  // elementSize: bytes of one element; firstBlockCount: elements of the first block.
  TAllocateurParBloc(int tailleElement, int nbElementsPremierBloc);
  virtual ~TAllocateurParBloc();
  TAllocateurParBloc(const TAllocateurParBloc&) = delete;
  TAllocateurParBloc& operator=(const TAllocateurParBloc&) = delete;

  // Adds n bytes to each element (before the first allocation) and answers the previous element
  // size, which is the offset of the added bytes inside an element.
  int ReserverOctets(int n);
  // An element (its contents are not cleared).
  [[nodiscard]] void* Allouer();
  void Liberer(void* element);
  // Frees every block; the next allocation starts a first-size block again.
  void Clear();
  [[nodiscard]] int Count() const { return FNbElemsAlloues; }
  [[nodiscard]] int TailleElement() const { return FTailleBloc; }
  // Element count of the block the next allocation will take when no element is free.
  [[nodiscard]] int NbElementsProchaineAlloc() const { return FNbElementsProchaineAlloc; }

 protected:
  struct TypeBlocMemoire {
    char* Adresse;  // first element
    int NbElems;
    TypeBlocMemoire* BlocPrecedent;
  };
  using TypePtrBlocMemoire = TypeBlocMemoire*;

  // Reserves the owner slot: a live element holds the allocator's address there, a released
  // one holds null. Must be called before the first allocation.
  void ReserverSlotProprietaire();
  [[nodiscard]] bool EstVivant(const void* element) const;
  [[nodiscard]] int OffsetOwner() const { return FOffsetOwner; }
  [[nodiscard]] TypePtrBlocMemoire DernierBloc() const { return FDernierBloc; }
  [[nodiscard]] const char* AddrElementLibre() const { return FAddrElementLibre; }
  [[nodiscard]] int TailleAlignee() const;

 private:
  TypePtrBlocMemoire FDernierBloc = nullptr;
  int FNbElemsAlloues = 0;
  int FTailleBloc;
  int FOffsetOwner = 0;
  int FNbPremierBloc;
  int FNbElementsProchaineAlloc;
  int FNbElemsAvantNouvelleAlloc = 0;
  void* FAddrRecyclage = nullptr;
  char* FAddrElementLibre = nullptr;
};

// How the objects of one type are built and ended inside the allocator's elements.
struct TDescriptionObjet {
  int Taille = 0;                      // bytes of one object
  bool DestructeurNecessaire = false;  // the object's destructor must run when it is ended
  const TOperationsValeur* Operations = nullptr;

  template <class T>
  static TDescriptionObjet De() {
    return {static_cast<int>(sizeof(T)), !std::is_trivially_destructible_v<T>, &OperationsValeurPour<T>};
  }
};

// Objects of one type stored in the blocks. A live element is recognised by its owner slot,
// reserved when the objects need their destructor.
class TAllocateurRawObjects : public TAllocateurParBloc {
 public:
  TAllocateurRawObjects(const TDescriptionObjet& description, int nbElementsPremierBloc);
  ~TAllocateurRawObjects() override;

  [[nodiscard]] void* AllouerObjet();
  void DetruireObjet(void* objet);
  // Ends every live object in one pass.
  void DetruireTousLesObjets();
  void Clear();
  [[nodiscard]] const TDescriptionObjet& Description() const { return FDescription; }

 private:
  TDescriptionObjet FDescription;
};
