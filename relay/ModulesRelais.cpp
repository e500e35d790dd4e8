#include "relay/ModulesRelais.h"

namespace {
void Noter(const QString& appel) { AppelsModulesRelais().append(appel); }
}  // namespace

QStringList& AppelsModulesRelais() {
  static QStringList appels;
  return appels;
}

TGestionBaseUtilisateursRelais::TGestionBaseUtilisateursRelais(const QString& nomApplication, int genreBase)
    : TObjetInterfacable(true), FNomApplication(nomApplication), FGenreBase(genreBase) {
  Noter(QStringLiteral("GestionBaseUtilisateurs.Creer(%1,%2)").arg(nomApplication).arg(genreBase));
}

void TGestionBaseUtilisateursRelais::CreerBase() { Noter(QStringLiteral("GestionBaseUtilisateurs.CreerBase")); }
