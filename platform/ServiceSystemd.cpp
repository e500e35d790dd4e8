/*
 * Manages services as systemd units by writing files and running systemctl. Folders, account,
 * command runner and wait routine come from one process-wide configuration, copied out under its
 * mutex and used after its release. TUniteSystemd produces and parses the unit text, and Refuser
 * fills the error given back to the caller. Installer stores secrets in files of their own and
 * passes their paths to the unit; Desinstaller finds them again through the unit's text, and a
 * running service gets one by name from LireCredentialService.
 */
#include "platform/ServiceSystemd.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

constexpr qint64 TailleMaxCredential = 64 * 1024;

// Verrou guards the other fields. An empty string, null pointer or empty function means that
// nothing was set and the default applies.
struct TConfiguration {
  std::mutex Verrou;
  QString DossierUnites, DossierCredentials, Utilisateur;
  std::shared_ptr<IExecuteurCommandes> Executeur;
  std::function<void(int)> Attente;
};

TConfiguration& Config() {
  static TConfiguration c;
  return c;
}

// The value set by the program wins over the environment variable, and that over the default. An
// empty variable counts as unset: VELIMAR_UTILISATEUR_SERVICE="" still gives "velimar". The
// returned copy is made while the lock is held.
QString Reglage(QString TConfiguration::*champ, const char* variable, const char* defaut) {
  {
    std::lock_guard verrou(Config().Verrou);
    const QString& v = Config().*champ;
    if (!v.isEmpty()) return v;
  }
  const QString env = qEnvironmentVariable(variable);
  return env.isEmpty() ? QString::fromLatin1(defaut) : env;
}

void Definir(QString TConfiguration::*champ, const QString& valeur) {
  std::lock_guard verrou(Config().Verrou);
  Config().*champ = valeur;
}

// Writes a new file readable by its owner only; never follows or replaces an existing one.
// 0, or the errno of the failure (nothing is left behind then).
int EcrireFichierPrive(const QString& chemin, const QByteArray& contenu) {
  const QByteArray nom = QFile::encodeName(chemin);
  // O_EXCL refuses a name that exists, even as a dangling link, and the mode is given at creation,
  // so that the secret does not spend a moment under wider rights.
  const int fd = ::open(nom.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  qsizetype ecrit = 0;
  int code = 0;
  // write may take fewer bytes than asked, so the loop goes on from where the last call stopped.
  while (ecrit < contenu.size()) {
    const ssize_t n = ::write(fd, contenu.constData() + ecrit, static_cast<size_t>(contenu.size() - ecrit));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno; EIO makes it a failure instead of an endless loop.
      code = n < 0 ? errno : EIO;
      break;
    }
    ecrit += n;
  }
  // Brings out late errors, such as a failing disk, while the file can still be deleted.
  if (code == 0 && ::fsync(fd) != 0) code = errno;
  ::close(fd);
  if (code != 0) ::unlink(nom.constData());
  return code;
}

// Creates the folder when missing (its missing parents 0755, itself `mode`) and checks that
// this process may create and delete files in it. 0, or the errno that stops it.
int PreparerDossier(const QString& dossier, mode_t mode) {
  const QByteArray chemin = QFile::encodeName(QDir::cleanPath(QDir(dossier).absolutePath()));
  // Walks the path and stops at each "/" and at the end: "/a/b" tries "/a", then "/a/b". Starting
  // at 1 skips the root's own slash.
  for (qsizetype i = 1; i <= chemin.size(); ++i) {
    if (i < chemin.size() && chemin[i] != '/') continue;
    const QByteArray partie = chemin.left(i);
    const bool dernier = i == chemin.size();
    if (::mkdir(partie.constData(), dernier ? mode : 0755) == 0) {
      if (dernier) ::chmod(partie.constData(), mode);  // whatever the umask
    } else if (errno != EEXIST) {
      return errno;
    }
  }
  struct stat s {};
  if (::stat(chemin.constData(), &s) != 0) return errno;
  // mkdir also answers EEXIST when a plain file bears the name, so the type is checked here.
  if (!S_ISDIR(s.st_mode)) return ENOTDIR;
  // Creating and deleting entries takes both write and search rights on the folder. AT_EACCESS
  // tests the effective user, the one the later file operations run as.
  if (::faccessat(AT_FDCWD, chemin.constData(), W_OK | X_OK, AT_EACCESS) != 0) return errno;
  return 0;
}

