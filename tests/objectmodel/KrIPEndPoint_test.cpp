#include "objectmodel/KrIPEndPoint.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(TIPEndPoint, TexteEtAdresseDeSocket) {
  const TIPEndPoint p(*TIPAddress::Parse(QStringLiteral("10.1.2.3")), 49400);
  EXPECT_EQ(p.ToString(), QStringLiteral("10.1.2.3:49400"));
  sockaddr_in s;
  std::memset(&s, 0xAB, sizeof s);
  p.EnSockAddr(s);
  const auto* o = reinterpret_cast<const unsigned char*>(&s);
  const unsigned char attendu[16] = {2, 0, 0xC0, 0xF8, 10, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(o, attendu, 16), 0);
}

}  // namespace
