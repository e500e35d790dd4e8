#pragma once
// The relay's user base: its instantiator, which builds a base of the relay's product with the
// single profile, the supervisor, the guest and their assignments as initial articles, and the
// registration of the manager at start-up.

#include <QString>
#include <cstdint>

#include "bases/utilisateurs/GestionBaseUtilisateurs.h"

class TInstanciateurBaseUTIRelais : public TInstanciateurBaseUTIClient {
 public:
  // The base's version becomes 3.0.1.<sousNumero> under `nomApplication`.
  TInstanciateurBaseUTIRelais(const QString& nomApplication, uint8_t genreBase, uint8_t sousNumero)
      : TInstanciateurBaseUTIClient(genreBase), FNomApplication(nomApplication), FSousNumero(sousNumero) {}

 protected:
  // The single profile's number follows rollbacks; version; the initial-articles managers.
  void PreparerBase(bool temporaire, TBaseXiUtilisateurs& baseXi, TNetBaseUtilisateurs& netBase) override;

 private:
  QString FNomApplication;
  uint8_t FSousNumero;
};

// Creates the relay's manager (no file), registers it under IGestionBaseUtilisateurs and
// IGestionNetBaseUtilisateurs, creates its empty base, and registers the fetch of the user base
// (IRecuperationBaseUtilisateurs). Failures pass.
void EnregistrerBaseUtilisateursRelais(const QString& nomApplication);
// Removes the three registrations (the manager frees its base at its last release).
void RetirerBaseUtilisateursRelais();
