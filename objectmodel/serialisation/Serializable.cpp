/*
 * Turns a class's published properties into an ordered array of typed parameters, and traces,
 * writes and reads an object through that array. Declaring a class resolves each property type to
 * an instantiator and stores it in an extension of the class's meta-information. An object asks
 * that extension for its own parameters at first use, with a per-thread cache that spares later
 * objects the registry lookup. The order of the published property list therefore fixes the
 * accessor indexes, the trace order and the serialised order alike.
 */
#include "objectmodel/serialisation/Serializable.h"

#include "foundation/text/KrFormat.h"
#include "objectmodel/values/ParametresCalendrier.h"

// --- TInstanciateurParametres ---

TInstanciateurParametres::~TInstanciateurParametres() {
  MarquerDestruction();
  FInstanciateurs.clear();
  FNoms.clear();
}

// Instantiator i receives name i, so the result has the same order and length as the two lists.
QList<IPtr<ICustomParametre>> TInstanciateurParametres::CreerParametres() {
  QList<IPtr<ICustomParametre>> parametres;
  parametres.reserve(FInstanciateurs.size());
  for (qsizetype i = 0; i < FInstanciateurs.size(); ++i)
    parametres.append(FInstanciateurs.at(i)->InstancierParametre(FNoms.at(i)));
  return parametres;
}

void TInstanciateurParametres::AjouterParametre(const QString& nom,
                                                const IPtr<IInstanciateurParametre>& instanciateur) {
  // Both lists grow together here; adding to one alone would shift the names against the
  // instantiators.
  FNoms.append(nom);
  FInstanciateurs.append(instanciateur);
}

// --- declaration ---

namespace {
// The meta-information of a property's data type, before the walk to a parameter class.
IPtr<IMetaInfo> MetaInfoTypePropriete(const TProprietePubliee& propriete) {
  // The walk climbs from the property's class until a class linked to a parameter class is found.
  // If no ancestor has such a link, the result is null.
  if (propriete.Type() == TTypeKind::tkClass || propriete.EstVide()) {
    // Any object type falls back to the nearest ancestor stored by a parameter class (the
    // root object class's is TParametreObject).
    IPtr<IMetaInfoClasse> meta = propriete.MetaInfoClasse();
    while (meta && !Interroger<IAvecClasseParametre>(meta)) meta = meta->GetMetaInfoParent();
    return IPtr<IMetaInfo>(meta);
  }
  // Interface types are not looked up by their own name: they all share the entry of the root
  // interface.
  if (propriete.Type() == TTypeKind::tkInterface)
    return TSingletonMetaInfo::GetMetaInfoParNom(QStringLiteral("IINTERFACE"));
  return TSingletonMetaInfo::GetMetaInfoParNom(propriete.NomDuType());
}

// The instantiator of the parameter class that stores the type; null when there is none.
IPtr<IInstanciateurParametre> InstanciateurPour(const IPtr<IMetaInfo>& typeMeta) {
  // Two steps: the type's meta-information leads to the parameter class's meta-information, and
  // that one is asked for the instantiator.
  const auto lien = Interroger<IAvecClasseParametre>(typeMeta);
  if (!lien) return {};
  const IPtr<IMetaInfoClasse> classeParametre = lien->GetMetaInfoClasseParametre();
  return Interroger<IInstanciateurParametre>(classeParametre);
}
}  // namespace

const TClasseSerializable& TSerializable::Classe() {
  // The null publishing parent ends the chain of property-bearing classes here, and the empty list
  // means this root publishes none itself. The descriptor is a single static object, so its
  // address can identify the class in the cache of Parametres().
  static const TClasseSerializableDe<TSerializable> c("TSerializable", &TObjetSerialisable::Classe(), nullptr,
                                                      {});
  return c;
}

IPtr<IMetaInfoClasse> TSerializable::DeclarerClasseSerializable(const TClasseSerializable& classe) {
  TVerrouMetaInfo verrou;
  IPtr<IMetaInfoClasse> meta = ::DeclarerMetaInfoClasse(classe);
  // A class that already has the extension returns at once, so repeated calls do not add its
  // parameters twice.
  if (!meta || Interroger<IInstanciateurParametres>(meta)) return meta;
  IPtr<TInstanciateurParametres> instanciateurs(Creer<TInstanciateurParametres>());
  meta->AjouterInterface(IInstanciateurParametres::IID, instanciateurs.get());
  // The parameter kinds must be declared before the properties are resolved: a QString property,
  // for example, finds its instantiator through meta-information that TParametreString's
  // declaration provides.
  DeclarerTypesParametres();
  DeclarerParametres(classe, instanciateurs.get());
  return meta;
}

