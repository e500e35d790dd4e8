#include "foundation/application/ApplicationBibliotheque.h"

#include <QAbstractEventDispatcher>
#include <QThread>
#include <cstdio>
#include <utility>

#include "foundation/kernel/KrExceptions.h"
#include "platform/TexteTerminal.h"

TApplicationBibliotheque& TApplicationBibliotheque::Instance() {
  static TApplicationBibliotheque instance;
  return instance;
}

namespace {

// The turn's deferred deletions. The dispatcher alone deletes only the objects whose
// deleteLater() was called while an event was being delivered; one called from the idle
// handler, an idle-time service, a first-turn handler or the start-up would wait for an event
// loop that never returns. Only the outermost turn deletes them: a turn pumped from inside an
// event handler (a synchronous wait) must not free an object whose handler is still running.
void LivrerSuppressionsDifferees(int profondeur, const QThread* fil) {
  if (profondeur == 1 && fil->loopLevel() == 0)
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

void TApplicationBibliotheque::HandleMessage() {
  QThread* fil = QThread::currentThread();
  QAbstractEventDispatcher* d = fil->eventDispatcher();
  if (!d) return;
  struct TProfondeur {
    int& p;
    explicit TProfondeur(int& x) : p(x) { ++p; }
    ~TProfondeur() { --p; }
  } profondeur(FProfondeurTour);
  LivrerSuppressionsDifferees(FProfondeurTour, fil);
  if (d != FDispatcher) BrancherDispatcher(d, fil);
  // The first turn of a run ends without waiting, whatever the dispatcher: GLib's counts the
  // events posted before the loop started, Qt's UNIX one does not, and would wait for the next.
  const bool premier = std::exchange(FPremierTour, false);
  if (FUnePasse && !premier && !FTermine)
    TourEnUnePasse(d);
  else
    TourEnDeuxPasses(d, premier);
}

// Qt's UNIX dispatcher delivers the posted events, then announces its wait (aboutToBlock) only
// when none is left, then polls: the idle handler runs at that announcement, one pass per turn
// as QCoreApplication::exec has. GLib's dispatcher announces its wait before it looks at
// anything: there the turn keeps an empty pass first. A pass that an event handler starts (a
// modal loop, a local one) runs inside an event delivery: only a process whose application
// object counts them (TApplicationSansFenetre) can tell it from the turn's own.
void TApplicationBibliotheque::BrancherDispatcher(QAbstractEventDispatcher* d, QThread* fil) {
  QObject::disconnect(FConnexionAttente);
  FDispatcher = d;
  FFil = fil;
  FAttente = {};
  FUnePasse = TLivraisonsEvenements::Comptees() && d->inherits("QEventDispatcherUNIX");
  if (FUnePasse)
    FConnexionAttente = QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, d, [this] { AvantAttente(); },
                                         Qt::DirectConnection);
}

void TApplicationBibliotheque::TourEnDeuxPasses(QAbstractEventDispatcher* d, bool premier) {
  const bool traite = d->processEvents(QEventLoop::AllEvents) || premier;
  FDernierTourVide = !traite;
  if (traite || FTermine) return;
  const bool done = ExecuterIdle();
  if (done && !FTermine) d->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void TApplicationBibliotheque::TourEnUnePasse(QAbstractEventDispatcher* d) {
  // A turn pumped from inside an event handler of this one (a synchronous wait) arms its own
  // wait, and gives the outer one back when it is over.
  struct TArmement {
    TApplicationBibliotheque& a;
    const TAttenteArmee exterieure;
    explicit TArmement(TApplicationBibliotheque& x) : a(x), exterieure(x.FAttente) {
      a.FAttente = {true, false, TLivraisonsEvenements::EnCours()};
    }
    ~TArmement() {
      a.FDernierTourVide = a.FAttente.IdleExecute;
      a.FAttente = exterieure;
    }
  } armement(*this);
  d->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void TApplicationBibliotheque::AvantAttente() {
  if (!FAttente.Armee || TLivraisonsEvenements::EnCours() != FAttente.Livraisons) return;
  FAttente.Armee = false;  // a loop the idle handler starts is not the turn's
  FAttente.IdleExecute = true;
  if (FTermine) return;  // Terminate has woken the dispatcher
  const bool done = ExecuterIdle();
  if (!done && !FTermine && FDispatcher) FDispatcher->wakeUp();  // called again without waiting
}

bool TApplicationBibliotheque::ExecuterIdle() {
  bool done = true;
  if (OnIdle) {
    try {
      OnIdle(done);
    } catch (...) {
      TraiterException(std::current_exception());
    }
  }
  LivrerSuppressionsDifferees(FProfondeurTour, FFil);
  return done;
}

void TApplicationBibliotheque::Terminate() {
  FTermine = true;
  if (QAbstractEventDispatcher* d = QThread::currentThread()->eventDispatcher()) d->wakeUp();
}

void TApplicationBibliotheque::Reinitialiser() {
  FTermine = false;
  FDernierTourVide = false;
  FPremierTour = true;
  FAttente = {};
  Running = false;
  OnIdle = nullptr;
}

void TApplicationBibliotheque::AjouterComposant(QObject* composant) {
  if (composant) FComposants.append(QPointer<QObject>(composant));
}

void TApplicationBibliotheque::DetruireComposants() {
  while (!FComposants.isEmpty()) {
    QPointer<QObject> c = FComposants.takeLast();
    delete c.data();  // a component already gone is skipped
  }
}

QString MessageException(std::exception_ptr e, bool* estAbandon) {
  if (estAbandon) *estAbandon = false;
  try {
    std::rethrow_exception(e);
  } catch (const EAbort&) {
    if (estAbandon) *estAbandon = true;
    return {};
  } catch (const Exception& ex) {
    return ex.Message();
  } catch (const std::exception& ex) {
    return QString::fromUtf8(ex.what());
  } catch (...) {
    return LoadResString(SysConst_RS_ExceptionInconnue);
  }
}

void TApplicationBibliotheque::TraiterException(std::exception_ptr e) {
  if (OnException) {
    try {
      OnException(e);
      return;
    } catch (...) {
      e = std::current_exception();
    }
  }
  bool abandon = false;
  const QString m = MessageException(e, &abandon);
  if (!abandon) std::fprintf(stderr, "%s\n", FinsDeLigneTerminal(m).toLocal8Bit().constData());
}

namespace {
constexpr char VariableSansGlib[] = "QT_NO_GLIB";
}  // namespace

TChoixBoucleSansFenetre::TChoixBoucleSansFenetre() {
  if (!qEnvironmentVariableIsSet(VariableSansGlib)) FPose = qputenv(VariableSansGlib, "1");
}

void TChoixBoucleSansFenetre::Retablir() {
  if (FPose) qunsetenv(VariableSansGlib);
  FPose = false;
}

