/*
 * Checks that network messages become frames and come back unchanged, and that damaged ones are
 * refused. A message is a fixed header followed by a payload; it is compressed into a zlib stream
 * and placed behind a frame header that gives its length. Depending on its size the body is
 * stored, deflated by zlib or deflated by libdeflate, and the test sizes sit on both sides of
 * those thresholds. Plain zlib serves as the reference: the same input goes to it and to the code
 * under test, and the bytes or the verdicts are compared. A refusal shows as false with an empty
 * output from DecompresserZlib, and as ETrameMalformee from the functions that read messages.
 */
#include "communication/frames/TramesReseau.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QtEndian>
#include <functional>

#include "communication/endpoints/XiOrdreReseau.h"

namespace {

QByteArray HexTrame(const char* h) { return QByteArray::fromHex(h); }

TEST(TramesReseau, KeepAliveDuClient7) {
  // The message header takes 15 bytes, little-endian: version (2), order (4), connection ident
  // (4), exchange kind (1) and payload size (4). Ident 7 therefore appears as 07000000.
  const QByteArray message = ConstruireMessage(VersionMessage, 0, {7, GE_Unique}, nullptr, 0);
  EXPECT_EQ(message, HexTrame("0100"
                         "00000000"
                         "07000000"
                         "02"
                         "00000000"));
  const QByteArray trame = ConstruireTrameClaire(message);
  // Asserted first because the lines below index the frame and pass its size less 6 as a length,
  // which must not be negative.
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
  // The limit is inclusive: 100000 bytes pass at a limit of 100000, and one less makes the call
  // fail with its output emptied.
  EXPECT_TRUE(DecompresserZlib(z.constData(), z.size(), 100000, sortie));
  EXPECT_EQ(sortie, zeros);
  EXPECT_FALSE(DecompresserZlib(z.constData(), z.size(), 99999, sortie));  // one byte too many
  EXPECT_TRUE(sortie.isEmpty());
  EXPECT_FALSE(DecompresserZlib(z.constData(), z.size() - 1, 100000, sortie));          // truncated
  EXPECT_FALSE(DecompresserZlib((z + "x").constData(), z.size() + 1, 100000, sortie));  // trailing bytes
  QByteArray abime = z;
  // Byte 2 is the first after the two-byte zlib header, so the damage falls in the deflate data
  // itself.
  abime[2] = static_cast<char>(abime[2] ^ 0x55);
  EXPECT_FALSE(DecompresserZlib(abime.constData(), abime.size(), 100000, sortie));
  EXPECT_FALSE(DecompresserZlib("", 0, 100, sortie));
  // Compressing nothing still yields a whole stream with header, empty block and checksum, which
  // reads back within a limit of 0. Zero bytes, by contrast, are no stream at all and were refused
  // just above.
  const QByteArray vide = CompresserZlib("", 0);
  EXPECT_TRUE(DecompresserZlib(vide.constData(), vide.size(), 0, sortie));
  EXPECT_TRUE(sortie.isEmpty());
}

// Inflate is the message before compression. Taille and Parametre are compared only when Valide is
// true.
struct CasMessage {
  const char* Nom;
  QByteArray Inflate;
  bool Valide;
  uint32_t Taille;
  QByteArray Parametre;
};

TEST(TramesReseau, MessageMalforme) {
  // Fourteen bytes are one short of the header. Announcing 2 payload bytes with only "a" behind is
  // refused, while announcing 1 with "ab" behind gives "a" and drops the "b".
  const CasMessage cas[] = {
      {"vide", QByteArray(), false, 0, {}},
      {"14 octets", HexTrame("0100030000000700000002000000"), false, 0, {}},
      {"parametre annonce trop long", HexTrame("010003000000070000000202000000") + "a", false, 0, {}},
      // beyond the frame limit: left in the stream, for the dispatch to report its length
      {"parametre annonce enorme", HexTrame("0100030000000700000002FFFFFFFF"), true, 0xFFFFFFFFu, {}},
      {"exact", HexTrame("010003000000070000000201000000") + "a", true, 1, "a"},
      {"octets en trop ignores", HexTrame("010003000000070000000201000000") + "ab", true, 1, "a"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.Nom);
    const QByteArray corps = CompresserZlib(c.Inflate.constData(), c.Inflate.size());
    if (c.Valide) {
      // The rows that can be read carry order 3 in their header, hence the fixed value expected
      // below.
      const auto m = LireCorpsClair(corps.constData(), corps.size());
      EXPECT_EQ(m.OrdreId, 3u);
      EXPECT_EQ(m.TailleParametre, c.Taille);
      EXPECT_EQ(m.Parametre, c.Parametre);
    } else {
      EXPECT_THROW((void)LireCorpsClair(corps.constData(), corps.size()), ETrameMalformee);
    }
  }
}

// The payload is inflated only within its order's maximum; the header always is.
TEST(TramesReseau, InflationBorneeParLOrdre) {
  // Order 0x100 takes at most 100 payload bytes and 0x101 takes none. 0x999 is left unregistered
  // on purpose, to stand for an order the table does not know.
  TXiOrdreReseau table;
  table.EnregistrerOrdre(0x100, QStringLiteral("PETIT"), 0, 100, {});
  table.EnregistrerOrdre(0x101, QStringLiteral("VIDE"), 0, 0, {});
  // `apres` goes inside the compressed stream but is not counted in the size that the header
  // announces, which makes a message with extra bytes behind its payload.
  auto corps = [](uint32_t ordre, const QByteArray& charge, const QByteArray& apres = {}) {
    const QByteArray m = ConstruireMessage(VersionMessage, ordre, {4, GE_Unique}, charge.constData(),
                                           static_cast<uint32_t>(charge.size())) +
                         apres;
    return CompresserZlib(m.constData(), m.size());
  };
  // A cut body shows how far the reading went: a reader that reaches the end of the stream throws,
  // one that stops at the header does not notice.
  auto coupe = [](const QByteArray& z) { return z.left(z.size() - 4); };  // without its checksum
  struct Cas {
    const char* Nom;
    QByteArray Corps;
    bool Leve;
    uint32_t Ordre;
    uint32_t Taille;
    QByteArray Parametre;
  };
  const QByteArray cent(100, 'c');
  // The bound covers whatever follows the header: "a" with 99 extra bytes makes 100 and is read,
  // with 100 extra it makes 101 and throws. A payload announced at 101 is not inflated at all: its
  // size is reported with an empty Parametre, which leaves the refusal to the caller. An unknown
  // order has a bound of 0, so a single extra byte behind its empty payload throws.
  const Cas cas[] = {
      {"dans la borne", corps(0x100, cent), false, 0x100, 100, cent},
      {"au-dela de la borne: non inflate", corps(0x100, QByteArray(101, 'x')), false, 0x100, 101, {}},
      {"au-dela de la borne, flux coupe: jamais lu",
       coupe(corps(0x100, QByteArray(5000, 'x'))),
       false,
       0x100,
       5000,
       {}},
      {"ordre inconnu: arret a l'entete", coupe(corps(0x999, QByteArray(5000, 'x'))), false, 0x999, 5000, {}},
      {"ordre 0 avec donnees: arret a l'entete", corps(0, "abc"), false, 0, 3, {}},
      {"ordre de maximum 0", corps(0x101, {}), false, 0x101, 0, {}},
      {"dans la borne, flux coupe", coupe(corps(0x100, "a")), true, 0, 0, {}},
      {"octets en trop dans la borne", corps(0x100, "a", QByteArray(99, 'z')), false, 0x100, 1, "a"},
      {"octets en trop au-dela de la borne", corps(0x100, "a", QByteArray(100, 'z')), true, 0, 0, {}},
      {"ordre inconnu sans donnees, octets en trop", corps(0x999, {}, "z"), true, 0, 0, {}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.Nom);
    // The columns after Leve are not read for a case that throws.
    if (c.Leve) {
      EXPECT_THROW((void)LireCorpsClair(c.Corps.constData(), c.Corps.size(), &table), ETrameMalformee);
      continue;
    }
    const TypeMessageRecu m = LireCorpsClair(c.Corps.constData(), c.Corps.size(), &table);
    EXPECT_EQ(m.OrdreId, c.Ordre);
    EXPECT_EQ(m.Infos.IdentConnexion, 4);
    EXPECT_EQ(m.TailleParametre, c.Taille);
    EXPECT_EQ(m.Parametre, c.Parametre);
  }
}

TEST(TramesReseau, TrameDechiffreeDontLaLongueurDoitCorrespondre) {
  const QByteArray trame = ConstruireTrameClaire(ConstruireMessage(1, 0x12, {1, GE_Unique}, "xyz", 3));
  EXPECT_EQ(LireTrameDechiffree(trame).Parametre, QByteArray("xyz"));
  // The length in the frame header must match exactly: one byte more or one byte less throws, and
  // so do five bytes, which cannot even hold the six-byte frame header.
  EXPECT_THROW((void)LireTrameDechiffree(trame + "!"), ETrameMalformee);
  EXPECT_THROW((void)LireTrameDechiffree(trame.left(trame.size() - 1)), ETrameMalformee);
  EXPECT_THROW((void)LireTrameDechiffree(trame.left(5)), ETrameMalformee);
}

}  // namespace

