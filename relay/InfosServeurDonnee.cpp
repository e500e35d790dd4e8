/*
 * Stores the base file name, then fires the change event so subscribers read the new value.
 */
#include "relay/InfosServeurDonnee.h"

void TImplInfosServeurDonnee::SetNomFichier(const QString& nomFichier) {
  FNomFichier = nomFichier;
  if (FGestionnaire) FGestionnaire->Event<TInfosServeurDonneeChangeEvent>().Invoke(this, ISD_NomBaseChange);
}
