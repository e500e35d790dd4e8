#pragma once
// Reference-counted base object of nearly every class, its extensible variant, the bases
// of class-method-only classes and singletons, the class-finaliser list, instantiators and
// the lazily created global critical section.
//
// Ownership: an object created with free-on-zero true frees itself when the last IPtr to
// it goes. One created with free-on-zero false belongs to whoever created it, who ends it
// with Free(); Free() on an object that is still referenced defers the freeing to the
// release of its last reference.
//
// Construction: an object on the heap is created with Creer<T>(arguments...), never with a
// bare `new` (TObjetInterfacable's operator new is private to Creer). Until its whole
// constructor chain has run, its count holds one extra reference of its own (the
// construction bias), so references taken and dropped inside a constructor (`this` handed
// out, AjouterInterface, an interface query) never free it nor the objects aggregated into
// it; Creer drops the bias once the constructor returned, without freeing the object, which
// then belongs to the caller as a new object does (count 0, freed by the release of its first
// IPtr when free-on-zero). Objects that are members or on the stack keep the bias: a release
// never frees them.

#include <QHash>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <type_traits>
#include <utility>

#include "foundation/kernel/Interfaces.h"

class IAvecConteneur : public virtual IInterface {
 public:
  KR_INTERFACE("{9F05F894-1D75-4419-9290-49726A62FAA8}");
  // Attaches the object to a container once: from then on every reference and every
  // interface query goes to the container.
  virtual bool DefinirConteneur(IInterface* conteneur) = 0;
};

class IInterfaceExtensible : public virtual IInterface {
 public:
  KR_INTERFACE("{E9500582-8844-43F5-AF12-3923B0E5892D}");
  virtual bool AjouterInterface(const TGUID& iid, IAvecConteneur* objet) = 0;
};

// Looks iid up among the interfaces I... of self; on success stores the pointer with one
// reference taken. Used by KR_INTERFACES.
template <class... I, class Self>
bool ChercherInterfaces(Self* self, const TGUID& iid, void** obj) {
  return ((iid == I::IID ? (*obj = static_cast<I*>(self), self->_AddRef(), true) : false) || ...);
}

// In a class body: the interfaces the class answers beyond those of its base.
#define KR_INTERFACES(Base, ...)                                                                \
  bool ObtenirInterface(const TGUID& iid, void** obj) override {                                \
    return Base::ObtenirInterface(iid, obj) || ChercherInterfaces<__VA_ARGS__>(this, iid, obj); \
  }

class TObjetInterfacable : public virtual IInterface, public virtual IAvecConteneur {
 public:
  explicit TObjetInterfacable(bool libererSurZero = true);
  // Aggregated from the start: counting and queries go to the container (held uncounted).
  TObjetInterfacable(IInterface* conteneur, bool libererSurZero);
  TObjetInterfacable(const TObjetInterfacable&) = delete;
  TObjetInterfacable& operator=(const TObjetInterfacable&) = delete;
  ~TObjetInterfacable() override;

  int32_t QueryInterface(const TGUID& iid, void** obj) final;
  int32_t _AddRef() override;
  int32_t _Release() override;
  bool DefinirConteneur(IInterface* conteneur) override;

  // Ends an owned object: frees it now, or at the release of its last reference.
  void Free();

  // The references held (the construction bias not counted).
  [[nodiscard]] int32_t CompteurReferences() const { return FCompteur - BiaisConstruction(); }
  [[nodiscard]] IInterface* Conteneur() const { return FConteneur; }
  [[nodiscard]] bool LibererSurZero() const { return FLibererSurZero; }
  [[nodiscard]] bool EstConstruit() const { return FConstruit; }
  [[nodiscard]] bool EnDestruction() const { return FDestruction; }

  // The object's own interface lookup: clears *obj, then the interfaces the class declares.
  virtual bool ObtenirInterface(const TGUID& iid, void** obj);

 protected:
  // Around work on a new object nobody holds yet (content read after its creation; constructors
  // need none, the bias covers them): while a guard lives, a release to zero does not free it.
  class TConstructionEnCours {
   public:
    explicit TConstructionEnCours(TObjetInterfacable* o) : FObjet(o), FAvant(o->FConstruit) {
      o->FConstruit = false;
    }
    ~TConstructionEnCours() { FObjet->FConstruit = FAvant; }
    TConstructionEnCours(const TConstructionEnCours&) = delete;
    TConstructionEnCours& operator=(const TConstructionEnCours&) = delete;

   private:
    TObjetInterfacable* FObjet;
    bool FAvant;
  };
  // The end of the constructor chain: drops the construction bias (never frees the object).
  // Creer calls it; a class that places objects itself calls it once construction is done.
  void TerminerConstruction();
  // Called first by destructors that still release references: from here on a release
  // never starts a second destruction.
  void MarquerDestruction() {
    FDestruction = true;
    FLibererSurZero = false;
    if (FBiais) {  // an object that never left its construction (a member, on the stack)
      FBiais = false;
      --FCompteur;
    }
  }

