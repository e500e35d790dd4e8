#include "localisation/Registration.h"

void EnregistrerLocalisation() {}
