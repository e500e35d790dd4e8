/*
 * Marks outgoing calls made in simulation and wraps incoming calls in a transaction of the base.
 * DebutAppel decodes the annex bytes, switches the base's mode and hands the transaction out
 * through the call's context; FinAppel takes it back from there and closes it. The manager itself
 * keeps no state between the two.
 */
#include "bases/proxies/GestionDonneesAnnexesBaseXi.h"

#include "bases/proxies/ContexteBaseXi.h"
#include "objectmodel/tables/BaseXi.h"
#include "foundation/text/KrFormat.h"

TGestionDonneesAnnexesBaseXi::TGestionDonneesAnnexesBaseXi(bool) : TObjetSerialisable(true) {}

TGestionDonneesAnnexesBaseXi::TGestionDonneesAnnexesBaseXi(TBaseXi* base) : TObjetSerialisable(true), FBase(base) {}

TGestionDonneesAnnexesBaseXi::TGestionDonneesAnnexesBaseXi(IPtr<IContexteSerialisation> contexte)
    : TObjetSerialisable(true), FContexte(std::move(contexte)) {}

bool TGestionDonneesAnnexesBaseXi::ObtenirInterface(const TGUID& iid, void** obj) {
  if (TObjetSerialisable::ObtenirInterface(iid, obj) || ChercherInterfaces<IGestionDonneesAnnexes>(this, iid, obj))
    return true;
  // The context answers for itself, so the caller gets a pointer to that object and not to this
  // manager. It is asked last, after the manager's own interfaces.
  return FContexte && iid == IContexteSerialisation::IID && FContexte->QueryInterface(iid, obj) == S_OK_;
}

TBaseXi* TGestionDonneesAnnexesBaseXi::Base() const {
  if (!FContexte) return FBase;
  // Asked each time: the context no longer reaches a base that is gone.
  const IPtr<IAccesBaseXi> acces = Interroger<IAccesBaseXi>(FContexte->Objet(NomContexteBaseXi));
  return acces ? acces->BaseXi() : nullptr;
}

const QByteArray& TGestionDonneesAnnexesBaseXi::DonneesSimulation() {
  static const QByteArray donnees("SIMULATION", 10);
  return donnees;
}

void TGestionDonneesAnnexesBaseXi::EcrireDonneesAnnexes(QByteArray& donnees) {
  TBaseXi* base = Base();
  // A manager without base writes empty data, exactly as one whose base is out of simulation.
  donnees = base && base->EnSimulation() ? DonneesSimulation() : QByteArray();
}

void TGestionDonneesAnnexesBaseXi::DebutAppel(const QByteArray& donnees, IPtr<IInterface>& contexte) {
  bool simulation = false;
  if (donnees == DonneesSimulation())
    simulation = true;
  else if (!donnees.isEmpty())
    throw Exception(LoadResString(GestionDonneesAnnexes_RS_FormatInconnu));
  // The base is looked up after the bytes are checked, so unknown data raises its own error even
  // when the base is gone.
  TBaseXi* base = Base();
  if (!base) throw EInvalidOperation(Format(LoadResString(ContexteBaseXi_RS_ObjetInconnu_S), {NomContexteBaseXi}));
  IPtr<ITransactionBase> transaction;
  base->SetSimulation(simulation, transaction);
  contexte = IPtr<IInterface>(transaction.get());
}

void TGestionDonneesAnnexesBaseXi::FinAppel(IInterface* contexte, bool succes) {
  const IPtr<ITransactionBase> transaction = Interroger<ITransactionBase>(contexte);
  // A context that carries no transaction leaves nothing to close.
  if (!transaction) return;
  // Success alone is not enough: a call that succeeds in simulation is still rolled back.
  if (succes && !transaction->EnSimulation())
    transaction->ValiderTransaction();
  else
    transaction->AnnulerTransaction();
}

void TGestionDonneesAnnexesBaseXi::Deserialiser(IFormatter* formatter, TClasseFormat format) {
  TObjetSerialisable::Deserialiser(formatter, format);
  // Raises when the context lacks the base, so a manager that was read without error has one.
  FBase = BaseXiDuContexte(formatter);
}
