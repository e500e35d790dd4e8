#pragma once
// The serialisation context a formatter carries: named objects and interfaces that the
// objects being read can reach by name (such as the base a file belongs to).

#include <QString>

#include "foundation/kernel/Interfaces.h"

class IContexteSerialisation : public virtual IInterface {
 public:
  KR_INTERFACE("{665A926C-FCCC-4A68-93AB-744271BB08A1}");
  // The object registered under the name (not owned, not counted); null when none.
  [[nodiscard]] virtual IInterface* Objet(const QString& nom) = 0;
  // Registers the object under the name, replacing any previous one; null removes the name.
  virtual void DefinirObjet(const QString& nom, IInterface* objet) = 0;
  // The interface registered under the name; null when none.
  [[nodiscard]] virtual IPtr<IInterface> InterfaceNommee(const QString& nom) = 0;
  // Registers the interface (counted), replacing any previous one; null removes the name.
  virtual void DefinirInterface(const QString& nom, const IPtr<IInterface>& interface) = 0;
};
