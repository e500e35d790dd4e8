#pragma once
// The help-character service over the language module's help resources (AideVelimar.h).

#include "foundation/kernel/ObjetInterfacable.h"
#include "ui/aide/I_MonsieurFiche.h"

class TKrTraductionEditeur;

class TMonsieurFiche : public TObjetInterfacable, public virtual IMonsieurFiche {
 public:
  TMonsieurFiche() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IMonsieurFiche)

  int AfficherFiche(const QString& AIdentifiant) override;
  QString TitreFiche(const QString& AIdentifiant) override;
  int AfficherFicheBis(const QString& AIdentifiant) override { return AfficherFiche(AIdentifiant); }
  QString TitreFicheBis(const QString& AIdentifiant) override { return TitreFiche(AIdentifiant); }

  // Runs while the box is about to show (tests close it from there); null in the program.
  static void (*AvantAffichage)(TKrTraductionEditeur* AEditeur);
};

// Registers the service in the extension dictionary (once).
void EnregistrerMonsieurFiche();
