/*
 * Fixes the exact bytes of the login messages and of a two-step challenge handshake, then reads
 * them back with the matching readers. The identification request carries a ciphered challenge and
 * its answer 16 bytes; these two determine the block sent for authentication, whose answer brings
 * the session key. Request readers fail under a wrong key, whereas answer readers succeed and give
 * zeros or an empty key. The last tests cover the rule a challenge must meet, the placing of bytes
 * in the block, and the order in which answers are accepted.
 */
#include "communication/security/ChargesConnexion.h"

#include "communication/transport/CommunicationTcp.h"
#include "support/ClesConnexion.h"

#include <gtest/gtest.h>

#include <QtEndian>
#include <set>

namespace {

QByteArray Hex(const char* aTexte) { return QByteArray::fromHex(aTexte); }

// The pointer borrows the array's storage, so the array must outlive the call that reads it. A
// temporary such as U(Hex("0301")) lasts until the end of the full expression, which is enough.
const uint8_t* U(const QByteArray& a) { return reinterpret_cast<const uint8_t*>(a.constData()); }
uint32_t T(const QByteArray& a) { return static_cast<uint32_t>(a.size()); }

// The header of a cipher block: total length at 32, clear length at 36.
void VerifierBloc(const QByteArray& aBloc, int aClair) {
  // Keeps the two reads below within the array; a failed ASSERT leaves this helper only, and the
  // calling test goes on. The totals seen in these tests fit a 40-byte header plus the clear data
  // padded to the next multiple of 16, with a whole extra 16 when it already is one: 16 gives 72,
  // 48 gives 104, 122 gives 168.
  ASSERT_GE(aBloc.size(), 40);
  EXPECT_EQ(qFromLittleEndian<int32_t>(aBloc.constData() + 32), aBloc.size());
  EXPECT_EQ(qFromLittleEndian<int32_t>(aBloc.constData() + 36), aClair);
}

// Sixteen consecutive values also have sixteen different low five bits, so a result of this
// function meets the rule for a valid challenge.
std::array<uint8_t, 16> Suite(uint8_t aDepart) {
  std::array<uint8_t, 16> r{};
  for (size_t i = 0; i < r.size(); ++i) r[i] = static_cast<uint8_t>(aDepart + i);
  return r;
}

const std::array<uint8_t, 16> Zeros{};

}  // namespace

TEST(ChargesConnexion, LesChargesFixesOntLeursOctetsExacts) {
  using namespace ChargesConnexion;
  // The profile is written low byte first, then the status on four bytes: 0x01020304 gives 04 03
  // 02 01 and DemandeConsult gives 05 00 00 00.
  EXPECT_EQ(DemandeLogin(0x01020304, DemandeConsult), Hex("0403020105000000"));
  EXPECT_EQ(ReponseLogin(AutoriseConsult, LoginOk), Hex("0200"));
  EXPECT_EQ(ReponseLogin(NonAutorise, MotDePasseIncorrect), Hex("0603"));
  // Four fields of one byte each in parameter order, then the identifier on four bytes, low byte
  // first.
  EXPECT_EQ(ModeExclusifModifie(GP_Serveur, true, false, AE_ChangementConnexion, 0x11223344),
            Hex("0201000144332211"));
  // The first expected byte is computed from GP_Client itself, so this line fixes its place and
  // width, not its number.
  EXPECT_EQ(VerrouModeExclusifModifie(GP_Client, true), Hex(QByteArray::number(GP_Client, 16).rightJustified(2, '0') + "01"));

  // Readers: the exact length only; only the low byte of the requested status counts.
  uint32_t profil = 0;
  TypeStatutConnection statut = AutoriseModif;
  const QByteArray demande = Hex("0403020105FFFFFF");
  ASSERT_TRUE(LireDemandeLogin(U(demande), T(demande), profil, statut));
  EXPECT_EQ(profil, 0x01020304u);
  EXPECT_EQ(statut, DemandeConsult);
  EXPECT_FALSE(LireDemandeLogin(U(demande), 7, profil, statut));
  TypeResultatReponseLogin resultat = LoginOk;
  const QByteArray reponse = Hex("0604");
  ASSERT_TRUE(LireReponseLogin(U(reponse), 2, statut, resultat));
  EXPECT_EQ(statut, NonAutorise);
  EXPECT_EQ(resultat, LoginInconnu);
  EXPECT_FALSE(LireReponseLogin(U(Hex("060400")), 3, statut, resultat));
  TypeModeExclusifModifie mode{};
  const QByteArray modifie = Hex("0201000144332211");
  ASSERT_TRUE(LireModeExclusifModifie(U(modifie), 8, mode));
  EXPECT_EQ(mode.GenreProc, GP_Serveur);
  EXPECT_EQ(mode.ModeExclusif, 1);
  EXPECT_EQ(mode.Action, AE_ChangementConnexion);
  EXPECT_EQ(static_cast<int32_t>(mode.IdentDemandeur), 0x11223344);
  EXPECT_FALSE(LireModeExclusifModifie(U(modifie), 7, mode));
  TypeVerrouModeExclusifModifie verrou{};
  EXPECT_TRUE(LireVerrouModeExclusifModifie(U(Hex("0301")), 2, verrou));
  EXPECT_EQ(verrou.Verrou, 1);
}

