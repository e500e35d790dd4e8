#pragma once
// The relay's user-base manager as its application object drives it.
//
// For now it keeps what it is given and records what it is asked (in AppelsModulesRelais())
// without a base; the user base's manager takes its place behind the same operations.

#include <QString>
#include <QStringList>

#include "bases/utilisateurs/I_GestionBaseUtilisateurs.h"
#include "relay/I_ServicesRelais.h"

// What the modules were asked, oldest first.
[[nodiscard]] QStringList& AppelsModulesRelais();

// The relay's user-base manager: the application name and base kind of its instantiator, and
// the base it creates.
class TGestionBaseUtilisateursRelais : public TObjetInterfacable,
                                       public virtual IGestionBaseUtilisateurs,
                                       public virtual IGestionNetBaseUtilisateurs {
 public:
  TGestionBaseUtilisateursRelais(const QString& nomApplication, int genreBase);
  KR_INTERFACES(TObjetInterfacable, IGestionBaseUtilisateurs, IGestionNetBaseUtilisateurs)

  TBaseXiUtilisateurs* BaseXi() override { return nullptr; }
  void CreerBase() override;

 private:
  QString FNomApplication;
  int FGenreBase;
};
