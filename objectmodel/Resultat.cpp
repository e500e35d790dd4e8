/*
 * Keeps a tree of results and the exception that carries one. A result holds references to its
 * children, and its flattened list takes two recursive passes, one to count and one to append.
 * Lever wraps the result in an exception, whose message is the result's text.
 */
#include "objectmodel/Resultat.h"

TResultat::TResultat(bool /*libererSurZero*/) : TObjetInterfacable(true) {}

QString TResultat::GetTexte() { return {}; }
bool TResultat::EstErreur() { return false; }
bool TResultat::EstAnnulation() { return false; }

void TResultat::Lever() {
  // The exception receives this reference, which keeps the result alive while the stack unwinds.
  IPtr<IResultat> moi(static_cast<IResultat*>(this));
  if (EstAnnulation()) throw EResultatAnnulation(moi);
  throw EResultat(moi);
}

int TResultat::NombreResultats() { return static_cast<int>(FResultats.size()); }

IResultats TResultat::GetResultats() { return FResultats; }

qsizetype TResultat::CompterDescendants(const IResultats& enfants) {
  qsizetype n = enfants.size();
  for (const IPtr<IResultat>& e : enfants)
    n += e->NombreResultats() ? CompterDescendants(e->GetResultats()) : 0;
  return n;
}

void TResultat::AjouterDescendants(const IResultats& enfants, IResultats& liste) {
  for (const IPtr<IResultat>& e : enfants) {
    liste.append(e);
    if (e->NombreResultats()) AjouterDescendants(e->GetResultats(), liste);
  }
}

// With children A and B, and C under A, the count is 2 + 1 = 3 and the list is A, C, B; the
// receiver itself is left out.
IResultats TResultat::GetTousLesResultats() {
  IResultats liste;
  liste.reserve(CompterDescendants(FResultats));
  AjouterDescendants(FResultats, liste);
  return liste;
}

void TResultat::AjouterSousResultat(IResultat* enfant) {
  if (enfant) FResultats.append(IPtr<IResultat>(enfant));
}

void TResultat::AjouterDans(IResultat* parent) {
  if (parent) parent->AjouterSousResultat(this);
}

// --- EResultat ---

EResultat::EResultat(IPtr<IResultat> resultat) : FResultat(std::move(resultat)) {
  if (FResultat) DefinirMessage(FResultat->GetTexte());
}

int32_t EResultat::QueryInterface(const TGUID& iid, void** obj) {
  *obj = nullptr;
  return ChercherInterfaces<IInterface, IExceptionAvecResultat>(this, iid, obj) ? S_OK_ : E_NOINTERFACE_;
}

void EResultat::AjouterResultatParent(const IPtr<IResultat>& parent) {
  if (!parent) return;
  // Attach the old result before replacing FResultat: in the other order the parent would be added
  // under itself.
  parent->AjouterSousResultat(FResultat.get());
  FResultat = parent;
  DefinirMessage(parent->GetTexte());
}
