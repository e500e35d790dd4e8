#pragma once
// Sorted indexes of Xi tables: article numbers ordered by a key (named fields through a field
// comparer, or a comparison function), then by indexing mode, then by number. An index is a
// hook of its table: it refuses a duplicate unique key and follows the table's transactions.
// Non-unique entries wait in a pending set and are merged in one sorted pass before the index
// is next read.

#include <QStringList>
#include <memory>
#include <vector>

#include "objectmodel/tables/Xi.h"

// The plain declarations: every article unique, every article non-unique.
class TAuxDeclIndex {
 public:
  static TypeModeIndexation DeclIndexUnique(void* data, const void* enregistrement);
  static TypeModeIndexation DeclIndexNonUnique(void* data, const void* enregistrement);
};

// Indexes the articles whose Boolean field holds one value, with the mode given for it.
class TFiltreChampBool : public TObjetDeclIndex {
 public:
  TFiltreChampBool(int offset, TypeModeIndexation siFaux, TypeModeIndexation siVrai)
      : FOffset(offset), FVals{siFaux, siVrai} {}
  static TypeModeIndexation Filtrer(void* data, const void* enregistrement);

 private:
  int FOffset;
  TypeModeIndexation FVals[2];
};

class TIndexComparaison_ : public TIndexXi {
 public:
  // Key through a field comparer (owned); registers the index as the table's last hook.
  TIndexComparaison_(TXi* table, TDeclIndex declaration, std::unique_ptr<TComparateurChamps> comparateur);
  // Key through an explicit comparison function and its data, over the given key fields.
  TIndexComparaison_(TXi* table, TDeclIndex declaration, TFonctionComparaisonXi fonction, void* data,
                     std::vector<const TInfoChamp*> champsCle);

  // The 1-based rank of the first article whose key is not below the key (on the first nbChamps
  // key fields, all when <= 0), and whether an equal key exists.
  int RangDeCle(const void* cle, int nbChamps, bool& egal);
  [[nodiscard]] int RangDeCle(const void* cle, int nbChamps) {
    bool egal;
    return RangDeCle(cle, nbChamps, egal);
  }
  // Number of the first article with an equal key, 0 when none.
  [[nodiscard]] uint32_t ChercherNumero(const void* cle, int nbChamps = 0);
  [[nodiscard]] int NombreDeCle(const void* cle, int nbChamps = 0);
  [[nodiscard]] std::vector<uint32_t> NumerosDeCle(const void* cle, int nbChamps = 0);
  [[nodiscard]] std::vector<const TArticleXi_*> ArticlesDeCle(const void* cle, int nbChamps = 0);

  void Suivant(int& rang, uint32_t& numero) override;
  [[nodiscard]] uint32_t NumeroDeRang(int rang) override;
  [[nodiscard]] int RangDeNumero(uint32_t numero) override;
  [[nodiscard]] std::vector<uint32_t> ListeNumeros() override;
  [[nodiscard]] int Nombre() override;

  bool AvantCreation(uint32_t numero, const void* nouveau) override;
  void ApresCreation(uint32_t numero) override;
  bool AvantModification(uint32_t numero, const void* ancien, const void* nouveau) override;
  void ApresModification(uint32_t numero) override;
  bool AvantSuppression(uint32_t numero, const void* enregistrement) override;
  void ApresSuppression(uint32_t numero) override;
  void AvantVider() override;
  std::unique_ptr<TObjetInstantane> DebutTransaction() override;
  void Annuler(std::unique_ptr<TObjetInstantane> instantane) override;
  void Valider(std::unique_ptr<TObjetInstantane> instantane) override;

  [[nodiscard]] const std::vector<const TInfoChamp*>& ChampsCle() const { return FChampsCle; }
  [[nodiscard]] const TDeclIndex& Declaration() const { return FDeclaration; }
  // The declaration is the plain unique (or non-unique) one, without filter.
  [[nodiscard]] bool DeclarationSimple(bool& unique) const;

  class TListeTrieeParNumeros : public TListe_Transactionnelle {};

 protected:
  [[nodiscard]] QString NomClasse() const override { return QStringLiteral("TIndexComparaison_"); }

 private:
  enum class TypePlace { Aucune, EnAttente, NonIndexe, Liste };

  TIndexComparaison_(TXi* table, TDeclIndex declaration, TComparateurChamps* comparateur);

  void Consolider();
  // 0-based insertion position in the sorted list, searching from `debut`.
  int BorneInf(int debut, const void* cle, int nbChamps, TypeModeIndexation mode, uint32_t numero,
               bool& egal) const;
  // Position of (key, mode, number) in the sorted list, -1 when absent.
  [[nodiscard]] int PositionExacte(const void* enregistrement, TypeModeIndexation mode,
                                   uint32_t numero) const;
  void Localiser(uint32_t numero, const void* enregistrement, TypeModeIndexation mode);
  [[nodiscard]] const void* Enr(uint32_t numero) const { return Table()->EnregistrementDe(numero); }

  TListeTrieeParNumeros FListe;
  std::vector<const TInfoChamp*> FChampsCle;
  TypeModeIndexation FMode = TypeModeIndexation::modeNonIndexe;
  TypePlace FPlaceAncien = TypePlace::Aucune;
  bool FRienAFaire = false;
  TDeclIndex FDeclaration;
  int FCacheRang = 0;
  int FPositionAncienne = -1;
  int FPositionInsertion = 0;
  TEnsemble_Transactionnel FEnAttente;
};

// The index a table builds for itself to find articles by fields no declared index covers.
class TIndexComparaisonInterne_ final : public TIndexComparaison_ {
 public:
  using TIndexComparaison_::TIndexComparaison_;
  [[nodiscard]] QString ToString() const override {
    return QStringLiteral("IndexReferencement : ") + TIndexComparaison_::ToString();
  }
};

// Among the table's indexes, one with the plain declaration whose first N key fields (N the
// number of fields asked) include every asked field: a unique one as soon as met, else the
// first non-unique one; null when none.
[[nodiscard]] TIndexComparaison_* ChercherIndexSurChamps(TXi& table, const QStringList& champs);
// A non-unique internal index over the comparer's fields (owned by the table).
TIndexComparaisonInterne_* CreerIndexReferencement(TXi& table,
                                                   std::unique_ptr<TComparateurChamps> comparateur);

// Walks an index: placed, then walking, then ended.
struct TypeEnumerateurIndex {
  int Etat = 2;  // 0 placed, 1 walking, 2 ended
  int Rang = 0;
  uint32_t Numero = 0;
  TIndexXi* Index = nullptr;
  TXi* Table = nullptr;

  void InitialiserDebut(TIndexXi* index);
  // Placed at the first article whose key is not below the key; whether an equal key exists.
  bool InitialiserCle(TIndexComparaison_* index, const void* cle, int nbChamps);
  bool Suivant();
};
