/*
 * Builds the names of a base's side files, lists those that exist and deletes them. All paths
 * derive from one root, the base's full name without its last extension. Supprimer works through
 * the list in the order Lister gives, which places a folder's contents before the folder.
 */
#include "bases/FichiersAnnexesBase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace FichiersAnnexesBase {

namespace {

const QString Utilisateurs = QStringLiteral("UTILISATEURS");

// "<dir>/<stem>" for the base's full name (the stem trimmed).
QString Racine(const QString& nomBase) {
  // Only the last extension goes: "Ecole.v2.net" gives the stem "Ecole.v2".
  const QFileInfo info(QDir::cleanPath(QFileInfo(nomBase).absoluteFilePath()));
  return info.absoluteDir().filePath(info.completeBaseName().trimmed());
}

// Kind 2 and ident 26 with "util" give "02_0000001a.util" in the users' folder.
QString NomParUtilisateur(const QString& nomBase, uint8_t genre, uint32_t ident, const QString& extension) {
  return QStringLiteral("%1/%2_%3.%4")
      .arg(DossierUtilisateurs(nomBase))
      .arg(genre, 2, 16, QLatin1Char('0'))
      .arg(ident, 8, 16, QLatin1Char('0'))
      .arg(extension);
}

// Hidden and system entries count too: one left unlisted would keep its folder from being empty,
// and rmdir would fail.
const QDir::Filters TousSansSuivre = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

// Lists the entries under `dossier`, deepest first; a link is an entry, never entered.
void ListerArbre(const QString& dossier, QStringList& noms) {
  const QFileInfoList entrees = QDir(dossier).entryInfoList(TousSansSuivre, QDir::Name);
  for (const QFileInfo& e : entrees) {
    if (e.isDir() && !e.isSymLink()) ListerArbre(e.absoluteFilePath(), noms);
    noms.append(e.absoluteFilePath());
  }
}

// Removes one entry: a link or a file with remove, a real folder with rmdir (it must be empty).
bool Retirer(const QString& nom) {
  const QFileInfo info(nom);
  // The link test is needed because isDir follows links and would send a link to a folder to
  // rmdir.
  if (info.isSymLink() || !info.isDir()) return QFile::remove(nom);
  return QDir().rmdir(nom);
}

}  // namespace

QString DossierUtilisateurs(const QString& nomBase) { return Racine(nomBase) + QLatin1Char('/') + Utilisateurs; }

QString NomFichierParametresUtilisateur(const QString& nomBase, uint8_t genre, uint32_t ident) {
  return NomParUtilisateur(nomBase, genre, ident, QStringLiteral("util"));
}

QString NomFichierImport(const QString& nomBase, uint8_t genre, uint32_t ident) {
  return NomParUtilisateur(nomBase, genre, ident, QStringLiteral("imp"));
}

QStringList Lister(const QString& nomBase, const QStringList& exceptions, bool avecUtilisateurs) {
  const QString racine = Racine(nomBase);
  const QFileInfo infoRacine(racine);
  const QString souche = infoRacine.fileName();
  QStringList exclus;
  // Exceptions and entries are compared as clean absolute paths. The base's main file also has the
  // form "<stem>.<ext>", so a caller that wants to keep it must name it here.
  for (const QString& e : exceptions) exclus.append(QDir::cleanPath(QFileInfo(e).absoluteFilePath()));
  QStringList noms;
  const QFileInfoList entrees = infoRacine.absoluteDir().entryInfoList(TousSansSuivre | QDir::NoDot, QDir::Name);
  for (const QFileInfo& e : entrees) {
    if (e.isDir() && !e.isSymLink()) continue;
    // Exactly "<stem>.<ext>": "Ecole.profils" and "Ecole.imp", never "Ecole2.profils".
    const QString nom = e.fileName();
    // For "Ecole" the second dot is sought from index 6, so "Ecole.sav.imp" is left out.
    if (!nom.startsWith(souche + QLatin1Char('.')) || nom.indexOf(QLatin1Char('.'), souche.size() + 1) >= 0) continue;
    if (exclus.contains(QDir::cleanPath(e.absoluteFilePath()))) continue;
    noms.append(e.absoluteFilePath());
  }
  if (avecUtilisateurs) {
    const QFileInfo dossier(DossierUtilisateurs(nomBase));
    if (dossier.isSymLink()) {
      noms.append(dossier.absoluteFilePath());
    } else if (dossier.isDir()) {
      ListerArbre(dossier.absoluteFilePath(), noms);
    }
  }
  return noms;
}

bool Supprimer(const QString& nomBase, const QStringList& exceptions) {
  bool tout = true;
  // Retirer stands left of && so that one failure does not stop the remaining deletions.
  for (const QString& nom : Lister(nomBase, exceptions, true)) tout = Retirer(nom) && tout;
  const QFileInfo dossier(DossierUtilisateurs(nomBase));
  // A linked users' folder was already handled as an entry of the list; only a real one is removed
  // here.
  if (dossier.isDir() && !dossier.isSymLink()) tout = QDir().rmdir(dossier.absoluteFilePath()) && tout;
  const QFileInfo racine(Racine(nomBase));
  // The "<stem>" folder may hold other things, so it goes only when empty, and its removal does
  // not affect the result.
  if (racine.isDir() && !racine.isSymLink() && QDir(racine.absoluteFilePath()).isEmpty(TousSansSuivre))
    (void)QDir().rmdir(racine.absoluteFilePath());
  return tout;
}

}  // namespace FichiersAnnexesBase
