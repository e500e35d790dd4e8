#pragma once
// Serialisable, traceable arrays with optional sorting. TCustomArray holds the settings
// (growth step, sorting, duplicates, comparison mode and parameter), the serialised form, the
// trace and the links between an array class and its element type in the class
// meta-information; an element class (TArrayOfString) holds the storage and the operations on
// values.
//
// Capacity: Taille() is the array's declared capacity, the number of elements it can take
// before growing by IncrementTaille. Memory follows the elements actually held, never the
// declared capacity, so that a capacity or a growth step read from a stream cannot make the
// process allocate what the stream does not hold.
//
// Serialised form, in order: capacity (Integer), growth step (Integer), release flag and
// sorted flag (Booleans), comparison mode (Integer), comparison parameter (an object instance
// in the caller's format, "NIL" for none), always-sorted, duplicates-allowed and tracing flags
// (Booleans), the number of elements n (Integer), the n elements. On reading, n is refused
// (EReadError) when negative or larger than the bytes left in the stream.
//
// Ownership: arrays are created with free-on-zero false and freed by their owner (Free()),
// except an array a formatter reads with LireObjet, which frees itself with its last reference.
// The comparison parameter set by SetParamComparaison is not owned (it must outlive the array's
// use of it); a parameter read from a stream is held by the array until replaced or the array
// is freed.
//
// Main thread only.

#include <QString>
#include <cstdint>

#include "foundation/trace/Trace.h"
#include "objectmodel/meta/ErreurTranstypage.h"
#include "objectmodel/serialisation/ObjetSerialisable.h"

class TCustomArray;
class TParametreString;

// Creates arrays of one class with a capacity and a growth step.
class IInstanciateurArray : public virtual IInterface {
 public:
  KR_INTERFACE("{B9AD983F-083C-4B52-9A4A-45B3A69D1595}");
  // A new array owned by the caller (Free()).
  virtual TCustomArray* Instancier(int32_t ACapacite, int32_t AIncrement) = 0;
};

// Extension of an array class's meta-information: the meta-information of its element type.
class IAvecMetaInfoTypeElements : public virtual IInterface {
 public:
  KR_INTERFACE("{34FF173C-9476-45CB-9B80-4FC4BFC1BC8F}");
  [[nodiscard]] virtual IPtr<IMetaInfo> GetMetaInfoTypeElements() = 0;
  virtual void SetMetaInfoTypeElements(const IPtr<IMetaInfo>& AMetaInfo) = 0;
};

class TAvecClasseArray;

// Extension of an element type's meta-information: the first array class declared for it.
class IAvecClasseArray : public virtual IInterface {
 public:
  KR_INTERFACE("{E00FA0F8-A1A0-4D1A-BE95-3F803C92F015}");
  [[nodiscard]] virtual IPtr<IMetaInfoClasse> GetMetaInfoClasseArray() = 0;
  // Stored without counting: the class's meta-information lives as long as the registry.
  virtual void SetMetaInfoClasseArray(IMetaInfoClasse* AMetaInfo) = 0;
  // No effect.
  virtual void Reserve() = 0;
  [[nodiscard]] virtual TAvecClasseArray* Objet() = 0;
};

class TCustomArray : public TObjetSerialisable, public virtual ITracable {
 public:
  // Create (capacity, growth step): free-on-zero false, sorted, duplicates allowed, tracing
  // on; no release, not always sorted, mode 0, no parameter.
  TCustomArray(int32_t ACapacite, int32_t AIncrement);
  // The virtual constructor: Create (0, 100), freed at count 0 when `libererSurZero`.
  explicit TCustomArray(bool libererSurZero);
  ~TCustomArray() override;
  KR_INTERFACES(TObjetSerialisable, ITracable)

  static const TClasseObjetSerialisable& Classe();
  const TClasseObjetSerialisable& ClasseType() const override { return Classe(); }
  // Attaches a TInstanciateurArray under IInstanciateur and another under IInstanciateurArray
  // (and the serialisable objects' own under IInstanciateurObjetSerialisable, for LireObjet).
  static void DeclarerInstanciateurs(const TClasseObjetSerialisable& classe, IInterfaceExtensible* meta);
  // Declares an array class: its meta-information with its instantiators, linked to the
  // meta-information of its element type (the first array class declared for a type keeps the
  // type's back link).
  static IPtr<IMetaInfoClasse> DeclarerClasseArray(const TClasseObjetSerialisable& classe,
                                                   const IPtr<IMetaInfo>& metaInfoTypeElements);

