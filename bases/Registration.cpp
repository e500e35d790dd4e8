#include "bases/Registration.h"

#include "bases/ResultatsBase.h"
#include "bases/utilisateurs/OrdresBaseUtilisateurs.h"

void EnregistrerBases() {
  EnregistrerResultatsBase();
  EnregistrerOrdresBaseUtilisateurs();
}
