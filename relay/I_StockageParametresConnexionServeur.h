#pragma once
// The storage of the server endpoint's connection parameters in the settings file: loaded
// once at start-up, saved at shut-down and when the administrator saves the connection page.
// Registered by the application object.

#include "communication/endpoints/I_ParametresConnexionServeur.h"
#include "foundation/kernel/DictionnaireExtensions.h"

class IStockageParametresConnexionServeur : public virtual IInterface {
 public:
  KR_INTERFACE("{BEC5A417-8DAE-4EAB-A8CE-B08970416D00}");
  // Applies the stored parameters to the endpoint; what is not stored keeps its value.
  virtual void Charger(IParametresConnexionServeur& serveur) = 0;
  // Stores the endpoint's parameters and writes the settings file; false when the file was not
  // written (the file on disk is then the one before).
  [[nodiscard]] virtual bool Enregistrer(IParametresConnexionServeur& serveur) = 0;
};

inline IPtr<IStockageParametresConnexionServeur> GetStockageParametresConnexionServeur() {
  return GetExtensionAs<IStockageParametresConnexionServeur>();
}
