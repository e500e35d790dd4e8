#pragma once
// The data server's base file name and identifier as the client module keeps them
// (IInfosServeurDonnee). Frees itself when its last reference goes. Main thread only.

#include "foundation/kernel/ObjetInterfacable.h"
#include "relay/I_InfosServeurDonnee.h"

class TImplInfosServeurDonnee : public TObjetInterfacable, public virtual IInfosServeurDonnee {
 public:
  TImplInfosServeurDonnee() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IInfosServeurDonnee)

  QString GetNomFichier() override { return FNomFichier; }
  void SetNomFichier(const QString& nomFichier) override;
  QString GetIdentifiantBase() override { return FIdentifiantBase; }
  void SetIdentifiantBase(const QString& identifiant) override { FIdentifiantBase = identifiant; }
  void SetGestionnaireEvenements(TMulticastEventsManager* gestionnaire) override { FGestionnaire = gestionnaire; }

 private:
  QString FNomFichier;
  QString FIdentifiantBase;
  TMulticastEventsManager* FGestionnaire = nullptr;  // not owned
};
