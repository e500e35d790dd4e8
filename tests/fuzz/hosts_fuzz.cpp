// Host-record conversion (every length, the older forms included) and the records' texts.
#include "FuzzCommun.h"
#include "foundation/kernel/KrExceptions.h"
#include "communication/transport/EnregistrementsReseau.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
  if (taille > 4096) return 0;
  const auto n = static_cast<uint32_t>(taille);
  try {
    const TypeEnvoiHostClient client = ConvertirHostClient(donnees, n);
    (void)(client.Host.VersString().size());
    const TypeEnvoiHostServeur serveur = ConvertirHostServeur(donnees, n);
    (void)(serveur.NomFichier.VersString().size() + serveur.Host.VersString().size() +
           serveur.IdentifiantBase.VersString().size());
    TypeMessageStr message;
    if (LireEnregistrement(donnees, n, message)) (void)message.Msg.VersString().size();
    TypeEnteteEnvoiOrdreReseau entete;
    if (LireEnregistrement(donnees, n, entete))
      (void)ChaineCourteVersString(
          reinterpret_cast<const uint8_t*>(&entete) + offsetof(TypeEnteteEnvoiOrdreReseau, NomClasse),
          TypeChaineCourte128::Capacite)
          .size();  // unaligned: no member call
  } catch (const Exception&) {
    // a text longer than its field: refused with the program's exception
  }
  return 0;
}
