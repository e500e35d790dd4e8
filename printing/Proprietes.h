#pragma once
// TProprietes: an in-memory tree of typed values addressed by dotted paths ("Page.Marges.Haut").
// The print options read and write themselves through it, the report engine keeps one per
// printable and the target list one per target.
//
// Keys are compared without regard to case and kept sorted; a path is a key, or keys joined
// with ".". Each level owns its value objects; a value owns its sub-tree (tvProprietes) or its
// bytes (tvBlob, an implicitly shared QByteArray, so copies never share a freed buffer).
//
// Ownership of sub-trees: a record made with DeProprietes owns nothing; adding it hands the
// sub-tree to the tree, which frees it if the addition fails. A record read from a tree
// (SeraFinalise set) still points at the tree's own sub-tree: it may be read, never added to a
// tree again (refused with EExceptionPropriete), so that no sub-tree has two owners.
// Main thread or one thread at a time; not copyable (CreerCopie makes a deep copy).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/kernel/KrExceptions.h"
#include "foundation/time/KrDateTime.h"

class QIODevice;

KR_RESOURCESTRING(Proprietes_RS_TypeMismatch_DD, "Type mismatch : %d attendu %d trouvé");
KR_RESOURCESTRING(Proprietes_RS_ProprieteNonTrouvee_S, "Propriété non trouvée : %s");
KR_RESOURCESTRING(Proprietes_RS_IndexHorsLimites_D, "Index propriété hors limites (%d)");
KR_RESOURCESTRING(Proprietes_RS_SeparateurMalPlace_SS, "Séparateur \"%s\" mal placé dans \"%s\"");
// Setting and reading name the kind apart (without and with the accent).
KR_RESOURCESTRING(Proprietes_RS_PathInvalideEcriture_DD,
                  "Path invalide : sous-propriete de type %d et non %d (tvProprietes)");
KR_RESOURCESTRING(Proprietes_RS_PathInvalideLecture_DD,
                  "Path invalide : sous-propriété de type %d et non %d (tvProprietes)");
KR_RESOURCESTRING(Proprietes_RS_SousProprieteDejaRattachee_S,
                  "La sous-propriété \"%s\" appartient déjà à un arbre de propriétés");
KR_RESOURCESTRING(Proprietes_RS_TailleEnsembleIncorrecte_D, "Taille d'ensemble incorrecte (%d)");
KR_RESOURCESTRING(Proprietes_RS_TailleBlobIncorrecte_D, "Taille de blob incorrecte (%d)");
KR_RESOURCESTRING(Proprietes_RS_ErreurEcritureFlux, "Erreur d'écriture du flux");

KR_DECLARER_EXCEPTION(EExceptionPropriete, Exception);
KR_DECLARER_EXCEPTION(EExceptionProprieteTypeMismatch, EExceptionPropriete);
KR_DECLARER_EXCEPTION(EExceptionProprieteInexistante, EExceptionPropriete);
KR_DECLARER_EXCEPTION(EExceptionProprietePathInvalide, EExceptionPropriete);

class TProprietes {
 public:
  // Kinds of values; their ordinals appear in the messages.
  enum class TypeTypeProp : uint8_t {
    tvInteger,
    tvCardinal,
    tvInt64,
    tvExtended,
    tvString,
    tvBoolean,
    tvProprietes,
    tvSet,
    tvBlob,
    tvTDateTime
  };
  enum class TypeSensLiaison : uint8_t { sLire, sEcrire };

  // The largest set a value holds, in bytes.
  static constexpr int TailleMaxEnsemble = 32;
  using TypeEnsemble = std::array<uint8_t, TailleMaxEnsemble>;

  // A value: its kind and the field of that kind.
  struct TypeValeurProp {
    QString VString;
    bool SeraFinalise = false;  // the value belongs (or belonged, for a copy) to a tree
    TypeTypeProp TypeProp = TypeTypeProp::tvInteger;
    int32_t VInteger = 0;
    uint32_t VCardinal = 0;
    int64_t VInt64 = 0;
    double VExtended = 0;
    TDateTime VTDateTime = 0;
    bool VBoolean = false;
    TypeEnsemble VSet{};
    TProprietes* VProprietes = nullptr;  // see the header's note on ownership
    QByteArray VBuffer;                  // blob bytes; their count is the blob's size

