#pragma once
// What the screens ask of the registered application object (its service installation, its
// names), so that the screens' sources need not include the application object's header. Each
// answers as if nothing were installed when no application object is registered.

#include <QString>

namespace ServicesApplication {

[[nodiscard]] bool Enregistree();
[[nodiscard]] bool EstService();
[[nodiscard]] bool ServiceInstalle();
// Whether the service to install holds the secret of that name (the relay's "motdepasse",
// kept once the relay logged in).
[[nodiscard]] bool SecretService(const QString& nom);
// Installs or removes the program's service; the application reports the result itself.
bool InstallerService();
bool DesinstallerService();
// The service's state (0 removed ... 7 suspended), -1 without an application.
[[nodiscard]] int EtatService();
// The message of a service state with the application's title; empty out of range.
[[nodiscard]] QString MessageEtatService(int etat);
// The application's display name and its short name.
[[nodiscard]] QString NomAffichage();
[[nodiscard]] QString Nom();

}  // namespace ServicesApplication
