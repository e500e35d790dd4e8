#include "bases/Registration.h"

void EnregistrerBases() {}