    [[nodiscard]] static TypeValeurProp DeInteger(int32_t v);
    [[nodiscard]] static TypeValeurProp DeCardinal(uint32_t v);
    [[nodiscard]] static TypeValeurProp DeInt64(int64_t v);
    [[nodiscard]] static TypeValeurProp DeExtended(double v);
    [[nodiscard]] static TypeValeurProp DeDateTime(TDateTime v);
    [[nodiscard]] static TypeValeurProp DeString(const QString& v);
    [[nodiscard]] static TypeValeurProp DeBoolean(bool v);
    // Takes the sub-tree over once added to a tree (freed there if the addition fails).
    [[nodiscard]] static TypeValeurProp DeProprietes(TProprietes* v);

    [[nodiscard]] int32_t AsInteger() const;
    [[nodiscard]] uint32_t AsCardinal() const;
    [[nodiscard]] int64_t AsInt64() const;
    [[nodiscard]] double AsExtended() const;
    [[nodiscard]] TDateTime AsDateTime() const;
    [[nodiscard]] QString AsString() const;
    [[nodiscard]] bool AsBoolean() const;
    [[nodiscard]] TProprietes* AsProprietes() const;
    // The numbered items "_0", "_1"... of a sub-tree, in item order.
    [[nodiscard]] QList<int32_t> AsIntegers() const;
    [[nodiscard]] QStringList AsStrings() const;
    [[nodiscard]] int32_t TailleBlob() const { return static_cast<int32_t>(VBuffer.size()); }

    // Raises EExceptionProprieteTypeMismatch when the kind is not the expected one.
    void VerifierType(TypeTypeProp attendu) const;
    // Frees an owned sub-tree and drops the bytes.
    void LibererContenu();
  };

  // A leaf met by the enumerator: its full dotted path and a copy of its value.
  struct TypeCoupleEnumere {
    QString PathProp;
    TypeValeurProp ValeurProp;
  };

  // Depth-first walk of the leaves, in key order. The tree must outlive the enumerator and
  // stay unchanged while it walks.
  class TEnumerateurProprietes {
   public:
    TEnumerateurProprietes(const TProprietes* props, QString prefixe);
    ~TEnumerateurProprietes();
    TEnumerateurProprietes(const TEnumerateurProprietes&) = delete;
    TEnumerateurProprietes& operator=(const TEnumerateurProprietes&) = delete;

    [[nodiscard]] bool MoveNext();
    [[nodiscard]] TypeCoupleEnumere Current() const;

   private:
    const TProprietes* Props;
    int Indice = -1;
    QString Prefixe;
    std::unique_ptr<TEnumerateurProprietes> Fils;
  };

  TProprietes();
  ~TProprietes();
  TProprietes(const TProprietes&) = delete;
  TProprietes& operator=(const TProprietes&) = delete;

  void Vider();

  // Adding: the key must not exist yet (else EListError "Doublons non autorisés").
  void Ajouter(const QString& path, const TypeValeurProp& valeur);
  void AjouterIntegers(const QString& path, const QList<int32_t>& valeurs);
  void AjouterStrings(const QString& path, const QStringList& valeurs);
  void AjouterSet(const QString& path, const void* ensemble, int taille);
  void AjouterBlob(const QString& path, const void* tampon, int taille);
  void AjouterBlob(const QString& path, QIODevice& flux);  // the rest of the stream
  // Replacing (or adding when absent).
  void Affecter(const QString& path, const TypeValeurProp& valeur);
  void AffecterIntegers(const QString& path, const QList<int32_t>& valeurs);
  void AffecterStrings(const QString& path, const QStringList& valeurs);
  void AffecterSet(const QString& path, const void* ensemble, int taille);
  void AffecterBlob(const QString& path, const void* tampon, int taille);
  void AffecterBlob(const QString& path, QIODevice& flux);

