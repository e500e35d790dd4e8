#include "foundation/service/ServiceControlManager.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "foundation/text/KrFormat.h"
#include "foundation/registry/KrRegistre.h"
#include "foundation/service/ServiceNTCorvane.h"

namespace {

void AjouterGroupe(const QString& groupe) {
  KrRegistre::TRegistre registre;
  registre.SetPath(QString::fromLatin1(TServiceControlManager::CleOrdreGroupes));
  QStringList liste;
  registre.LireMachineClefMultiStr(QStringLiteral("List"), liste, KrRegistre::RA_Registre64);
  if (registre.WasError() || liste.contains(groupe)) return;
  liste.append(groupe);
  registre.EcrireMachineClefMultiStr(QStringLiteral("List"), liste, KrRegistre::RA_Registre64);
}

}  // namespace

bool TServiceControlManager::InstallerServiceNT(const TServiceNTCorvane& service) {
  if (service.EstLance()) return false;
  TInstallationService installation;
  installation.Identifiant = service.Identifiant();
  installation.NomAffichage = service.NomAffichage();
  installation.Descriptif = service.Description();
  installation.Executable = QCoreApplication::applicationFilePath();
  installation.Arguments = service.ParametresLigneDeCommande();
  installation.Arguments << QStringLiteral("-svc");
  installation.Secrets = service.Secrets();
  QString erreur;
  const bool cree = TServicesSystemd::Installer(installation, erreur);
  if (!service.NomGroupe().isEmpty()) AjouterGroupe(service.NomGroupe());
  return cree;
}

bool TServiceControlManager::DesinstallerServiceNT(const TServiceNTCorvane& service) {
  return DesinstallerServiceNT(service.Identifiant());
}

bool TServiceControlManager::DesinstallerServiceNT(const QString& nom) {
  return TServicesSystemd::Desinstaller(nom);
}

bool TServiceControlManager::ChercherServicesCorvane(QStringList& noms, QStringList& nomsAffichage,
                                                     const QString& critere) {
  TListeServices liste;
  liste.Charger();
  bool trouve = false;
  for (int i = 1; i <= liste.NombreServices(); ++i) {
    const TServiceTrouve* s = liste.Entree(i);
    if (!s->NomAffichage.startsWith(QLatin1String(PrefixeNomAffichage))) continue;
    if (!critere.isEmpty() && !s->NomAffichage.contains(critere, Qt::CaseSensitive)) continue;
    noms << s->Nom;
    nomsAffichage << s->NomAffichage;
    trouve = true;
  }
  return trouve;
}

QString TServiceControlManager::MessageEtat(int etat, const QString& nomAffichage) {
  static const TResourceString* const messages[] = {
      &ServiceControlManager_RS_NTServiceEstSupprime,    &ServiceControlManager_RS_NTServiceEstArrete,
      &ServiceControlManager_RS_NTServiceDemarre,        &ServiceControlManager_RS_NTServiceSArrete,
      &ServiceControlManager_RS_NTServiceEstDemarre,     &ServiceControlManager_RS_NTServiceReDemarre,
      &ServiceControlManager_RS_NTServiceVaEtreSuspendu, &ServiceControlManager_RS_NTServiceEstSuspendu,
  };
  if (etat < 0 || etat > 7) return {};
  return Format(LoadResString(*messages[etat]), {nomAffichage});
}

void TServiceControlManager::DesinstallerServicesCorvane(const QString& critere, QString& rapport) {
  rapport.clear();
  QStringList noms;
  QStringList nomsAffichage;
  if (!ChercherServicesCorvane(noms, nomsAffichage, critere)) return;
  for (qsizetype i = 0; i < noms.size(); ++i) {
    DesinstallerServiceNT(noms[i]);
    TServicesSystemd::Attendre(AttenteApresSuppressionMs);
    const QString ligne = MessageEtat(EtatDuServiceNT(noms[i]), nomsAffichage[i]);
    if (ligne.isEmpty()) continue;
    if (!rapport.isEmpty()) rapport += QStringLiteral("\r\n");
    rapport += ligne;
  }
}

bool TServiceControlManager::ServiceNTEstInstalle(const TServiceNTCorvane& service) {
  return ServiceNTEstInstalle(service.Identifiant());
}
bool TServiceControlManager::ServiceNTEstInstalle(const QString& nom) {
  return TServicesSystemd::EstInstalle(nom);
}
int TServiceControlManager::EtatDuServiceNT(const TServiceNTCorvane& service) {
  return EtatDuServiceNT(service.Identifiant());
}
int TServiceControlManager::EtatDuServiceNT(const QString& nom) { return TServicesSystemd::Etat(nom); }

bool TListeServices::Charger() {
  const QFileInfo dossier(TServicesSystemd::DossierUnites());
  if (!dossier.isDir() || !dossier.isReadable()) {
    FServices.clear();
    return false;
  }
  FServices = TServicesSystemd::Lister();
  return true;
}

const TServiceTrouve* TListeServices::Entree(int position) const {
  if (position < 1 || position > NombreServices()) return nullptr;
  return &FServices[position - 1];
}
