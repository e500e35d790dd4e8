#pragma once
// Rollback journal of the transactional collections: nested levels, and undo entries chained
// from newest to oldest, served by a block allocator.

#include <cstdint>

#include "objectmodel/values/AllocateurParBloc.h"

enum class TypeGenreRollback : uint8_t {
  opInsert = 0,   // an element was deleted: insert it back
  opDel = 1,      // an element was inserted: delete it
  opMove = 2,     // an element was moved from A to B: move it back
  opRestore = 3,  // the collection was cleared: put the saved array back (full backup)
  opSet = 4,      // an element was replaced: write the old value back
};

// Header of a journal entry; the entry's data follows it.
struct TypeOpRollback {
  TypeGenreRollback Genre;
  TypeOpRollback* Next;  // older entry
};

class TJournalRollback : public TAllocateurParBloc {
 public:
  // One open level.
  struct TTransaction {
    TTransaction* Next;          // enclosing level, null for the outermost
    TypeOpRollback* PrevOp;      // newest entry when the level opened
    TypeOpRollback* FullBackup;  // the level's full backup, null when none
  };

  // libererSauvegarde frees the saved array of an unreleased full-backup entry.
  TJournalRollback(int tailleMaxAuxData, void (*libererSauvegarde)(TypeOpRollback*));
  // Pops every level (freeing their unreleased full backups).
  ~TJournalRollback() override;

  // Takes an entry, chains it as the newest and answers the address of its data.
  void* AjouterOpPosVal(TypeGenreRollback genre);
  static void* Donnees(TypeOpRollback* op) { return reinterpret_cast<char*>(op) + TailleEntete(); }
  void RendreOp(TypeOpRollback* op) { Liberer(op); }

  void InitNewTrans();
  // Closes the innermost level (frees its unreleased full backup).
  void PopTrans();

  [[nodiscard]] TTransaction* TransactionCourante() const { return FTransactionCourante; }
  [[nodiscard]] int NbTrans() const { return FNbTrans; }
  [[nodiscard]] int NbBackups() const { return FNbBackups; }
  [[nodiscard]] TypeOpRollback* Op() const { return FOp; }
  void DefinirOp(TypeOpRollback* op) { FOp = op; }
  void ModifierNbBackups(int delta) { FNbBackups += delta; }

  static constexpr int TailleEntete() { return (static_cast<int>(sizeof(TypeOpRollback)) + 7) / 8 * 8; }

 private:
  int FNbBackups = 0;
  TypeOpRollback* FOp = nullptr;
  TTransaction* FTransactionCourante = nullptr;
  int FNbTrans = 0;
  void (*FLibererSauvegarde)(TypeOpRollback*);
};
