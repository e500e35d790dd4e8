#pragma once
// Typed parameters: one named, serialisable value of a fixed kind (Boolean, Cardinal,
// date-time, Int64, Integer, Real, String, interface, object, Single; durations and week sets
// in ParametresCalendrier.h). Each kind is TParametreDe<M> over a value-methods class M
// (MethodesParametres.h) that empties, tests, compares, traces, writes and reads a value.
//
// Forms:
//   complete (IFSComplet, any format class but TFSElements): a Bool header (always False, read
//     back and ignored), the name (String), the owns-value flag (Bool), the tag (Integer), the
//     value in its kind's encoding;
//   elements (IFSElements, format class TFSElements): the value alone.
//
// Meta-information: a parameter class is linked to the meta-information of its data type
// (IAvecMetaInfoTypeDonnee on the class's meta-information, IAvecClasseParametre back on the
// type's), so that a property's type name leads to the parameter class storing it. The first
// class declared for a type keeps the type's link. Users declare the parameter classes they
// need (DeclarerMetaInfoClasse) before use.
//
// Ownership: parameters are reference counted and free themselves with their last reference
// (the instantiators create them so). Object and interface values are held as counted
// references. The owns-value flag says whether emptying the value (replacement, destruction)
// also ends an object value: an interfaced object is then ended with Free(), which waits for
// its last reference, so an object shared by two parameters, or set to the parameter it is
// already in, is never freed twice; any other object is only released. Objects read from a
// stream free themselves with their last reference whatever the flag read with them.
//
// Main thread only.

#include <QString>
#include <cstdint>

#include "objectmodel/meta/ErreurTranstypage.h"
#include "objectmodel/values/MethodesParametres.h"
#include "objectmodel/serialisation/ObjetSerialisable.h"

class TCustomParametre;

class ICustomParametre : public virtual IInterface {
 public:
  KR_INTERFACE("{1E1B3732-7B06-4F59-AEFD-42FB1C176AE6}");
  [[nodiscard]] virtual QString GetNom() = 0;
  [[nodiscard]] virtual TCustomParametre* Objet() = 0;
};

// The elements form: the value alone.
class IFSElements : public virtual IInterface {
 public:
  KR_INTERFACE("{AAFF827C-3801-422D-9B48-C8EE525F3E50}");
  virtual void SerialiserValeur(IFormatter* formatter, TClasseFormat format) = 0;
  virtual void DeserialiserValeur(IFormatter* formatter, TClasseFormat format) = 0;
};

class IInstanciateurParametre : public virtual IInterface {
 public:
  KR_INTERFACE("{B69D7FFA-9184-4D80-A2AE-8C2B59264A76}");
  // A new parameter bearing the name, freed with its last reference.
  virtual IPtr<ICustomParametre> InstancierParametre(const QString& nom) = 0;
};

// Extension of a parameter class's meta-information: its data type's meta-information.
class IAvecMetaInfoTypeDonnee : public virtual IInterface {
 public:
  KR_INTERFACE("{562E19EB-E9DE-4043-8C4C-C79148289B61}");
  [[nodiscard]] virtual IPtr<IMetaInfo> GetMetaInfoTypeDonnee() = 0;
  virtual void SetMetaInfoTypeDonnee(const IPtr<IMetaInfo>& metaInfo) = 0;
};

class TAvecClasseParametre;

// Extension of a data type's meta-information: the parameter class that stores it.
class IAvecClasseParametre : public virtual IInterface {
 public:
  KR_INTERFACE("{C4474EA3-44F0-4A50-B99A-5DFF3744F4F9}");
  [[nodiscard]] virtual IPtr<IMetaInfoClasse> GetMetaInfoClasseParametre() = 0;
  // Stored without counting: the class's meta-information lives as long as the registry.
  virtual void SetMetaInfoClasseParametre(IMetaInfoClasse* metaInfo) = 0;
  [[nodiscard]] virtual TAvecClasseParametre* Objet() = 0;
};

