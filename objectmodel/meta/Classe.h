#pragma once
// Class references.
//
// A class reference is the address of the class's one descriptor (`const TClasse*`): a
// constant object giving the class's name and its parent's descriptor. The descriptors are
// what the meta-information registry (MetaInfo.h) keys classes on, what a formatter writes
// for a class (its name in capitals) and, in their derived forms, what carries a class's
// class-level virtual operations:
//   - TClasseInstanciable: a class whose meta-information gets instantiators
//     (DeclarerInstanciateurs);
//   - TClasseObjetSerialisable / TClasseExceptionSerialisable (ObjetSerialisable.h): the
//     virtual constructor of a serialisable object or exception;
//   - TCustomFormatSerialisation (Formatter.h): a format class, whose descriptor IS the format.
//
// Each class owns exactly one descriptor, returned by its static `Classe()` (a function-local
// static, so the address is unique in the program and no registration happens before main);
// an instance answers its own class through a virtual `ClasseType()`. Descriptors are never
// copied nor freed.
//
// A plain class that only needs a name (to be written as a class reference) declares:
//   class TMaClasse : public TObjetInterfacable {
//     KR_CLASSE(TMaClasse, ClasseTObjetInterfacable())
//    ...
//   };

#include <QString>

class TClasse {
 public:
  constexpr TClasse(const char* nom, const TClasse* parent) : FNom(nom), FParent(parent) {}
  TClasse(const TClasse&) = delete;
  TClasse& operator=(const TClasse&) = delete;

  // The class name as declared ("TObjetSerialisable").
  [[nodiscard]] QString Nom() const { return QString::fromLatin1(FNom); }
  [[nodiscard]] const char* NomBrut() const { return FNom; }
  // The parent class; null for the root class.
  [[nodiscard]] const TClasse* Parent() const { return FParent; }
  // True when this class is `autre` or derives from it.
  [[nodiscard]] bool HeriteDe(const TClasse* autre) const;

 protected:
  ~TClasse() = default;  // descriptors are static constants, never deleted through this base

 private:
  const char* FNom;
  const TClasse* FParent;
};

// Descriptor of the program's root class, "TObject": every chain of parents ends there.
const TClasse& ClasseTObject();
// Descriptors of the foundation's base classes (their library sits below this one).
const TClasse& ClasseTObjetInterfacable();
const TClasse& ClasseException();

// Within a class body: the class's descriptor, a plain TClasse. `parentExpr` is an expression
// giving the parent's descriptor (`TParent::Classe()`, or `ClasseTObjetInterfacable()`).
#define KR_CLASSE(Classe_, parentExpr)                     \
 public:                                                   \
  static const TClasse& Classe() {                         \
    static const TClasseSimple c(#Classe_, &(parentExpr)); \
    return c;                                              \
  }                                                        \
                                                           \
 private:

// A descriptor with nothing beyond name and parent.
class TClasseSimple final : public TClasse {
 public:
  using TClasse::TClasse;
};