namespace {

// Makes compressible text that is identical at each run: the generator has a fixed seed and wraps
// modulo 2^32. The word is picked from the upper bits, since the low bits of such a generator
// repeat after a few steps. The first step gives 3429651764; shifted right by 16 that is 52332,
// which leaves 4 modulo 8, so the text starts with "cours ".
QByteArray Mots(qsizetype taille) {
  static const char* const mots[] = {"eleve ", "classe ", "note ", "2024 ", "cours ", "salle ", "{", "}"};
  QByteArray d;
  uint32_t x = 7;
  while (d.size() < taille) {
    x = x * 1103515245u + 12345u;
    d += mots[(x >> 16) % 8];
  }
  // The last word added may run past the requested size.
  d.truncate(taille);
  return d;
}

// Bytes that deflate can hardly shorten, from the same kind of generator with another seed. The
// top byte of the state is used, the part that varies best.
QByteArray Aleas(qsizetype taille) {
  QByteArray d(taille, Qt::Uninitialized);
  uint32_t x = 99;
  for (char& c : d) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return d;
}

// What zlib itself makes of `z`: true with the bytes read (at most `taille`) when it reads one
// whole stream and nothing after it.
bool LuParZlib(const QByteArray& z, qsizetype taille, QByteArray& lu) {
  // One spare byte, so that a stream of exactly `taille` bytes does not end right at the edge of
  // the buffer, and so that the buffer is not empty when `taille` is 0.
  lu = QByteArray(taille + 1, '\0');
  uLongf n = static_cast<uLongf>(lu.size());
  // uncompress2 takes the source size here and replaces it with the number of bytes it consumed.
  // Bytes behind the stream do not make it fail, so they are noticed only by comparing `lus` with
  // the full size.
  uLong lus = static_cast<uLong>(z.size());
  const bool ok = uncompress2(reinterpret_cast<Bytef*>(lu.data()), &n, reinterpret_cast<const Bytef*>(z.constData()),
                              &lus) == Z_OK &&
                  lus == static_cast<uLong>(z.size());
  // `n` now holds the number of bytes written, which is what the callers compare.
  lu.truncate(static_cast<qsizetype>(n));
  return ok;
}
// Frames made by either compressor are zlib streams that plain zlib reads, and from the
// threshold on they are libdeflate's (zlib itself makes other bytes at that level).
TEST(TramesReseau, LesTramesDeLibdeflateSeLisentAvecZlib) {
  struct Cas {
    const char* Nom;
    QByteArray Charge;
  };
  const qsizetype seuil = SeuilCompressionLibdeflate - TailleEnteteMessage;  // message at the threshold
  // The sizes straddle both thresholds. They are payload sizes, so the 15 header bytes are
  // subtracted to bring the whole message to the edge; one byte less falls on the other side.
  const Cas cas[] = {
      {"64 octets", Mots(64)},
      {"juste sous le seuil de zlib", Mots(SeuilCompressionZlib - TailleEnteteMessage - 1)},
      {"au seuil de zlib", Mots(SeuilCompressionZlib - TailleEnteteMessage)},
      {"juste sous le seuil", Mots(seuil - 1)},
      {"au seuil", Mots(seuil)},
      {"64 Kio", Mots(64 * 1024)},
      {"1 Mio", Mots(1024 * 1024)},
      {"1 Mio incompressible", Aleas(1024 * 1024)},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.Nom);
    const QByteArray message = ConstruireMessage(VersionMessage, 0x42, {3, GE_Unique}, c.Charge.constData(),
                                                 static_cast<uint32_t>(c.Charge.size()));
    const QByteArray trame = ConstruireTrameClaire(message);
    ASSERT_GT(trame.size(), TailleEnteteTrame);
    // The frame carries its body length at offset 2 as a little-endian 32-bit integer. It does not
    // count the frame header itself.
    EXPECT_EQ(qFromLittleEndian<int32_t>(trame.constData() + 2), trame.size() - TailleEnteteTrame);
    const QByteArray corps = trame.mid(TailleEnteteTrame);

    QByteArray inflate(message.size() + 1, '\0');
    uLongf n = static_cast<uLongf>(inflate.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflate.data()), &n,
                         reinterpret_cast<const Bytef*>(corps.constData()), static_cast<uLong>(corps.size())),
              Z_OK);
    EXPECT_EQ(inflate.left(static_cast<qsizetype>(n)), message);

    // zlib with the stream's level, window and hash: stored below its threshold, else level 6.
    const bool stocke = message.size() < SeuilCompressionZlib;
    // Value initialisation leaves the allocator fields null, which deflateInit2 needs in order to
    // fall back on zlib's own allocation.
    z_stream z{};
    ASSERT_EQ(stocke ? deflateInit2(&z, Z_NO_COMPRESSION, Z_DEFLATED, 9, 1, Z_DEFAULT_STRATEGY)
                     : deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, FenetreCompressionZlib, NiveauMemoireZlib,
                                    Z_DEFAULT_STRATEGY),
              Z_OK);
    // Asked after deflateInit2, so that the bound fits the chosen level and window. A buffer of
    // that size lets a single deflate call with Z_FINISH reach Z_STREAM_END.
    QByteArray parZlib(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(message.size()))), '\0');
    // next_in is not const in zlib's default declaration, hence the cast; deflate only reads from
    // it.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(message.constData()));
    z.avail_in = static_cast<uInt>(message.size());
    z.next_out = reinterpret_cast<Bytef*>(parZlib.data());
    z.avail_out = static_cast<uInt>(parZlib.size());
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    const uLong m = z.total_out;
    deflateEnd(&z);
    // Differing from zlib's bytes shows that the other compressor was used, but says nothing about
    // whether they are valid. That was established by the uncompress call above.
    if (message.size() >= SeuilCompressionLibdeflate)
      EXPECT_NE(corps, parZlib.left(static_cast<qsizetype>(m))) << "made by libdeflate";
    else
      EXPECT_EQ(corps, parZlib.left(static_cast<qsizetype>(m))) << "made by zlib";

    // The same body must also pass through the reader of the code under test, whichever compressor
    // made it.
    const TypeMessageRecu lu = LireCorpsClair(corps.constData(), corps.size());
    EXPECT_EQ(lu.OrdreId, 0x42u);
    EXPECT_EQ(lu.Parametre, c.Charge);
  }
}

