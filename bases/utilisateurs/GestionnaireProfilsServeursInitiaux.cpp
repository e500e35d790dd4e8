/*
 * Finds or creates the single profile and passes its number, even 0, to the profile table.
 */
#include "bases/utilisateurs/GestionnaireProfilsServeursInitiaux.h"

void TGestionnaireProfilsServeursInitiauxMonoProfil::CreerArticlesInitiaux(bool rechargement) {
  FBaseXi->XiProfilServeur->SetNumeroMonoProfil(
      ChercherOuCreerProfil(rechargement, QStringLiteral("MonoProfil"), QStringLiteral("49500")));
}
