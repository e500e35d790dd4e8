#include "foundation/kernel/ObjetInterfacable.h"

#include <thread>
#include <vector>

TObjetInterfacable::TObjetInterfacable(bool libererSurZero) : FLibererSurZero(libererSurZero) {}

TObjetInterfacable::TObjetInterfacable(IInterface* conteneur, bool libererSurZero)
    : FConteneur(conteneur), FLibererSurZero(libererSurZero) {}

TObjetInterfacable::~TObjetInterfacable() {
  MarquerDestruction();
  FConteneur = nullptr;  // dropped, never released
}

bool TObjetInterfacable::ObtenirInterface(const TGUID& iid, void** obj) {
  *obj = nullptr;
  return ChercherInterfaces<IInterface, IAvecConteneur>(this, iid, obj);
}

int32_t TObjetInterfacable::QueryInterface(const TGUID& iid, void** obj) {
  if (FConteneur) return FConteneur->QueryInterface(iid, obj);
  *obj = nullptr;
  return ObtenirInterface(iid, obj) ? S_OK_ : E_NOINTERFACE_;
}

int32_t TObjetInterfacable::_AddRef() {
  if (FConteneur) return FConteneur->_AddRef();
  return ++FCompteur;
}

int32_t TObjetInterfacable::_Release() {
  // A release through the container can destroy the container, which releases this object
  // again from its destructor: FEnUsage keeps the memory of this object until the outermost
  // frame is done, so the object is destroyed exactly once.
  ++FEnUsage;
  int32_t resultat;
  if (FConteneur) {
    try {
      resultat = FConteneur->_Release();
    } catch (...) {
      resultat = -1;
    }
  } else {
    resultat = --FCompteur;
  }
  if (resultat == 0 && FConstruit && !FDestruction && FLibererSurZero) FDestructionDemandee = true;
  --FEnUsage;
  DetruireSiPossible();
  return resultat;
}

void TObjetInterfacable::DetruireSiPossible() {
  if (!FDestructionDemandee || FDestruction || FEnUsage > 0) return;
  if (!FConteneur && FCompteur > 0) return;  // still referenced: freed at the last release
  MarquerDestruction();
  try {
    delete this;
  } catch (...) {
    // A failing destruction is swallowed.
  }
}

void TObjetInterfacable::Free() {
  if (FDestruction) return;
  FDestructionDemandee = true;
  if (FConteneur) {
    // Aggregated: its references count on the container; free it now, unless its own release
    // is under way (the container, ending inside that release, frees it): then at the end of
    // that release.
    if (FEnUsage > 0) return;
    MarquerDestruction();
    delete this;
    return;
  }
  DetruireSiPossible();
}

bool TObjetInterfacable::DefinirConteneur(IInterface* conteneur) {
  if (FConteneur || !conteneur) return false;
  FConteneur = conteneur;
  // The references go to the container; a construction bias stays with the object.
  const int32_t references = FCompteur - BiaisConstruction();
  for (int32_t i = 0; i < references; ++i) conteneur->_AddRef();
  FCompteur = BiaisConstruction();
  return true;
}

void TObjetInterfacable::TerminerConstruction() {
  if (FConstruit || FDestruction) return;
  FConstruit = true;
  if (FBiais) {
    FBiais = false;
    --FCompteur;  // back to the references others hold; never a freeing
  }
}

// --- TObjetInterfacableExtensible ---

TObjetInterfacableExtensible::~TObjetInterfacableExtensible() {
  MarquerDestruction();
  if (FInterfaces) {
    const auto ajoutees = FInterfaces->values();
    for (const TInterfaceAjoutee& a : ajoutees) {
      _AddRef();
      a.Objet->_Release();  // reaches this object, back at 0: each added free-on-zero object ends
    }
    delete FInterfaces;
    FInterfaces = nullptr;
  }
}

bool TObjetInterfacableExtensible::ObtenirInterface(const TGUID& iid, void** obj) {
  if (TObjetInterfacable::ObtenirInterface(iid, obj)) return true;
  if (ChercherInterfaces<IInterfaceExtensible>(this, iid, obj)) return true;
  if (!FInterfaces) return false;
  const auto it = FInterfaces->constFind(iid);
  if (it == FInterfaces->constEnd()) return false;
  *obj = it->Interface;
  _AddRef();
  return true;
}

