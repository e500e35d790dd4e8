/*
 * Hands the reading or writing of an object in a command-file format to the object itself when it
 * answers that format's interface, passing the format along. The two older formats descend from
 * the current one, so their reading falls back in steps: their own interface, then the current
 * format's, then the complete form. Writing in them raises before the object is looked at.
 */
#include "objectmodel/tables/FSFichierCommandes.h"

#include "objectmodel/meta/MetaInfo.h"

namespace {

// The one descriptor of a format class (whose destructor is protected), built on first use.
template <class C>
const C& Descripteur(const char* nom, const TClasse* parent) {
  struct TConcret final : C {
    TConcret(const char* n, const TClasse* p) : C(n, p) {}
  };
  // One static exists per C, so the name and parent count on the first call only.
  static const TConcret c(nom, parent);
  return c;
}

[[noreturn]] void RefuserEcriture() {
  throw Exception(LoadResString(FSFichierCommandes_RS_EcritureAncienFormat));
}

}  // namespace

const TFSFichierCommandes& TFSFichierCommandes::Classe() {
  return Descripteur<TFSFichierCommandes>("TFSFichierCommandes", &TFSComplet::Classe());
}

void TFSFichierCommandes::Serialiser(IInterface* objet, IFormatter* formatter) const {
  if (const auto commande = Interroger<IFSFichierCommandes>(objet))
    commande->Serialiser(formatter, *this);
  else
    TFSComplet::Serialiser(objet, formatter);
}

// When an older format falls back here, *this is still that older format's descriptor.
void TFSFichierCommandes::Deserialiser(IInterface* objet, IFormatter* formatter) const {
  if (const auto commande = Interroger<IFSFichierCommandes>(objet))
    commande->Deserialiser(formatter, *this);
  else
    TFSComplet::Deserialiser(objet, formatter);
}

const TFSFichierCommandesPlusFormat& TFSFichierCommandesPlusFormat::Classe() {
  return Descripteur<TFSFichierCommandesPlusFormat>("TFSFichierCommandesPlusFormat",
                                                    &TFSFichierCommandes::Classe());
}

// Without this override, the inherited method would write the current layout under the older
// format.
void TFSFichierCommandesPlusFormat::Serialiser(IInterface*, IFormatter*) const { RefuserEcriture(); }

void TFSFichierCommandesPlusFormat::Deserialiser(IInterface* objet, IFormatter* formatter) const {
  // The fallback below names its class, so it is not dispatched back to this override.
  if (const auto commande = Interroger<IFSFichierCommandesPlusFormat>(objet))
    commande->Deserialiser(formatter, *this);
  else
    TFSFichierCommandes::Deserialiser(objet, formatter);
}

const TFSFichierCommandesAvantArticleNetXiSerialise& TFSFichierCommandesAvantArticleNetXiSerialise::Classe() {
  return Descripteur<TFSFichierCommandesAvantArticleNetXiSerialise>(
      "TFSFichierCommandesAvantArticleNetXiSerialise", &TFSFichierCommandes::Classe());
}

void TFSFichierCommandesAvantArticleNetXiSerialise::Serialiser(IInterface*, IFormatter*) const {
  RefuserEcriture();
}

void TFSFichierCommandesAvantArticleNetXiSerialise::Deserialiser(IInterface* objet,
                                                                 IFormatter* formatter) const {
  // The other older format's interface is not tried: the two are siblings.
  if (const auto commande = Interroger<IFSFichierCommandesAvantArticleNetXiSerialise>(objet))
    commande->Deserialiser(formatter, *this);
  else
    TFSFichierCommandes::Deserialiser(objet, formatter);
}

void EnregistrerFSFichierCommandes() {
  // Classe() also builds the descriptor if nothing has asked for it yet.
  TSingletonMetaInfo::GetMetaInfoClasse(&TFSFichierCommandes::Classe());
  TSingletonMetaInfo::GetMetaInfoClasse(&TFSFichierCommandesPlusFormat::Classe());
  TSingletonMetaInfo::GetMetaInfoClasse(&TFSFichierCommandesAvantArticleNetXiSerialise::Classe());
}
