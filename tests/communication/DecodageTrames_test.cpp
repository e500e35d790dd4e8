/*
 * Feeds hand-built byte streams to the frame decoder of TCommunicationIp and compares what it
 * dispatches, what it reports and how many bytes stay in the buffer. Small builders nest the
 * layers: a message with its order and parameter, compressed into a plain frame, and optionally
 * that whole frame enciphered inside another. TTransportDecodage registers handlers and hooks that
 * append to one Journal, so dispatches and reports are checked in their common order. A typical
 * test puts bytes in a TBufferDynamique, calls TraiterBuffer with the connection's mode and key,
 * then reads the Journal.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>
#include <vector>

#include <sys/resource.h>
#include <zlib.h>

#include "communication/frames/BufferDynamique.h"
#include "communication/frames/Chiffreurs.h"
#include "communication/transport/CommunicationIp.h"
#include "communication/transport/EnregistrementsReseau.h"
#include "communication/transport/TraceSimple.h"
#include "support/FauxBlackListage.h"

namespace {

const QString CleSession = QStringLiteral("cle de session");
constexpr uint32_t OrdreTest = 0x100;
constexpr uint32_t OrdreStop = 0x101;

// A transport that logs what it dispatches and reports.
class TTransportDecodage : public TCommunicationIp {
 public:
  // The two orders differ in their bounds, 0 to 100 parameter bytes against none, and in their
  // result: false tells the decoding loop to stop after the current frame. Activation comes last,
  // once handlers and report hook are in place, because an inactive transport leaves received
  // bytes alone.
  TTransportDecodage() {
    EnregistrerOrdre(OrdreTest, QStringLiteral("ORDRE_TEST"), 0, 100,
                     [this](auto&, auto& i, uint32_t, auto* p, uint32_t n) {
                       Journal << QStringLiteral("test #%1 %2")
                                      .arg(i.IdentConnexion)
                                      .arg(QString::fromLatin1(reinterpret_cast<const char*>(p), n));
                       return true;
                     });
    EnregistrerOrdre(OrdreStop, QStringLiteral("ORDRE_STOP"), 0, 0,
                     [this](auto&, auto&, uint32_t, auto*, uint32_t) {
                       Journal << QStringLiteral("stop");
                       return false;
                     });
    SurMauvaisFormatEchangeDonnees = [this](const sockaddr_in&, const QString&, const QString& raison) {
      Journal << QStringLiteral("rapport: ") + raison;
    };
    Activer(true);
  }
  QStringList Journal;

 protected:
  // Order 0 is logged here because it has no handler in this class. It appears for a keep-alive
  // and also for a frame whose format doesn't match the connection's mode, which is consumed
  // without being dispatched under its own order.
  void AvantTraitementOrdre(const sockaddr_in&, const TypeInfosEchange&, uint32_t aOrdreId) override {
    if (aOrdreId == 0) Journal << QStringLiteral("ordre 0");
  }
  bool TraiterEnvoyerHost(const sockaddr_in&, const TypeInfosEchange&, uint32_t, const uint8_t* p,
                          uint32_t n) override {
    const TypeEnvoiHostServeur h = ConvertirHostServeur(p, n);
    Journal << QStringLiteral("host %1 port %2 version %3.%4 profil %5 base '%6'")
                   .arg(h.NomFichier.VersString())
                   .arg(static_cast<uint16_t>(h.PortTCP))
                   .arg(static_cast<uint32_t>(h.VersionBase.NoVersion))
                   .arg(static_cast<uint32_t>(h.VersionBase.NoSousVersion))
                   .arg(static_cast<uint32_t>(h.IdentProfilServeur))
                   .arg(h.IdentifiantBase.VersString());
    return true;
  }
};

// The identifier defaults to 7, which is the #7 in the expected journal lines.
QByteArray Message(uint32_t ordre, const QByteArray& charge, int32_t ident = 7) {
  return ConstruireMessage(VersionMessage, ordre, {ident, GE_Unique}, charge.constData(),
                           static_cast<uint32_t>(charge.size()));
}
QByteArray Clair(uint32_t ordre, const QByteArray& charge = {}) {
  return ConstruireTrameClaire(Message(ordre, charge));
}
// The whole plain frame, its own header included, becomes the enciphered content, so deciphering
// yields a frame that gets parsed again.
QByteArray Chiffre(const QByteArray& trameClaire) {
  TypeFluxDonnees f{MF_Chiffre, CleSession};
  return TCommunicationIp::ChiffrerTrame(trameClaire, f);
}
// Six bytes: version, format, then the body length as a little-endian signed 32-bit number that
// leaves out the header itself. Taking n signed lets a test announce -1.
QByteArray Entete(uint8_t version, uint8_t format, int32_t n) {
  QByteArray e(6, '\0');
  e[0] = static_cast<char>(version);
  e[1] = static_cast<char>(format);
  qToLittleEndian<int32_t>(n, e.data() + 2);
  return e;
}
// A plain frame around an inner message compressed as it is (possibly malformed).
QByteArray ClairBrut(const QByteArray& interieur) {
  return ConstruireTrame(FormatTrameClair, CompresserZlib(interieur.constData(), interieur.size()));
}

// A plain frame whose zlib stream lacks its 4-byte checksum: only a reader that stops before
// the end of the stream accepts it.
QByteArray ClairCoupe(uint32_t ordre, const QByteArray& charge) {
  const QByteArray m = Message(ordre, charge);
  return ConstruireTrame(FormatTrameClair, CompresserZlib(m.constData(), m.size()).chopped(4));
}

// Older server host records, built byte by byte at the offsets of their form.
QByteArray HostServeurAncien(int taille) {
  // Zero filling leaves the fields not written below empty or 0, which is why the longer form is
  // expected to show profile 0 and both forms an empty base. The offsets belong to the two sizes
  // 360 and 109; in the shorter one the last field ends at 105 + 4 = 109.
  QByteArray r(taille, '\0');
  auto* o = reinterpret_cast<uchar*>(r.data());
  o[0] = 4;
  std::memcpy(o + 1, "BASE", 4);  // NomFichier
  if (taille == 360) {
    qToLittleEndian<uint16_t>(49400, o + 84);
    qToLittleEndian<uint32_t>(21, o + 88 + 256);
    qToLittleEndian<uint32_t>(3, o + 88 + 260);
  } else {  // 109
    qToLittleEndian<uint16_t>(49401, o + 83);
    qToLittleEndian<uint32_t>(22, o + 89);
    qToLittleEndian<uint32_t>(4, o + 93);
    qToLittleEndian<uint32_t>(77, o + 105);
  }
  return r;
}

struct CasDecodage {
  const char* Nom;
  std::vector<QByteArray> Lectures;  // one receive event each
  TypeModeFlux Mode;
  QStringList Attendu;  // dispatches and reports, in order
  int64_t Reste;        // bytes left in the buffer at the end
};

// The length cases probe both ends of the range: 209715201, one more than 200 x 1024 x 1024, is
// refused from the six header bytes alone, without waiting for a body. The cut zlib streams show
// how far the reader goes: an unknown order or an oversized parameter is reported from the message
// header, so the lost checksum goes unnoticed, while a parameter within bounds is read to the end
// and fails.
TEST(DecodageTrames, TableDeFlux) {
  const QByteArray a = Clair(OrdreTest, "a");
  const QByteArray b = Clair(OrdreTest, "b");
  const QByteArray stop = Clair(OrdreStop);
  const QByteArray tropLong = Message(OrdreTest, QByteArray(3, 'x')).left(16);  // announces 3, holds 1
  // One byte short of the 15-byte message header, which cuts into the parameter length held in
  // bytes 11 to 14.
  const QByteArray petit = Message(OrdreTest, {}).left(14);
  QByteArray totalFaux = Chiffre(a);
  // The block's own total sits 32 bytes in, after the six-byte frame header; announcing 16 bytes
  // more than the block holds makes the two disagree while the outer length stays right.
  qToLittleEndian<int32_t>(static_cast<int32_t>(totalFaux.size() - 6 + 16), totalFaux.data() + 6 + 32);
  QByteArray trameDechiffreeFausse = Clair(OrdreTest, "z");
  // The length counts the body alone, so storing the full size announces six bytes too many. The
  // enciphering around it stays valid, and the error shows up just after deciphering.
  qToLittleEndian<int32_t>(static_cast<int32_t>(trameDechiffreeFausse.size()),
                           trameDechiffreeFausse.data() + 2);
  // How much is lost depends on the error. When the framing or the content is unusable (version,
  // format, length, zlib, message or cipher block), the whole buffer is emptied and the valid
  // frame behind it is not dispatched. When the message header reads properly but the order is
  // unknown or its parameter is out of bounds, that frame alone is dropped and the next one runs.
  // A frame cut short by the read is no error: it stays, as with the 6 + 3 = 9 bytes of an
  // unfinished body.
  const CasDecodage cas[] = {
      {"trame coupee entre deux lectures", {a.left(3), a.mid(3, 4), a.mid(7)}, MF_Clair, {"test #7 a"}, 0},
      {"deux trames en une lecture", {a + b}, MF_Clair, {"test #7 a", "test #7 b"}, 0},
      {"deux trames et demie", {a + b + a.left(8)}, MF_Clair, {"test #7 a", "test #7 b"}, 8},
      {"traitement qui rend faux", {stop + a}, MF_Clair, {"stop"}, a.size()},
      {"keep-alive", {Clair(0)}, MF_Clair, {"ordre 0"}, 0},
      {"ordre 0 avec donnees",
       {Clair(0, "abc")},
       MF_Clair,
       {"ordre 0", "rapport: Ordre réseau (0) non trouvé"},
       0},
      {"version 2", {Entete(2, 1, 0) + a}, MF_Clair, {"rapport: Version 2 non supportée"}, 0},
      {"format 7", {Entete(1, 7, 0) + a}, MF_Clair, {"rapport: Format 7 inconnu"}, 0},
      {"N de -1",
       {Entete(1, 1, -1) + a},
       MF_Clair,
       {"rapport: Exception (Taille erronée !) pendant le décodége de l'ordre"},
       0},
      {"N de 209715201",
       {Entete(1, 1, 209715201)},
       MF_Clair,
       {"rapport: Exception (Taille erronée !) pendant le décodége de l'ordre"},
       0},
      {"N de -1 chiffre",
       {Entete(1, 2, -1)},
       MF_Chiffre,
       {"rapport: Exception (Taille erronée !) pendant le décodége de l'ordre"},
       0},
      {"N de 209715201 chiffre",
       {Entete(1, 2, 209715201)},
       MF_Chiffre,
       {"rapport: Exception (Taille erronée !) pendant le décodége de l'ordre"},
       0},
      {"entete incomplet", {Entete(1, 1, 10).left(5)}, MF_Clair, {}, 5},
      {"corps incomplet", {Entete(1, 1, 10) + "abc"}, MF_Clair, {}, 9},
      {"trame claire sur connexion chiffree", {a + Chiffre(b)}, MF_Chiffre, {"ordre 0", "test #7 b"}, 0},
      {"trame chiffree sur connexion claire", {Chiffre(a) + b}, MF_Clair, {"ordre 0", "test #7 b"}, 0},
      {"trames chiffrees", {Chiffre(a) + Chiffre(b)}, MF_Chiffre, {"test #7 a", "test #7 b"}, 0},
      {"host serveur de 360 octets",
       {Clair(CM_ENVOYER_HOST, HostServeurAncien(360))},
       MF_Clair,
       {"host BASE port 49400 version 21.3 profil 0 base ''"},
       0},
      {"host serveur de 109 octets",
       {Clair(CM_ENVOYER_HOST, HostServeurAncien(109))},
       MF_Clair,
       {"host BASE port 49401 version 22.4 profil 77 base ''"},
       0},
      {"corps qui n'est pas du zlib",
       {Entete(1, 1, 4) + "abcd" + a},
       MF_Clair,
       {"rapport: Exception (Décompression impossible (données corrompues, tronquées ou trop volumineuses)) "
        "pendant le "
        "décodége de l'ordre"},
       0},
      {"message de moins de 15 octets",
       {ClairBrut(petit) + a},
       MF_Clair,
       {"rapport: Exception (Message malformé (14 octets décompressés, 0 octets de paramètre annoncés)) "
        "pendant le "
        "décodége de l'ordre"},
       0},
      {"parametre annonce plus long que le message",
       {ClairBrut(tropLong) + a},
       MF_Clair,
       {"rapport: Exception (Message malformé (16 octets décompressés, 3 octets de paramètre annoncés)) "
        "pendant le "
        "décodége de l'ordre"},
       0},
      {"bloc chiffre de 39 octets",
       {Entete(1, 2, 39) + QByteArray(39, '\x5a') + a},
       MF_Chiffre,
       {"rapport: Exception (Échec de l'opération de chiffrement) pendant le décodége de l'ordre"},
       0},
      {"bloc chiffre dont le total ne correspond pas",
       {totalFaux + a},
       MF_Chiffre,
       {"rapport: Exception (Échec de l'opération de chiffrement) pendant le décodége de l'ordre"},
       0},
      {"bloc chiffre de 39 octets sur connexion claire",
       {Entete(1, 2, 39) + QByteArray(39, '\x5a') + a},
       MF_Clair,
       {"ordre 0", "test #7 a"},
       0},
      {"ordre inconnu dont le flux est coupe",
       {ClairCoupe(0x999, QByteArray(3000, 'q')) + a},
       MF_Clair,
       {"rapport: Ordre réseau (0x999) non trouvé", "test #7 a"},
       0},
      {"parametre trop long dont le flux est coupe",
       {ClairCoupe(OrdreTest, QByteArray(3000, 'q')) + a},
       MF_Clair,
       {"rapport: Taille erronée (3000 hors de [0,100])pour ordre ORDRE_TEST (0x100)", "test #7 a"},
       0},
      {"parametre dans la borne dont le flux est coupe",
       {ClairCoupe(OrdreTest, "q") + a},
       MF_Clair,
       {"rapport: Exception (Décompression impossible (données corrompues, tronquées ou trop volumineuses)) "
        "pendant le décodége de l'ordre"},
       0},
      {"trame dechiffree dont la longueur ne correspond pas",
       {Chiffre(trameDechiffreeFausse) + a},
       MF_Chiffre,
       {QStringLiteral(
            "rapport: Exception (Trame déchiffrée malformée (%1 octets, longueur annoncée %2)) pendant le "
            "décodége de l'ordre")
            .arg(trameDechiffreeFausse.size())
            .arg(trameDechiffreeFausse.size())},
       0},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.Nom);
    TTransportDecodage t;
    // The buffer is reference counted, so it is created with new and given back through ReleaseRef
    // rather than deleted.
    TBufferDynamique* buffer = new TBufferDynamique();
    TypeFluxDonnees flux{c.Mode, c.Mode == MF_Chiffre ? CleSession : QString()};
    const sockaddr_in adresse{};
    for (const QByteArray& lecture : c.Lectures) {
      ASSERT_TRUE(buffer->Put(lecture.constData(), static_cast<int>(lecture.size())));
      // Decoding after every Put imitates one receive event at a time, so a frame split into 3
      // bytes, 4 bytes and the rest has to survive in the buffer between calls.
      t.TraiterBuffer(*buffer, adresse, QStringLiteral("PC"), flux);
    }
    EXPECT_EQ(t.Journal, c.Attendu);
    EXPECT_EQ(buffer->GetSize(), c.Reste);
    buffer->ReleaseRef();
  }
}

// The stop frame itself is consumed by the first call; otherwise the second would meet it again
// and log another stop.
TEST(DecodageTrames, UnTraitementQuiRendFauxLaisseLaSuitePourLaLectureSuivante) {
  TTransportDecodage t;
  TBufferDynamique* buffer = new TBufferDynamique();
  const QByteArray flux = Clair(OrdreStop) + Clair(OrdreTest, "x");
  ASSERT_TRUE(buffer->Put(flux.constData(), static_cast<int>(flux.size())));
  TypeFluxDonnees clair;
  t.TraiterBuffer(*buffer, {}, {}, clair);
  t.TraiterBuffer(*buffer, {}, {}, clair);
  EXPECT_EQ(t.Journal, (QStringList{"stop", "test #7 x"}));
  buffer->ReleaseRef();
}

TEST(DecodageTrames, UnTransportInactifNeDecodePas) {
  TTransportDecodage t;
  t.Desactiver(MDA_Aucun, true);
  TBufferDynamique* buffer = new TBufferDynamique();
  const QByteArray a = Clair(OrdreTest, "a");
  ASSERT_TRUE(buffer->Put(a.constData(), static_cast<int>(a.size())));
  t.TraiterBuffer(*buffer, {}, {}, TypeFluxDonnees{});
  EXPECT_TRUE(t.Journal.isEmpty());
  EXPECT_EQ(buffer->GetSize(), a.size());
  buffer->ReleaseRef();
}

TEST(DecodageTrames, ChiffrementParDestination) {
  const QByteArray claire = Clair(OrdreTest, "secret");
  EXPECT_EQ(TCommunicationIp::ChiffrerTrame(claire, TypeFluxDonnees{}), claire);
  const QByteArray chiffree = Chiffre(claire);
  ASSERT_GT(chiffree.size(), 6);
  EXPECT_EQ(chiffree[0], 1);
  EXPECT_EQ(chiffree[1], 2);
  EXPECT_EQ(qFromLittleEndian<int32_t>(chiffree.constData() + 2),
            TChiffreurClientServeur::TailleApresChiffrement(claire.size()));
  EXPECT_FALSE(chiffree.contains("secret"));
  QByteArray dechiffree;
  // The six header bytes are stripped first: deciphering takes the block alone and returns the
  // complete plain frame.
  EXPECT_TRUE(
      TCommunicationIp::DechiffrerTrame(chiffree.mid(6), TypeFluxDonnees{MF_Chiffre, CleSession}, dechiffree));
  EXPECT_EQ(dechiffree, claire);
  // Failures come in two ways: a wrong key returns false, whereas a block of impossible size, 39
  // bytes here, throws.
  EXPECT_FALSE(
      TCommunicationIp::DechiffrerTrame(chiffree.mid(6), TypeFluxDonnees{MF_Chiffre, "autre"}, dechiffree));
  EXPECT_THROW((void)TCommunicationIp::DechiffrerTrame(chiffree.mid(6, 39), TypeFluxDonnees{MF_Chiffre, CleSession},
                                                       dechiffree),
               EExceptionChiffrement);
}

// A cipher block whose header disagrees with its length is a bad exchange: reported once,
// scored against the address, and the buffer emptied.
TEST(DecodageTrames, UnBlocChiffreIncoherentEstNoteAuBlackListage) {
  TTransportDecodage t;
  TFauxBlackListage bl;
  t.BlackListage = &bl;
  TBufferDynamique* buffer = new TBufferDynamique();
  // The 39 bytes cannot form a cipher block, and the valid frame behind them proves the emptying:
  // it must be neither dispatched nor left over.
  const QByteArray recu = Entete(1, 2, 39) + QByteArray(39, '\0') + Chiffre(Clair(OrdreTest, "a"));
  ASSERT_TRUE(buffer->Put(recu.constData(), static_cast<int>(recu.size())));
  sockaddr_in adresse{};
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  t.TraiterBuffer(*buffer, adresse, QStringLiteral("PC-3"), TypeFluxDonnees{MF_Chiffre, CleSession});
  const QString raison =
      QStringLiteral("Exception (Échec de l'opération de chiffrement) pendant le décodége de l'ordre");
  EXPECT_EQ(bl.Lignes, std::vector<QString>{QStringLiteral("EchangeDonnées|127.0.0.1|PC-3|echec|") + raison});
  EXPECT_EQ(t.Journal, QStringList{QStringLiteral("rapport: ") + raison});
  EXPECT_EQ(buffer->GetSize(), 0);
  buffer->ReleaseRef();
}

// A handler that registers orders while it runs: its own entry (and the handler itself) stay
// valid, and the next frame of the same receive event already finds the new order.
TEST(DecodageTrames, UnTraitementPeutEnregistrerDesOrdres) {
  TTransportDecodage t;
  constexpr uint32_t OrdreEnregistreur = 0x200;
  constexpr uint32_t OrdreNouveau = 0x300;
  const QString marque = QStringLiteral("marque du traitement");
  t.EnregistrerOrdre(OrdreEnregistreur, QStringLiteral("ENREGISTREUR"), 0, 0,
                     [&t, marque](auto&, auto&, uint32_t, auto*, uint32_t) {
                       // Sixty-four insertions can make a growing container reallocate or rehash,
                       // which is when references to existing entries may break.
                       for (uint32_t i = 0; i < 64; ++i)
                         t.EnregistrerOrdre(0x1000 + i, QString::number(i), 0, 0, {});
                       t.EnregistrerOrdre(OrdreNouveau, QStringLiteral("NOUVEAU"), 1, 1,
                                          [&t](auto&, auto&, uint32_t, auto* p, uint32_t) {
                                            t.Journal << QStringLiteral("nouveau %1").arg(QChar(p[0]));
                                            return true;
                                          });
                       t.Journal << marque;
                       return true;
                     });
  TBufferDynamique* buffer = new TBufferDynamique();
  const QByteArray recu = Clair(OrdreEnregistreur) + Clair(OrdreNouveau, "n");
  ASSERT_TRUE(buffer->Put(recu.constData(), static_cast<int>(recu.size())));
  t.TraiterBuffer(*buffer, {}, QStringLiteral("PC"), TypeFluxDonnees{});
  EXPECT_EQ(t.Journal, (QStringList{marque, QStringLiteral("nouveau n")}));
  buffer->ReleaseRef();
}

// A small frame that would inflate to 100 MB, for an order that does not exist: decoding
// stops at the message header, so the process never grows by anything near it.
TEST(DecodageTrames, UneBombeDeDecompressionSArreteALEntete) {
  // The compressed stream is produced in pieces, so the test never holds the 100 MB itself. That
  // matters for the measurement: ru_maxrss is a peak, and a large allocation made beforehand would
  // hide growth during decoding.
  constexpr qsizetype Total = 100 * 1024 * 1024;
  const QByteArray entete = Message(0x999, {}).left(TailleEnteteMessage);
  QByteArray corps;
  {
    z_stream z{};
    ASSERT_EQ(deflateInit(&z, Z_DEFAULT_COMPRESSION), Z_OK);
    const QByteArray zeros(1024 * 1024, '\0');
    QByteArray debut = entete;
    // The parameter length sits at offset 11 of the message header; announcing the true total
    // keeps the message consistent, so the unknown order is what ends the decoding and not a
    // mismatch.
    qToLittleEndian<uint32_t>(static_cast<uint32_t>(Total), debut.data() + 11);
    QByteArray sortie(64 * 1024, Qt::Uninitialized);
    // Feeds one piece of input and drains what deflate has ready. A full output buffer may mean
    // more is pending, so the loop ends when a call leaves room in it; with Z_FINISH that also
    // completes the stream.
    auto pousser = [&](const QByteArray& entree, int vidage) {
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(entree.constData()));
      z.avail_in = static_cast<uInt>(entree.size());
      do {
        z.next_out = reinterpret_cast<Bytef*>(sortie.data());
        z.avail_out = static_cast<uInt>(sortie.size());
        deflate(&z, vidage);
        corps.append(sortie.constData(), sortie.size() - static_cast<qsizetype>(z.avail_out));
      } while (z.avail_out == 0);
    };
    pousser(debut, Z_NO_FLUSH);
    // A hundred rounds of 1 MiB; just the last, where 99 + 1 reaches the total, passes Z_FINISH
    // and so writes the end of the stream.
    for (qsizetype fait = 0; fait < Total; fait += zeros.size())
      pousser(zeros, fait + zeros.size() < Total ? Z_NO_FLUSH : Z_FINISH);
    deflateEnd(&z);
  }
  ASSERT_LT(corps.size(), 1024 * 1024);
  const QByteArray trame = ConstruireTrame(FormatTrameClair, corps) + Clair(OrdreTest, "a");

  TTransportDecodage t;
  TBufferDynamique* buffer = new TBufferDynamique();
  ASSERT_TRUE(buffer->Put(trame.constData(), static_cast<int>(trame.size())));
  rusage avant{};
  getrusage(RUSAGE_SELF, &avant);
  t.TraiterBuffer(*buffer, {}, QStringLiteral("PC"), TypeFluxDonnees{});
  rusage apres{};
  getrusage(RUSAGE_SELF, &apres);
  EXPECT_EQ(t.Journal, (QStringList{"rapport: Ordre réseau (0x999) non trouvé", "test #7 a"}));
  // On Linux ru_maxrss counts kilobytes, so the limit is 32 MB, well under the 100 MB a full
  // inflation would need.
  EXPECT_LT(apres.ru_maxrss - avant.ru_maxrss, 32 * 1024) << "kilobytes";
  buffer->ReleaseRef();
}

// A handler that decodes other frames while it runs (a nested wait for an answer does) still
// reads its own payload afterwards, in plain and in ciphered mode.
TEST(DecodageTrames, UnTraitementImbriqueGardeSonParametre) {
  for (const TypeModeFlux mode : {MF_Clair, MF_Chiffre}) {
    SCOPED_TRACE(mode);
    const TypeFluxDonnees flux{mode, mode == MF_Chiffre ? CleSession : QString()};
    auto trame = [&](uint32_t ordre, const QByteArray& charge) {
      // In plain mode ChiffrerTrame returns its input unchanged, so the same builder serves both
      // passes.
      return TCommunicationIp::ChiffrerTrame(Clair(ordre, charge), flux);
    };
    TTransportDecodage t;
    TBufferDynamique* interieur = new TBufferDynamique();
    constexpr uint32_t OrdreExterieur = 0x400;
    t.EnregistrerOrdre(OrdreExterieur, QStringLiteral("EXTERIEUR"), 0, 100,
                       [&](auto&, auto&, uint32_t, auto* p, uint32_t n) {
                         // The copy is taken before the nested call to compare with afterwards: if
                         // decoding reused one work area for each frame, p would by then show
                         // other bytes.
                         const QByteArray avant(reinterpret_cast<const char*>(p), n);
                         const QByteArray autre = trame(OrdreTest, "interieur");
                         (void)interieur->Put(autre.constData(), static_cast<int>(autre.size()));
                         t.TraiterBuffer(*interieur, {}, QStringLiteral("PC"), flux);
                         t.Journal << QStringLiteral("exterieur %1 %2")
                                          .arg(QString::fromLatin1(reinterpret_cast<const char*>(p), n))
                                          .arg(avant == QByteArray(reinterpret_cast<const char*>(p), n) ? "intact" : "abime");
                         return true;
                       });
    TBufferDynamique* buffer = new TBufferDynamique();
    const QByteArray recu = trame(OrdreExterieur, "exterieur!") + trame(OrdreTest, "apres");
    ASSERT_TRUE(buffer->Put(recu.constData(), static_cast<int>(recu.size())));
    t.TraiterBuffer(*buffer, {}, QStringLiteral("PC"), flux);
    EXPECT_EQ(t.Journal, (QStringList{"test #7 interieur", "exterieur exterieur! intact", "test #7 apres"}));
    buffer->ReleaseRef();
    interieur->ReleaseRef();
  }
}

// The network trace's lines are written at their levels, and only their texts' cost is saved
// when the trace is off.
TEST(DecodageTrames, LignesDeTraceSelonLeNiveau) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  TracesCommunication::DefinirEmplacement(dossier.path(), QStringLiteral("RelaisVELIMAR"));
  const QString fichier = QDir(dossier.path()).filePath(QStringLiteral("RelaisVELIMAR.Reseau.traces"));
  for (const int32_t niveau : {9, 1, 0}) {
    SCOPED_TRACE(niveau);
    // Traces are found by name and outlive a transport, so the old one has to go for the new level
    // to take effect; deleting a null result does nothing.
    delete TTraceSimple::Chercher(TracesCommunication::NomReseau);  // made again at this level
    QFile::remove(fichier);
    // Has to be in place before the transport is built, since its constructor activates it and
    // that already writes the first line looked for below.
    DefinirLecteurNiveauTrace([niveau](const QString&) { return niveau; });
    {
      TTransportDecodage t;
      TBufferDynamique* buffer = new TBufferDynamique();
      const QByteArray a = Clair(OrdreTest, "a");
      ASSERT_TRUE(buffer->Put(a.constData(), static_cast<int>(a.size())));
      t.TraiterBuffer(*buffer, {}, QStringLiteral("PC"), TypeFluxDonnees{});
      buffer->ReleaseRef();
      t.EnvoyerOrdre({7, GE_Unique}, OrdreTest, 0, "b", 1);
      EXPECT_EQ(t.Journal, QStringList{QStringLiteral("test #7 a")});
    }
    QFile f(fichier);
    // A file that cannot be opened counts as empty, which suits level 0, where no line is
    // expected.
    const QString lignes = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    EXPECT_EQ(lignes.contains(QStringLiteral("Activer () --->")), niveau >= 1);
    EXPECT_EQ(lignes.contains(QStringLiteral("TraiterOrdreReseau (Ordre : ORDRE_TEST(100)) !")), niveau >= 9);
    EXPECT_EQ(lignes.contains(QStringLiteral("EnvoyerOrdre (Ordre : ORDRE_TEST)")), niveau >= 9);
  }
  // Trace, level reader and location are process-wide; they are reset so later tests don't write
  // into the temporary directory, which is deleted with dossier.
  delete TTraceSimple::Chercher(TracesCommunication::NomReseau);
  DefinirLecteurNiveauTrace({});
  TracesCommunication::DefinirEmplacement({}, {});
}

// The session key and the application name keep their record sizes: 60 UTF-16 units and 10
// single-byte characters, cut beyond, the same way on both sides.
TEST(DecodageTrames, CleDeSessionEtNomApplicationCoupes) {
  const QString longue = QString(70, u'k');
  TypeInfosFluxDonnees flux;
  // One call sets the key for both directions, and both must cut it alike or the two ends would
  // cipher with different keys.
  flux.PasserEnChiffre(longue);
  EXPECT_EQ(flux.Envoi().CleSession.VersString(), longue.left(60));
  EXPECT_EQ(flux.Reception().CleSession.VersString(), longue.left(60));

  TTransportDecodage t;
  TBufferDynamique* buffer = new TBufferDynamique();
  const QByteArray recu = TCommunicationIp::ChiffrerTrame(Clair(OrdreTest, "s"), flux.Envoi());
  ASSERT_TRUE(buffer->Put(recu.constData(), static_cast<int>(recu.size())));
  // The reader is given the 60-character key directly, so decoding proves that the sender
  // enciphered with the cut key and not with all 70 characters.
  t.TraiterBuffer(*buffer, {}, QStringLiteral("PC"), TypeFluxDonnees{MF_Chiffre, longue.left(60)});
  EXPECT_EQ(t.Journal, QStringList{QStringLiteral("test #7 s")});
  buffer->ReleaseRef();

  t.NomApplication.DepuisString(QStringLiteral("RelaisVELIMAR"));
  // Ten of the thirteen characters remain; the size checked below is those ten bytes plus one.
  EXPECT_EQ(t.NomApplication.VersString(), QStringLiteral("RelaisVELI"));
  EXPECT_EQ(sizeof t.NomApplication, 11u);
}

}  // namespace
