/*
 * Stores values in one contiguous array and, while a level is open, journals the inverse of each
 * single change, so that Rollback can replay them from newest to oldest. Wholesale replacement
 * goes through Clear, which hands the old array to the journal as a full backup; after that the
 * level records no more single changes. Each InitTrans is paired with one Commit or Rollback. The
 * list and the set of 32-bit numbers are thin layers over the protected primitives, which do the
 * bounds checks and the recording.
 */
#pragma once
// Growable arrays of small values whose changes can be undone level by level: outside any
// level a collection is a plain array; inside, every change is recorded in a rollback journal
// and closing the level keeps (Commit) or undoes (Rollback) them. Levels nest without limit.

#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "foundation/kernel/KrExceptions.h"
#include "foundation/text/KrFormat.h"
#include "foundation/kernel/ResourceStrings.h"
#include "objectmodel/tables/JournalRollback.h"

KR_RESOURCESTRING(CollectionTransactionnelle_RS_ListeNonTriee,
                  "Liste non triée en argument de TEnsemble_Transactionnel.AssignSorted");
KR_RESOURCESTRING(CollectionTransactionnelle_RS_IndiceHorsLimites, "Indice de liste hors limites (%d)");

// FItems is owned and the first FCount cells are in use, with FCount never above FCapacity after
// an operation. FJournal exists only while a level is open, so its presence decides whether
// changes are recorded.
template <class T>
class TCollection_Transactionnelle {
  static_assert(std::is_trivially_copyable_v<T>, "the collection moves its values byte by byte");

 public:
  TCollection_Transactionnelle() = default;
  virtual ~TCollection_Transactionnelle() {
    FJournal.reset();
    delete[] FItems;
  }
  TCollection_Transactionnelle(const TCollection_Transactionnelle&) = delete;
  TCollection_Transactionnelle& operator=(const TCollection_Transactionnelle&) = delete;

  [[nodiscard]] int Count() const { return FCount; }
  [[nodiscard]] int Capacity() const { return FCapacity; }
  // Unchecked read; callers keep 0 <= position < Count().
  [[nodiscard]] T operator[](int position) const { return FItems[position]; }
  [[nodiscard]] T Get(int position) const {
    VerifierPosition(position, FCount);
    return FItems[position];
  }

  // Closes the gap, resets the freed last cell and records an opInsert, the inverse operation,
  // with the removed value. Deleting position 1 of {4, 5, 6} leaves {4, 6} and journals "insert 5
  // at 1".
  T Delete(int position) {
    VerifierPosition(position, FCount);
    const T valeur = FItems[position];
    std::memmove(FItems + position, FItems + position + 1,
                 sizeof(T) * static_cast<size_t>(FCount - position - 1));
    --FCount;
    FItems[FCount] = T{};
    Enregistrer(TypeGenreRollback::opInsert, position, valeur);
    return valeur;
  }

  // Inside a level, the first Clear moves the array itself into the journal without copying it,
  // with the count kept in Position. A later Clear in the same level frees the current array,
  // since the backup already holds the state to return to. Outside a level only the count drops
  // and the cells are kept for reuse.
  void Clear() {
    if (FJournal) {
      TJournalRollback::TTransaction* t = FJournal->TransactionCourante();
      if (t->FullBackup == nullptr) {
        auto* d = static_cast<TypePosVal*>(FJournal->AjouterOpPosVal(TypeGenreRollback::opRestore));
        d->Position = FCount;
        d->Valeur = T{};
        d->Tableau = FItems;
        t->FullBackup = FJournal->Op();
        FJournal->ModifierNbBackups(1);
      } else {
        delete[] FItems;
      }
      FItems = nullptr;
      FCount = 0;
      FCapacity = 0;
    } else {
      FCount = 0;
    }
  }

  [[nodiscard]] std::vector<T> Items() const { return std::vector<T>(FItems, FItems + FCount); }

  // Reallocates to exactly `longueur` cells; not journaled, so used outside levels only.
  void Grow(int longueur) {
    if (longueur < 0) longueur = 0;
    T* nouveau = longueur > 0 ? new T[static_cast<size_t>(longueur)]() : nullptr;
    const int garde = std::min(FCount, longueur);
    if (garde > 0) std::memcpy(nouveau, FItems, sizeof(T) * static_cast<size_t>(garde));
    delete[] FItems;
    FItems = nouveau;
    FCapacity = longueur;
    FCount = garde;
  }

