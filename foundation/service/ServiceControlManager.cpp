/*
 * Turns the program's service object into an installation request for the systemd layer, and
 * removes, finds or queries services through that same layer. Failures come back from it as codes
 * with arguments, which Echec turns into a readable message and a hint that more rights may help.
 * The bulk removal chains the other operations: it searches by display name, removes each service
 * found, waits, reads the state and adds a line to the report. The manager keeps no state between
 * calls; only TListeServices holds data, the result of its last Charger.
 */
#include "foundation/service/ServiceControlManager.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cerrno>

#include "foundation/service/ServiceNTCorvane.h"
#include "foundation/text/KrFormat.h"
#include "platform/RegistreIni.h"

namespace {

// Adds the group to the machine's list of load-order groups. On a fresh machine the list does
// not exist yet and is created; a list that exists but cannot be read is left alone.
void AjouterGroupe(const QString& groupe) {
  const TRegistreIni registre(TRacineRegistre::Machine);
  const QString cle = QString::fromLatin1(TServiceControlManager::CleOrdreGroupes);
  QStringList liste;
  const int code = registre.LireListe(cle, QStringLiteral("List"), liste);
  // ENOENT goes on with an empty list, which the write below creates. Another error stops here,
  // since writing would replace groups that could not be read.
  if (code != 0 && code != ENOENT) return;
  liste.removeAll(QString());
  // The list is written only when the group is new, so the removal of blank entries just above
  // reaches the registry only along with an addition.
  if (liste.contains(groupe)) return;
  liste.append(groupe);
  (void)registre.EcrireListe(cle, QStringLiteral("List"), liste);
}

QString NomChamp(TChampService champ) {
  switch (champ) {
    case TChampService::NomAffichage:
      return LoadResString(ServiceControlManager_RS_ChampTitre);
    case TChampService::Descriptif:
      return LoadResString(ServiceControlManager_RS_ChampDescriptif);
    case TChampService::Executable:
      return LoadResString(ServiceControlManager_RS_ChampExecutable);
    case TChampService::Argument:
      return LoadResString(ServiceControlManager_RS_ChampParametre);
    case TChampService::Utilisateur:
      return LoadResString(ServiceControlManager_RS_ChampCompte);
    case TChampService::Credential:
      return LoadResString(ServiceControlManager_RS_ChampSecret);
    case TChampService::Aucun:
      break;
  }
  return {};
}

// The message of a resource with the error's arguments, missing ones empty.
QString Message(const TResourceString& ressource, QStringList arguments, qsizetype nombre) {
  while (arguments.size() < nombre) arguments.append(QString());
  // Exactly `nombre` values reach Format, one for each %s of the text; surplus arguments are
  // ignored.
  QVariantList valeurs;
  for (qsizetype i = 0; i < nombre; ++i) valeurs.append(arguments[i]);
  return Format(LoadResString(ressource), valeurs);
}

}  // namespace

