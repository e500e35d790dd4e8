#include "communication/frames/Chiffreurs.h"

#include <gtest/gtest.h>

#include <map>

#include <sys/wait.h>
#include <unistd.h>

#include <QtEndian>
#include <cstring>
#include <memory>
#include <openssl/err.h>
#include <openssl/evp.h>

namespace {

QByteArray Octets(int n) {
  QByteArray r(n, '\0');
  for (int i = 0; i < n; ++i) r[i] = static_cast<char>(i * 13 + 5);
  return r;
}

TEST(Chiffreurs, Tailles) {
  const struct {
    int64_t N, Padding, Maison, Bloc;
  } cas[] = {{0, 16, 0, 56},   {1, 16, 16, 56},  {15, 16, 16, 56},
             {16, 32, 16, 72}, {31, 32, 32, 72}, {32, 48, 32, 88}};
  for (const auto& c : cas) {
    EXPECT_EQ(TChiffreurAES128::TailleAvecPadding(c.N), c.Padding) << c.N;
    EXPECT_EQ(TChiffreurAES128::TailleAvecPaddingMaison(c.N), c.Maison) << c.N;
    EXPECT_EQ(TChiffreurClientServeur::TailleApresChiffrement(c.N), c.Bloc) << c.N;
  }
}

TEST(Chiffreurs, BlocDeReference) {
  TChiffreurClientServeur chiffreur(QStringLiteral("ABC"));
  chiffreur.DefinirGenerateurVecteur([](TypeVecteurInitialisation& iv) {
    for (int i = 0; i < 16; ++i) iv[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  });
  const QByteArray bloc = chiffreur.Chiffrer(QByteArray("hello"));
  EXPECT_EQ(bloc.toHex().toUpper(),
            "000102030405060708090A0B0C0D0E0F5D41402ABC4B2A76B9719D911017C5923800000005000000"
            "851285E6623B2FAD80A6BC62A165D1E5");
  EXPECT_EQ(TChiffreurClientServeur(QStringLiteral("ABC")).Dechiffrer(bloc), QByteArray("hello"));
}

TEST(Chiffreurs, AllerRetour) {
  TChiffreurClientServeur chiffreur(QStringLiteral("clé de session"));
  TChiffreurClientServeur dechiffreur(QStringLiteral("clé de session"));
  for (int n : {0, 1, 15, 16, 17, 1000}) {
    const QByteArray clair = Octets(n);
    const QByteArray a = chiffreur.Chiffrer(clair), b = chiffreur.Chiffrer(clair);
    EXPECT_EQ(a.size(), TChiffreurClientServeur::TailleApresChiffrement(n));
    EXPECT_NE(a, b) << "a new IV each time";
    EXPECT_EQ(TChiffreurClientServeur::TailleApresDechiffrement(a), n);
    QByteArray lu;
    EXPECT_TRUE(dechiffreur.TryDechiffrer(a, lu));
    EXPECT_EQ(lu, clair);
    EXPECT_EQ(dechiffreur.Dechiffrer(b), clair);
  }
}

TEST(Chiffreurs, DonneesAltereesOuMauvaiseCle) {
  const QByteArray clair = Octets(40);
  const QByteArray bloc = TChiffreurClientServeur(QStringLiteral("cle-A")).Chiffrer(clair);
  QByteArray lu = "intact";
  EXPECT_FALSE(TChiffreurClientServeur(QStringLiteral("cle-B")).TryDechiffrer(bloc, lu));
  EXPECT_EQ(lu, QByteArray("intact"));
  // The IV, the stored MD5, the first, a middle and the last ciphered byte.
  for (int position : {0, 16, 31, 40, 60, static_cast<int>(bloc.size()) - 1}) {
    QByteArray altere = bloc;
    altere[position] = static_cast<char>(altere[position] ^ 0x01);
    EXPECT_FALSE(TChiffreurClientServeur(QStringLiteral("cle-A")).TryDechiffrer(altere, lu)) << position;
    EXPECT_EQ(lu, QByteArray("intact"));
  }
  EXPECT_THROW((void)TChiffreurClientServeur(QStringLiteral("cle-B")).Dechiffrer(bloc),
               EExceptionChiffrement);
}

TEST(Chiffreurs, EntetesIncoherentesLevent) {
  const QByteArray bon = TChiffreurClientServeur(QStringLiteral("k")).Chiffrer(Octets(5));
  auto avec = [&](int32_t total, int32_t clair) {
    QByteArray b = bon;
    qToLittleEndian<int32_t>(total, b.data() + 32);
    qToLittleEndian<int32_t>(clair, b.data() + 36);
    return b;
  };
  QByteArray quarante = bon.left(40);
  qToLittleEndian<int32_t>(40, quarante.data() + 32);
  qToLittleEndian<int32_t>(-1, quarante.data() + 36);  // (-1 | 15) + 1 + 40 = 40
  const QByteArray cas[] = {bon.left(39), bon + "x", avec(57, 5), avec(56, 16), avec(56, -1), quarante};
  for (const auto& b : cas) {
    EXPECT_THROW((void)TChiffreurClientServeur::TailleApresDechiffrement(b), EExceptionChiffrement);
    QByteArray lu;
    EXPECT_THROW((void)TChiffreurClientServeur(QStringLiteral("k")).TryDechiffrer(b, lu),
                 EExceptionChiffrement);
  }
  // An expected clear length other than the block's is an exception too, not a false.
  QByteArray sortie(6, '\0');
  TChiffreurClientServeur k(QStringLiteral("k"));
  EXPECT_THROW((void)k.TryDechiffrer(bon.constData(), static_cast<int>(bon.size()), 6, sortie.data()),
               EExceptionChiffrement);
  EXPECT_TRUE(k.TryDechiffrer(bon.constData(), static_cast<int>(bon.size()), 5, sortie.data()));
}

TEST(Chiffreurs, ClesDeLoginEtMotDePasse) {
  EXPECT_EQ(TChiffreurClientServeur::TexteCleLogin("LOG", "EXT"), QString::fromUtf16(u"\x02LOG\x1F"
                                                                                     u"EXT\x02"));
  EXPECT_EQ(TChiffreurClientServeur::TexteCleLoginMotDePasse("L", "P", "LE", "PE"),
            QString::fromUtf16(u"\x02L\x1EP\x1FLE\x1EPE\x02"));
  // The field constructors key by the texts the fields hold (normalised), whatever their
  // random prefixes.
  const QByteArray bloc =
      TChiffreurClientServeur(TypeLoginCrypte::De(" dupont"), TypeMotDePasseCrypte::De("secret"),
                              TypeLoginCrypte::De("poste-1"), TypeMotDePasseCrypte::De("x"))
          .Chiffrer(QByteArray("bloc d'authentification"));
  EXPECT_EQ(TChiffreurClientServeur(
                TChiffreurClientServeur::TexteCleLoginMotDePasse("DUPONT", "SECRET", "POSTE-1", "X"))
                .Dechiffrer(bloc),
            QByteArray("bloc d'authentification"));
  EXPECT_EQ(TChiffreurClientServeur(TypeLoginCrypte::De("DUPONT"), TypeMotDePasseCrypte::De("SECRET"),
                                    TypeLoginCrypte::De("POSTE-1 "), TypeMotDePasseCrypte::De("X"))
                .Dechiffrer(bloc),
            QByteArray("bloc d'authentification"));
  // A password stored as typed (not upper-cased) is another key.
  QByteArray lu;
  TypeMotDePasseCrypte brut;
  brut.AffecterValeurBrute("secret");
  EXPECT_FALSE(TChiffreurClientServeur(TypeLoginCrypte::De("dupont"), brut, TypeLoginCrypte::De("poste-1"),
                                       TypeMotDePasseCrypte::De("x"))
                   .TryDechiffrer(bloc, lu));

  const QByteArray defi =
      TChiffreurClientServeur(TypeLoginCrypte::De("dupont"), TypeLoginCrypte::De("poste-1")).Chiffrer(QByteArray("défi"));
  EXPECT_EQ(TChiffreurClientServeur(TChiffreurClientServeur::TexteCleLogin("DUPONT", "POSTE-1")).Dechiffrer(defi),
            QByteArray("défi"));
  EXPECT_FALSE(TChiffreurClientServeur(TypeLoginCrypte::De("dupont"), TypeLoginCrypte::De("poste-2"))
                   .TryDechiffrer(defi, lu));
  // The login key is not the login-and-password key.
  EXPECT_FALSE(TChiffreurClientServeur(TypeLoginCrypte::De("dupont"), TypeLoginCrypte::De("poste-1"))
                   .TryDechiffrer(bloc, lu));
}

TEST(ChiffreurAES128, CleDuTexteEtAleatoire) {
  TChiffreurAES128 abc(QStringLiteral("ABC"), ModeChiffrementCBC);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(abc.Cle().data()), 16).toHex(),
            "902fbdd2b1df0c4f70b4a5d23525e932");
  EXPECT_EQ(abc.Mode(), ModeChiffrementCBC);
  TChiffreurAES128 a(ModeChiffrementCBC), b(ModeChiffrementCBC);
  EXPECT_NE(a.Cle(), b.Cle());
  TChiffreurAES128 c(a.Cle(), ModeChiffrementCBC);
  EXPECT_EQ(c.Dechiffrer(a.Chiffrer(QStringLiteral("texte é"))), QString::fromUtf8("texte é").toUtf8());
}

