#include "foundation/Registration.h"

#include "foundation/services/ServicesApplication.h"

void EnregistrerFoundation() { InitialiserEvenementsServices(); }
