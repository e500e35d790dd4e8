#pragma once
// Small helpers shared by the transports' sources; private to communication/transport/.

#include <arpa/inet.h>
#include <netinet/in.h>

#include <QList>
#include <QString>
#include <QVariant>
#include <cstdint>

#include "communication/security/EnregistrementsConnexion.h"
#include "foundation/net/KrIPAddress.h"

namespace OutilsTransport {

// An object's address as the trace lines print it ("%x").
inline QVariant Objet(const void* p) {
  return QVariant::fromValue(static_cast<qulonglong>(reinterpret_cast<quintptr>(p)));
}

// A server or address text with its spaces removed.
inline QString SansEspaces(const QString& aTexte) {
  QString t = aTexte;
  t.remove(QLatin1Char(' '));
  return t;
}

inline QString TexteIp(const sockaddr_in& aAdresse) { return TIPAddress::EnChaine(aAdresse.sin_addr.s_addr); }

// The four bytes of an address, for the trace lines.
inline QList<QVariant> Octets(const sockaddr_in& aAdresse) {
  const uint32_t a = ntohl(aAdresse.sin_addr.s_addr);
  return {static_cast<int>(a >> 24), static_cast<int>((a >> 16) & 0xFF), static_cast<int>((a >> 8) & 0xFF),
          static_cast<int>(a & 0xFF)};
}

// The identity of a socket in the connection records.
template <class TSocket>
TypeIdentSocket IdentSocket(const TSocket* aSocket) {
  return reinterpret_cast<TypeIdentSocket>(aSocket);
}

// A top-level connection (not behind an intermediary).
inline bool EstDirecte(const TypeClientIP& aClient) { return aClient.IdentConnexionParent == aClient.IdentConnexion; }

}  // namespace OutilsTransport
