#pragma once
// Parameter serialisers: one object per parameter type that knows the size of one value in
// memory, how to copy, empty, write and read it, and how to create a container for it.
// They are serialisable objects themselves (a service description carries them) and
// describe their type to a trace. CreerSerialisateur derives the right one from a type
// descriptor (TypeInfo.h).
//
// Values lie in memory as their C++ objects, so an all-zero block is an empty value of
// every kind: Raw n bytes, String and WideString a QString, Interface an IPtr<IInterface>
// (the object, which answers the serialiser's GUID), Object an IInterface* the value owns
// (freed with LibererObjetInstance), Record the record's bytes with each field at its
// offset, open array a TypeTableauOuvert, dynamic array a counted block (below), fixed
// array the elements one after the other.
//
// Reading a serialiser from a stream checks its sizes and counts (raw size, record size
// and fields inside it, element count and total size); reading an open or dynamic array
// value checks its count against the bytes left. Failures raise EReadError / ERangeError.

#include "objectmodel/orders/ParametresServiceInvocable.h"

KR_RESOURCESTRING(SerialisateursParametres_RS_ChampHorsRecord_S, "champ \"%s\" hors de l'enregistrement");
KR_RESOURCESTRING(SerialisateursParametres_RS_BorneTableau_D,
                  "Erreur de lecture du flux : borne de tableau %d hors limites.");
KR_RESOURCESTRING(SerialisateursParametres_RS_ElementsNonCopiables_S,
                  "Les éléments d'un tableau de type %s n'ont pas d'informations de type à l'exécution "
                  "et ne peuvent pas être copiés octet par octet");

// Collects the classes met while building serialisers, so that their meta-information can
// be declared.
class IInfosADeclarer : public virtual IInterface {
 public:
  KR_INTERFACE("{6C1D0E57-3B0A-4C7E-9A55-1F2B8E6C4D21}");
  virtual void AjouterClasse(const TClasse* classe) = 0;
};

// An open array: the first element's address and the element count − 1 (−1 for none).
struct TypeTableauOuvert {
  void* PtrValeurs = nullptr;
  int32_t TailleMoinsUn = -1;
};

// The value operations every concrete serialiser implements for its kind of value.
#define KR_OPERATIONS_VALEUR_PARAMETRE                                                                        \
  std::unique_ptr<TConteneurParametre> CreerConteneur(TGestionnaireConteneurs& gestionnaire, const QString& nom) \
      override;                                                                                                 \
  void CopierValeur(void* source, void* destination, bool liberer) override;                                    \
  void LibererValeur(void* adresse, bool liberer) override;                                                     \
  void SerialiserValeur(TConteneurParametre* conteneur, IFormatter* formatter, bool contenuSeul) override;      \
  void DeserialiserValeur(TConteneurParametre* conteneur, IFormatter* formatter, bool contenuSeul) override;

class TSerialisateurParametre : public TObjetSerialisable,
                                public virtual ISerialisateurParametre,
                                public virtual IFSTraceInfoInvocation {
  KR_OBJET_SERIALISABLE(TSerialisateurParametre, TObjetSerialisable)
 public:
  // Always frees itself with its last reference.
  explicit TSerialisateurParametre(bool libererSurZero = true);
  KR_INTERFACES(TObjetSerialisable, ISerialisateurParametre, IFSTraceInfoInvocation)

  TInfoParametreServiceInvocable* SousParametre(const QString&) override { return nullptr; }
  void EnregistrerParametres(TInfosParametresParNomComplet&) override {}
  void ParametresMethodeLus(TInfosParametresParNomComplet&) override {}
  // LibererValeur of the container's value.
  void LibererConteneur(TConteneurParametre* conteneur, bool liberer) override;
  void AvantCopieEntree(TTrameVirtuelle&, TConteneurParametre*) override {}
  void ApresCopieSortie(TTrameVirtuelle&, TConteneurParametre*) override {}
  // Block "Classe" with the class name.
  void DecrireType(IFormatter* formatter, TClasseFormat format) override;
};

