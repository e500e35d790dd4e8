/*
 * Connects the screens to the code that calls them through a factory, a default routine and global
 * function pointers. It must run before those are used; the factory is handed over by unique_ptr,
 * so its receiver owns it.
 */
#include "ecrans/Registration.h"

#include <memory>

#include "bases/administration/DemandeConnexion.h"
#include "bases/administration/VerificationMDP.h"
#include "ecrans/DlgVerificationMDP.h"
#include "ecrans/FabriqueFenetresEcrans.h"
#include "ecrans/MajLogiciel.h"
#include "ecrans/PasswordDlgSkinee.h"
#include "relay/ParametresClient.h"
#include "relay/PersonnalisationRelais.h"

void EnregistrerEcrans() {
  DefinirFabriqueFenetresRelais(std::make_unique<TFabriqueFenetresEcrans>());
  DefinirMajAutoParDefaut(&TMajLogicielSW::MAJAuto);
  CrochetChargerParametresClient = &ChargerParametresClient;
  CrochetSauverParametresClient = &SauverParametresClient;
  CrochetDemanderConnexion = &DemanderConnexionEcran;
  CrochetDemanderVerificationMDP = &DemanderVerificationMDPEcran;
  CrochetEtatVerificationMDP = &EtatVerificationMDPEcran;
}
