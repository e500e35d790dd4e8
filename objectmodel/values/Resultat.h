#pragma once
// Results and the exceptions that carry them.
//
// A TResultat always frees itself with its last reference, whatever flag it is given: results
// are owned by their references only. A result tree only grows: children are appended, never
// removed. An EResultat holds a reference to its result until the exception is freed.
//
// Complete format (TFSComplet) of a result: the number of children as an Integer, then each
// child written with EcrireObjet; an error adds its message as a String; an EResultat is its
// message then its result (EcrireObjet, "NIL" when none). Nesting is capped by the
// formatter's object depth limit.

#include <QString>

#include "foundation/kernel/IResultat.h"
#include "objectmodel/serialisation/ObjetSerialisable.h"

class TResultat : public TObjetSerialisable, public virtual IResultat {
  KR_OBJET_SERIALISABLE(TResultat, TObjetSerialisable)

 public:
  explicit TResultat(bool libererSurZero = true);
  KR_INTERFACES(TObjetSerialisable, IResultat)

  // Empty text, not an error, not a cancellation here.
  QString GetTexte() override;
  bool EstErreur() override;
  bool EstAnnulation() override;
  [[noreturn]] void Lever() override;

  int NombreResultats() final;
  IResultats GetResultats() final;
  IResultats GetTousLesResultats() final;
  void AjouterSousResultat(IResultat* enfant) final;
  void AjouterDans(IResultat* parent) final;

  // The children; reading appends the results read to those already there (objects that
  // are not results are read and dropped).
  void Serialiser(IFormatter* formatter, TClasseFormat format) override;
  void Deserialiser(IFormatter* formatter, TClasseFormat format) override;

 private:
  static qsizetype CompterDescendants(const IResultats& enfants);
  static void AjouterDescendants(const IResultats& enfants, IResultats& liste);
  IResultats FResultats;
};

class EResultat : public EExceptionSerialisable, public virtual IExceptionAvecResultat {
  KR_EXCEPTION_SERIALISABLE(EResultat, EExceptionSerialisable)

 public:
  // The message is the result's text (empty without a result).
  explicit EResultat(IPtr<IResultat> resultat);
  EResultat(const EResultat&) = default;
  EResultat& operator=(const EResultat&) = default;
  ~EResultat() override = default;
  KR_INTERFACES(EExceptionSerialisable, IExceptionAvecResultat)

  IPtr<IResultat> GetResultat() override { return FResultat; }
  [[nodiscard]] const IPtr<IResultat>& Resultat() const { return FResultat; }
  // Wraps the carried result in a new parent, which becomes the carried result; the message
  // becomes the parent's text. A null parent changes nothing.
  void AjouterResultatParent(const IPtr<IResultat>& parent);

  // The message, then the result; reading takes the result's text as the message.
  void Serialiser(IFormatter* formatter, TClasseFormat format) override;
  void Deserialiser(IFormatter* formatter, TClasseFormat format) override;

 protected:
  IPtr<IResultat> FResultat;
};

// The exception raised for a cancellation.
class EResultatAnnulation : public EResultat {
  KR_EXCEPTION_SERIALISABLE(EResultatAnnulation, EResultat)
};
