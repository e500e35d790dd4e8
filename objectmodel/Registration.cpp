#include "objectmodel/Registration.h"

#include "objectmodel/RegistresTypes.h"

void EnregistrerObjectModel() { EnregistrerComparateursTypesSimples(); }
