/*
 * Turns the choice of a behaviour descriptor into the way an order is processed. The synchronous
 * and asynchronous descriptors share one template and differ only in the interface they ask of the
 * interlocutor, while the local one ignores the interlocutor and calls the order itself. Each
 * concrete descriptor is a single static object, built on the first call of its Classe() and
 * linked to the descriptor of TComportementCS as its parent.
 */
#include "objectmodel/orders/ComportementsCS.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "foundation/text/KrFormat.h"
#include "objectmodel/values/Erreur.h"
#include "objectmodel/meta/ErreurTranstypage.h"
#include "objectmodel/meta/MetaInfo.h"
#include "objectmodel/orders/OrdreReseau.h"

namespace {

IPtr<IResultat> Erreur(const QString& message) { return IPtr<IResultat>(Creer<TErreur>(message)); }

// The class name of any object: its class meta-information's class when it has one, else the
// C++ type's name.
QString NomClasseObjet(IInterface* objet) {
  // The argument must not be null, because typeid below dereferences it; the caller substitutes
  // "nil" beforehand. An object whose meta-information is null or has no class falls through to
  // the C++ name.
  if (const auto avecMeta = Interroger<IAvecMetaInfoClasse>(objet)) {
    const IPtr<IMetaInfoClasse> meta = avecMeta->GetMetaInfoClasse();
    if (meta && meta->GetClasse()) return meta->GetClasse()->Nom();
  }
  const char* brut = typeid(*objet).name();
  int statut = 0;
  // The demangled buffer is allocated with malloc, so it is released with free after QString has
  // copied it. On failure the raw name is kept, and free accepts the null pointer. For a global
  // class TFoo, "4TFoo" becomes "TFoo".
  char* lisible = abi::__cxa_demangle(brut, nullptr, nullptr, &statut);
  const QString nom = QString::fromLatin1(statut == 0 && lisible ? lisible : brut);
  std::free(lisible);
  return nom;
}

// The sending behaviours: the interlocutor's interface I sends the order.
template <class I>
IPtr<IResultat> TraiterParInterlocuteur(const TComportementCS& comportement, IInterface* ordre,
                                        IInterlocuteur* interlocuteur, int32_t aAutorisationsSpeciales) {
  // Without an interlocutor the result is null, not an error result, so callers must tell the two
  // apart.
  if (!interlocuteur) return {};
  if (const auto envoi = Interroger<I>(interlocuteur)) {
    // The order's type is checked only once the interlocutor is known to offer I. A null order
    // also fails this cast, since dynamic_cast of null gives null.
    auto* o = dynamic_cast<TOrdreReseau*>(ordre);
    if (!o) LeverTranstypageInvalide();
    return envoi->Traiter(o, aAutorisationsSpeciales);
  }
  if (ordre && Interroger<I>(ordre))
    return Erreur(Format(LoadResString(ComportementsCS_RS_TraitementObsolete_S), {comportement.Nom()}));
  return Erreur(Format(LoadResString(ComportementsCS_RS_ComportementNonImplemente_S), {comportement.Nom()}));
}

}  // namespace

const TClasse& TComportementCS::Classe() {
  // The abstract class has a pure virtual Traiter and cannot be instantiated, so a TClasseSimple
  // describes it, whereas the concrete behaviours are their own descriptors.
  static const TClasseSimple c("TComportementCS", &ClasseTObjetInterfacable());
  return c;
}

const TComportementSynchrone& TComportementSynchrone::Classe() {
  static const TComportementSynchrone c("TComportementSynchrone", &TComportementCS::Classe());
  return c;
}

IPtr<IResultat> TComportementSynchrone::Traiter(IInterface* ordre, IInterlocuteur* interlocuteur,
                                                int32_t aAutorisationsSpeciales) const {
  return TraiterParInterlocuteur<IComportementSynchrone>(*this, ordre, interlocuteur,
                                                         aAutorisationsSpeciales);
}

const TComportementAsynchrone& TComportementAsynchrone::Classe() {
  static const TComportementAsynchrone c("TComportementAsynchrone", &TComportementCS::Classe());
  return c;
}

IPtr<IResultat> TComportementAsynchrone::Traiter(IInterface* ordre, IInterlocuteur* interlocuteur,
                                                 int32_t aAutorisationsSpeciales) const {
  return TraiterParInterlocuteur<IComportementAsynchrone>(*this, ordre, interlocuteur,
                                                          aAutorisationsSpeciales);
}

const TComportementLocal& TComportementLocal::Classe() {
  static const TComportementLocal c("TComportementLocal", &TComportementCS::Classe());
  return c;
}

IPtr<IResultat> TComportementLocal::Traiter(IInterface* ordre, IInterlocuteur*, int32_t) const {
  // A null order and an object of another type both fail the cast and end in the error result
  // below.
  if (auto* o = dynamic_cast<TOrdreReseau*>(ordre)) return o->TraiterLocalement();
  return Erreur(Format(LoadResString(ComportementsCS_RS_PasUnOrdreReseau_S),
                       {ordre ? NomClasseObjet(ordre) : QStringLiteral("nil")}));
}
