#include "foundation/crypto/CryptographieMS.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <thread>

namespace {

// RFC 1321, appendix A.5.
struct TCasMD5 {
  const char* Texte;
  const char* Digest;
};
constexpr TCasMD5 SuiteRFC1321[] = {
    {"", "D41D8CD98F00B204E9800998ECF8427E"},
    {"a", "0CC175B9C0F1B6A831C399E269772661"},
    {"abc", "900150983CD24FB0D6963F7D28E17F72"},
    {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
    {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57EDF4A22BE3C955AC49DA2E2107B67A"},
};

TEST(CryptographieMS, MD5SuiteRFC1321) {
  for (const TCasMD5& c : SuiteRFC1321) {
    SCOPED_TRACE(c.Texte);
    const QByteArray octets(c.Texte);
    EXPECT_EQ(DigestEnHexa(CalculerMD5Tampon(octets)), QString::fromLatin1(c.Digest));
    EXPECT_EQ(DigestEnHexa(CalculerMD5Tampon(octets.constData(), octets.size())),
              QString::fromLatin1(c.Digest));
    EXPECT_EQ(DigestEnHexa(CalculerMD5Chaine(QString::fromLatin1(c.Texte))), QString::fromLatin1(c.Digest));
    QByteArray copie = octets;
    QBuffer memoire(&copie);
    ASSERT_TRUE(memoire.open(QIODevice::ReadOnly));
    EXPECT_EQ(DigestEnHexa(CalculerMD5Flux(memoire)), QString::fromLatin1(c.Digest));
  }
}

// Each thread's digests start from the same kept state whatever was hashed before, a stream's
// digest in between included: the suite in both orders, on this thread and on another.
TEST(CryptographieMS, MD5RepartDuMemeEtatQuelQueSoitLePrecedent) {
  const auto suite = [](bool aRebours) {
    std::vector<QString> erreurs;
    const int n = static_cast<int>(std::size(SuiteRFC1321));
    for (int k = 0; k < 2 * n; ++k) {
      const TCasMD5& c = SuiteRFC1321[aRebours ? (2 * n - 1 - k) % n : k % n];
      if (DigestEnHexa(CalculerMD5Tampon(QByteArray(c.Texte))) != QString::fromLatin1(c.Digest))
        erreurs.push_back(QString::fromLatin1(c.Texte));
      QByteArray long_(1000 + k, 'x');
      QBuffer flux(&long_);
      if (!flux.open(QIODevice::ReadOnly) || CalculerMD5Flux(flux) != CalculerMD5Tampon(long_))
        erreurs.push_back(QStringLiteral("flux %1").arg(k));
    }
    return erreurs;
  };
  EXPECT_EQ(suite(false), std::vector<QString>{});
  EXPECT_EQ(suite(true), std::vector<QString>{});
  std::vector<QString> autreFil;
  std::thread fil([&] { autreFil = suite(true); });
  fil.join();
  EXPECT_EQ(autreFil, std::vector<QString>{});
}

TEST(CryptographieMS, MD5ChaineHacheLesOctetsUtf8) {
  const QString e = QStringLiteral("é");
  EXPECT_EQ(CalculerMD5Chaine(e), CalculerMD5Tampon(QByteArray("\xC3\xA9")));
  const char16_t unite = u'é';
  EXPECT_NE(CalculerMD5Chaine(e), CalculerMD5Tampon(&unite, sizeof unite));
}

TEST(CryptographieMS, MD5FluxFichierEntierEtPositionRestauree) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  QByteArray contenu;
  for (int i = 0; i < 50000; ++i) contenu.append(static_cast<char>(i * 7));  // several 16 KiB pieces
  QFile fichier(dossier.filePath(QStringLiteral("donnees.bin")));
  ASSERT_TRUE(fichier.open(QIODevice::ReadWrite));
  ASSERT_EQ(fichier.write(contenu), contenu.size());
  ASSERT_TRUE(fichier.seek(12345));

  EXPECT_EQ(CalculerMD5Flux(fichier), CalculerMD5Tampon(contenu));
  EXPECT_EQ(fichier.pos(), 12345);

  // A memory stream is hashed whole too, and keeps its position.
  QBuffer memoire(&contenu);
  ASSERT_TRUE(memoire.open(QIODevice::ReadOnly));
  ASSERT_TRUE(memoire.seek(777));
  EXPECT_EQ(CalculerMD5Flux(memoire), CalculerMD5Tampon(contenu));
  EXPECT_EQ(memoire.pos(), 777);
}

TEST(CryptographieMS, MD5FluxNonPositionnableRefuse) {
  QProcess processus;  // a sequential device
  EXPECT_THROW((void)CalculerMD5Flux(processus), EStreamError);
}

TEST(CryptographieMS, GuidsEgaux) {
  const TypeDigestMD5 a = CalculerMD5Chaine(QStringLiteral("a"));
  TypeDigestMD5 b = a;
  EXPECT_TRUE(GuidsEgaux(a.data(), b.data()));
  b[15] ^= 1;
  EXPECT_FALSE(GuidsEgaux(a.data(), b.data()));
}

TEST(CryptographieMS, OctetsEnHexa) {
  EXPECT_EQ(OctetsEnHexa(QByteArray("\x0A\xFF", 2)), QStringLiteral("0AFF"));
  EXPECT_EQ(OctetsEnHexa(QByteArray("\x00\x12\x9C", 3)), QStringLiteral("00129C"));
  EXPECT_EQ(OctetsEnHexa(QByteArray()), QString());
}

TEST(CryptographieMS, HexaEnOctets) {
  struct TCas {
    const char* Texte;
    qsizetype Nombre;
    bool Accepte;
    QByteArray Octets;
  };
  const TCas cas[] = {
      {"0AFF", 2, true, QByteArray("\x0A\xFF", 2)},
      {"00129C", 3, true, QByteArray("\x00\x12\x9C", 3)},
      {"", 0, true, QByteArray()},
      {"0aff", 2, false, {}},   // lower case refused
      {"0AF", 2, false, {}},    // too short
      {"0AFF1", 2, false, {}},  // 5 characters for 2 bytes
      {"0AFF", 1, false, {}},   // too long
      {"0G", 1, false, {}},     // outside the alphabet
      {" 0A", 1, false, {}},
      {"0A", -1, false, {}},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Texte);
    QByteArray destination(8, '\x55');
    const QString texte = QString::fromLatin1(c.Texte);
    ASSERT_EQ(TryHexaEnOctets(texte, destination.data(), c.Nombre), c.Accepte);
    if (c.Accepte) {
      EXPECT_EQ(destination.left(c.Nombre), c.Octets);
      EXPECT_NO_THROW(HexaEnOctets(texte, destination.data(), c.Nombre));
    } else {
      EXPECT_EQ(destination, QByteArray(8, '\x55'));  // untouched
      try {
        HexaEnOctets(texte, destination.data(), c.Nombre);
        ADD_FAILURE() << "no exception";
      } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Valeur héxadécimale incorrecte"));
      }
    }
  }
}

TEST(CryptographieMS, AllerRetourHexa) {
  const QByteArray octets = TSingletonCryptographieMS::GenererAleas(64);
  QByteArray relus(octets.size(), '\0');
  HexaEnOctets(OctetsEnHexa(octets), relus.data(), relus.size());
  EXPECT_EQ(relus, octets);
}

TEST(CryptographieMS, GenererAleas) {
  const QByteArray a = TSingletonCryptographieMS::GenererAleas(32);
  const QByteArray b = TSingletonCryptographieMS::GenererAleas(32);
  EXPECT_EQ(a.size(), 32);
  EXPECT_NE(a, b);
  EXPECT_TRUE(TSingletonCryptographieMS::GenererAleas(0).isEmpty());
}

TEST(CryptographieMS, ContexteAcquisUneFois) {
  const TContexteCryptographique* a = &TSingletonCryptographieMS::GetContexte();
  TSingletonCryptographieMS::Initialiser();
  EXPECT_EQ(&TSingletonCryptographieMS::GetContexte(), a);
  EXPECT_NE(a->MD5, nullptr);
}

}  // namespace
