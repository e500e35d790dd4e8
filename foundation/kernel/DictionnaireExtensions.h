#pragma once
// The program-wide extension dictionary: services are published under the GUID of one of
// their interfaces and fetched back by GUID. Main thread only.
//
// Accessor convention: the header that declares a service interface IX offers
//   IPtr<IX> GetX() { return GetExtensionAs<IX>(); }
// which answers null when nothing is registered; callers cope with null.

#include <QList>
#include <functional>
#include <initializer_list>

#include "foundation/kernel/Interfaces.h"
#include "foundation/kernel/ObjetInterfacable.h"

class TDictionnaireExtensions {
 public:
  TDictionnaireExtensions() = default;
  TDictionnaireExtensions(const TDictionnaireExtensions&) = delete;
  TDictionnaireExtensions& operator=(const TDictionnaireExtensions&) = delete;
  ~TDictionnaireExtensions();

  // Registers the interface; `identite` is the interface pointer as the caller holds it
  // (two interfaces of one object are two registrations). Raises EListError on a duplicate.
  void Ajouter(const TGUID& iid, IInterface* interface, const void* identite);
  [[nodiscard]] IPtr<IInterface> Get(const TGUID& iid) const;
  void Supprimer(const TGUID& iid);
  void Vider();
  [[nodiscard]] int Count() const { return static_cast<int>(FExtensions.size()); }
  // Told of each GUID added (true) or removed (false) by Ajouter and Supprimer, in that order;
  // lets a test follow a start-up and a shut-down. Empty by default.
  using TObservateur = std::function<void(bool ajout, const TGUID& iid)>;
  void SetObservateur(TObservateur observateur) { FObservateur = std::move(observateur); }

 private:
  struct TEntree {
    IInterface* Interface;  // counted
    const void* Identite;
  };
  QHash<TGUID, TEntree> FExtensions;
  TObservateur FObservateur;
};

class TSingletonDictionnaireExtensions : public TClasseFinalisable {
 public:
  template <class I>
  static void AjouterExtension(const TGUID& iid, const IPtr<I>& interface) {
    Dictionnaire().Ajouter(iid, static_cast<IInterface*>(interface.get()),
                           static_cast<const void*>(interface.get()));
  }
  // Registers the same interface under each GUID, first to last.
  template <class I>
  static void AjouterExtension(std::initializer_list<TGUID> iids, const IPtr<I>& interface) {
    for (const TGUID& g : iids) AjouterExtension(g, interface);
  }
  [[nodiscard]] static IPtr<IInterface> GetExtension(const TGUID& iid);
  // Removes the GUID and every other GUID bound to the same interface.
  static void SupprimerExtension(const TGUID& iid);
  static void ViderExtensions();
  static void SetObservateur(TDictionnaireExtensions::TObservateur observateur) {
    Dictionnaire().SetObservateur(std::move(observateur));
  }

  static void Finaliser();

 private:
  static TDictionnaireExtensions& Dictionnaire();
};

// The service registered under I's GUID, as an I; null when absent.
template <class I>
IPtr<I> GetExtensionAs() {
  return Interroger<I>(TSingletonDictionnaireExtensions::GetExtension(I::IID));
}
