#pragma once
// The program's view of the Qt application it runs on: a message loop driven one turn at a
// time (HandleMessage) with an idle handler called when a turn found nothing to do, a
// termination flag, the components the application owns (destroyed last created first),
// the hooks the windowing layer fills (main form, pop-up windows, hints) and the routing of
// exceptions that reach the event dispatch. Main thread only.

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

  // Handles the pending events; when there were none, runs the idle handler and, when it
  // is done, waits for the next event (never on the first turn of a run). The outermost turn also deletes the objects given to
  // deleteLater() outside event delivery (idle handler, start-up, first-turn handlers).
  void HandleMessage();
  // Whether the last turn found no pending event.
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

// The Qt application object (QCoreApplication, QGuiApplication...) of such a process.
template <class TApplicationQt>
class TApplicationSansFenetre : private TChoixBoucleSansFenetre, public TApplicationQt {
 public:
  TApplicationSansFenetre(int& argc, char** argv) : TChoixBoucleSansFenetre(), TApplicationQt(argc, argv) {
    Retablir();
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
