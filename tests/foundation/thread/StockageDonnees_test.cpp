/*
 * These tests check a storage that creates one object per calling thread on first access and hands
 * the same one back afterwards. A live-object counter shows when objects are created and freed:
 * Nettoyer drops those of ended threads, and the storage's destructor drops the rest. Threads must
 * be joined before Nettoyer for the expected counts to hold. The last tests cover the thread-bound
 * object wrapper and a storage that keeps a thread-local shortcut.
 */
#include "foundation/thread/StockageDonnees.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

#include "foundation/services/Verifiables.h"

namespace {

// Atomic because worker threads construct their objects concurrently. It is shared by several
// tests, so each one that uses it resets it first.
std::atomic<int> ObjetsVivants{0};

// Copying is deleted so that the counter changes only when an object is really created or
// destroyed.
struct TObjetCompte {
  TObjetCompte() { ++ObjetsVivants; }
  ~TObjetCompte() { --ObjetsVivants; }
  TObjetCompte(const TObjetCompte&) = delete;
  TObjetCompte& operator=(const TObjetCompte&) = delete;
};

class TStockageCompte : public TStockageParThread<TObjetCompte> {
 protected:
  // Runs on the thread that asks for its data; the storage then owns the returned object and
  // deletes it.
  TObjetCompte* CreerDonnees() override { return new TObjetCompte(); }
};

TEST(StockageParThread, UnObjetParThreadEtLiberationDesThreadsTermines) {
  ObjetsVivants = 0;
  {
    TStockageCompte stockage;
    TObjetCompte* principal = stockage.GetDonnees();
    EXPECT_EQ(stockage.GetDonnees(), principal);  // same thread, same object

    TObjetCompte* autre = nullptr;
    TObjetCompte* autreEncore = nullptr;
    std::thread t([&] {
      autre = stockage.GetDonnees();
      autreEncore = stockage.GetDonnees();
    });
    t.join();
    EXPECT_NE(autre, principal);
    EXPECT_EQ(autre, autreEncore);
    EXPECT_EQ(stockage.GetNombreThreads(), 2);
    EXPECT_EQ(ObjetsVivants, 2);

    stockage.Nettoyer();  // the worker has ended: its object goes
    EXPECT_EQ(stockage.GetNombreThreads(), 1);
    EXPECT_EQ(ObjetsVivants, 1);
    EXPECT_EQ(stockage.GetDonnees(), principal);
    stockage.Nettoyer();  // the main thread is alive: nothing more goes
    EXPECT_EQ(ObjetsVivants, 1);
  }
  EXPECT_EQ(ObjetsVivants, 0);  // the storage frees what remains
}

TEST(StockageParThread, ThreadsSimultanes) {
  ObjetsVivants = 0;
  TStockageCompte stockage;
  constexpr int NombreThreads = 8;
  // Sized before the threads start, so each thread writes its own slot and the vector never
  // reallocates under them.
  std::vector<TObjetCompte*> objets(NombreThreads);
  std::atomic<int> prets{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < NombreThreads; ++i) {
    threads.emplace_back([&, i] {
      objets[i] = stockage.GetDonnees();
      // The wait that follows keeps all eight threads alive together. A thread that ended early
      // could have its identifier reused by a later one, which might then be given the same
      // object.
      ++prets;
      while (prets < NombreThreads) std::this_thread::yield();  // every thread alive at once
      EXPECT_EQ(stockage.GetDonnees(), objets[i]);
    });
  }
  for (auto& t : threads) t.join();
  std::sort(objets.begin(), objets.end());
  // After sorting, equal pointers would be neighbours; std::unique returns the end only if all
  // eight differ.
  EXPECT_EQ(std::unique(objets.begin(), objets.end()), objets.end());
  EXPECT_EQ(stockage.GetNombreThreads(), NombreThreads);
  // The main thread never asked for data here, so no entry survives the cleanup.
  stockage.Nettoyer();
  EXPECT_EQ(stockage.GetNombreThreads(), 0);
  EXPECT_EQ(ObjetsVivants, 0);
}

TEST(StockageParThread, ObjetDeThread) {
  int donnee = 0;
  const TObjetDeThread principal(&donnee);
  EXPECT_TRUE(principal.GetEstThreadCourant());
  EXPECT_FALSE(principal.GetEstThreadTermine());
  EXPECT_EQ(principal.Objet(), &donnee);
  // Optional, so that the object can be constructed inside the worker and still be queried after
  // that thread has ended.
  std::optional<TObjetDeThread> duThread;
  std::thread t([&] {
    duThread.emplace(&donnee);
    EXPECT_FALSE(principal.GetEstThreadCourant());
    EXPECT_TRUE(duThread->GetEstThreadCourant());
  });
  t.join();
  EXPECT_FALSE(duThread->GetEstThreadCourant());
  EXPECT_TRUE(duThread->GetEstThreadTermine());
}

TEST(StockageParThread, RaccourciDesVerifiablesParStockage) {
  // The thread-local shortcut belongs to one storage: a new storage, even at the same address,
  // never hands out the list of a former one.
  auto* premier = new TStockageVerifiablesParThread();
  TListeInterfaces* l1 = premier->GetDonnees();
  EXPECT_EQ(premier->GetDonnees(), l1);
  delete premier;
  auto* second = new TStockageVerifiablesParThread();
  TListeInterfaces* l2 = second->GetDonnees();
  // l1 and l2 are not compared, since the allocator may reuse the address. A count of 1 proves
  // instead that the second storage registered this thread itself and did not answer from the old
  // shortcut.
  EXPECT_EQ(second->GetNombreThreads(), 1);
  EXPECT_EQ(second->GetDonnees(), l2);
  TListeInterfaces* autre = nullptr;
  std::thread t([&] { autre = second->GetDonnees(); });
  t.join();
  EXPECT_NE(autre, l2);
  EXPECT_EQ(second->GetNombreThreads(), 2);
  delete second;
}

}  // namespace
