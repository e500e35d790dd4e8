/*
 * Ciphers with the two factory functions, which take login and password fields, and reads the
 * result back with ciphers built from plain upper-case texts, so both ways must reach the same
 * key.
 */
#include "communication/ChiffreursChampsCryptes.h"

#include <gtest/gtest.h>

namespace {

TEST(ChiffreursChampsCryptes, ClesDesChamps) {
  // Keyed by the normalised texts the fields hold, whatever their prefixes.
  const QByteArray bloc =
      CreerChiffreurLoginMotDePasse(TypeLoginCrypte::De(" dupont"), TypeMotDePasseCrypte::De("secret"),
                                    TypeLoginCrypte::De("poste-1"), TypeMotDePasseCrypte::De("x"))
          ->Chiffrer(QByteArray("bloc d'authentification"));
  TChiffreurClientServeur attendu("DUPONT", "SECRET", "POSTE-1", "X");
  EXPECT_EQ(attendu.Dechiffrer(bloc), QByteArray("bloc d'authentification"));

  const QByteArray defi = CreerChiffreurLogin(TypeLoginCrypte::De("dupont"), TypeLoginCrypte::De("poste-1"))
                              ->Chiffrer(QByteArray("défi"));
  EXPECT_EQ(TChiffreurClientServeur("DUPONT", "POSTE-1").Dechiffrer(defi), QByteArray("défi"));
  QByteArray lu;
  // The block is intact, so only the changed second login makes the attempt fail, reported as
  // false.
  EXPECT_FALSE(TChiffreurClientServeur("DUPONT", "POSTE-2").TryDechiffrer(defi, lu));
}

}  // namespace