TEchecServiceNT TServiceControlManager::Echec(const TErreurService& e) {
  TEchecServiceNT r;
  const QStringList& a = e.Arguments;
  switch (e.Code) {
    case TCodeErreurService::Aucune:
      // An empty Raison is how callers recognise that there was no failure.
      return r;
    case TCodeErreurService::IdentifiantRefuse:
      r.Raison = Message(ServiceControlManager_RS_ErreurIdentifiant, a, 1);
      break;
    case TCodeErreurService::CaractereRefuse:
      // The field's name comes from Champ, not from Arguments; value(0) gives an empty text when
      // the argument is missing, where an index would be out of range.
      r.Raison = Message(ServiceControlManager_RS_ErreurCaractere, {a.value(0), NomChamp(e.Champ)}, 2);
      break;
    case TCodeErreurService::BarreObliqueFinale:
      r.Raison = Message(ServiceControlManager_RS_ErreurBarreObliqueFinale, {NomChamp(e.Champ)}, 1);
      break;
    case TCodeErreurService::ExecutableNonAbsolu:
      r.Raison = Message(ServiceControlManager_RS_ErreurExecutable, a, 1);
      break;
    case TCodeErreurService::CompteRefuse:
      r.Raison = Message(ServiceControlManager_RS_ErreurCompteRefuse, a, 1);
      break;
    case TCodeErreurService::CompteInconnu:
      // The text names the account twice, the second time inside the useradd command it suggests,
      // so the single argument is passed twice.
      r.Raison = Message(ServiceControlManager_RS_ErreurCompteInconnu, {a.value(0), a.value(0)}, 2);
      break;
    case TCodeErreurService::CredentialRefuse:
      r.Raison = Message(ServiceControlManager_RS_ErreurSecret, a, 1);
      break;
    case TCodeErreurService::UniteTropGrande:
      r.Raison = Message(ServiceControlManager_RS_ErreurUniteTropGrande, a, 2);
      break;
    case TCodeErreurService::ServiceExistant:
      r.Raison = Message(ServiceControlManager_RS_ErreurServiceExistant, a, 1);
      break;
    case TCodeErreurService::ServiceAbsent:
      r.Raison = Message(ServiceControlManager_RS_ErreurServiceAbsent, a, 1);
      break;
    case TCodeErreurService::EcritureImpossible:
      r.Raison = Message(ServiceControlManager_RS_ErreurEcriture, a, 2);
      // Only these two codes mean that permission was refused; a full disk, for example, would not
      // be cured by running as root.
      r.DroitsInsuffisants = e.CodeSysteme == EACCES || e.CodeSysteme == EPERM;
      break;
    case TCodeErreurService::SuppressionImpossible:
      r.Raison = Message(ServiceControlManager_RS_ErreurSuppression, a, 2);
      r.DroitsInsuffisants = e.CodeSysteme == EACCES || e.CodeSysteme == EPERM;
      break;
    case TCodeErreurService::CommandeIntrouvable:
      r.Raison = Message(ServiceControlManager_RS_ErreurCommandeIntrouvable, a, 1);
      break;
    case TCodeErreurService::CommandeNonLancee:
      r.Raison = Message(ServiceControlManager_RS_ErreurCommandeNonLancee, a, 2);
      break;
    case TCodeErreurService::CommandeEchouee:
      // systemd answers unprivileged callers with an authentication or access error.
      r.Raison = Message(ServiceControlManager_RS_ErreurCommandeEchouee, a, 3);
      r.DroitsInsuffisants = true;
      break;
  }
  return r;
}

bool TServiceControlManager::InstallerServiceNT(const TServiceNTCorvane& service) {
  TEchecServiceNT echec;
  return InstallerServiceNT(service, echec);
}

bool TServiceControlManager::InstallerServiceNT(const TServiceNTCorvane& service, TEchecServiceNT& echec) {
  // Clears what an earlier call may have left, so that a success ends with an empty Raison.
  echec = {};
  if (service.EstLance()) {
    echec.Raison = LoadResString(ServiceControlManager_RS_ErreurServiceLance);
    return false;
  }
  // An empty title would give a display name that systemd reads back without its final space,
  // and a very long one a unit too large to be listed: neither could be found again.
  if (service.Titre().trimmed().isEmpty()) {
    echec.Raison = LoadResString(ServiceControlManager_RS_ErreurTitreVide);
    return false;
  }
  // size() counts UTF-16 units: 256 are accepted, 257 refused, and a character outside the basic
  // plane counts for two.
  if (service.Titre().size() > LongueurMaxTitre) {
    echec.Raison = Format(LoadResString(ServiceControlManager_RS_ErreurTitreTropLong),
                          {QString::number(service.Titre().size()), QString::number(LongueurMaxTitre)});
    return false;
  }
  TInstallationService installation;
  installation.Identifiant = service.Identifiant();
  installation.NomAffichage = service.NomAffichage();
  installation.Descriptif = service.Description();
  // The service will run the very executable that is performing the installation, by its absolute
  // path.
  installation.Executable = QCoreApplication::applicationFilePath();
  installation.Arguments = service.ParametresLigneDeCommande();
  installation.Arguments << QStringLiteral("-svc");
  installation.Secrets = service.Secrets();
  TErreurService erreur;
  const bool cree = TServicesSystemd::Installer(installation, erreur);
  // The outcome of AjouterGroupe changes neither `cree` nor `erreur`: the answer depends on the
  // installation alone.
  if (!service.NomGroupe().isEmpty()) AjouterGroupe(service.NomGroupe());
  if (!cree) echec = Echec(erreur);
  return cree;
}

// The four overloads all end in the one that takes a name and `echec`; those without `echec` drop
// the reason and keep only the result.
bool TServiceControlManager::DesinstallerServiceNT(const TServiceNTCorvane& service) {
  return DesinstallerServiceNT(service.Identifiant());
}

bool TServiceControlManager::DesinstallerServiceNT(const TServiceNTCorvane& service, TEchecServiceNT& echec) {
  return DesinstallerServiceNT(service.Identifiant(), echec);
}

bool TServiceControlManager::DesinstallerServiceNT(const QString& nom) {
  TEchecServiceNT echec;
  return DesinstallerServiceNT(nom, echec);
}

