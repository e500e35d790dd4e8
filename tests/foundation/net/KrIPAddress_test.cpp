/*
 * Pins the conversion of text to IPv4 addresses and back at different levels of strictness. Parse
 * follows the conventions of the sockets interface, with octal or hexadecimal parts and fewer than
 * four of them. ParseSaisie takes four decimal parts and nothing else, and HoteSaisi applies that
 * rule to what looks like an address while letting host names through. Refused text gives an empty
 * optional. The numeric form keeps the octets in network order, so the expected constants look
 * reversed on a little-endian machine.
 */
#include "foundation/net/KrIPAddress.h"

#include <gtest/gtest.h>

namespace {

struct CasParse {
  const char* Texte;
  const char* Attendu;  // nullptr: not an address
};

TEST(TIPAddress, Parse) {
  const CasParse cas[] = {
      {"10.0.0.1", "10.0.0.1"},
      {"10 . 0 . 0 . 1", "10.0.0.1"},
      {" 192.168.1.5 ", "192.168.1.5"},
      {"255.255.255.255", "255.255.255.255"},
      {"0.0.0.0", "0.0.0.0"},
      {"300.1.1.1", nullptr},
      {"1.2.3.256", nullptr},
      {"1.2.3.4.5", nullptr},
      {"1..2.3", nullptr},
      {"1.2.3.", nullptr},
      {"", nullptr},
      {"abc", nullptr},
      {"1.2.3.4x", nullptr},
      {"0x7f.1", "127.0.0.1"},
      {"0177.0.0.1", "127.0.0.1"},
      {"010.0.0.1", "8.0.0.1"},
      {"08.0.0.1", nullptr},
      {"167772161", "10.0.0.1"},
      {"10.65535", "10.0.255.255"},
      {"10.1.65535", "10.1.255.255"},
      {"10.1.65536", nullptr},
      {"4294967295", nullptr},  // all bits set written another way is the "no address" answer
      {"0xFFFFFFFF", nullptr},
      {"4294967296", nullptr},
      {"99999999999999999999999", nullptr},
      {"１.2.3.4", nullptr},  // full-width digit
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.Texte);
    const auto a = TIPAddress::Parse(QString::fromUtf8(c.Texte));
    // This assertion leaves the test on a mismatch, so the code below never builds a text from a
    // null Attendu.
    ASSERT_EQ(a.has_value(), c.Attendu != nullptr);
    if (a) {
      EXPECT_EQ(a->ToString(), QString::fromUtf8(c.Attendu));
    }
  }
}

TEST(TIPAddress, ParseEnQuatreOctetsEtTryParse) {
  // Starting from 9 shows that a refused text really sets the four outputs to zero instead of
  // leaving them alone.
  uint32_t a = 9, b = 9, c = 9, d = 9;
  EXPECT_TRUE(TIPAddress::Parse(QStringLiteral("192.168.1.5"), a, b, c, d));
  EXPECT_EQ((std::array<uint32_t, 4>{a, b, c, d}), (std::array<uint32_t, 4>{192, 168, 1, 5}));
  EXPECT_FALSE(TIPAddress::Parse(QStringLiteral("300.1.1.1"), a, b, c, d));
  EXPECT_EQ((std::array<uint32_t, 4>{a, b, c, d}), (std::array<uint32_t, 4>{0, 0, 0, 0}));

  QString formattee = QStringLiteral("x");
  // The result is an error object on failure and null on success, so a true value here means
  // refusal. The output text is emptied on failure and receives the normalised address on success.
  const IPtr<IErreur> erreur = TIPAddress::TryParse(QStringLiteral("300.1.1.1"), formattee);
  ASSERT_TRUE(erreur);
  EXPECT_TRUE(erreur->EstErreur());
  EXPECT_EQ(erreur->GetTexte(), QStringLiteral("la chaîne 300.1.1.1 n'est pas une adresse valide"));
  EXPECT_TRUE(formattee.isEmpty());
  EXPECT_FALSE(TIPAddress::TryParse(QStringLiteral("10 .1.2.3"), formattee));
  EXPECT_EQ(formattee, QStringLiteral("10.1.2.3"));
  EXPECT_FALSE(TIPAddress::TryParse(QStringLiteral("127.0.0.1")));
}

