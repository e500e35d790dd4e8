/*
 * Converts an end point to a zeroed sockaddr_in, putting only the port through htons, or to
 * address:port text.
 */
#include "objectmodel/KrIPEndPoint.h"

#include <cstring>

void TIPEndPoint::EnSockAddr(sockaddr_in& aSockAddr) const {
  std::memset(&aSockAddr, 0, sizeof aSockAddr);
  aSockAddr.sin_family = static_cast<sa_family_t>(AddressFamily());
  aSockAddr.sin_port = htons(FPort);
  aSockAddr.sin_addr.s_addr = FAddress.Address();
}

QString TIPEndPoint::ToString() const { return FAddress.ToString() + u':' + QString::number(FPort); }
