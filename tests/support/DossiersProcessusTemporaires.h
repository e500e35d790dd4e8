#pragma once
// The folders a test process writes its machine-wide and per-user data in, all temporary for
// the life of the object, so that no test writes under /var/lib or in the home folder: the
// machine-wide data folder (VELIMAR_DOSSIER_COMMUN), the per-user settings (XDG_CONFIG_HOME:
// the registry's user root, Qt's own file dialog state) and data (XDG_DATA_HOME: journals).
// A variable already set is kept: a child test process inherits its parent's folders and
// makes none (a child killed on purpose would leave its own behind), and a caller may name
// its own. Made by every test executable's main before the tests run; a test that points one
// elsewhere puts it back.

#include <QTemporaryDir>
#include <optional>

class TDossiersProcessusTemporaires {
 public:
  TDossiersProcessusTemporaires() {
    for (const char* variable : {"VELIMAR_DOSSIER_COMMUN", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
      if (!qEnvironmentVariableIsEmpty(variable)) continue;
      if (!FDossier) FDossier.emplace();
      qputenv(variable, FDossier->filePath(QString::fromLatin1(variable)).toLocal8Bit());
    }
  }
  TDossiersProcessusTemporaires(const TDossiersProcessusTemporaires&) = delete;
  TDossiersProcessusTemporaires& operator=(const TDossiersProcessusTemporaires&) = delete;

 private:
  std::optional<QTemporaryDir> FDossier;
};