TEST(ChiffreurAES128, BlocsEntiersChaines) {
  const QByteArray clair = Octets(48);
  TChiffreurAES128 un(QStringLiteral("k"), ModeChiffrementCBC),
      morceaux(QStringLiteral("k"), ModeChiffrementCBC);
  QByteArray d1 = clair, d2 = clair;
  un.ChiffrerPaddingMaison(d1.data(), 48);
  morceaux.ChiffrerPaddingMaison(d2.data(), 16);
  morceaux.ChiffrerPaddingMaison(d2.data() + 16, 32);
  EXPECT_EQ(d1.size(), 48);
  EXPECT_EQ(d1, d2) << "the chaining continues across calls";
  EXPECT_NE(d1.left(16), d1.mid(16, 16));

  TChiffreurAES128 retour(QStringLiteral("k"), ModeChiffrementCBC);
  retour.DechiffrerPaddingMaison(d1.data(), 32);
  retour.DechiffrerPaddingMaison(d1.data() + 32, 16);
  EXPECT_EQ(d1, clair);

  QByteArray vingt = Octets(20);
  EXPECT_THROW(un.ChiffrerPaddingMaison(vingt.data(), 20), EExceptionChiffrement);
  EXPECT_THROW(un.DechiffrerPaddingMaison(vingt.data(), 20), EExceptionChiffrement);
  EXPECT_EQ(vingt, Octets(20));

  // ECB: equal blocks cipher equally.
  TChiffreurAES128 ecb(QStringLiteral("k"), ModeChiffrementECB);
  QByteArray zeros(32, '\0');
  ecb.ChiffrerPaddingMaison(zeros.data(), 32);
  EXPECT_EQ(zeros.left(16), zeros.mid(16));
}

