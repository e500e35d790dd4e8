/*
 * Holds what the typed parameters share: their complete stream form, their trace, and the
 * registration that links a parameter class to its data type. The complete form ends in
 * SerialiserValeur, and TFSElements calls that same method directly, so a kind encodes its value
 * once for both forms. DeclarerClasseParametre links class and type in both directions, and the
 * destructor of TAvecMetaInfoTypeDonnee undoes the uncounted half.
 */
#include "objectmodel/values/Parametres.h"

#include "objectmodel/meta/TranstypageMemorise.h"

// --- TCustomParametre ---

const TClasseObjetSerialisable& TCustomParametre::Classe() {
  static const TClasseObjetSerialisableDe<TCustomParametre> c("TCustomParametre",
                                                              &TObjetSerialisable::Classe());
  return c;
}

void TCustomParametre::DeclarerInstanciateurs(const TClasseObjetSerialisable& classe,
                                              IInterfaceExtensible* meta) {
  IPtr<TInstanciateurParametre> general(Creer<TInstanciateurParametre>(classe));
  meta->AjouterInterface(IInstanciateur::IID, general.get());
  IPtr<TInstanciateurParametre> parametre(Creer<TInstanciateurParametre>(classe));
  meta->AjouterInterface(IInstanciateurParametre::IID, parametre.get());
}

IPtr<IMetaInfoClasse> TCustomParametre::DeclarerClasseParametre(const TClasseObjetSerialisable& classe,
                                                                const IPtr<IMetaInfo>& metaInfoTypeDonnee) {
  IPtr<IMetaInfoClasse> meta = ::DeclarerMetaInfoClasse(classe);
  // A class that already carries its type link returns here, so a repeated declaration adds no
  // second extension; without a type, the class stays declared but unlinked.
  if (!meta || Interroger<IAvecMetaInfoTypeDonnee>(meta) || !metaInfoTypeDonnee) return meta;
  IPtr<TAvecMetaInfoTypeDonnee> versType(Creer<TAvecMetaInfoTypeDonnee>(metaInfoTypeDonnee, meta.get()));
  meta->AjouterInterface(IAvecMetaInfoTypeDonnee::IID, versType.get());
  // The first parameter class declared for a type is the one found from it.
  if (!Interroger<IAvecClasseParametre>(metaInfoTypeDonnee)) {
    IPtr<TAvecClasseParametre> versClasse(Creer<TAvecClasseParametre>(meta.get()));
    metaInfoTypeDonnee->AjouterInterface(IAvecClasseParametre::IID, versClasse.get());
  }
  return meta;
}

void TCustomParametre::Serialiser(IFormatter* formatter, TClasseFormat format) {
  // No field name or length goes out here, so Deserialiser must read the same fields in the same
  // order.
  formatter->EcrireBool(false);
  formatter->EcrireString(FNom);
  formatter->EcrireBool(FLibererValeur);
  formatter->EcrireInteger(FTag);
  SerialiserValeur(formatter, format);
}

void TCustomParametre::Deserialiser(IFormatter* formatter, TClasseFormat format) {
  bool entete = false;
  formatter->LireBool(entete);
  formatter->LireString(FNom);
  formatter->LireBool(FLibererValeur);
  formatter->LireInteger(FTag);
  DeserialiserValeur(formatter, format);
}

QString TCustomParametre::Tracer(bool complet, TCustomTraceur* traceur) {
  if (!GetTracageActif()) return {};
  return TracageObjets::TracerClasse(traceur, ClasseType().Nom(), [this, complet](TCustomTraceur* t) {
    return TracerEntete(t) + TracerDetail(complet, t);
  });
}

void TCustomParametre::Assigner(TCustomParametre* source) {
  // TParametreDe overrides this and sets the value before copying the flag, so the old value is
  // emptied under the old flag.
  if (!source) LeverTranstypageInvalide();
  AssignerNomEtDrapeau(*source);
}

// --- TFSElements ---

const TFSElements& TFSElements::Classe() {
  static const TFSElements c("TFSElements", &TFSComplet::Classe());
  return c;
}

void TFSElements::Serialiser(IInterface* objet, IFormatter* formatter) const {
  if (const auto elements = Interroger<IFSElements>(objet))
    elements->SerialiserValeur(formatter, *this);
  else
    TFSComplet::Serialiser(objet, formatter);
}

void TFSElements::Deserialiser(IInterface* objet, IFormatter* formatter) const {
  // Nothing written here marks which form was used, so the object read into must answer
  // IFSElements exactly when the written one did.
  if (const auto elements = Interroger<IFSElements>(objet))
    elements->DeserialiserValeur(formatter, *this);
  else
    TFSComplet::Deserialiser(objet, formatter);
}

// --- instantiators and meta-information extensions ---

TObjetInterfacable* TInstanciateurParametre::Instancier() { return FClasse.Creer(true); }

IPtr<ICustomParametre> TInstanciateurParametre::InstancierParametre(const QString& nom) {
  TObjetSerialisable* cree = FClasse.Creer(true);
  auto* parametre = TranstypageMemorise<TCustomParametre>(cree);
  if (!parametre) {
    // Taking one reference and dropping it at the return ends an object of the wrong class, which
    // would otherwise stay without an owner.
    const IPtr<IInterface> libere(cree ? static_cast<IFSComplet*>(cree) : nullptr);  // freed here
    return {};
  }
  parametre->FNom = nom;
  return IPtr<ICustomParametre>(parametre);
}

// The link is cleared only by the class it names: if A and B both store type T and A was declared
// first, T names A, and destroying B leaves T unchanged.
TAvecMetaInfoTypeDonnee::~TAvecMetaInfoTypeDonnee() {
  MarquerDestruction();
  if (FMetaInfo)
    if (const auto lien = Interroger<IAvecClasseParametre>(FMetaInfo))
      if (lien->Objet()->ClasseParametreNonCompte() == FClasseParametre)
        lien->SetMetaInfoClasseParametre(nullptr);
  FMetaInfo = nullptr;
}

void EnregistrerParametres() { TSingletonMetaInfo::GetMetaInfoClasse(&TFSElements::Classe()); }