TEST(ChargesConnexion, IdentificationSoixanteTreizeVersCentCinquanteQuatreOctets) {
  using namespace ChargesConnexion;
  TClesConnexion cles;
  const TypeChallenge challenge = TirerChallenge();
  const QByteArray demande = DemandeIdentification(ML_VieScolaire, challenge, cles.Identification);
  // One mode byte, then a 72-byte cipher block holding the 16 bytes of the challenge.
  ASSERT_EQ(demande.size(), 73);
  EXPECT_EQ(demande[0], ML_VieScolaire);
  VerifierBloc(demande.mid(1), 16);

  // The server reads the challenge under the identification key only.
  uint8_t mode = 0;
  TypeChallenge lu{};
  ASSERT_TRUE(LireDemandeIdentification(U(demande), T(demande), cles.Identification, mode, lu));
  EXPECT_EQ(mode, ML_VieScolaire);
  EXPECT_EQ(lu, challenge);
  EXPECT_FALSE(LireDemandeIdentification(U(demande), T(demande), cles.Authentification, mode, lu));
  EXPECT_FALSE(LireDemandeIdentification(U(demande), 1, cles.Identification, mode, lu));

  const QByteArray reponse = ReponseIdentification(ResultatIdentificationAcceptee, 2, 0x0A0B0C0D, cles.Login,
                                                   0x01020304, Suite(100), cles.Authentification);
  ASSERT_EQ(reponse.size(), 154);
  // GenreUtilisateur takes the first four bytes here, then the user identifier; the result comes
  // much later, at byte 80.
  EXPECT_EQ(reponse.left(8), Hex("020000000D0C0B0A"));
  // The login travels as its 68 bytes in memory, so a change in the size or layout of its type
  // changes the message.
  EXPECT_EQ(reponse.mid(8, 68), QByteArray(reinterpret_cast<const char*>(&cles.Login), 68));
  // The extended identifier at 76, the result at 80 and one zero byte; the cipher block starts at
  // 82, and 82 + 72 = 154.
  EXPECT_EQ(reponse.mid(76, 6), Hex("040302010000"));
  VerifierBloc(reponse.mid(82), 16);

  TReponseIdentification recue;
  ASSERT_TRUE(LireReponseIdentification(U(reponse), T(reponse), cles.Authentification, recue));
  EXPECT_EQ(recue.Resultat, ResultatIdentificationAcceptee);
  EXPECT_EQ(recue.GenreUtilisateur, 2);
  EXPECT_EQ(recue.IdentUtilisateur, 0x0A0B0C0Du);
  EXPECT_EQ(recue.IdentEtendu, 0x01020304u);
  EXPECT_EQ(recue.Login.LireValeur(), QStringLiteral("DUPONT"));
  EXPECT_EQ(recue.Reponse, Suite(100));

  // Under a wrong password the answer bytes are zeros, never an error.
  TReponseIdentification fausse;
  ASSERT_TRUE(LireReponseIdentification(U(reponse), T(reponse), cles.AutreAuthentification, fausse));
  EXPECT_EQ(fausse.Reponse, Zeros);
}

