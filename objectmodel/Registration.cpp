#include "objectmodel/Registration.h"

#include "objectmodel/Erreur.h"
#include "objectmodel/ObjetSerialisable.h"

void EnregistrerObjectModel() {
  // One call per module, in the order the modules build on one another.
  EnregistrerObjetSerialisable();
  EnregistrerResultats();
}
