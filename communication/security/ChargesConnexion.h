#pragma once
// The payloads that carry a TCP connection from connected to logged in, and the exclusive-mode
// notices: how each side writes them and how the other reads them back. Packed, little-endian;
// the bytes no side reads are written as zeros.
//
//   client                                         server
//   CM_DEMANDER_IDENTIFICATION (73 bytes)    ->
//     [login mode][16-byte challenge ciphered under the identification key]
//                                            <-    CM_REPONDRE_IDENTIFICATION (154 bytes)
//     [82-byte header][the 16 answer bytes ciphered under the authentication key]
//   CM_DEMANDER_AUTHENTIFICATION (104 bytes) ->
//     [32-byte block + 16 random bytes ciphered under the authentication key]
//                                            <-    CM_REPONDRE_AUTHENTIFICATION (340 bytes)
//     [172-byte header][the 122-byte session key ciphered under the authentication key]
//   CM_DEMANDER_LOGIN (8 bytes)              ->
//                                            <-    CM_REPONDRE_LOGIN (2 bytes)
//
// The identification key is built from the login and the extended login, the authentication
// key from the logins and the passwords (TChiffreurClientServeur). The challenge holds 16
// distinct values 0 to 31 in its low 5 bits; the authentication block puts the i-th answer
// byte at the position the i-th challenge byte names, the other 16 bytes random.
//
// Readers never trust a length a peer gives: a cipher that does not decipher gives zero bytes
// (the peer's check then fails and its refusal follows), never an error of its own.
// Main thread only (the ciphers are single-operation objects).

#include <QByteArray>
#include <array>
#include <bit>
#include <cstdint>

#include "communication/frames/Chiffreurs.h"
#include "communication/transport/TypesConnexion.h"
#include "foundation/net/Type_CommIp.h"
#include "foundation/kernel/EntierLE.h"
#include "objectmodel/values/ChainesCourtes.h"
#include "objectmodel/values/ChampsCryptes.h"

using TypeChallenge = std::array<uint8_t, 16>;
using TypeBlocAuthentification = std::array<uint8_t, 32>;
using TypeMasqueAuthentification = std::array<uint8_t, 16>;

// Results carried by the identification and authentication answers; any other value is
// ignored by the client (it keeps waiting).
inline constexpr uint8_t ResultatIdentificationAcceptee = 0;
inline constexpr uint8_t ResultatIdentificationRefusee = 4;
inline constexpr uint8_t ResultatAuthentificationAcceptee = 0;
inline constexpr uint8_t ResultatAuthentificationRefusee = 3;
// A client reads an identification answer only when it is longer than this.
inline constexpr uint32_t TailleMinLueReponseIdentification = 85;

#pragma pack(push, 1)

// Header of CM_REPONDRE_IDENTIFICATION (82 bytes), the ciphered answer bytes after it.
struct TypeEnteteReponseIdentification {
  uint8_t GenreUtilisateur;
  uint8_t NonLus1[3];
  TUInt32LE IdentUtilisateur;
  TypeLoginCrypte Login;
  TUInt32LE IdentEtendu;
  uint8_t Resultat;
  uint8_t NonLu2;
};

// Header of CM_REPONDRE_AUTHENTIFICATION (172 bytes), the ciphered session key after it.
struct TypeEnteteReponseAuthentification {
  uint8_t Resultat;
  uint8_t GenreUtilisateur;
  uint8_t NonLus1[2];
  TUInt32LE IdentUtilisateur;
  TUInt32LE IdentEtendu;
  uint8_t NonLus2[32];
  TypeChaineCourte60 CleSessionClaire;  // for an intermediary only
  uint8_t NonLus3[2];
  TUInt32LE TailleChiffre;
};

// CM_DEMANDER_LOGIN (8 bytes): the server profile asked for and the status wanted (only its
// low byte is read).
struct TypeDemandeLogin {
  TUInt32LE IdentProfilServeur;
  TUInt32LE Statut;
};

// CM_REPONDRE_LOGIN (2 bytes).
struct TypeReponseLogin {
  uint8_t Statut;    // TypeStatutConnection
  uint8_t Resultat;  // TypeResultatReponseLogin
};

