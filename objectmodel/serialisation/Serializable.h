#pragma once
// Serialisable objects with typed properties: a TSerializable keeps one typed parameter
// (Parametres.h) per published property of its class, entry i storing the property declared
// with position number i. Writing and reading the object writes and reads its parameters one
// after another, each through the caller's format class (complete form with TFSComplet and the
// request/response modes, the value alone with TFSElements), with no count and no header.
//
// Declaring a class (its published properties in the same line, see ProprietesPubliees.h):
//   class TMonOrdre : public TSerializable {
//     KR_SERIALIZABLE(TMonOrdre, TSerializable,
//                     ProprieteDe<QString>("Texte", 0), ProprieteDe<uint32_t>("Nombre", 1))
//    public:
//     using TSerializable::TSerializable;
//     QString Texte() { return GetChaine(0); }
//     void SetTexte(const QString& v) { SetChaine(0, v); }
//   };
// and TMonOrdre::DeclarerMetaInfoClasse() from the module's registration, so that the class can
// be read by name. A property's type must have a declared parameter class: the eleven kinds
// DeclarerTypesParametres declares, any object type (stored by TParametreObject), or one
// declared beforehand (week sets: TParametreDomaine, ParametresCalendrier.h); otherwise the class's
// declaration raises "Les méta-informations de nom "%s" sont incomplètes ou manquantes.".
//
// The parameter array is created at the object's first use (C++ constructors do not know the
// class being built), under the meta-information registry's section.

#include <QList>
#include <QStringList>
#include <array>

#include "objectmodel/values/Parametres.h"
#include "objectmodel/meta/ProprietesPubliees.h"

class IInstanciateurParametres : public virtual IInterface {
 public:
  KR_INTERFACE("{AD956616-1388-44EB-856F-2999D8559100}");
  // One new parameter per property, in property order.
  [[nodiscard]] virtual QList<IPtr<ICustomParametre>> CreerParametres() = 0;
  virtual void AjouterParametre(const QString& nom, const IPtr<IInstanciateurParametre>& instanciateur) = 0;
};

class TInstanciateurParametres : public TObjetInterfacable, public virtual IInstanciateurParametres {
 public:
  TInstanciateurParametres() : TObjetInterfacable(true) {}
  // Releases the instantiators before the names.
  ~TInstanciateurParametres() override;
  KR_INTERFACES(TObjetInterfacable, IInstanciateurParametres)

  QList<IPtr<ICustomParametre>> CreerParametres() override;
  void AjouterParametre(const QString& nom, const IPtr<IInstanciateurParametre>& instanciateur) override;

 private:
  QStringList FNoms;
  QList<IPtr<IInstanciateurParametre>> FInstanciateurs;
};

class TSerializable;

// The descriptor of a TSerializable class: a serialisable class that publishes properties.
class TClasseSerializable : public TClasseObjetSerialisable, public TClasseAvecProprietes {
 public:
  TClasseSerializable(const char* nom, const TClasse* parent, const TClasseSerializable* parentPubliant,
                      std::span<const TDeclarationPropriete> proprietes)
      : TClasseObjetSerialisable(nom, parent), FParentPubliant(parentPubliant), FProprietes(proprietes) {}

  const TClasse& ClasseDecrite() const final { return *this; }
  std::span<const TDeclarationPropriete> ProprietesPropres() const final { return FProprietes; }
  const TClasseAvecProprietes* ClassePublianteParente() const final { return FParentPubliant; }

 protected:
  ~TClasseSerializable() = default;

 private:
  const TClasseSerializable* FParentPubliant;
  std::span<const TDeclarationPropriete> FProprietes;
};

template <class T>
class TClasseSerializableDe final : public TClasseCreatrice<T, TClasseSerializable> {
 public:
  using TClasseCreatrice<T, TClasseSerializable>::TClasseCreatrice;
};

// The constant table of a class's own published properties.
template <class... P>
constexpr std::array<TDeclarationPropriete, sizeof...(P)> TableProprietes(P... proprietes) {
  return {proprietes...};
}

