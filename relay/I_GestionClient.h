#pragma once
// The client module as the client-connection screen and the connection state machine use it:
// the relay's client endpoint, the end of a suspension of connection attempts, the module
// itself, the saving of the client settings and the showing of the pending message.

#include "foundation/kernel/Interfaces.h"
#include "foundation/time/KrDateTime.h"

class TKrClient;
class TModuleClientRelais;

class IGestionClient : public virtual IInterface {
 public:
  KR_INTERFACE("{FADA6CE6-9B49-4606-B3B4-D9D130BA20F2}");
  // The relay's client endpoint (owned by the module).
  [[nodiscard]] virtual TKrClient* GetClient() = 0;
  // Before this local date and time the client-connection screen refuses to connect (0: no
  // suspension).
  [[nodiscard]] virtual TDateTime GetFinSuspension() = 0;
  [[nodiscard]] virtual TModuleClientRelais* GetModule() = 0;
  // Writes the client settings file.
  virtual void EnregistrerParametres() = 0;
  // Shows the pending message, if any, and forgets it.
  virtual void AfficherMessageEnAttente() = 0;
};
