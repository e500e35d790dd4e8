#pragma once
// Installation side of the service: installing the program as a systemd service from the
// service object's identity, removing it, querying its state, and removing every service of
// the maker ("Corvane - " display names) that matches a criterion with a report per service.
// The systemd layer is platform/ServiceSystemd.h (unit folder, runner, account, credentials).

#include <QList>
#include <QString>
#include <QStringList>

#include "foundation/kernel/ObjetInterfacable.h"
#include "foundation/kernel/ResourceStrings.h"
#include "platform/ServiceSystemd.h"

class TServiceNTCorvane;

KR_RESOURCESTRING(ServiceControlManager_RS_NTServiceEstSupprime,
                  "Le service %s a été supprimé, il n'est plus enregistré comme service Windows ...");
KR_RESOURCESTRING(
    ServiceControlManager_RS_NTServiceEstArrete,
    "Le service %s est arrêté, vous devez fermer le gestionnaire des services Windows et recommencer "
    "l'opération ou redémarrer Windows.");
KR_RESOURCESTRING(ServiceControlManager_RS_NTServiceDemarre, "Le service %s est en cours de démarrage ...");
KR_RESOURCESTRING(ServiceControlManager_RS_NTServiceSArrete, "Le service %s est en cours d'arrêt ...");
KR_RESOURCESTRING(ServiceControlManager_RS_NTServiceEstDemarre, "Le service %s est lancé ...");
KR_RESOURCESTRING(ServiceControlManager_RS_NTServiceReDemarre,
                  "Le service %s est en cours de redémarrage ...");
KR_RESOURCESTRING(ServiceControlManager_RS_NTServiceVaEtreSuspendu, "Le service %s va être suspendu ...");
KR_RESOURCESTRING(ServiceControlManager_RS_NTServiceEstSuspendu, "Le service %s est suspendu ...");
// Reports of the installation from the command line and the user interface.
KR_RESOURCESTRING(ServiceControlManager_RS_ServiceNTInstalle_S,
                  "Au prochain démarrage de l'ordinateur %s sera exécuté comme un service Windows.");
KR_RESOURCESTRING(ServiceControlManager_RS_ServiceNTDesinstalle_S,
                  "Au prochain démarrage de l'ordinateur %s ne sera plus exécuté comme un service Windows.");
KR_RESOURCESTRING(ServiceControlManager_RS_ErreurServicesNTIndisponibles,
                  "Veuillez renouveler l'opération plus tard.");

class TServiceControlManager : public TClasseNonInstanciable {
 public:
  // Prefix of the display names of the maker's services.
  static constexpr const char* PrefixeNomAffichage = "Corvane - ";
  // Pause between a removal and the reading of the state, in the report.
  static constexpr int AttenteApresSuppressionMs = 1000;
  // Machine key and value listing the load-order groups.
  static constexpr const char* CleOrdreGroupes = "SYSTEM\\CurrentControlSet\\Control\\ServiceGroupOrder";

  // Installs the service: its command line is the executable, the extra parameters, then
  // "-svc"; its secrets go to credential files. Refused while running as a service. Adds a
  // non-empty group to the "List" of the load-order groups when that list can be read.
  static bool InstallerServiceNT(const TServiceNTCorvane& service);
  static bool DesinstallerServiceNT(const TServiceNTCorvane& service);
  static bool DesinstallerServiceNT(const QString& nom);
  // Removes every service found by ChercherServicesCorvane; `rapport` gets one line (CR LF
  // between lines) per service, from its state after the removal.
  static void DesinstallerServicesCorvane(const QString& critere, QString& rapport);
  // The maker's services whose display name contains the criterion (case-sensitive; every
  // one when empty); true when at least one was found.
  static bool ChercherServicesCorvane(QStringList& noms, QStringList& nomsAffichage, const QString& critere);
  [[nodiscard]] static bool ServiceNTEstInstalle(const TServiceNTCorvane& service);
  [[nodiscard]] static bool ServiceNTEstInstalle(const QString& nom);
  // 0 when the service is unknown or the manager cannot answer, else 1 stopped, 2 start
  // pending, 3 stop pending, 4 running, 5 continue pending, 6 pause pending, 7 paused.
  [[nodiscard]] static int EtatDuServiceNT(const TServiceNTCorvane& service);
  [[nodiscard]] static int EtatDuServiceNT(const QString& nom);
  // The report line for a state.
  [[nodiscard]] static QString MessageEtat(int etat, const QString& nomAffichage);
};

// The services of the unit folder.
class TListeServices {
 public:
  bool Charger();
  [[nodiscard]] int NombreServices() const { return static_cast<int>(FServices.size()); }
  // The entry at a position from 1; null outside 1 to NombreServices().
  [[nodiscard]] const TServiceTrouve* Entree(int position) const;

 private:
  QList<TServiceTrouve> FServices;
};
