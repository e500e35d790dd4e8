/*
 * Gives each serialisable class its registered meta-information and carries out the base behaviour
 * of serialisable objects and exceptions. DeclarerMetaInfoClasse obtains the meta-information of a
 * descriptor and lets that descriptor attach its instantiators; an instantiator later calls the
 * descriptor's Creer and hands the new instance back through IFSComplet. TFSComplet then passes
 * the formatter to that same interface, so the object writes or reads its own content. Objects
 * rely on the counting of TObjetInterfacable, while exceptions carry their own counter, which
 * stays idle until LibererSurZero is called.
 */
#include "objectmodel/serialisation/ObjetSerialisable.h"

#include "objectmodel/meta/TranstypageMemorise.h"

TObjetInterfacable* ObjetInterfacableDe(IInterface* objet) {
  return TranstypageMemorise<TObjetInterfacable>(objet);
}

// The two kinds share no owning base, so each is looked for in turn. An object that is neither a
// TObjetInterfacable nor an EExceptionSerialisable is left as it is.
void LibererObjetInstance(IInterface* objet) {
  if (!objet) return;
  if (auto* o = ObjetInterfacableDe(objet)) {
    o->Free();
  } else if (auto* e = dynamic_cast<EExceptionSerialisable*>(objet)) {
    delete e;
  }
}

IPtr<IMetaInfoClasse> DeclarerMetaInfoClasse(const TClasseInstanciable& classe) {
  // Asked for at every object written or read: kept per thread once declared.
  thread_local TCacheMetaInfo<IMetaInfoClasse> cache;
  const size_t empreinte = EmpreinteAdresse(&classe);
  // A hit skips both the registry and the instantiator test below.
  if (IMetaInfoClasse* declaree = cache.Chercher(&classe, empreinte)) return declaree;
  IPtr<IMetaInfoClasse> meta = TSingletonMetaInfo::GetMetaInfoClasse(&classe);
  // Each thread starts with an empty cache, so a class already declared by another thread comes
  // through here again; the test on IInstanciateur keeps it from getting a second set.
  if (meta && !Interroger<IInstanciateur>(meta)) classe.DeclarerInstanciateurs(meta.get());
  // A null answer is not kept, so the next call asks the registry again.
  if (meta) cache.Garder(&classe, empreinte, meta.get(), TSingletonMetaInfo::Version());
  return meta;
}

namespace {
// Attaches two instantiators of the class: one under IInstanciateur, one under
// IInstanciateurObjetSerialisable. Each lives as part of the meta-information (its container).
template <class TInstanciateur, class TClasseDecrite>
void AjouterInstanciateurs(const TClasseDecrite& classe, IInterfaceExtensible* meta) {
  IPtr<TInstanciateur> general(Creer<TInstanciateur>(classe));
  meta->AjouterInterface(IInstanciateur::IID, general.get());
  IPtr<TInstanciateur> avecDrapeau(Creer<TInstanciateur>(classe));
  meta->AjouterInterface(IInstanciateurObjetSerialisable::IID, avecDrapeau.get());
}
}  // namespace

// --- TObjetSerialisable ---

const TClasseObjetSerialisable& TObjetSerialisable::Classe() {
  // Built on the first call, which also builds the parent's descriptor first; no order of static
  // initialisation between modules is relied on.
  static const TClasseObjetSerialisableDe<TObjetSerialisable> c("TObjetSerialisable",
                                                                &ClasseTObjetInterfacable());
  return c;
}

void TObjetSerialisable::DeclarerInstanciateurs(const TClasseObjetSerialisable& classe,
                                                IInterfaceExtensible* meta) {
  AjouterInstanciateurs<TInstanciateurObjetSerialisable>(classe, meta);
}

int TObjetSerialisable::EcrireVersion(IFormatter* formatter) { return formatter->EcrireBool(false); }

// Must consume exactly what EcrireVersion wrote. The value is dropped, but the formatter's result
// goes back to the caller.
int TObjetSerialisable::LireVersion(IFormatter* formatter) {
  bool ignore = false;
  return formatter->LireBool(ignore);
}

IInterface* TInstanciateurObjetSerialisable::Instancier() {
  TObjetSerialisable* o = FClasse.Creer(false);
  return o ? static_cast<IFSComplet*>(o) : nullptr;
}

// No reference is taken here. With the flag true, the caller has to take one, since it is the
// release of the last reference that frees the object. An abstract class gives null.
IInterface* TInstanciateurObjetSerialisable::Instancier(bool libererSurZero) {
  TObjetSerialisable* o = FClasse.Creer(libererSurZero);
  return o ? static_cast<IFSComplet*>(o) : nullptr;
}

