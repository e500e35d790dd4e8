#include "foundation/services/ServicesApplication.h"

#include <array>

#include "foundation/kernel/KrExceptions.h"

// --- module-level events manager ---

namespace {

TMulticastEventsManager*& EvenementsGlobaux() {
  static TMulticastEventsManager* evenements = nullptr;
  return evenements;
}

void LibererEvenementsServices() { delete std::exchange(EvenementsGlobaux(), nullptr); }

}  // namespace

TMulticastEventsManager* EvenementsServices() { return EvenementsGlobaux(); }

void InitialiserEvenementsServices() {
  if (EvenementsGlobaux()) return;
  EvenementsGlobaux() = new TMulticastEventsManager();
  TClasseNonInstanciable::InscrireFinalisation(&LibererEvenementsServices);
}

// --- TServicesApplication ---

namespace {

using TServicesInscrits = QList<IPtr<IServiceCorvane>>;
constexpr int NombrePriorites = 3;
using TListesServices = std::array<std::array<TServicesInscrits, NombrePriorites>, 2>;  // [kind][priority]

TListesServices*& ListesGlobales() {
  static TListesServices* listes = nullptr;
  return listes;
}

TListesServices& Listes() {
  auto& l = ListesGlobales();
  if (!l) {
    l = new TListesServices();
    TClasseNonInstanciable::InscrireFinalisation(&TServicesApplication::Finaliser);
  }
  return *l;
}

// Object identity, whatever interface of the object the pointer is.
const IInterface* Identite(IInterface* i) { return i; }

qsizetype IndexDe(const TServicesInscrits& liste, IServiceCorvane* service) {
  for (qsizetype i = 0; i < liste.size(); ++i)
    if (Identite(liste[i].get()) == Identite(service)) return i;
  return -1;
}

}  // namespace

bool TServicesApplication::Ajouter(IServiceCorvane* service, TypeGenreService genre, bool activer,
                                   TypePriorite priorite) {
  if (!service) return false;
  TListesServices& listes = Listes();
  const bool nouveau = !Enlever(service);
  listes[genre][priorite].append(IPtr<IServiceCorvane>(service));
  if (activer) service->SetServiceActif(true);
  return nouveau;
}

bool TServicesApplication::Enlever(IServiceCorvane* service) {
  if (!service) return false;
  TListesServices& listes = Listes();
  bool trouve = false;
  for (auto& parPriorite : listes) {
    for (TServicesInscrits& liste : parPriorite) {
      const qsizetype i = IndexDe(liste, service);
      if (i < 0) continue;
      const IPtr<IServiceCorvane> garde = liste.takeAt(i);  // released after the lists are consistent
      trouve = true;
      break;
    }
  }
  return trouve;
}

void TServicesApplication::Invoquer(TypeGenreService genre) {
  Listes();
  for (int p = 0; p < NombrePriorites; ++p) {
    // The count is taken when the list's turn starts; a list that shrinks meanwhile ends
    // the turn early. A service's error is published by the service itself.
    const TListesServices* listes = ListesGlobales();
    if (!listes) return;
    const qsizetype nombre = (*listes)[genre][p].size();
    for (qsizetype i = 0; i < nombre; ++i) {
      listes = ListesGlobales();
      if (!listes || i >= (*listes)[genre][p].size()) break;
      const IPtr<IServiceCorvane> service = (*listes)[genre][p][i];
      if (service->GetServiceActif()) (void)service->Invoquer();
    }
  }
}

void TServicesApplication::Arreter() {
  TListesServices tous = Listes();  // a copy: deactivation handlers may change the lists
  for (const auto& parPriorite : tous)
    for (const TServicesInscrits& liste : parPriorite)
      for (const IPtr<IServiceCorvane>& s : liste) s->SetServiceActif(false);
}

void TServicesApplication::Finaliser() { delete std::exchange(ListesGlobales(), nullptr); }

// --- TServiceCorvane ---

