#pragma once
// An IPv4 address with a port: its text "a.b.c.d:port", its socket address, and its
// serialised form (the address as stored by the sockets interface, then the port in network
// byte order).

#include <netinet/in.h>

#include <QString>
#include <cstdint>

#include "foundation/net/KrIPAddress.h"
#include "objectmodel/serialisation/ObjetSerialisable.h"

class TIPEndPoint : public TObjetSerialisable {
  KR_OBJET_SERIALISABLE(TIPEndPoint, TObjetSerialisable)

 public:
  explicit TIPEndPoint(bool libererSurZero = true) : TObjetSerialisable(libererSurZero) {}
  TIPEndPoint(const TIPAddress& aAdresse, uint16_t aPort, bool libererSurZero = true)
      : TObjetSerialisable(libererSurZero), FAddress(aAdresse), FPort(aPort) {}
  TIPEndPoint(uint32_t aAdresse, uint16_t aPort, bool libererSurZero = true)
      : TObjetSerialisable(libererSurZero), FAddress(aAdresse), FPort(aPort) {}

  [[nodiscard]] const TIPAddress& Address() const { return FAddress; }
  [[nodiscard]] uint16_t Port() const { return FPort; }  // host byte order
  [[nodiscard]] int32_t AddressFamily() const { return FAddress.AddressFamily(); }

  // The 16-byte socket address: family 2, the port in network order, the address, 8 zeros.
  void EnSockAddr(sockaddr_in& aSockAddr) const;
  [[nodiscard]] QString ToString() const;

  void Serialiser(IFormatter* aFormatter, TClasseFormat aFormat) override;
  void Deserialiser(IFormatter* aFormatter, TClasseFormat aFormat) override;

 private:
  TIPAddress FAddress;
  uint16_t FPort = 0;
};

static_assert(sizeof(sockaddr_in) == 16);
