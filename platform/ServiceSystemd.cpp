#include "platform/ServiceSystemd.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>
#include <cerrno>
#include <mutex>

namespace {

constexpr qint64 TailleMaxUnite = 64 * 1024;
constexpr qint64 TailleMaxCredential = 64 * 1024;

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
bool EcrireFichierPrive(const QString& chemin, const QByteArray& contenu) {
  const QByteArray nom = QFile::encodeName(chemin);
  const int fd = ::open(nom.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  qsizetype ecrit = 0;
  while (ecrit < contenu.size()) {
    const ssize_t n = ::write(fd, contenu.constData() + ecrit, static_cast<size_t>(contenu.size() - ecrit));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    ecrit += n;
  }
  const bool ok = ecrit == contenu.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok) ::unlink(nom.constData());
  return ok;
}

QString CheminCredential(const QString& identifiant, const QString& nom) {
  return TServicesSystemd::DossierCredentials() + QLatin1Char('/') + identifiant + QLatin1Char('.') + nom;
}

std::optional<QString> LireUnite(const QString& fichier) {
  QFile f(fichier);
  if (!f.open(QIODevice::ReadOnly) || f.size() > TailleMaxUnite) return std::nullopt;
  return QString::fromUtf8(f.read(TailleMaxUnite));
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

bool TServicesSystemd::Installer(const TInstallationService& service, QString& erreur) {
  if (!TUniteSystemd::NomUniteValide(service.Identifiant)) {
    erreur = QStringLiteral("identifiant de service refusé : ") + service.Identifiant;
    return false;
  }
  const QString fichier = FichierUnite(service.Identifiant);
  if (QFileInfo::exists(fichier) || QFileInfo(fichier).isSymLink()) {
    erreur = QStringLiteral("le service existe déjà : ") + fichier;
    return false;
  }
  TDescriptionUnite d;
  d.NomAffichage = service.NomAffichage;
  d.Descriptif = service.Descriptif;
  d.Executable = service.Executable;
  d.Arguments = service.Arguments;
  d.Utilisateur = Utilisateur();
  for (const TSecretService& s : service.Secrets) {
    if (!TUniteSystemd::NomCredentialValide(s.Nom)) {
      erreur = QStringLiteral("credential refusé : ") + s.Nom;
      return false;
    }
    d.Credentials.append({s.Nom, CheminCredential(service.Identifiant, s.Nom)});
  }
  const QString texte = TUniteSystemd::Texte(d, erreur);
  if (texte.isEmpty()) return false;
  if (::getpwnam(d.Utilisateur.toLocal8Bit().constData()) == nullptr) {
    erreur = QStringLiteral("compte du service inconnu : ") + d.Utilisateur;
    return false;
  }

  QStringList ecrits;
  const auto annuler = [&ecrits] {
    for (const QString& f : ecrits) QFile::remove(f);
  };
  if (!d.Credentials.isEmpty() && !QFileInfo::exists(DossierCredentials())) {
    // A folder we create is private; an existing one keeps the mode its owner gave it.
    QDir().mkpath(DossierCredentials());
    QFile::setPermissions(DossierCredentials(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  for (qsizetype i = 0; i < service.Secrets.size(); ++i) {
    const QString& chemin = d.Credentials[i].Chemin;
    QFile::remove(chemin);  // a file left by an earlier installation of the same service
    if (!EcrireFichierPrive(chemin, service.Secrets[i].Valeur)) {
      erreur = QStringLiteral("écriture impossible : ") + chemin;
      annuler();
      return false;
    }
    ecrits << chemin;
  }
  QDir().mkpath(DossierUnites());
  QSaveFile f(fichier);
  if (!f.open(QIODevice::WriteOnly) || f.write(texte.toUtf8()) < 0 || !f.commit()) {
    erreur = QStringLiteral("écriture impossible : ") + fichier;
    annuler();
    return false;
  }
  ecrits << fichier;
  QFile::setPermissions(fichier, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

  const QString unite = service.Identifiant + QStringLiteral(".service");
  for (const QStringList& commande : {QStringList{QStringLiteral("daemon-reload")},
                                      QStringList{QStringLiteral("enable"), QStringLiteral("--"), unite}}) {
    const TResultatCommande r = Systemctl(commande);
    if (!r.Reussi()) {
      erreur = QStringLiteral("systemctl ") + commande.first() + QStringLiteral(" : ") +
               QString::fromLocal8Bit(r.Erreurs).trimmed();
      annuler();
      if (commande.first() != QStringLiteral("daemon-reload")) Systemctl({QStringLiteral("daemon-reload")});
      return false;
    }
  }
  return true;
}

bool TServicesSystemd::Desinstaller(const QString& identifiant) {
  if (!TUniteSystemd::NomUniteValide(identifiant) || !EstInstalle(identifiant)) return false;
  const QString fichier = FichierUnite(identifiant);
  if (!Systemctl({QStringLiteral("disable"), QStringLiteral("--"), identifiant + QStringLiteral(".service")})
           .Reussi())
    return false;
  const std::optional<QString> texte = LireUnite(fichier);
  if (!QFile::remove(fichier)) return false;
  // Only credential files of our own folder are deleted, whatever the unit names.
  const QString dossier = QDir(DossierCredentials()).absolutePath() + QLatin1Char('/');
  for (const TCredentialUnite& c : TUniteSystemd::LireCredentials(texte.value_or(QString()))) {
    const QString chemin = QFileInfo(c.Chemin).absoluteFilePath();
    if (chemin.startsWith(dossier) && !chemin.mid(dossier.size()).contains(QLatin1Char('/')))
      QFile::remove(chemin);
  }
  Systemctl({QStringLiteral("daemon-reload")});
  return true;
}

bool TServicesSystemd::EstInstalle(const QString& identifiant) {
  return TUniteSystemd::NomUniteValide(identifiant) && QFileInfo(FichierUnite(identifiant)).isFile();
}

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
    const QString identifiant = f.chopped(8);
    if (!TUniteSystemd::NomUniteValide(identifiant)) continue;
    const std::optional<QString> texte = LireUnite(dossier.filePath(f));
    if (!texte) continue;
    r.append({identifiant, TUniteSystemd::LireNomAffichage(*texte)});
  }
  return r;
}

std::optional<QByteArray> LireCredentialService(const QString& nom) {
  const QString dossier = qEnvironmentVariable("CREDENTIALS_DIRECTORY");
  if (dossier.isEmpty() || !TUniteSystemd::NomCredentialValide(nom)) return std::nullopt;
  QFile f(dossier + QLatin1Char('/') + nom);
  if (!f.open(QIODevice::ReadOnly) || f.size() > TailleMaxCredential) return std::nullopt;
  const QByteArray contenu = f.read(TailleMaxCredential + 1);
  if (contenu.size() > TailleMaxCredential) return std::nullopt;
  return contenu;
}
