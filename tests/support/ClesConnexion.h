#pragma once
// The logins and passwords of one test user, and the identification and authentication keys
// both sides of a connection build from them.

#include "communication/frames/Chiffreurs.h"
#include "objectmodel/values/ChampsCryptes.h"

struct TClesConnexion {
  TypeLoginCrypte Login = TypeLoginCrypte::De(QStringLiteral("DUPONT"));
  TypeLoginCrypte LoginEtendu = TypeLoginCrypte::De(QStringLiteral("ECOLE"));
  TypeMotDePasseCrypte MotDePasse = TypeMotDePasseCrypte::De(QStringLiteral("SECRET"));
  TypeMotDePasseCrypte MotDePasseEtendu = TypeMotDePasseCrypte::De(QStringLiteral("AUTRE"));
  TChiffreurClientServeur Identification{Login, LoginEtendu};
  TChiffreurClientServeur Authentification{Login, MotDePasse, LoginEtendu, MotDePasseEtendu};
  // The authentication key of the same user with a wrong password.
  TChiffreurClientServeur AutreAuthentification{Login, TypeMotDePasseCrypte::De(QStringLiteral("FAUX")), LoginEtendu,
                                                MotDePasseEtendu};
};
