#pragma once
// The relay's server module as its application object drives it (the server module facing the
// remote clients, its endpoint linked to the client module's), the publication administration
// and the user-base manager.
//
// For now these keep what they are given and record what they are asked (in AppelsModulesRelais())
// without opening sockets; the network endpoints take their place behind the same operations.

#include <QString>
#include <QStringList>

#include "bases/utilisateurs/I_GestionBaseUtilisateurs.h"
#include "communication/I_AdminParametresSecuriteClientServeur.h"
#include "communication/I_Serveur.h"
#include "foundation/kernel/MulticastEvent.h"
#include "foundation/settings/I_PersistanceParametresApplicatif.h"
#include "relay/I_InfosServeurDonnee.h"
#include "relay/I_ServicesRelais.h"

class TKrClientServeur;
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
  void SetClientLie(TKrClientServeur* client) { FClientLie = client; }
  [[nodiscard]] TKrClientServeur* ClientLie() const { return FClientLie; }

 private:
  bool FDeconnexionClientsTcpMorts = true;
  bool FActivationUdp = true;
  bool FActivationTcp = true;
  uint32_t FIdentProfilServeur = 0;
  QString FPortUdp, FPortTcp;
  QString FPortUdpInitial, FPortTcpInitial;
  TKrClientServeur* FClientLie = nullptr;
};

class TModuleServeurRelais {
 public:
  // Builds the server endpoint and registers its security parameters over the settings file.
  explicit TModuleServeurRelais(const IPtr<IPersistanceParametresApplicatif>& parametres);
  ~TModuleServeurRelais();
  TModuleServeurRelais(const TModuleServeurRelais&) = delete;
  TModuleServeurRelais& operator=(const TModuleServeurRelais&) = delete;

  [[nodiscard]] const IPtr<TKrServeurRelais>& Serveur() const { return FServeur; }
  // The default and current listening ports; with `chargerParametres`, the stored connection
  // parameters then override them.
  void DefinirServeur(const QString& produit, const QString& portUdp, const QString& portTcp,
                      bool chargerParametres);
  // Whether the stored connection parameters were loaded: only then may they be saved.
  [[nodiscard]] bool ParametresCharges() const { return FParametresCharges; }
  void SurInfosServeurDonneeChange(IInfosServeurDonnee* infos, TypeEventInfosServeurDonnee evenement);

 private:
  IPtr<TKrServeurRelais> FServeur;
  IPtr<IAdminParametresSecuriteClientServeur> FSecurite;
  bool FParametresCharges = false;
};

// The publication administration over the server endpoint.
class TAdminRelaisPublication : public TObjetInterfacable, public virtual IAdministrationGestionPublication {
 public:
  explicit TAdminRelaisPublication(const IPtr<IServeur>& serveur) : TObjetInterfacable(true), FServeur(serveur) {}
  KR_INTERFACES(TObjetInterfacable, IAdministrationGestionPublication)

  void Activer() override {
    if (FServeur) (void)FServeur->Activer();
  }
  bool GetArreteParAdministrateur() override { return false; }

 private:
  IPtr<IServeur> FServeur;
};

// The relay's user-base manager: the application name and base kind of its instantiator, and
// the base it creates.
class TGestionBaseUtilisateursRelais : public TObjetInterfacable,
                                       public virtual IGestionBaseUtilisateurs,
                                       public virtual IGestionNetBaseUtilisateurs {
 public:
  TGestionBaseUtilisateursRelais(const QString& nomApplication, int genreBase);
  KR_INTERFACES(TObjetInterfacable, IGestionBaseUtilisateurs, IGestionNetBaseUtilisateurs)

  TBaseXiUtilisateurs* BaseXi() override { return nullptr; }
  void CreerBase() override;

 private:
  QString FNomApplication;
  int FGenreBase;
};