TEST(ChargesConnexion, UneReponseDIdentificationNonLueLaisseLeClientAttendre) {
  using namespace ChargesConnexion;
  TClesConnexion cles;
  QByteArray reponse = ReponseIdentification(ResultatIdentificationAcceptee, 0, 1, cles.Login, 0, Suite(1),
                                             cles.Authentification);
  TReponseIdentification recue;
  // The shortest length read is 85, far below the full 154: the 82 bytes ahead of the cipher block
  // and three bytes of it. Such a cut block cannot be deciphered, so the reader still returns true
  // but with a zero answer.
  EXPECT_FALSE(LireReponseIdentification(U(reponse), 84, cles.Authentification, recue));
  EXPECT_TRUE(LireReponseIdentification(U(reponse), 85, cles.Authentification, recue));  // cut cipher: zeros
  EXPECT_EQ(recue.Reponse, Zeros);
  // Values that are neither the accepted nor the refused code make the whole answer unreadable.
  for (const uint8_t resultat : {1, 3, 5, 255}) {
    reponse[80] = static_cast<char>(resultat);
    EXPECT_FALSE(LireReponseIdentification(U(reponse), T(reponse), cles.Authentification, recue)) << resultat;
  }
  reponse[80] = ResultatIdentificationRefusee;
  ASSERT_TRUE(LireReponseIdentification(U(reponse), T(reponse), cles.Authentification, recue));
  EXPECT_EQ(recue.Resultat, ResultatIdentificationRefusee);
  // The message still carries identifier 1, and recue held it from the earlier read: on a refusal
  // the reader gives 0 instead.
  EXPECT_EQ(recue.IdentUtilisateur, 0u);
}

TEST(ChargesConnexion, AuthentificationCentQuatreVersTroisCentQuaranteOctets) {
  using namespace ChargesConnexion;
  TClesConnexion cles;
  const TypeChallenge challenge = TirerChallenge();
  const TypeBlocAuthentification bloc = ConstruireBlocAuthentification(challenge, Suite(40));
  const TypeMasqueAuthentification masque = Suite(200);
  const QByteArray demande = DemandeAuthentification(bloc, masque, cles.Authentification);
  // The clear data is the 32-byte block followed by the 16-byte mask, 48 in all; 40 + 64 = 104
  // once padded.
  ASSERT_EQ(demande.size(), 104);
  VerifierBloc(demande, 48);
  TypeBlocAuthentification blocLu{};
  TypeMasqueAuthentification masqueLu{};
  ASSERT_TRUE(LireDemandeAuthentification(U(demande), T(demande), cles.Authentification, blocLu, masqueLu));
  EXPECT_EQ(blocLu, bloc);
  EXPECT_EQ(masqueLu, masque);
  // Checked against the challenge and the 16 answer bytes known beforehand, not against anything
  // taken from the message.
  EXPECT_TRUE(BlocAuthentificationValide(blocLu, challenge, Suite(40)));
  EXPECT_FALSE(LireDemandeAuthentification(U(demande), T(demande), cles.AutreAuthentification, blocLu, masqueLu));

  const QString cle = QStringLiteral("CléDeSession-0123456789");
  // Bytes 44 to 165 hold a readable copy of the session key only when claire is true, and 122
  // zeros otherwise. The ciphered copy is present in both cases, and the reader must return the
  // same key.
  for (const bool claire : {false, true}) {
    const QByteArray reponse = ReponseAuthentification(ResultatAuthentificationAcceptee, 1, 0x0A0B0C0D, 0x01020304,
                                                       cle, claire, cles.Authentification);
    ASSERT_EQ(reponse.size(), 340);
    // Unlike the identification answer, the result comes first, at byte 0, and GenreUtilisateur
    // follows in byte 1. The two identifiers start at 4 and 8, and 32 zero bytes fill the space up
    // to 44.
    EXPECT_EQ(reponse.left(44), Hex("00010000" "0D0C0B0A" "04030201") + QByteArray(32, '\0'));
    const QByteArray enClair = reponse.mid(44, 122);
    // The key is written as the whole 122-byte string type whatever its length, which keeps the
    // answer at 340 bytes: 172 + 168.
    const TypeChaineCourte60 attendue = TypeChaineCourte60::De(cle);
    EXPECT_EQ(enClair, claire ? QByteArray(reinterpret_cast<const char*>(&attendue), 122) : QByteArray(122, '\0'));
    EXPECT_EQ(reponse.mid(166, 6), Hex("0000A8000000"));  // 168 ciphered bytes follow
    VerifierBloc(reponse.mid(172), 122);

    TReponseAuthentification recue;
    ASSERT_TRUE(LireReponseAuthentification(U(reponse), T(reponse), cles.Authentification, recue));
    EXPECT_EQ(recue.Resultat, ResultatAuthentificationAcceptee);
    EXPECT_EQ(recue.GenreUtilisateur, 1);
    EXPECT_EQ(recue.IdentUtilisateur, 0x0A0B0C0Du);
    EXPECT_EQ(recue.IdentEtendu, 0x01020304u);
    EXPECT_EQ(recue.TexteCleSession(), cle);
  }
}

