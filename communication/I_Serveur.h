#pragma once
// The server endpoint's interface, as the orders below the endpoints call it back. The server
// endpoint publishes its implementation in the extension dictionary.

#include <QString>
#include <cstdint>

#include "communication/I_ParametresConnexionServeur.h"
#include "foundation/kernel/DictionnaireExtensions.h"

class IServeur : public virtual IParametresConnexionServeur {
 public:
  KR_INTERFACE("{4BB83311-72B8-4400-A065-56720087C40D}");
  // A connection loaded a base (`etat` non-zero, the base's name) or unloaded it (0, empty name).
  virtual void ModifierChargementBase(uint32_t identConnexion, uint8_t etat, const QString& nomBase) = 0;
};

// The registered server endpoint; null when none is.
[[nodiscard]] inline IPtr<IServeur> GetServeur() { return GetExtensionAs<IServeur>(); }