bool TServiceControlManager::DesinstallerServiceNT(const QString& nom, TEchecServiceNT& echec) {
  TErreurService erreur;
  const bool ok = TServicesSystemd::Desinstaller(nom, erreur);
  echec = ok ? TEchecServiceNT{} : Echec(erreur);
  return ok;
}

bool TServiceControlManager::ChercherServicesCorvane(QStringList& noms, QStringList& nomsAffichage,
                                                     const QString& critere) {
  TListeServices liste;
  liste.Charger();
  bool trouve = false;
  for (int i = 1; i <= liste.NombreServices(); ++i) {
    // Positions start at 1, and the loop stays within NombreServices(), so the entry is never null
    // here.
    const TServiceTrouve* s = liste.Entree(i);
    if (!s->NomAffichage.startsWith(QLatin1String(PrefixeNomAffichage))) continue;
    // The criterion is sought in the whole display name, prefix included: "Corvane" selects every
    // service that passed the test above.
    if (!critere.isEmpty() && !s->NomAffichage.contains(critere, Qt::CaseSensitive)) continue;
    // Both lists grow together, so the same index describes the same service. They are not cleared
    // first: entries already there stay in front.
    noms << s->Nom;
    nomsAffichage << s->NomAffichage;
    trouve = true;
  }
  return trouve;
}

QString TServiceControlManager::MessageEtat(int etat, const QString& nomAffichage) {
  // The index is the state number given by EtatDuServiceNT, so the order matters: 0 is removed, 1
  // stopped, 4 running, 7 paused. A further state needs both an entry here and a higher bound in
  // the test below.
  static const TResourceString* const messages[] = {
      &ServiceControlManager_RS_NTServiceEstSupprime,    &ServiceControlManager_RS_NTServiceEstArrete,
      &ServiceControlManager_RS_NTServiceDemarre,        &ServiceControlManager_RS_NTServiceSArrete,
      &ServiceControlManager_RS_NTServiceEstDemarre,     &ServiceControlManager_RS_NTServiceReDemarre,
      &ServiceControlManager_RS_NTServiceVaEtreSuspendu, &ServiceControlManager_RS_NTServiceEstSuspendu,
  };
  if (etat < 0 || etat > 7) return {};
  return Format(LoadResString(*messages[etat]), {nomAffichage});
}

bool TServiceControlManager::DesinstallerServicesCorvane(const QString& critere, QString& rapport) {
  rapport.clear();
  QStringList noms;
  QStringList nomsAffichage;
  // Finding nothing counts as success, with an empty report.
  if (!ChercherServicesCorvane(noms, nomsAffichage, critere)) return true;
  bool tous = true;
  for (qsizetype i = 0; i < noms.size(); ++i) {
    TEchecServiceNT echec;
    QString ligne;
    if (DesinstallerServiceNT(noms[i], echec)) {
      // The pause comes before the state is read, to let the removal take effect; it is repeated
      // for each service removed, so three removals add about three seconds. State 0 then gives
      // the "supprimé" line.
      TServicesSystemd::Attendre(AttenteApresSuppressionMs);
      ligne = MessageEtat(EtatDuServiceNT(noms[i]), nomsAffichage[i]);
    } else {
      // The state would not tell: systemd may not know the unit it failed to remove.
      tous = false;
      ligne = Format(LoadResString(ServiceControlManager_RS_NTServiceNonSupprime),
                     {nomsAffichage[i], echec.Raison});
    }
    // MessageEtat answers an empty text for a state outside 0 to 7; skipping it avoids a blank
    // line in the report.
    if (ligne.isEmpty()) continue;
    // The separator goes in front of every line but the first, so the report neither starts nor
    // ends with CR LF.
    if (!rapport.isEmpty()) rapport += QStringLiteral("\r\n");
    rapport += ligne;
  }
  return tous;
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

// False means that the folder is missing or unreadable, and the previous list is dropped rather
// than left stale. True with no entries means that the folder was read and nothing was listed.
bool TListeServices::Charger() {
  const QFileInfo dossier(TServicesSystemd::DossierUnites());
  if (!dossier.isDir() || !dossier.isReadable()) {
    FServices.clear();
    return false;
  }
  FServices = TServicesSystemd::Lister();
  return true;
}

// With three services, positions 1 to 3 give indexes 0 to 2, while 0 and 4 give null. The pointer
// refers to an element of FServices: it must not be used after another Charger or once this object
// is gone.
const TServiceTrouve* TListeServices::Entree(int position) const {
  if (position < 1 || position > NombreServices()) return nullptr;
  return &FServices[position - 1];
}
