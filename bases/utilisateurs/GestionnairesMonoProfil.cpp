/*
 * Builds the managers that supply a single-profile user base with its initial articles and hands
 * them to the persistent base, which declares them when CreerNetTables next runs.
 */
#include "bases/utilisateurs/GestionnairesMonoProfil.h"

#include "bases/utilisateurs/GestionnaireAffectationsUtilisateursInitiaux.h"
#include "bases/utilisateurs/GestionnaireProfilsServeursInitiaux.h"
#include "bases/utilisateurs/GestionnaireUtilisateursInitiaux.h"

void InstallerGestionnairesMonoProfil(TBaseXiUtilisateurs& baseXi, TNetBaseUtilisateurs& netBase) {
  // CreerNetTables pairs managers with tables by position, so the empty third argument must stay
  // to keep the assignments in fourth place.
  netBase.DefinirGestionnairesArticlesInitiaux(
      IPtr<IGestionnaireArticlesInitiaux>(::Creer<TGestionnaireProfilsServeursInitiauxMonoProfil>(&baseXi, &netBase)),
      IPtr<IGestionnaireArticlesInitiaux>(::Creer<TGestionnaireUtilisateursInitiaux>(&baseXi, &netBase)), {},
      IPtr<IGestionnaireArticlesInitiaux>(
          ::Creer<TGestionnaireAffectationsUtilisateursInitiauxMonoProfil>(&baseXi, &netBase)));
}