TEST(ChiffreurAES128, EchecsEtMessages) {
  TChiffreurAES128 k(QStringLiteral("k"), ModeChiffrementCBC);
  QByteArray lu;
  EXPECT_FALSE(k.TryDechiffrer(QByteArray(), lu));
  EXPECT_FALSE(k.TryDechiffrer(QByteArray(17, 'x'), lu));
  try {
    (void)k.Dechiffrer(QByteArray(15, 'x'));
    FAIL();
  } catch (const EExceptionChiffrement& e) {
    EXPECT_EQ(e.Code(), 0u);
    EXPECT_EQ(e.Message(), QString::fromUtf8("Échec de l'opération de chiffrement"));
  }
  QByteArray sortie(64, '\0');
  EXPECT_THROW(k.Chiffrer("abc", 3, 15, sortie.data()), EExceptionChiffrement);
  EXPECT_TRUE(EExceptionChiffrement(0x1234).Message().startsWith(
      QString::fromUtf8("Échec de l'opération de chiffrement (0x00001234) : ")));
}

// One object alternating final pieces and whole blocks, in both directions, gives what fresh
// objects give: its kept contexts follow each operation's padding and IV.
TEST(ChiffreurAES128, OperationsAlterneesSurUnMemeObjet) {
  TChiffreurAES128 k(QStringLiteral("k"), ModeChiffrementCBC);
  auto frais = [] { return std::make_unique<TChiffreurAES128>(QStringLiteral("k"), ModeChiffrementCBC); };
  const QByteArray clair = Octets(40);
  for (int tour = 0; tour < 3; ++tour) {
    SCOPED_TRACE(tour);
    const QByteArray final = k.Chiffrer(clair);
    EXPECT_EQ(final, frais()->Chiffrer(clair));
    EXPECT_EQ(k.Dechiffrer(final), clair);
    QByteArray blocs = Octets(32), attendu = Octets(32);
    k.ChiffrerPaddingMaison(blocs.data(), 32);
    frais()->ChiffrerPaddingMaison(attendu.data(), 32);
    EXPECT_EQ(blocs, attendu);
    k.DefinirVecteurInitialisation({});  // whole blocks chain on: back to the start
    k.DechiffrerPaddingMaison(blocs.data(), 16);
    k.DechiffrerPaddingMaison(blocs.data() + 16, 16);
    EXPECT_EQ(blocs, Octets(32));
    QByteArray lu;
    EXPECT_FALSE(k.TryDechiffrer(QByteArray(32, 'x'), lu));  // bad padding, then on again
  }
}

