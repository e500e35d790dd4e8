/*
 * Answers where the program and its data are and what its identity is. TContexteApplication
 * returns a name or folder that was filled in, and falls back on a default for an empty one. The
 * free functions at the end ask the current context first and use the file's defaults when there
 * is none, so their callers need no null check.
 */
#include "foundation/application/ContexteApplication.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "foundation/application/InfosApplication.h"

namespace {

// An empty folder stays empty: adding the bar would turn it into "/", the root.
QString AvecBarre(QString dossier) {
  if (!dossier.isEmpty() && !dossier.endsWith(u'/')) dossier += u'/';
  return dossier;
}

QString NomExecutableParDefaut() {
  // Drops only the last suffix: "/opt/a.b.c" gives "a.b".
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}
// The executable's folder, or the writable folder named by VELIMAR_DATA_DIR.
QString RepertoireExecutableParDefaut() { return RepertoireApplication(); }
QString RepertoireDonneesCommunesParDefaut() { return RepertoireDonneesCommunesMachine(); }

}  // namespace

QString TContexteApplication::GetNomExecutable() {
  return NomExecutable.isEmpty() ? NomExecutableParDefaut() : NomExecutable;
}
QString TContexteApplication::GetRepertoireExecutable() {
  return RepertoireExecutable.isEmpty() ? RepertoireExecutableParDefaut() : AvecBarre(RepertoireExecutable);
}
QString TContexteApplication::GetRepertoireDonneesUtilisateur() {
  // Goes through the getter, so a RepertoireExecutable that was set also serves as the user data
  // folder.
  return RepertoireDonneesUtilisateur.isEmpty() ? GetRepertoireExecutable()
                                                : AvecBarre(RepertoireDonneesUtilisateur);
}
QString TContexteApplication::GetRepertoireDonneesCommunes() {
  return RepertoireDonneesCommunes.isEmpty() ? RepertoireDonneesCommunesParDefaut()
                                             : AvecBarre(RepertoireDonneesCommunes);
}
bool TContexteApplication::GetIdentite(TypeVersion& version, QString& nom, QString& composant) {
  // The three outputs keep their values when this answers false.
  if (!AvecIdentite) return false;
  version = Version;
  nom = Nom;
  composant = Composant;
  return true;
}

QString NomExecutableApplication() {
  const auto c = GetContexteApplication();
  return c ? c->GetNomExecutable() : NomExecutableParDefaut();
}
QString RepertoireExecutableApplication() {
  const auto c = GetContexteApplication();
  // Another implementation of the context may omit the final "/", so it is ensured here too.
  return c ? AvecBarre(c->GetRepertoireExecutable()) : RepertoireExecutableParDefaut();
}
QString RepertoireDonneesUtilisateurApplication() {
  const auto c = GetContexteApplication();
  return c ? AvecBarre(c->GetRepertoireDonneesUtilisateur()) : RepertoireExecutableParDefaut();
}
QString RepertoireDonneesCommunesApplication() {
  const auto c = GetContexteApplication();
  return c ? AvecBarre(c->GetRepertoireDonneesCommunes()) : RepertoireDonneesCommunesParDefaut();
}
bool IdentiteApplication(TypeVersion& version, QString& nom, QString& composant) {
  const auto c = GetContexteApplication();
  return c && c->GetIdentite(version, nom, composant);
}
