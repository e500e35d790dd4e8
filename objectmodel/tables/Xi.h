#pragma once
// Xi tables: in-memory tables of records of one type. Each record lives in an article object
// designated by its article number (1-based, fixed for the article's life; freed numbers are
// reused, smallest first). Hooks are told before and after each creation, modification and
// deletion, and a hook told "before" may refuse. Changes group into nested transactions that
// cost nothing until their first change.
//
// Ownership: tables and hooks are not reference counted (TObjIntf). A table owns its hooks
// (indexes included) and frees them with itself, the last registered first. Tables are used
// from the main thread only.

#include <QString>
#include <QVarLengthArray>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/kernel/KrExceptions.h"
#include "foundation/kernel/ResourceStrings.h"
#include "objectmodel/values/AllocateurParBloc.h"
#include "objectmodel/tables/CollectionTransactionnelle.h"
#include "objectmodel/meta/InfosChamps.h"
#include "objectmodel/values/ListesValeurs.h"
#include "objectmodel/meta/ObjIntf.h"

KR_RESOURCESTRING(XiObj_RS_ArticleInexistant, "Article inexistant");

class TXi;

// Header of every article object; the record follows it.
struct TArticleXi_ {
  // 0 outside transactions; inside, the creating level's stamp + 1 or the stamp + 2 of the
  // level that saved a backup of it; -2 once its creating transaction was committed out of
  // the outermost level.
  int32_t Tampon = 0;
  uint32_t Numero = 0;
};

template <class T>
struct TArticle : TArticleXi_ {
  T Enregistrement{};
};

// How a table handles its record type without knowing it.
struct TDescriptionArticle {
  PTypeInfo TypeInfo = nullptr;  // null when the record type has no descriptor
  bool Gere = false;             // the record holds fields that need their destructor (texts...)
  int OffsetEnregistrement = 0;
  int TailleEnregistrement = 0;
  TDescriptionObjet Article;         // the article objects
  TDescriptionObjet Enregistrement;  // bare records (scratch records)
  // Clears a record (its fields get their empty values).
  void (*Effacer)(void* enregistrement) = nullptr;
  const TInfosChamps& (*InfosChamps)() = nullptr;

  template <class T>
  static TDescriptionArticle De() {
    TDescriptionArticle d;
    d.TypeInfo = TypeInfoSiDeclare<T>();
    d.Gere = !std::is_trivially_copyable_v<T>;
    d.OffsetEnregistrement = [] {
      const TArticle<T> a{};
      return static_cast<int>(reinterpret_cast<const char*>(&a.Enregistrement) -
                              reinterpret_cast<const char*>(&a));
    }();
    d.TailleEnregistrement = static_cast<int>(sizeof(T));
    d.Article = TDescriptionObjet::De<TArticle<T>>();
    d.Enregistrement = TDescriptionObjet::De<T>();
    d.Effacer = [](void* r) { *static_cast<T*>(r) = T{}; };
    d.InfosChamps = []() -> const TInfosChamps& { return TInfosChamps::De<T>(); };
    return d;
  }
};

class EExceptionArticleInexistant : public Exception {
 public:
  EExceptionArticleInexistant(const TXi* table, uint32_t numero)
      : Exception(LoadResString(XiObj_RS_ArticleInexistant)), FTable(table), FNumero(numero) {}
  QString NomClasse() const override { return QStringLiteral("EExceptionArticleInexistant"); }
  [[nodiscard]] const TXi* Table() const { return FTable; }
  [[nodiscard]] uint32_t Numero() const { return FNumero; }

 private:
  const TXi* FTable;
  uint32_t FNumero;
};

// A hook's own state at the opening of a table transaction level.
class TObjetInstantane {
 public:
  virtual ~TObjetInstantane() = default;
};

// Observer of a table. Records are given by address, in the table's record type.
class THookXi : public TObjIntf {
 public:
  explicit THookXi(TXi* table) : FTable(table) {}

  [[nodiscard]] TXi* Table() const { return FTable; }