// AES-128-CBC in one call of OpenSSL, from that IV: what each piece of a sequence must give.
// False when a padded decipherment finds bad padding.
bool ReferenceCBC(const TypeCleAES128& cle, const TypeVecteurInitialisation& iv, bool chiffrer, bool remplissage,
                  const QByteArray& entree, QByteArray& sortie) {
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  EXPECT_EQ(EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, cle.data(), iv.data(), chiffrer ? 1 : 0), 1);
  EVP_CIPHER_CTX_set_padding(ctx.get(), remplissage ? 1 : 0);
  sortie.resize(entree.size() + 16);
  int n = 0, fin = 0;
  EXPECT_EQ(EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(sortie.data()), &n,
                             reinterpret_cast<const unsigned char*>(entree.constData()), static_cast<int>(entree.size())),
            1);
  const bool ok = EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(sortie.data()) + n, &fin) == 1;
  ERR_clear_error();
  sortie.truncate(ok ? n + fin : 0);
  return ok;
}

// One object through a long mixed sequence (final pieces of every length both ways, whole
// blocks chaining on both ways, damaged blocks, new IVs) gives at each step the bytes OpenSSL
// gives for that piece started from the object's chaining state: the IV after a final piece
// or a new IV, the last ciphered block after whole blocks.
TEST(ChiffreurAES128, SuiteMeleeCommeOpenSSLPieceParPiece) {
  TChiffreurAES128 k(QStringLiteral("clé de suite"), ModeChiffrementCBC);
  TypeVecteurInitialisation iv{}, chainage{};
  uint32_t x = 2024;
  const auto tirer = [&x](uint32_t n) {
    x = x * 1103515245u + 12345u;
    return (x >> 8) % n;
  };
  const auto aleas = [&](int n) {
    QByteArray r(n, '\0');
    for (char& c : r) c = static_cast<char>(tirer(256));
    return r;
  };
  const auto dernierBloc = [](const QByteArray& b, TypeVecteurInitialisation& v) {
    std::memcpy(v.data(), b.constData() + b.size() - 16, 16);
  };
  for (int pas = 0; pas < 600; ++pas) {
    SCOPED_TRACE(pas);
    QByteArray attendu, obtenu;
    switch (tirer(6)) {
      case 0: {  // a final piece ciphered
        const QByteArray clair = aleas(static_cast<int>(tirer(70)));
        ASSERT_TRUE(ReferenceCBC(k.Cle(), chainage, true, true, clair, attendu));
        EXPECT_EQ(k.Chiffrer(clair).toHex(), attendu.toHex());
        chainage = iv;
        break;
      }
      case 1: {  // a final piece deciphered: sound, or damaged (then mostly bad padding)
        QByteArray chiffre;
        ASSERT_TRUE(ReferenceCBC(k.Cle(), chainage, true, true, aleas(static_cast<int>(tirer(70))), chiffre));
        if (tirer(2) == 0) chiffre[static_cast<qsizetype>(tirer(static_cast<uint32_t>(chiffre.size())))] ^= 0x5A;
        const bool ok = ReferenceCBC(k.Cle(), chainage, false, true, chiffre, attendu);
        EXPECT_EQ(k.TryDechiffrer(chiffre, obtenu), ok);
        if (ok) {
          EXPECT_EQ(obtenu.toHex(), attendu.toHex());
        }
        chainage = iv;
        break;
      }
      case 2: {  // whole blocks ciphered, chaining on
        QByteArray blocs = aleas(16 * static_cast<int>(tirer(4)));
        ASSERT_TRUE(ReferenceCBC(k.Cle(), chainage, true, false, blocs, attendu));
        k.ChiffrerPaddingMaison(blocs.data(), static_cast<int>(blocs.size()));
        EXPECT_EQ(blocs.toHex(), attendu.toHex());
        if (!blocs.isEmpty()) dernierBloc(blocs, chainage);
        break;
      }
      case 3: {  // whole blocks deciphered, chaining on
        QByteArray blocs = aleas(16 * static_cast<int>(tirer(4)));
        const QByteArray chiffre = blocs;
        ASSERT_TRUE(ReferenceCBC(k.Cle(), chainage, false, false, blocs, attendu));
        k.DechiffrerPaddingMaison(blocs.data(), static_cast<int>(blocs.size()));
        EXPECT_EQ(blocs.toHex(), attendu.toHex());
        if (!chiffre.isEmpty()) dernierBloc(chiffre, chainage);
        break;
      }
      case 4: {  // a new IV
        const QByteArray v = aleas(16);
        std::memcpy(iv.data(), v.constData(), 16);
        k.DefinirVecteurInitialisation(iv);
        chainage = iv;
        break;
      }
      default: {  // a piece of a wrong length: refused before the cipher, the chaining untouched
        QByteArray lu;
        EXPECT_FALSE(k.TryDechiffrer(aleas(static_cast<int>(1 + 16 * tirer(3) + tirer(15))), lu));
        break;
      }
    }
  }
}

