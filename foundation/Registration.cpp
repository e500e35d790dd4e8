#include "foundation/Registration.h"

#include "foundation/ServicesApplication.h"

void EnregistrerFoundation() { InitialiserEvenementsServices(); }
