// Every reader of the connection payloads (identification, authentication, login, exclusive
// mode) over arbitrary bytes, on both sides, under the keys of one user. The ciphered parts are
// reached past the cipher: a selector byte can have the fuzzed inner bytes ciphered under the
// right key first, with the plain fields fuzzed around them.
//
// What is read must never crash, and what is accepted must read back the same when written
// again with the writers of the other side.
//
// Input: one selector byte, then the bytes (see the switch).
#include <cstdlib>
#include <cstring>

#include "FuzzCommun.h"
#include "communication/security/ChargesConnexion.h"
#include "support/ClesConnexion.h"

namespace {

[[noreturn]] void Echec(const char* raison) {
  std::fprintf(stderr, "connexion_fuzz: %s\n", raison);
  std::abort();
}

const uint8_t* U(const QByteArray& a) { return reinterpret_cast<const uint8_t*>(a.constData()); }
uint32_t T(const QByteArray& a) { return static_cast<uint32_t>(a.size()); }

template <size_t N>
std::array<uint8_t, N> Premiers(const QByteArray& a) {
  std::array<uint8_t, N> r{};
  std::memcpy(r.data(), a.constData(), std::min<size_t>(N, static_cast<size_t>(a.size())));
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
  if (taille < 1) return 0;
  static TClesConnexion cles;
  using namespace ChargesConnexion;
  const QByteArray octets = OctetsFuzz(donnees + 1, taille - 1);
  switch (donnees[0] % 10) {
    case 0: {  // identification answer as received
      TReponseIdentification r;
      if (LireReponseIdentification(U(octets), T(octets), cles.Authentification, r) &&
          r.Resultat != ResultatIdentificationAcceptee && r.Resultat != ResultatIdentificationRefusee)
        Echec("an identification answer with another result was read");
      break;
    }
    case 1: {  // identification answer: fuzzed header, fuzzed answer bytes ciphered under the key
      if (octets.size() < 82) return 0;
      QByteArray charge = octets.left(82);
      charge += cles.Authentification.Chiffrer(octets.mid(82));
      TReponseIdentification r;
      if (!LireReponseIdentification(U(charge), T(charge), cles.Authentification, r)) return 0;
      if (r.Resultat == ResultatIdentificationAcceptee && octets.size() - 82 == 16 &&
          r.Reponse != Premiers<16>(octets.mid(82)))
        Echec("the answer bytes do not decipher back");
      break;
    }
    case 2: {  // authentication answer as received
      TReponseAuthentification r;
      if (LireReponseAuthentification(U(octets), T(octets), cles.Authentification, r))
        (void)r.TexteCleSession();
      break;
    }
    case 3: {  // authentication answer: fuzzed header, fuzzed key bytes ciphered under the key
      if (octets.size() < 172) return 0;
      const QByteArray chiffre = cles.Authentification.Chiffrer(octets.mid(172));
      QByteArray charge = octets.left(168);
      const uint32_t longueur = T(chiffre);
      charge.append(reinterpret_cast<const char*>(&longueur), 4);
      charge += chiffre;
      TReponseAuthentification r;
      if (!LireReponseAuthentification(U(charge), T(charge), cles.Authentification, r)) return 0;
      const QString cle = r.TexteCleSession();
      if (r.Resultat == ResultatAuthentificationAcceptee && octets.size() - 172 == 122 &&
          std::memcmp(&r.CleSession, octets.constData() + 172, 122) != 0)
        Echec("the session key does not decipher back");
      // A key read is written again whole.
      const QByteArray ecrite =
          ReponseAuthentification(r.Resultat, r.GenreUtilisateur, r.IdentUtilisateur, r.IdentEtendu, cle, false,
                                  cles.Authentification);
      TReponseAuthentification relue;
      if (!LireReponseAuthentification(U(ecrite), T(ecrite), cles.Authentification, relue) ||
          relue.Resultat != r.Resultat ||
          (r.Resultat == ResultatAuthentificationAcceptee && relue.TexteCleSession() != cle.left(60)))
        Echec("an authentication answer does not read back");
      break;
    }
    case 4: {  // identification request, as received and with its challenge ciphered under the key
      uint8_t mode = 0;
      TypeChallenge challenge{};
      (void)LireDemandeIdentification(U(octets), T(octets), cles.Identification, mode, challenge);
      if (octets.isEmpty()) return 0;
      const QByteArray charge = octets.left(1) + cles.Identification.Chiffrer(octets.mid(1));
      const bool lu = LireDemandeIdentification(U(charge), T(charge), cles.Identification, mode, challenge);
      if (lu != (octets.size() == 17)) Echec("a challenge of 16 bytes only is read");
      if (lu && challenge != Premiers<16>(octets.mid(1))) Echec("the challenge does not decipher back");
      break;
    }
    case 5: {  // authentication request, as received and ciphered under the key
      TypeBlocAuthentification bloc{};
      TypeMasqueAuthentification masque{};
      (void)LireDemandeAuthentification(U(octets), T(octets), cles.Authentification, bloc, masque);
      const QByteArray charge = cles.Authentification.Chiffrer(octets);
      const bool lu = LireDemandeAuthentification(U(charge), T(charge), cles.Authentification, bloc, masque);
      if (lu != (octets.size() == 48)) Echec("a block of 48 bytes only is read");
      if (lu) {
        const TypeChallenge challenge = Premiers<16>(octets.mid(48 - 16));
        (void)BlocAuthentificationValide(bloc, challenge, Premiers<16>(octets));
      }
      break;
    }
    case 6: {  // login request and answer
      uint32_t profil = 0;
      TypeStatutConnection statut = NonAutorise;
      if (LireDemandeLogin(U(octets), T(octets), profil, statut) &&
          DemandeLogin(profil, statut).left(5) != octets.left(5))
        Echec("a login request does not read back");
      TypeResultatReponseLogin resultat = LoginOk;
      if (LireReponseLogin(U(octets), T(octets), statut, resultat) && ReponseLogin(statut, resultat) != octets)
        Echec("a login answer does not read back");
      break;
    }
    case 7: {  // exclusive-mode notices
      TypeModeExclusifModifie mode{};
      if (LireModeExclusifModifie(U(octets), T(octets), mode) && octets.size() != 8)
        Echec("an exclusive-mode notice of a wrong length was read");
      TypeVerrouModeExclusifModifie verrou{};
      if (LireVerrouModeExclusifModifie(U(octets), T(octets), verrou) && octets.size() != 2)
        Echec("a lock notice of a wrong length was read");
      break;
    }
    case 8: {  // the sequence: whatever order the answers come in, each is accepted once at most
      TSuiviNegociation suivi;
      int identifications = 0, authentifications = 0;
      for (const char c : octets) {
        switch (static_cast<uint8_t>(c) % 4) {
          case 0: (void)suivi.NouveauChallenge(); identifications = authentifications = 0; break;
          case 1: identifications += suivi.AccepterReponseIdentification() ? 1 : 0; break;
          case 2: (void)suivi.DemanderAuthentification(); break;
          default: authentifications += suivi.AccepterReponseAuthentification() ? 1 : 0; break;
        }
        if (identifications > 1 || authentifications > 1 || authentifications > identifications)
          Echec("an answer was accepted twice or out of turn");
      }
      break;
    }
    default: {  // the block rule over a fuzzed challenge
      const TypeChallenge challenge = Premiers<16>(octets);
      const std::array<uint8_t, 16> reponse = Premiers<16>(octets.mid(16));
      if (ChallengeValide(challenge) &&
          !BlocAuthentificationValide(ConstruireBlocAuthentification(challenge, reponse), challenge, reponse))
        Echec("a block built on a valid challenge is refused");
      break;
    }
  }
  return 0;
}
