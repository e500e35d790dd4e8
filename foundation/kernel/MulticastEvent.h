#pragma once
// Multicast events: any number of handlers (a method and the object it runs on) subscribe to
// one event; Invoke calls them synchronously in subscription order. Main thread only.
//
//   TMulticastEvent<int> e;
//   e.Add(&ecouteur, &TEcouteur::SurValeur);
//   e.Invoke(3);
//
// Handlers added during a dispatch are not called by it; a handler removed during a
// dispatch (itself or another) is not called afterwards, and every other one still is.
// A handler's exception ends the dispatch and reaches the code that fired the event.

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

class TMulticastEventBase {
 public:
  virtual ~TMulticastEventBase() = default;
  void Disable() { ++FDisableCount; }
  void Enable() { --FDisableCount; }
  [[nodiscard]] int DisableCount() const { return FDisableCount; }

 protected:
  int FDisableCount = 0;
};

// Identity of a handler: the object and the bytes of the method pointer.
struct TIdentiteMethode {
  const void* Objet = nullptr;
  std::array<unsigned char, 2 * sizeof(void*)> Code{};
  bool operator==(const TIdentiteMethode& o) const { return Objet == o.Objet && Code == o.Code; }

  template <class M>
  static TIdentiteMethode De(const void* objet, M methode) {
    static_assert(sizeof(M) <= 2 * sizeof(void*));
    TIdentiteMethode r;
    r.Objet = objet;
    std::memcpy(r.Code.data(), &methode, sizeof(M));
    return r;
  }
};

template <class... Args>
class TMulticastEvent : public TMulticastEventBase {
 public:
  using TFonction = std::function<void(Args...)>;

  // A method pointer: what the event calls, and the identity it is compared by.
  struct TMethode {
    TIdentiteMethode Identite;
    TFonction Appel;
  };

  template <class C, class B>
  static TMethode Methode(C* objet, void (B::*methode)(Args...)) {
    return {TIdentiteMethode::De(objet, methode), [objet, methode](Args... a) { (objet->*methode)(a...); }};
  }
  // A handler that is not a method: identified by the key the caller gives (e.g. its owner).
  static TMethode Fonction(const void* cle, TFonction f) {
    TMethode m;
    m.Identite.Objet = cle;
    m.Appel = std::move(f);
    return m;
  }

  void Add(TMethode m) { FHandlers.push_back(std::make_shared<TEntree>(TEntree{std::move(m), false})); }
  template <class C, class B>
  void Add(C* objet, void (B::*methode)(Args...)) {
    Add(Methode(objet, methode));
  }

  [[nodiscard]] int IndexOf(const TIdentiteMethode& id) const {
    for (size_t i = 0; i < FHandlers.size(); ++i)
      if (FHandlers[i]->Methode.Identite == id) return static_cast<int>(i);
    return -1;
  }
  template <class C, class B>
  [[nodiscard]] int IndexOf(C* objet, void (B::*methode)(Args...)) const {
    return IndexOf(TIdentiteMethode::De(objet, methode));
  }

  // Removes the first handler with that identity; its former position, or -1.
  int Remove(const TIdentiteMethode& id) {
    const int i = IndexOf(id);
    if (i < 0) return -1;
    FHandlers[static_cast<size_t>(i)]->Retire = true;
    FHandlers.erase(FHandlers.begin() + i);
    return i;
  }
  template <class C, class B>
  int Remove(C* objet, void (B::*methode)(Args...)) {
    return Remove(TIdentiteMethode::De(objet, methode));
  }

  [[nodiscard]] int Count() const { return static_cast<int>(FHandlers.size()); }

  // Fires the event.
  void Invoke(Args... args) {
    if (FDisableCount > 0) return;
    const auto instantane = FHandlers;  // the handlers present when firing starts
    for (const auto& e : instantane) {
      if (!e->Retire) e->Methode.Appel(args...);
    }
  }
  void operator()(Args... args) { Invoke(args...); }

 private:
  struct TEntree {
    TMethode Methode;
    bool Retire;
  };
  std::vector<std::shared_ptr<TEntree>> FHandlers;
};

// An event type: a tag naming the event, with its signature.
//   struct TNotifFermetureApplication : TTypeEvenement<> {};
template <class... Args>
struct TTypeEvenement {
  using TEvent = TMulticastEvent<Args...>;
};

// One event per event type, created on first request, owned by the manager.
class TMulticastEventsManager {
 public:
  template <class TypeEvenement>
  typename TypeEvenement::TEvent& Event() {
    auto& e = FMultiCastEventDict[std::type_index(typeid(TypeEvenement))];
    if (!e) e = std::make_unique<typename TypeEvenement::TEvent>();
    return static_cast<typename TypeEvenement::TEvent&>(*e);
  }

 private:
  std::unordered_map<std::type_index, std::unique_ptr<TMulticastEventBase>> FMultiCastEventDict;
};
