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
void LivrerSuppressionsDifferees(int profondeur) {
  if (profondeur == 1 && QThread::currentThread()->loopLevel() == 0)
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

void TApplicationBibliotheque::HandleMessage() {
  QAbstractEventDispatcher* d = QThread::currentThread()->eventDispatcher();
  if (!d) return;
  struct TProfondeur {
    int& p;
    explicit TProfondeur(int& x) : p(x) { ++p; }
    ~TProfondeur() { --p; }
  } profondeur(FProfondeurTour);
  LivrerSuppressionsDifferees(FProfondeurTour);
  // The first turn of a run ends without waiting, whatever the dispatcher: GLib's counts the
  // events posted before the loop started, Qt's UNIX one does not, and would wait for the next.
  const bool premier = std::exchange(FPremierTour, false);
  const bool traite = d->processEvents(QEventLoop::AllEvents) || premier;
  FDernierTourVide = !traite;
  if (traite || FTermine) return;
  bool done = true;
  if (OnIdle) {
    try {
      OnIdle(done);
    } catch (...) {
      TraiterException(std::current_exception());
    }
  }
  LivrerSuppressionsDifferees(FProfondeurTour);
  if (done && !FTermine) d->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void TApplicationBibliotheque::Terminate() {
  FTermine = true;
  if (QAbstractEventDispatcher* d = QThread::currentThread()->eventDispatcher()) d->wakeUp();
}

void TApplicationBibliotheque::Reinitialiser() {
  FTermine = false;
  FDernierTourVide = false;
  FPremierTour = true;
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

