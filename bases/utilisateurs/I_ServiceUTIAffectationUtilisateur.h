#pragma once
// A service of the data server that creates an initial article of a user base that lacks it
// (declared in ServicesBaseUtilisateurs.h); the number answered designates the new article in
// this base (0 when the call failed).

#include <QString>
#include <cstdint>

#include "foundation/kernel/Interfaces.h"

class IServiceUTIAffectationUtilisateur : public virtual IInterface {
 public:
  KR_INTERFACE("{C6BA8A4C-97B3-4F82-9057-4BC9C5B9449B}");
  virtual void CreerAffectationUtilisateur(uint32_t numeroProfil, uint32_t numeroUtilisateur, uint32_t numeroGroupe,
                                           uint32_t& numero) = 0;
};