  // --- settings ---
  [[nodiscard]] int32_t IncrementTaille() const { return FIncrementTaille; }
  void SetIncrementTaille(int32_t AValeur) { FIncrementTaille = AValeur; }
  [[nodiscard]] bool LibererElements() const { return FLibererElements; }
  void SetLibererElements(bool AValeur) { FLibererElements = AValeur; }
  [[nodiscard]] bool Trie() const { return FTrie; }
  void SetTrie(bool AValeur) { FTrie = AValeur; }
  [[nodiscard]] int32_t ModeComparaison() const { return FModeComparaison; }
  void SetModeComparaison(int32_t AValeur) { FModeComparaison = AValeur; }
  // Not owned (see the header).
  [[nodiscard]] IInterface* ParamComparaison() const { return FParamComparaison; }
  void SetParamComparaison(IInterface* AValeur);
  [[nodiscard]] bool ToujoursTrie() const { return FToujoursTrie; }
  void SetToujoursTrie(bool AValeur) { FToujoursTrie = AValeur; }
  [[nodiscard]] bool DoublonsAutorises() const { return FDoublonsAutorises; }
  void SetDoublonsAutorises(bool AValeur) { FDoublonsAutorises = AValeur; }

  // --- the element class's operations ---
  [[nodiscard]] virtual int32_t NombreElements() const = 0;
  // Sets the number of elements (0 or more); the capacity grows to it when smaller.
  virtual void SetNombreElements(int32_t n) = 0;
  [[nodiscard]] int32_t Taille() const { return FTaille; }
  // When n exceeds the number of elements the capacity becomes n (it may shrink).
  void SetTaille(int32_t n);
  virtual void ViderElement(int32_t i) = 0;
  [[nodiscard]] virtual int Comparer(int32_t i, int32_t j, IInterface* AParam, int32_t AMode) const = 0;
  virtual QString TracerElement(int32_t i, bool AComplet, TCustomTraceur* ATraceur) = 0;
  virtual void SerialiserElement(int32_t i, IFormatter* AFormatter, TClasseFormat AFormat) = 0;
  virtual void DeserialiserElement(int32_t i, IFormatter* AFormatter, TClasseFormat AFormat) = 0;
  virtual void SupprimerA(int32_t i) = 0;
  [[nodiscard]] virtual bool EstNul(int32_t i) const = 0;
  // Copies the settings (the parameter by reference) and the elements of an array of the same
  // element class; another class raises EInvalidCast and nothing is changed.
  virtual void Assigner(TCustomArray* ASource);
  // A new array of the same class, Create (0, 100) then Assigner; owned by the caller.
  [[nodiscard]] TCustomArray* Cloner();
  virtual void AjouterTout(TCustomArray* ASource) = 0;
  virtual void SupprimerTout(TCustomArray* ASource) = 0;
  virtual void Echanger(int32_t i, int32_t j) = 0;
  virtual void Deplacer(int32_t i, int32_t j) = 0;
  virtual void LireDansParametre(int32_t i, IInterface* AParametre) = 0;
  virtual void EcrireDepuisParametre(int32_t i, IInterface* AParametre) = 0;
  virtual void InsererParametre(IInterface* AParametre, int32_t j) = 0;
  virtual int32_t AjouterParametre(IInterface* AParametre) = 0;
  virtual int32_t SupprimerParametre(IInterface* AParametre, int32_t n) = 0;
  virtual bool ChercherParametre(IInterface* AParametre, int32_t AMode, bool APremier, int32_t ADebut,
                                 int32_t& APosition, IInterface* AParam) = 0;
  [[nodiscard]] virtual IPtr<IMetaInfo> MetaInfoTypeElementsObjet() const = 0;

  // --- the serialised form ---
  void Serialiser(IFormatter* formatter, TClasseFormat format) override;
  void Deserialiser(IFormatter* formatter, TClasseFormat format) override;

  // --- the trace (each answers "" when tracing is off; no tracer: the program-wide one) ---
  bool GetTracageActif() override { return FTracageActif; }
  void SetTracageActif(bool AValeur) override { FTracageActif = AValeur; }
  // The attributes NombreElements, Taille, IncrementTaille, LibererElements, Trie,
  // ModeComparaison, ToujoursTrie, DoublonsAutorises (Booleans as 0 or 1).
  QString TracerEntete(TCustomTraceur* ATraceur) override;
  // The paragraph "ParamComparaison" holding the parameter's object trace, then the paragraph
  // "Elements" holding one paragraph "Element" per element, labelled with its position.
  QString TracerDetail(bool AComplet, TCustomTraceur* ATraceur) override;
  // The paragraph "Tableau" labelled with the class name, holding the header and the detail.
  QString Tracer(bool AComplet, TCustomTraceur* ATraceur) override;
  QString TexteTrace() override { return Tracer(false, nullptr); }

