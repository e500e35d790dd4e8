/*
 * Registers the libraries by plain sequential calls, from foundation up to localisation; the
 * sequence has to follow the layers.
 */
#include "support/Registrations.h"

#include "bases/Registration.h"
#include "communication/Registration.h"
#include "foundation/Registration.h"
#include "localisation/Registration.h"
#include "objectmodel/Registration.h"

void EnregistrerBibliotheques() {
  EnregistrerFoundation();
  EnregistrerObjectModel();
  EnregistrerCommunication();
  EnregistrerBases();
  EnregistrerLocalisation();
}
