/*
 * Carries a stop signal out of the signal handler to the event loop through a pipe whose write end
 * is held in a process-wide atomic. That descriptor is stored before the handler is first
 * installed, so the handler has a pipe to write to from its first run. The destructor redirects or
 * clears it before closing a pipe of its own. The last function, which sends a state text as one
 * datagram, shares nothing with the signal code.
 */
#include "platform/ArretSignaux.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

namespace {

std::atomic<int> GDescripteurEcriture{-1};
// The pipe RetenirSignauxArret keeps for the whole process ({-1, -1} until then).
int GPipeProcessus[2] = {-1, -1};
bool GInstanceVivante = false;

extern "C" void GestionnaireSignalArret(int signal) {
  // The signal can land between a failed call and its errno check in the interrupted code, and
  // write may change errno.
  const int sauve = errno;
  const int fd = GDescripteurEcriture.load();
  if (fd >= 0) {
    const unsigned char octet = static_cast<unsigned char>(signal);
    // The pipe does not block, so when it is full the byte is dropped instead of hanging the
    // handler.
    [[maybe_unused]] const ssize_t n = ::write(fd, &octet, 1);
  }
  errno = sauve;
}

void InstallerGestionnaire(struct sigaction* precedenteTerm, struct sigaction* precedenteInt) {
  struct sigaction action {};
  action.sa_handler = &GestionnaireSignalArret;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, precedenteTerm);
  ::sigaction(SIGINT, &action, precedenteInt);
}

}  // namespace

bool RetenirSignauxArret() {
  if (GPipeProcessus[0] >= 0) return true;
  if (::pipe2(GPipeProcessus, O_CLOEXEC | O_NONBLOCK) != 0) {
    GPipeProcessus[0] = GPipeProcessus[1] = -1;
    return false;
  }
  // An instance living already keeps its own pipe until it goes; the retaining handler is the
  // action its destructor puts back.
  if (!GInstanceVivante) {
    GDescripteurEcriture.store(GPipeProcessus[1]);
    InstallerGestionnaire(nullptr, nullptr);
  }
  return true;
}

struct TArretSignaux::TActionsPrecedentes {
  struct sigaction Term {};
  struct sigaction Int {};
};

TArretSignaux::TArretSignaux(std::function<void(int)> surArret)
    : FSurArret(std::move(surArret)), FPrecedentes(std::make_unique<TActionsPrecedentes>()) {
  // Checked before any global changes, so a refused construction leaves the living instance
  // working.
  if (GInstanceVivante) throw std::logic_error("TArretSignaux: une instance existe déjà");
  if (GPipeProcessus[0] >= 0) {
    FPipe[0] = GPipeProcessus[0];
    FPipe[1] = GPipeProcessus[1];
  } else {
    if (::pipe2(FPipe, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("TArretSignaux: pipe2");
    FPipePropre = true;
  }
  GInstanceVivante = true;
  GDescripteurEcriture.store(FPipe[1]);
  // A signal already waiting in the process's pipe makes the notifier fire at the first turn.
  FNotificateur = std::make_unique<QSocketNotifier>(FPipe[0], QSocketNotifier::Read);
  QObject::connect(FNotificateur.get(), &QSocketNotifier::activated, FNotificateur.get(),
                   [this] { LirePipe(); });
  InstallerGestionnaire(&FPrecedentes->Term, &FPrecedentes->Int);
}

TArretSignaux::~TArretSignaux() {
  // An instance that took over the process's pipe saved its actions after the retaining handler
  // was installed, so putting them back is enough there.
  const bool retenir = FPipePropre && GPipeProcessus[0] >= 0;  // RetenirSignauxArret came meanwhile
  if (retenir) {
    InstallerGestionnaire(nullptr, nullptr);
  } else {
    ::sigaction(SIGTERM, &FPrecedentes->Term, nullptr);
    ::sigaction(SIGINT, &FPrecedentes->Int, nullptr);
  }
  FNotificateur.reset();
  GInstanceVivante = false;
  if (FPipePropre) {
    // Stored before the close, or a late signal could write to a reused descriptor number. Without
    // a process pipe the value is -1 and the handler writes nothing.
    GDescripteurEcriture.store(GPipeProcessus[1]);
    ::close(FPipe[0]);
    ::close(FPipe[1]);
  }
}

void TArretSignaux::LirePipe() {
  unsigned char octets[64];
  // Reads until the pipe is empty, so one activation serves all waiting signals; a byte of 15
  // calls the routine with 15 (SIGTERM).
  for (;;) {
    const ssize_t n = ::read(FPipe[0], octets, sizeof octets);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    for (ssize_t i = 0; i < n; ++i)
      if (FSurArret) FSurArret(octets[i]);
  }
}

bool NotifierGestionnaireServices(const QByteArray& etat) {
  const QByteArray chemin = qgetenv("NOTIFY_SOCKET");
  sockaddr_un adresse{};
  adresse.sun_family = AF_UNIX;
  if (chemin.isEmpty() || static_cast<size_t>(chemin.size()) >= sizeof adresse.sun_path) return false;
  if (chemin[0] != '/' && chemin[0] != '@') return false;
  std::memcpy(adresse.sun_path, chemin.constData(), static_cast<size_t>(chemin.size()));
  if (adresse.sun_path[0] == '@') adresse.sun_path[0] = '\0';  // abstract namespace
  // Every counted byte belongs to an abstract name, so the length stops at the last character:
  // "@ab" gives the offset of sun_path plus 3.
  const socklen_t longueur =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + static_cast<size_t>(chemin.size()));
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const ssize_t n = ::sendto(fd, etat.constData(), static_cast<size_t>(etat.size()), MSG_NOSIGNAL,
                             reinterpret_cast<const sockaddr*>(&adresse), longueur);
  ::close(fd);
  return n == etat.size();
}
