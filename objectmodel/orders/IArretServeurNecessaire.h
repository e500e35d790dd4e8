#pragma once
// Marks an exception after which the server must stop. The server endpoints test the exceptions
// they catch for it; an exception read from a peer never carries the mark's effect
// (EExceptionSerialisable::VenueDUnPair).

#include "foundation/kernel/Interfaces.h"

class IArretServeurNecessaire : public virtual IInterface {
 public:
  KR_INTERFACE("{511D0675-E0BC-4961-9430-12E78C7B8C2E}");
};