 protected:
  // Makes room for one more element: the capacity grows by IncrementTaille (by one below 1)
  // when the array is full.
  void PreparerInsertion();
  // Records the capacity without touching the storage (at least the number of elements).
  void DefinirTaille(int32_t n) { FTaille = n; }
  // The element class's part of Assigner: the source is of the same class.
  virtual void AssignerElements(TCustomArray* ASource) = 0;

 private:
  int32_t FTaille = 0;
  int32_t FIncrementTaille = 100;
  bool FLibererElements = false;
  bool FTrie = true;
  int32_t FModeComparaison = 0;
  IInterface* FParamComparaison = nullptr;  // not owned
  IPtr<IInterface> FParamLu;                // a parameter read from a stream, held here
  bool FToujoursTrie = false;
  bool FDoublonsAutorises = true;
  bool FTracageActif = true;
};

// In an array class's body: its descriptor and its declaration, linked to its element type.
#define KR_ARRAY(Classe_, Parent_)                                                             \
 public:                                                                                       \
  static const TClasseObjetSerialisable& Classe() {                                            \
    static const TClasseObjetSerialisableDe<Classe_> c(#Classe_, &Parent_::Classe());          \
    return c;                                                                                  \
  }                                                                                            \
  const TClasseObjetSerialisable& ClasseType() const override { return Classe(); }             \
  static IPtr<IMetaInfoClasse> DeclarerMetaInfoClasse() {                                      \
    return TCustomArray::DeclarerClasseArray(Classe(), MetaInfoTypeElements());                \
  }                                                                                            \
                                                                                               \
 private:

// The instantiator bound to one array class.
class TInstanciateurArray : public TCustomInstanciateur, public virtual IInstanciateurArray {
 public:
  explicit TInstanciateurArray(const TClasseObjetSerialisable& classe) : FClasse(classe) {}
  KR_INTERFACES(TCustomInstanciateur, IInstanciateurArray)

  // Create (0, 100), owned by the caller.
  TObjetInterfacable* Instancier() override;
  TCustomArray* Instancier(int32_t ACapacite, int32_t AIncrement) override;

 private:
  const TClasseObjetSerialisable& FClasse;
};

class TAvecMetaInfoTypeElements : public TObjetInterfacable, public virtual IAvecMetaInfoTypeElements {
 public:
  // `AClasseArray`: the meta-information this extension is added to (uncounted).
  TAvecMetaInfoTypeElements(IPtr<IMetaInfo> AMetaInfoTypeElements, IMetaInfoClasse* AClasseArray)
      : TObjetInterfacable(true), FMetaInfo(std::move(AMetaInfoTypeElements)), FClasseArray(AClasseArray) {}
  // Clears the element type's back link when it still names this array class.
  ~TAvecMetaInfoTypeElements() override;
  KR_INTERFACES(TObjetInterfacable, IAvecMetaInfoTypeElements)

  IPtr<IMetaInfo> GetMetaInfoTypeElements() override { return FMetaInfo; }
  void SetMetaInfoTypeElements(const IPtr<IMetaInfo>& AMetaInfo) override { FMetaInfo = AMetaInfo; }

 private:
  IPtr<IMetaInfo> FMetaInfo;
  IMetaInfoClasse* FClasseArray;  // uncounted
};

class TAvecClasseArray : public TObjetInterfacable, public virtual IAvecClasseArray {
 public:
  explicit TAvecClasseArray(IMetaInfoClasse* AClasseArray) : TObjetInterfacable(true), FClasseArray(AClasseArray) {}
  ~TAvecClasseArray() override { FClasseArray = nullptr; }
  KR_INTERFACES(TObjetInterfacable, IAvecClasseArray)

  IPtr<IMetaInfoClasse> GetMetaInfoClasseArray() override { return IPtr<IMetaInfoClasse>(FClasseArray); }
  void SetMetaInfoClasseArray(IMetaInfoClasse* AMetaInfo) override { FClasseArray = AMetaInfo; }
  void Reserve() override {}
  TAvecClasseArray* Objet() override { return this; }
  [[nodiscard]] IMetaInfoClasse* ClasseArrayNonCompte() const { return FClasseArray; }

 private:
  IMetaInfoClasse* FClasseArray;  // uncounted
};
