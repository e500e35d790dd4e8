/*
 * Works out the folder for the program's own data once, caches it and registers a finaliser that
 * empties the cache, while the machine-wide folder is read from its environment variable at each
 * call.
 */
#include "foundation/application/InfosApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <optional>

#include "foundation/io/KrPath.h"
#include "foundation/kernel/ObjetInterfacable.h"

namespace {

std::optional<QString>& Cache() {
  static std::optional<QString> cache;
  return cache;
}

QString Calculer() {
  const QString dossierDonnees = qEnvironmentVariable(KVariableDossierDonnees);
  if (!dossierDonnees.isEmpty()) return AvecSeparateurFinal(TPath::Expand(dossierDonnees));
  QString dossier;
  // Without an application object applicationDirPath cannot serve, so the link to the running
  // executable is resolved and its last component dropped: /opt/x/prog gives /opt/x.
  if (QCoreApplication::instance())
    dossier = QCoreApplication::applicationDirPath();
  else
    dossier = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
  return AvecSeparateurFinal(QDir::cleanPath(dossier));
}

}  // namespace

QString RepertoireApplication() {
  auto& cache = Cache();
  if (!cache) {
    cache = Calculer();
    TClasseNonInstanciable::InscrireFinalisation(&FinaliserInfosApplication);
  }
  return *cache;
}

QString RepertoireDonneesCommunesMachine() {
  const QString dossier = qEnvironmentVariable(KVariableDossierCommun);
  if (dossier.isEmpty()) return QStringLiteral("/var/lib/");
  return QDir::cleanPath(QDir(dossier).absolutePath()) + u'/';
}

void FinaliserInfosApplication() { Cache().reset(); }