class TSerialisateurParametreRaw : public TSerialisateurParametre {
  KR_OBJET_SERIALISABLE(TSerialisateurParametreRaw, TSerialisateurParametre)
 public:
  explicit TSerialisateurParametreRaw(bool libererSurZero = true) : TSerialisateurParametre(libererSurZero) {}
  static IPtr<ISerialisateurParametre> Creer(uint32_t taille);
  KR_OPERATIONS_VALEUR_PARAMETRE
  int32_t Taille() override { return static_cast<int32_t>(FTaille); }
  // The size described to peers (its content and type description): Taille, unless the bytes
  // stand for a value a 32-bit peer lays out otherwise.
  [[nodiscard]] virtual uint32_t TailleDecrite() { return FTaille; }
  void DecrireType(IFormatter* formatter, TClasseFormat format) override;
  void Serialiser(IFormatter* formatter, TClasseFormat format) override;
  // Reads the described size into Taille.
  void Deserialiser(IFormatter* formatter, TClasseFormat format) override;

 protected:
  void SetTaille(uint32_t taille) { FTaille = taille; }

 private:
  uint32_t FTaille = 0;
};

class TSerialisateurParametreString : public TSerialisateurParametre {
  KR_OBJET_SERIALISABLE(TSerialisateurParametreString, TSerialisateurParametre)
 public:
  explicit TSerialisateurParametreString(bool libererSurZero = true)
      : TSerialisateurParametre(libererSurZero) {}
  KR_OPERATIONS_VALEUR_PARAMETRE
  int32_t Taille() override { return sizeof(QString); }
};

// Wide texts are QStrings too: written and read as texts.
class TSerialisateurParametreWideString : public TSerialisateurParametreString {
  KR_OBJET_SERIALISABLE(TSerialisateurParametreWideString, TSerialisateurParametreString)
 public:
  explicit TSerialisateurParametreWideString(bool libererSurZero = true)
      : TSerialisateurParametreString(libererSurZero) {}
};

class TSerialisateurParametreInterface : public TSerialisateurParametre {
  KR_OBJET_SERIALISABLE(TSerialisateurParametreInterface, TSerialisateurParametre)
 public:
  explicit TSerialisateurParametreInterface(bool libererSurZero = true)
      : TSerialisateurParametre(libererSurZero) {}
  static IPtr<ISerialisateurParametre> Creer(const TGUID& guid);
  KR_OPERATIONS_VALEUR_PARAMETRE
  int32_t Taille() override { return sizeof(IPtr<IInterface>); }
  void DecrireType(IFormatter* formatter, TClasseFormat format) override;
  void Serialiser(IFormatter* formatter, TClasseFormat format) override;
  void Deserialiser(IFormatter* formatter, TClasseFormat format) override;

 private:
  TGUID FGuid{};
};

class TSerialisateurParametreObject : public TSerialisateurParametre {
  KR_OBJET_SERIALISABLE(TSerialisateurParametreObject, TSerialisateurParametre)
 public:
  explicit TSerialisateurParametreObject(bool libererSurZero = true)
      : TSerialisateurParametre(libererSurZero) {}
  KR_OPERATIONS_VALEUR_PARAMETRE
  int32_t Taille() override { return sizeof(IInterface*); }
};

class TSerialisateurParametreRecord : public TSerialisateurParametre {
  KR_OBJET_SERIALISABLE(TSerialisateurParametreRecord, TSerialisateurParametre)
 public:
  explicit TSerialisateurParametreRecord(bool libererSurZero = true);
  ~TSerialisateurParametreRecord() override;
  // Takes `champs` over, laid out at their offsets in a record of `taille` bytes of this
  // program's memory (each field inside the record: checked). The peer's layout follows from
  // the fields, in order: each at the next multiple of its AlignementPair, the size rounded up
  // to the largest.
  static IPtr<ISerialisateurParametre> Creer(uint32_t taille, TListeInfoParametresServiceInvocable* champs);
  [[nodiscard]] TListeInfoParametresServiceInvocable& Champs() const { return *FChamps; }
  // The largest alignment of the fields (1 without fields).
  [[nodiscard]] int32_t Alignement() const;
  // The record's size in a 32-bit peer's layout (its fields at their DecalagePair).
  [[nodiscard]] uint32_t TaillePair() const { return FTaillePair; }

