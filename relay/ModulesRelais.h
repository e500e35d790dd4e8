#pragma once
// The relay's two network modules as its application object drives them: the server module
// facing the remote clients and the client module logged in to the data server, with their
// endpoints linked to each other, and the user-base manager.
//
// For now these keep what they are given and record what they are asked (in AppelsModulesRelais())
// without opening sockets; the network endpoints take their place behind the same operations.

#include <QString>
#include <QStringList>

#include "bases/utilisateurs/I_GestionBaseUtilisateurs.h"
#include "communication/I_AdminParametresSecuriteClientServeur.h"
#include "communication/I_CommuniquantReseau.h"
#include "communication/I_Serveur.h"
#include "communication/KrRelais.h"
#include "foundation/kernel/MulticastEvent.h"
#include "foundation/settings/I_PersistanceParametresApplicatif.h"
#include "relay/I_InfosServeurDonnee.h"
#include "relay/I_ServicesRelais.h"

class TParametreSecuriteClientServeur;

// What the modules were asked, oldest first.
[[nodiscard]] QStringList& AppelsModulesRelais();

class TModuleClientRelais {
 public:
  TModuleClientRelais();
  ~TModuleClientRelais();
  TModuleClientRelais(const TModuleClientRelais&) = delete;
  TModuleClientRelais& operator=(const TModuleClientRelais&) = delete;

  void DefinirGestionnaireEvenements(TMulticastEventsManager* evenements);
  // The data server is found on the UDP port and reached on the TCP port.
  void DefinirClient(const QString& produit, const QString& portUdp, const QString& portTcp);
  [[nodiscard]] TKrClientRelais& Client() { return *FClient; }
  // The client side's management interface, as the windows and the state machine take it.
  [[nodiscard]] const IPtr<IInterface>& GestionClient() const { return FGestionClient; }

 private:
  TKrClientRelais* FClient;  // owned
  TMulticastEventsManager* FEvenements = nullptr;
  IPtr<IInterface> FGestionClient;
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