// CM_MODE_EXCLUSIF_MODIFIE (8 bytes).
struct TypeModeExclusifModifie {
  uint8_t GenreProc;  // TypeGenreProcess
  uint8_t ModeExclusif;
  uint8_t Valider;
  uint8_t Action;  // TypeActionExclusive
  TInt32LE IdentDemandeur;
};

// CM_VERROU_MODE_EXCLUSIF_MODIFIE (2 bytes).
struct TypeVerrouModeExclusifModifie {
  uint8_t GenreProc;
  uint8_t Verrou;
};

#pragma pack(pop)

static_assert(sizeof(TypeEnteteReponseIdentification) == 82);
static_assert(offsetof(TypeEnteteReponseIdentification, Login) == 8);
static_assert(offsetof(TypeEnteteReponseIdentification, IdentEtendu) == 76);
static_assert(offsetof(TypeEnteteReponseIdentification, Resultat) == 80);
static_assert(sizeof(TypeEnteteReponseAuthentification) == 172);
static_assert(offsetof(TypeEnteteReponseAuthentification, CleSessionClaire) == 44);
static_assert(offsetof(TypeEnteteReponseAuthentification, TailleChiffre) == 168);
static_assert(sizeof(TypeDemandeLogin) == 8 && sizeof(TypeReponseLogin) == 2);
static_assert(sizeof(TypeModeExclusifModifie) == 8 && sizeof(TypeVerrouModeExclusifModifie) == 2);

// What a client reads from an identification answer.
struct TReponseIdentification {
  uint8_t GenreUtilisateur = 0;
  uint32_t IdentUtilisateur = 0;
  TypeLoginCrypte Login{};
  uint32_t IdentEtendu = 0;
  uint8_t Resultat = ResultatIdentificationRefusee;
  std::array<uint8_t, 16> Reponse{};  // zeros when it did not decipher
};

// What a client reads from an authentication answer.
struct TReponseAuthentification {
  uint8_t Resultat = ResultatAuthentificationRefusee;
  uint8_t GenreUtilisateur = 0;
  uint32_t IdentUtilisateur = 0;
  uint32_t IdentEtendu = 0;
  TypeChaineCourte60 CleSession{};  // zeros when it did not decipher
  ~TReponseAuthentification();
  // The key as a text (at most 60 characters whatever its length field says).
  [[nodiscard]] QString TexteCleSession() const;
};

