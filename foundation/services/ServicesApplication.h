#pragma once
// Idle-time application services: objects with a name, an active flag and an invoke-once
// flag, whose work returns an error result instead of raising, run by the message loop on
// every turn with an empty queue (S_Defaut) and during idle processing (S_OnIdle), in three
// priorities per kind. Services, lists and events are used from the main thread only.

#include <QList>
#include <QString>

#include "foundation/kernel/IResultat.h"
#include "foundation/kernel/MulticastEvent.h"
#include "foundation/kernel/ObjetInterfacable.h"
#include "foundation/thread/StockageDonnees.h"

class IServiceCorvane : public virtual IInterface {
 public:
  KR_INTERFACE("{1C4FC6CA-13B2-43DA-896D-A8534D13CB79}");
  [[nodiscard]] virtual QString GetNom() = 0;
  [[nodiscard]] virtual bool GetServiceActif() = 0;
  virtual void SetServiceActif(bool actif) = 0;
  [[nodiscard]] virtual bool GetInvoquerUneSeuleFois() = 0;
  virtual void SetInvoquerUneSeuleFois(bool uneSeuleFois) = 0;
  // Runs the service's work; the error it reports, or null.
  virtual IPtr<IErreur> Invoquer() = 0;
};

class IServiceInterfaces : public virtual IServiceCorvane {
 public:
  KR_INTERFACE("{F8BCB4C7-9BA5-4079-A002-0A0301413796}");
  // True when appended (an interface already there is not appended again).
  virtual bool Ajouter(IInterface* interface) = 0;
  // True when it was there.
  virtual bool Enlever(IInterface* interface) = 0;
};

// Events of the module-level events manager.
struct TActivationServiceEvent : TTypeEvenement<const IPtr<IServiceCorvane>&> {
};  // activation and deactivation
struct TErreurServiceEvent : TTypeEvenement<const IPtr<IServiceCorvane>&, const IPtr<IErreur>&> {};
struct TErreurVerificationEvent : TTypeEvenement<const IPtr<IErreur>&> {};

// The module-level events manager of the services: created by InitialiserEvenementsServices
// (the foundation's registration), freed by its class finaliser; null outside that span.
[[nodiscard]] TMulticastEventsManager* EvenementsServices();
void InitialiserEvenementsServices();

class TServicesApplication : public TClasseFinalisable {
 public:
  enum TypeGenreService { S_Defaut, S_OnIdle };
  enum TypePriorite { PS_1, PS_2, PS_3 };  // run in this order

  // Registers the service in the list of its kind and priority, removing it from any other
  // list first; true when it was not registered before. Activates it when asked.
  static bool Ajouter(IServiceCorvane* service, TypeGenreService genre, bool activer, TypePriorite priorite);
  // Removes the service from every kind; true when it was registered.
  static bool Enlever(IServiceCorvane* service);
  // Runs the active services of a kind, priority by priority, in list order.
  static void Invoquer(TypeGenreService genre);
  // Deactivates every service.
  static void Arreter();

  static void Finaliser();
};

// Base of the services. Constructed owned (free-on-zero false): the owner ends it with Free().
class TServiceCorvane : public TObjetInterfacable, public virtual IServiceCorvane {
 public:
  // Without a storage, the service creates and owns a TStockageInterfaces. A storage given
  // is freed with the service when its owner is the service.
  explicit TServiceCorvane(const QString& nom, TStockageDonnees* stockage = nullptr);
  ~TServiceCorvane() override;
  KR_INTERFACES(TObjetInterfacable, IServiceCorvane)

  QString GetNom() override { return FNom; }
  bool GetServiceActif() override { return FActif; }
  // Fires TActivationServiceEvent when the flag changes.
  void SetServiceActif(bool actif) override;
  bool GetInvoquerUneSeuleFois() override { return FInvoquerUneSeuleFois; }
  void SetInvoquerUneSeuleFois(bool uneSeuleFois) override { FInvoquerUneSeuleFois = uneSeuleFois; }
  // Cleans the storage and runs ExecuterService; a call from within the work gives null and
  // runs nothing. An error is published through TErreurServiceEvent. An exception of the
  // work becomes the error result (an EAbort, no error); an invoke-once service is inactive
  // after its run.
  IPtr<IErreur> Invoquer() override;

  [[nodiscard]] TStockageDonnees* Stockage() const { return FStockage; }
  [[nodiscard]] bool EnCours() const { return FEnCours; }

 protected:
  // The service's work.
  virtual IPtr<IErreur> ExecuterService() = 0;

 private:
  QString FNom;
  bool FInvoquerUneSeuleFois = false;
  bool FEnCours = false;
  bool FActif = false;
  TStockageDonnees* FStockage;
};

// A service whose storage's data is an interface list.
class TServiceInterfaces : public TServiceCorvane, public virtual IServiceInterfaces {
 public:
  explicit TServiceInterfaces(const QString& nom, TStockageDe<TListeInterfaces>* stockage = nullptr);
  KR_INTERFACES(TServiceCorvane, IServiceInterfaces)

  // Interfaces are compared by object identity.
  bool Ajouter(IInterface* interface) override;
  bool Enlever(IInterface* interface) override;

 protected:
  [[nodiscard]] TListeInterfaces& Interfaces() { return *FStockageInterfaces->GetDonnees(); }

 private:
  TStockageDe<TListeInterfaces>* FStockageInterfaces;
};

// Class operations over the one service of a descendant D, which provides
//   static IPtr<I> GetService(bool creer);  // null when absent and creer is false
//   static void Finaliser();
template <class D>
class TSingletonService : public TClasseFinalisable {
 public:
  [[nodiscard]] static QString GetNom() { return D::GetService(true)->GetNom(); }
  [[nodiscard]] static bool GetServiceActif() {
    const auto s = D::GetService(false);
    return s && s->GetServiceActif();
  }
  static void SetServiceActif(bool actif) {
    if (const auto s = D::GetService(actif)) s->SetServiceActif(actif);
  }
  [[nodiscard]] static bool GetInvoquerUneSeuleFois() {
    const auto s = D::GetService(false);
    return s && s->GetInvoquerUneSeuleFois();
  }
  static void SetInvoquerUneSeuleFois(bool uneSeuleFois) {
    if (const auto s = D::GetService(uneSeuleFois)) s->SetInvoquerUneSeuleFois(uneSeuleFois);
  }
  static IPtr<IErreur> Invoquer() { return D::GetService(true)->Invoquer(); }
};

template <class D>
class TSingletonServiceInterfaces : public TSingletonService<D> {
 public:
  static bool Ajouter(IInterface* interface) { return D::GetService(true)->Ajouter(interface); }
  static bool Enlever(IInterface* interface) {
    const auto s = D::GetService(false);
    return s && s->Enlever(interface);
  }
};
