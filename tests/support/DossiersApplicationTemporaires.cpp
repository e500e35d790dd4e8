/*
 * Redirects two environment variables to temporary folders, then makes the application drop what
 * it had read of them. The folders exist before the variables name them, and the destructor
 * restores the variables before the same reset.
 */
#include "support/DossiersApplicationTemporaires.h"

#include <QDir>

#include "foundation/application/InfosApplication.h"

namespace {
// An unset variable and an empty one both read as empty bytes, so the flag decides between
// removing it and setting it back to empty.
void Restaurer(const char* nom, bool avait, const QByteArray& valeur) {
  if (avait)
    qputenv(nom, valeur);
  else
    qunsetenv(nom);
}
}  // namespace

TDossiersApplicationTemporaires::TDossiersApplicationTemporaires()
    : FAncienneDonnees(qgetenv(KVariableDossierDonnees)),
      FAncienneDonneesUtilisateur(qgetenv("XDG_DATA_HOME")),
      FAvaitDonnees(qEnvironmentVariableIsSet(KVariableDossierDonnees)),
      FAvaitDonneesUtilisateur(qEnvironmentVariableIsSet("XDG_DATA_HOME")) {
  QDir().mkpath(DossierDonnees());
  QDir().mkpath(DossierDonneesUtilisateur());
  qputenv(KVariableDossierDonnees, DossierDonnees().toLocal8Bit());
  qputenv("XDG_DATA_HOME", DossierDonneesUtilisateur().toLocal8Bit());
  FinaliserInfosApplication();  // the data folder is read again
}

TDossiersApplicationTemporaires::~TDossiersApplicationTemporaires() {
  Restaurer(KVariableDossierDonnees, FAvaitDonnees, FAncienneDonnees);
  Restaurer("XDG_DATA_HOME", FAvaitDonneesUtilisateur, FAncienneDonneesUtilisateur);
  FinaliserInfosApplication();
}

// Only the two folder variables are passed on; the syslog socket path is not among them.
void TDossiersApplicationTemporaires::AppliquerA(QProcessEnvironment& environnement) const {
  environnement.insert(QString::fromLatin1(KVariableDossierDonnees), DossierDonnees());
  environnement.insert(QStringLiteral("XDG_DATA_HOME"), DossierDonneesUtilisateur());
}
