#pragma once
// A database a network request may address (TRequeteReseau::GetBaseDeDonnees). The persistent
// bases implement it.

#include "foundation/kernel/Interfaces.h"

class IBaseDeDonnees : public virtual IInterface {
 public:
  KR_INTERFACE("{0B1F6C3E-52A4-4D8E-9C7B-3E1A6F2D8B45}");
  // True when the base is held in this process: a request on it then runs locally.
  [[nodiscard]] virtual bool EstSecondaire() = 0;
};