class TCustomParametre : public TObjetSerialisable,
                         public virtual ICustomParametre,
                         public virtual IFSElements,
                         public virtual ITracable {
 public:
  explicit TCustomParametre(bool libererSurZero = true) : TObjetSerialisable(libererSurZero) {}
  TCustomParametre(const QString& nom, bool libererSurZero) : TObjetSerialisable(libererSurZero), FNom(nom) {}
  KR_INTERFACES(TObjetSerialisable, ICustomParametre, IFSElements, ITracable)

  static const TClasseObjetSerialisable& Classe();
  const TClasseObjetSerialisable& ClasseType() const override { return Classe(); }
  // Attaches a TInstanciateurParametre under IInstanciateur and another under
  // IInstanciateurParametre.
  static void DeclarerInstanciateurs(const TClasseObjetSerialisable& classe, IInterfaceExtensible* meta);
  // Declares a parameter class: its meta-information with its instantiators, linked to the
  // meta-information of its data type (see the header).
  static IPtr<IMetaInfoClasse> DeclarerClasseParametre(const TClasseObjetSerialisable& classe,
                                                       const IPtr<IMetaInfo>& metaInfoTypeDonnee);

  QString GetNom() override { return FNom; }
  TCustomParametre* Objet() override { return this; }
  [[nodiscard]] const QString& Nom() const { return FNom; }
  void SetNom(const QString& nom) { FNom = nom; }
  [[nodiscard]] bool LibererValeur() const { return FLibererValeur; }
  void SetLibererValeur(bool liberer) { FLibererValeur = liberer; }
  [[nodiscard]] int32_t Tag() const { return FTag; }
  void SetTag(int32_t tag) { FTag = tag; }

  // The complete form.
  void Serialiser(IFormatter* formatter, TClasseFormat format) override;
  void Deserialiser(IFormatter* formatter, TClasseFormat format) override;

  // Copies the value, the name and the owns-value flag (not the tag) from a parameter of the
  // same kind; a parameter of another kind raises EInvalidCast and nothing is changed.
  virtual void Assigner(TCustomParametre* source);

  // The meta-information of the kind's data type.
  [[nodiscard]] virtual IPtr<IMetaInfo> MetaInfoTypeDonneeObjet() const = 0;

  // Tracing (on at creation). Tracer: nothing when off; otherwise the paragraph "classe" named
  // after the class, holding the header (the value's trace) and the detail (empty here).
  bool GetTracageActif() override { return FTracage.Actif(); }
  void SetTracageActif(bool actif) override { FTracage.Definir(actif); }
  QString TracerEntete(TCustomTraceur*) override { return {}; }
  QString TracerDetail(bool, TCustomTraceur*) override { return {}; }
  QString Tracer(bool complet, TCustomTraceur* traceur) override;
  QString TexteTrace() override { return Tracer(false, nullptr); }

 protected:
  void AssignerNomEtDrapeau(const TCustomParametre& source) {
    FNom = source.FNom;
    FLibererValeur = source.FLibererValeur;
  }

 private:
  friend class TInstanciateurParametre;
  TDrapeauTracage FTracage;
  QString FNom;
  bool FLibererValeur = false;
  int32_t FTag = 0;
};

// The format class of the elements form: an object answering IFSElements writes its value
// alone; any other object is written as TFSComplet would.
class TFSElements : public TFSComplet {
 public:
  static const TFSElements& Classe();
  void Serialiser(IInterface* objet, IFormatter* formatter) const override;
  void Deserialiser(IInterface* objet, IFormatter* formatter) const override;

 protected:
  using TFSComplet::TFSComplet;
  ~TFSElements() = default;
};

// The instantiator bound to one parameter class.
class TInstanciateurParametre : public TCustomInstanciateur, public virtual IInstanciateurParametre {
 public:
  explicit TInstanciateurParametre(const TClasseObjetSerialisable& classe) : FClasse(classe) {}
  KR_INTERFACES(TCustomInstanciateur, IInstanciateurParametre)

  // A parameter with an empty name, freed with its last reference.
  TObjetInterfacable* Instancier() override;
  IPtr<ICustomParametre> InstancierParametre(const QString& nom) override;

 private:
  const TClasseObjetSerialisable& FClasse;
};

class TAvecMetaInfoTypeDonnee : public TObjetInterfacable, public virtual IAvecMetaInfoTypeDonnee {
 public:
  // `classeParametre`: the meta-information this extension is added to (uncounted).
  TAvecMetaInfoTypeDonnee(IPtr<IMetaInfo> metaInfoTypeDonnee, IMetaInfoClasse* classeParametre)
      : TObjetInterfacable(true),
        FMetaInfo(std::move(metaInfoTypeDonnee)),
        FClasseParametre(classeParametre) {}
  // Clears the type's back-link when it still names this parameter class.
  ~TAvecMetaInfoTypeDonnee() override;
  KR_INTERFACES(TObjetInterfacable, IAvecMetaInfoTypeDonnee)

  IPtr<IMetaInfo> GetMetaInfoTypeDonnee() override { return FMetaInfo; }
  void SetMetaInfoTypeDonnee(const IPtr<IMetaInfo>& metaInfo) override { FMetaInfo = metaInfo; }

 private:
  IPtr<IMetaInfo> FMetaInfo;
  IMetaInfoClasse* FClasseParametre;
};

class TAvecClasseParametre : public TObjetInterfacable, public virtual IAvecClasseParametre {
 public:
  explicit TAvecClasseParametre(IMetaInfoClasse* classeParametre)
      : TObjetInterfacable(true), FClasseParametre(classeParametre) {}
  KR_INTERFACES(TObjetInterfacable, IAvecClasseParametre)