// Below the threshold a body is written without zlib: at every size, the very bytes zlib
// writes at level 0 with a 2^9 window in one call, and read back.
TEST(TramesReseau, LesPetitsMessagesSontLeFluxStockeDeZlib) {
  const QByteArray charge = Aleas(SeuilCompressionZlib);
  // Starts at 0, so the empty body is covered, and stops one byte before the size from which
  // bodies are deflated.
  for (qsizetype n = 0; n < SeuilCompressionZlib; ++n) {
    SCOPED_TRACE(n);
    const QByteArray entree = charge.left(n);
    z_stream z{};
    ASSERT_EQ(deflateInit2(&z, Z_NO_COMPRESSION, Z_DEFLATED, 9, 1, Z_DEFAULT_STRATEGY), Z_OK);
    QByteArray parZlib(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(n))), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(entree.constData()));
    z.avail_in = static_cast<uInt>(n);
    z.next_out = reinterpret_cast<Bytef*>(parZlib.data());
    z.avail_out = static_cast<uInt>(parZlib.size());
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    parZlib.truncate(static_cast<qsizetype>(z.total_out));
    deflateEnd(&z);
    // Raw bytes are compressed here instead of a message, which lets the sizes go below the 15
    // bytes of a message header.
    const QByteArray ecrit = CompresserZlib(entree.constData(), n);
    // Compared as hexadecimal text so that a mismatch prints readable bytes; the frame comparison
    // in the next test does the same.
    ASSERT_EQ(ecrit.toHex(), parZlib.toHex());
    QByteArray relu;
    ASSERT_TRUE(DecompresserZlib(ecrit.constData(), ecrit.size(), SeuilCompressionZlib, relu));
    EXPECT_EQ(relu, entree);
  }
}

