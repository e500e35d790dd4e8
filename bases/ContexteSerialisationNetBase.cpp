/*
 * Resolves names during reading: the base's tables first, then its file data, then registered
 * objects. Once Oublier has cleared the base, only registered objects are left.
 */
#include "bases/ContexteSerialisationNetBase.h"

#include "bases/NetBase.h"

TContexteSerialisationNetBase::TContexteSerialisationNetBase(TNetBase* base) : FBase(base) {
  // The base is used here without a test, so it must not be null.
  DefinirObjet(QStringLiteral("NetBase"), base->CommeInterface());
  DefinirObjet(NomContexteBaseXi, static_cast<IAccesBaseXi*>(this));
}

IInterface* TContexteSerialisationNetBase::Objet(const QString& nom) {
  if (FBase) {
    if (TCustomNetDonnee* donnee = FBase->TrouverTable(nom)) return static_cast<INetEnvoiPartiel*>(donnee);
    // A base whose files hold network data of their own (the user base's tables).
    if (IDonneeNetFichier* donnee = FBase->NetDonneeParNom(nom)) return donnee;
  }
  return TContexteSerialisation::Objet(nom);
}

TBaseXi* TContexteSerialisationNetBase::BaseXi() { return FBase ? FBase->BaseXi() : nullptr; }
