/*
 * Saves the previous XDG_CONFIG_HOME before redirecting both roots, and undoes both on
 * destruction.
 */
#include "support/RegistreTemporaire.h"

#include "platform/RegistreIni.h"

TRegistreTemporaire::TRegistreTemporaire()
    : FAncienXdg(qgetenv("XDG_CONFIG_HOME")), FAvaitXdg(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
  qputenv("XDG_CONFIG_HOME", DossierConfig().toLocal8Bit());
  TRegistreIni::DefinirDossierMachine(DossierMachine());
}

TRegistreTemporaire::~TRegistreTemporaire() {
  TRegistreIni::DefinirDossierMachine({});
  // FAncienXdg is empty both for an unset and an empty variable, so the flag decides.
  if (FAvaitXdg) {
    qputenv("XDG_CONFIG_HOME", FAncienXdg);
  } else {
    qunsetenv("XDG_CONFIG_HOME");
  }
}
