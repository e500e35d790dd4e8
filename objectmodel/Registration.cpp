#include "objectmodel/Registration.h"

#include "objectmodel/Erreur.h"

void EnregistrerObjectModel() { EnregistrerResultats(); }
