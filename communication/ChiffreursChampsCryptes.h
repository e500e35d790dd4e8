#pragma once
// The message ciphers keyed by enciphered login and password fields: the fields are read back
// as texts only to build the key text, and those texts are wiped at once.

#include <memory>

#include "objectmodel/ChampsCryptes.h"
#include "communication/Chiffreurs.h"

// The login key (identification challenge).
[[nodiscard]] std::unique_ptr<TChiffreurClientServeur> CreerChiffreurLogin(
    const TypeLoginCrypte& login, const TypeLoginCrypte& loginEtendu);
// The login-and-password key (authentication block, session key).
[[nodiscard]] std::unique_ptr<TChiffreurClientServeur> CreerChiffreurLoginMotDePasse(
    const TypeLoginCrypte& login, const TypeMotDePasseCrypte& motDePasse, const TypeLoginCrypte& loginEtendu,
    const TypeMotDePasseCrypte& motDePasseEtendu);
