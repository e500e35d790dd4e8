/*
 * Looks up objects by name in a formatter's serialisation context and asks them for the interface
 * the caller needs. The two context getters share one lookup, which fails before the cast is
 * tried, so an absent name and an object of the wrong kind raise different errors.
 */
#include "bases/proxies/ContexteBaseXi.h"

#include "foundation/text/KrFormat.h"
#include "objectmodel/meta/ErreurTranstypage.h"
#include "objectmodel/tables/XiClientServeur.h"

namespace {

IInterface* ObjetDuContexte(IFormatter* formatter, const QString& nom) {
  const IPtr<IContexteSerialisation> contexte = formatter ? formatter->GetContexte() : nullptr;
  IInterface* objet = contexte ? contexte->Objet(nom) : nullptr;
  if (!objet) throw EReadError(Format(LoadResString(ContexteBaseXi_RS_ObjetInconnu_S), {nom}));
  return objet;
}

}  // namespace

TBaseXi* BaseXiDuContexte(IFormatter* formatter) {
  const IPtr<IAccesBaseXi> acces = Interroger<IAccesBaseXi>(ObjetDuContexte(formatter, NomContexteBaseXi));
  if (!acces) LeverTranstypageInvalide();
  return acces->BaseXi();
}

IPtr<INetXi> NetXiDuContexte(IFormatter* formatter, const QString& nom) {
  IPtr<INetXi> table = Interroger<INetXi>(ObjetDuContexte(formatter, nom));
  if (!table) LeverTranstypageInvalide();
  return table;
}

QString NomNetXi(TXiClientServeur_* table) {
  QString nom;
  // The delegate pointer lives just for this test; a null table takes the same path as one without
  // delegate.
  if (const IPtr<IPersistanceXi> persistance = table ? table->GetPersistance() : nullptr) persistance->Nom(nom);
  return nom;
}
