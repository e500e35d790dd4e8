#include "localisation/Registration.h"

#include "foundation/kernel/ResourceStrings.h"
#include "localisation/Traductions.h"

void EnregistrerLocalisation() {
  // Every resource string goes through the translation dictionary from now on.
  DefinirTraducteurResourceString(&TraduireChaineRessource);
}
