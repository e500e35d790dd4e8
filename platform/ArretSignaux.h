#pragma once
// Turns SIGTERM and SIGINT into a call on the main thread: the signal handler writes the
// signal's number into a pipe (the only thing it does), and a QSocketNotifier on the pipe's
// other end calls the stop routine from the event loop.
//
// One instance at a time (the handler reaches it through the process-wide pipe); creating a
// second one while the first lives raises std::logic_error. The destructor puts the previous
// signal actions back. Main thread only.
//
// RetenirSignauxArret, called on the program's first line (before any Qt object exists), installs
// the same handler on a pipe kept for the whole process: from then on a stop signal never kills
// the process. A signal that comes while no instance lives waits in that pipe, and the next
// instance (which takes the process's pipe over) hands it to its routine as soon as its event
// loop turns; an instance's destructor then leaves the retaining handler in place.

#include <QByteArray>
#include <QSocketNotifier>
#include <functional>
#include <memory>

// Idempotent; false when the pipe cannot be created (the signals keep their actions then).
bool RetenirSignauxArret();

class TArretSignaux {
 public:
  // `surArret` is called with the signal's number, from the event loop, for each signal; it
  // must not destroy this object.
  explicit TArretSignaux(std::function<void(int signal)> surArret);
  ~TArretSignaux();
  TArretSignaux(const TArretSignaux&) = delete;
  TArretSignaux& operator=(const TArretSignaux&) = delete;

 private:
  void LirePipe();

  std::function<void(int)> FSurArret;
  int FPipe[2] = {-1, -1};
  bool FPipePropre = false;  // created by this instance (no process-wide pipe held)
  std::unique_ptr<QSocketNotifier> FNotificateur;
  struct TActionsPrecedentes;
  std::unique_ptr<TActionsPrecedentes> FPrecedentes;
};

// Sends a state line ("READY=1", "STOPPING=1") to the service manager over $NOTIFY_SOCKET.
// False when the variable is absent or the datagram cannot be sent.
bool NotifierGestionnaireServices(const QByteArray& etat);
