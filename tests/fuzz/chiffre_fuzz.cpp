// The cipher block reader: the sizes of a block, then its deciphering under the session key
// of the seeds (a wrong key or altered data is refused, never read).
#include "FuzzCommun.h"
#include "communication/Chiffreurs.h"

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
  return 0;
}