// The cipher of a session key is made once per key and thread, and ciphers as the cipher of
// the key's text does.
TEST(Chiffreurs, ChiffreurDeSessionParCle) {
  const auto a = TypeChaineCourte60::De(QStringLiteral("session A")),
             b = TypeChaineCourte60::De(QStringLiteral("session B"));
  TChiffreurClientServeur& pourA = ChiffreurSession(a);
  EXPECT_EQ(&ChiffreurSession(b), &ChiffreurSession(b));
  EXPECT_EQ(&ChiffreurSession(a), &pourA);
  EXPECT_NE(&ChiffreurSession(a), &ChiffreurSession(b));

  const QByteArray clair = Octets(100);
  EXPECT_EQ(TChiffreurClientServeur(QStringLiteral("session A")).Dechiffrer(ChiffreurSession(a).Chiffrer(clair)),
            clair);
  EXPECT_EQ(ChiffreurSession(a).Dechiffrer(TChiffreurClientServeur(QStringLiteral("session A")).Chiffrer(clair)),
            clair);
  QByteArray lu;
  EXPECT_FALSE(ChiffreurSession(b).TryDechiffrer(ChiffreurSession(a).Chiffrer(clair), lu));

  // Bytes past the stored length do not make another key; a length past the capacity raises.
  auto sale = a;
  sale.FCaracteres[59] = 0x41;
  EXPECT_EQ(&ChiffreurSession(sale), &ChiffreurSession(a));
  auto trop = a;
  trop.FLongueur = 61;
  EXPECT_THROW((void)ChiffreurSession(trop), Exception);

  // Past the number of keys a thread keeps, the table starts again and still ciphers.
  for (size_t i = 0; i <= TChiffreurClientServeur::NombreMaxSessionsParThread; ++i)
    (void)ChiffreurSession(TypeChaineCourte60::De(QString::number(i)));
  EXPECT_EQ(ChiffreurSession(b).Dechiffrer(TChiffreurClientServeur(QStringLiteral("session B")).Chiffrer(clair)),
            clair);
}

