#pragma once
// Errors: results with a message, the cancellation, and the factory through which the layers
// below the object model build errors.

#include <QString>

#include "objectmodel/Resultat.h"

class TErreur_ : public TResultat, public virtual IErreur {
 public:
  using TResultat::TResultat;
  KR_INTERFACES(TResultat, IErreur)

  bool EstErreur() override;
  void AgregerDans(IPtr<IErreur>& agregat, const QString& message) final;
};

class TErreur : public TErreur_ {
 public:
  explicit TErreur(const QString& message = {});
  QString GetTexte() override;

 protected:
  QString FMessage;
};

class TErreurAnnulation : public TErreur {
 public:
  using TErreur::TErreur;
  bool EstAnnulation() override;
};

class TFabriqueResultats : public TObjetInterfacable, public virtual IFabriqueResultats {
 public:
  TFabriqueResultats() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, IFabriqueResultats)
  IPtr<IErreur> CreerErreur(const QString& message) override;
};

// Registers the results' factory in the extension dictionary (once).
void EnregistrerResultats();
