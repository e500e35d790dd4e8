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
// Why an installation or a removal failed.
KR_RESOURCESTRING(ServiceControlManager_RS_ErreurServiceLance,
                  "Le programme fonctionne comme service : il ne peut pas installer de service.");
KR_RESOURCESTRING(ServiceControlManager_RS_ErreurTitreVide, "Le titre du service est vide.");
KR_RESOURCESTRING(ServiceControlManager_RS_ErreurTitreTropLong,
                  "Le titre du service compte %s caractères (au plus %s).");
KR_RESOURCESTRING(
    ServiceControlManager_RS_ErreurIdentifiant,
    "Identifiant de service refusé : \"%s\" (lettres, chiffres et « : _ . \\ - », sans « . » ni "
    "« - » au début, au plus 200 caractères).");
KR_RESOURCESTRING(ServiceControlManager_RS_ErreurCaractere, "Caractère %s refusé dans %s.");
KR_RESOURCESTRING(ServiceControlManager_RS_ErreurBarreObliqueFinale,
                  "Une barre oblique inverse « \\ » ne peut pas terminer %s.");
KR_RESOURCESTRING(ServiceControlManager_RS_ChampTitre, "le titre");
KR_RESOURCESTRING(ServiceControlManager_RS_ChampDescriptif, "la description");
KR_RESOURCESTRING(ServiceControlManager_RS_ChampExecutable, "le chemin du programme");
KR_RESOURCESTRING(ServiceControlManager_RS_ChampParametre, "un paramètre du service");
KR_RESOURCESTRING(ServiceControlManager_RS_ChampCompte, "le compte du service");
KR_RESOURCESTRING(ServiceControlManager_RS_ChampSecret, "un secret du service");
KR_RESOURCESTRING(ServiceControlManager_RS_ErreurExecutable, "Le chemin du programme n'est pas absolu : %s");
KR_RESOURCESTRING(ServiceControlManager_RS_ErreurCompteRefuse,
                  "Compte du service refusé : \"%s\" (un compte sans privilèges, jamais root).");
KR_RESOURCESTRING(ServiceControlManager_RS_ErreurCompteInconnu,
                  "Le compte du service \"%s\" n'existe pas : créez-le (useradd --system %s) ou nommez-en un "
                  "autre avec VELIMAR_UTILISATEUR_SERVICE.");
KR_RESOURCESTRING(ServiceControlManager_RS_ErreurSecret, "Nom de secret refusé : \"%s\".");
KR_RESOURCESTRING(ServiceControlManager_RS_ErreurUniteTropGrande,
                  "L'unité du service ferait %s octets (au plus %s) : raccourcissez la description ou les "
                  "paramètres.");
KR_RESOURCESTRING(ServiceControlManager_RS_ErreurServiceExistant,
                  "Le service est déjà installé : %s existe.");
KR_RESOURCESTRING(ServiceControlManager_RS_ErreurServiceAbsent,
                  "Le service n'est pas installé : %s n'existe pas.");
KR_RESOURCESTRING(ServiceControlManager_RS_ErreurEcriture, "Écriture impossible dans %s : %s");
KR_RESOURCESTRING(ServiceControlManager_RS_ErreurSuppression, "Suppression impossible de %s : %s");
KR_RESOURCESTRING(ServiceControlManager_RS_ErreurCommandeIntrouvable,
                  "Commande introuvable : %s (systemd est-il installé ?)");
KR_RESOURCESTRING(ServiceControlManager_RS_ErreurCommandeNonLancee,
                  "La commande « %s » n'a pas pu être exécutée : %s");
KR_RESOURCESTRING(ServiceControlManager_RS_ErreurCommandeEchouee,
                  "La commande « %s » a échoué (code %s) : %s");
// A line of the report of DesinstallerServicesCorvane for a service that stays.
KR_RESOURCESTRING(ServiceControlManager_RS_NTServiceNonSupprime,
                  "Le service %s n'a pas pu être supprimé : %s");

// Why an installation or a removal failed.
struct TEchecServiceNT {
  QString Raison;  // the message; empty when there is no failure
  // The failure came from missing rights (a folder not writable, systemctl refusing): the
  // same operation as root may succeed.
  bool DroitsInsuffisants = false;
};

class TServiceControlManager : public TClasseNonInstanciable {
 public:
  // Prefix of the display names of the maker's services.
  static constexpr const char* PrefixeNomAffichage = "Corvane - ";
  // Pause between a removal and the reading of the state, in the report.
  static constexpr int AttenteApresSuppressionMs = 1000;
  // Machine key and value listing the load-order groups.
  static constexpr const char* CleOrdreGroupes = "SYSTEM\\CurrentControlSet\\Control\\ServiceGroupOrder";

  // Longest title: with it, a unit stays small enough to be found again.
  static constexpr int LongueurMaxTitre = 256;

  // Installs the service: its command line is the executable, the extra parameters, then
  // "-svc"; its secrets go to credential files. Refused while running as a service, and for
  // an empty (or blank) title or a title longer than LongueurMaxTitre. Adds a non-empty
  // group to the "List" of the load-order groups (created when there is none yet) unless
  // that list cannot be read. `echec` says why it failed.
  static bool InstallerServiceNT(const TServiceNTCorvane& service, TEchecServiceNT& echec);
  static bool InstallerServiceNT(const TServiceNTCorvane& service);
  static bool DesinstallerServiceNT(const TServiceNTCorvane& service, TEchecServiceNT& echec);
  static bool DesinstallerServiceNT(const TServiceNTCorvane& service);
  static bool DesinstallerServiceNT(const QString& nom, TEchecServiceNT& echec);
  static bool DesinstallerServiceNT(const QString& nom);
  // Removes every service found by ChercherServicesCorvane; `rapport` gets one line (CR LF
  // between lines) per service: from its state after the removal, or, for a service that
  // could not be removed, why. True when every service found was removed.
  static bool DesinstallerServicesCorvane(const QString& critere, QString& rapport);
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
  // The message of a failure of the systemd layer.
  [[nodiscard]] static TEchecServiceNT Echec(const TErreurService& erreur);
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