TEST(ChargesConnexion, UneCleDeSessionIndechiffrableDonneDesZeros) {
  using namespace ChargesConnexion;
  TClesConnexion cles;
  // Built without the readable copy, so the key can only come from the ciphered part.
  QByteArray reponse = ReponseAuthentification(ResultatAuthentificationAcceptee, 0, 1, 2, QStringLiteral("K"), false,
                                               cles.Authentification);
  TReponseAuthentification recue;
  ASSERT_TRUE(LireReponseAuthentification(U(reponse), T(reponse), cles.AutreAuthentification, recue));
  EXPECT_TRUE(recue.TexteCleSession().isEmpty());
  // A length field that disagrees with the bytes there are.
  QByteArray menteuse = reponse;
  // The length field at 168 sits just before the cipher block at 172. It now claims 100000 bytes
  // where 168 remain, and the reader must give an empty key while still accepting the message.
  qToLittleEndian<uint32_t>(100000, menteuse.data() + 168);
  ASSERT_TRUE(LireReponseAuthentification(U(menteuse), T(menteuse), cles.Authentification, recue));
  EXPECT_TRUE(recue.TexteCleSession().isEmpty());
  // One byte less than the 172 that precede the cipher block: too short to be read at all.
  EXPECT_FALSE(LireReponseAuthentification(U(reponse), 171, cles.Authentification, recue));
  reponse[0] = 7;
  EXPECT_FALSE(LireReponseAuthentification(U(reponse), T(reponse), cles.Authentification, recue));
  reponse[0] = ResultatAuthentificationRefusee;
  // The right key is used here, so the empty session key comes from the refusal itself.
  ASSERT_TRUE(LireReponseAuthentification(U(reponse), T(reponse), cles.Authentification, recue));
  EXPECT_EQ(recue.Resultat, ResultatAuthentificationRefusee);
  EXPECT_TRUE(recue.TexteCleSession().isEmpty());
}

