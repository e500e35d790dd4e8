/*
 * Keeps a tree of counted results and lets one travel as an exception. Lever throws the result
 * itself, AjouterResultatParent can then put it under a parent, and the exception takes its
 * message from the result it currently holds. Children are streamed through the formatter's object
 * calls.
 */
#include "objectmodel/values/Resultat.h"

TResultat::TResultat(bool /*libererSurZero*/) : TObjetSerialisable(true) {}

QString TResultat::GetTexte() { return {}; }
bool TResultat::EstErreur() { return false; }
bool TResultat::EstAnnulation() { return false; }

void TResultat::Lever() {
  // The exception receives a counted reference, so the result outlives the caller's own references
  // while it is thrown.
  IPtr<IResultat> moi(static_cast<IResultat*>(this));
  if (EstAnnulation()) throw EResultatAnnulation(moi);
  throw EResultat(moi);
}

int TResultat::NombreResultats() { return static_cast<int>(FResultats.size()); }

IResultats TResultat::GetResultats() { return FResultats; }

// Counts at all depths so that the list is reserved once: two children, one with three leaves,
// give 2 + 3 = 5. The recursion needs a tree without cycles.
qsizetype TResultat::CompterDescendants(const IResultats& enfants) {
  qsizetype n = enfants.size();
  for (const IPtr<IResultat>& e : enfants)
    n += e->NombreResultats() ? CompterDescendants(e->GetResultats()) : 0;
  return n;
}

void TResultat::AjouterDescendants(const IResultats& enfants, IResultats& liste) {
  for (const IPtr<IResultat>& e : enfants) {
    // A parent comes before its children: A holding A1, followed by B, gives A, A1, B.
    liste.append(e);
    if (e->NombreResultats()) AjouterDescendants(e->GetResultats(), liste);
  }
}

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

void TResultat::Serialiser(IFormatter* formatter, TClasseFormat format) {
  formatter->EcrireInteger(static_cast<int32_t>(FResultats.size()));
  for (const IPtr<IResultat>& e : FResultats) formatter->EcrireObjet(e.get(), format);
}

void TResultat::Deserialiser(IFormatter* formatter, TClasseFormat format) {
  int32_t nombre = 0;
  if (formatter->LireInteger(nombre) < 0 || nombre <= 0) return;
  // No allocation from the count: each object read consumes bytes, so a count beyond the
  // stream ends with the formatter's read error.
  for (int32_t i = 0; i < nombre; ++i) {
    IPtr<IInterface> objet;
    if (formatter->LireObjet(format, objet) < 0) return;
    // An object that does not answer IResultat is dropped, so fewer than nombre children may be
    // added.
    if (const IPtr<IResultat> r = Interroger<IResultat>(objet)) FResultats.append(r);
  }
}

// --- EResultat ---

EResultat::EResultat(IPtr<IResultat> resultat) : FResultat(std::move(resultat)) {
  if (FResultat) DefinirMessage(FResultat->GetTexte());
}

void EResultat::AjouterResultatParent(const IPtr<IResultat>& parent) {
  if (!parent) return;
  // The old result must go under the parent before FResultat is replaced; otherwise the parent
  // would be added to itself.
  parent->AjouterSousResultat(FResultat.get());
  FResultat = parent;
  DefinirMessage(parent->GetTexte());
}

void EResultat::Serialiser(IFormatter* formatter, TClasseFormat format) {
  EExceptionSerialisable::Serialiser(formatter, format);
  formatter->EcrireObjet(FResultat.get(), format);
}

void EResultat::Deserialiser(IFormatter* formatter, TClasseFormat format) {
  EExceptionSerialisable::Deserialiser(formatter, format);
  IPtr<IInterface> objet;
  if (formatter->LireObjet(format, objet) < 0) return;
  FResultat = Interroger<IResultat>(objet);
  // The message is taken again from the result just read; with no result, it is left alone.
  if (FResultat) DefinirMessage(FResultat->GetTexte());
}
