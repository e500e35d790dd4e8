#pragma once
// The verification service: registered "verifiable" objects check themselves on each run, and
// the problems they report are gathered into one error published through
// TErreurVerificationEvent. Objects are registered per calling thread; the service runs on
// the main thread and therefore checks the objects the main thread registered.

#include <atomic>
#include <cstdint>

#include "foundation/kernel/IResultat.h"
#include "foundation/services/ServicesApplication.h"
#include "foundation/thread/StockageDonnees.h"

class IVerifiable : public virtual IInterface {
 public:
  KR_INTERFACE("{8DA79C1D-901D-4D7B-A53C-B7C615F57A0A}");
  // Checks the object: null when all is well. The verification service passes a null context.
  [[nodiscard]] virtual IPtr<IResultat> Verifier(IInterface* contexte) = 0;
};

// Per-thread interface lists with a thread-local shortcut to the calling thread's list.
class TStockageVerifiablesParThread : public TStockageInterfacesParThread {
 public:
  TStockageVerifiablesParThread();
  ~TStockageVerifiablesParThread() override;
  TListeInterfaces* GetDonnees() override;

 private:
  uint64_t FIdentifiant;  // never reused: a thread's shortcut can never name another storage
  std::atomic<bool> FEnDestruction{false};
};

class TServiceVerifiables : public TServiceInterfaces {
 public:
  // The message of the error that gathers the problems of one run.
  static constexpr const char* MessageVerification = "TServiceVerifiables.Verifier";

  using TServiceInterfaces::TServiceInterfaces;
  // Refuses what does not answer IVerifiable.
  bool Ajouter(IInterface* interface) override;

 protected:
  IPtr<IErreur> ExecuterService() override;
};

// The one verification service, registered (inactive, S_Defaut, PS_1) at its creation.
class TSingletonVerifiables : public TSingletonServiceInterfaces<TSingletonVerifiables> {
 public:
  [[nodiscard]] static IPtr<IServiceInterfaces> GetService(bool creer);
  // Removes the service from the application's services and frees it.
  static void Finaliser();
};
