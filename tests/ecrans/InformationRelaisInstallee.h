#pragma once
// Registers the relay's own application information (VELIMAR, RELAIS, 21.0.0.15) for the life
// of the object; kept apart from the toolkit's headers (the application header names its own
// notify event).

#include "foundation/kernel/Interfaces.h"

class TInformationRelaisInstallee {
 public:
  TInformationRelaisInstallee();
  ~TInformationRelaisInstallee();
  TInformationRelaisInstallee(const TInformationRelaisInstallee&) = delete;
  TInformationRelaisInstallee& operator=(const TInformationRelaisInstallee&) = delete;
};