bool TObjetInterfacableExtensible::AjouterInterface(const TGUID& iid, IAvecConteneur* objet) {
  if (!objet) return false;
  if (!FInterfaces) FInterfaces = new QHash<TGUID, TInterfaceAjoutee>();
  void* interfaceObjet = nullptr;
  if (objet->QueryInterface(iid, &interfaceObjet) != S_OK_ || !interfaceObjet) return false;
  IInterface* commeInterface = objet;  // the same object, through its IInterface
  bool ajoute = false;
  if (!FInterfaces->contains(iid) && objet->DefinirConteneur(static_cast<IInterfaceExtensible*>(this))) {
    FInterfaces->insert(iid, {interfaceObjet, commeInterface});
    ajoute = true;
  }
  commeInterface->_Release();  // the reference the query took (now counted on this object when added)
  return ajoute;
}

// --- instantiators ---

IPtr<IInterface> TCustomInstanciateur::InstancierInterface() {
  IInterface* o = Instancier();
  if (!o) return {};
  return IPtr<IInterface>(o);
}

// --- class finalisers ---

namespace {
std::vector<TClasseNonInstanciable::TypeClasseFinalisable>& ListeFinalisations() {
  static std::vector<TClasseNonInstanciable::TypeClasseFinalisable> liste;
  return liste;
}
}  // namespace

void TClasseNonInstanciable::InscrireFinalisation(TypeClasseFinalisable finaliser) {
  if (finaliser) ListeFinalisations().push_back(finaliser);
}

int NombreFinalisationsInscrites() { return static_cast<int>(ListeFinalisations().size()); }

void FinaliserClasses() {
  auto& liste = ListeFinalisations();
  int croissances = 0;
  while (!liste.empty()) {
    const auto finaliser = liste.back();
    liste.pop_back();
    const size_t avant = liste.size();
    try {
      finaliser();
    } catch (...) {
      // A failing finaliser is skipped.
    }
    if (liste.size() > avant && ++croissances > 100) break;
  }
  liste.clear();
}

// --- global critical section ---

namespace {
constexpr uint32_t EtatLiberationDemandee = 0x80000000u;
constexpr uint32_t EtatInitialise = 0x40000000u;
constexpr uint32_t UnInitialisateur = 0x100000u;

std::recursive_mutex& Mutex(TypeSectionCritiqueGlobale& s) {
  return *std::launder(reinterpret_cast<std::recursive_mutex*>(s.Section));
}
}  // namespace

void EntrerSectionCritiqueGlobale(TypeSectionCritiqueGlobale& s) {
  s.Etat.fetch_add(1);
  while ((s.Etat.load() & EtatInitialise) == 0) {
    const uint32_t avant = s.Etat.fetch_add(UnInitialisateur);
    if ((avant & 0x3FF00000u) == 0) {
      if ((s.Etat.load() & EtatInitialise) == 0) {
        new (s.Section) std::recursive_mutex();
        s.Etat.fetch_add(EtatInitialise);
      }
    } else {
      std::this_thread::yield();
    }
    s.Etat.fetch_sub(UnInitialisateur);
  }
  Mutex(s).lock();
}

void SortirSectionCritiqueGlobale(TypeSectionCritiqueGlobale& s) {
  Mutex(s).unlock();
  s.Etat.fetch_sub(1);
  uint32_t attendu = EtatLiberationDemandee | EtatInitialise;
  if (s.Etat.compare_exchange_strong(attendu, EtatLiberationDemandee | UnInitialisateur)) {
    Mutex(s).~recursive_mutex();
    s.Etat.fetch_sub(UnInitialisateur);
  }
}

void LibererSectionCritiqueGlobale(TypeSectionCritiqueGlobale& s) {
  if (s.Liberee) return;
  s.Liberee = true;
  // Release asked; the section is deleted by the next leave that leaves no user.
  s.Etat.fetch_add(EtatLiberationDemandee);
  uint32_t attendu = EtatLiberationDemandee | EtatInitialise;
  if (s.Etat.compare_exchange_strong(attendu, EtatLiberationDemandee | UnInitialisateur)) {
    Mutex(s).~recursive_mutex();
    s.Etat.fetch_sub(UnInitialisateur);
  }
}

TypeSectionCritiqueGlobale& SectionCritiqueGlobale() {
  static TypeSectionCritiqueGlobale section{};
  return section;
}
