#pragma once
// Errors: results with a message, the cancellation, and the factory through which the layers
// below the object model build errors.

#include <QString>
#include <concepts>

#include "objectmodel/values/Resultat.h"

class TErreur_ : public TResultat, public virtual IErreur {
  KR_OBJET_SERIALISABLE(TErreur_, TResultat)

 public:
  using TResultat::TResultat;
  KR_INTERFACES(TResultat, IErreur)

  bool EstErreur() override;
  void AgregerDans(IPtr<IErreur>& agregat, const QString& message) final;
};

class TErreur : public TErreur_ {
  KR_OBJET_SERIALISABLE(TErreur, TErreur_)

 public:
  explicit TErreur(const QString& message = {});
  // The virtual constructor (an empty error). Constrained so that a text literal never
  // converts to the flag.
  template <class B>
  requires std::same_as<B, bool>
  explicit TErreur(B /*libererSurZero*/) : TErreur(QString()) {}

  QString GetTexte() override;
  // As the result, then the message.
  void Serialiser(IFormatter* formatter, TClasseFormat format) override;
  void Deserialiser(IFormatter* formatter, TClasseFormat format) override;

 protected:
  QString FMessage;
};

class TErreurAnnulation : public TErreur {
  KR_OBJET_SERIALISABLE(TErreurAnnulation, TErreur)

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

// Declares the serialisable classes of the results and errors, and registers the results'
// factory in the extension dictionary (once).
void EnregistrerResultats();
