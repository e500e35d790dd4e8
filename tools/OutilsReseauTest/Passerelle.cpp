/*
 * Relays one TCP connection through a thread that the constructor starts once the listening socket
 * is ready. The thread owns the two sockets it carries bytes between and closes them itself, while
 * the listening socket stays open until the destructor has joined the thread. FArret is the stop
 * signal: each poll waits 20 ms at most, so the thread sees it soon.
 */
#include "tools/OutilsReseauTest/Passerelle.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>

namespace {

// Takes the address and port in host byte order, as INADDR_LOOPBACK is, and converts both to
// network order.
sockaddr_in Adresse(uint32_t aAdresse, uint16_t aPort) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(aPort);
  a.sin_addr.s_addr = htonl(aAdresse);
  return a;
}

}  // namespace

TPasserelle::TPasserelle(uint32_t aSource, uint16_t aCible, int aDureeMaxMs)
    : FSource(aSource), FCible(aCible), FDureeMaxMs(aDureeMaxMs) {
  FEcoute = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Port 0 lets the system pick a free port, which getsockname then reads back. If a step fails,
  // Port stays 0 and no thread starts.
  const sockaddr_in moi = Adresse(INADDR_LOOPBACK, 0);
  sockaddr_in lie{};
  socklen_t taille = sizeof lie;
  if (FEcoute < 0 || ::bind(FEcoute, reinterpret_cast<const sockaddr*>(&moi), sizeof moi) != 0 ||
      ::listen(FEcoute, 1) != 0 || ::getsockname(FEcoute, reinterpret_cast<sockaddr*>(&lie), &taille) != 0)
    return;
  Port = ntohs(lie.sin_port);
  FFil = std::thread([this] { Transporter(); });
}

TPasserelle::~TPasserelle() {
  FArret = true;
  if (FFil.joinable()) FFil.join();
  if (FEcoute >= 0) ::close(FEcoute);
}

void TPasserelle::Transporter() {
  QElapsedTimer duree;
  duree.start();
  pollfd attente{FEcoute, POLLIN, 0};
  while (!FArret && duree.elapsed() < FDureeMaxMs && ::poll(&attente, 1, 20) == 0) {
  }
  // A wait that ran out of time leaves revents at 0, so it ends here like a stop request.
  if (FArret || (attente.revents & POLLIN) == 0) return;
  const int entrant = ::accept4(FEcoute, nullptr, nullptr, SOCK_CLOEXEC);
  const int sortant = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Binding before connecting is what makes the target see FSource as the peer address; port 0
  // leaves the source port to the system.
  const sockaddr_in source = Adresse(FSource, 0);
  const sockaddr_in cible = Adresse(INADDR_LOOPBACK, FCible);
  if (entrant >= 0 && sortant >= 0 && ::bind(sortant, reinterpret_cast<const sockaddr*>(&source), sizeof source) == 0 &&
      ::connect(sortant, reinterpret_cast<const sockaddr*>(&cible), sizeof cible) == 0) {
    // Each piece goes on at once: a forwarder that held small writes back would add its own
    // delay (Nagle's wait for an acknowledgement) to what it carries.
    const int immediat = 1;
    for (const int fd : {entrant, sortant}) (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &immediat, sizeof immediat);
    pollfd p[2] = {{entrant, POLLIN, 0}, {sortant, POLLIN, 0}};
    bool ouvert = true;
    while (!FArret && ouvert && duree.elapsed() < FDureeMaxMs) {
      if (::poll(p, 2, 20) <= 0) continue;
      for (int i = 0; i < 2 && ouvert; ++i) {
        // Hang-ups and errors also go on to recv, whose result of 0 or less then ends the loop.
        if ((p[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        char tampon[65536];
        const ssize_t n = ::recv(p[i].fd, tampon, sizeof tampon, 0);
        // 1 - i is the opposite socket. An end or failure on either side stops both directions,
        // and MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE.
        ouvert = n > 0 && ::send(p[1 - i].fd, tampon, static_cast<size_t>(n), MSG_NOSIGNAL) == n;
      }
    }
  }
  if (entrant >= 0) ::close(entrant);
  if (sortant >= 0) ::close(sortant);
}
