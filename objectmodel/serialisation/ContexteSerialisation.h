#pragma once
// The serialisation context: named objects (not owned) and named interfaces (counted) that a
// formatter carries for the objects it reads. Names are compared exactly (case-sensitive).
// Created free-on-zero: it lives as long as its last reference (the formatter holds one).
// Main thread only.

#include <QHash>
#include <QString>

#include "foundation/kernel/ObjetInterfacable.h"
#include "objectmodel/serialisation/IContexteSerialisation.h"

class TContexteSerialisation : public TObjetInterfacable, public virtual IContexteSerialisation {
 public:
  TContexteSerialisation() : TObjetInterfacable(true) {}
  ~TContexteSerialisation() override;
  KR_INTERFACES(TObjetInterfacable, IContexteSerialisation)

  // The registered object must outlive its registration (the context neither counts nor
  // frees it).
  IInterface* Objet(const QString& nom) override;
  void DefinirObjet(const QString& nom, IInterface* objet) override;
  IPtr<IInterface> InterfaceNommee(const QString& nom) override;
  void DefinirInterface(const QString& nom, const IPtr<IInterface>& interface) override;

 private:
  QHash<QString, IInterface*> FObjets;
  QHash<QString, IPtr<IInterface>> FInterfaces;
};