TEST(TIPAddress, ValeursEtOrdreDesOctets) {
  const TIPAddress a(TypeAddressIPV4InBytes{192, 168, 1, 5});
  EXPECT_EQ(a.Address(), 0x0501A8C0u);  // first octet in the lowest-addressed byte
  EXPECT_EQ(a.AddressFamily(), 2);
  EXPECT_EQ(TIPAddress::EnChaine(0x0501A8C0u), QStringLiteral("192.168.1.5"));
  EXPECT_EQ(TIPAddress::Any().ToString(), QStringLiteral("0.0.0.0"));
  EXPECT_EQ(TIPAddress::Broadcast().Address(), 0xFFFFFFFFu);
  EXPECT_EQ(TIPAddress::Loopback().ToString(), QStringLiteral("127.0.0.1"));

  // Loopback is decided by the first octet, not by equality with 127.0.0.1.
  for (const char* t : {"127.0.0.1", "127.5.6.7"}) {
    EXPECT_TRUE(TIPAddress::Parse(QString::fromLatin1(t))->IsLoopback());
  }
  EXPECT_FALSE(TIPAddress::Parse(QStringLiteral("128.0.0.1"))->IsLoopback());

  // Built from the number instead of the octets, so equality has to compare values. A null pointer
  // equals nothing, not even another null.
  const TIPAddress b(0x0501A8C0u);
  EXPECT_TRUE(TIPAddress::Equal(&a, &b));
  EXPECT_FALSE(TIPAddress::Equal(&a, nullptr));
  EXPECT_FALSE(TIPAddress::Equal(nullptr, nullptr));
  const TIPAddress autre = TIPAddress::Loopback();
  EXPECT_FALSE(TIPAddress::Equal(&a, &autre));

  // The typed literals pick the 16, 32 and 64-bit overloads; the swapped results hold on a
  // little-endian machine.
  EXPECT_EQ(TIPAddress::HostToNetworkOrder(uint16_t{0xC0F8}), uint16_t{0xF8C0});
  EXPECT_EQ(TIPAddress::NetworkToHostOrder(int32_t{0x01020304}), int32_t{0x04030201});
  EXPECT_EQ(TIPAddress::HostToNetworkOrder(int64_t{0x0102030405060708}), int64_t{0x0807060504030201});
}

}  // namespace

// A dotted address typed by a person is decimal: leading zeros never make it octal, and any
// other form is refused rather than read as another address.
TEST(TIPAddress, UneAdresseSaisieEstDecimale) {
  struct TCas {
    const char* Texte;
    const char* Attendu;  // null: refused
  };
  // A part has at most three digits, so 001 is accepted and 0001 refused. Spaces are trimmed at
  // both ends but not accepted inside a part, and 008 is valid here though Parse refuses 08 as bad
  // octal.
  for (const TCas& c : {TCas{"010.000.000.001", "10.0.0.1"}, TCas{"010.000.000.010", "10.0.0.10"},
                        TCas{" 192.168.001.020 ", "192.168.1.20"}, TCas{"0.0.0.0", "0.0.0.0"},
                        TCas{"255.255.255.255", "255.255.255.255"}, TCas{"008.009.0.1", "8.9.0.1"},
                        TCas{"10.0.0", nullptr}, TCas{"10.0.0.1.2", nullptr}, TCas{"10.0.0.256", nullptr},
                        TCas{"0x0a.0.0.1", nullptr}, TCas{"10.0.0.0001", nullptr}, TCas{"10..0.1", nullptr},
                        TCas{"10.0.0.-1", nullptr}, TCas{"10.0.0.+1", nullptr}, TCas{"", nullptr},
                        TCas{"1 0.0.0.1", nullptr}, TCas{"167772161", nullptr}}) {
    const auto a = TIPAddress::ParseSaisie(QString::fromLatin1(c.Texte));
    if (c.Attendu == nullptr) {
      EXPECT_FALSE(a.has_value()) << c.Texte;
    } else {
      ASSERT_TRUE(a.has_value()) << c.Texte;
      EXPECT_EQ(a->ToString(), QString::fromLatin1(c.Attendu)) << c.Texte;
    }
  }
}

// An "address or domain" field: names are kept, anything the sockets interface would take for
// an address must be a typed decimal address.
TEST(TIPAddress, UnHoteSaisiEstUnNomOuUneAdresseDecimale) {
  struct TCas {
    const char* Texte;
    const char* Attendu;  // null: refused
  };
  // 10.9.9 and 167772161 are not host names to keep: the sockets interface would read them as
  // other addresses, so they are refused. Blank text is refused as well.
  for (const TCas& c : {TCas{" serveur.ecole.fr ", "serveur.ecole.fr"}, TCas{"localhost", "localhost"},
                        TCas{"010.000.000.001", "10.0.0.1"}, TCas{"127.0.0.1", "127.0.0.1"},
                        TCas{"10.9.9", nullptr}, TCas{"010.0.0.08", "10.0.0.8"}, TCas{"0x0a.0.0.1", nullptr},
                        TCas{"167772161", nullptr}, TCas{"300.1.1.1", nullptr}, TCas{"  ", nullptr}}) {
    // The result is text to use in place of the input: names come back trimmed and addresses
    // without their leading zeros.
    const auto h = TIPAddress::HoteSaisi(QString::fromLatin1(c.Texte));
    if (c.Attendu == nullptr) {
      EXPECT_FALSE(h.has_value()) << c.Texte;
    } else {
      ASSERT_TRUE(h.has_value()) << c.Texte;
      EXPECT_EQ(*h, QString::fromLatin1(c.Attendu)) << c.Texte;
    }
  }
}
