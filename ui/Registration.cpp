#include "ui/Registration.h"

#include "ui/graphics/JeuxCouleurs.h"

void EnregistrerUi() { InitialiserJeuxCouleurs(); }
