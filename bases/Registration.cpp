#include "bases/Registration.h"

#include "bases/utilisateurs/OrdresBaseUtilisateurs.h"

void EnregistrerBases() { EnregistrerOrdresBaseUtilisateurs(); }