  // The argument highIndex is the last index of valeurs, so -1 stands for an empty array.
  [[nodiscard]] bool IsEqual(const T* valeurs, int highIndex) const {
    if (FCount != highIndex + 1) return false;
    for (int i = 0; i < FCount; ++i)
      if (!(FItems[i] == valeurs[i])) return false;
    return true;
  }

  void InitTrans() {
    // The journal is created with the first level. It gets the record size and the release
    // function because both depend on T.
    if (!FJournal)
      FJournal = std::make_unique<TJournalRollback>(static_cast<int>(sizeof(TypePosVal)), &LibererSauvegarde);
    FJournal->InitNewTrans();
  }

  void Commit() {
    if (!FJournal) return;
    // Closing the outermost level makes the changes final, so the whole journal is dropped.
    if (FJournal->NbTrans() == 1) {
      FJournal.reset();
      return;
    }
    TJournalRollback::TTransaction* t = FJournal->TransactionCourante();
    if (t->FullBackup != nullptr) {
      // The enclosing level must still be able to undo what this one did. If it has no backup it
      // takes this one over; if it has one, its own is older and restores everything, so this
      // level's saved array is freed. The single records stay in the journal for the enclosing
      // level in both cases.
      if (t->Next->FullBackup == nullptr) {
        t->Next->FullBackup = t->FullBackup;
      } else {
        LibererSauvegarde(t->FullBackup);
        FJournal->ModifierNbBackups(-1);
      }
      t->FullBackup = nullptr;
    }
    FJournal->PopTrans();
  }

  void Rollback() {
    if (!FJournal) return;
    std::unique_ptr<TJournalRollback> journal = std::move(FJournal);  // undoing records nothing
    TJournalRollback::TTransaction* t = journal->TransactionCourante();
    if (t->FullBackup != nullptr) {
      TypeOpRollback* op = journal->Op();
      // Records newer than the full backup, such as those of a committed inner level, are returned
      // without being applied: restoring the saved array makes them pointless.
      while (op != t->FullBackup) {
        TypeOpRollback* suivant = op->Next;
        journal->RendreOp(op);
        op = suivant;
      }
      journal->DefinirOp(op);
    }
    TypeOpRollback* op = journal->Op();
    // PrevOp marks where this level's records begin, so older ones are left for the enclosing
    // level. Newest first is essential, because each recorded position is valid only for the state
    // just after its change.
    while (op != nullptr && op != t->PrevOp) {
      TypeOpRollback* suivant = op->Next;
      if (op->Genre == TypeGenreRollback::opRestore) {
        auto* d = static_cast<TypePosVal*>(TJournalRollback::Donnees(op));
        t->FullBackup = nullptr;
        delete[] FItems;
        FItems = d->Tableau;
        FCount = d->Position;
        // The record holds the count but not the capacity, so the capacity is set to the count
        // even if the array has more cells; the next insertion then reallocates.
        FCapacity = d->Position;
        d->Position = -1;
        d->Tableau = nullptr;
        journal->ModifierNbBackups(-1);
      } else {
        AppliquerOpRollback(op->Genre, op);
      }
      journal->RendreOp(op);
      op = suivant;
    }
    if (journal->NbTrans() == 1) return;  // the journal goes with this level
    journal->DefinirOp(t->PrevOp);
    journal->PopTrans();
    FJournal = std::move(journal);
  }

  // Number of open levels (0 outside any level, when the journal is gone).
  [[nodiscard]] int NbTransactions() const { return FJournal ? FJournal->NbTrans() : 0; }
  [[nodiscard]] const TJournalRollback* Journal() const { return FJournal.get(); }

 protected:
  struct TypePosVal {
    int32_t Position;
    T Valeur;
    T* Tableau;  // saved array of a full backup
  };

