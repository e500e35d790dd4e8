#pragma once
// Serialisable objects and exceptions, their instantiators and the complete format.
//
// A serialisable class writes and reads its own content through a formatter (IFSComplet),
// declares its class meta-information on first use and attaches to it the instantiators
// through which a reader re-creates an object from its name. A reader can only re-create a
// class that was declared in the process: each module declares its classes from its
// registration function (called from objectmodel/Registration.cpp or the library's own).
//
// Declaring a serialisable class:
//   class TMonObjet : public TObjetSerialisable {
//     KR_OBJET_SERIALISABLE(TMonObjet, TObjetSerialisable)
//    public:
//     explicit TMonObjet(bool libererSurZero = true) : TObjetSerialisable(libererSurZero) {}
//     void Serialiser(IFormatter* f, TClasseFormat format) override { ... }
//     void Deserialiser(IFormatter* f, TClasseFormat format) override { ... }
//   };
// The constructor taking the free-on-zero flag is the class's virtual constructor (a class
// that must always free itself at count 0 ignores the flag). A class that attaches other
// instantiators declares `static void DeclarerInstanciateurs(const TClasseObjetSerialisable&
// classe, IInterfaceExtensible* meta)`, which its descendants inherit.
//
// Declaring a serialisable exception:
//   class EMonErreur : public EExceptionSerialisable {
//     KR_EXCEPTION_SERIALISABLE(EMonErreur, EExceptionSerialisable)
//   };
// (constructors are inherited: EMonErreur(QString message)). Lever() throws a copy of the
// exception as its own class; Cloner() copies it on the heap.
//
// Ownership of objects read from a stream: LireObjet answers a counted reference (the object
// frees itself with its last reference); LireObjetInstance answers an object that belongs to
// the caller, to be ended with LibererObjetInstance.

#include "objectmodel/serialisation/Formatter.h"

class IFSComplet : public virtual IInterface {
 public:
  KR_INTERFACE("{F6766612-2D48-4121-A057-46E58AF0585A}");
  // Writes / reads the object's content; `format` is the format class the caller uses.
  virtual void Serialiser(IFormatter* formatter, TClasseFormat format) = 0;
  virtual void Deserialiser(IFormatter* formatter, TClasseFormat format) = 0;
};

class IInstanciateurObjetSerialisable : public virtual IInterface {
 public:
  KR_INTERFACE("{A664AAF8-770B-407F-A93F-BDA33DEF5137}");
  // A new instance, no reference taken: with `libererSurZero` it frees itself at the
  // release of its last reference, otherwise it belongs to the caller (LibererObjetInstance).
  virtual IInterface* Instancier(bool libererSurZero) = 0;
};

// Ends an object that LireObjetInstance (or an instantiator) handed over: Free() for an
// interfaced object, delete for an exception. Null does nothing.
void LibererObjetInstance(IInterface* objet);
// The counted object behind an interface (dynamic_cast<TObjetInterfacable*>), null when there
// is none: found as TranstypageMemorise does, for the objects read on every order, whose casts
// from the virtual base walk the whole class graph. The object must be constructed.
[[nodiscard]] TObjetInterfacable* ObjetInterfacableDe(IInterface* objet);

// A class whose meta-information gets instantiators.
class TClasseInstanciable : public TClasse {
 public:
  using TClasse::TClasse;
  virtual void DeclarerInstanciateurs(IInterfaceExtensible* meta) const = 0;

 protected:
  ~TClasseInstanciable() = default;
};

// The class's meta-information from the registry, with its instantiators attached on the
// first call (when it does not answer IInstanciateur yet).
IPtr<IMetaInfoClasse> DeclarerMetaInfoClasse(const TClasseInstanciable& classe);

// --- serialisable objects ---

class TObjetSerialisable;

class TClasseObjetSerialisable : public TClasseInstanciable {
 public:
  using TClasseInstanciable::TClasseInstanciable;
  // The virtual constructor.
  [[nodiscard]] virtual TObjetSerialisable* Creer(bool libererSurZero) const = 0;

 protected:
  ~TClasseObjetSerialisable() = default;
};

// The class-level operations of the serialisable class T on a descriptor of kind B (a
// TClasseObjetSerialisable or a descendant): T's virtual constructor and instantiators.
template <class T, class B>
class TClasseCreatrice : public B {
 public:
  using B::B;
  // An abstract class has no instance: null (a reader then refuses the name).
  TObjetSerialisable* Creer(bool libererSurZero) const override {
    if constexpr (std::is_abstract_v<T>) {
      (void)libererSurZero;
      return nullptr;
    } else {
      return ::Creer<T>(libererSurZero);
    }
  }
  void DeclarerInstanciateurs(IInterfaceExtensible* meta) const override {
    T::DeclarerInstanciateurs(*this, meta);
  }