  // false refuses.
  virtual bool AvantCreation(uint32_t /*numero*/, const void* /*nouveau*/) { return true; }
  virtual void ApresCreation(uint32_t /*numero*/) {}
  virtual bool AvantModification(uint32_t /*numero*/, const void* /*ancien*/, const void* /*nouveau*/) {
    return true;
  }
  virtual void ApresModification(uint32_t /*numero*/) {}
  // false stops the deletion.
  virtual bool AvantSuppression(uint32_t /*numero*/, const void* /*enregistrement*/) { return true; }
  virtual void ApresSuppression(uint32_t /*numero*/) {}
  virtual void AvantVider() {}
  // A level opens: answers the hook's snapshot (may be null), handed back at its closing.
  virtual std::unique_ptr<TObjetInstantane> DebutTransaction() = 0;
  virtual void Annuler(std::unique_ptr<TObjetInstantane> instantane) = 0;
  virtual void Valider(std::unique_ptr<TObjetInstantane> instantane) = 0;

  [[nodiscard]] virtual QString ToString() const { return QStringLiteral("THookXi"); }

 private:
  TXi* FTable;
};

using TFonctionComparaisonXi = int (*)(void* data, const void* enregistrementA, const void* enregistrementB,
                                       int nbChamps);

// A walkable order of a table's articles.
class TIndexXi : public THookXi {
 public:
  // The comparer is owned; the function (with its data) compares two records on their first
  // nbChamps key fields (all when nbChamps <= 0).
  TIndexXi(TXi* table, std::unique_ptr<TComparateurChamps> comparateur, TFonctionComparaisonXi fonction,
           void* data);

  std::unique_ptr<TObjetInstantane> DebutTransaction() override { return nullptr; }
  void Annuler(std::unique_ptr<TObjetInstantane>) override {}
  void Valider(std::unique_ptr<TObjetInstantane>) override {}

  // Moves to the next article in index order (rank 1-based); numero 0 at the end.
  virtual void Suivant(int& rang, uint32_t& numero) = 0;
  [[nodiscard]] virtual uint32_t NumeroDeRang(int rang) = 0;
  [[nodiscard]] virtual int RangDeNumero(uint32_t numero) = 0;
  [[nodiscard]] virtual std::vector<uint32_t> ListeNumeros() = 0;
  [[nodiscard]] virtual int Nombre() = 0;

  [[nodiscard]] int Comparer(const void* a, const void* b, int nbChamps) const {
    return FFonction(FData, a, b, nbChamps);
  }
  // The index compares records (the creation order has no key).
  [[nodiscard]] bool AvecCle() const { return FFonction != nullptr; }
  [[nodiscard]] const TComparateurChamps* Comparateur() const { return FComparateur.get(); }
  // Class name, a blank and the comparer's text.
  [[nodiscard]] QString ToString() const override;

 protected:
  [[nodiscard]] virtual QString NomClasse() const { return QStringLiteral("TIndexXi"); }

 private:
  std::unique_ptr<TComparateurChamps> FComparateur;
  TFonctionComparaisonXi FFonction;
  void* FData;
};

// Creation order: ranks follow ascending article numbers; computed from the free numbers.
class TIndexCreation_ final : public TIndexXi {
 public:
  explicit TIndexCreation_(TXi* table) : TIndexXi(table, nullptr, nullptr, nullptr) {}
  void Suivant(int& rang, uint32_t& numero) override;
  [[nodiscard]] uint32_t NumeroDeRang(int rang) override;
  [[nodiscard]] int RangDeNumero(uint32_t numero) override;
  [[nodiscard]] std::vector<uint32_t> ListeNumeros() override;
  [[nodiscard]] int Nombre() override;

 protected:
  [[nodiscard]] QString NomClasse() const override { return QStringLiteral("TIndexCreation_"); }
};

// The handle DebutTransaction answers: Commit validates, Rollback cancels, each once.
class TypeTransactionXi {
 public:
  TypeTransactionXi() = default;
  explicit TypeTransactionXi(TXi* table) : FTable(table) {}
  void Commit();
  void Rollback();
  [[nodiscard]] bool Active() const { return FTable != nullptr; }

 private:
  TXi* FTable = nullptr;
};

// Status of a table's last operation.
enum : int {
  KStatutXiCree = 1,
  KStatutXiOk = 0,
  KStatutXiCreationRefusee = -2,
  KStatutXiSuppressionInexistant = -3,
  KStatutXiModificationInexistant = -4,
  KStatutXiModificationRefusee = -5,
  KStatutXiSuppressionRefusee = -6,
};