// A frame built from a payload in two pieces is, byte for byte, the frame of the whole payload
// built as a message then compressed: stored below the threshold (built in one block), deflated
// above it, at the threshold's edges and with either piece empty.
TEST(TramesReseau, UneTrameEnDeuxPartiesEstCelleDuMessageEntier) {
  struct TCas {
    qsizetype Entete;
    qsizetype Donnees;
  };
  constexpr qsizetype Bord = SeuilCompressionZlib - TailleEnteteMessage;  // the first payload deflated
  // The total decides how the frame is built: 277 + (Bord - 278) is one byte short of Bord and is
  // stored, 277 + (Bord - 277) reaches it and is deflated. {1, Bord - 1} and {Bord, 0} reach the
  // same total with other splits, so the position of the cut must not matter.
  const TCas cas[] = {{0, 0},         {0, 5},           {277, 0},        {277, 120},         {262, 60},
                      {277, Bord - 278}, {277, Bord - 277}, {1, Bord - 1},   {Bord, 0},          {277, 5000},
                      {0, SeuilCompressionLibdeflate}, {277, 70000}};
  const QByteArray aleas = Aleas(80000);
  for (const TCas& c : cas) {
    SCOPED_TRACE(QStringLiteral("%1+%2").arg(c.Entete).arg(c.Donnees).toStdString());
    const QByteArray entete = aleas.left(c.Entete);
    // Starts where `entete` stops, so the two pieces joined are one continuous run of `aleas`.
    const QByteArray donnees = aleas.mid(c.Entete, c.Donnees);
    // A negative ident shows that the sign survives the trip through the header.
    const TypeInfosEchange infos{-123456, GE_TousLoguesSauf};
    const QByteArray attendu =
        ConstruireTrameClaire(ConstruireMessage(VersionMessage, CM_ENVOYER_OrdreReseau, infos, (entete + donnees).constData(),
                                                static_cast<uint32_t>(c.Entete + c.Donnees)));
    // Both ways of building must agree on the whole frame, its header included, since a receiver
    // cannot know which one made it.
    const QByteArray trame =
        ConstruireTrameClaireMessage(VersionMessage, CM_ENVOYER_OrdreReseau, infos, entete.constData(),
                                     static_cast<uint32_t>(c.Entete), donnees.constData(), static_cast<uint32_t>(c.Donnees));
    ASSERT_EQ(trame.toHex(), attendu.toHex());
    const TypeMessageRecu lu = LireCorpsClair(trame.constData() + TailleEnteteTrame, trame.size() - TailleEnteteTrame);
    EXPECT_EQ(lu.Infos.IdentConnexion, infos.IdentConnexion);
    EXPECT_EQ(lu.Parametre, entete + donnees);
  }
  // A payload beyond the frame limit is refused before anything is read or allocated.
  EXPECT_THROW((void)ConstruireTrameClaireMessage(VersionMessage, 3, {}, nullptr, TailleMaxTrame, nullptr, 1),
               ETrameMalformee);
}

