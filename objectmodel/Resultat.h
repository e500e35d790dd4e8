#pragma once
// Results and the exceptions that carry them.
//
// A TResultat always frees itself with its last reference, whatever flag it is given: results
// are owned by their references only. A result tree only grows: children are appended, never
// removed. An EResultat holds a reference to its result until the exception is freed.

#include <QString>

#include "foundation/IResultat.h"
#include "foundation/KrExceptions.h"
#include "foundation/ObjetInterfacable.h"

class TResultat : public TObjetInterfacable, public virtual IResultat {
 public:
  explicit TResultat(bool libererSurZero = true);
  KR_INTERFACES(TObjetInterfacable, IResultat)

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

 private:
  static qsizetype CompterDescendants(const IResultats& enfants);
  static void AjouterDescendants(const IResultats& enfants, IResultats& liste);
  IResultats FResultats;
};

class EResultat : public Exception, public virtual IExceptionAvecResultat {
 public:
  // The message is the result's text (empty without a result).
  explicit EResultat(IPtr<IResultat> resultat = {});
  EResultat(const EResultat&) = default;
  EResultat& operator=(const EResultat&) = default;
  ~EResultat() override = default;

  QString NomClasse() const override { return QStringLiteral("EResultat"); }

  // Not reference counted: the exception's lifetime is the exception mechanism's.
  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t _AddRef() override { return 1; }
  int32_t _Release() override { return 1; }

  IPtr<IResultat> GetResultat() override { return FResultat; }
  [[nodiscard]] const IPtr<IResultat>& Resultat() const { return FResultat; }
  // Wraps the carried result in a new parent, which becomes the carried result; the message
  // becomes the parent's text. A null parent changes nothing.
  void AjouterResultatParent(const IPtr<IResultat>& parent);

 protected:
  IPtr<IResultat> FResultat;
};

// The exception raised for a cancellation.
class EResultatAnnulation : public EResultat {
 public:
  using EResultat::EResultat;
  QString NomClasse() const override { return QStringLiteral("EResultatAnnulation"); }
};