TServiceCorvane::TServiceCorvane(const QString& nom, TStockageDonnees* stockage)
    : TObjetInterfacable(false), FNom(nom), FStockage(stockage) {
  if (!FStockage) FStockage = new TStockageInterfaces(this);
}

TServiceCorvane::~TServiceCorvane() {
  MarquerDestruction();  // the event below takes and drops references to this object
  try {
    SetServiceActif(false);
  } catch (...) {
    // A handler's failure must not escape a destructor.
  }
  if (FStockage && FStockage->Proprietaire() == this) delete FStockage;
}

void TServiceCorvane::SetServiceActif(bool actif) {
  if (actif == FActif) return;
  FActif = actif;
  if (TMulticastEventsManager* e = EvenementsServices())
    e->Event<TActivationServiceEvent>().Invoke(IPtr<IServiceCorvane>(this));
}

namespace {

// The error result of an exception raised by a service's work; null for an EAbort. Raises
// again what cannot be turned into an error.
IPtr<IErreur> ErreurDeException(std::exception_ptr exception) {
  const IPtr<IFabriqueResultats> fabrique = GetFabriqueResultats();
  try {
    std::rethrow_exception(exception);
  } catch (const EAbort&) {
    return {};
  } catch (Exception& e) {
    IPtr<IResultat> porte;
    if (auto* avecResultat = dynamic_cast<IExceptionAvecResultat*>(&e)) porte = avecResultat->GetResultat();
    if (IPtr<IErreur> erreur = Interroger<IErreur>(porte)) return erreur;
    if (!fabrique) throw;
    IPtr<IErreur> erreur = fabrique->CreerErreur(e.Message());
    erreur->AjouterSousResultat(porte.get());
    return erreur;
  } catch (const std::exception& e) {
    if (!fabrique) throw;
    return fabrique->CreerErreur(QString::fromUtf8(e.what()));
  }
}

}  // namespace

IPtr<IErreur> TServiceCorvane::Invoquer() {
  if (FEnCours) return {};
  const IPtr<IServiceCorvane> moi(this);  // the work or a handler may Free() the service
  FEnCours = true;
  IPtr<IErreur> erreur;
  try {
    try {
      FStockage->Nettoyer();
      erreur = ExecuterService();
    } catch (...) {
      erreur = ErreurDeException(std::current_exception());
    }
    if (erreur) {
      if (TMulticastEventsManager* e = EvenementsServices())
        e->Event<TErreurServiceEvent>().Invoke(moi, erreur);
    }
  } catch (...) {
    // A handler failed, or the exception could not become an error: the service may run again.
    FEnCours = false;
    if (FInvoquerUneSeuleFois) {
      try {
        SetServiceActif(false);
      } catch (...) {
        // The first failure is the one reported.
      }
    }
    throw;
  }
  FEnCours = false;
  if (FInvoquerUneSeuleFois) SetServiceActif(false);
  return erreur;
}

// --- TServiceInterfaces ---

TServiceInterfaces::TServiceInterfaces(const QString& nom, TStockageDe<TListeInterfaces>* stockage)
    : TServiceCorvane(nom, stockage),
      // Without a storage given, the base created a TStockageInterfaces.
      FStockageInterfaces(static_cast<TStockageDe<TListeInterfaces>*>(Stockage())) {}

bool TServiceInterfaces::Ajouter(IInterface* interface) {
  if (!interface) return false;
  TListeInterfaces& liste = Interfaces();
  for (const IPtr<IInterface>& i : liste)
    if (i.get() == interface) return false;
  liste.append(IPtr<IInterface>(interface));
  return true;
}

bool TServiceInterfaces::Enlever(IInterface* interface) {
  if (!interface) return false;
  TListeInterfaces& liste = Interfaces();
  for (qsizetype i = 0; i < liste.size(); ++i) {
    if (liste[i].get() == interface) {
      const IPtr<IInterface> garde = liste.takeAt(i);
      return true;
    }
  }
  return false;
}
