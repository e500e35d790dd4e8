#pragma once
// The service manager's Linux layer: services are systemd units "<identifier>.service"
// written into a unit folder and registered with systemctl.
//
// Settings (each: the setter, else the environment variable, else the default):
//   unit folder         DefinirDossierUnites     VELIMAR_DOSSIER_UNITES       /etc/systemd/system
//   credential folder   DefinirDossierCredentials VELIMAR_DOSSIER_CREDENTIALS /etc/credstore
//   service account     DefinirUtilisateur       VELIMAR_UTILISATEUR_SERVICE  velimar
// systemctl runs through a replaceable runner (DefinirExecuteur); the pause after a removal
// goes through a replaceable wait (DefinirAttente).
//
// A secret never goes on the service's command line: the installation writes it into a 0600
// file of the credential folder and names it with LoadCredential=; the service reads it back
// with LireCredentialService.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "platform/ExecuteurCommandes.h"
#include "platform/UniteSystemd.h"

struct TSecretService {
  QString Nom;
  QByteArray Valeur;
};

struct TInstallationService {
  QString Identifiant;  // unit name without ".service"
  QString NomAffichage;
  QString Descriptif;
  QString Executable;
  QStringList Arguments;  // everything after the executable, the service switch included
  QList<TSecretService> Secrets;
};

struct TServiceTrouve {
  QString Nom;           // identifier
  QString NomAffichage;  // Description=
};

class TServicesSystemd {
 public:
  static void DefinirDossierUnites(const QString& dossier);
  static void DefinirDossierCredentials(const QString& dossier);
  static void DefinirUtilisateur(const QString& utilisateur);
  [[nodiscard]] static QString DossierUnites();
  [[nodiscard]] static QString DossierCredentials();
  [[nodiscard]] static QString Utilisateur();
  // Null restores the runner of real processes.
  static void DefinirExecuteur(std::shared_ptr<IExecuteurCommandes> executeur);
  // Empty restores the real wait.
  static void DefinirAttente(std::function<void(int millisecondes)> attente);
  static void Attendre(int millisecondes);

  [[nodiscard]] static QString FichierUnite(const QString& identifiant);
  // The largest unit read back by Lister: a larger one is never written.
  static constexpr qint64 TailleMaxUnite = 64 * 1024;

  // Writes the credential files and the unit, then "systemctl daemon-reload" and "enable".
  // False, with nothing left behind, when a value is refused, the unit would be too large to
  // be read back (TailleMaxUnite), the service account does not exist, the unit already
  // exists, a folder or a file cannot be written or systemctl fails; `erreur` then says why.
  static bool Installer(const TInstallationService& service, TErreurService& erreur);
  // "systemctl disable", then the unit and its credential files are deleted and systemd
  // reloaded. False, with `erreur` saying why, when the identifier is refused, the unit is
  // not in the unit folder, the folder does not let it be deleted or it cannot be disabled.
  static bool Desinstaller(const QString& identifiant, TErreurService& erreur);
  static bool Desinstaller(const QString& identifiant);
  [[nodiscard]] static bool EstInstalle(const QString& identifiant);
  // The state code (UniteSystemd.h); 0 when systemctl cannot answer.
  [[nodiscard]] static int Etat(const QString& identifiant);
  // The units of the unit folder, sorted by name, with their display names.
  [[nodiscard]] static QList<TServiceTrouve> Lister();

 private:
  static TResultatCommande Systemctl(const QStringList& arguments);
};

// The credential `nom` given to this service by systemd ($CREDENTIALS_DIRECTORY/<nom>);
// nothing when absent, unreadable, or larger than 64 KiB.
[[nodiscard]] std::optional<QByteArray> LireCredentialService(const QString& nom);