#define KR_SERIALIZABLE(Classe_, Parent_, ...)                                                           \
 public:                                                                                                 \
  static const TClasseSerializable& Classe() {                                                           \
    static constexpr auto proprietes = TableProprietes(__VA_ARGS__);                                     \
    static const TClasseSerializableDe<Classe_> c(#Classe_, &Parent_::Classe(), &Parent_::Classe(),      \
                                                  proprietes);                                           \
    return c;                                                                                            \
  }                                                                                                      \
  const TClasseSerializable& ClasseType() const override { return Classe(); }                            \
  static IPtr<IMetaInfoClasse> DeclarerMetaInfoClasse() { return DeclarerClasseSerializable(Classe()); } \
                                                                                                         \
 private:

class TSerializable : public TObjetSerialisable, public virtual ITracable {
 public:
  explicit TSerializable(bool libererSurZero = true) : TObjetSerialisable(libererSurZero) {}
  ~TSerializable() override;
  KR_INTERFACES(TObjetSerialisable, ITracable)

  static const TClasseSerializable& Classe();
  const TClasseSerializable& ClasseType() const override { return Classe(); }
  static IPtr<IMetaInfoClasse> DeclarerMetaInfoClasse() { return DeclarerClasseSerializable(Classe()); }
  // The class's meta-information with its IInstanciateurParametres extension, filled on the
  // first call (an error leaves the declaration incomplete).
  static IPtr<IMetaInfoClasse> DeclarerClasseSerializable(const TClasseSerializable& classe);
  // Declares the parameter classes of the eleven kinds a property may have (not week sets).
  static void DeclarerTypesParametres();
  // Adds to `instanciateurs` one parameter per published property of the class.
  static void DeclarerParametres(const TClasseSerializable& classe, IInstanciateurParametres* instanciateurs);

  // The parameters one after another, each through the format class.
  void Serialiser(IFormatter* formatter, TClasseFormat format) override;
  void Deserialiser(IFormatter* formatter, TClasseFormat format) override;

  // The parameter array (created at the first call).
  [[nodiscard]] const QList<IPtr<ICustomParametre>>& Parametres();
  // Entry i; ERangeError outside the array.
  [[nodiscard]] TCustomParametre* Parametre(qsizetype i);

  // Tracing (on at creation): the paragraph "classe" named after the class, holding the
  // parameters' traces in array order; nothing when off.
  bool GetTracageActif() override { return FTracage.Actif(); }
  void SetTracageActif(bool actif) override { FTracage.Definir(actif); }
  QString TracerEntete(TCustomTraceur*) override { return {}; }
  QString TracerDetail(bool complet, TCustomTraceur* traceur) override;
  QString Tracer(bool complet, TCustomTraceur* traceur) override;
  QString TexteTrace() override { return Tracer(false, nullptr); }

 protected:
  // Positional accessors: entry i as the kind class P (EInvalidCast for another kind).
  template <class P>
  [[nodiscard]] typename P::TValeur GetValeur(qsizetype i) {
    return ParametreDe<P>(i)->GetValeur();
  }
  template <class P>
  void SetValeur(qsizetype i, const typename P::TValeur& valeur) {
    ParametreDe<P>(i)->SetValeur(valeur);
  }
  [[nodiscard]] QString GetChaine(qsizetype i) { return GetValeur<TParametreString>(i); }
  void SetChaine(qsizetype i, const QString& valeur) { SetValeur<TParametreString>(i, valeur); }
  [[nodiscard]] IPtr<IInterface> GetInterface(qsizetype i) { return GetValeur<TParametreInterface>(i); }
  void SetInterface(qsizetype i, const IPtr<IInterface>& valeur) {
    SetValeur<TParametreInterface>(i, valeur);
  }

  template <class P>
  [[nodiscard]] P* ParametreDe(qsizetype i) {
    auto* p = dynamic_cast<P*>(Parametre(i));
    if (!p) LeverTranstypageInvalide();
    return p;
  }

 private:
  TDrapeauTracage FTracage;
  QList<IPtr<ICustomParametre>> FParametres;
  bool FParametresCrees = false;
};

// Declares TSerializable's parameter kinds.
void EnregistrerSerializable();
