/*
 * Installs the system clock, then initialises the events of the services.
 */
#include "foundation/Registration.h"

#include "foundation/services/ServicesApplication.h"
#include "foundation/time/Horloge.h"

void EnregistrerFoundation() {
  InstallerHorloge(HorlogeSysteme());
  InitialiserEvenementsServices();
}
