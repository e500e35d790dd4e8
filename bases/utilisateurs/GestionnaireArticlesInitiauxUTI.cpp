/*
 * Looks a server profile up by name in the local table and turns to the data server's profile
 * service when it is absent.
 */
#include "bases/utilisateurs/GestionnaireArticlesInitiauxUTI.h"

#include "bases/utilisateurs/I_ServiceUTIProfilServeur.h"

uint32_t TGestionnaireArticlesInitiauxUTI::ChercherOuCreerProfil(bool rechargement, const QString& nom,
                                                                  const QString& port) {
  TypeProfilServeur cle;
  cle.Nom = nom;
  const uint32_t numero = FBaseXi->XiProfilServeur->IndexNom()->ChercherNumero(cle);
  // A reload never creates, so an absent profile then gives 0.
  if (numero != 0 || rechargement) return numero;
  return CreerADistance<IServiceUTIProfilServeur>(
      [&](IServiceUTIProfilServeur& service, uint32_t& n) { service.CreerProfilServeur(nom, port, n); });
}
