/*
 * Publishes the relay's user base services in the extension dictionary and withdraws them, with
 * PreparerBase adding the relay's own settings to a base under preparation.
 */
#include "relay/GestionBaseUtilisateursRelais.h"

#include "bases/utilisateurs/GestionnairesMonoProfil.h"
#include "bases/utilisateurs/RecuperationBaseUtilisateurs.h"
#include "foundation/kernel/DictionnaireExtensions.h"

void TInstanciateurBaseUTIRelais::PreparerBase(bool temporaire, TBaseXiUtilisateurs& baseXi,
                                               TNetBaseUtilisateurs& netBase) {
  // The inherited preparation comes first, so the relay's settings are applied over its result.
  TInstanciateurBaseUTIClient::PreparerBase(temporaire, baseXi, netBase);
  baseXi.XiProfilServeur->SetCopierMonoProfil(true);
  netBase.AffecterVersion(FNomApplication, FSousNumero);
  InstallerGestionnairesMonoProfil(baseXi, netBase);
}

void EnregistrerBaseUtilisateursRelais(const QString& nomApplication) {
  // Sub-number 0 makes the base's version 3.0.1.0.
  const IPtr<TInstanciateurBaseUTI> instanciateur(Creer<TInstanciateurBaseUTIRelais>(nomApplication, 2, 0));
  const IPtr<IGestionNetBaseUtilisateurs> gestion(Creer<TGestionBaseUtilisateurs>(instanciateur, QString()));
  // One object answers for both interfaces, and it can already be looked up while CreerBase runs.
  TSingletonDictionnaireExtensions::AjouterExtension({IGestionBaseUtilisateurs::IID, IGestionNetBaseUtilisateurs::IID},
                                                     gestion);
  gestion->CreerBase();
  TSingletonDictionnaireExtensions::AjouterExtension(
      IRecuperationBaseUtilisateurs::IID,
      IPtr<IRecuperationBaseUtilisateurs>(Creer<TRecuperationBaseUtilisateurs>()));
}

// The fetch service goes first, while the manager is still registered.
void RetirerBaseUtilisateursRelais() {
  TSingletonDictionnaireExtensions::SupprimerExtension(IRecuperationBaseUtilisateurs::IID);
  TSingletonDictionnaireExtensions::SupprimerExtension(IGestionBaseUtilisateurs::IID);
  TSingletonDictionnaireExtensions::SupprimerExtension(IGestionNetBaseUtilisateurs::IID);
}
