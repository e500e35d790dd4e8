#pragma once
// The server endpoint's connection parameters in the settings file, section
// "ParametresConnexionServeur" (version 1) under the root:
//
//   <ParametresConnexionServeur VERSION="1">
//     <DeconnexionClientsTcpMorts>true|false</DeconnexionClientsTcpMorts>
//     <ActivationUDP>true|false</ActivationUDP>
//     <PortUDP>port</PortUDP>
//     <PortTCP>port</PortTCP>
//     <ClientsAContacter>                      (only when there is a client to contact)
//       <ClientAContacter><NomMachine>…</NomMachine><Port>…</Port><Nom>…</Nom></ClientAContacter>
//     </ClientsAContacter>
//   </ParametresConnexionServeur>
//
// Loading reads the settings file only (never an older version's copy); a missing section,
// element or empty text leaves the endpoint's value as it is. Dead clients are disconnected
// only for exactly "true"; UDP is deactivated only for exactly "false". A client lacking one
// of its three elements is skipped; the texts are cut to 60, 32 and 48 characters.
// XML errors are raised to the caller.
//
// Frees itself when its last reference goes; holds a reference to the settings file.

#include "foundation/kernel/ObjetInterfacable.h"
#include "foundation/settings/I_PersistanceParametresApplicatif.h"
#include "relay/I_StockageParametresConnexionServeur.h"

class TStockageParametresConnexionServeur : public TObjetInterfacable,
                                            public virtual IStockageParametresConnexionServeur {
 public:
  static constexpr int VersionSection = 1;

  explicit TStockageParametresConnexionServeur(const IPtr<IPersistanceParametresApplicatif>& persistance);
  KR_INTERFACES(TObjetInterfacable, IStockageParametresConnexionServeur)

  void Charger(IParametresConnexionServeur& serveur) override;
  bool Enregistrer(IParametresConnexionServeur& serveur) override;

 private:
  IPtr<IPersistanceParametresApplicatif> FPersistance;
};
