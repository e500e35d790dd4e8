#pragma once
// Published properties: the properties a class declares, once, in a constant table beside the
// class (there is no run-time type information), and the list that places them by the
// position numbers declared with them.
//
// Declaring a class's published properties: the class's descriptor derives from
// TClasseAvecProprietes, which answers the class's own table and the descriptor of the nearest
// ancestor that publishes properties. A table is a constant array of TDeclarationPropriete
// built with ProprieteDe<T>(name, number) (kind and type name taken from T: a declared type
// of TypeInfo.h, a pointer to a class with a descriptor, or IPtr<I>) or ProprieteNommee
// (kind and type name given, for a type known only by its name such as "TDateTime"):
//   static constexpr TDeclarationPropriete Proprietes[] = {
//       ProprieteDe<uint32_t>("Nombre", 0),
//       ProprieteDe<QString>("Texte", 2),
//       ProprieteNommee("Quand", TTypeKind::tkFloat, "TDateTime"),
//   };
// TSerializable's descendants declare theirs through KR_SERIALIZABLE (Serializable.h).

#include <QList>
#include <QString>
#include <cstdint>
#include <limits>
#include <span>
#include <type_traits>

#include "foundation/kernel/ObjetInterfacable.h"
#include "objectmodel/meta/Classe.h"
#include "objectmodel/meta/MetaInfo.h"
#include "objectmodel/serialisation/TracageObjets.h"
#include "objectmodel/meta/TypeInfo.h"

// The number of a property declared without one (the smallest Integer).
inline constexpr int32_t NumeroProprieteAucun = std::numeric_limits<int32_t>::min();

struct TDeclarationPropriete {
  const char* Nom = "";
  TTypeKind Type = TTypeKind::tkUnknown;
  // The type's name as declared; null for a class kind (the class's name is used).
  const char* NomDuType = "";
  // Class kind: the property's class and its meta-information (declared through the class's
  // own DeclarerMetaInfoClasse when it has one); null otherwise.
  const TClasse& (*Classe)() = nullptr;
  IPtr<IMetaInfoClasse> (*MetaInfoClasse)() = nullptr;
  int32_t Numero = NumeroProprieteAucun;
  // False when the property is declared not stored.
  bool Stockee = true;
};

namespace kr_detail {
template <class T>
struct EstIPtr : std::false_type {};
template <class I>
struct EstIPtr<IPtr<I>> : std::true_type {};
}  // namespace kr_detail

// A property of type T: a pointer to a class with a descriptor (class kind), IPtr<I>
// (interface kind, type name "IInterface" unless given) or a type declared in TypeInfo.h.
template <class T>
constexpr TDeclarationPropriete ProprieteDe(const char* nom, int32_t numero = NumeroProprieteAucun,
                                            bool stockee = true, const char* nomInterface = "IInterface") {
  TDeclarationPropriete p;
  p.Nom = nom;
  p.Numero = numero;
  p.Stockee = stockee;
  if constexpr (std::is_pointer_v<T>) {
    using C = std::remove_cv_t<std::remove_pointer_t<T>>;
    p.Type = TTypeKind::tkClass;
    p.NomDuType = nullptr;
    p.Classe = []() -> const TClasse& { return C::Classe(); };
    if constexpr (requires { C::DeclarerMetaInfoClasse(); })
      p.MetaInfoClasse = [] { return IPtr<IMetaInfoClasse>(C::DeclarerMetaInfoClasse()); };
    else
      p.MetaInfoClasse = [] { return TSingletonMetaInfo::GetMetaInfoClasse(&C::Classe()); };
  } else if constexpr (kr_detail::EstIPtr<T>::value) {
    p.Type = TTypeKind::tkInterface;
    p.NomDuType = nomInterface;
  } else {
    p.Type = TypeInfo<T>()->Kind;
    p.NomDuType = TypeInfo<T>()->Nom;
  }
  return p;
}

// A property whose type is given by its kind and name.
constexpr TDeclarationPropriete ProprieteNommee(const char* nom, TTypeKind kind, const char* nomDuType,
                                                int32_t numero = NumeroProprieteAucun, bool stockee = true) {
  TDeclarationPropriete p;
  p.Nom = nom;
  p.Type = kind;
  p.NomDuType = nomDuType;
  p.Numero = numero;
  p.Stockee = stockee;
  return p;
}

// The descriptor side of a class that publishes properties.
class TClasseAvecProprietes {
 public:
  [[nodiscard]] virtual const TClasse& ClasseDecrite() const = 0;
  // The properties the class itself declares, in declaration order.
  [[nodiscard]] virtual std::span<const TDeclarationPropriete> ProprietesPropres() const = 0;
  // The nearest ancestor that publishes properties; null when none.
  [[nodiscard]] virtual const TClasseAvecProprietes* ClassePublianteParente() const = 0;

