/*
 * Presents an INI file as a tree of keys and values whose operations answer errno codes. An object
 * holds just the file's path, and the operations open their own QSettings on it. Reads pass
 * through Lire, which first asks OuvrirCle whether the key exists; writes pass through Ecrire,
 * which first asks CreerCle whether the file can be written. The machine folder is the one setting
 * shared between objects, and a mutex guards it.
 */
#include "platform/RegistreIni.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

std::mutex GVerrou;
QString GDossierMachine;  // set by DefinirDossierMachine

// A path "Software\Corvane\Traces\" becomes "Software/Corvane/Traces"; empty when no part remains.
QString CheminQSettings(const QString& chemin) {
  // Dropping the empty parts also absorbs leading and doubled separators, so that one key has one
  // spelling in QSettings.
  QStringList parties = QString(chemin)
                            .replace(QLatin1Char('\\'), QLatin1Char('/'))
                            .split(QLatin1Char('/'), Qt::SkipEmptyParts);
  return parties.join(QLatin1Char('/'));
}

int CodeStatut(const QSettings& s) {
  switch (s.status()) {
    case QSettings::NoError:
      return 0;
    case QSettings::AccessError:
      return EACCES;
    case QSettings::FormatError:
      return EINVAL;
  }
  return EINVAL;
}

// QSettings answers NoError for a file it could not open: check readability ourselves.
int CodeLecture(const QString& fichier) {
  const QFileInfo info(fichier);
  // A file that does not exist yet is no error here: it reads as a store without keys, and
  // OuvrirCle then answers ENOENT.
  if (info.exists() && !info.isReadable()) return EACCES;
  return 0;
}

}  // namespace

// The path is settled at construction: a later DefinirDossierMachine does not move an existing
// object.
TRegistreIni::TRegistreIni(TRacineRegistre racine) : FFichier(FichierRacine(racine)) {}

void TRegistreIni::DefinirDossierMachine(const QString& dossier) {
  std::lock_guard verrou(GVerrou);
  GDossierMachine = dossier;
}

QString TRegistreIni::DossierMachine() {
  {
    std::lock_guard verrou(GVerrou);
    if (!GDossierMachine.isEmpty()) return GDossierMachine;
  }
  const QString env = qEnvironmentVariable("VELIMAR_REGISTRE_MACHINE");
  if (!env.isEmpty()) return env;
  return QStringLiteral("/etc/xdg/Corvane");
}

QString TRegistreIni::FichierRacine(TRacineRegistre racine) {
  if (racine == TRacineRegistre::Machine) return DossierMachine() + QStringLiteral("/registre.ini");
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Corvane/registre.ini");
}

int TRegistreIni::OuvrirCle(const QString& chemin) const {
  const QString groupe = CheminQSettings(chemin);
  if (groupe.isEmpty()) return EINVAL;
  if (const int c = CodeLecture(FFichier)) return c;
  QSettings s(FFichier, QSettings::IniFormat);
  if (const int c = CodeStatut(s)) return c;
  s.beginGroup(groupe);
  return s.childKeys().isEmpty() && s.childGroups().isEmpty() ? ENOENT : 0;
}

// Creates the folder but no key: an INI file cannot show a key without values, so for a new key
// OuvrirCle goes on answering ENOENT until Ecrire stores a first value.
int TRegistreIni::CreerCle(const QString& chemin) const {
  if (CheminQSettings(chemin).isEmpty()) return EINVAL;
  const QFileInfo info(FFichier);
  if (!QDir().mkpath(info.absolutePath())) return EACCES;
  // An existing file must be writable itself; for a missing one, the folder must allow its
  // creation.
  if (info.exists() ? !info.isWritable() : !QFileInfo(info.absolutePath()).isWritable()) return EACCES;
  if (const int c = CodeLecture(FFichier)) return c;
  // Opening parses the file, so a malformed one answers EINVAL before a write is tried.
  QSettings s(FFichier, QSettings::IniFormat);
  return CodeStatut(s);
}

int TRegistreIni::Lire(const QString& chemin, const QString& nom, QVariant& valeur) const {
  if (const int c = OuvrirCle(chemin)) return c;
  QSettings s(FFichier, QSettings::IniFormat);
  const QString cle = CheminQSettings(chemin) + QLatin1Char('/') + nom;
  // The empty name is ruled out first: QSettings drops a trailing "/", so "A/B/" would read the
  // value B of key A.
  if (nom.isEmpty() || !s.contains(cle)) return ENOENT;
  valeur = s.value(cle);
  return 0;
}

int TRegistreIni::LireChaine(const QString& chemin, const QString& nom, QString& valeur) const {
  QVariant v;
  if (const int c = Lire(chemin, nom, v)) return c;
  // QSettings splits unquoted text at its commas: Nom=a,b arrives as a list of two and answers
  // EMEDIUMTYPE, while a list of one gives its item.
  if (v.typeId() == QMetaType::QStringList) {
    const QStringList l = v.toStringList();
    if (l.size() != 1) return EMEDIUMTYPE;
    valeur = l.first();
    return 0;
  }
  if (!v.isValid() || !v.canConvert<QString>()) return EMEDIUMTYPE;
  valeur = v.toString();
  return 0;
}

int TRegistreIni::LireListe(const QString& chemin, const QString& nom, QStringList& valeur) const {
  QVariant v;
  if (const int c = Lire(chemin, nom, v)) return c;
  if (!v.isValid()) {
    valeur.clear();  // an empty list is written as an invalid value
  } else if (v.typeId() == QMetaType::QStringList) {
    valeur = v.toStringList();
  } else if (v.canConvert<QString>()) {
    valeur = QStringList{v.toString()};
  } else {
    return EMEDIUMTYPE;
  }
  return 0;
}

int TRegistreIni::Ecrire(const QString& chemin, const QString& nom, const QVariant& valeur) const {
  if (nom.isEmpty()) return EINVAL;
  if (const int c = CreerCle(chemin)) return c;
  QSettings s(FFichier, QSettings::IniFormat);
  s.setValue(CheminQSettings(chemin) + QLatin1Char('/') + nom, valeur);
  // Without sync the file would be written after the status was read, and a failed write would
  // answer 0.
  s.sync();
  return CodeStatut(s);
}

int TRegistreIni::EcrireChaine(const QString& chemin, const QString& nom, const QString& valeur) const {
  return Ecrire(chemin, nom, QVariant(valeur));
}

int TRegistreIni::EcrireListe(const QString& chemin, const QString& nom, const QStringList& valeur) const {
  return Ecrire(chemin, nom, QVariant(valeur));
}

int TRegistreIni::DetruireCle(const QString& chemin) const {
  if (const int c = OuvrirCle(chemin)) return c;
  if (!QFileInfo(FFichier).isWritable()) return EACCES;
  QSettings s(FFichier, QSettings::IniFormat);
  s.remove(CheminQSettings(chemin));
  s.sync();
  return CodeStatut(s);
}

QString TRegistreIni::TexteErreur(int code) { return QString::fromLocal8Bit(std::strerror(code)); }
