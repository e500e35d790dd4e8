#include "bases/Registration.h"

#include "bases/ResultatsBase.h"

void EnregistrerBases() { EnregistrerResultatsBase(); }
