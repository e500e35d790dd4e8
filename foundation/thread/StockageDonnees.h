#pragma once
// Storage objects a service keeps its data in: a plain interface list, and a storage that
// holds one data object per calling thread (the one structure here meant for several threads).

#include <QList>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/kernel/Interfaces.h"

using TListeInterfaces = QList<IPtr<IInterface>>;

class TStockageDonnees {
 public:
  // `proprietaire`: the object that owns the storage (frees it), or null.
  explicit TStockageDonnees(const void* proprietaire = nullptr) : FProprietaire(proprietaire) {}
  TStockageDonnees(const TStockageDonnees&) = delete;
  TStockageDonnees& operator=(const TStockageDonnees&) = delete;
  virtual ~TStockageDonnees() = default;

  [[nodiscard]] const void* Proprietaire() const { return FProprietaire; }
  void DefinirProprietaire(const void* proprietaire) { FProprietaire = proprietaire; }
  // Housekeeping before each use by its service; nothing here.
  virtual void Nettoyer() {}

 private:
  const void* FProprietaire;
};

// A storage whose data object is a T.
template <class T>
class TStockageDe : public TStockageDonnees {
 public:
  using TStockageDonnees::TStockageDonnees;
  [[nodiscard]] virtual T* GetDonnees() = 0;
};

class TStockageInterfaces : public TStockageDe<TListeInterfaces> {
 public:
  using TStockageDe::TStockageDe;
  TListeInterfaces* GetDonnees() override { return &FInterfaces; }

 private:
  TListeInterfaces FInterfaces;
};

// One entry of a per-thread storage: a thread, identified in a way that is valid from any
// thread (an entry of thread A is never taken for thread B, and whether A has ended can be
// asked from B), and that thread's data object (not owned by the entry).
class TObjetDeThread {
 public:
  struct TEtatThread;
  // An entry for the calling thread.
  explicit TObjetDeThread(void* objet);

  [[nodiscard]] bool GetEstThreadCourant() const;
  [[nodiscard]] bool GetEstThreadTermine() const;
  [[nodiscard]] void* Objet() const { return FObjet; }

 private:
  std::shared_ptr<const TEtatThread> FThread;
  void* FObjet;
};

// Keeps one data object per calling thread in a locked list. The objects of threads that have
// ended are freed by Nettoyer (outside the lock) or with the storage.
template <class T>
class TStockageParThread : public TStockageDe<T> {
 public:
  using TStockageDe<T>::TStockageDe;
  // A class that overrides LibererDonnees calls LibererTout in its own destructor.
  ~TStockageParThread() override { LibererTout(); }

  // The calling thread's object, created at its first call.
  T* GetDonnees() override {
    std::lock_guard verrou(FVerrou);
    for (const TObjetDeThread& e : FObjetsParThread)
      if (e.GetEstThreadCourant()) return static_cast<T*>(e.Objet());
    T* objet = CreerDonnees();
    FObjetsParThread.emplace_back(objet);
    return objet;
  }

  // Frees the objects of the threads that have ended.
  void Nettoyer() override {
    std::vector<T*> termines;
    {
      std::lock_guard verrou(FVerrou);
      std::erase_if(FObjetsParThread, [&termines](const TObjetDeThread& e) {
        if (!e.GetEstThreadTermine()) return false;
        termines.push_back(static_cast<T*>(e.Objet()));
        return true;
      });
    }
    LibererListe(termines);
  }

  [[nodiscard]] int GetNombreThreads() {
    std::lock_guard verrou(FVerrou);
    return static_cast<int>(FObjetsParThread.size());
  }

 protected:
  // A new data object for the calling thread.
  [[nodiscard]] virtual T* CreerDonnees() = 0;
  // Frees one thread's object.
  virtual void LibererDonnees(T* objet, bool /*threadCourant*/, bool /*threadTermine*/) { delete objet; }
  virtual void LibererListe(const std::vector<T*>& objets) {
    for (T* o : objets) LibererDonnees(o, false, true);
  }
  // Frees every entry's object, under the lock.
  void LibererTout() {
    std::lock_guard verrou(FVerrou);
    for (const TObjetDeThread& e : FObjetsParThread)
      LibererDonnees(static_cast<T*>(e.Objet()), e.GetEstThreadCourant(), e.GetEstThreadTermine());
    FObjetsParThread.clear();
  }

 private:
  std::mutex FVerrou;
  std::vector<TObjetDeThread> FObjetsParThread;
};

class TStockageInterfacesParThread : public TStockageParThread<TListeInterfaces> {
 public:
  using TStockageParThread::TStockageParThread;

 protected:
  TListeInterfaces* CreerDonnees() override { return new TListeInterfaces(); }
};
