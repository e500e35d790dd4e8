/*
 * Turns login and exclusive-mode values into wire bytes and back, by copying packed structs whole
 * and enciphering the parts that must stay secret. A challenge drawn here picks 16 of 32
 * positions; the block builder hides the answer bytes at those positions and the block check
 * gathers them again from the same challenge. Readers check the size before copying, and return
 * false for a message that cannot be read. An accepted answer whose cipher fails still reads as
 * true, with zeros in place of the secret. The small state machine at the end holds the current
 * challenge and lets each step of the exchange happen once, in order.
 */
#include "communication/security/ChargesConnexion.h"

#include <cstring>

#include "foundation/crypto/CryptographieMS.h"
#include "foundation/crypto/EffacementMemoire.h"

namespace {

// Copies the object's memory as it stands, so it suits only packed, trivially copyable types whose
// layout is the wire layout; padding or a pointer would go out with the rest.
template <class T>
QByteArray Octets(const T& aEnregistrement) {
  return QByteArray(reinterpret_cast<const char*>(&aEnregistrement), sizeof(T));
}

// Partial ordering prefers this overload for a std::array, so the payload is exactly its N
// elements.
template <size_t N>
QByteArray Octets(const std::array<uint8_t, N>& aTableau) {
  return QByteArray(reinterpret_cast<const char*>(aTableau.data()), N);
}

// Deciphers exactly `N` bytes from a block; false (and `aSortie` untouched) when the block is
// not one of N bytes under the key.
template <size_t N>
bool DechiffrerExactement(TChiffreurClientServeur& aCle, const uint8_t* aBloc, int64_t aTaille,
                          std::array<uint8_t, N>& aSortie) {
  // Sizes come from the peer. The upper bound of 1,048,576 bytes also keeps the casts to int below
  // from overflowing.
  if (aTaille < TChiffreurClientServeur::TailleEntete || aTaille > (1 << 20)) return false;
  try {
    // A cipher exception is turned into a plain false, so callers have a single failure path for a
    // bad block.
    return aCle.TryDechiffrer(aBloc, static_cast<int>(aTaille), static_cast<int>(N), aSortie.data());
  } catch (const EExceptionChiffrement&) {
    return false;
  }
}

}  // namespace

// Each copy of the answer holds its own key bytes and wipes them when it dies; a QString from
// TexteCleSession is outside this wipe.
TReponseAuthentification::~TReponseAuthentification() { EffacerMemoire(&CleSession, sizeof CleSession); }

QString TReponseAuthentification::TexteCleSession() const {
  return ChaineCourteVersStringBornee(&CleSession, TypeChaineCourte60::Capacite);
}

