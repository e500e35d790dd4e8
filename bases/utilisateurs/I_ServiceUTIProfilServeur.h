#pragma once
// A service of the data server that creates an initial article of a user base that lacks it
// (declared in ServicesBaseUtilisateurs.h); the number answered designates the new article in
// this base (0 when the call failed).

#include <QString>
#include <cstdint>

#include "foundation/kernel/Interfaces.h"

class IServiceUTIProfilServeur : public virtual IInterface {
 public:
  KR_INTERFACE("{3EFE287E-A0DB-49B0-AC54-F5AD6AF3D4C0}");
  virtual void CreerProfilServeur(const QString& nom, const QString& port, uint32_t& numero) = 0;
};
