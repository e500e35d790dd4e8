/*
 * Feeds the connected-users table from the server endpoint. One callback is subscribed to three
 * server events for the object's whole life. An event brings no rows: it only calls the listener's
 * Actualiser, and the rows are rebuilt when Remplir is called. With a null server nothing is
 * subscribed and Remplir leaves an empty table.
 */
#include "ecrans/ActionUtilisateursConnectes.h"

#include "communication/endpoints/PublisherServeur.h"
#include "communication/security/XiConnexions.h"

namespace {

constexpr TypeEvenementServeur KEvenements[] = {ES_OnChangementClientsPresents, ES_OnChangementClientsConnectes,
                                                ES_OnChangementModeExclusif};

}  // namespace

TActionUtilisateursConnectesServeur::TActionUtilisateursConnectesServeur(const IPtr<IServeur>& serveur,
                                                                         bool connectesSeulement)
    : TObjetInterfacable(true), FServeur(serveur), FConnectesSeulement(connectesSeulement) {
  Abonner(true);
}

// The callback refers to this object, so it has to be withdrawn before the object disappears.
TActionUtilisateursConnectesServeur::~TActionUtilisateursConnectesServeur() { Abonner(false); }

void TActionUtilisateursConnectesServeur::Abonner(bool abonner) {
  if (!FServeur) return;
  const auto rappel =
      TypeCallbackNotification::Methode(this, &TActionUtilisateursConnectesServeur::SurEvenementServeur);
  for (const TypeEvenementServeur e : KEvenements)
    FServeur->GetPublisherServeur().AbonnerOuDesabonner(abonner, TPublisherServeur::EvenementServeur(e), rappel);
}

void TActionUtilisateursConnectesServeur::SurEvenementServeur(TPublisher*, const QStringList&, void*) {
  if (FActualisable) FActualisable->Actualiser();
}

void TActionUtilisateursConnectesServeur::Remplir(TAffichageListeUtilisateurConnecte& table) {
  // Emptied before the server test, so old rows never outlive a missing server.
  table.Vider();
  if (!FServeur) return;
  if (TXiClientConnecte* connectes = FServeur->GetClientsConnectes())
    for (auto it = connectes->Iterateur(); it.Suivant();) table.Ajouter(LigneDepuisClient(it.Courant(), false));
  // Clients that are merely present are added with the presence flag, which gives them "-" as base
  // and identity.
  if (!FConnectesSeulement)
    if (TXiClientPresent* presents = FServeur->GetClientsPresents())
      for (auto it = presents->Iterateur(); it.Suivant();) table.Ajouter(LigneDepuisClient(it.Courant(), true));
  table.ServeurEnModeExclusif = FServeur->GetModeExclusif();
}

bool TActionUtilisateursConnectesServeur::Deconnecter(uint32_t ident, uint8_t mode) {
  if (!FServeur) return false;
  // True means that a server was there to take the call.
  FServeur->DeconnecterClient(static_cast<int32_t>(ident), mode);
  return true;
}
