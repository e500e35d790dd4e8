/*
 * Implements nested transactions with copies made on demand. Opening a level only raises a
 * counter; the first change turns the counted levels into one copy, linked in front of the older
 * copies. Commit and Rollback therefore consume the object's own counter first, then the newest
 * copy. The collection passes each call to its singletons in the order they were added.
 */
#include "objectmodel/tables/ObjetTransactionnel.h"

#include <algorithm>

// Virtual calls on this object now stop at this class, so the loop unwinds the chain without
// restoring descendants' fields.
TObjetTransactionnel::~TObjetTransactionnel() {
  while (EnTransaction()) Rollback();
}

int TObjetTransactionnel::NiveauTransaction() const {
  int n = 0;
  for (const TObjetTransactionnel* o = this; o != nullptr; o = o->FBackup.get()) {
    n += o->FNbDemandesTransactions;
    if (o != this) ++n;
  }
  return n;
}

// Callers have already moved the rest of the chain out of the copy. Clearing its counter and
// backup leaves it outside any transaction, so its destructor rolls nothing back.
void TObjetTransactionnel::Jeter(std::unique_ptr<TObjetTransactionnel> copie) {
  copie->FinaliserSauvegarde();
  copie->FBackup.reset();
  copie->FNbDemandesTransactions = 0;
}

// With two requested levels, the copy takes a counter of 1 and stands itself for the other level,
// while the object restarts at 0: NiveauTransaction still gives 0 + 1 + 1 = 2. A counter of 0
// means no level, or one already backed up.
void TObjetTransactionnel::SauvegarderAvantModification() {
  if (FNbDemandesTransactions == 0) return;
  std::unique_ptr<TObjetTransactionnel> copie = CreerCopie();
  if (!copie) return;
  copie->CopierDepuis(*this);
  copie->FNbDemandesTransactions = FNbDemandesTransactions - 1;
  copie->FBackup = std::move(FBackup);
  FBackup = std::move(copie);
  FNbDemandesTransactions = 0;
}

void TObjetTransactionnel::Commit() {
  if (FNbDemandesTransactions > 0) {
    --FNbDemandesTransactions;
    return;
  }
  if (!FBackup) return;
  // The copy also stands for enclosing levels: it is kept, with one level fewer, so that their
  // rollback still finds the older state.
  if (FBackup->FNbDemandesTransactions > 0) {
    --FBackup->FNbDemandesTransactions;
    return;
  }
  std::unique_ptr<TObjetTransactionnel> copie = std::move(FBackup);
  FBackup = std::move(copie->FBackup);
  Jeter(std::move(copie));
}

void TObjetTransactionnel::Rollback() {
  if (FNbDemandesTransactions > 0) {
    --FNbDemandesTransactions;
    return;
  }
  if (!FBackup) {
    AnnulerSansSauvegarde();
    return;
  }
  std::unique_ptr<TObjetTransactionnel> copie = std::move(FBackup);
  CopierDepuis(*copie);
  FNbDemandesTransactions = copie->FNbDemandesTransactions;
  FBackup = std::move(copie->FBackup);
  Jeter(std::move(copie));
}

void TCollectionSingletonsTransactionnels::Ajouter(std::unique_ptr<TObjetTransactionnel> singleton) {
  const TObjetTransactionnel& objet = *singleton;
  // The key is the dynamic class, so Singleton<T> finds only an object of exactly T.
  auto& place = FSingletons[std::type_index(typeid(objet))];
  // The old pointer must leave FOrdre before the assignment to place frees its object.
  if (place) FOrdre.erase(std::find(FOrdre.begin(), FOrdre.end(), place.get()));
  FOrdre.push_back(singleton.get());
  place = std::move(singleton);
}

void TCollectionSingletonsTransactionnels::Initialiser() {
  for (TObjetTransactionnel* o : FOrdre) o->Initialiser();
}
void TCollectionSingletonsTransactionnels::InitTransaction() {
  for (TObjetTransactionnel* o : FOrdre) o->InitTransaction();
}
void TCollectionSingletonsTransactionnels::Commit() {
  for (TObjetTransactionnel* o : FOrdre) o->Commit();
}
void TCollectionSingletonsTransactionnels::Rollback() {
  for (TObjetTransactionnel* o : FOrdre) o->Rollback();
}