namespace ChargesConnexion {

// Challenges -------------------------------------------------------------------------------

TypeChallenge TirerChallenge() {
  TypeChallenge challenge{};
  std::array<uint8_t, 32> alea{};
  // The first 16 random bytes choose the positions, the last 16 supply the top three bits.
  TSingletonCryptographieMS::GenererAleas(alea.data(), alea.size());
  uint32_t pris = 0;
  for (int i = 0; i < 16; ++i) {
    // k uniform in 0 .. 31 - i, drawn by rejection from random bytes.
    const int etendue = 32 - i;
    // Largest multiple of etendue that fits in 256; bytes at or above it are redrawn, because a
    // bare modulo would favour small values. For i = 3, etendue is 29 and plafond 256 - 24 = 232,
    // so 232 to 255 are rejected. For i = 0 plafond is 256 and nothing is.
    const int plafond = 256 - 256 % etendue;
    uint8_t octet = alea[i];
    while (octet >= plafond) TSingletonCryptographieMS::GenererAleas(&octet, 1);
    int k = octet % etendue;
    int valeur = 0;
    // Finds the k-th value not yet taken, counting from 0. With 0 and 2 taken and k = 1: 0 is
    // skipped, 1 brings k down to 0, 2 is skipped, 3 is chosen. Since 32 - i values are free and k
    // is below that, the loop breaks before valeur reaches 32.
    for (; valeur < 32; ++valeur) {
      if (pris & (1u << valeur)) continue;
      if (k-- == 0) break;
    }
    pris |= 1u << valeur;
    // The two parts share no bits, so the sum cannot carry: 3 with a random 0xB7 gives 3 + 0xA0 =
    // 0xA3, and masking with 31 gives 3 back.
    challenge[i] = static_cast<uint8_t>(valeur + (alea[16 + i] & 0xE0));
  }
  return challenge;
}

bool ChallengeValide(const TypeChallenge& aChallenge) {
  uint32_t vus = 0;
  // Each value sets one bit, so a duplicate leaves fewer than 16 set: 0x05 and 0x25 both set bit
  // 5.
  for (const uint8_t octet : aChallenge) vus |= 1u << (octet & 31);
  return std::popcount(vus) == 16;
}

TypeBlocAuthentification ConstruireBlocAuthentification(const TypeChallenge& aChallenge,
                                                        const std::array<uint8_t, 16>& aReponse) {
  TypeBlocAuthentification bloc{};
  // The random fill must come first, since it covers the whole block; the answer bytes then
  // overwrite their 16 places. With a repeated position, the later answer byte would replace the
  // earlier one.
  TSingletonCryptographieMS::GenererAleas(bloc.data(), bloc.size());
  for (size_t i = 0; i < 16; ++i) bloc[aChallenge[i] & 31] = aReponse[i];
  return bloc;
}

bool BlocAuthentificationValide(const TypeBlocAuthentification& aBloc, const TypeChallenge& aChallenge,
                                const std::array<uint8_t, 16>& aReponse) {
  // Repeated positions would make the comparison cover fewer than 16 places of the block, so such
  // a challenge fails outright.
  if (!ChallengeValide(aChallenge)) return false;
  std::array<uint8_t, 16> places{};
  for (size_t i = 0; i < 16; ++i) places[i] = aBloc[aChallenge[i] & 31];
  const bool egal = MemoireEgaleTempsConstant(places.data(), aReponse.data(), places.size());
  EffacerMemoire(places.data(), places.size());
  return egal;
}

// Client side ------------------------------------------------------------------------------

QByteArray DemandeIdentification(uint8_t aModeLogin, const TypeChallenge& aChallenge,
                                 TChiffreurClientServeur& aCleIdentification) {
  // The mode travels in clear ahead of the cipher; LireDemandeIdentification takes it from byte 0
  // and deciphers from byte 1.
  QByteArray charge(1, static_cast<char>(aModeLogin));
  charge += aCleIdentification.Chiffrer(Octets(aChallenge));
  return charge;
}

QByteArray DemandeAuthentification(const TypeBlocAuthentification& aBloc, const TypeMasqueAuthentification& aMasque,
                                   TChiffreurClientServeur& aCleAuthentification) {
  // The order matters: LireDemandeAuthentification splits the 48 bytes as 32 of block, then 16 of
  // mask.
  QByteArray clair = Octets(aBloc) + Octets(aMasque);
  QByteArray chiffre = aCleAuthentification.Chiffrer(clair);
  EffacerMemoire(clair.data(), static_cast<size_t>(clair.size()));
  return chiffre;
}

bool LireReponseIdentification(const uint8_t* aOctets, uint32_t aTaille, TChiffreurClientServeur& aCleAuthentification,
                               TReponseIdentification& aReponse) {
  // A size of 85 passes and leaves 3 bytes after the 82-byte header, so the subtraction below
  // cannot wrap.
  if (aTaille < TailleMinLueReponseIdentification) return false;
  TypeEnteteReponseIdentification entete;
  std::memcpy(&entete, aOctets, sizeof entete);
  if (entete.Resultat != ResultatIdentificationAcceptee && entete.Resultat != ResultatIdentificationRefusee)
    return false;
  // From here an earlier content of aReponse is gone. A refusal fills in the result alone and
  // leaves the identity fields at zero, unlike LireReponseAuthentification.
  aReponse = {};
  aReponse.Resultat = entete.Resultat;
  if (entete.Resultat != ResultatIdentificationAcceptee) return true;
  aReponse.GenreUtilisateur = entete.GenreUtilisateur;
  aReponse.IdentUtilisateur = entete.IdentUtilisateur;
  aReponse.Login = entete.Login;
  aReponse.IdentEtendu = entete.IdentEtendu;
  if (!DechiffrerExactement(aCleAuthentification, aOctets + sizeof entete, aTaille - sizeof entete, aReponse.Reponse))
    aReponse.Reponse.fill(0);
  return true;
}

bool LireReponseAuthentification(const uint8_t* aOctets, uint32_t aTaille,
                                 TChiffreurClientServeur& aCleAuthentification, TReponseAuthentification& aReponse) {
  if (aTaille < sizeof(TypeEnteteReponseAuthentification)) return false;
  TypeEnteteReponseAuthentification entete;
  std::memcpy(&entete, aOctets, sizeof entete);
  // The header may hold the session key in clear, so it is wiped on every way out.
  const TEffaceurMemoire effaceur(&entete, sizeof entete);
  if (entete.Resultat != ResultatAuthentificationAcceptee && entete.Resultat != ResultatAuthentificationRefusee)
    return false;
  aReponse.Resultat = entete.Resultat;
  aReponse.GenreUtilisateur = entete.GenreUtilisateur;
  aReponse.IdentUtilisateur = entete.IdentUtilisateur;
  aReponse.IdentEtendu = entete.IdentEtendu;
  // Cleared before the early returns, so a reused aReponse cannot keep the key of a previous
  // answer.
  std::memset(&aReponse.CleSession, 0, sizeof aReponse.CleSession);
  if (entete.Resultat != ResultatAuthentificationAcceptee) return true;
  // The length announced must agree with the bytes there are.
  const uint32_t reste = aTaille - static_cast<uint32_t>(sizeof entete);
  // For a 340-byte answer, reste is 340 - 172 = 168. A mismatch still returns true with the key at
  // zero, so the caller must check the key as well as the result.
  if (entete.TailleChiffre != reste) return true;
  std::array<uint8_t, sizeof(TypeChaineCourte60)> cle{};
  if (DechiffrerExactement(aCleAuthentification, aOctets + sizeof entete, reste, cle))
    std::memcpy(&aReponse.CleSession, cle.data(), cle.size());
  EffacerMemoire(cle.data(), cle.size());
  return true;
}

QByteArray DemandeLogin(uint32_t aIdentProfilServeur, TypeStatutConnection aStatut) {
  TypeDemandeLogin demande;
  demande.IdentProfilServeur = aIdentProfilServeur;
  demande.Statut = aStatut;
  return Octets(demande);
}

bool LireReponseLogin(const uint8_t* aOctets, uint32_t aTaille, TypeStatutConnection& aStatut,
                      TypeResultatReponseLogin& aResultat) {
  TypeReponseLogin reponse;
  if (aTaille != sizeof reponse) return false;
  std::memcpy(&reponse, aOctets, sizeof reponse);
  // Both bytes are cast as received, with no range check, so code that switches on them needs a
  // default case.
  aStatut = static_cast<TypeStatutConnection>(reponse.Statut);
  aResultat = static_cast<TypeResultatReponseLogin>(reponse.Resultat);
  return true;
}

bool LireModeExclusifModifie(const uint8_t* aOctets, uint32_t aTaille, TypeModeExclusifModifie& aModification) {
  if (aTaille != sizeof aModification) return false;
  std::memcpy(&aModification, aOctets, sizeof aModification);
  return true;
}

bool LireVerrouModeExclusifModifie(const uint8_t* aOctets, uint32_t aTaille,
                                   TypeVerrouModeExclusifModifie& aModification) {
  if (aTaille != sizeof aModification) return false;
  std::memcpy(&aModification, aOctets, sizeof aModification);
  return true;
}

// Server side ------------------------------------------------------------------------------

bool LireDemandeIdentification(const uint8_t* aOctets, uint32_t aTaille, TChiffreurClientServeur& aCleIdentification,
                               uint8_t& aModeLogin, TypeChallenge& aChallenge) {
  // aTaille - 1 is unsigned and would wrap to 4,294,967,295 for an empty request.
  if (aTaille < 1) return false;
  // Deciphered into a local so that both outputs keep their values on failure. Distinctness is not
  // checked here; BlocAuthentificationValide does that.
  TypeChallenge challenge{};
  if (!DechiffrerExactement(aCleIdentification, aOctets + 1, aTaille - 1, challenge)) return false;
  aModeLogin = aOctets[0];
  aChallenge = challenge;
  return true;
}

QByteArray ReponseIdentification(uint8_t aResultat, uint8_t aGenreUtilisateur, uint32_t aIdentUtilisateur,
                                 const TypeLoginCrypte& aLogin, uint32_t aIdentEtendu,
                                 const std::array<uint8_t, 16>& aReponse,
                                 TChiffreurClientServeur& aCleAuthentification) {
  TypeEnteteReponseIdentification entete;
  // Zeroing first keeps leftover stack bytes out of the unread fields, which are sent too.
  std::memset(&entete, 0, sizeof entete);
  entete.GenreUtilisateur = aGenreUtilisateur;
  entete.IdentUtilisateur = aIdentUtilisateur;
  entete.Login = aLogin;
  entete.IdentEtendu = aIdentEtendu;
  entete.Resultat = aResultat;
  // The ciphered part follows a refusal as well, though the client then leaves it unread.
  return Octets(entete) + aCleAuthentification.Chiffrer(Octets(aReponse));
}

bool LireDemandeAuthentification(const uint8_t* aOctets, uint32_t aTaille,
                                 TChiffreurClientServeur& aCleAuthentification, TypeBlocAuthentification& aBloc,
                                 TypeMasqueAuthentification& aMasque) {
  std::array<uint8_t, 48> clair{};
  if (!DechiffrerExactement(aCleAuthentification, aOctets, aTaille, clair)) return false;
  std::memcpy(aBloc.data(), clair.data(), aBloc.size());
  std::memcpy(aMasque.data(), clair.data() + aBloc.size(), aMasque.size());
  EffacerMemoire(clair.data(), clair.size());
  return true;
}

QByteArray ReponseAuthentification(uint8_t aResultat, uint8_t aGenreUtilisateur, uint32_t aIdentUtilisateur,
                                   uint32_t aIdentEtendu, const QString& aCleSession, bool aCleClaire,
                                   TChiffreurClientServeur& aCleAuthentification) {
  TypeEnteteReponseAuthentification entete;
  std::memset(&entete, 0, sizeof entete);
  const TEffaceurMemoire effaceurEntete(&entete, sizeof entete);
  entete.Resultat = aResultat;
  entete.GenreUtilisateur = aGenreUtilisateur;
  entete.IdentUtilisateur = aIdentUtilisateur;
  entete.IdentEtendu = aIdentEtendu;
  TypeChaineCourte60 cle = TypeChaineCourte60::De(aCleSession);
  const TEffaceurMemoire effaceurCle(&cle, sizeof cle);
  if (aCleClaire) entete.CleSessionClaire = cle;
  QByteArray clair = Octets(cle);
  const QByteArray chiffre = aCleAuthentification.Chiffrer(clair);
  EffacerMemoire(clair.data(), static_cast<size_t>(clair.size()));
  // Known only once the key is enciphered; LireReponseAuthentification drops the key unless this
  // equals the byte count after the header.
  entete.TailleChiffre = static_cast<uint32_t>(chiffre.size());
  return Octets(entete) + chiffre;
}

bool LireDemandeLogin(const uint8_t* aOctets, uint32_t aTaille, uint32_t& aIdentProfilServeur,
                      TypeStatutConnection& aStatut) {
  TypeDemandeLogin demande;
  if (aTaille != sizeof demande) return false;
  std::memcpy(&demande, aOctets, sizeof demande);
  aIdentProfilServeur = demande.IdentProfilServeur;
  // Keeps the low byte only: 0x00000102 is read as status 2.
  aStatut = static_cast<TypeStatutConnection>(static_cast<uint32_t>(demande.Statut) & 0xFF);
  return true;
}

QByteArray ReponseLogin(TypeStatutConnection aStatut, TypeResultatReponseLogin aResultat) {
  const TypeReponseLogin reponse{aStatut, aResultat};
  return Octets(reponse);
}

QByteArray ModeExclusifModifie(uint8_t aGenreProc, bool aModeExclusif, bool aValider, uint8_t aAction,
                               int32_t aIdentDemandeur) {
  // The five assignments cover all 8 bytes, so no prior zeroing is needed; a new field would have
  // to be set here too.
  TypeModeExclusifModifie modification;
  modification.GenreProc = aGenreProc;
  modification.ModeExclusif = aModeExclusif ? 1 : 0;
  modification.Valider = aValider ? 1 : 0;
  modification.Action = aAction;
  modification.IdentDemandeur = aIdentDemandeur;
  return Octets(modification);
}

QByteArray VerrouModeExclusifModifie(uint8_t aGenreProc, bool aVerrou) {
  const TypeVerrouModeExclusifModifie modification{aGenreProc, static_cast<uint8_t>(aVerrou ? 1 : 0)};
  return Octets(modification);
}

}  // namespace ChargesConnexion

