#pragma once
// The interface idiom of the whole program.
//
// An interface is an abstract class deriving virtually from IInterface and carrying its
// GUID in a static member IID:
//
//   class IJournal : public virtual IInterface {
//    public:
//     KR_INTERFACE("{1BDF5D05-4FA1-4F53-8A36-8E61D8EABA88}");
//     virtual void Ecrire(const QString& texte) = 0;
//   };
//
// Objects implementing interfaces derive from TObjetInterfacable (ObjetInterfacable.h)
// and list the interfaces they answer with KR_INTERFACES. They are held through IPtr<I>,
// the one intrusive smart pointer of the program, and queried by GUID with Interroger<I>.

#include <cstdint>
#include <type_traits>
#include <utility>

#include "foundation/kernel/KrGuid.h"

constexpr int32_t S_OK_ = 0;
constexpr int32_t E_NOINTERFACE_ = static_cast<int32_t>(0x80004002u);

#define KR_INTERFACE(texteGuid) static constexpr TGUID IID = GuidDe(texteGuid)

class IInterface {
 public:
  KR_INTERFACE("{00000000-0000-0000-C000-000000000046}");
  // Stores in *obj the interface of that GUID (a pointer to the interface type whose IID
  // it is), with one reference taken; answers 0 or E_NOINTERFACE_.
  virtual int32_t QueryInterface(const TGUID& iid, void** obj) = 0;
  virtual int32_t _AddRef() = 0;
  virtual int32_t _Release() = 0;

 protected:
  virtual ~IInterface() = default;  // objects are freed by their reference count, never through an interface
};

// Intrusive reference-counting pointer to an interface (or to an implementing class).
template <class T>
class IPtr {
 public:
  IPtr() = default;
  IPtr(std::nullptr_t) {}
  IPtr(T* p) : FPtr(p) {  // NOLINT: implicit on purpose, like an interface variable
    if (FPtr) Compter(FPtr);
  }
  IPtr(const IPtr& o) : FPtr(o.FPtr) {
    if (FPtr) Compter(FPtr);
  }
  IPtr(IPtr&& o) noexcept : FPtr(std::exchange(o.FPtr, nullptr)) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> IPtr(const IPtr<U>& o) : FPtr(o.get()) {  // NOLINT
    if (FPtr) Compter(FPtr);
  }
  template <class U>
  requires std::is_convertible_v<U*, T*> IPtr(IPtr<U>&& o)
  noexcept : FPtr(o.detach()) {}  // NOLINT
  ~IPtr() { reset(); }

  IPtr& operator=(const IPtr& o) {
    IPtr(o).swap(*this);
    return *this;
  }
  IPtr& operator=(IPtr&& o) noexcept {
    IPtr(std::move(o)).swap(*this);
    return *this;
  }
  IPtr& operator=(std::nullptr_t) {
    reset();
    return *this;
  }

  // Takes over a pointer that already carries one reference (as QueryInterface gives).
  static IPtr Attacher(T* p) {
    IPtr r;
    r.FPtr = p;
    return r;
  }
  // Gives up the pointer without releasing it.
  T* detach() { return std::exchange(FPtr, nullptr); }

  void reset() {
    if (T* p = std::exchange(FPtr, nullptr)) Liberer(p);
  }
  void swap(IPtr& o) noexcept { std::swap(FPtr, o.FPtr); }

  T* get() const { return FPtr; }
  T* operator->() const { return FPtr; }
  T& operator*() const { return *FPtr; }
  explicit operator bool() const { return FPtr != nullptr; }

  template <class U>
  bool operator==(const IPtr<U>& o) const {
    return static_cast<const void*>(FPtr) == static_cast<const void*>(o.get());
  }
  bool operator==(std::nullptr_t) const { return FPtr == nullptr; }

 private:
  static void Compter(T* p) { static_cast<IInterface*>(p)->_AddRef(); }
  static void Liberer(T* p) { static_cast<IInterface*>(p)->_Release(); }
  T* FPtr = nullptr;
};

// Interface query: the interface I of the object, or null when it does not answer I.
template <class I>
IPtr<I> Interroger(IInterface* objet) {
  if (!objet) return {};
  void* p = nullptr;
  if (objet->QueryInterface(I::IID, &p) != S_OK_ || !p) return {};
  return IPtr<I>::Attacher(static_cast<I*>(p));
}

template <class I, class U>
IPtr<I> Interroger(const IPtr<U>& objet) {
  return Interroger<I>(static_cast<IInterface*>(objet.get()));
}

// Like Interroger, answering whether the object supports I.
template <class I, class U>
bool Supports(const IPtr<U>& objet, IPtr<I>& resultat) {
  resultat = Interroger<I>(objet);
  return static_cast<bool>(resultat);
}
