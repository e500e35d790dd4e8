#pragma once
// The outcome of an operation as a tree of results: an error is a result with a message, a
// cancellation is an error of its own kind, and an operation that collected several problems
// returns one aggregate error whose children are the individual errors.
//
// Interfaces only: the implementations (TResultat, TErreur, TErreurAnnulation, EResultat)
// live in the object model, which registers an IFabriqueResultats in the extension dictionary
// so that the layers below it can build errors too.

#include <QList>
#include <QString>

#include "foundation/kernel/DictionnaireExtensions.h"
#include "foundation/kernel/Interfaces.h"

class IResultat;
// The children of a result, counted references, in insertion order.
using IResultats = QList<IPtr<IResultat>>;

class IResultat : public virtual IInterface {
 public:
  KR_INTERFACE("{AC15BF1D-9D54-4066-8558-52E28EF62EC8}");
  [[nodiscard]] virtual QString GetTexte() = 0;
  [[nodiscard]] virtual bool EstErreur() = 0;
  [[nodiscard]] virtual bool EstAnnulation() = 0;
  // Number of direct children.
  [[nodiscard]] virtual int NombreResultats() = 0;
  // The direct children, in insertion order.
  [[nodiscard]] virtual IResultats GetResultats() = 0;
  // Every descendant, depth first, each child followed by its own descendants; the result
  // itself excluded.
  [[nodiscard]] virtual IResultats GetTousLesResultats() = 0;
  // Raises the exception that carries this result (EResultatAnnulation for a cancellation,
  // EResultat otherwise), whether the result is an error or not.
  [[noreturn]] virtual void Lever() = 0;
  // Appends a child; null is ignored.
  virtual void AjouterSousResultat(IResultat* enfant) = 0;
  // Appends this result to the parent's children; a null parent is ignored.
  virtual void AjouterDans(IResultat* parent) = 0;
};

class IErreur : public virtual IResultat {
 public:
  KR_INTERFACE("{7EDE7C0D-59E9-48A2-9F86-DB5750D81117}");
  // Adds this error to an operation's aggregate: when the aggregate is null, an error with
  // the message is created there first.
  virtual void AgregerDans(IPtr<IErreur>& agregat, const QString& message) = 0;
};

// Implemented by the exceptions that carry a result.
class IExceptionAvecResultat : public virtual IInterface {
 public:
  KR_INTERFACE("{C275F90D-68F5-418E-82DF-A3280560C496}");
  [[nodiscard]] virtual IPtr<IResultat> GetResultat() = 0;
};

// Builds results for the layers below the object model. Registered by the object model's
// registration entry point.
class IFabriqueResultats : public virtual IInterface {
 public:
  KR_INTERFACE("{4A9514B7-EE03-4D66-812D-1391F92F304B}");
  // A new error with that message and no children.
  [[nodiscard]] virtual IPtr<IErreur> CreerErreur(const QString& message) = 0;
};

// The registered factory; null when the object model is not registered.
inline IPtr<IFabriqueResultats> GetFabriqueResultats() { return GetExtensionAs<IFabriqueResultats>(); }
