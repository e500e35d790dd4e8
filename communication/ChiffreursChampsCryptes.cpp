/*
 * Each enciphered field is read into a named local, handed to the cipher's constructor and passed
 * to EffacerTexte before the cipher is returned to its new owner.
 */
#include "communication/ChiffreursChampsCryptes.h"

#include "foundation/crypto/EffacementMemoire.h"

std::unique_ptr<TChiffreurClientServeur> CreerChiffreurLogin(const TypeLoginCrypte& login,
                                                             const TypeLoginCrypte& loginEtendu) {
  QString l = login.LireValeur(), le = loginEtendu.LireValeur();
  auto chiffreur = std::make_unique<TChiffreurClientServeur>(l, le);
  EffacerTexte(l);
  EffacerTexte(le);
  return chiffreur;
}

std::unique_ptr<TChiffreurClientServeur> CreerChiffreurLoginMotDePasse(
    const TypeLoginCrypte& login, const TypeMotDePasseCrypte& motDePasse, const TypeLoginCrypte& loginEtendu,
    const TypeMotDePasseCrypte& motDePasseEtendu) {
  QString l = login.LireValeur(), m = motDePasse.LireValeur(), le = loginEtendu.LireValeur(),
          me = motDePasseEtendu.LireValeur();
  // All four arguments are QString, so the compiler would not notice a swapped pair.
  auto chiffreur = std::make_unique<TChiffreurClientServeur>(l, m, le, me);
  // The list holds pointers because a list of QString would hold copies, leaving these locals
  // untouched.
  for (QString* t : {&l, &m, &le, &me}) EffacerTexte(*t);
  return chiffreur;
}
