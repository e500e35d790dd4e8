#pragma once
// The folders a running application writes to, in a temporary folder for the life of the
// object: the data folder (VELIMAR_DATA_DIR: settings file, traces), the per-user data folder
// (XDG_DATA_HOME: the HTML journal) and a syslog socket of the test's own. Restores the
// previous environment at the end.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include "support/EcouteSyslog.h"

class TDossiersApplicationTemporaires {
 public:
  TDossiersApplicationTemporaires();
  ~TDossiersApplicationTemporaires();
  TDossiersApplicationTemporaires(const TDossiersApplicationTemporaires&) = delete;
  TDossiersApplicationTemporaires& operator=(const TDossiersApplicationTemporaires&) = delete;

  [[nodiscard]] QString DossierDonnees() const { return FDossier.filePath(QStringLiteral("donnees")); }
  [[nodiscard]] QString DossierDonneesUtilisateur() const { return FDossier.filePath(QStringLiteral("xdg-data")); }
  // The same folders for a child process.
  void AppliquerA(QProcessEnvironment& environnement) const;

  TEcouteSyslog Syslog;

 private:
  QTemporaryDir FDossier;
  QByteArray FAncienneDonnees, FAncienneDonneesUtilisateur;
  bool FAvaitDonnees, FAvaitDonneesUtilisateur;
};