TEST(ChargesConnexion, LeChallengeTireSeizeValeursDistinctesPartoutPossibles) {
  using namespace ChargesConnexion;
  // Each entry is a bit mask of the low five bits seen at that position; 0xFFFFFFFF means all 32
  // values came up there. With even draws, the chance that 2000 tries miss a given value is
  // (31/32)^2000, below 10^-27, so a failure points to a biased draw. hauts does the same for the
  // top three bits, over all positions together.
  std::array<uint32_t, 16> valeursParPosition{};
  std::set<int> hauts;
  for (int essai = 0; essai < 2000; ++essai) {
    const TypeChallenge challenge = TirerChallenge();
    ASSERT_TRUE(ChallengeValide(challenge));
    for (size_t i = 0; i < 16; ++i) {
      valeursParPosition[i] |= 1u << (challenge[i] & 31);
      hauts.insert(challenge[i] >> 5);
    }
  }
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(valeursParPosition[i], 0xFFFFFFFFu) << i;
  EXPECT_EQ(hauts.size(), 8u);
  // Validity looks at the low five bits, not at whole bytes: 32 differs from 0, yet 32 & 31 equals
  // the first byte's 0, so both would claim the same place.
  TypeChallenge double_ = Suite(0);
  double_[15] = 32;  // low bits 0 again
  EXPECT_FALSE(ChallengeValide(double_));
}

TEST(ChargesConnexion, LeBlocPlaceChaqueOctetOuLeChallengeLeDit) {
  using namespace ChargesConnexion;
  // The low five bits of challenge byte i give the place of answer byte i in the block. 0x20 & 31
  // is 0, so 0xA1 lands in bloc[0]; 0xE7 & 31 is 7, so 0xA2 lands in bloc[7]. The upper bits set
  // here must have no effect.
  const TypeChallenge challenge = {31, 0 | 0x20, 7 | 0xE0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14};
  ASSERT_TRUE(ChallengeValide(challenge));
  const std::array<uint8_t, 16> reponse = Suite(0xA0);
  const TypeBlocAuthentification bloc = ConstruireBlocAuthentification(challenge, reponse);
  EXPECT_EQ(bloc[31], 0xA0);
  EXPECT_EQ(bloc[0], 0xA1);
  EXPECT_EQ(bloc[7], 0xA2);
  EXPECT_EQ(bloc[14], 0xAF);
  EXPECT_TRUE(BlocAuthentificationValide(bloc, challenge, reponse));
  TypeBlocAuthentification altere = bloc;
  // A single flipped bit in one placed byte is enough for refusal.
  altere[7] ^= 1;
  EXPECT_FALSE(BlocAuthentificationValide(altere, challenge, reponse));
  TypeChallenge invalide = challenge;
  // Place 31 already belongs to the first byte. The block itself is unchanged, but a challenge
  // with a repeated place is refused.
  invalide[1] = 31;
  EXPECT_FALSE(BlocAuthentificationValide(bloc, invalide, reponse));
}

TEST(ChargesConnexion, LesReponsesNeSontAccepteesQuePourLeChallengeEmisEtUneFois) {
  // The steps go in one order: NouveauChallenge, AccepterReponseIdentification,
  // DemanderAuthentification, AccepterReponseAuthentification. Each of the last three returns true
  // once, and only right after the step before it.
  TSuiviNegociation suivi;
  EXPECT_FALSE(suivi.AccepterReponseIdentification());  // no challenge issued
  EXPECT_FALSE(suivi.DemanderAuthentification());
  EXPECT_FALSE(suivi.AccepterReponseAuthentification());

  const TypeChallenge premier = suivi.NouveauChallenge();
  EXPECT_TRUE(ChargesConnexion::ChallengeValide(premier));
  EXPECT_FALSE(suivi.AccepterReponseAuthentification());  // before the request
  EXPECT_TRUE(suivi.AccepterReponseIdentification());
  EXPECT_FALSE(suivi.AccepterReponseIdentification());  // once
  EXPECT_TRUE(suivi.DemanderAuthentification());
  EXPECT_FALSE(suivi.DemanderAuthentification());
  EXPECT_TRUE(suivi.AccepterReponseAuthentification());
  EXPECT_FALSE(suivi.AccepterReponseAuthentification());  // replayed answer
  EXPECT_EQ(suivi.Challenge(), TypeChallenge());          // forgotten

  // A reconnection starts over with a fresh challenge; a reset forgets the pending one.
  (void)suivi.NouveauChallenge();
  // The challenge was just issued, so the next answer would have been accepted without this reset.
  suivi.Reinitialiser();
  EXPECT_FALSE(suivi.AccepterReponseIdentification());
}
