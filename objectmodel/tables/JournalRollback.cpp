/*
 * Keeps undo entries and open levels as two linked lists; a new level records the newest entry at
 * that moment, so what is chained after PrevOp was added since it opened.
 */
#include "objectmodel/tables/JournalRollback.h"

TJournalRollback::TJournalRollback(int tailleMaxAuxData, void (*libererSauvegarde)(TypeOpRollback*))
    : TAllocateurParBloc(TailleEntete() + tailleMaxAuxData, 3), FLibererSauvegarde(libererSauvegarde) {}

TJournalRollback::~TJournalRollback() {
  while (FTransactionCourante != nullptr) PopTrans();
}

void* TJournalRollback::AjouterOpPosVal(TypeGenreRollback genre) {
  auto* op = static_cast<TypeOpRollback*>(Allouer());
  op->Genre = genre;
  op->Next = FOp;
  FOp = op;
  return Donnees(op);
}

void TJournalRollback::InitNewTrans() {
  FTransactionCourante = new TTransaction{FTransactionCourante, FOp, nullptr};
  ++FNbTrans;
}

void TJournalRollback::PopTrans() {
  TTransaction* t = FTransactionCourante;
  if (t == nullptr) return;
  if (t->FullBackup != nullptr) {
    FLibererSauvegarde(t->FullBackup);
    --FNbBackups;
  }
  // Only the level's record is deleted: FOp and the entries chained since PrevOp stay as they are.
  FTransactionCourante = t->Next;
  delete t;
  --FNbTrans;
}
