#include "foundation/thread/StockageDonnees.h"

#include <atomic>

// A thread's state, shared by the thread (which marks its end) and the entries naming it. The
// entries keep it alive, so its address is never reused for another thread while an entry
// could compare with it.
struct TObjetDeThread::TEtatThread {
  std::atomic<bool> Termine{false};
};

namespace {

struct TJetonThread {
  std::shared_ptr<TObjetDeThread::TEtatThread> Etat = std::make_shared<TObjetDeThread::TEtatThread>();
  TJetonThread() = default;
  TJetonThread(const TJetonThread&) = delete;
  TJetonThread& operator=(const TJetonThread&) = delete;
  ~TJetonThread() { Etat->Termine.store(true, std::memory_order_release); }
};

const std::shared_ptr<TObjetDeThread::TEtatThread>& EtatThreadCourant() {
  thread_local TJetonThread jeton;
  return jeton.Etat;
}

}  // namespace

TObjetDeThread::TObjetDeThread(void* objet) : FThread(EtatThreadCourant()), FObjet(objet) {}

bool TObjetDeThread::GetEstThreadCourant() const { return FThread == EtatThreadCourant(); }

bool TObjetDeThread::GetEstThreadTermine() const { return FThread->Termine.load(std::memory_order_acquire); }
