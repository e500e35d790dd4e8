#pragma once
// What the relay's administration window asks before a protected action (starting or stopping
// the relay): the supervisor's login. Published in the extension dictionary by the relay's
// start-up.

#include "foundation/kernel/DictionnaireExtensions.h"
#include "foundation/kernel/Interfaces.h"

class IAdministrationAuthentification : public virtual IInterface {
 public:
  KR_INTERFACE("{2196820A-5081-4A81-9F2E-1947E16FDAC7}");
  // Whether the supervisor logged in (the login dialog, login "SPR" locked).
  [[nodiscard]] virtual bool ConnecterAdministrateur() = 0;
  // Whether the supervisor's password has at least 8 characters.
  [[nodiscard]] virtual bool MotDePasseSuperviseurValide() = 0;
  // Whether the administration is locked: false.
  [[nodiscard]] virtual bool AdministrationVerrouillee() = 0;
};

// The lock of the administration; the window hides its lock button when the service does not
// answer it.
class IVerrouillageAdministrationAuthentification : public virtual IInterface {
 public:
  KR_INTERFACE("{93865882-AA0F-4021-8D62-758556098E53}");
};

[[nodiscard]] inline IPtr<IAdministrationAuthentification> GetAdministrationAuthentification() {
  return GetExtensionAs<IAdministrationAuthentification>();
}
