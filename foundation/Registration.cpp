#include "foundation/Registration.h"

void EnregistrerFoundation() {}
