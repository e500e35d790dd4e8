#pragma once
// A page of the administration window: re-reads and shows its current values.

#include "foundation/kernel/Interfaces.h"

class IAffichageTemporaire {
 public:
  virtual ~IAffichageTemporaire() = default;
  virtual void Actualiser() = 0;
};