 public:
  static void operator delete(void* p) noexcept { ::operator delete(p); }
  static void operator delete(void* p, std::size_t taille) noexcept { ::operator delete(p, taille); }

 private:
  // Only Creer creates objects on the heap, so that each one ends its construction.
  static void* operator new(std::size_t taille) { return ::operator new(taille); }
  template <class T, class... A>
  friend T* Creer(A&&... arguments);

  void DetruireSiPossible();
  [[nodiscard]] int32_t BiaisConstruction() const { return FBiais ? 1 : 0; }

  int32_t FCompteur = 1;  // the construction bias until TerminerConstruction
  IInterface* FConteneur = nullptr;  // uncounted
  bool FLibererSurZero;
  bool FBiais = true;
  bool FConstruit = false;
  bool FDestruction = false;
  bool FDestructionDemandee = false;  // Free() or a release to zero while a frame still used the object
  int32_t FEnUsage = 0;               // _Release frames of this object in progress
};

// Creates an interfaced object on the heap and ends its construction: the new object, count 0,
// owned by the caller until a first IPtr takes it (or, free-on-zero false, until its Free()).
template <class T, class... A>
T* Creer(A&&... arguments) {
  static_assert(std::is_base_of_v<TObjetInterfacable, T>, "Creer makes interfaced objects");
  T* objet = new T(std::forward<A>(arguments)...);
  static_cast<TObjetInterfacable*>(objet)->TerminerConstruction();
  return objet;
}

class TObjetInterfacableExtensible : public TObjetInterfacable, public virtual IInterfaceExtensible {
 public:
  using TObjetInterfacable::TObjetInterfacable;
  ~TObjetInterfacableExtensible() override;

  bool AjouterInterface(const TGUID& iid, IAvecConteneur* objet) override;
  bool ObtenirInterface(const TGUID& iid, void** obj) override;

 private:
  struct TInterfaceAjoutee {
    void* Interface;    // the added object's interface for the GUID, uncounted
    IInterface* Objet;  // the added object itself, uncounted
  };
  QHash<TGUID, TInterfaceAjoutee>* FInterfaces = nullptr;  // created at the first addition
};

// Base of the classes used only through class methods.
class TClasseNonInstanciable {
 public:
  using TypeClasseFinalisable = void (*)();
  // Appends a class finaliser; each singleton calls it when it creates its state.
  static void InscrireFinalisation(TypeClasseFinalisable finaliser);
};

// Base of the singletons that free their state through the class-finaliser list.
// A derived class declares `static void Finaliser();` and registers it at first use.
class TClasseFinalisable : public TClasseNonInstanciable {};

// Runs the class finalisers, last registered first (program end; tests call it too).
// A failing finaliser is skipped; a list that keeps growing is abandoned after 100 growths.
void FinaliserClasses();
// Number of finalisers registered and not yet run.
[[nodiscard]] int NombreFinalisationsInscrites();

// Creates objects of a class known only at run time. Instancier answers a new object with no
// reference taken (whether it frees itself with its last reference or belongs to the caller is
// the instantiator's to say); it is an IInterface because not every class created this way is
// a TObjetInterfacable (serialisable exceptions are not). InstancierInterface answers the new
// object as a reference.
class IInstanciateur : public virtual IInterface {
 public:
  KR_INTERFACE("{5449CB8D-ED4A-4D07-BB78-D8E2E1175E9C}");
  virtual IInterface* Instancier() = 0;
  virtual IPtr<IInterface> InstancierInterface() = 0;
};

class TCustomInstanciateur : public TObjetInterfacable, public virtual IInstanciateur {
 public:
  TCustomInstanciateur() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IInstanciateur)
  IPtr<IInterface> InstancierInterface() override;
};

// Instantiator of a class T with a default constructor.
template <class T>
class TInstanciateur : public TCustomInstanciateur {
 public:
  IInterface* Instancier() override { return static_cast<IInterface*>(Creer<T>()); }
};

// Critical section that needs no initialisation call (zero-initialised storage) and can be
// released at program end and initialised again by a later user. Recursive.
struct TypeSectionCritiqueGlobale {
  alignas(std::recursive_mutex) unsigned char Section[sizeof(std::recursive_mutex)];
  std::atomic<uint32_t> Etat;  // bit 31 release asked, bit 30 initialised, 20-29 initialising, 0-19 users
  bool Liberee;
};

void EntrerSectionCritiqueGlobale(TypeSectionCritiqueGlobale& s);
void SortirSectionCritiqueGlobale(TypeSectionCritiqueGlobale& s);
void LibererSectionCritiqueGlobale(TypeSectionCritiqueGlobale& s);

// The program-wide critical section the singletons use.
TypeSectionCritiqueGlobale& SectionCritiqueGlobale();
