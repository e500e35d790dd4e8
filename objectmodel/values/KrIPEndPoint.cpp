/*
 * Converts an address and port to a socket address, to text and to a serialised form in which the
 * port follows only an IPv4 address.
 */
#include "objectmodel/values/KrIPEndPoint.h"

#include <cstring>

void TIPEndPoint::EnSockAddr(sockaddr_in& aSockAddr) const {
  std::memset(&aSockAddr, 0, sizeof aSockAddr);
  aSockAddr.sin_family = static_cast<sa_family_t>(AddressFamily());
  // Only the port is swapped, as the address is already held in the order the sockets interface
  // stores.
  aSockAddr.sin_port = htons(FPort);
  aSockAddr.sin_addr.s_addr = FAddress.Address();
}

QString TIPEndPoint::ToString() const { return FAddress.ToString() + u':' + QString::number(FPort); }

void TIPEndPoint::Serialiser(IFormatter* aFormatter, TClasseFormat) {
  aFormatter->EcrireInteger(static_cast<int32_t>(FAddress.Address()));
  if (AddressFamily() == TIPAddress::AF_INET_) aFormatter->EcrireWord(htons(FPort));
}

void TIPEndPoint::Deserialiser(IFormatter* aFormatter, TClasseFormat) {
  int32_t adresse = 0;
  if (aFormatter->LireInteger(adresse) < 0) return;  // a formatter that does not raise failed
  FAddress = TIPAddress(static_cast<uint32_t>(adresse));
  // The family comes from the address just read, so this test matches the writer's and tells
  // whether a port follows in the stream.
  if (AddressFamily() != TIPAddress::AF_INET_) return;
  uint16_t port = 0;
  if (aFormatter->LireWord(port) < 0) return;
  FPort = ntohs(port);
}