 protected:
  ~TClasseCreatrice() = default;
};

template <class T>
class TClasseObjetSerialisableDe final : public TClasseCreatrice<T, TClasseObjetSerialisable> {
 public:
  using TClasseCreatrice<T, TClasseObjetSerialisable>::TClasseCreatrice;
};

#define KR_OBJET_SERIALISABLE(Classe_, Parent_)                                                        \
 public:                                                                                               \
  static const TClasseObjetSerialisable& Classe() {                                                    \
    static const TClasseObjetSerialisableDe<Classe_> c(#Classe_, &Parent_::Classe());                  \
    return c;                                                                                          \
  }                                                                                                    \
  const TClasseObjetSerialisable& ClasseType() const override { return Classe(); }                     \
  static IPtr<IMetaInfoClasse> DeclarerMetaInfoClasse() { return ::DeclarerMetaInfoClasse(Classe()); } \
                                                                                                       \
 private:

class TObjetSerialisable : public TObjetInterfacable,
                           public virtual IFSComplet,
                           public virtual IAvecMetaInfoClasse {
 public:
  explicit TObjetSerialisable(bool libererSurZero = true) : TObjetInterfacable(libererSurZero) {}
  KR_INTERFACES(TObjetInterfacable, IFSComplet, IAvecMetaInfoClasse)

  static const TClasseObjetSerialisable& Classe();
  [[nodiscard]] virtual const TClasseObjetSerialisable& ClasseType() const { return Classe(); }
  static IPtr<IMetaInfoClasse> DeclarerMetaInfoClasse() { return ::DeclarerMetaInfoClasse(Classe()); }
  // Attaches a TInstanciateurObjetSerialisable under IInstanciateur and another under
  // IInstanciateurObjetSerialisable.
  static void DeclarerInstanciateurs(const TClasseObjetSerialisable& classe, IInterfaceExtensible* meta);

  // The content: empty here.
  void Serialiser(IFormatter*, TClasseFormat) override {}
  void Deserialiser(IFormatter*, TClasseFormat) override {}
  // The meta-information of the object's own class (declared on first use).
  IPtr<IMetaInfoClasse> GetMetaInfoClasse() override { return ::DeclarerMetaInfoClasse(ClasseType()); }

  // A Boolean false that frames the content of serialised articles / read and ignored.
  static int EcrireVersion(IFormatter* formatter);
  static int LireVersion(IFormatter* formatter);
};

class TInstanciateurObjetSerialisable : public TCustomInstanciateur,
                                        public virtual IInstanciateurObjetSerialisable {
 public:
  explicit TInstanciateurObjetSerialisable(const TClasseObjetSerialisable& classe) : FClasse(classe) {}
  KR_INTERFACES(TCustomInstanciateur, IInstanciateurObjetSerialisable)

  // An object that belongs to the caller (free-on-zero false, unless its class forces it).
  IInterface* Instancier() override;
  IInterface* Instancier(bool libererSurZero) override;

 private:
  const TClasseObjetSerialisable& FClasse;
};

// --- serialisable exceptions ---

class EExceptionSerialisable;

class TClasseExceptionSerialisable : public TClasseInstanciable {
 public:
  using TClasseInstanciable::TClasseInstanciable;
  // The virtual constructor.
  [[nodiscard]] virtual EExceptionSerialisable* Creer(const QString& message) const = 0;

 protected:
  ~TClasseExceptionSerialisable() = default;
};

template <class T>
class TClasseExceptionSerialisableDe final : public TClasseExceptionSerialisable {
 public:
  using TClasseExceptionSerialisable::TClasseExceptionSerialisable;
  EExceptionSerialisable* Creer(const QString& message) const override {
    if constexpr (std::is_abstract_v<T>) {
      (void)message;
      return nullptr;
    } else {
      return new T(message);
    }
  }
  void DeclarerInstanciateurs(IInterfaceExtensible* meta) const override {
    T::DeclarerInstanciateurs(*this, meta);
  }
};

#define KR_EXCEPTION_SERIALISABLE(Classe_, Parent_)                                                    \
 public:                                                                                               \
  using Parent_::Parent_;                                                                              \
  static const TClasseExceptionSerialisable& Classe() {                                                \
    static const TClasseExceptionSerialisableDe<Classe_> c(#Classe_, &Parent_::Classe());              \
    return c;                                                                                          \
  }                                                                                                    \
  const TClasseExceptionSerialisable& ClasseType() const override { return Classe(); }                 \
  static IPtr<IMetaInfoClasse> DeclarerMetaInfoClasse() { return ::DeclarerMetaInfoClasse(Classe()); } \
  QString NomClasse() const override { return QStringLiteral(#Classe_); }                              \
  [[noreturn]] void Lever() const override { throw *this; }                                            \
  EExceptionSerialisable* Cloner() const override { return new Classe_(*this); }                       \
                                                                                                       \
 private:

// An exception that travels between processes: its class name and its message. Not reference
// counted: its interface references never free it, except for an exception that LireObjet
// created, which frees itself with its last reference. A copy is never counted.
class EExceptionSerialisable : public Exception,
                               public virtual IFSComplet,
                               public virtual IAvecMetaInfoClasse {
 public:
  explicit EExceptionSerialisable(QString message = {}) : Exception(std::move(message)) {}
  EExceptionSerialisable(const EExceptionSerialisable& autre)
      : Exception(autre), FVenueDUnPair(autre.FVenueDUnPair) {}
  EExceptionSerialisable& operator=(const EExceptionSerialisable& autre) {
    Exception::operator=(autre);
    FVenueDUnPair = autre.FVenueDUnPair;
    return *this;
  }
  ~EExceptionSerialisable() override = default;

  static const TClasseExceptionSerialisable& Classe();
  [[nodiscard]] virtual const TClasseExceptionSerialisable& ClasseType() const { return Classe(); }
  static IPtr<IMetaInfoClasse> DeclarerMetaInfoClasse() { return ::DeclarerMetaInfoClasse(Classe()); }
  // Attaches one TInstanciateurExceptionSerialisable, under IInstanciateur.
  static void DeclarerInstanciateurs(const TClasseExceptionSerialisable& classe, IInterfaceExtensible* meta);
  QString NomClasse() const override { return QStringLiteral("EExceptionSerialisable"); }

  // Throws a copy of this exception as its own class.
  [[noreturn]] virtual void Lever() const { throw *this; }
  // A copy on the heap, owned by the caller.
  [[nodiscard]] virtual EExceptionSerialisable* Cloner() const { return new EExceptionSerialisable(*this); }

  int32_t QueryInterface(const TGUID& iid, void** obj) final;
  int32_t _AddRef() final;
  int32_t _Release() final;
  // The interfaces the class answers (KR_INTERFACES(EExceptionSerialisable, ...) in descendants).
  virtual bool ObtenirInterface(const TGUID& iid, void** obj);

  // The message.
  void Serialiser(IFormatter* formatter, TClasseFormat format) override;
  void Deserialiser(IFormatter* formatter, TClasseFormat format) override;
  IPtr<IMetaInfoClasse> GetMetaInfoClasse() override { return ::DeclarerMetaInfoClasse(ClasseType()); }

  // From now on the exception frees itself at the release of its last reference.
  void LibererSurZero() { FCompte = true; }

  // An exception read from a peer (marked by whoever read it, kept by its copies): the marks a
  // peer could set on it, such as stopping the server, are never honoured.
  [[nodiscard]] bool VenueDUnPair() const { return FVenueDUnPair; }
  void MarquerVenueDUnPair() { FVenueDUnPair = true; }

 private:
  bool FVenueDUnPair = false;
  bool FCompte = false;
  int32_t FCompteur = 0;
};

// The exception as one that can travel, a new copy owned by the caller: a serialisable one
// is cloned with its class; any other becomes an EExceptionSerialisable with its message.
[[nodiscard]] EExceptionSerialisable* VersExceptionSerialisable(const std::exception& e);

// Creates exceptions of one class, with an empty message (a reader then sets the message it
// reads).
class TInstanciateurExceptionSerialisable : public TCustomInstanciateur {
 public:
  explicit TInstanciateurExceptionSerialisable(const TClasseExceptionSerialisable& classe)
      : FClasse(classe) {}

  // A new exception that belongs to the caller (deleted, or LibererObjetInstance).
  IInterface* Instancier() override;
  // A new exception that frees itself with its last reference.
  IPtr<IInterface> InstancierInterface() override;

 private:
  const TClasseExceptionSerialisable& FClasse;
};

// --- the complete format ---

// Asks the object to write / read everything it holds (IFSComplet), passing itself (or the
// descendant format through which the call came) as the format class; an object without
// IFSComplet has an empty content.
class TFSComplet : public TCustomFormatSerialisation {
 public:
  static const TFSComplet& Classe();
  void Serialiser(IInterface* objet, IFormatter* formatter) const override;
  void Deserialiser(IInterface* objet, IFormatter* formatter) const override;

 protected:
  using TCustomFormatSerialisation::TCustomFormatSerialisation;
  ~TFSComplet() = default;
};

// Declares the module's classes: the meta-information of TFSComplet (so the format can be
// named) and EExceptionSerialisable.
void EnregistrerObjetSerialisable();