// --- EExceptionSerialisable ---

const TClasseExceptionSerialisable& EExceptionSerialisable::Classe() {
  static const TClasseExceptionSerialisableDe<EExceptionSerialisable> c("EExceptionSerialisable",
                                                                        &ClasseException());
  return c;
}

// Exceptions have no constructor with a free-on-zero flag, so one instantiator is enough: its
// Instancier and InstancierInterface cover the two kinds of ownership.
void EExceptionSerialisable::DeclarerInstanciateurs(const TClasseExceptionSerialisable& classe,
                                                    IInterfaceExtensible* meta) {
  IPtr<TInstanciateurExceptionSerialisable> instanciateur(Creer<TInstanciateurExceptionSerialisable>(classe));
  meta->AjouterInterface(IInstanciateur::IID, instanciateur.get());
}

bool EExceptionSerialisable::ObtenirInterface(const TGUID& iid, void** obj) {
  *obj = nullptr;
  return ChercherInterfaces<IInterface, IFSComplet, IAvecMetaInfoClasse>(this, iid, obj);
}

// Final, so a descendant adds interfaces by overriding ObtenirInterface.
int32_t EExceptionSerialisable::QueryInterface(const TGUID& iid, void** obj) {
  *obj = nullptr;
  return ObtenirInterface(iid, obj) ? S_OK_ : E_NOINTERFACE_;
}

// While the exception is not counted, the counter does not move and the answer is a constant 1.
int32_t EExceptionSerialisable::_AddRef() { return FCompte ? ++FCompteur : 1; }

int32_t EExceptionSerialisable::_Release() {
  if (!FCompte) return 1;
  // Kept in a local because the member no longer exists after the delete.
  const int32_t reste = --FCompteur;
  if (reste == 0) delete this;
  return reste;
}

void EExceptionSerialisable::Serialiser(IFormatter* formatter, TClasseFormat) {
  formatter->EcrireString(Message());
}

// When LireString answers -1 the message stays as it was, which is empty for an exception fresh
// from its instantiator.
void EExceptionSerialisable::Deserialiser(IFormatter* formatter, TClasseFormat) {
  QString message;
  if (formatter->LireString(message) != -1) DefinirMessage(message);
}

// The tests go from the most derived class to the most general: an EExceptionSerialisable is also
// an Exception, and testing that first would lose its class and keep only the message.
EExceptionSerialisable* VersExceptionSerialisable(const std::exception& e) {
  if (const auto* s = dynamic_cast<const EExceptionSerialisable*>(&e)) return s->Cloner();
  if (const auto* k = dynamic_cast<const Exception*>(&e)) return new EExceptionSerialisable(k->Message());
  return new EExceptionSerialisable(QString::fromUtf8(e.what()));
}

IInterface* TInstanciateurExceptionSerialisable::Instancier() {
  EExceptionSerialisable* e = FClasse.Creer(QString());
  return e ? static_cast<IFSComplet*>(e) : nullptr;
}

IPtr<IInterface> TInstanciateurExceptionSerialisable::InstancierInterface() {
  EExceptionSerialisable* e = FClasse.Creer(QString());
  if (!e) return {};
  // Has to come before the first reference is taken. A reference taken earlier would leave the
  // counter at 0, and its release would then bring it to -1, which never frees the exception.
  e->LibererSurZero();
  return IPtr<IInterface>(static_cast<IFSComplet*>(e));
}

// --- TFSComplet ---

const TFSComplet& TFSComplet::Classe() {
  static const TFSComplet c("TFSComplet", &TCustomFormatSerialisation::Classe());
  return c;
}

void TFSComplet::Serialiser(IInterface* objet, IFormatter* formatter) const {
  if (const auto complet = Interroger<IFSComplet>(objet)) complet->Serialiser(formatter, *this);
}

// Mirrors Serialiser: an object without IFSComplet wrote nothing, so nothing is read for it.
void TFSComplet::Deserialiser(IInterface* objet, IFormatter* formatter) const {
  if (const auto complet = Interroger<IFSComplet>(objet)) complet->Deserialiser(formatter, *this);
}

// --- registration ---

void EnregistrerObjetSerialisable() {
  // The format is only made known to the registry, without instantiators; the exception class
  // below gets its own, so that a reader can create it by name.
  TSingletonMetaInfo::GetMetaInfoClasse(&TFSComplet::Classe());
  EExceptionSerialisable::DeclarerMetaInfoClasse();
}