// Sequence ---------------------------------------------------------------------------------

const TypeChallenge& TSuiviNegociation::NouveauChallenge() {
  // Allowed from any step, and abandons the exchange under way. The returned reference is to the
  // member, so its content changes at the next call or reset.
  FChallenge = ChargesConnexion::TirerChallenge();
  FEtape = TEtape::IdentificationDemandee;
  return FChallenge;
}

bool TSuiviNegociation::AccepterReponseIdentification() {
  if (FEtape != TEtape::IdentificationDemandee) return false;
  FEtape = TEtape::AuthentificationPossible;
  return true;
}

bool TSuiviNegociation::DemanderAuthentification() {
  if (FEtape != TEtape::AuthentificationPossible) return false;
  FEtape = TEtape::AuthentificationDemandee;
  return true;
}

bool TSuiviNegociation::AccepterReponseAuthentification() {
  if (FEtape != TEtape::AuthentificationDemandee) return false;
  // Wipes the challenge, so anything that still needs it must use it before this call.
  Reinitialiser();
  return true;
}

void TSuiviNegociation::Reinitialiser() {
  EffacerMemoire(FChallenge.data(), FChallenge.size());
  // In this step the three checks above return false until NouveauChallenge is called.
  FEtape = TEtape::Aucune;
}
