/*
 * Checks how host records received in several sizes are converted to one current layout, and which
 * bytes the transport produces for hosts, order carriers, disconnection notices and text messages.
 * Conversion tests feed a patterned source record and compare the result with chosen source
 * offsets, or with zero where the received form lacks the field. Sending tests go through a
 * transport whose frame output is replaced by a recorder, then check the decoded bodies offset by
 * offset. The expected sizes and offsets are written as literal numbers, so a change of record
 * layout shows up here.
 */
#include "communication/transport/EnregistrementsReseau.h"

#include <gtest/gtest.h>

#include <QtEndian>
#include <vector>

#include "communication/transport/CommunicationIp.h"
#include "foundation/application/KrMessagesAvecDelai.h"
#include "foundation/net/Type_CommIp.h"

namespace {

// The kind of a text message and the kind of a message box, side by side in one file.
static_assert(std::is_enum_v<TypeGenreMessageStr> && sizeof(TypeGenreMessageStr) == 1);
static_assert(std::is_same_v<TypeGenreMessage, uint8_t> && GB_Confirmation == 1);

// A source record whose every byte tells its offset, so each copied field shows where it came from.
QByteArray MotifEnregistrement(int taille) {
  QByteArray r(taille, '\0');
  // Values run from 1 to 251, so a copied byte can't pass for a field left at zero. The period of
  // 251 also separates offsets that lie 256 apart: offset 83 holds 84, while offset 339 holds 89.
  for (int i = 0; i < taille; ++i) r[i] = static_cast<char>(i % 251 + 1);
  return r;
}
// The pointer refers to the array's own buffer, so it is valid only while that array lives
// unchanged. A temporary array may be passed when the pointer is used within the same full
// expression.
const uint8_t* OctetsDe(const QByteArray& a) { return reinterpret_cast<const uint8_t*>(a.constData()); }

// One row per received size, giving the source offset each field must come from. Noms tells
// whether the first 83 bytes must arrive unchanged.
struct CasHostServeur {
  int Taille;
  int PortDepuis;        // offset of PortTCP in the older form, -1: zero
  int VersionDepuis;     // offset of the whole version record, -1: see numbers
  int NumerosDepuis;     // offset of the four numbers, -1: none
  int ProfilDepuis;      // offset of IdentProfilServeur, -1: zero
  bool IdentifiantBase;  // copied
  bool Noms;
};

TEST(EnregistrementsReseau, ConversionDesHostsServeurs) {
  // The 402-byte form ends with IdentifiantBase at offset 361, just where the 361-byte form stops.
  // The 360 and 108-byte forms hold the port one byte later than the 361 and 109-byte ones (84
  // against 83) and the version three bytes later (88 against 85, 92 against 89). Sizes 200 and 0
  // match no form and must give zero fields.
  const CasHostServeur cas[] = {
      {402, 83, 85, -1, 357, true, true}, {361, 83, 85, -1, 357, false, true},
      {360, 84, 88, -1, -1, false, true}, {109, 83, -1, 89, 105, false, true},
      {108, 84, -1, 92, -1, false, true}, {200, -1, -1, -1, -1, false, false},
      {0, -1, -1, -1, -1, false, false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.Taille);
    const QByteArray source = MotifEnregistrement(c.Taille);
    const TypeEnvoiHostServeur h = ConvertirHostServeur(OctetsDe(source), static_cast<uint32_t>(c.Taille));
    const auto* o = reinterpret_cast<const uint8_t*>(&h);
    EXPECT_EQ(std::memcmp(o, source.constData(), 83) == 0, c.Noms);
    // The cast makes a copy, because EXPECT_EQ binds its arguments to references and the packed
    // port may lie unaligned. With the port at 83 the source bytes are 84 and 85, giving 0x5554;
    // at 84 they are 85 and 86, giving 0x5655.
    EXPECT_EQ(static_cast<uint16_t>(h.PortTCP),
              c.PortDepuis < 0 ? 0 : qFromLittleEndian<uint16_t>(OctetsDe(source) + c.PortDepuis));
    if (c.VersionDepuis >= 0) {
      EXPECT_EQ(std::memcmp(&h.VersionBase, source.constData() + c.VersionDepuis, sizeof(TypeNetVersion)), 0);
    } else if (c.NumerosDepuis >= 0) {
      // These two forms carry the numbers without an application name, so the name must come out
      // empty.
      EXPECT_EQ(h.VersionBase.NomApplication.VersString(), QString());
      EXPECT_EQ(static_cast<uint32_t>(h.VersionBase.NoVersion),
                qFromLittleEndian<uint32_t>(OctetsDe(source) + c.NumerosDepuis));
      // The fourth 4-byte number starts 12 bytes after the first. In the 109-byte form that is 89
      // + 12 = 101, and the profile follows at 105.
      EXPECT_EQ(static_cast<uint32_t>(h.VersionBase.NoSousRelease),
                qFromLittleEndian<uint32_t>(OctetsDe(source) + c.NumerosDepuis + 12));
    } else {
      const TypeNetVersion zero{};
      EXPECT_EQ(std::memcmp(&h.VersionBase, &zero, sizeof zero), 0);
    }
    EXPECT_EQ(static_cast<uint32_t>(h.IdentProfilServeur),
              c.ProfilDepuis < 0 ? 0u : qFromLittleEndian<uint32_t>(OctetsDe(source) + c.ProfilDepuis));
    if (c.IdentifiantBase) {
      EXPECT_EQ(std::memcmp(&h.IdentifiantBase, source.constData() + 361, sizeof h.IdentifiantBase), 0);
    } else {
      const TypeChaineCourte40Ansi vide{};
      EXPECT_EQ(std::memcmp(&h.IdentifiantBase, &vide, sizeof vide), 0);
    }
  }
}

TEST(EnregistrementsReseau, ConversionDesHostsClients) {
  const QByteArray recent = MotifEnregistrement(305);
  const TypeEnvoiHostClient a = ConvertirHostClient(OctetsDe(recent), 305);
  EXPECT_EQ(std::memcmp(&a, recent.constData(), 305), 0);

  // The numbers start at 37 and take 16 bytes, which ends exactly at 53.
  const QByteArray ancien = MotifEnregistrement(53);
  const TypeEnvoiHostClient b = ConvertirHostClient(OctetsDe(ancien), 53);
  EXPECT_EQ(std::memcmp(&b, ancien.constData(), 33), 0);
  EXPECT_EQ(b.Version.NomApplication.VersString(), QString());
  EXPECT_EQ(static_cast<uint32_t>(b.Version.NoVersion), qFromLittleEndian<uint32_t>(OctetsDe(ancien) + 37));
  EXPECT_EQ(static_cast<uint32_t>(b.Version.NoSousRelease), qFromLittleEndian<uint32_t>(OctetsDe(ancien) + 49));

  // The same buffer announced one byte shorter cuts into the last number. The result must be
  // entirely zero, not a partly filled record.
  const TypeEnvoiHostClient c = ConvertirHostClient(OctetsDe(ancien), 52);
  const TypeEnvoiHostClient zero{};
  EXPECT_EQ(std::memcmp(&c, &zero, sizeof zero), 0);
}

class TTransportEnvois : public TCommunicationIp {
 public:
  std::vector<TypeMessageRecu> Envois;

