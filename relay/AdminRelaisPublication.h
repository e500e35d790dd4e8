#pragma once
// The publication service of the relay, a thin layer over the server endpoint's IServeur:
// start and stop the endpoint, remember whether the administrator stopped it, save its
// connection parameters, read and change its activation and ports. Created freeing itself at
// reference count zero; registered by the application object. Main thread only.

#include "communication/endpoints/I_Serveur.h"
#include "foundation/kernel/KrExceptions.h"
#include "foundation/kernel/ObjetInterfacable.h"
#include "foundation/kernel/ResourceStrings.h"
#include "relay/I_AdministrationGestionPublication.h"

KR_RESOURCESTRING(AdminRelaisPublication_RS_ActivationImpossible,
                  "Impossible d'activer le relais. Vérifiez vos paramètres de connexion.");

KR_DECLARER_EXCEPTION(EExceptionGestionPublication, Exception);

class TAdminRelaisPublication : public TObjetInterfacable, public virtual IAdministrationGestionPublication {
 public:
  // The endpoint must stay registered-alive while this object is (the application object
  // removes both before it frees the server module).
  explicit TAdminRelaisPublication(const IPtr<IServeur>& serveur);
  KR_INTERFACES(TObjetInterfacable, IAdministrationGestionPublication)

  void Desactiver() override;
  void Activer() override;
  bool GetArreteParAdministrateur() override { return FArreteParAdministrateur; }
  bool EnregistrerParametres() override;
  void RestaurerPorts() override;
  void DeconnecterClient(int32_t identConnexion) override;
  bool GetActivationUDP() override;
  void SetActivationUDP(bool valeur) override;
  QString GetPortUdp() override;
  void SetPortUdp(const QString& port) override;
  QString GetPortTcp() override;
  void SetPortTcp(const QString& port) override;

 private:
  IPtr<IServeur> FServeur;
  bool FArreteParAdministrateur = false;
};
