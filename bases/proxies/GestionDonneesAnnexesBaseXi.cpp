#include "bases/proxies/GestionDonneesAnnexesBaseXi.h"

#include "bases/proxies/ContexteBaseXi.h"
#include "objectmodel/BaseXi.h"
#include "foundation/text/KrFormat.h"

TGestionDonneesAnnexesBaseXi::TGestionDonneesAnnexesBaseXi(bool) : TObjetSerialisable(true) {}

TGestionDonneesAnnexesBaseXi::TGestionDonneesAnnexesBaseXi(TBaseXi* base) : TObjetSerialisable(true), FBase(base) {}

const QByteArray& TGestionDonneesAnnexesBaseXi::DonneesSimulation() {
  static const QByteArray donnees("SIMULATION", 10);
  return donnees;
}

void TGestionDonneesAnnexesBaseXi::EcrireDonneesAnnexes(QByteArray& donnees) {
  donnees = FBase && FBase->EnSimulation() ? DonneesSimulation() : QByteArray();
}

void TGestionDonneesAnnexesBaseXi::DebutAppel(const QByteArray& donnees, IPtr<IInterface>& contexte) {
  bool simulation = false;
  if (donnees == DonneesSimulation())
    simulation = true;
  else if (!donnees.isEmpty())
    throw Exception(LoadResString(GestionDonneesAnnexes_RS_FormatInconnu));
  if (!FBase) throw EInvalidOperation(Format(LoadResString(ContexteBaseXi_RS_ObjetInconnu_S), {NomContexteBaseXi}));
  IPtr<ITransactionBase> transaction;
  FBase->SetSimulation(simulation, transaction);
  contexte = IPtr<IInterface>(transaction.get());
}

void TGestionDonneesAnnexesBaseXi::FinAppel(IInterface* contexte, bool succes) {
  const IPtr<ITransactionBase> transaction = Interroger<ITransactionBase>(contexte);
  if (!transaction) return;
  if (succes && !transaction->EnSimulation())
    transaction->ValiderTransaction();
  else
    transaction->AnnulerTransaction();
}

void TGestionDonneesAnnexesBaseXi::Deserialiser(IFormatter* formatter, TClasseFormat format) {
  TObjetSerialisable::Deserialiser(formatter, format);
  FBase = BaseXiDuContexte(formatter);
}
