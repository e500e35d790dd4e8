#pragma once
// A service of the data server that creates an initial article of a user base that lacks it
// (declared in ServicesBaseUtilisateurs.h); the number answered designates the new article in
// this base (0 when the call failed).

#include <QString>
#include <cstdint>

#include "bases/utilisateurs/TypesBaseUtilisateurs.h"
#include "foundation/kernel/Interfaces.h"
#include "objectmodel/values/ChampsCryptes.h"

class IServiceUTIUtilisateur : public virtual IInterface {
 public:
  KR_INTERFACE("{962FC43B-DBEB-4C81-901F-C9CC16B65FCD}");
  virtual void CreerUtilisateur(const QString& nom, const TypeLoginCrypte& login, TypeGenreUtilisateur genre,
                                uint32_t& numero) = 0;
};