// The zlib header and checksum around the deflate data are checked as zlib checks them, for
// stored, zlib-deflated and libdeflate-deflated bodies alike: a body is read when zlib reads
// it, refused when zlib refuses it.
TEST(TramesReseau, EnteteEtSommeDuFluxVerifiesCommeParZlib) {
  // The header bytes with their check bits set (zlib's rule: a multiple of 31).
  const auto entete = [](const QByteArray& z, int cmf, int flg) {
    QByteArray r = z;
    // Keeps bits 5 to 7, the level and the dictionary flag, and clears the five check bits. The
    // mask also removes the sign extension that a negative char brings when it is passed as an
    // int.
    flg &= 0xE0;
    // For 0x78 and 0x80: 120 * 256 + 128 = 30848, which leaves 3 modulo 31, so 28 is added and the
    // byte becomes 0x9C. When the remainder is 0 it adds 31, which still fits in the five bits
    // cleared above.
    flg += 31 - (cmf * 256 + flg) % 31;
    r[0] = static_cast<char>(cmf);
    r[1] = static_cast<char>(flg);
    return r;
  };
  const auto octet = [](const QByteArray& z, qsizetype i, int x) {
    QByteArray r = z;
    // A negative index counts from the end: -4 is the first byte of the checksum and -1 the last.
    r[i < 0 ? r.size() + i : i] = static_cast<char>(r[i < 0 ? r.size() + i : i] ^ x);
    return r;
  };
  // Lu is the expected verdict, and it holds for the three kinds of body.
  struct Alteration {
    const char* Nom;
    std::function<QByteArray(const QByteArray&)> Faire;
    bool Lu;
  };
  // In the first header byte the low four bits are the method, 8 for deflate, and the high four
  // are the window's power of two less 8: 0x78 means 2^15, 0x08 means 2^8, and 0x88 would mean
  // 2^16, beyond what zlib accepts. Headers altered through `entete` get correct check bits, so a
  // refusal comes from the altered field and not from the check.
  const Alteration alterations[] = {
      {"intact", [](const QByteArray& z) { return z; }, true},
      {"fenêtre 2^15 annoncée", [&](const QByteArray& z) { return entete(z, 0x78, z[1]); }, true},
      {"fenêtre 2^8 annoncée", [&](const QByteArray& z) { return entete(z, 0x08, z[1]); }, true},
      {"autre niveau annoncé", [&](const QByteArray& z) { return entete(z, z[0], 0xC0); }, true},
      {"fenêtre 2^16 annoncée", [&](const QByteArray& z) { return entete(z, 0x88, z[1]); }, false},
      {"méthode 7", [&](const QByteArray& z) { return entete(z, (z[0] & 0xF0) | 7, z[1]); }, false},
      {"dictionnaire préalable", [&](const QByteArray& z) { return entete(z, z[0], z[1] | 0x20); }, false},
      {"bits de contrôle faux", [&](const QByteArray& z) { return octet(z, 1, 1); }, false},
      {"somme fausse (premier octet)", [&](const QByteArray& z) { return octet(z, -4, 0x80); }, false},
      {"somme fausse (dernier octet)", [&](const QByteArray& z) { return octet(z, -1, 1); }, false},
      {"somme coupée d'un octet", [](const QByteArray& z) { return z.left(z.size() - 1); }, false},
      {"sans somme", [](const QByteArray& z) { return z.left(z.size() - 4); }, false},
      {"un octet après la somme", [](const QByteArray& z) { return z + '\0'; }, false},
      {"un seul octet", [](const QByteArray& z) { return z.left(1); }, false},
      {"en-tête seul", [](const QByteArray& z) { return z.left(2); }, false},
  };
  const QByteArray charges[] = {Mots(40), Mots(1500), Mots(20000)};  // stored, zlib, libdeflate
  for (const QByteArray& charge : charges) {
    const QByteArray message = ConstruireMessage(VersionMessage, 0x42, {3, GE_Unique}, charge.constData(),
                                                 static_cast<uint32_t>(charge.size()));
    const QByteArray corps = ConstruireTrameClaire(message).mid(TailleEnteteTrame);
    for (const Alteration& a : alterations) {
      SCOPED_TRACE(QStringLiteral("%1 octets, %2").arg(message.size()).arg(QString::fromUtf8(a.Nom)).toStdString());
      const QByteArray z = a.Faire(corps);
      QByteArray parZlib;
      const bool zlibLit = LuParZlib(z, message.size(), parZlib);
      // The table is first confronted with zlib, so a wrong expectation is reported as such before
      // the code under test is blamed.
      ASSERT_EQ(zlibLit, a.Lu) << "zlib itself";
      QByteArray relu;
      EXPECT_EQ(DecompresserZlib(z.constData(), z.size(), message.size(), relu), a.Lu);
      if (a.Lu) {
        EXPECT_EQ(relu, message);
        EXPECT_EQ(LireCorpsClair(z.constData(), z.size()).Parametre, charge);
      } else {
        // A refusal must not leave partly inflated bytes behind, even when only the final checksum
        // is wrong.
        EXPECT_TRUE(relu.isEmpty());
        EXPECT_THROW((void)LireCorpsClair(z.constData(), z.size()), ETrameMalformee);
      }
    }
  }
}