void Refuser(TErreurService& erreur, TCodeErreurService code, QStringList arguments, int codeSysteme = 0) {
  erreur = {};
  erreur.Code = code;
  erreur.Arguments = std::move(arguments);
  erreur.CodeSysteme = codeSysteme;
}

QString TexteSysteme(int code) { return QString::fromLocal8Bit(::strerror(code)); }

// The error of a systemctl command that did not succeed; false when it succeeded.
bool EchecCommande(const QStringList& arguments, const TResultatCommande& r, TErreurService& erreur) {
  if (r.Reussi()) return false;
  const QString commande = QStringLiteral("systemctl ") + arguments.join(QLatin1Char(' '));
  if (!r.Lance && r.Echec == TEchecCommande::Introuvable) {
    Refuser(erreur, TCodeErreurService::CommandeIntrouvable, {commande});
  } else if (!r.Lance) {
    Refuser(erreur, TCodeErreurService::CommandeNonLancee, {commande, r.ErreurSysteme});
  } else {
    // The error stream says why systemctl failed; the normal output is used when that stream is
    // empty.
    QString texte = QString::fromLocal8Bit(r.Erreurs.isEmpty() ? r.Sortie : r.Erreurs).trimmed();
    if (texte.size() > 2000) texte = texte.left(2000) + QStringLiteral("…");
    Refuser(erreur, TCodeErreurService::CommandeEchouee, {commande, QString::number(r.CodeSortie), texte});
  }
  return true;
}

// For service "relais" and secret "cle" the default folder gives /etc/credstore/relais.cle. The
// prefix lets two services use the same secret name.
QString CheminCredential(const QString& identifiant, const QString& nom) {
  return TServicesSystemd::DossierCredentials() + QLatin1Char('/') + identifiant + QLatin1Char('.') + nom;
}

std::optional<QString> LireUnite(const QString& fichier) {
  QFile f(fichier);
  // The read is bounded as well, since the file may grow after its size was checked.
  if (!f.open(QIODevice::ReadOnly) || f.size() > TServicesSystemd::TailleMaxUnite) return std::nullopt;
  return QString::fromUtf8(f.read(TServicesSystemd::TailleMaxUnite));
}

}  // namespace

void TServicesSystemd::DefinirDossierUnites(const QString& d) { Definir(&TConfiguration::DossierUnites, d); }
void TServicesSystemd::DefinirDossierCredentials(const QString& d) {
  Definir(&TConfiguration::DossierCredentials, d);
}
void TServicesSystemd::DefinirUtilisateur(const QString& u) { Definir(&TConfiguration::Utilisateur, u); }
QString TServicesSystemd::DossierUnites() {
  return Reglage(&TConfiguration::DossierUnites, "VELIMAR_DOSSIER_UNITES", "/etc/systemd/system");
}
QString TServicesSystemd::DossierCredentials() {
  return Reglage(&TConfiguration::DossierCredentials, "VELIMAR_DOSSIER_CREDENTIALS", "/etc/credstore");
}
QString TServicesSystemd::Utilisateur() {
  return Reglage(&TConfiguration::Utilisateur, "VELIMAR_UTILISATEUR_SERVICE", "velimar");
}

void TServicesSystemd::DefinirExecuteur(std::shared_ptr<IExecuteurCommandes> executeur) {
  std::lock_guard verrou(Config().Verrou);
  Config().Executeur = std::move(executeur);
}

void TServicesSystemd::DefinirAttente(std::function<void(int)> attente) {
  std::lock_guard verrou(Config().Verrou);
  Config().Attente = std::move(attente);
}