  // A position equal to FCount is accepted and appends. A full array grows by half plus one,
  // giving 20, 31, 47 cells from empty; the plus one lets a capacity of 1 grow too. The inverse,
  // opDel, needs only the position.
  void InsertInterne(int position, T valeur) {
    VerifierPosition(position, FCount + 1);
    if (FCount == FCapacity) Reallouer(FCapacity == 0 ? 20 : FCapacity + FCapacity / 2 + 1);
    std::memmove(FItems + position + 1, FItems + position,
                 sizeof(T) * static_cast<size_t>(FCount - position));
    FItems[position] = valeur;
    ++FCount;
    Enregistrer(TypeGenreRollback::opDel, position, T{});
  }

  // The argument vers is the final index of the value: moving 1 to 3 in {a, b, c, d} gives {a, c,
  // d, b}. The undo record holds both ends so that the reverse move, 3 to 1, can be made.
  void MoveInterne(int de, int vers) {
    if (de == vers) return;
    VerifierPosition(de, FCount);
    VerifierPosition(vers, FCount);
    const T valeur = FItems[de];
    if (de < vers)
      std::memmove(FItems + de, FItems + de + 1, sizeof(T) * static_cast<size_t>(vers - de));
    else
      std::memmove(FItems + vers + 1, FItems + vers, sizeof(T) * static_cast<size_t>(de - vers));
    FItems[vers] = valeur;
    EnregistrerDeplacement(vers, de);
  }

  // Replaces the value at a position, recording opSet.
  void SetInterne(int position, T valeur) {
    VerifierPosition(position, FCount);
    const T ancienne = FItems[position];
    FItems[position] = valeur;
    Enregistrer(TypeGenreRollback::opSet, position, ancienne);
  }

  // Puts `nb` values in place of the contents (a full backup inside a level), with at least
  // `capacite` cells.
  void AffecterInterne(const T* valeurs, int nb, int capacite) {
    // Clear comes first so that a level has its full backup before the copy, which is not
    // recorded. The argument capacite must be at least nb, as it is the size allocated when the
    // cells are too few.
    Clear();
    if (FCapacity < nb) Reallouer(capacite);
    if (nb > 0) std::memcpy(FItems, valeurs, sizeof(T) * static_cast<size_t>(nb));
    FCount = nb;
  }

  T* ItemsBruts() { return FItems; }
  const T* Donnees() const { return FItems; }
  void DefinirCount(int n) { FCount = n; }
  void Reserver(int capacite) {
    if (FCapacity < capacite) Reallouer(capacite);
  }

  // The kinds are already inverses, so each is simply carried out. Rollback calls this with
  // FJournal detached, which keeps Delete, InsertInterne and MoveInterne from journaling the undo
  // itself.
  virtual void AppliquerOpRollback(TypeGenreRollback genre, TypeOpRollback* op) {
    auto* d = static_cast<TypePosVal*>(TJournalRollback::Donnees(op));
    switch (genre) {
      case TypeGenreRollback::opInsert:
        InsertInterne(d->Position, d->Valeur);
        break;
      case TypeGenreRollback::opDel:
        Delete(d->Position);
        break;
      case TypeGenreRollback::opMove: {
        int32_t de;
        std::memcpy(&de, &d->Valeur, sizeof de);
        MoveInterne(d->Position, de);
        break;
      }
      case TypeGenreRollback::opSet:
        FItems[d->Position] = d->Valeur;
        break;
      case TypeGenreRollback::opRestore:
        break;
    }
  }

  static void VerifierPosition(int position, int limite) {
    if (position < 0 || position >= limite)
      throw ERangeError(Format(LoadResString(CollectionTransactionnelle_RS_IndiceHorsLimites), {position}));
  }

 private:
  void Enregistrer(TypeGenreRollback genre, int position, T valeur) {
    // Once the level has a full backup, single changes need no record, because the backup brings
    // back the whole earlier contents.
    if (!FJournal || FJournal->TransactionCourante()->FullBackup != nullptr) return;
    auto* d = static_cast<TypePosVal*>(FJournal->AjouterOpPosVal(genre));
    d->Position = position;
    d->Valeur = valeur;
    d->Tableau = nullptr;
  }
  void EnregistrerDeplacement(int vers, int32_t de) {
    if (!FJournal || FJournal->TransactionCourante()->FullBackup != nullptr) return;
    auto* d = static_cast<TypePosVal*>(FJournal->AjouterOpPosVal(TypeGenreRollback::opMove));
    d->Position = vers;
    d->Valeur = T{};
    d->Tableau = nullptr;
    // The record has a single position field, taken by the destination, so the origin index
    // travels in the bytes of Valeur.
    std::memcpy(&d->Valeur, &de, std::min(sizeof de, sizeof(T)));
  }