// A body made of one final stored block is copied without inflating: every shape of stored
// data, and each cut at every offset, is read exactly when zlib reads it, and gives zlib's bytes.
TEST(TramesReseau, LesBlocsStockesSeLisentCommeParZlib) {
  const QByteArray charge = Mots(60);
  const QByteArray message = ConstruireMessage(VersionMessage, 0x42, {3, GE_Unique}, charge.constData(),
                                               static_cast<uint32_t>(charge.size()));
  // 1 is the starting value of Adler-32, the checksum that closes a zlib stream.
  const uint32_t somme = adler32(1, reinterpret_cast<const Bytef*>(message.constData()), static_cast<uInt>(message.size()));
  // A zlib stream of the given deflate blocks around the message's checksum.
  const auto flux = [somme](const QByteArray& blocs) {
    // 0x18 announces deflate with a 2^9 window, and 0x19 completes it: 0x1819 is 6169, or 31 *
    // 199, so the header check holds.
    QByteArray z = QByteArray::fromHex("1819") + blocs;
    z.resize(z.size() + 4);
    // The checksum is stored big-endian, unlike the two lengths of a stored block, which are
    // little-endian.
    qToBigEndian<uint32_t>(somme, z.data() + z.size() - 4);
    return z;
  };
  // One stored block of `octets`: its header byte, the length and its complement.
  const auto bloc = [](uint8_t entete, const QByteArray& octets, int ecartComplement = 0) {
    // In the block's first byte, bit 0 marks the final block, bits 1 and 2 give the type (0 for
    // stored) and the rest is padding up to the byte boundary. So 0x01 is final and stored, 0x00
    // is stored but not final, 0xF9 is 0x01 with the padding bits set, and 0x07 is final with the
    // reserved type 3.
    QByteArray b(5, '\0');
    b[0] = static_cast<char>(entete);
    const auto n = static_cast<uint16_t>(octets.size());
    qToLittleEndian<uint16_t>(n, b.data() + 1);
    // For the 75 bytes of the message the length is 0x004B and its complement 0xFFB4. An
    // `ecartComplement` of 1 gives 0xFFB5, which no longer matches. The cast brings the int result
    // of ~n back to 16 bits.
    qToLittleEndian<uint16_t>(static_cast<uint16_t>(~n + ecartComplement), b.data() + 3);
    return b + octets;
  };
  QByteArray fixe(message.size() + 64, '\0');  // the same bytes as fixed-Huffman deflate data
  {
    z_stream z{};
    // Negative window bits ask for raw deflate data, without the zlib header and checksum that
    // `flux` puts around it.
    ASSERT_EQ(deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_FIXED), Z_OK);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(message.constData()));
    z.avail_in = static_cast<uInt>(message.size());
    z.next_out = reinterpret_cast<Bytef*>(fixe.data());
    z.avail_out = static_cast<uInt>(fixe.size());
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    fixe.truncate(static_cast<qsizetype>(z.total_out));
    deflateEnd(&z);
  }
  // 20 and 55 bytes: split over two blocks, they still add up to the message whose checksum `flux`
  // writes.
  const QByteArray debut = message.left(20), fin = message.mid(20);
  // No verdict is listed, since zlib decides. left(7) keeps the two header bytes and the block's
  // five, so that form ends with three bytes where the checksum needs four. A stream stops at its
  // first final block: in "un bloc final puis un autre" the bytes of the second block are taken
  // for the checksum.
  const struct {
    const char* Nom;
    QByteArray Corps;
  } formes[] = {
      {"un bloc final", flux(bloc(0x01, message))},
      {"bits de bourrage levés", flux(bloc(0xF9, message))},
      {"complément faux", flux(bloc(0x01, message, 1))},
      {"longueur au-delà des octets", flux(bloc(0x01, message)).left(7) + message + QByteArray(3, 'x')},
      {"un bloc non final puis un final", flux(bloc(0x00, debut) + bloc(0x01, fin))},
      {"un bloc non final seul", flux(bloc(0x00, message))},
      {"un bloc final vide après les données", flux(bloc(0x00, message) + bloc(0x01, {}))},
      {"un bloc final puis un autre", flux(bloc(0x01, debut) + bloc(0x01, fin))},
      {"bloc de type réservé", flux(bloc(0x07, message))},
      {"Huffman fixe", flux(fixe)},
      {"octet après la somme", flux(bloc(0x01, message)) + 'x'},
  };
  for (const auto& f : formes) {
    // Runs from the whole body down to no bytes. A cut can also make a body valid: "octet après la
    // somme" less its last byte is the first form again.
    for (qsizetype coupe = f.Corps.size(); coupe >= 0; --coupe) {
      SCOPED_TRACE(QStringLiteral("%1, %2 octets").arg(QString::fromUtf8(f.Nom)).arg(coupe).toStdString());
      const QByteArray z = f.Corps.left(coupe);
      QByteArray parZlib;
      const bool zlibLit = LuParZlib(z, message.size(), parZlib);
      QByteArray relu;
      ASSERT_EQ(DecompresserZlib(z.constData(), z.size(), message.size(), relu), zlibLit);
      if (zlibLit) {
        // When zlib accepts the body its output is the reference, so the bytes are compared and
        // not only the verdicts.
        EXPECT_EQ(relu, parZlib);
        EXPECT_EQ(LireCorpsClair(z.constData(), z.size()).Parametre, charge);
      } else {
        EXPECT_THROW((void)LireCorpsClair(z.constData(), z.size()), ETrameMalformee);
      }
    }
  }
}

