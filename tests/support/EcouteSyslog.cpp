/*
 * Binds a datagram socket of its own and makes its path the default one for the syslog writer,
 * putting the former path back at the end.
 */
#include "support/EcouteSyslog.h"

#include <QFile>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/EcrivainSyslog.h"

TEcouteSyslog::TEcouteSyslog() : FCheminPrecedent(TEcrivainSyslog::CheminSocketParDefaut()) {
  FDescripteur = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un adresse{};
  adresse.sun_family = AF_UNIX;
  const QByteArray chemin = QFile::encodeName(Chemin());
  // At most the array's size less one is copied, so the zeroed structure keeps a final null.
  std::memcpy(adresse.sun_path, chemin.constData(),
              std::min(sizeof adresse.sun_path - 1, size_t(chemin.size())));
  if (::bind(FDescripteur, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0) {
    ::close(FDescripteur);
    FDescripteur = -1;
  }
  TEcrivainSyslog::DefinirCheminSocketParDefaut(Chemin());
}

TEcouteSyslog::~TEcouteSyslog() {
  TEcrivainSyslog::DefinirCheminSocketParDefaut(FCheminPrecedent);
  if (FDescripteur >= 0) ::close(FDescripteur);
}

// Takes what is already queued without waiting, one entry per datagram: three waiting messages
// give three entries, an empty queue an empty list.
QList<QByteArray> TEcouteSyslog::Recevoir() {
  QList<QByteArray> recus;
  QByteArray tampon(128 * 1024, '\0');
  for (;;) {
    const ssize_t n = ::recv(FDescripteur, tampon.data(), static_cast<size_t>(tampon.size()), MSG_DONTWAIT);
    if (n < 0) break;
    recus.append(tampon.left(n));
  }
  return recus;
}
