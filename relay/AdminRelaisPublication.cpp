#include "relay/AdminRelaisPublication.h"

#include "foundation/net/Type_CommIp.h"
#include "relay/I_StockageParametresConnexionServeur.h"

namespace {
// The disconnection mode the connection page asks for.
constexpr uint8_t ModeDeconnexionClient = 2;
}  // namespace

TAdminRelaisPublication::TAdminRelaisPublication(const IPtr<IServeur>& serveur)
    : TObjetInterfacable(true), FServeur(serveur) {}

void TAdminRelaisPublication::Desactiver() {
  const bool actifAvant = FServeur->EstActif();
  FServeur->Desactiver(MDA_DeconnexionParAdministrateur, 0, false);
  // A deactivation refused by a subscriber leaves the relay in service: it was not stopped.
  if (!actifAvant || !FServeur->EstActif()) FArreteParAdministrateur = true;
}

void TAdminRelaisPublication::Activer() {
  // The flag is cleared however the start ends; the endpoint's own exceptions pass unchanged.
  try {
    (void)FServeur->Activer();
  } catch (...) {
    FArreteParAdministrateur = false;
    throw;
  }
  FArreteParAdministrateur = false;
  if (!FServeur->EstActif())
    throw EExceptionGestionPublication(LoadResString(AdminRelaisPublication_RS_ActivationImpossible));
}

bool TAdminRelaisPublication::EnregistrerParametres() {
  auto stockage = GetStockageParametresConnexionServeur();
  return stockage && stockage->Enregistrer(*FServeur);
}

void TAdminRelaisPublication::RestaurerPorts() { FServeur->RestaurerPortsServeur(); }

void TAdminRelaisPublication::DeconnecterClient(int32_t identConnexion) {
  FServeur->DeconnecterClient(identConnexion, ModeDeconnexionClient);
}

bool TAdminRelaisPublication::GetActivationUDP() { return FServeur->GetActivationUDP(); }
void TAdminRelaisPublication::SetActivationUDP(bool valeur) { FServeur->SetActivationUDP(valeur); }
QString TAdminRelaisPublication::GetPortUdp() { return FServeur->GetPortUdpLocal(); }
void TAdminRelaisPublication::SetPortUdp(const QString& port) { FServeur->SetPortUdpLocal(port); }
QString TAdminRelaisPublication::GetPortTcp() { return FServeur->GetPortTcpLocal(); }
void TAdminRelaisPublication::SetPortTcp(const QString& port) { FServeur->SetPortTcpLocal(port); }
