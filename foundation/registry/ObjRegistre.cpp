/*
 * Reads and writes single string values, with each public method only choosing the machine or user
 * root for one shared reader or writer. Every call resets the error first, so WasError reflects
 * the latest call alone. The path is passed each time; the object remembers nothing else between
 * calls.
 */
#include "foundation/registry/ObjRegistre.h"

#include "foundation/text/KrFormat.h"
#include "platform/RegistreIni.h"

namespace ObjRegistre {

// Creates the key before writing, so the path need not exist beforehand. A text over the limit and
// a refused write give the same message.
bool TRegistre::Ecrire(TRacineRegistre racine, const QString& path, const QString& nom,
                       const QString& texte) {
  fWasError = false;
  fErrorMessage.clear();
  const TRegistreIni registre(racine);
  if (registre.CreerCle(path) != 0) {
    fWasError = true;
    fErrorMessage = Format(LoadResString(ObjRegistre_RS_EchecCreation), {path});
  } else if (texte.size() > LongueurMaxChaine || registre.EcrireChaine(path, nom, texte) != 0) {
    fWasError = true;
    fErrorMessage = Format(LoadResString(KrRegistre_RS_EchecEcriture), {path, nom});
  }
  return !fWasError;
}

// `resultat` is emptied before anything can fail, so a caller's default does not survive. The
// value is read into a local text, which keeps one that is too long from reaching the caller.
bool TRegistre::Lire(TRacineRegistre racine, const QString& path, const QString& nom, QString& resultat) {
  fWasError = false;
  fErrorMessage.clear();
  resultat.clear();
  const TRegistreIni registre(racine);
  QString valeur;
  if (registre.OuvrirCle(path) != 0) {
    fWasError = true;
    fErrorMessage = Format(LoadResString(ObjRegistre_RS_EchecOuverture), {path});
  } else if (registre.LireChaine(path, nom, valeur) != 0 || valeur.size() > LongueurMaxChaine) {
    fWasError = true;
    fErrorMessage = Format(LoadResString(KrRegistre_RS_CleIntrouvable), {nom, path});
  } else {
    resultat = valeur;
  }
  return !fWasError;
}

bool TRegistre::EcrireClef(const QString& path, const QString& nom, const QString& texte) {
  return Ecrire(TRacineRegistre::Machine, path, nom, texte);
}
bool TRegistre::EcrireUserClef(const QString& path, const QString& nom, const QString& texte) {
  return Ecrire(TRacineRegistre::Utilisateur, path, nom, texte);
}
bool TRegistre::LireClef(const QString& path, const QString& nom, QString& resultat) {
  return Lire(TRacineRegistre::Machine, path, nom, resultat);
}
bool TRegistre::LireUserClef(const QString& path, const QString& nom, QString& resultat) {
  return Lire(TRacineRegistre::Utilisateur, path, nom, resultat);
}

}  // namespace ObjRegistre
