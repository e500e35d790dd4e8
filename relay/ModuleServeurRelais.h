#pragma once
// The relay's server module: it owns the server endpoint that listens for the remote clients,
// configures it (ports, kind, application name), owns its security parameters (registered as
// IAdminParametresSecuriteClientServeur while the module lives), keeps the data server's base
// file name and identifier to answer the remote clients' host requests, and republishes the
// endpoint's events as server events on the endpoint's publisher, where the screens listen.
//
// A socket error is journalled ("Base": its kind and the peer's address). A remote peer can
// provoke errors at will, so the error box waits alone: while the box asked for last still
// waits for its turn (no box has been shown modally since), the next errors are only
// journalled; as a service no box is asked for at all.
//
// Ownership: owns the endpoint and the security parameters; the settings file is shared.
// Main thread only.

#include <netinet/in.h>

#include <QString>
#include <cstdint>

#include "communication/endpoints/KrRelais.h"
#include "foundation/settings/I_PersistanceParametresApplicatif.h"
#include "relay/I_InfosServeurDonnee.h"

class TParametreSecuriteClientServeur;
class TSocketTcp;

// The relay's server endpoint as the module creates it.
using TServeurModuleRelais = TKrServeurRelais;

// The local address the relay's sockets are bound to, from the environment variable
// VELIMAR_ADRESSE_ECOUTE; empty: every interface.
[[nodiscard]] QString AdresseEcouteRelais();

class TModuleServeurRelais {
 public:
  // The time an error box stays before closing itself (milliseconds).
  static constexpr uint32_t DelaiBoiteErreur = 5000;

  // Builds the endpoint and registers its security parameters over the settings file.
  explicit TModuleServeurRelais(const IPtr<IPersistanceParametresApplicatif>& parametres);
  virtual ~TModuleServeurRelais();
  TModuleServeurRelais(const TModuleServeurRelais&) = delete;
  TModuleServeurRelais& operator=(const TModuleServeurRelais&) = delete;

  [[nodiscard]] TServeurModuleRelais* Serveur() const { return FServeur; }
  [[nodiscard]] TParametreSecuriteClientServeur* Securite() const { return FSecurite.get(); }

  // The name, the default and current listening ports; with `charger`, the stored connection
  // parameters then override them.
  void DefinirServeur(const QString& nom, const QString& portUdp, const QString& portTcp, bool charger);
  // Whether the stored connection parameters were loaded: only then may they be saved.
  [[nodiscard]] bool ParametresCharges() const { return FParametresCharges; }
  // Keeps the data server's base file name and identifier on ISD_NomBaseChange.
  void SurInfosServeurDonneeChange(IInfosServeurDonnee* infos, TypeEventInfosServeurDonnee evenement);
  [[nodiscard]] const QString& NomFichierBase() const { return FNomFichierBase; }
  [[nodiscard]] const QString& IdentifiantBase() const { return FIdentifiantBase; }

  // The endpoint's events.
  bool ServeurDesactivationQuery(TKrClientServeur* sender);
  void ServeurSurChangementActivationTcp(TKrClientServeur* sender);
  void FServeurSurChangementModeExclusif();
  void FServeurSurChangementVerrouModeExclusif();
  void FServeurSurErreurSocketTcp(TCommunicationTcp* sender, TSocketTcp* socket, TErrorEvent evenement,
                                  int32_t& code);
  void ServeurSurChangementClientsPresents();
  void ServeurSurChangementClientsConnectes();
  void FServeurSurChangementClientsAContacter();
  void ServeurRemplirHost(TCommunicationIp* sender, int32_t identConnexion, TypeEnvoiHostServeur& host);
  bool ServeurSurDemandeCreationClientPresent(const sockaddr_in& adresse);

 protected:
  // Whether the program runs as a service (no box is then asked for).
  [[nodiscard]] virtual bool EnModeService() const;

 private:
  void BrancherEvenements();
  void DebrancherEvenements();

  IPtr<IPersistanceParametresApplicatif> FParametres;
  TServeurModuleRelais* FServeur = nullptr;  // owned (freed with Free)
  IPtr<TParametreSecuriteClientServeur> FSecurite;
  QString FNomFichierBase;
  QString FIdentifiantBase;
  bool FParametresCharges = false;
  // An error box was asked for and waits for its turn; with the modal-box count then.
  bool FBoiteErreurEnAttente = false;
  uint64_t FMessagesModauxALaDemande = 0;
};
