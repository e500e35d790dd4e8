#include "objectmodel/Registration.h"

#include "objectmodel/KrIPEndPoint.h"
#include "objectmodel/ObjetSerialisable.h"

void EnregistrerObjectModel() {
  // One call per module, in the order the modules build on one another.
  EnregistrerObjetSerialisable();
  TIPEndPoint::DeclarerMetaInfoClasse();
}
