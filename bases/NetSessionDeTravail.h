#pragma once
// The work session of a base: whether the base was modified since its last save, and an event
// fired when that changes. The base tells its session of every change made through a table's
// persistence delegate or to a parameter set, and of every save.
//
// This session does not track (SuiviActif answers false: it never becomes modified); a
// descendant that tracks modifications answers true.
//
// Ownership: created by its base on first use (or given to it) and held by the base; main
// thread only.

#include "foundation/kernel/MulticastEvent.h"
#include "foundation/kernel/ObjetInterfacable.h"

class ISessionDeTravail : public virtual IInterface {
 public:
  KR_INTERFACE("{ABDCEADC-0EEF-4706-AD17-CE837023DE36}");
  // The base was saved.
  virtual void FinModification() = 0;
  // The base was changed.
  virtual void SignalerModification() = 0;
  [[nodiscard]] virtual bool EstModifiee() = 0;
};

class TNetSessionDeTravail;
// Fired with the session when its "modified" flag changes.
using TSessionDeTravailChangeEvent = TMulticastEvent<TNetSessionDeTravail*>;

class TNetSessionDeTravail : public TObjetInterfacable, public virtual ISessionDeTravail {
 public:
  // `reference`: what the session was created for (may be null; held).
  explicit TNetSessionDeTravail(IPtr<IInterface> reference = {}) : FReference(std::move(reference)) {}
  KR_INTERFACES(TObjetInterfacable, ISessionDeTravail)

  // Whether changes are tracked: false here.
  [[nodiscard]] virtual bool SuiviActif() { return false; }

  void FinModification() override;
  void SignalerModification() override;
  bool EstModifiee() override { return FModifiee; }

  [[nodiscard]] TSessionDeTravailChangeEvent& SurChangement() { return FSurChangement; }
  [[nodiscard]] const IPtr<IInterface>& Reference() const { return FReference; }

 private:
  TSessionDeTravailChangeEvent FSurChangement;
  IPtr<IInterface> FReference;
  bool FModifiee = false;
};