void TServicesSystemd::Attendre(int millisecondes) {
  // Copied under the lock and called outside it: the mutex is not recursive, so a routine that
  // called one of the Definir methods would otherwise block itself.
  std::function<void(int)> attente;
  {
    std::lock_guard verrou(Config().Verrou);
    attente = Config().Attente;
  }
  if (attente) {
    attente(millisecondes);
  } else {
    QThread::msleep(static_cast<unsigned long>(millisecondes));
  }
}

TResultatCommande TServicesSystemd::Systemctl(const QStringList& arguments) {
  // The shared pointer keeps the runner alive if another thread replaces it during the command,
  // and a slow command does not hold the lock.
  std::shared_ptr<IExecuteurCommandes> executeur;
  {
    std::lock_guard verrou(Config().Verrou);
    executeur = Config().Executeur;
  }
  if (!executeur) executeur = std::make_shared<TExecuteurProcessus>();
  return executeur->Executer(QStringLiteral("systemctl"), arguments);
}

QString TServicesSystemd::FichierUnite(const QString& identifiant) {
  return DossierUnites() + QLatin1Char('/') + identifiant + QStringLiteral(".service");
}

// The checks that write nothing come first: names, unit text, size, account, existing unit.
// Folders, secrets and the unit file follow, then the systemctl commands. Once files are being
// written, a failure deletes those already completed, but folders created on the way stay. The
// service is enabled for the next boot, not started.
bool TServicesSystemd::Installer(const TInstallationService& service, TErreurService& erreur) {
  erreur = {};
  if (!TUniteSystemd::NomUniteValide(service.Identifiant)) {
    Refuser(erreur, TCodeErreurService::IdentifiantRefuse, {service.Identifiant});
    return false;
  }
  const QString fichier = FichierUnite(service.Identifiant);
  TDescriptionUnite d;
  d.NomAffichage = service.NomAffichage;
  d.Descriptif = service.Descriptif;
  d.Executable = service.Executable;
  d.Arguments = service.Arguments;
  d.Utilisateur = Utilisateur();
  for (const TSecretService& s : service.Secrets) {
    if (!TUniteSystemd::NomCredentialValide(s.Nom)) {
      Refuser(erreur, TCodeErreurService::CredentialRefuse, {s.Nom});
      return false;
    }
    // Appended in the order of service.Secrets, because the writing loop pairs the two lists by
    // index.
    d.Credentials.append({s.Nom, CheminCredential(service.Identifiant, s.Nom)});
  }
  const QString texte = TUniteSystemd::Texte(d, erreur);
  if (texte.isEmpty()) return false;
  const QByteArray octets = texte.toUtf8();
  // The limit counts UTF-8 bytes, so "é" counts for two. LireUnite refuses a larger file: Lister
  // would skip the service, and Desinstaller would not learn its credentials.
  if (octets.size() > TailleMaxUnite) {
    Refuser(erreur, TCodeErreurService::UniteTropGrande,
            {QString::number(octets.size()), QString::number(TailleMaxUnite)});
    return false;
  }
  // systemd accepts a unit whose account does not exist and fails only when starting it, so the
  // account is checked now.
  if (::getpwnam(d.Utilisateur.toLocal8Bit().constData()) == nullptr) {
    Refuser(erreur, TCodeErreurService::CompteInconnu, {d.Utilisateur});
    return false;
  }
  // exists() follows links and answers false for a dangling one; isSymLink catches that case.
  if (QFileInfo::exists(fichier) || QFileInfo(fichier).isSymLink()) {
    Refuser(erreur, TCodeErreurService::ServiceExistant, {fichier});
    return false;
  }
  if (const int code = PreparerDossier(DossierUnites(), 0755)) {
    Refuser(erreur, TCodeErreurService::EcritureImpossible, {DossierUnites(), TexteSysteme(code)}, code);
    return false;
  }
  // A credential folder we create is private; an existing one keeps the mode its owner gave it.
  if (!d.Credentials.isEmpty()) {
    if (const int code = PreparerDossier(DossierCredentials(), 0700)) {
      Refuser(erreur, TCodeErreurService::EcritureImpossible, {DossierCredentials(), TexteSysteme(code)},
              code);
      return false;
    }
  }

  QStringList ecrits;
  // The list is captured by reference, so the lambda deletes whatever has been written by the time
  // it runs.
  const auto annuler = [&ecrits] {
    for (const QString& f : ecrits) QFile::remove(f);
  };
  for (qsizetype i = 0; i < service.Secrets.size(); ++i) {
    const QString& chemin = d.Credentials[i].Chemin;
    // The O_EXCL open would otherwise answer EEXIST. No unit of this name is installed at this
    // point, as checked above.
    QFile::remove(chemin);  // a file left by an earlier installation of the same service
    if (const int code = EcrireFichierPrive(chemin, service.Secrets[i].Valeur)) {
      Refuser(erreur, TCodeErreurService::EcritureImpossible, {chemin, TexteSysteme(code)}, code);
      annuler();
      return false;
    }
    // Listed once complete: EcrireFichierPrive deletes its own file when a write fails.
    ecrits << chemin;
  }
  // QSaveFile writes to a temporary file and renames it at commit, so a failed write leaves no
  // partial unit under the final name.
  QSaveFile f(fichier);
  if (!f.open(QIODevice::WriteOnly) || f.write(octets) < 0 || !f.commit()) {
    Refuser(erreur, TCodeErreurService::EcritureImpossible, {fichier, f.errorString()});
    annuler();
    return false;
  }
  ecrits << fichier;
  // Mode 0644, whatever the umask.
  QFile::setPermissions(fichier, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

  const QString unite = service.Identifiant + QStringLiteral(".service");
  // The reload makes systemd read the new file before enable refers to it. "--" ends the options,
  // so that a name beginning with "-" is not read as one.
  for (const QStringList& commande : {QStringList{QStringLiteral("daemon-reload")},
                                      QStringList{QStringLiteral("enable"), QStringLiteral("--"), unite}}) {
    if (EchecCommande(commande, Systemctl(commande), erreur)) {
      annuler();
      // When enable fails, systemd has already loaded the unit; this reload makes it forget the
      // deleted file. Its own result is dropped, so that the caller sees why enable failed.
      if (commande.first() != QStringLiteral("daemon-reload")) Systemctl({QStringLiteral("daemon-reload")});
      return false;
    }
  }
  return true;
}

bool TServicesSystemd::Desinstaller(const QString& identifiant) {
  TErreurService erreur;
  return Desinstaller(identifiant, erreur);
}

// disable runs while the unit file still exists, since systemctl takes from it the links to
// remove. If it fails, nothing has been deleted. disable does not stop a running service, and no
// stop command is sent here.
bool TServicesSystemd::Desinstaller(const QString& identifiant, TErreurService& erreur) {
  erreur = {};
  if (!TUniteSystemd::NomUniteValide(identifiant)) {
    Refuser(erreur, TCodeErreurService::IdentifiantRefuse, {identifiant});
    return false;
  }
  const QString fichier = FichierUnite(identifiant);
  if (!EstInstalle(identifiant)) {
    Refuser(erreur, TCodeErreurService::ServiceAbsent, {fichier});
    return false;
  }
  // Checked before disabling, so that a unit that cannot be deleted is not left disabled.
  const QByteArray dossierUnites = QFile::encodeName(DossierUnites());
  if (::faccessat(AT_FDCWD, dossierUnites.constData(), W_OK | X_OK, AT_EACCESS) != 0) {
    const int code = errno;
    Refuser(erreur, TCodeErreurService::SuppressionImpossible, {fichier, TexteSysteme(code)}, code);
    return false;
  }
  const QStringList desactiver{QStringLiteral("disable"), QStringLiteral("--"),
                               identifiant + QStringLiteral(".service")};
  if (EchecCommande(desactiver, Systemctl(desactiver), erreur)) return false;
  // Read before the deletion, because the credential paths are taken from this text. If it cannot
  // be read, the unit is still removed and the credential files stay.
  const std::optional<QString> texte = LireUnite(fichier);
  if (::unlink(QFile::encodeName(fichier).constData()) != 0) {
    const int code = errno;
    Refuser(erreur, TCodeErreurService::SuppressionImpossible, {fichier, TexteSysteme(code)}, code);
    return false;
  }
  // Only credential files of our own folder are deleted, whatever the unit names.
  const QString dossier = QDir(DossierCredentials()).absolutePath() + QLatin1Char('/');
  for (const TCredentialUnite& c : TUniteSystemd::LireCredentials(texte.value_or(QString()))) {
    const QString chemin = QFileInfo(c.Chemin).absoluteFilePath();
    // With /etc/credstore, "/etc/credstore/relais.cle" is deleted, but "/etc/credstore/autre/cle"
    // is not, being in a subfolder. The slash at the end of the prefix keeps out
    // "/etc/credstore.old/cle".
    if (chemin.startsWith(dossier) && !chemin.mid(dossier.size()).contains(QLatin1Char('/')))
      QFile::remove(chemin);
  }
  // The result is dropped: the unit file is already gone, so the removal counts as done.
  Systemctl({QStringLiteral("daemon-reload")});
  return true;
}

bool TServicesSystemd::EstInstalle(const QString& identifiant) {
  return TUniteSystemd::NomUniteValide(identifiant) && QFileInfo(FichierUnite(identifiant)).isFile();
}

// An invalid name and a failed command both give ETAT_SERVICE_INCONNU. systemctl show also
// succeeds for a unit that does not exist, which is why LoadState is requested along with the
// activity.
int TServicesSystemd::Etat(const QString& identifiant) {
  if (!TUniteSystemd::NomUniteValide(identifiant)) return ETAT_SERVICE_INCONNU;
  const TResultatCommande r =
      Systemctl({QStringLiteral("show"), QStringLiteral("--property=LoadState,ActiveState,FreezerState"),
                 QStringLiteral("--"), identifiant + QStringLiteral(".service")});
  if (!r.Reussi()) return ETAT_SERVICE_INCONNU;
  return TUniteSystemd::EtatDepuisProprietes(r.Sortie);
}

QList<TServiceTrouve> TServicesSystemd::Lister() {
  QList<TServiceTrouve> r;
  const QDir dossier(DossierUnites());
  const QStringList fichiers = dossier.entryList({QStringLiteral("*.service")}, QDir::Files, QDir::Name);
  for (const QString& f : fichiers) {
    // Removes the 8 characters of ".service": "relais.service" gives "relais".
    const QString identifiant = f.chopped(8);
    if (!TUniteSystemd::NomUniteValide(identifiant)) continue;
    const std::optional<QString> texte = LireUnite(dossier.filePath(f));
    // A unit that cannot be read or is too large is left out without an error.
    if (!texte) continue;
    r.append({identifiant, TUniteSystemd::LireNomAffichage(*texte)});
  }
  return r;
}

std::optional<QByteArray> LireCredentialService(const QString& nom) {
  // systemd sets this variable for a service that has credentials; a program started by hand
  // normally lacks it and gets nullopt.
  const QString dossier = qEnvironmentVariable("CREDENTIALS_DIRECTORY");
  if (dossier.isEmpty() || !TUniteSystemd::NomCredentialValide(nom)) return std::nullopt;
  QFile f(dossier + QLatin1Char('/') + nom);
  if (!f.open(QIODevice::ReadOnly) || f.size() > TailleMaxCredential) return std::nullopt;
  // Asks for one byte more than the 65,536 allowed: a file that grew after the size check then
  // shows as too long and is refused, not cut.
  const QByteArray contenu = f.read(TailleMaxCredential + 1);
  if (contenu.size() > TailleMaxCredential) return std::nullopt;
  return contenu;
}
