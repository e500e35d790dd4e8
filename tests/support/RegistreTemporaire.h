#pragma once
// Both registry roots in a temporary folder for the life of the object: the per-user root
// through $XDG_CONFIG_HOME, the machine root through TRegistreIni::DefinirDossierMachine.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class TRegistreTemporaire {
 public:
  TRegistreTemporaire();
  ~TRegistreTemporaire();
  TRegistreTemporaire(const TRegistreTemporaire&) = delete;
  TRegistreTemporaire& operator=(const TRegistreTemporaire&) = delete;

  [[nodiscard]] QString DossierConfig() const { return FDossier.path() + QStringLiteral("/config"); }
  [[nodiscard]] QString DossierMachine() const { return FDossier.path() + QStringLiteral("/machine"); }
  [[nodiscard]] QString FichierUtilisateur() const {
    return DossierConfig() + QStringLiteral("/Corvane/registre.ini");
  }
  [[nodiscard]] QString FichierMachine() const { return DossierMachine() + QStringLiteral("/registre.ini"); }
  [[nodiscard]] QString Chemin() const { return FDossier.path(); }

 private:
  QTemporaryDir FDossier;
  QByteArray FAncienXdg;
  bool FAvaitXdg;
};