namespace ChargesConnexion {

// Challenges -------------------------------------------------------------------------------

// 16 distinct values 0 to 31 in the low 5 bits, random top bits.
[[nodiscard]] TypeChallenge TirerChallenge();
// Whether the 16 low-5-bit values are distinct.
[[nodiscard]] bool ChallengeValide(const TypeChallenge& aChallenge);
// 32 random bytes with aReponse[i] at position aChallenge[i] AND 31.
[[nodiscard]] TypeBlocAuthentification ConstruireBlocAuthentification(const TypeChallenge& aChallenge,
                                                                       const std::array<uint8_t, 16>& aReponse);
// The check the data server makes on a block: every answer byte at the place its challenge
// byte names (constant time).
[[nodiscard]] bool BlocAuthentificationValide(const TypeBlocAuthentification& aBloc, const TypeChallenge& aChallenge,
                                              const std::array<uint8_t, 16>& aReponse);

// Client side ------------------------------------------------------------------------------

[[nodiscard]] QByteArray DemandeIdentification(uint8_t aModeLogin, const TypeChallenge& aChallenge,
                                               TChiffreurClientServeur& aCleIdentification);
[[nodiscard]] QByteArray DemandeAuthentification(const TypeBlocAuthentification& aBloc,
                                                 const TypeMasqueAuthentification& aMasque,
                                                 TChiffreurClientServeur& aCleAuthentification);
// False when the answer is not to be read (84 bytes or less, or a result other than
// accepted or refused); the answer bytes are deciphered only for an accepted identification.
[[nodiscard]] bool LireReponseIdentification(const uint8_t* aOctets, uint32_t aTaille,
                                             TChiffreurClientServeur& aCleAuthentification,
                                             TReponseIdentification& aReponse);
// False when the answer is shorter than its header or its result is neither accepted nor
// refused; the session key is deciphered only for an accepted authentication.
[[nodiscard]] bool LireReponseAuthentification(const uint8_t* aOctets, uint32_t aTaille,
                                               TChiffreurClientServeur& aCleAuthentification,
                                               TReponseAuthentification& aReponse);
[[nodiscard]] QByteArray DemandeLogin(uint32_t aIdentProfilServeur, TypeStatutConnection aStatut);
[[nodiscard]] bool LireReponseLogin(const uint8_t* aOctets, uint32_t aTaille, TypeStatutConnection& aStatut,
                                    TypeResultatReponseLogin& aResultat);
[[nodiscard]] bool LireModeExclusifModifie(const uint8_t* aOctets, uint32_t aTaille,
                                           TypeModeExclusifModifie& aModification);
[[nodiscard]] bool LireVerrouModeExclusifModifie(const uint8_t* aOctets, uint32_t aTaille,
                                                 TypeVerrouModeExclusifModifie& aModification);

// Server side (the data server's checks are its own; these read and write the bytes) -------

// False when the request holds no challenge that deciphers under the key.
[[nodiscard]] bool LireDemandeIdentification(const uint8_t* aOctets, uint32_t aTaille,
                                             TChiffreurClientServeur& aCleIdentification, uint8_t& aModeLogin,
                                             TypeChallenge& aChallenge);
[[nodiscard]] QByteArray ReponseIdentification(uint8_t aResultat, uint8_t aGenreUtilisateur,
                                               uint32_t aIdentUtilisateur, const TypeLoginCrypte& aLogin,
                                               uint32_t aIdentEtendu, const std::array<uint8_t, 16>& aReponse,
                                               TChiffreurClientServeur& aCleAuthentification);
// False when the request does not decipher to 48 bytes under the key.
[[nodiscard]] bool LireDemandeAuthentification(const uint8_t* aOctets, uint32_t aTaille,
                                               TChiffreurClientServeur& aCleAuthentification,
                                               TypeBlocAuthentification& aBloc, TypeMasqueAuthentification& aMasque);
// With aCleClaire, the session key is also written in clear at offset 44 (for an
// intermediary that must install it); otherwise those bytes are zeros.
[[nodiscard]] QByteArray ReponseAuthentification(uint8_t aResultat, uint8_t aGenreUtilisateur,
                                                 uint32_t aIdentUtilisateur, uint32_t aIdentEtendu,
                                                 const QString& aCleSession, bool aCleClaire,
                                                 TChiffreurClientServeur& aCleAuthentification);
[[nodiscard]] bool LireDemandeLogin(const uint8_t* aOctets, uint32_t aTaille, uint32_t& aIdentProfilServeur,
                                    TypeStatutConnection& aStatut);
[[nodiscard]] QByteArray ReponseLogin(TypeStatutConnection aStatut, TypeResultatReponseLogin aResultat);
[[nodiscard]] QByteArray ModeExclusifModifie(uint8_t aGenreProc, bool aModeExclusif, bool aValider,
                                             uint8_t aAction, int32_t aIdentDemandeur);
[[nodiscard]] QByteArray VerrouModeExclusifModifie(uint8_t aGenreProc, bool aVerrou);

}  // namespace ChargesConnexion

// The client's side of the sequence on one connection: which answer it may accept now. An
// identification answer is accepted once, after a challenge was issued; an authentication
// answer once, after an authentication request built on that challenge; each acceptance
// consumes its step, and a new identification request starts over with a new challenge.
class TSuiviNegociation {
 public:
  enum class TEtape : uint8_t { Aucune, IdentificationDemandee, AuthentificationPossible, AuthentificationDemandee };

  // A new challenge, kept until the authentication answer (or Reinitialiser).
  const TypeChallenge& NouveauChallenge();
  [[nodiscard]] const TypeChallenge& Challenge() const { return FChallenge; }
  [[nodiscard]] TEtape Etape() const { return FEtape; }
  // True once per challenge, for the identification answer.
  [[nodiscard]] bool AccepterReponseIdentification();
  // The authentication request may be sent (the identification answer was accepted): the
  // step moves on. False otherwise.
  [[nodiscard]] bool DemanderAuthentification();
  // True once, for the answer to the authentication request of this challenge; the
  // challenge is then forgotten.
  [[nodiscard]] bool AccepterReponseAuthentification();
  void Reinitialiser();

 private:
  TypeChallenge FChallenge{};
  TEtape FEtape = TEtape::Aucune;
};
