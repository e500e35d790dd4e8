/*
 * Wraps the C calls for the host name and the service database, copying their results out of local
 * buffers into QString.
 */
#include "platform/ReseauLocal.h"

#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <array>
#include <cerrno>

std::optional<QString> NomHoteSysteme(int* erreur) {
  std::array<char, 256> nom{};
  // One byte is held back for the terminator, because POSIX does not promise one when the name is
  // cut.
  if (gethostname(nom.data(), nom.size() - 1) != 0) {
    if (erreur) *erreur = errno;
    return std::nullopt;
  }
  nom.back() = '\0';
  return QString::fromLocal8Bit(nom.data());
}

std::optional<TypeEntreeService> ServiceSysteme(const QString& nom, const QString& protocole) {
  const QByteArray n = nom.toLocal8Bit();
  const QByteArray p = protocole.toLocal8Bit();
  servent entree{};
  servent* resultat = nullptr;
  std::array<char, 4096> tampon{};
  // An empty protocol becomes a null pointer, which matches a service of any protocol. An unknown
  // name can answer 0 with a null result, hence both tests.
  if (getservbyname_r(n.constData(), p.isEmpty() ? nullptr : p.constData(), &entree, tampon.data(),
                      tampon.size(), &resultat) != 0 ||
      !resultat)
    return std::nullopt;
  return TypeEntreeService{QString::fromLocal8Bit(resultat->s_name),
                           ntohs(static_cast<uint16_t>(resultat->s_port)),
                           QString::fromLocal8Bit(resultat->s_proto)};
}