 protected:
  ~TClasseAvecProprietes() = default;
};

// One published property. Owned (free-on-zero false) by its list. Traceable (on at creation):
// the paragraph "classe" holding the attributes "Libelle", "NomDuType", "Type" and, for a class
// kind, "Classe".
class TProprietePubliee : public TObjetInterfacable, public virtual ITracable {
 public:
  // An empty property: no name, kind unknown, the root object class, not stored.
  TProprietePubliee();
  TProprietePubliee(const TClasseAvecProprietes* classeParente, bool stockee, const TClasse* classe,
                    TTypeKind type, const QString& nomDuType, const QString& libelle);
  // The element of the list built from a declaration.
  static TProprietePubliee* CreerDepuisPropriete(const TClasseAvecProprietes* classeParente,
                                                 const TDeclarationPropriete& propriete);
  KR_INTERFACES(TObjetInterfacable, ITracable)

  bool GetTracageActif() override { return FTracage.Actif(); }
  void SetTracageActif(bool actif) override { FTracage.Definir(actif); }
  QString TracerEntete(TCustomTraceur* traceur) override;
  QString TracerDetail(bool, TCustomTraceur*) override { return {}; }
  QString Tracer(bool complet, TCustomTraceur* traceur) override;
  QString TexteTrace() override { return Tracer(false, nullptr); }
  // The class name the trace carries.
  [[nodiscard]] virtual QString NomClasse() const { return QStringLiteral("TProprietePubliee"); }
  // "NULL" for no property, else its whole trace ("" when tracing is off).
  [[nodiscard]] static QString Texte(TProprietePubliee* propriete);

  [[nodiscard]] const TClasseAvecProprietes* ClasseParente() const { return FClasseParente; }
  [[nodiscard]] const QString& Libelle() const { return FLibelle; }
  // In capitals.
  [[nodiscard]] const QString& NomDuType() const { return FNomDuType; }
  [[nodiscard]] TTypeKind Type() const { return FType; }
  // The property's class for a class kind; otherwise the root object class.
  [[nodiscard]] const TClasse* Classe() const { return FClasse; }
  [[nodiscard]] bool Stockee() const { return FStockee; }
  // The meta-information of the property's class (class kind; the root object class's otherwise).
  [[nodiscard]] IPtr<IMetaInfoClasse> MetaInfoClasse() const;
  // Empty: no name and kind unknown.
  [[nodiscard]] bool EstVide() const { return FLibelle.isEmpty() && FType == TTypeKind::tkUnknown; }

 private:
  const TClasseAvecProprietes* FClasseParente = nullptr;
  QString FLibelle;
  QString FNomDuType;
  TTypeKind FType = TTypeKind::tkUnknown;
  const TClasse* FClasse;
  bool FStockee = false;
  IPtr<IMetaInfoClasse> (*FMetaInfoClasse)() = nullptr;
  TDrapeauTracage FTracage;
};

// The element constructor of a list: a TProprietePubliee or a descendant built from a
// declaration.
using TCreateurProprietePubliee = TProprietePubliee* (*)(const TClasseAvecProprietes* classeParente,
                                                         const TDeclarationPropriete& propriete);

// A class's published properties, ancestors' first, each at the position declared with it;
// gaps hold empty properties and properties declared without a number follow one another.
// Owns its elements. Built once; not copyable.
class TListeProprietesPubliees {
 public:
  // A null class gives an empty list; a null element constructor means TProprietePubliee.
  explicit TListeProprietesPubliees(const TClasseAvecProprietes* classeParente,
                                    TCreateurProprietePubliee classeElements = nullptr);
  ~TListeProprietesPubliees();
  TListeProprietesPubliees(const TListeProprietesPubliees&) = delete;
  TListeProprietesPubliees& operator=(const TListeProprietesPubliees&) = delete;

  [[nodiscard]] const TClasseAvecProprietes* ClasseParente() const { return FClasseParente; }
  [[nodiscard]] qsizetype Count() const { return FElements.size(); }
  [[nodiscard]] TProprietePubliee* Item(qsizetype i) const { return FElements.at(i); }
  // Appends an empty property.
  TProprietePubliee* AjouterProprieteVide();

 private:
  const TClasseAvecProprietes* FClasseParente;
  TCreateurProprietePubliee FClasseElements;
  QList<TProprietePubliee*> FElements;
};