  TInfoParametreServiceInvocable* SousParametre(const QString& nom) override;
  void EnregistrerParametres(TInfosParametresParNomComplet& registre) override;
  KR_OPERATIONS_VALEUR_PARAMETRE
  void LibererConteneur(TConteneurParametre* conteneur, bool liberer) override;
  void AvantCopieEntree(TTrameVirtuelle& trame, TConteneurParametre* conteneur) override;
  void ApresCopieSortie(TTrameVirtuelle& trame, TConteneurParametre* conteneur) override;
  int32_t Taille() override { return static_cast<int32_t>(FTaille); }
  void DecrireType(IFormatter* formatter, TClasseFormat format) override;
  void Serialiser(IFormatter* formatter, TClasseFormat format) override;
  // The peer's description: its size and its fields at their peer offsets. The fields are
  // checked against the peer's size (inside it, not overlapping), then laid out in this
  // program's memory in order, each at the next multiple of its C++ alignment
  // (AlignementMemoire), as a C++ struct of the same fields is.
  void Deserialiser(IFormatter* formatter, TClasseFormat format) override;

 private:
  void VerifierChamps() const;

  uint32_t FTaille = 0;
  uint32_t FTaillePair = 0;
  TListeInfoParametresServiceInvocable* FChamps;
};

// Base of the arrays: the element parameter, named "Elements".
class TSerialisateurParametreTableau : public TSerialisateurParametre {
  KR_OBJET_SERIALISABLE(TSerialisateurParametreTableau, TSerialisateurParametre)
 public:
  explicit TSerialisateurParametreTableau(bool libererSurZero = true);
  ~TSerialisateurParametreTableau() override;
  [[nodiscard]] TInfoParametreServiceInvocable& Element() const { return *FElement; }
  // Takes `element` over.
  void SetElement(TInfoParametreServiceInvocable* element);
  // The element's container inside an array container.
  virtual TConteneurParametre* ConteneurElement(TConteneurParametre* conteneur);

  TInfoParametreServiceInvocable* SousParametre(const QString& nom) override;
  void EnregistrerParametres(TInfosParametresParNomComplet& registre) override;
  void LibererConteneur(TConteneurParametre* conteneur, bool liberer) override;
  void DecrireType(IFormatter* formatter, TClasseFormat format) override;
  void Serialiser(IFormatter* formatter, TClasseFormat format) override;
  void Deserialiser(IFormatter* formatter, TClasseFormat format) override;

 protected:
  [[nodiscard]] int32_t TailleElement() const { return FElement->Taille(); }

 private:
  TInfoParametreServiceInvocable* FElement;
};

// A dynamic array value is either a C++ container (std::vector, QList) described by a type
// descriptor (tkDynArray), for the arrays of the program's own declarations, or, for a
// description read from a stream, the address of the first element of a counted block: the
// element count in the 4 bytes before it, the reference count in the 4 bytes before those;
// null is the empty array. The serialiser keeps the block's reference count itself. Both
// travel alike: the count, then the elements.
class TSerialisateurParametreTableauDynamique : public TSerialisateurParametreTableau {
  KR_OBJET_SERIALISABLE(TSerialisateurParametreTableauDynamique, TSerialisateurParametreTableau)
 public:
  explicit TSerialisateurParametreTableauDynamique(bool libererSurZero = true)
      : TSerialisateurParametreTableau(libererSurZero) {}
  // `tableau`: the C++ container's descriptor; null for the counted block.
  static IPtr<ISerialisateurParametre> Creer(TInfoParametreServiceInvocable* element, PTypeInfo tableau = nullptr);
  [[nodiscard]] PTypeInfo TypeTableau() const { return FTypeTableau; }
  // A zero-filled block of n elements with one reference; null for n = 0.
  void* CreerElements(int32_t nombre);
  void AjouterReference(void* tableau);
  // One reference less; at 0 every element is emptied (with `liberer`) and the block freed.
  void LibererReference(void* tableau, bool liberer);
  [[nodiscard]] static int32_t NombreElements(const void* tableau);
  [[nodiscard]] static int32_t CompteReferences(const void* tableau);

