#include "objectmodel/serialisation/ContexteSerialisation.h"

TContexteSerialisation::~TContexteSerialisation() {
  MarquerDestruction();
  // Released here, while the context is still whole: a released interface may look back.
  QHash<QString, IPtr<IInterface>> interfaces;
  interfaces.swap(FInterfaces);
  interfaces.clear();
}

IInterface* TContexteSerialisation::Objet(const QString& nom) { return FObjets.value(nom, nullptr); }

void TContexteSerialisation::DefinirObjet(const QString& nom, IInterface* objet) {
  if (objet)
    FObjets.insert(nom, objet);
  else
    FObjets.remove(nom);
}

IPtr<IInterface> TContexteSerialisation::InterfaceNommee(const QString& nom) {
  return FInterfaces.value(nom);
}

void TContexteSerialisation::DefinirInterface(const QString& nom, const IPtr<IInterface>& interface) {
  // The previous interface is released after the table is changed, so that its release may
  // come back to the context.
  IPtr<IInterface> ancienne = FInterfaces.value(nom);
  if (interface)
    FInterfaces.insert(nom, interface);
  else
    FInterfaces.remove(nom);
}
