#pragma once
// The running program's identity as the update needs it, read from the application's
// registered IInformationApplication (kept apart: the application header and the toolkit's
// dialog header cannot meet in one source).

#include <QString>

#include "foundation/kernel/Version.h"

struct TIdentiteProduit {
  bool Connue = false;  // an IInformationApplication is registered
  TypeVersion Version;
  QString Produit;
  QString Composant;
  QString CodeLangue;
  int Annee = 0;
};

[[nodiscard]] TIdentiteProduit IdentiteProduit();
