#pragma once
// The help-character service over the language module's help resources (AideVelimar.h).

#include "foundation/kernel/ObjetInterfacable.h"
#include "ui/fenetres/I_MonsieurFiche.h"

class TKrTraductionEditeur;

class TMonsieurFiche : public TObjetInterfacable, public virtual IMonsieurFiche {
 public:
  TMonsieurFiche() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IMonsieurFiche)

  int AfficherFiche(const QString& AIdentifiant) override;
  QString TitreFiche(const QString& AIdentifiant) override;

  // Runs while the box is about to show (tests close it from there); null in the program.
  static void (*AvantAffichage)(TKrTraductionEditeur* AEditeur);
};

// Registers the service in the extension dictionary (once); the windowed application calls it at
// start-up.
void EnregistrerMonsieurFiche();
