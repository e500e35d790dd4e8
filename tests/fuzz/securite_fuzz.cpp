// The security settings text: read whole (a bad integer is refused with the program's
// exception), then applied to a black list and a presence limiter; the text the parameters
// write for themselves always reads back.
#include <cstdlib>

#include "FuzzCommun.h"
#include "communication/security/ParametreSecuriteClientServeur.h"
#include "foundation/kernel/KrExceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
  if (taille > 16384) return 0;
  const QString texte = QString::fromUtf8(OctetsFuzz(donnees, taille));
  TParametresSecuriteLus lus;
  try {
    lus = LireTexteParametresSecurite(texte);
  } catch (const EConvertError&) {
    return 0;  // refused before anything is stored
  }
  if (!lus.VersionReconnue && !lus.Elements.empty()) std::abort();

  TClassBlackListageClientServeur blackListe;
  TClassLimitationDemandeDePresence limitation;
  IPtr<TParametreSecuriteClientServeur> p(Creer<TParametreSecuriteClientServeur>(IPtr<IPersistanceParametresApplicatif>()));
  p->Initialiser(&blackListe, &limitation);
  p->SetParametres(texte);
  QString relu;
  p->GetParametres(relu);
  if (relu != texte) std::abort();
  QString statistiques;
  p->GetStatistiques(statistiques);
  (void)blackListe.EstUneIPClientAutorise(QStringLiteral("192.168.1.20"));
  (void)blackListe.EstUneIPServeurHttpAutorise(QStringLiteral("10.0.0.1"));

  // Its own text reads back with the same level and options.
  const TParametresSecuriteLus propre = LireTexteParametresSecurite(p->EcrireParametres());
  if (!propre.VersionReconnue || propre.Elements.size() != 3 || propre.Elements[0].Valeur != p->NiveauSecurite)
    std::abort();
  return 0;
}
