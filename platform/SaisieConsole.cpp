/*
 * Reads one line as the event loop reports bytes on a descriptor. Demarrer installs the callback,
 * the echo setting and the notifier; Lire then gathers bytes in FTampon until a line end, the end
 * of the input or an error leads to Terminer. Completion, cancellation and destruction meet in
 * Arreter, which drops the notifier, wipes the buffer and restores the echo.
 */
#include "platform/SaisieConsole.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

struct TSaisieConsole::TEtatTerminal {
  termios Attributs{};
};

namespace {

// A line longer than this is cut there (nobody types a password of 4 KiB).
constexpr qsizetype TailleMaxLigne = 4096;

// The timeout of 0 makes poll answer at once; without this test, the next read on a blocking
// descriptor could freeze the event loop.
bool OctetDisponible(int descripteur) {
  pollfd p{descripteur, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;
}

}  // namespace

TSaisieConsole::TSaisieConsole(int descripteur) : FDescripteur(descripteur) {}

TSaisieConsole::~TSaisieConsole() { Arreter(); }

void TSaisieConsole::MasquerEcho() {
  // Saving a second time would record the echo as already off, and RetablirEcho would then leave
  // it off.
  if (FEtatInitial || ::isatty(FDescripteur) != 1) return;
  auto etat = std::make_unique<TEtatTerminal>();
  if (::tcgetattr(FDescripteur, &etat->Attributs) != 0) return;
  termios sansEcho = etat->Attributs;
  sansEcho.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  sansEcho.c_lflag |= ECHONL;
  if (::tcsetattr(FDescripteur, TCSANOW, &sansEcho) == 0) FEtatInitial = std::move(etat);
}

void TSaisieConsole::RetablirEcho() {
  if (!FEtatInitial) return;
  (void)::tcsetattr(FDescripteur, TCSANOW, &FEtatInitial->Attributs);
  FEtatInitial.reset();
}

void TSaisieConsole::Demarrer(bool masquee, std::function<void(std::optional<QString>)> surFin) {
  Arreter();
  FSurFin = std::move(surFin);
  if (masquee) MasquerEcho();
  FNotificateur = std::make_unique<QSocketNotifier>(FDescripteur, QSocketNotifier::Read);
  QObject::connect(FNotificateur.get(), &QSocketNotifier::activated, [this] { Lire(); });
}

void TSaisieConsole::Arreter() {
  FNotificateur.reset();
  FSurFin = nullptr;
  // Must come before clear, which gives up the buffer; explicit_bzero is not optimised away as a
  // plain memset could be.
  if (!FTampon.isEmpty()) ::explicit_bzero(FTampon.data(), static_cast<size_t>(FTampon.size()));
  FTampon.clear();
  RetablirEcho();
}

void TSaisieConsole::Lire() {
  // One byte at a time while bytes are there: the line's end is never read past.
  do {
    char octet = 0;
    const ssize_t n = ::read(FDescripteur, &octet, 1);
    // The notifier stays in place, so a later activation resumes with the bytes gathered so far.
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      Terminer(std::nullopt);
      return;
    }
    if (octet == '\n') {
      // A line "abc\r\n" from a pipe gives "abc".
      if (FTampon.endsWith('\r')) FTampon.chop(1);
      QString ligne = QString::fromLocal8Bit(FTampon);
      Terminer(std::move(ligne));
      return;
    }
    // Bytes beyond the limit are still read, then dropped, so that they do not turn up in the next
    // line.
    if (FTampon.size() < TailleMaxLigne) FTampon.append(octet);
  } while (OctetDisponible(FDescripteur));
}

void TSaisieConsole::Terminer(std::optional<QString> ligne) {
  // The callback is moved out because Arreter clears it, and is called last because it may destroy
  // this object: no member may be used after the call.
  auto surFin = std::move(FSurFin);
  Arreter();
  if (surFin) surFin(std::move(ligne));
}

std::optional<QString> TSaisieConsole::LireLigne(bool masquee, int descripteur) {
  TSaisieConsole saisie(descripteur);
  QEventLoop boucle;
  std::optional<QString> resultat;
  bool fini = false;
  saisie.Demarrer(masquee, [&](std::optional<QString> ligne) {
    resultat = std::move(ligne);
    fini = true;
    boucle.quit();
  });
  // A stop signal ends every running event loop (QCoreApplication::exit): the line is then
  // not complete and the read ends with nothing.
  if (!fini) boucle.exec();
  return resultat;
}