  // The value when the path exists (a value of another kind raises), else the default.
  [[nodiscard]] int32_t Get(const QString& path, int32_t defaut) const;
  [[nodiscard]] uint32_t Get(const QString& path, uint32_t defaut) const;
  [[nodiscard]] int64_t Get(const QString& path, int64_t defaut) const;
  [[nodiscard]] double Get(const QString& path, double defaut) const;
  [[nodiscard]] TDateTime GetDateTime(const QString& path, TDateTime defaut) const;
  [[nodiscard]] QString Get(const QString& path, const QString& defaut) const;
  [[nodiscard]] QString Get(const QString& path, const char* defaut) const;
  [[nodiscard]] bool Get(const QString& path, bool defaut) const;
  // The sub-tree held by this tree (not the caller's), or the default.
  [[nodiscard]] TProprietes* Get(const QString& path, TProprietes* defaut) const;
  [[nodiscard]] QList<int32_t> GetIntegers(const QString& path, const QList<int32_t>& defauts) const;
  [[nodiscard]] QStringList GetStrings(const QString& path, const QStringList& defauts) const;
  // A set value's first `taille` bytes into `ensemble`; false when the path is absent.
  bool GetSet(const QString& path, void* ensemble, int taille) const;
  // A blob's bytes; empty when absent.
  [[nodiscard]] QByteArray GetBlob(const QString& path) const;
  // Writes the blob's bytes into the stream, then puts the stream back at position 0.
  void BlobToStream(const QString& path, QIODevice& flux) const;

  // The value, or EExceptionProprieteInexistante.
  [[nodiscard]] TypeValeurProp GetAvecException(const QString& path) const;
  // The value and true, or false when a key of the path is missing.
  bool TryGet(const QString& path, TypeValeurProp& valeur) const;
  [[nodiscard]] bool ProprieteExiste(const QString& path) const;

  // sLire copies the stored value into the variable when the path exists; sEcrire adds it.
  void Lier(const QString& path, int32_t& v, TypeSensLiaison sens);
  void Lier(const QString& path, uint32_t& v, TypeSensLiaison sens);
  void Lier(const QString& path, int64_t& v, TypeSensLiaison sens);
  void Lier(const QString& path, double& v, TypeSensLiaison sens);
  void LierDateTime(const QString& path, TDateTime& v, TypeSensLiaison sens);
  void Lier(const QString& path, QString& v, TypeSensLiaison sens);
  void Lier(const QString& path, bool& v, TypeSensLiaison sens);
  void Lier(const QString& path, QList<int32_t>& v, TypeSensLiaison sens);
  void Lier(const QString& path, QStringList& v, TypeSensLiaison sens);
  // The low byte of an integer value.
  void LierEnum(const QString& path, uint8_t& v, TypeSensLiaison sens);
  void LierSet(const QString& path, void* ensemble, int taille, TypeSensLiaison sens);
  void LierBlob(const QString& path, QIODevice& flux, TypeSensLiaison sens);

  // Every leaf path of this tree that the source also has takes the source's value; with
  // purge, the path is then deleted from the source (empty sub-trees too).
  void Update(TProprietes& source, bool purge);
  // A deep copy.
  [[nodiscard]] std::unique_ptr<TProprietes> CreerCopie() const;
  // Removes the entry at the path and returns its sub-tree, which the caller then owns; a
  // value that is not a sub-tree is freed and nothing is returned.
  [[nodiscard]] std::unique_ptr<TProprietes> DetacherSousPropriete(const QString& path);
  // Frees and removes the value; with supprimerVides, sub-trees left empty go too.
  bool Supprimer(const QString& path, bool supprimerVides);

  [[nodiscard]] int NbProprietes() const { return static_cast<int>(FProps.size()); }
  void GetPropNumero(int n, QString& nom, TypeValeurProp& valeur) const;
  [[nodiscard]] std::unique_ptr<TEnumerateurProprietes> GetEnumerator() const;

 private:
  class TValeurProp;
  struct TEntree {
    QString Cle;
    std::unique_ptr<TValeurProp> Valeur;
  };

  // Position of the key, or the position where it would go (trouve false).
  [[nodiscard]] int Chercher(const QString& cle, bool& trouve) const;
  void Definir(const QString& path, std::unique_ptr<TValeurProp> valeur, bool remplacer);
  [[nodiscard]] const TypeValeurProp* Trouver(const QString& path) const;
  [[nodiscard]] const TypeValeurProp* TrouverDuType(const QString& path, TypeTypeProp type) const;

  std::vector<TEntree> FProps;
};

using TypeTypeProp = TProprietes::TypeTypeProp;
using TypeSensLiaison = TProprietes::TypeSensLiaison;