  void Reallouer(int capacite) {
    // The new array is allocated before the old one is freed, so a failed allocation leaves the
    // collection as it was. The argument capacite must not be below FCount.
    T* nouveau = new T[static_cast<size_t>(capacite)]();
    if (FCount > 0) std::memcpy(nouveau, FItems, sizeof(T) * static_cast<size_t>(FCount));
    delete[] FItems;
    FItems = nouveau;
    FCapacity = capacite;
  }

  static void LibererSauvegarde(TypeOpRollback* op) {
    auto* d = static_cast<TypePosVal*>(TJournalRollback::Donnees(op));
    delete[] d->Tableau;
    d->Tableau = nullptr;
  }

  int FCount = 0;
  int FCapacity = 0;
  T* FItems = nullptr;
  std::unique_ptr<TJournalRollback> FJournal;
};

// Instance on 32-bit unsigned numbers, with removal by value.
class TCollection_Transactionnelle_Cardinal : public TCollection_Transactionnelle<uint32_t> {
 public:
  virtual int Enlever(uint32_t valeur) = 0;

  struct TypeEnumerateur_Collection_Cardinal {
    const TCollection_Transactionnelle_Cardinal* FColl;
    int FPos = -1;
    uint32_t FCurrent = 0;
    // Starts before the first value, so it must return true once before Current is meaningful.
    bool MoveNext() {
      if (FPos + 1 >= FColl->Count()) return false;
      ++FPos;
      FCurrent = (*FColl)[FPos];
      return true;
    }
    [[nodiscard]] uint32_t Current() const { return FCurrent; }
  };
  [[nodiscard]] TypeEnumerateur_Collection_Cardinal GetEnumerator() const { return {this}; }

  // Range-for support.
  struct Iterateur {
    // Holds an index, so a reallocation does not invalidate it. A range-for takes end() once,
    // however, so the collection must not shrink during the loop, as the read is unchecked.
    const TCollection_Transactionnelle_Cardinal* c;
    int i;
    uint32_t operator*() const { return (*c)[i]; }
    Iterateur& operator++() {
      ++i;
      return *this;
    }
    bool operator!=(const Iterateur& o) const { return i != o.i; }
  };
  [[nodiscard]] Iterateur begin() const { return {this, 0}; }
  [[nodiscard]] Iterateur end() const { return {this, Count()}; }
};

// Ordered list of numbers, duplicates allowed.
class TListe_Transactionnelle : public TCollection_Transactionnelle_Cardinal {
 public:
  void Insert(int position, uint32_t valeur) { InsertInterne(position, valeur); }
  void Append(uint32_t valeur) { InsertInterne(Count(), valeur); }
  void MovePos(int de, int vers) { MoveInterne(de, vers); }
  void Assign(const uint32_t* valeurs, int highIndex) {
    // Leaves 20 spare cells when it has to allocate: highIndex 4 means 5 values in 25 cells.
    AffecterInterne(valeurs, highIndex + 1, highIndex + 1 + 20);
  }
  [[nodiscard]] bool Contains(uint32_t valeur) const;
  int RemoveAll(uint32_t valeur);
  int Enlever(uint32_t valeur) override { return RemoveAll(valeur); }
};

// Set of numbers in ascending unsigned order, without duplicates.
class TEnsemble_Transactionnel : public TCollection_Transactionnelle_Cardinal {
 public:
  bool Add(uint32_t valeur);
  [[nodiscard]] bool Contains(uint32_t valeur) const;
  // The position when present, else -(Count()) - 1.
  [[nodiscard]] int Find(uint32_t valeur) const;
  bool Remove(uint32_t valeur);
  int Enlever(uint32_t valeur) override { return Remove(valeur) ? 1 : 0; }
  // Raises ERangeError when the values are not ascending; equal neighbours are kept once.
  void AssignSorted(const uint32_t* valeurs, int highIndex);
  // Binary search: whether the value is present, and its position or insertion position.
  bool Chercher(uint32_t valeur, int& position) const;
};