// What Article answers for a missing number.
enum class TypeModeArticle : int { Nil = 0, Exception = 1, Vide = 2, VideBis = 3 };

// How an index holds an article: not at all, with a unique key, with a non-unique key.
enum class TypeModeIndexation : uint8_t { modeNonIndexe = 0, modeUnique = 1, modeNonUnique = 2 };
// An object an indexing declaration needs (a field filter), owned by the index.
class TObjetDeclIndex {
 public:
  virtual ~TObjetDeclIndex() = default;
};
using TFonctionDeclIndex = TypeModeIndexation (*)(void* data, const void* enregistrement);
// An index's indexing declaration: the mode of each record.
struct TDeclIndex {
  TFonctionDeclIndex Fonction = nullptr;
  void* Data = nullptr;
  std::unique_ptr<TObjetDeclIndex> Objet;
  [[nodiscard]] TypeModeIndexation Mode(const void* enregistrement) const {
    return Fonction(Data, enregistrement);
  }
};

class TXi : public TObjIntf {
 public:
  explicit TXi(const TDescriptionArticle& description);
  ~TXi() override;

  // The new article's number, or 0 when a hook refused (status -2).
  virtual uint32_t CreerArticle(const void* enregistrement);
  // true when done; status -4 for a missing article, -5 when a hook refused.
  virtual bool ModifierArticle(uint32_t numero, const void* enregistrement);
  // Prepares a record for a new article.
  virtual void InitialiserArticle(void* enregistrement);
  // true when done; status -3 for a missing article, -6 when a hook refused.
  virtual bool SupprimerArticle(uint32_t numero);
  virtual bool NumeroAutorise(uint32_t numero);
  virtual bool NumeroAutoriseBis(uint32_t numero);
  // Opens a level (nothing is done before the level's first change).
  virtual TypeTransactionXi DebutTransaction();
  virtual void Valider();
  virtual void Annuler();
  // Deletes every article (no per-article hook call; the status is kept).
  virtual void Vider();

  [[nodiscard]] uint32_t NbArticles() const { return FNbArticles; }
  [[nodiscard]] bool ArticleExiste(uint32_t numero) const;
  // The article; for a missing number: null, EExceptionArticleInexistant, or the shared empty
  // article (read-only), as the mode asks.
  [[nodiscard]] const TArticleXi_* Article(uint32_t numero, TypeModeArticle mode) const;
  // Copies the article's record (the empty record when missing); true when it exists.
  bool LireArticle(uint32_t numero, void* enregistrement) const;
  [[nodiscard]] std::vector<uint32_t> ListeNumeros() const;
  [[nodiscard]] const TInfosChamps& InfosChamps() const { return FDescription.InfosChamps(); }
  [[nodiscard]] const TDescriptionArticle& Description() const { return FDescription; }

  // A scratch record (always cleared), given back with LibererTampon.
  [[nodiscard]] void* AllouerTampon(bool zero = true);
  void LibererTampon(void* enregistrement, bool finaliser = true);

  // The indexing declaration by a Boolean field ("!" before the name inverts it); without a
  // name, the plain unique or non-unique declaration.
  [[nodiscard]] TDeclIndex DeclIndexFiltre(const QString& nomChamp, bool unique) const;

  [[nodiscard]] int Statut() const { return FStatut; }
  [[nodiscard]] THookXi* HookRefus() const { return FHookRefus; }
  [[nodiscard]] const std::vector<THookXi*>& Hooks() const { return FHooks; }
  [[nodiscard]] TIndexCreation_& IndexCreation() { return *FIndexCreation; }
  // Registers a hook as the last one; the table owns it from then on.
  void AjouterHook(THookXi* hook);

