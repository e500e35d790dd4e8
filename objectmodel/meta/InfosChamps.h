#pragma once
// Field descriptors of a record type (TInfosChamps, built from its type descriptor) and the
// multi-field comparer built from field names (TComparateurChamps), on which the sorted orders
// of the Xi tables rest.

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "foundation/kernel/KrExceptions.h"
#include "foundation/kernel/ResourceStrings.h"
#include "objectmodel/serialisation/DebugStream.h"
#include "objectmodel/meta/RegistresTypes.h"
#include "objectmodel/meta/TypeInfo.h"

KR_DECLARER_EXCEPTION(EExceptionErreurCreationIndex, Exception);

KR_RESOURCESTRING(
    InfosChamps_RS_ChampInexistant_S,
    "Erreur lors de la création de l'index : Champ \"%s\" inexistant ou infos RTTI non renseignées ! : ");
KR_RESOURCESTRING(InfosChamps_RS_PasDeComparateur_S,
                  "Erreur lors de la création de l'index : par de comparateur pour le champ \"%s\"");
KR_RESOURCESTRING(InfosChamps_RS_ContenuInvalide, "<Invalide, exception dans TInfoChamp.StrContenuChamp>");

enum class TypeModeFiltreChamps { mfRaw, mfStd };

class TInfoChamp {
 public:
  TInfoChamp(const QString& nomChamp, TInfoChamp* parent, int offset, int taille, PTypeInfo typeInfo);

  [[nodiscard]] const QString& NomChamp() const { return FNomChamp; }
  [[nodiscard]] TInfoChamp* Parent() const { return FParent; }
  [[nodiscard]] int Offset() const { return FOffset; }
  [[nodiscard]] int Size() const { return FSize; }
  [[nodiscard]] PTypeInfo GetTypeInfo() const { return FTypeInfo; }
  [[nodiscard]] TTypeKind TypeKind() const { return FTypeKind; }
  [[nodiscard]] TComparateur_ Comparateur() const { return FComparateur; }
  void DefinirComparateur(TComparateur_ c) { FComparateur = c; }
  [[nodiscard]] TSerialiseur_ Serialiseur() const { return FSerialiseur; }
  void DefinirSerialiseur(TSerialiseur_ s) { FSerialiseur = s; }
  [[nodiscard]] TClassStringReprDecl StringRepr() const { return FStringRepr; }
  [[nodiscard]] const QStringList& ValeursEnum() const { return FValeursEnum; }

  // True when some enclosing field has a text form.
  [[nodiscard]] bool Parent_Has_Repr() const;
  // The field's content in the record at `data` as text: its text form when it has one, else
  // the value's plain text (numbers in decimal, enumerations and sets by value names, texts as
  // they are, records and arrays empty).
  [[nodiscard]] QString StrContenuChamp(const void* data) const;
  // "Nom @8 : tkInteger".
  [[nodiscard]] QString ToString() const;

 private:
  friend class TInfosChamps;
  QString FNomChamp;
  TInfoChamp* FParent;
  int FOffset;
  int FSize;
  PTypeInfo FTypeInfo;
  TTypeKind FTypeKind;
  TComparateur_ FComparateur;
  TSerialiseur_ FSerialiseur;
  TClassStringReprDecl FStringRepr;
  QStringList FValeursEnum;
};

class TInfosChamps {
 public:
  // Descriptors of a record type's fields, recursively through records and arrays indexed by
  // an enumeration.
  static std::unique_ptr<TInfosChamps> Creer(PTypeInfo typeRecord);
  // Those of R (none when R has no type descriptor), built once.
  template <class R>
  static const TInfosChamps& De() {
    static const std::unique_ptr<TInfosChamps> infos = Creer(TypeInfoSiDeclare<R>());
    return *infos;
  }

  // Case-insensitive; null for an unknown name.
  [[nodiscard]] const TInfoChamp* GetInfoChamp(const QString& nomChamp) const;
  // One entry per enumeration value for a name holding "[*]", else the one field (or null).
  [[nodiscard]] std::vector<const TInfoChamp*> GetChamps(const QString& nomChamp) const;
  [[nodiscard]] std::vector<const TInfoChamp*> GetListeChamps() const;
  // The fields whose bytes differ.
  [[nodiscard]] std::vector<const TInfoChamp*> CompareContenus(const void* contenu1,
                                                               const void* contenu2) const;
  [[nodiscard]] QStringList StrContenu(const void* data, bool avecNomChamp) const;
  [[nodiscard]] QString ToString() const;
  void AjouterNomsChamps(TDebugStream& liste, TypeModeFiltreChamps filtre) const;
  void AjouterStrContenu(const void* data, TDebugStream& liste, TypeModeFiltreChamps filtre) const;
  void AjouterContenuInexistant(TDebugStream& liste, TypeModeFiltreChamps filtre) const;

 private:
  void Decrire(PTypeInfo type, const QString& prefixe, int base, TInfoChamp* parent);
  TInfoChamp* Ajouter(std::unique_ptr<TInfoChamp> champ);
  [[nodiscard]] bool Garder(const TInfoChamp& champ, TypeModeFiltreChamps filtre) const;

  QHash<QString, TInfoChamp*> FChampsParNom;
  std::vector<std::unique_ptr<TInfoChamp>> FChamps;
};

class TComparateurChamps {
 public:
  struct TypeComparateur {
    const TInfoChamp* FField = nullptr;
    int FOffset = 0;
    TComparateur_ FComparateur = nullptr;
    bool FInverse = false;  // descending
  };

  TComparateurChamps() = default;
  // Raises EExceptionErreurCreationIndex for an unknown field or a field without comparer.
  TComparateurChamps(const QStringList& noms, const TInfosChamps& infos) { CreerDepuisChamps(noms, infos); }

  // A name beginning with "!" sorts that field descending. On error the comparer is left with
  // no entries and EExceptionErreurCreationIndex is raised.
  void CreerDepuisChamps(const QStringList& noms, const TInfosChamps& infos);
  // Ascending entries from descriptors; a null descriptor gives an entry without comparer.
  void CreerDepuisInfosChamps(const std::vector<const TInfoChamp*>& champs);

  // Compares the first `niveau` entries (all when niveau <= 0); the first difference decides.
  [[nodiscard]] int ComparerArticles(const void* record1, const void* record2, int niveau) const {
    const int n = niveau <= 0 || niveau > FNbChamps ? FNbChamps : niveau;
    for (int i = 0; i < n; ++i) {
      const TypeComparateur& c = FComparateurs[static_cast<size_t>(i)];
      const int r = c.FComparateur(static_cast<const char*>(record1) + c.FOffset,
                                   static_cast<const char*>(record2) + c.FOffset);
      if (r != 0) return c.FInverse ? -r : r;
    }
    return 0;
  }
  [[nodiscard]] std::vector<const TInfoChamp*> CompareContenus_(const void* contenu1,
                                                                const void* contenu2) const;
  [[nodiscard]] std::vector<const TInfoChamp*> CompareContenusGaranti_(const void* contenu1,
                                                                       const void* contenu2) const;
  [[nodiscard]] std::vector<const TInfoChamp*> GetChamps() const;
  [[nodiscard]] int NbChamps() const { return FNbChamps; }
  // "[!Nom, Numero]".
  [[nodiscard]] QString ToString() const;

 private:
  std::vector<const TInfoChamp*> Differences(const void* contenu1, const void* contenu2, bool garanti) const;
  std::vector<TypeComparateur> FComparateurs;
  int FNbChamps = 0;
};
