#pragma once
// The publication of the relay: starting and stopping its server endpoint, whether the
// administrator stopped it, saving its connection parameters, and its activation and ports
// as the connection-parameters page reads and changes them. Registered by the application
// object over the server endpoint.

#include <QString>
#include <cstdint>

#include "foundation/kernel/DictionnaireExtensions.h"

class IAdministrationGestionPublication : public virtual IInterface {
 public:
  KR_INTERFACE("{810FB86A-5195-462A-8F3E-7A0B8B74D31B}");
  // Stops the endpoint (the remote clients are told the administrator disconnected them).
  virtual void Desactiver() = 0;
  // Starts the endpoint; raises EExceptionGestionPublication when neither transport is active.
  virtual void Activer() = 0;
  // The endpoint was stopped through Desactiver and not activated since.
  [[nodiscard]] virtual bool GetArreteParAdministrateur() = 0;
  // Saves the endpoint's connection parameters; false when the settings file was not written.
  [[nodiscard]] virtual bool EnregistrerParametres() = 0;
  // The ports back to the ones the server module was defined with.
  virtual void RestaurerPorts() = 0;
  virtual void DeconnecterClient(int32_t identConnexion) = 0;
  [[nodiscard]] virtual bool GetActivationUDP() = 0;
  virtual void SetActivationUDP(bool valeur) = 0;
  [[nodiscard]] virtual QString GetPortUdp() = 0;
  virtual void SetPortUdp(const QString& port) = 0;
  [[nodiscard]] virtual QString GetPortTcp() = 0;
  virtual void SetPortTcp(const QString& port) = 0;
};

// The registered publication service; null when none is.
[[nodiscard]] inline IPtr<IAdministrationGestionPublication> GetAdministrationGestionPublication() {
  return GetExtensionAs<IAdministrationGestionPublication>();
}