 protected:
  void EnvoyerTrame(const TypeInfosEchange&, const QByteArray& aTrame) override {
    // The body starts after the first 6 bytes of the frame. The recipient argument is dropped, so
    // addressing can be checked only where the body itself carries it.
    Envois.push_back(LireCorpsClair(aTrame.constData() + 6, aTrame.size() - 6));
  }
};

TEST(EnregistrementsReseau, EnvoiDesHosts) {
  TTransportEnvois t;
  int32_t identRempli = -1;
  t.RemplirHostServeur = [&](TCommunicationIp*, int32_t ident, TypeEnvoiHostServeur& h) {
    identRempli = ident;
    h.NomFichier.DepuisString(QStringLiteral("ECOLE"));
    // This value must be lost: the check below expects the local host name, cut to 31 characters,
    // so the transport sets Host after the filler has run. NomFichier and PortTCP keep what the
    // filler wrote.
    h.Host.DepuisString(QStringLiteral("remplace"));
    h.PortTCP = 49400;
  };
  t.EnvoyerHostServeur({12, GE_Unique});
  ASSERT_EQ(t.Envois.size(), 1u);
  EXPECT_EQ(identRempli, 12);
  EXPECT_EQ(t.Envois[0].OrdreId, CM_ENVOYER_HOST);
  ASSERT_EQ(t.Envois[0].Parametre.size(), 402);
  const TypeEnvoiHostServeur h = ConvertirHostServeur(OctetsDe(t.Envois[0].Parametre), 402);
  EXPECT_EQ(h.NomFichier.VersString(), QStringLiteral("ECOLE"));
  EXPECT_EQ(h.Host.VersString(), NomHoteLocal().left(31));
  EXPECT_EQ(static_cast<uint16_t>(h.PortTCP), 49400);

  t.EnvoyerHostClient({3, GE_Unique});  // no filler: all zeros
  ASSERT_EQ(t.Envois.size(), 2u);
  // Without a filler even Host stays zero; the local name isn't put in.
  EXPECT_EQ(t.Envois[1].Parametre, QByteArray(305, '\0'));

  // With no handler a received host is accepted. Once a handler is set its answer is returned,
  // here false because the port is 49400 and not 1.
  EXPECT_TRUE(t.SignalerReceptionHostServeur(1, h));
  t.SurReceptionHostServeur = [](TCommunicationIp*, int32_t, const TypeEnvoiHostServeur& r) {
    return r.PortTCP == 1;
  };
  EXPECT_FALSE(t.SignalerReceptionHostServeur(1, h));
  QString recu;
  t.SurReceptionHostClient = [&](TCommunicationIp*, int32_t, const TypeEnvoiHostClient& r) {
    recu = r.Host.VersString();
  };
  TypeEnvoiHostClient c{};
  c.Host.DepuisString(QStringLiteral("PC-12"));
  t.SignalerReceptionHostClient(1, c);
  EXPECT_EQ(recu, QStringLiteral("PC-12"));
}

TEST(EnregistrementsReseau, Porteurs) {
  TTransportEnvois t;
  const TypeChaineCourte128 nom = TypeChaineCourte128::De(QStringLiteral("TORDRETEST"));
  t.EnvoyerOrdreReseau({5, GE_TousLogues}, nom, -2, 77, "donnees", 7);
  t.RepondreOrdreReseau({5, GE_Unique}, nom, "rep", 3);
  ASSERT_EQ(t.Envois.size(), 2u);

  const QByteArray e = t.Envois[0].Parametre;
  EXPECT_EQ(t.Envois[0].OrdreId, CM_ENVOYER_OrdreReseau);
  // Seven leading bytes and the 258-byte name reach 265, two signed numbers reach 273 and the data
  // length reaches 277, where the 7 data bytes begin.
  ASSERT_EQ(e.size(), 277 + 7);
  EXPECT_EQ(e.left(7), QByteArray::fromHex("01000500000001"));
  EXPECT_EQ(std::memcmp(e.constData() + 7, &nom, 258), 0);
  EXPECT_EQ(qFromLittleEndian<int32_t>(e.constData() + 265), -2);
  EXPECT_EQ(qFromLittleEndian<int32_t>(e.constData() + 269), 77);
  EXPECT_EQ(qFromLittleEndian<uint32_t>(e.constData() + 273), 7u);
  EXPECT_EQ(e.mid(277), QByteArray("donnees"));

  const QByteArray r = t.Envois[1].Parametre;
  EXPECT_EQ(t.Envois[1].OrdreId, CM_REPONDRE_OrdreReseau);
  // An answer has no leading bytes and no numbers: the name takes 258, the length 4, and the data
  // starts at 262.
  ASSERT_EQ(r.size(), 262 + 3);
  EXPECT_EQ(std::memcmp(r.constData(), &nom, 258), 0);
  EXPECT_EQ(qFromLittleEndian<uint32_t>(r.constData() + 258), 3u);
  EXPECT_EQ(r.mid(262), QByteArray("rep"));
}

TEST(EnregistrementsReseau, AvisDeDeconnexionEtMessageTexte) {
  TypeMessageDeconnexion d{};
  d.Raison = MDA_AdresseIpBlacklistee;
  d.DefinirParametre(0.25);
  // As a double 0.25 is 0x3FD0000000000000, so with the low byte first only D0 3F show, at the
  // very end. The reason is at offset 0 and the double fills bytes 8 to 15.
  EXPECT_EQ(OctetsDe(d), QByteArray::fromHex("0800000000000000000000000000D03F"));
  TypeMessageDeconnexion relu{};
  ASSERT_TRUE(LireEnregistrement(OctetsDe(OctetsDe(d)), 16, relu));
  EXPECT_EQ(relu.ParametreDateTime(), 0.25);
  EXPECT_FALSE(LireEnregistrement(OctetsDe(OctetsDe(d)), 15, relu));

  TypeMessageStr m{};
  m.Genre = GM_PerteCnxControleur;
  m.Destinataire = -1;
  m.DefinirHeure(45000.5);
  m.Msg.DepuisString(QStringLiteral("Bonjour é"));
  m.PrmCard1 = 0xA1B2C3D4u;
  const QByteArray o = OctetsDe(m);
  ASSERT_EQ(o.size(), 424);
  EXPECT_EQ(o.at(0), 1);
  EXPECT_EQ(o.mid(8, 4), QByteArray::fromHex("FFFFFFFF"));
  EXPECT_EQ(qFromLittleEndian<double>(o.constData() + 152), 45000.5);
  // The text is stored as a length byte, 9, followed by one byte per character, é being E9. The
  // literal is split because the B of Bonjour is a hexadecimal digit and would be read as part of
  // the \x09 escape.
  EXPECT_EQ(o.mid(160, 10), QByteArray("\x09"
                                       "Bonjour \xE9"));
  EXPECT_EQ(o.mid(416, 8), QByteArray::fromHex("D4C3B2A100000000"));
}

}  // namespace
