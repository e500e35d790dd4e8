#include "objectmodel/Registration.h"

#include "objectmodel/ObjetSerialisable.h"

void EnregistrerObjectModel() { EnregistrerObjetSerialisable(); }
