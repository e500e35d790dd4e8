#pragma once
// The program's view of the Qt application it runs on: a message loop driven one turn at a
// time (HandleMessage) with an idle handler called when a turn has nothing left to do, a
// termination flag, the components the application owns (destroyed last created first),
// the hooks the windowing layer fills (main form, pop-up windows, hints) and the routing of
// exceptions that reach the event dispatch. Main thread only.

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <exception>
#include <functional>

class TApplicationBibliotheque {
 public:
  // The one instance; usable only while a QCoreApplication exists (Existe()).
  static TApplicationBibliotheque& Instance();
  [[nodiscard]] static bool Existe() { return QCoreApplication::instance() != nullptr; }

  // Idle handler: called with "done" true; setting it false asks for another call without
  // waiting for an event.
  using TIdleEvent = std::function<void(bool& done)>;
  TIdleEvent OnIdle;

  // One turn of the loop: handles the pending events; when none is left, runs the idle
  // handler and, when it is done, waits for the next event (never on the first turn of a run).
  // In a process without windows (TApplicationSansFenetre on Qt's UNIX dispatcher) this is one
  // pass of the dispatcher, the idle handler run when it is about to wait, as
  // QCoreApplication::exec runs its idle work; elsewhere (GLib's dispatcher) an empty pass
  // first, then the idle handler and the waiting pass. The idle handler runs only in
  // HandleMessage's own turns, nested ones (synchronous waits) included, never inside a loop
  // that an event handler starts (a modal dialog, a local QEventLoop). The outermost turn
  // also deletes the objects given to deleteLater() outside event delivery (idle handler,
  // start-up, first-turn handlers).
  void HandleMessage();
  // Whether the last turn ran out of pending events (and so ran the idle handler).
  [[nodiscard]] bool DernierTourVide() const { return FDernierTourVide; }

  [[nodiscard]] bool Terminated() const { return FTermine; }
  // Asks the loop to end (wakes a turn that waits).
  void Terminate();
  // Back to a fresh state (a new run in the same process, tests).
  void Reinitialiser();

  bool Running = false;

  // Hooks of the windowing layer; empty in a program without windows.
  std::function<void()> MontrerFichePrincipale;      // shows (or minimises) the main form at loop start
  std::function<void()> CacherFenetresSurgissantes;  // hides the pop-up windows
  std::function<void(bool)> DefinirBulles;           // switches hints on or off

  // Components owned by the application, destroyed last created first by DetruireComposants.
  void AjouterComposant(QObject* composant);
  void DetruireComposants();
  [[nodiscard]] int NombreComposants() const { return static_cast<int>(FComposants.size()); }

  // An exception that reached the event dispatch (or a loop turn): routed to the handler,
  // by default written on standard error. Never lets it go further.
  using TGestionException = std::function<void(std::exception_ptr)>;
  TGestionException OnException;
  void TraiterException(std::exception_ptr e);

 private:
  TApplicationBibliotheque() = default;
  void TourEnDeuxPasses(QAbstractEventDispatcher* d, bool premier);
  void TourEnUnePasse(QAbstractEventDispatcher* d);
  void BrancherDispatcher(QAbstractEventDispatcher* d, QThread* fil);
  // The dispatcher is about to wait (its aboutToBlock signal).
  void AvantAttente();
  [[nodiscard]] bool ExecuterIdle();  // the idle handler's "done"

  // The wait a one-pass turn has armed: the idle handler runs when the turn's own pass is
  // about to wait, told from a pass that an event handler of the turn started by the number of
  // event deliveries in progress.
  struct TAttenteArmee {
    bool Armee = false;
    bool IdleExecute = false;
    int Livraisons = 0;
  };
  QPointer<QAbstractEventDispatcher> FDispatcher;  // the main thread's, FFil
  QThread* FFil = nullptr;
  QMetaObject::Connection FConnexionAttente;
  bool FUnePasse = false;
  TAttenteArmee FAttente;
  bool FTermine = false;
  bool FDernierTourVide = false;
  bool FPremierTour = true;
  int FProfondeurTour = 0;  // HandleMessage calls in progress (a synchronous wait pumps turns)
  QList<QPointer<QObject>> FComposants;
};

// A process that shows no window runs on Qt's own UNIX event dispatcher rather than GLib's:
// under GLib every change of a socket's write notifier wakes the loop through its event file,
// a system call and often a turn of the loop more per frame written. Qt chooses the main
// thread's dispatcher in the application object's constructor, reading QT_NO_GLIB; the
// variable is set for that moment only (unless the environment set it already), so that child
// processes get the environment the program got. Processes with windows keep GLib.
class TChoixBoucleSansFenetre {
 protected:
  TChoixBoucleSansFenetre();
  void Retablir();

 private:
  bool FPose = false;
};

// The event deliveries in progress on the calling thread, counted by the application object of
// a process without windows, which lets HandleMessage run its turn in one pass of the
// dispatcher.
class TLivraisonsEvenements {
 public:
  [[nodiscard]] static bool Comptees() { return FComptees; }
  [[nodiscard]] static int EnCours() { return FEnCours; }

 protected:
  static inline bool FComptees = false;
  static inline thread_local int FEnCours = 0;
};

// The Qt application object (QCoreApplication, QGuiApplication...) of such a process.
template <class TApplicationQt>
class TApplicationSansFenetre : private TChoixBoucleSansFenetre, private TLivraisonsEvenements, public TApplicationQt {
 public:
  TApplicationSansFenetre(int& argc, char** argv) : TChoixBoucleSansFenetre(), TApplicationQt(argc, argv) {
    Retablir();
    FComptees = true;
  }
  ~TApplicationSansFenetre() override { FComptees = false; }
  bool notify(QObject* receiver, QEvent* event) override {
    struct TLivraison {
      TLivraison() { ++FEnCours; }
      ~TLivraison() { --FEnCours; }
    } livraison;
    return TApplicationQt::notify(receiver, event);
  }
};
using TApplicationConsole = TApplicationSansFenetre<QCoreApplication>;

// A Qt application object whose event handlers' exceptions are routed to
// TApplicationBibliotheque::TraiterException, never through Qt.
template <class TApplicationQt>
class TApplicationProtegee : public TApplicationQt {
 public:
  using TApplicationQt::TApplicationQt;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return TApplicationQt::notify(receiver, event);
    } catch (...) {
      TApplicationBibliotheque::Instance().TraiterException(std::current_exception());
      return false;
    }
  }
};

// The Qt core application of a program without windows.
class TQtApplicationCore : public TApplicationProtegee<TApplicationConsole> {
 public:
  using TApplicationProtegee<TApplicationConsole>::TApplicationProtegee;
};

// Message of an exception for display; empty for an aborting exception.
[[nodiscard]] QString MessageException(std::exception_ptr e, bool* estAbandon = nullptr);
