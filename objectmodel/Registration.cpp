#include "objectmodel/Registration.h"

void EnregistrerObjectModel() {}
