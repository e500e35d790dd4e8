/*
 * Collects the problems found by registered objects into a single error, with one list of objects
 * per calling thread. TSingletonVerifiables builds the service and its storage on demand and
 * registers them inactive; a run then works on a copy of the calling thread's list.
 */
#include "foundation/services/Verifiables.h"

#include "foundation/kernel/KrExceptions.h"
#include "foundation/kernel/ResourceStrings.h"

KR_RESOURCESTRING(Verifiables_RS_FabriqueResultatsAbsente, "Aucune fabrique de résultats n'est enregistrée");

// --- TStockageVerifiablesParThread ---

namespace {

std::atomic<uint64_t> ProchainIdentifiantStockage{1};

struct TRaccourciThread {
  // Identifiers start at 1, so 0 matches no storage and a thread's first access does the full
  // lookup.
  uint64_t Stockage = 0;
  TListeInterfaces* Liste = nullptr;
};
thread_local TRaccourciThread RaccourciThread;

}  // namespace

TStockageVerifiablesParThread::TStockageVerifiablesParThread()
    : FIdentifiant(ProchainIdentifiantStockage.fetch_add(1)) {}

TStockageVerifiablesParThread::~TStockageVerifiablesParThread() {
  // Set before LibererTout: releasing an object can lead back to GetDonnees, where the shortcut
  // could name a list already freed.
  FEnDestruction = true;
  LibererTout();
}

TListeInterfaces* TStockageVerifiablesParThread::GetDonnees() {
  if (FEnDestruction) return TStockageInterfacesParThread::GetDonnees();
  TRaccourciThread& r = RaccourciThread;
  // One slot per thread: going from storage 1 to storage 2 costs one base lookup, then the pointer
  // is reused. This needs the base to keep a thread's list at the same address while the storage
  // lives.
  if (r.Stockage != FIdentifiant) r = {FIdentifiant, TStockageInterfacesParThread::GetDonnees()};
  return r.Liste;
}

// --- TServiceVerifiables ---

bool TServiceVerifiables::Ajouter(IInterface* interface) {
  if (!Interroger<IVerifiable>(interface)) return false;
  return TServiceInterfaces::Ajouter(interface);
}

IPtr<IErreur> TServiceVerifiables::ExecuterService() {
  IPtr<IErreur> erreur;
  const TListeInterfaces verifiables = Interfaces();  // a verification may register or remove objects
  for (const IPtr<IInterface>& i : verifiables) {
    const IPtr<IVerifiable> v = Interroger<IVerifiable>(i);
    if (!v) continue;
    const IPtr<IResultat> resultat = v->Verifier(nullptr);
    if (!resultat) continue;
    // Created at the first problem, so a run without problems needs no factory and returns null.
    if (!erreur) {
      const IPtr<IFabriqueResultats> fabrique = GetFabriqueResultats();
      if (!fabrique) throw EInvalidOperation(LoadResString(Verifiables_RS_FabriqueResultatsAbsente));
      erreur = fabrique->CreerErreur(QString::fromLatin1(MessageVerification));
    }
    erreur->AjouterSousResultat(resultat.get());
  }
  if (erreur) {
    // Invoquer publishes the same error again, as a TErreurServiceEvent, once this method returns
    // it.
    if (TMulticastEventsManager* e = EvenementsServices())
      e->Event<TErreurVerificationEvent>().Invoke(erreur);
  }
  return erreur;
}

// --- TSingletonVerifiables ---

namespace {
TServiceVerifiables*& ServiceVerifiables() {
  static TServiceVerifiables* service = nullptr;
  return service;
}
}  // namespace

IPtr<IServiceInterfaces> TSingletonVerifiables::GetService(bool creer) {
  TServiceVerifiables*& service = ServiceVerifiables();
  if (!service && creer) {
    auto* stockage = new TStockageVerifiablesParThread();
    service = Creer<TServiceVerifiables>(QStringLiteral("TSingletonVerifiables"), stockage);
    // The storage has to exist before the service, so its owner is set afterwards; the service's
    // destructor deletes the storage only when it is that owner.
    stockage->DefinirProprietaire(service);
    TServicesApplication::Ajouter(service, TServicesApplication::S_Defaut, false, TServicesApplication::PS_1);
    InscrireFinalisation(&TSingletonVerifiables::Finaliser);
  }
  return IPtr<IServiceInterfaces>(service);
}

void TSingletonVerifiables::Finaliser() {
  // Cleared first, so that GetService(false) called during the release gives null and not a
  // service being freed.
  TServiceVerifiables* service = std::exchange(ServiceVerifiables(), nullptr);
  if (!service) return;
  TServicesApplication::Enlever(service);
  service->Free();
}
