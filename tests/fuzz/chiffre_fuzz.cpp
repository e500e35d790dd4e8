// The protocol's message cipher under the session key of the seeds.
//
// Input: byte 0 (bit 0: alter one byte of the block; bits 1-3: which bit), bytes 1-2 (which
// byte of the block, modulo its length), then the clear data.
//   - the whole input read as a cipher block: its sizes, then its deciphering (a wrong key or
//     altered data is refused, never read);
//   - the clear data ciphered, then deciphered: it must give the clear data back (the path past
//     the checksum); altered, the block must be refused (a false result, or the cipher's
//     exception for a header that no longer agrees with the length), never accepted.
#include <cstdio>
#include <cstdlib>

#include "FuzzCommun.h"
#include "communication/frames/Chiffreurs.h"

namespace {

[[noreturn]] void Echec(const char* raison) {
  std::fprintf(stderr, "chiffre_fuzz: %s\n", raison);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
  static TChiffreurClientServeur* chiffreur = new TChiffreurClientServeur(QString::fromUtf8(CleSessionFuzz));
  const QByteArray bloc = OctetsFuzz(donnees, taille);
  try {
    (void)TChiffreurClientServeur::TailleApresDechiffrement(bloc);
  } catch (const Exception&) {
  }
  QByteArray clair;
  try {
    (void)chiffreur->TryDechiffrer(bloc, clair);
  } catch (const Exception&) {
  }

  if (taille < 3) return 0;
  const bool alterer = (donnees[0] & 1) != 0;
  const QByteArray donneesClaires = OctetsFuzz(donnees + 3, taille - 3);
  QByteArray chiffre = chiffreur->Chiffrer(donneesClaires);
  if (chiffre.size() != TChiffreurClientServeur::TailleApresChiffrement(donneesClaires.size()))
    Echec("a block of the wrong length");
  if (alterer) {
    const qsizetype position = (donnees[1] | (donnees[2] << 8)) % chiffre.size();
    chiffre[position] = static_cast<char>(chiffre[position] ^ (1 << ((donnees[0] >> 1) & 7)));
  }
  QByteArray relu;
  try {
    const bool accepte = chiffreur->TryDechiffrer(chiffre, relu);
    if (!alterer && (!accepte || relu != donneesClaires)) Echec("a block does not give its clear data back");
    if (alterer && accepte) Echec("an altered block was accepted");
  } catch (const EExceptionChiffrement&) {
    if (!alterer) Echec("a block just ciphered was refused");
  }
  return 0;
}
