/*
 * Checks how an address and port pair turns into text, into a socket address and into serialised
 * bytes. The last test first compares the raw content, then writes a whole object to the same
 * stream and reads it back, so stream positions matter there.
 */
#include "objectmodel/values/KrIPEndPoint.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <cstring>

#include "objectmodel/serialisation/BinaryFormatter.h"

namespace {

TEST(TIPEndPoint, TexteEtAdresseDeSocket) {
  const IPtr<TIPEndPoint> p(Creer<TIPEndPoint>(*TIPAddress::Parse(QStringLiteral("10.1.2.3")), 49400));
  EXPECT_EQ(p->ToString(), QStringLiteral("10.1.2.3:49400"));
  sockaddr_in s;
  // Filling with 0xAB shows that EnSockAddr writes the padding too, since eight zeros are expected
  // at the end.
  std::memset(&s, 0xAB, sizeof s);
  p->EnSockAddr(s);
  const auto* o = reinterpret_cast<const unsigned char*>(&s);
  // Port 49400 is 0xC0F8, high byte first.
  const unsigned char attendu[16] = {2, 0, 0xC0, 0xF8, 10, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(o, attendu, 16), 0);
}

TEST(TIPEndPoint, AllerRetourSerialise) {
  QBuffer flux;
  flux.open(QIODevice::ReadWrite);
  TBinaryFormatter f(&flux);
  const IPtr<TIPEndPoint> p(Creer<TIPEndPoint>(*TIPAddress::Parse(QStringLiteral("10.1.2.3")), 49400));
  p->Serialiser(&f, TFSComplet::Classe());
  EXPECT_EQ(flux.data(), QByteArray::fromHex("0A010203C0F8"));  // address as stored, port in network order

  // The raw content is not an object that LireObjet can read, so the reading starts after it.
  const qint64 debutObjet = flux.pos();
  f.EcrireObjet(static_cast<IFSComplet*>(p.get()), TFSComplet::Classe());
  flux.seek(debutObjet);
  IPtr<IInterface> lu;
  ASSERT_GT(f.LireObjet(TFSComplet::Classe(), lu), 0);
  auto* relu = dynamic_cast<TIPEndPoint*>(lu.get());
  ASSERT_NE(relu, nullptr);
  EXPECT_EQ(relu->ToString(), QStringLiteral("10.1.2.3:49400"));
  EXPECT_TRUE(flux.atEnd());
}

}  // namespace