void TSerializable::DeclarerTypesParametres() {
  TParametreCardinal::DeclarerMetaInfoClasse();
  TParametreInteger::DeclarerMetaInfoClasse();
  TParametreInt64::DeclarerMetaInfoClasse();
  TParametreBooleen::DeclarerMetaInfoClasse();
  TParametreSingle::DeclarerMetaInfoClasse();
  TParametreReal::DeclarerMetaInfoClasse();
  TParametreDuree::DeclarerMetaInfoClasse();
  TParametreString::DeclarerMetaInfoClasse();
  TParametreDateTime::DeclarerMetaInfoClasse();
  TParametreObject::DeclarerMetaInfoClasse();
  TParametreInterface::DeclarerMetaInfoClasse();
}

void TSerializable::DeclarerParametres(const TClasseSerializable& classe,
                                       IInstanciateurParametres* instanciateurs) {
  const TListeProprietesPubliees proprietes(&classe);
  for (qsizetype i = 0; i < proprietes.Count(); ++i) {
    const TProprietePubliee& propriete = *proprietes.Item(i);
    const IPtr<IInstanciateurParametre> instanciateur = InstanciateurPour(MetaInfoTypePropriete(propriete));
    // A property without an instantiator stops the declaration, because skipping it would shift
    // the index of the properties after it.
    if (!instanciateur)
      throw Exception(Format(LoadResString(Formatter_RS_MetaInfoManquante_S), {propriete.NomDuType()}));
    instanciateurs->AjouterParametre(propriete.Libelle(), instanciateur);
  }
}

// --- the object ---

TSerializable::~TSerializable() {
  MarquerDestruction();
  FParametres.clear();  // then the tracing flag, with the members
}

// Must not be called while a constructor runs: ClasseType() would then give the class under
// construction, and the flag would keep that class's array for the object's whole life.
const QList<IPtr<ICustomParametre>>& TSerializable::Parametres() {
  // A flag rather than a test for an empty list, since a class with no properties has a valid
  // empty array.
  if (!FParametresCrees) {
    // The class's parameter instantiators, found once per thread and class.
    thread_local TCacheMetaInfo<IInstanciateurParametres> cache;
    const TClasseSerializable& classe = ClasseType();
    const size_t empreinte = EmpreinteAdresse(&classe);
    // A hit builds the parameters without taking the registry's lock in this method.
    if (IInstanciateurParametres* connus = cache.Chercher(&classe, empreinte)) {
      FParametres = connus->CreerParametres();
    } else {
      TVerrouMetaInfo verrou;
      const IPtr<IMetaInfoClasse> meta = DeclarerClasseSerializable(classe);
      const auto instanciateurs = Interroger<IInstanciateurParametres>(meta);
      if (instanciateurs) {
        FParametres = instanciateurs->CreerParametres();
        // The pointer is stored with the registry's version while the lock is still held, so the
        // two belong together.
        cache.Garder(&classe, empreinte, instanciateurs.get(), TSingletonMetaInfo::Version());
      }
    }
    // Reached only when nothing above raised; after an exception the next call tries again.
    FParametresCrees = true;
  }
  return FParametres;
}

TCustomParametre* TSerializable::Parametre(qsizetype i) {
  const auto& parametres = Parametres();
  // With two parameters, 0 and 1 are accepted while -1 and 2 raise.
  if (i < 0 || i >= parametres.size()) throw ERangeError(LoadResString(SysConst_RS_ErreurEtendue));
  return parametres.at(i) ? parametres.at(i)->Objet() : nullptr;
}

QString TSerializable::TracerDetail(bool complet, TCustomTraceur* traceur) {
  if (!GetTracageActif()) return {};
  QString texte;
  for (const IPtr<ICustomParametre>& p : Parametres())
    if (p) texte += p->Objet()->Tracer(complet, traceur);
  return texte;
}

QString TSerializable::Tracer(bool complet, TCustomTraceur* traceur) {
  if (!GetTracageActif()) return {};
  // The lambda uses its own argument t, not traceur: TracerClasse replaces a null tracer before
  // calling it.
  return TracageObjets::TracerClasse(traceur, ClasseType().Nom(), [this, complet](TCustomTraceur* t) {
    return TracerEntete(t) + TracerDetail(complet, t);
  });
}

void TSerializable::Serialiser(IFormatter* formatter, TClasseFormat format) {
  for (const IPtr<ICustomParametre>& p : Parametres()) format.Serialiser(p.get(), formatter);
}

// Reads into the existing parameters, creating them first if needed. Position alone links data to
// property: what was written as Texte then Nombre must be read with the same two kinds in that
// order.
void TSerializable::Deserialiser(IFormatter* formatter, TClasseFormat format) {
  for (const IPtr<ICustomParametre>& p : Parametres()) format.Deserialiser(p.get(), formatter);
}

void EnregistrerSerializable() {
  TSerializable::DeclarerTypesParametres();
  TSerializable::DeclarerMetaInfoClasse();
}
