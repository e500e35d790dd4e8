#pragma once
// A server endpoint that decides logins itself, for the test peers and the tests: this
// system's own server never does (it passes the handshake to the data server through its
// link). The accounts are those ComptesLogin lists: the identification request is read under
// each account's login key until one deciphers, the authentication block is checked against
// the answer bytes sent, and only an authenticated connection may log in, to the server's own
// profile. Every identification and authentication is scored in the black list, after the
// answer (a client that gets black-listed still learns why it was refused).
//
// Ownership: as TKrServeur (not reference counted; its owner frees it). Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "communication/endpoints/KrServeur.h"

// An account the server checks logins against.
struct TCompteLogin {
  TypeLoginCrypte Login = TypeLoginCrypte::De(QString());
  TypeMotDePasseCrypte MotDePasse = TypeMotDePasseCrypte::De(QString());
  TypeLoginCrypte LoginEtendu = TypeLoginCrypte::De(QString());
  TypeMotDePasseCrypte MotDePasseEtendu = TypeMotDePasseCrypte::De(QString());
  uint8_t GenreUtilisateur = 0;
  uint32_t IdentUtilisateur = 0;
  uint32_t IdentEtendu = 0;
};

class TKrServeurComptes : public TKrServeur {
 public:
  // The accounts; empty: every login is refused.
  std::function<std::vector<TCompteLogin>()> ComptesLogin;

 protected:
  void SuppressionInfosDistant(int32_t aIdent, int32_t aIdentServeur) override;
  bool DemandeIdentification(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) override;
  bool DemandeAuthentification(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) override;
  bool DemandeLogin(int32_t aIdent, const uint8_t* aDonnees, uint32_t aTaille) override;
  bool AnnulerLogin(int32_t aIdent) override;

 private:
  // Where one connection is in its login.
  struct TNegociation {
    TCompteLogin Compte;
    TypeChallenge Challenge{};
    std::array<uint8_t, 16> Reponse{};
    bool Identifie = false;
    bool Authentifie = false;
  };
  void Scorer(const QString& aEvenement, const TypeClientIP& aClient, bool aEchec);

  std::map<int32_t, TNegociation> FNegociations;
};
