#pragma once
// The relay's two network modules as its application object drives them: the server module
// facing the remote clients and the client module logged in to the data server, with their
// endpoints linked to each other.
//
// For now these keep what they are given and record what they are asked (in AppelsModulesRelais())
// without opening sockets; the network endpoints take their place behind the same operations.

#include <QString>
#include <QStringList>

#include "bases/utilisateurs/I_GestionBaseUtilisateurs.h"
#include "communication/I_AdminParametresSecuriteClientServeur.h"
#include "communication/I_CommuniquantReseau.h"
#include "communication/I_Serveur.h"
#include "foundation/kernel/MulticastEvent.h"
#include "foundation/settings/I_PersistanceParametresApplicatif.h"
#include "relay/I_InfosServeurDonnee.h"
#include "relay/I_ServicesRelais.h"

class TKrClientRelais;
class TParametreSecuriteClientServeur;

// What the modules were asked, oldest first.
[[nodiscard]] QStringList& AppelsModulesRelais();

// The relay's server endpoint.
class TKrServeurRelais : public TObjetInterfacable, public virtual IServeur {
 public:
  TKrServeurRelais() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IServeur, IParametresConnexionServeur)

  bool GetDeconnexionClientsTcpMorts() override { return FDeconnexionClientsTcpMorts; }
  void SetDeconnexionClientsTcpMorts(bool valeur) override { FDeconnexionClientsTcpMorts = valeur; }
  bool GetActivationUDP() override { return FActivationUdp; }
  void SetActivationUDP(bool valeur) override { FActivationUdp = valeur; }
  QString GetPortUdpLocal() override { return FPortUdp; }
  void SetPortUdpLocal(const QString& port) override {
    if (FPortUdpInitial.isEmpty()) FPortUdpInitial = port;
    FPortUdp = port;
  }
  QString GetPortTcpLocal() override { return FPortTcp; }
  void SetPortTcpLocal(const QString& port) override {
    if (FPortTcpInitial.isEmpty()) FPortTcpInitial = port;
    FPortTcp = port;
  }
  TXiClientAContacter* GetClientsAContacter() override { return nullptr; }
  void AjouterClientAContacter(const TypeClientAContacter& client) override;
  void ModifierChargementBase(uint32_t identConnexion, uint8_t etat, const QString& nomBase) override;
  // No transport is ever opened here.
  bool EstActif() override { return false; }
  TypeRecensementConnexions CompterConnexionsProfil() override { return {}; }
  uint32_t GetIdentProfilServeur() override { return FIdentProfilServeur; }
  void SetIdentProfilServeur(uint32_t ident) override { FIdentProfilServeur = ident; }
  bool GetActivationTCP() override { return FActivationTcp; }
  void SetActivationTCP(bool valeur) override { FActivationTcp = valeur; }
  bool Activer() override;
  void Desactiver(uint8_t raison, uint8_t transports, bool force) override;
  void DeconnecterClient(int32_t identConnexion, uint8_t raison) override;
  bool UtilisateurConnecte(uint32_t identUtilisateur) override {
    (void)identUtilisateur;
    return false;
  }
  void RestaurerPortsServeur() override;

  // The relay client every order is forwarded to (not owned); null when unlinked.
  void SetClientLie(TKrClientRelais* client) { FClientLie = client; }
  [[nodiscard]] TKrClientRelais* ClientLie() const { return FClientLie; }

 private:
  bool FDeconnexionClientsTcpMorts = true;
  bool FActivationUdp = true;
  bool FActivationTcp = true;
  uint32_t FIdentProfilServeur = 0;
  QString FPortUdp, FPortTcp;
  QString FPortUdpInitial, FPortTcpInitial;
  TKrClientRelais* FClientLie = nullptr;
};

// The relay's client endpoint, logged in to the data server.
class TKrClientRelais {
 public:
  [[nodiscard]] const QString& AdresseServeur() const { return FAdresseServeur; }
  void SetAdresseServeur(const QString& adresse) { FAdresseServeur = adresse; }
  [[nodiscard]] const QString& PortTcpServeur() const { return FPortTcpServeur; }
  void SetPortTcpServeur(const QString& port) { FPortTcpServeur = port; }
  // Its communication interface; null until it has a transport.
  [[nodiscard]] IPtr<ICommuniquantReseau> Communiquant() const { return {}; }
  void SetServeurLie(TKrServeurRelais* serveur) { FServeurLie = serveur; }
  [[nodiscard]] TKrServeurRelais* ServeurLie() const { return FServeurLie; }

 private:
  QString FAdresseServeur;
  QString FPortTcpServeur;
  TKrServeurRelais* FServeurLie = nullptr;
};

class TModuleClientRelais {
 public:
  TModuleClientRelais();
  ~TModuleClientRelais();
  TModuleClientRelais(const TModuleClientRelais&) = delete;
  TModuleClientRelais& operator=(const TModuleClientRelais&) = delete;

  void DefinirGestionnaireEvenements(TMulticastEventsManager* evenements);
  // The data server is found on the UDP port and reached on the TCP port.
  void DefinirClient(const QString& produit, const QString& portUdp, const QString& portTcp);
  [[nodiscard]] TKrClientRelais& Client() { return FClient; }
  // The client side's management interface, as the windows and the state machine take it.
  [[nodiscard]] const IPtr<IInterface>& GestionClient() const { return FGestionClient; }

 private:
  TKrClientRelais FClient;
  TMulticastEventsManager* FEvenements = nullptr;
  IPtr<IInterface> FGestionClient;
};

// The relay's connection state machine: state 1 until told otherwise.
class TPersonnalisationRelaisVel : public TObjetInterfacable, public virtual IPersonnalisationRelais {
 public:
  TPersonnalisationRelaisVel() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IPersonnalisationRelais)

  int GetEtat() override { return FEtat; }
  void SetEtat(int etat) override;
  void SetFenetrePrincipale(IEcranPrincipalRelais* fenetre) override;
  void SetEcranClient(IEcranClient* ecran) override;
  void SetGestionClient(const IPtr<IInterface>& gestionClient) override;
  void ChargerParametresClient(const IPtr<IInterface>& gestionClient) override;
  void LibererDialogueMotDePasse() override;
  void Avancer() override;
  [[nodiscard]] int ToursIdle() const { return FToursIdle; }

 private:
  int FEtat = 1;
  int FToursIdle = 0;
};
