#include "communication/TramesReseau.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

QByteArray Hex(const char* h) { return QByteArray::fromHex(h); }

TEST(TramesReseau, KeepAliveDuClient7) {
  const QByteArray message = ConstruireMessage(VersionMessage, 0, {7, GE_Unique}, nullptr, 0);
  EXPECT_EQ(message, Hex("0100"
                         "00000000"
                         "07000000"
                         "02"
                         "00000000"));
  const QByteArray trame = ConstruireTrameClaire(message);
  ASSERT_GE(trame.size(), 6);
  EXPECT_EQ(trame[0], 1);
  EXPECT_EQ(trame[1], 1);
  QByteArray inflate;
  ASSERT_TRUE(DecompresserZlib(trame.constData() + 6, trame.size() - 6, 1000, inflate));
  EXPECT_EQ(inflate, message);
  const TypeMessageRecu m = LireCorpsClair(trame.constData() + 6, trame.size() - 6);
  EXPECT_EQ(m.OrdreId, 0u);
  EXPECT_EQ(m.Infos.IdentConnexion, 7);
  EXPECT_EQ(m.Infos.Genre, GE_Unique);
  EXPECT_TRUE(m.Parametre.isEmpty());
}

TEST(TramesReseau, DecompressionBornee) {
  const QByteArray zeros(100000, '\0');
  const QByteArray z = CompresserZlib(zeros.constData(), zeros.size());
  QByteArray sortie;
  EXPECT_TRUE(DecompresserZlib(z.constData(), z.size(), 100000, sortie));
  EXPECT_EQ(sortie, zeros);
  EXPECT_FALSE(DecompresserZlib(z.constData(), z.size(), 99999, sortie));  // one byte too many
  EXPECT_TRUE(sortie.isEmpty());
  EXPECT_FALSE(DecompresserZlib(z.constData(), z.size() - 1, 100000, sortie));          // truncated
  EXPECT_FALSE(DecompresserZlib((z + "x").constData(), z.size() + 1, 100000, sortie));  // trailing bytes
  QByteArray abime = z;
  abime[2] = static_cast<char>(abime[2] ^ 0x55);
  EXPECT_FALSE(DecompresserZlib(abime.constData(), abime.size(), 100000, sortie));
  EXPECT_FALSE(DecompresserZlib("", 0, 100, sortie));
  const QByteArray vide = CompresserZlib("", 0);
  EXPECT_TRUE(DecompresserZlib(vide.constData(), vide.size(), 0, sortie));
  EXPECT_TRUE(sortie.isEmpty());
}

struct CasMessage {
  const char* Nom;
  QByteArray Inflate;
  bool Valide;
};

TEST(TramesReseau, MessageMalforme) {
  const CasMessage cas[] = {
      {"vide", QByteArray(), false},
      {"14 octets", Hex("0100030000000700000002000000"), false},
      {"parametre annonce trop long", Hex("010003000000070000000202000000") + "a", false},
      {"parametre annonce enorme", Hex("0100030000000700000002FFFFFFFF"), false},
      {"exact", Hex("010003000000070000000201000000") + "a", true},
      {"octets en trop ignores", Hex("010003000000070000000201000000") + "ab", true},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.Nom);
    if (c.Valide) {
      const auto m = LireMessage(c.Inflate);
      EXPECT_EQ(m.OrdreId, 3u);
      EXPECT_EQ(m.Parametre, QByteArray("a"));
    } else {
      EXPECT_THROW((void)LireMessage(c.Inflate), ETrameMalformee);
    }
  }
}

TEST(TramesReseau, TrameDechiffreeDontLaLongueurDoitCorrespondre) {
  const QByteArray trame = ConstruireTrameClaire(ConstruireMessage(1, 0x12, {1, GE_Unique}, "xyz", 3));
  EXPECT_EQ(LireTrameDechiffree(trame).Parametre, QByteArray("xyz"));
  EXPECT_THROW((void)LireTrameDechiffree(trame + "!"), ETrameMalformee);
  EXPECT_THROW((void)LireTrameDechiffree(trame.left(trame.size() - 1)), ETrameMalformee);
  EXPECT_THROW((void)LireTrameDechiffree(trame.left(5)), ETrameMalformee);
}

}  // namespace
