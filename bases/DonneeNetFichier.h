#pragma once
// A network data object as its base file sees it: its name, its class name, its version, and
// its content written and read in the complete format. A content the data object refuses
// (EExceptionSerializationNetDonnee / EExceptionDeserializationNetDonnee) is answered as the
// result the exception carries; other failures pass.

#include "bases/INetFichier.h"
#include "foundation/kernel/ObjetInterfacable.h"
#include "objectmodel/tables/NetDonnee.h"

class TDonneeNetFichier : public TObjetInterfacable, public virtual IDonneeNetFichier {
 public:
  // `donnee` must outlive this object.
  explicit TDonneeNetFichier(TCustomNetDonnee* donnee) : FDonnee(donnee) {}
  KR_INTERFACES(TObjetInterfacable, IDonneeNetFichier)

  [[nodiscard]] TCustomNetDonnee* Donnee() const { return FDonnee; }

  QString NomDonnee() override { return FDonnee->Nom(); }
  QString NomClasseDonnee() override { return FDonnee->ClasseType().Nom(); }
  TypeVersion VersionDonnee() override { return FDonnee->Version(); }
  IPtr<IResultat> EcrireDonnee(IFormatter* formatter) override;
  IPtr<IResultat> LireDonnee(IFormatter* formatter) override;

 private:
  TCustomNetDonnee* FDonnee;
};
