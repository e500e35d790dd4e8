#pragma once
// Turns SIGTERM and SIGINT into a call on the main thread: the signal handler writes the
// signal's number into a pipe (the only thing it does), and a QSocketNotifier on the pipe's
// other end calls the stop routine from the event loop.
//
// One instance at a time (the handler reaches it through the process-wide pipe); creating a
// second one while the first lives raises std::logic_error. The destructor puts the previous
// signal actions back. Main thread only.

#include <QByteArray>
#include <QSocketNotifier>
#include <functional>
#include <memory>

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
  std::unique_ptr<QSocketNotifier> FNotificateur;
  struct TActionsPrecedentes;
  std::unique_ptr<TActionsPrecedentes> FPrecedentes;
};

// Sends a state line ("READY=1", "STOPPING=1") to the service manager over $NOTIFY_SOCKET.
// False when the variable is absent or the datagram cannot be sent.
bool NotifierGestionnaireServices(const QByteArray& etat);
