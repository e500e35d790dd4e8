/*
 * Keeps counted interface pointers by GUID and offers one shared dictionary through static
 * methods. Each non-null entry owns one reference, taken by Ajouter and given back by Supprimer or
 * Vider. Entries leave the table before their references are released, because a release may
 * destroy a service whose destructor uses the dictionary again. The shared dictionary is created
 * on first use and deleted by Finaliser.
 */
#include "foundation/kernel/DictionnaireExtensions.h"

#include "foundation/kernel/KrExceptions.h"
#include "foundation/kernel/ResourceStrings.h"


TDictionnaireExtensions::~TDictionnaireExtensions() { Vider(); }

void TDictionnaireExtensions::Ajouter(const TGUID& iid, IInterface* interface, const void* identite) {
  // Tested before _AddRef, so a refused duplicate leaves the reference count untouched.
  if (FExtensions.contains(iid)) throw EListError(LoadResString(RTLConsts_RS_DoublonsNonAutorises));
  if (interface) interface->_AddRef();
  FExtensions.insert(iid, {interface, identite});
  if (FObservateur) FObservateur(true, iid);
}

IPtr<IInterface> TDictionnaireExtensions::Get(const TGUID& iid) const {
  const auto it = FExtensions.constFind(iid);
  if (it == FExtensions.constEnd()) return {};
  return IPtr<IInterface>(it->Interface);
}

void TDictionnaireExtensions::Supprimer(const TGUID& iid) {
  const auto it = FExtensions.find(iid);
  if (it == FExtensions.end()) return;
  // Copied because erase invalidates the iterator.
  const TEntree entree = *it;
  FExtensions.erase(it);
  // A null registration holds no reference and is removed alone, without looking for others of the
  // same identity.
  if (!entree.Interface) {
    if (FObservateur) FObservateur(false, iid);
    return;
  }
  // Keys are collected first since taking entries out during the walk would disturb the iteration.
  // If A and B were registered with one identity, removing A also takes B, and both references are
  // released below.
  QList<TGUID> memes;
  for (auto i = FExtensions.cbegin(); i != FExtensions.cend(); ++i)
    if (i->Identite == entree.Identite) memes.append(i.key());
  QList<IInterface*> aLiberer{entree.Interface};
  for (const TGUID& g : memes) aLiberer.append(FExtensions.take(g).Interface);
  if (FObservateur) {
    FObservateur(false, iid);
    for (const TGUID& g : memes) FObservateur(false, g);
  }
  for (IInterface* i : aLiberer) i->_Release();
}

// The observer is not told of these removals.
void TDictionnaireExtensions::Vider() {
  const auto entrees = FExtensions.values();
  FExtensions.clear();
  for (const TEntree& e : entrees)
    if (e.Interface) e.Interface->_Release();
}

namespace {
TDictionnaireExtensions*& DictionnaireGlobal() {
  static TDictionnaireExtensions* dictionnaire = nullptr;
  return dictionnaire;
}
}  // namespace

TDictionnaireExtensions& TSingletonDictionnaireExtensions::Dictionnaire() {
  auto& d = DictionnaireGlobal();
  if (!d) {
    d = new TDictionnaireExtensions();
    // Registered with each creation, so a dictionary made again after Finaliser is finalised too.
    InscrireFinalisation(&TSingletonDictionnaireExtensions::Finaliser);
  }
  return *d;
}

IPtr<IInterface> TSingletonDictionnaireExtensions::GetExtension(const TGUID& iid) {
  return Dictionnaire().Get(iid);
}

void TSingletonDictionnaireExtensions::SupprimerExtension(const TGUID& iid) { Dictionnaire().Supprimer(iid); }

void TSingletonDictionnaireExtensions::ViderExtensions() { Dictionnaire().Vider(); }

// The pointer becomes null before the deletion starts, so a service destroyed by it cannot reach
// the dictionary being destroyed.
void TSingletonDictionnaireExtensions::Finaliser() { delete std::exchange(DictionnaireGlobal(), nullptr); }
