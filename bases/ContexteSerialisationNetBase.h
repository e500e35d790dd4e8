#pragma once
// The serialisation context a base gives the objects it reads.

#include <QString>

#include "bases/proxies/ContexteBaseXi.h"
#include "objectmodel/serialisation/ContexteSerialisation.h"

class TNetBase;

// The serialisation context of a base: the base under "NetBase", its base of tables under
// "BaseXi" (this context answers IAccesBaseXi), and, before any registered object, the base's
// network data objects by name (its tables, "PARAMBASE", then the data its files hold).
class TContexteSerialisationNetBase : public TContexteSerialisation, public virtual IAccesBaseXi {
 public:
  // `base` must outlive the context's use (the base holds the context).
  explicit TContexteSerialisationNetBase(TNetBase* base);
  KR_INTERFACES(TContexteSerialisation, IAccesBaseXi)
  IInterface* Objet(const QString& nom) override;
  TBaseXi* BaseXi() override;
  // The base is going: the context no longer reaches it.
  void Oublier() { FBase = nullptr; }

 private:
  TNetBase* FBase;
};