  IPtr<IMetaInfoClasse> GetMetaInfoClasseParametre() override {
    return IPtr<IMetaInfoClasse>(FClasseParametre);
  }
  void SetMetaInfoClasseParametre(IMetaInfoClasse* metaInfo) override { FClasseParametre = metaInfo; }
  TAvecClasseParametre* Objet() override { return this; }
  [[nodiscard]] IMetaInfoClasse* ClasseParametreNonCompte() const { return FClasseParametre; }

 private:
  IMetaInfoClasse* FClasseParametre;  // uncounted
};

// The kind classes: TParametreDe<M> holds one value of M::TValeur.
template <class M>
class TParametreDe : public TCustomParametre {
 public:
  using TMethodes = M;
  using TValeur = typename M::TValeur;

  explicit TParametreDe(bool libererSurZero = true) : TCustomParametre(libererSurZero) {
    M::Vider(FValeur, false);
  }
  TParametreDe(const QString& nom, bool libererSurZero) : TCustomParametre(nom, libererSurZero) {
    M::Vider(FValeur, false);
  }
  ~TParametreDe() override {
    MarquerDestruction();
    M::Vider(FValeur, LibererValeur());
  }

  [[nodiscard]] const TValeur& GetValeur() const { return FValeur; }
  // Empties the old value with the owns-value flag, then stores the new one; setting the
  // reference the parameter already holds changes nothing.
  void SetValeur(const TValeur& valeur) {
    if constexpr (M::ParReference) {
      if (FValeur == valeur) return;
    }
    TValeur nouvelle = valeur;
    M::Vider(FValeur, LibererValeur());
    FValeur = std::move(nouvelle);
  }
  [[nodiscard]] bool EstValeurNulle() const { return M::EstValeurNulle(FValeur); }

  void Assigner(TCustomParametre* source) override {
    auto* memeGenre = dynamic_cast<TParametreDe*>(source);
    if (!memeGenre) LeverTranstypageInvalide();
    if (memeGenre == this) return;
    SetValeur(memeGenre->FValeur);
    AssignerNomEtDrapeau(*memeGenre);
  }

  // The value alone; reading stores what is read without emptying the old value first.
  void SerialiserValeur(IFormatter* formatter, TClasseFormat format) override {
    M::Serialiser(FValeur, formatter, format);
  }
  void DeserialiserValeur(IFormatter* formatter, TClasseFormat format) override {
    M::Deserialiser(formatter, format, FValeur);
  }

  QString TracerEntete(TCustomTraceur* traceur) override {
    return GetTracageActif() ? M::Tracer(FValeur, false, traceur) : QString();
  }

  [[nodiscard]] static IPtr<IMetaInfo> MetaInfoTypeDonnee() { return M::DeclarerMetaInfo(); }
  [[nodiscard]] IPtr<IMetaInfo> MetaInfoTypeDonneeObjet() const override { return M::DeclarerMetaInfo(); }

 private:
  TValeur FValeur{};
};

// In a named kind class's body: its descriptor (parent TCustomParametre) and its declaration.
#define KR_PARAMETRE(Classe_)                                                                  \
 public:                                                                                       \
  using TParametreDe::TParametreDe;                                                            \
  static const TClasseObjetSerialisable& Classe() {                                            \
    static const TClasseObjetSerialisableDe<Classe_> c(#Classe_, &TCustomParametre::Classe()); \
    return c;                                                                                  \
  }                                                                                            \
  const TClasseObjetSerialisable& ClasseType() const override { return Classe(); }             \
  static IPtr<IMetaInfoClasse> DeclarerMetaInfoClasse() {                                      \
    return TCustomParametre::DeclarerClasseParametre(Classe(), MetaInfoTypeDonnee());          \
  }                                                                                            \
                                                                                               \
 private:

class TParametreBooleen final : public TParametreDe<TMethodesBooleen> {
  KR_PARAMETRE(TParametreBooleen)
};
class TParametreCardinal final : public TParametreDe<TMethodesCardinal> {
  KR_PARAMETRE(TParametreCardinal)
};
class TParametreDateTime final : public TParametreDe<TMethodesDateTime> {
  KR_PARAMETRE(TParametreDateTime)
};
class TParametreInt64 final : public TParametreDe<TMethodesInt64> {
  KR_PARAMETRE(TParametreInt64)
};
class TParametreInteger final : public TParametreDe<TMethodesInteger> {
  KR_PARAMETRE(TParametreInteger)
};
class TParametreReal final : public TParametreDe<TMethodesReal> {
  KR_PARAMETRE(TParametreReal)
};
class TParametreString final : public TParametreDe<TMethodesString> {
  KR_PARAMETRE(TParametreString)
};
class TParametreInterface final : public TParametreDe<TMethodesInterface> {
  KR_PARAMETRE(TParametreInterface)
};
class TParametreObject final : public TParametreDe<TMethodesObject> {
  KR_PARAMETRE(TParametreObject)
};
class TParametreSingle final : public TParametreDe<TMethodesSingle> {
  KR_PARAMETRE(TParametreSingle)
};

// Declares TFSElements (so that the format can be named).
void EnregistrerParametres();