  KR_OPERATIONS_VALEUR_PARAMETRE
  TConteneurParametre* ConteneurElement(TConteneurParametre* conteneur) override;
  int32_t Taille() override;

 private:
  [[nodiscard]] int32_t Longueur(void* valeur) const;
  [[nodiscard]] void* ElementDe(void* valeur, int32_t indice);
  // Gives an empty value `nombre` zero-filled (value-initialised) elements.
  void Dimensionner(void* valeur, int32_t nombre);

  PTypeInfo FTypeTableau = nullptr;
};

// Written as the count − 1 (Integer; −1: no element), then the elements. Reading a high value
// below −1, or more elements than bytes left, is a range error.
class TSerialisateurParametreTableauOuvert : public TSerialisateurParametreTableau {
  KR_OBJET_SERIALISABLE(TSerialisateurParametreTableauOuvert, TSerialisateurParametreTableau)
 public:
  explicit TSerialisateurParametreTableauOuvert(bool libererSurZero = true)
      : TSerialisateurParametreTableau(libererSurZero) {}
  static IPtr<ISerialisateurParametre> Creer(TInfoParametreServiceInvocable* element);

  KR_OPERATIONS_VALEUR_PARAMETRE
  TConteneurParametre* ConteneurElement(TConteneurParametre* conteneur) override;
  void LibererConteneur(TConteneurParametre* conteneur, bool liberer) override;
  int32_t Taille() override { return sizeof(TypeTableauOuvert); }
};

class TSerialisateurParametreTableauTailleFixe : public TSerialisateurParametreTableau {
  KR_OBJET_SERIALISABLE(TSerialisateurParametreTableauTailleFixe, TSerialisateurParametreTableau)
 public:
  explicit TSerialisateurParametreTableauTailleFixe(bool libererSurZero = true)
      : TSerialisateurParametreTableau(libererSurZero) {}
  static IPtr<ISerialisateurParametre> Creer(TInfoParametreServiceInvocable* element, int32_t nombre);
  [[nodiscard]] int32_t Nombre() const { return FNombre; }

  KR_OPERATIONS_VALEUR_PARAMETRE
  TConteneurParametre* ConteneurElement(TConteneurParametre* conteneur) override;
  void AvantCopieEntree(TTrameVirtuelle& trame, TConteneurParametre* conteneur) override;
  void ApresCopieSortie(TTrameVirtuelle& trame, TConteneurParametre* conteneur) override;
  int32_t Taille() override;
  void DecrireType(IFormatter* formatter, TClasseFormat format) override;
  void Serialiser(IFormatter* formatter, TClasseFormat format) override;
  void Deserialiser(IFormatter* formatter, TClasseFormat format) override;

 private:
  int32_t FNombre = 0;
};

// The alignment of a value of the serialiser's type as a C++ object of this program: raw bytes
// of 1, 2, 4 or 8 bytes their size (the integers and floats they hold), 16 for 10 (long
// double), other raw bytes 1; a pointer's for texts, interfaces, objects and arrays; a record's
// fields' largest; a fixed array its element's.
[[nodiscard]] int32_t AlignementMemoire(ISerialisateurParametre* serialisateur);
// A type's size as a 32-bit peer lays it out (TaillePair of its serialiser); -1 when no
// serialiser handles the type.
[[nodiscard]] int32_t TaillePairType(PTypeInfo info);

// The serialiser of a type, or null for a kind no serialiser handles. Sub-parameters get
// full names `prefixe` + "." + name ("Elements" for an array's elements). The classes met
// are given to `declarer` when there is one.
[[nodiscard]] IPtr<ISerialisateurParametre> CreerSerialisateur(const QString& prefixe, PTypeInfo info,
                                                               IInfosADeclarer* declarer = nullptr);
// The serialiser of an open array of `element`.
[[nodiscard]] IPtr<ISerialisateurParametre> CreerSerialisateurTableauOuvert(const QString& prefixe, PTypeInfo element,
                                                                            IInfosADeclarer* declarer = nullptr);

// Declares the serialiser classes (readers re-create them by name).
void EnregistrerSerialisateursParametres();
