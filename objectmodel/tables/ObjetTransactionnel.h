#pragma once
// Transactional singletons: objects of a base that follow its transactions. A level is
// requested (InitTransaction) without cost; before its first change in that level the object
// keeps a copy of itself (SauvegarderAvantModification), which a rollback copies back.
//
// Ownership: an object owns its chain of copies; the collection owns its singletons.

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

class TObjetTransactionnel {
 public:
  TObjetTransactionnel() = default;
  // Rolls back until no level is left.
  virtual ~TObjetTransactionnel();
  TObjetTransactionnel(const TObjetTransactionnel&) = delete;
  TObjetTransactionnel& operator=(const TObjetTransactionnel&) = delete;

  // A rollback of a level without copy: nothing here.
  virtual void AnnulerSansSauvegarde() {}
  // Called on a copy before it is discarded: nothing here.
  virtual void FinaliserSauvegarde() {}
  // Copies the fields of the object's classes from `copie` (same class): nothing here.
  virtual void CopierDepuis(const TObjetTransactionnel& /*copie*/) {}
  // Back to the initial state (the base is emptied): nothing here.
  virtual void Initialiser() {}
  virtual void InitTransaction() { ++FNbDemandesTransactions; }
  virtual void Commit();
  virtual void Rollback();

  [[nodiscard]] bool EnTransaction() const { return FNbDemandesTransactions > 0 || FBackup != nullptr; }
  // Requested levels along the chain of copies, plus one per copy.
  [[nodiscard]] int NiveauTransaction() const;
  [[nodiscard]] int NbDemandesTransactions() const { return FNbDemandesTransactions; }

 protected:
  // A new object of the same class (its fields are then copied by CopierDepuis); null when the
  // class keeps no copies.
  [[nodiscard]] virtual std::unique_ptr<TObjetTransactionnel> CreerCopie() const { return nullptr; }
  // To call before changing the object: inside a requested level not yet backed up, keeps a
  // copy that stands for that level and the requested levels around it.
  void SauvegarderAvantModification();

 private:
  void Jeter(std::unique_ptr<TObjetTransactionnel> copie);

  int FNbDemandesTransactions = 0;
  std::unique_ptr<TObjetTransactionnel> FBackup;
};

// The singletons of a base by class.
class TCollectionSingletonsTransactionnels {
 public:
  TCollectionSingletonsTransactionnels() = default;
  TCollectionSingletonsTransactionnels(const TCollectionSingletonsTransactionnels&) = delete;
  TCollectionSingletonsTransactionnels& operator=(const TCollectionSingletonsTransactionnels&) = delete;

  // Takes the singleton over (replacing one of the same class).
  void Ajouter(std::unique_ptr<TObjetTransactionnel> singleton);
  template <class T>
  [[nodiscard]] T* Singleton() const {
    const auto it = FSingletons.find(std::type_index(typeid(T)));
    return it != FSingletons.end() ? static_cast<T*>(it->second.get()) : nullptr;
  }
  [[nodiscard]] int Nombre() const { return static_cast<int>(FOrdre.size()); }

  void Initialiser();
  void InitTransaction();
  void Commit();
  void Rollback();

 private:
  std::unordered_map<std::type_index, std::unique_ptr<TObjetTransactionnel>> FSingletons;
  std::vector<TObjetTransactionnel*> FOrdre;
};