  [[nodiscard]] static const void* Enregistrement(const TXi& table, const TArticleXi_* article) {
    return reinterpret_cast<const char*>(article) + table.FDescription.OffsetEnregistrement;
  }
  // The record of an existing article (unchecked: 1 <= numero <= highest number, slot held).
  [[nodiscard]] const void* EnregistrementDe(uint32_t numero) const {
    return Enregistrement(*this, FSlots[static_cast<int>(numero) - 1]);
  }
  [[nodiscard]] const TArticleXi_* ArticleVide() const { return FArticleVide; }
  [[nodiscard]] const TEnsemble_Transactionnel& NumerosLibres() const { return FLibres; }
  [[nodiscard]] uint32_t NumeroLePlusHaut() const {
    return FNbArticles + static_cast<uint32_t>(FLibres.Count());
  }
  // Levels opened and not yet materialised, and whether a materialised level is open.
  [[nodiscard]] uint32_t NbTransactionsEnAttente() const { return FNbTransactionsEnAttente; }
  [[nodiscard]] bool TransactionOuverte() const {
    return FTransaction != nullptr || FNbTransactionsEnAttente > 0;
  }
  // Live article objects and backups (for checks of the allocators' use).
  [[nodiscard]] int NbObjetsArticles() const { return FAllocArticles.Count(); }
  [[nodiscard]] int NbObjetsSauvegardes() const { return FAllocSauvegardes.Count(); }

 protected:
  struct TInfosTransaction;

  // The state a transaction level restores when rolled back. Derived tables extend it.
  struct TEtatXi {
    virtual ~TEtatXi() = default;
    TInfosTransaction* Transaction = nullptr;
    uint32_t NbTransactionsEnAttente = 0;
    uint32_t NbArticles = 0;
    std::vector<std::pair<THookXi*, std::unique_ptr<TObjetInstantane>>> InstantanesHooks;
  };
  // One materialised transaction level.
  struct TInfosTransaction {
    std::unique_ptr<TEtatXi> Instantane;
    int32_t Tampon = 0;
    TypeListeObjet<TArticleXi_> Sauvegardes;
    TypeListeObjet<TArticleXi_> Crees;
    TypeListeObjet<TArticleXi_> Supprimes;
  };
  [[nodiscard]] virtual std::unique_ptr<TEtatXi> CreerEtat() const { return std::make_unique<TEtatXi>(); }
  void DefinirStatut(int statut) { FStatut = statut; }
  // Turns a pending level into a materialised one (before a change of the table's state).
  void MaterialiserTransaction();
  // Saves the table's state into `vers` / restores it from `de`.
  virtual void SauverEtat(TEtatXi& vers) const;
  virtual void CopierEtat(const TEtatXi& de);

 private:
  class TListeArticlesXi : public TCollection_Transactionnelle<TArticleXi_*> {
   public:
    void Append(TArticleXi_* a) { InsertInterne(Count(), a); }
    void Set(int position, TArticleXi_* a) { SetInterne(position, a); }
  };

  using THooksPasse = QVarLengthArray<THookXi*, 8>;
  [[nodiscard]] THooksPasse CopieHooks() const { return THooksPasse(FHooks.begin(), FHooks.end()); }

  // Copies a record over another.
  void Copier(const void* source, void* destination) const {
    FDescription.Enregistrement.Operations->Copier(destination, source);
  }
  void* EnregistrementMutable(TArticleXi_* article) const {
    return reinterpret_cast<char*>(article) + FDescription.OffsetEnregistrement;
  }
  // Gives an article back, or keeps it for a rollback, as the level `t` requires.
  void LibererArticle(TArticleXi_* article, TInfosTransaction* t);
  void ReglerTransaction(TInfosTransaction& t, TInfosTransaction* englobante);
  [[nodiscard]] TArticleXi_*& RefSauvegarde(TArticleXi_* sauvegarde) const;

  TInfosTransaction* FTransaction = nullptr;
  TDescriptionArticle FDescription;
  TAllocateurRawObjects FAllocSauvegardes;
  TAllocateurRawObjects FAllocArticles;
  TAllocateurRawObjects FAllocTampons;
  int FOffsetRefSauvegarde;
  uint32_t FNbArticles = 0;
  std::vector<THookXi*> FHooks;
  TListeArticlesXi FSlots;
  TArticleXi_* FArticleVide = nullptr;
  TEnsemble_Transactionnel FLibres;
  std::unique_ptr<TIndexCreation_> FIndexCreation;
  THookXi* FHookRefus = nullptr;
  uint32_t FNbTransactionsEnAttente = 0;
  int FStatut = 0;
};
