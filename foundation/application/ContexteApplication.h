#pragma once
// What the journals and the settings file need to know of the running application: the
// executable's name and folder, the per-user data folder, the machine-wide data folder and
// the program's identity. The application object supplies it by registering an
// IContexteApplication in the extension dictionary; until one is registered (tests, tools)
// the defaults below serve.

#include <QString>

#include "foundation/kernel/DictionnaireExtensions.h"
#include "foundation/kernel/Version.h"

class IContexteApplication : public virtual IInterface {
 public:
  KR_INTERFACE("{DB1F766C-A7D1-40CF-9A21-957D0B3D2C27}");
  // The executable's file name without its extension ("RelaisVELIMAR").
  virtual QString GetNomExecutable() = 0;
  // The folder the files "beside the executable" go to (settings file, traces).
  virtual QString GetRepertoireExecutable() = 0;
  // The per-user data folder.
  virtual QString GetRepertoireDonneesUtilisateur() = 0;
  // The machine-wide data folder shared by every user (the settings copies of each version).
  virtual QString GetRepertoireDonneesCommunes() = 0;
  // The program's identity; false when the product has not registered one.
  virtual bool GetIdentite(TypeVersion& version, QString& nom, QString& composant) = 0;
};

inline IPtr<IContexteApplication> GetContexteApplication() { return GetExtensionAs<IContexteApplication>(); }

// A context holding plain values, for the application object to fill and register, and for
// tests. Each empty value falls back on the default below.
class TContexteApplication : public TObjetInterfacable, public virtual IContexteApplication {
 public:
  TContexteApplication() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IContexteApplication)

  QString NomExecutable;
  QString RepertoireExecutable;
  QString RepertoireDonneesUtilisateur;
  QString RepertoireDonneesCommunes;
  bool AvecIdentite = false;
  TypeVersion Version;
  QString Nom;
  QString Composant;

  QString GetNomExecutable() override;
  QString GetRepertoireExecutable() override;
  QString GetRepertoireDonneesUtilisateur() override;
  QString GetRepertoireDonneesCommunes() override;
  bool GetIdentite(TypeVersion& version, QString& nom, QString& composant) override;
};

// The values of the registered context, or the defaults: the running executable's name and
// folder, that folder as the per-user data folder, "/var/lib" as the machine-wide folder,
// no identity. Folders end with "/".
[[nodiscard]] QString NomExecutableApplication();
[[nodiscard]] QString RepertoireExecutableApplication();
[[nodiscard]] QString RepertoireDonneesUtilisateurApplication();
[[nodiscard]] QString RepertoireDonneesCommunesApplication();
[[nodiscard]] bool IdentiteApplication(TypeVersion& version, QString& nom, QString& composant);