// Keys made and forgotten in any order, as connections come and go: each key still finds the
// cipher it was given, a forgotten one gets a new one, and the count follows.
TEST(Chiffreurs, ChiffreursDeSessionFaitsEtOubliesDansLeDesordre) {
  const size_t avant = NombreChiffreursSession();
  std::map<int, TChiffreurClientServeur*> gardes;
  uint32_t alea = 12345;
  const auto tirer = [&alea](uint32_t n) {
    alea = alea * 1103515245u + 12345u;
    return (alea >> 8) % n;
  };
  const auto cle = [](int n) { return TypeChaineCourte60::De(QStringLiteral("session %1").arg(n)); };
  for (int pas = 0; pas < 6000; ++pas) {
    const int n = static_cast<int>(tirer(1500));
    if (tirer(3) == 0) {
      OublierChiffreurSession(cle(n));
      gardes.erase(n);
    } else {
      TChiffreurClientServeur& c = ChiffreurSession(cle(n));
      const auto [it, nouveau] = gardes.emplace(n, &c);
      ASSERT_EQ(it->second, &c) << "pas " << pas << ", cle " << n;
    }
    ASSERT_EQ(NombreChiffreursSession(), avant + gardes.size()) << "pas " << pas;
  }
  for (const auto& [n, c] : gardes) ASSERT_EQ(&ChiffreurSession(cle(n)), c) << n;
  const QByteArray clair = Octets(50);
  for (const int n : {gardes.begin()->first, gardes.rbegin()->first})
    EXPECT_EQ(ChiffreurSession(cle(n)).Dechiffrer(TChiffreurClientServeur(QStringLiteral("session %1").arg(n)).Chiffrer(clair)),
              clair);
  for (const auto& [n, c] : gardes) OublierChiffreurSession(cle(n));
  EXPECT_EQ(NombreChiffreursSession(), avant);
}

// The IVs come from a pool of random bytes; a forked child draws its own, not the parent's next.
TEST(Chiffreurs, VecteursDistinctsApresFork) {
  TypeVecteurInitialisation premier, parent, enfant;
  TChiffreurAES128::GenererVecteurInitialisation(premier);  // the pool now holds the next ones
  int tube[2];
  ASSERT_EQ(pipe(tube), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    TChiffreurAES128::GenererVecteurInitialisation(enfant);
    const bool ecrit = write(tube[1], enfant.data(), enfant.size()) == static_cast<ssize_t>(enfant.size());
    _exit(ecrit ? 0 : 1);
  }
  close(tube[1]);
  TChiffreurAES128::GenererVecteurInitialisation(parent);
  ASSERT_EQ(read(tube[0], enfant.data(), enfant.size()), static_cast<ssize_t>(enfant.size()));
  close(tube[0]);
  int etat = 0;
  ASSERT_EQ(waitpid(pid, &etat, 0), pid);
  EXPECT_TRUE(WIFEXITED(etat) && WEXITSTATUS(etat) == 0);
  EXPECT_NE(enfant, parent);
  EXPECT_NE(parent, premier);
}

}  // namespace
