/*
 * Gives the screens plain functions over the registered application object and falls back to
 * neutral answers when there is none. The service functions go through Application(), tested at
 * each call, so the object may be registered later. The two name functions use the application
 * information instead, and SecretService reads the service's own list.
 */
#include "ecrans/ServicesApplicationEcrans.h"

#include <algorithm>

#include "foundation/application/ApplicationCorvane.h"
#include "foundation/service/ServiceControlManager.h"
#include "foundation/service/ServiceNTCorvane.h"

namespace ServicesApplication {

namespace {

// Registration is checked before the instance is requested, turning "none registered" into a null
// pointer that callers test.
TApplicationCorvane* Application() {
  return TApplicationCorvane::InstanceEnregistree() ? &TApplicationCorvane::InstanceApplication() : nullptr;
}

}  // namespace

bool Enregistree() { return Application() != nullptr; }
bool EstService() { return Application() && Application()->EstServiceNT(); }
bool ServiceInstalle() { return Application() && Application()->ServiceNTEstInstalle(); }
bool SecretService(const QString& nom) {
  const QList<TSecretService>& secrets = ServiceNTCorvane().Secrets();
  // An entry whose value is empty counts as absent. The caller learns only whether the secret
  // exists, not its value.
  return std::any_of(secrets.begin(), secrets.end(),
                     [&](const TSecretService& s) { return s.Nom == nom && !s.Valeur.isEmpty(); });
}

bool InstallerService() { return Application() && Application()->InstallerServiceNT(); }
bool DesinstallerService() { return Application() && Application()->DesinstallerServiceNT(); }
// -1 lies outside the states 0 to 7, so it cannot be confused with a removed service, which is 0.
int EtatService() { return Application() ? Application()->EtatDuServiceNT() : -1; }

QString MessageEtatService(int etat) {
  return Application() ? TServiceControlManager::MessageEtat(etat, Application()->GetTitre()) : QString();
}

QString NomAffichage() {
  const auto info = GetInformationApplication();
  return info ? info->GetNomAffichage() : QString();
}

QString Nom() {
  const auto info = GetInformationApplication();
  return info ? info->GetNom() : QString();
}

}  // namespace ServicesApplication
