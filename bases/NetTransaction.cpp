/*
 * Runs one level of a nested transaction, from its opening to its validation or rollback.
 * ValiderTransaction and AnnulerTransaction both go through Terminer, which calls Valider or
 * Annuler, frees the remaining commands and makes the parent the base's current transaction again.
 * An outermost validation commits its commands through the base; a nested one hands them to its
 * parent.
 */
#include "bases/NetTransaction.h"

#include "bases/NetBaseTrans.h"

// Without a parent the level is 0; a child of level 0 gets level 1. Simulation is inherited, so a
// child of a simulated transaction is simulated whatever the argument says.
TNetTransaction::TNetTransaction(TNetBaseTrans* base, IPtr<ITransactionBase> parent, bool simulation)
    : FBase(base),
      FParent(std::move(parent)),
      FNiveau(FParent ? FParent->Niveau() + 1 : 0),
      FSimulation(simulation || (FParent && FParent->EnSimulation())) {
  if (FBase->BaseXi()) FTransactionXi.DebutTransaction(FBase->BaseXi());
}

TNetTransaction::~TNetTransaction() { LibererCommandes(FCommandes); }

void TNetTransaction::NouvelleSousTransaction(IPtr<ITransactionBase>& transaction) {
  FBase->NouvelleTransaction(false, transaction);
}

void TNetTransaction::AjouterInfos(TInfosTransactionSupplementaire* infos) {
  // The vector's unique_ptr takes ownership of the pointer; null is ignored.
  if (infos) FInfos.emplace_back(infos);
}

TInfosTransactionSupplementaire* TNetTransaction::Infos(const QString& nom) {
  for (const auto& i : FInfos)
    if (i->Nom() == nom) return i.get();
  return nullptr;
}

void TNetTransaction::AjouterCommandes(TListeCommandes& commandes) {
  FCommandes.append(std::exchange(commandes, {}));
}

void TNetTransaction::Terminer(bool valider) {
  if (FTerminee) return;
  const IPtr<TNetTransaction> garde(this);
  // An inner transaction left open: every one is rolled back, this one too, nothing is kept.
  IPtr<ITransactionBase> courante = FBase->TransactionCourante();
  if (courante && courante->Niveau() != FNiveau) {
    while ((courante = FBase->TransactionCourante()) && courante->Niveau() > FNiveau) courante->AnnulerTransaction();
    Terminer(false);
    throw Exception(LoadResString(NetBaseTrans_RS_OubliFinTransaction));
  }
  // Set before the work starts, so a later call returns at once, even when Valider throws.
  FTerminee = true;
  try {
    valider ? Valider() : Annuler();
  } catch (...) {
    LibererCommandes(FCommandes);
    FBase->SetTransactionCourante(FParent);
    if (FSimulation) FBase->SortirSimulation();
    throw;
  }
  LibererCommandes(FCommandes);
  FBase->SetTransactionCourante(FParent);
  if (FSimulation) FBase->SortirSimulation();
}

void TNetTransaction::Valider() {
  auto* parent = dynamic_cast<TNetTransaction*>(FParent.get());
  // The outermost transaction's commands reach the file before its changes are kept: when
  // the file refuses them (a full disk...), the changes are undone and memory stays what the
  // file holds.
  if (!parent && !FCommandes.isEmpty()) {
    try {
      FBase->CommitCommandes(FCommandes, true, false);
    } catch (...) {
      Annuler();
      throw;
    }
  }
  FTransactionXi.Commit();
  for (const auto& i : FInfos) i->Commit();
  // AjouterCommandes empties the list, so Terminer frees nothing that the parent now holds.
  if (parent && !FCommandes.isEmpty()) parent->AjouterCommandes(FCommandes);
}

void TNetTransaction::Annuler() {
  FTransactionXi.Rollback();
  for (const auto& i : FInfos) i->Rollback(static_cast<ITransactionBase*>(this), nullptr);
  LibererCommandes(FCommandes);
}
