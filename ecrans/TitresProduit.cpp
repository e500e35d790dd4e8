/*
 * Fetches product titles and application names for display, asking for the information object at
 * each call and returning an empty string when there is none. The titles come from
 * IInformationApplicationVR and the names from IInformationApplication, so one pair may be
 * available without the other.
 */
#include "ecrans/TitresProduit.h"

#include "relay/I_InformationApplicationVR.h"

QString TitreProduitRelais(int nbNumeros) {
  const IPtr<IInformationApplicationVR> information = GetInformationApplicationVR();
  return information ? information->TitreProduitCourant(true, nbNumeros, false) : QString();
}

QString TitreProduitVersion(const TypeVersion& version, int nbNumeros) {
  const IPtr<IInformationApplicationVR> information = GetInformationApplicationVR();
  return information ? information->TitreProduit(version, false, nbNumeros, false) : QString();
}

QString NomAfficheApplication() {
  const IPtr<IInformationApplication> information = GetInformationApplication();
  return information ? information->GetNomAffichage() : QString();
}

QString ComposantApplication() {
  const IPtr<IInformationApplication> information = GetInformationApplication();
  return information ? information->GetComposant() : QString();
}
