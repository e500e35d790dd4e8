#pragma once
// What a client transport needs of the user base: fetching it again from the server. The user
// base registers its implementation in the extension dictionary; a client without one cannot
// fetch its user base.

#include "foundation/kernel/DictionnaireExtensions.h"
#include "foundation/kernel/Interfaces.h"

class IRecuperationBaseUtilisateurs : public virtual IInterface {
 public:
  KR_INTERFACE("{B5315474-2268-4DBF-B333-B2C43BE25BEF}");
  // When `aRecreer` is set and the user-base manager exists, frees its base and creates it
  // again; then runs the network command that fetches the user base (flag 1 when recreating,
  // else 0) with the synchronous behaviour and applies its answer when its results hold no
  // error. Whether no error occurred.
  virtual bool RecupererBaseUtilisateurs(bool aRecreer) = 0;
};

// The registered implementation; null when none is.
[[nodiscard]] inline IPtr<IRecuperationBaseUtilisateurs> GetRecuperationBaseUtilisateurs() {
  return GetExtensionAs<IRecuperationBaseUtilisateurs>();
}