// The payloads share one block of the thread while nobody holds them: a message kept, or one
// still being handled while another frame is read, keeps its own bytes.
TEST(TramesReseau, UnParametreGardeNEstPasEcrasParLaTrameSuivante) {
  auto corps = [](const QByteArray& charge) {
    const QByteArray t = ConstruireTrameClaire(ConstruireMessage(VersionMessage, 0x42, {3, GE_Unique},
                                                                 charge.constData(),
                                                                 static_cast<uint32_t>(charge.size())));
    return t.mid(TailleEnteteTrame);
  };
  // The first two payloads have the same size, so a block reused too early would be overwritten
  // completely and the comparison with 'a' below would show it.
  const QByteArray a = corps(QByteArray(300, 'a')), b = corps(QByteArray(300, 'b')),
                   c = corps(QByteArray(200, 'c'));
  TypeMessageRecu garde = LireCorpsClair(a.constData(), a.size());
  // Kept only as an address to compare later; `suivant`, which held the bytes, is gone by then.
  const char* blocSuivant = nullptr;
  {
    const TypeMessageRecu suivant = LireCorpsClair(b.constData(), b.size());
    EXPECT_EQ(suivant.Parametre, QByteArray(300, 'b'));
    // `garde` still refers to its bytes, so this payload must lie elsewhere.
    EXPECT_NE(suivant.Parametre.constData(), garde.Parametre.constData());
    blocSuivant = suivant.Parametre.constData();
  }
  EXPECT_EQ(garde.Parametre, QByteArray(300, 'a'));
  // Drops the last reference to the first payload; `suivant` dropped its own at the closing brace.
  garde = {};
  // Released: the next payload is inflated into the thread's block again, no allocation.
  const TypeMessageRecu apres = LireCorpsClair(c.constData(), c.size());
  EXPECT_EQ(apres.Parametre, QByteArray(200, 'c'));
  // The 200 bytes need no more room than the 300 that `suivant` held, so the same address must
  // come back.
  EXPECT_EQ(apres.Parametre.constData(), blocSuivant);
}

}  // namespace
