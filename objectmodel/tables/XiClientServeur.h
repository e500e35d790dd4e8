#pragma once
// Client/server tables: the Xi tables of a base held by a data server and replicated to its
// clients. An article is known everywhere by its ident (a Cardinal field named "ident", handed
// out by a per-table counter that transactions save and restore, found through the ident
// index). A table declares which of its fields hold article numbers of other tables
// (references): deleting an article still referenced is refused. Creations, modifications and
// deletions may go through a persistence delegate (IPersistanceXi) that turns them into
// recorded, replicated commands.
//
// Ownership: a table owns the references it declares; the lists of references pointing at a
// table are not owned. Whichever of two tables linked by a reference is freed first unlinks it
// from the other, so they may be freed in any order. Main thread only.

#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <typeindex>
#include <vector>

#include "foundation/kernel/Interfaces.h"
#include "objectmodel/tables/XiCourant.h"

KR_RESOURCESTRING(XiCS_RS_SuppressionArticleReference, "Tentative de suppression d'un article référencé");
KR_RESOURCESTRING(XiCS_RS_ErreurCreation, "Erreur : création de l'article impossible");
KR_RESOURCESTRING(XiCS_RS_ErreurModification, "Erreur : modification de l'article impossible");

class TXiClientServeur_;
class TIndexComparaison_;
class TReferencement;
using TReferencements = std::vector<TReferencement*>;
// The class of a client/server table.
using TClassXiCS = std::type_index;

// The persistence delegate of a table: the network table layer records each change as a
// replicated command instead of changing the table directly.
class IPersistanceXi : public virtual IInterface {
 public:
  KR_INTERFACE("{138BD8AB-C48E-4CFB-A310-A11BED962A40}");
  // Gives the record a new ident and creates the article: its number. A refused creation puts
  // the ident counter back and raises EExceptionCreationImpossible.
  virtual uint32_t Creer(void* enregistrement) = 0;
  // A refused modification raises EExceptionModificationImpossible.
  virtual void Modifier(uint32_t numero, const void* enregistrement) = 0;
  // A missing article raises EExceptionArticleInexistant.
  virtual void Supprimer(uint32_t numero) = 0;
  // The table's name in messages.
  virtual void Nom(QString& nom) = 0;
};

class IXiClientServeur : public virtual IInterface {
 public:
  KR_INTERFACE("{A2413BD6-3364-4962-806E-9F975AB2BE78}");
  virtual IPtr<IPersistanceXi> GetPersistance() = 0;
  // Null clears the delegate.
  virtual void SetPersistance(const IPtr<IPersistanceXi>& persistance) = 0;
};

class EExceptionReferencementArticleSurSuppression : public Exception {
 public:
  EExceptionReferencementArticleSurSuppression(TXiClientServeur_* table, uint32_t numero)
      : Exception(LoadResString(XiCS_RS_SuppressionArticleReference)), FTable(table), FNumeroArticle(numero) {}
  QString NomClasse() const override { return QStringLiteral("EExceptionReferencementArticleSurSuppression"); }
  [[nodiscard]] const TReferencements& Referencements() const { return FReferencements; }
  [[nodiscard]] TXiClientServeur_* Table() const { return FTable; }
  [[nodiscard]] uint32_t NumeroArticle() const { return FNumeroArticle; }

 private:
  TReferencements FReferencements;
  TXiClientServeur_* FTable;
  uint32_t FNumeroArticle;
};

class EExceptionCreationImpossible : public Exception {
 public:
  // The message, a line feed and a carriage return, then the table's text.
  explicit EExceptionCreationImpossible(const QString& texteTable)
      : Exception(LoadResString(XiCS_RS_ErreurCreation) + QStringLiteral("\n\r") + texteTable) {}
  QString NomClasse() const override { return QStringLiteral("EExceptionCreationImpossible"); }
};

class EExceptionModificationImpossible : public Exception {
 public:
  EExceptionModificationImpossible() : Exception(LoadResString(XiCS_RS_ErreurModification)) {}
  QString NomClasse() const override { return QStringLiteral("EExceptionModificationImpossible"); }
};

// Values a reference field may never hold (a singly linked list; a node frees the rest).
struct TListeValInterdites {
  uint32_t FValeur = 0;
  std::unique_ptr<TListeValInterdites> FNext;
};

// Gives the value a reference field receives: (data, destination table, designated number,
// by ident).
using TFonctionRemplacementReference = uint32_t (*)(void* data, TXiClientServeur_* destination,
                                                     uint32_t numero, bool parIdent);

// A reference declaration: a Cardinal field of the owner's records that designates articles.
class TReferencement {
 public:
  TReferencement(const TInfoChamp* champ, TXiClientServeur_* owner) : FChamp(champ), FOwner(owner) {}
  virtual ~TReferencement() = default;
  TReferencement(const TReferencement&) = delete;
  TReferencement& operator=(const TReferencement&) = delete;

  // The field designates an existing article (or holds an allowed 0), not a forbidden one.
  [[nodiscard]] virtual bool EstValide(const void* enregistrement) const = 0;
  [[nodiscard]] virtual TXiClientServeur_* TableDestination(const void* enregistrement) const = 0;
  // The article number the field designates.
  [[nodiscard]] virtual uint32_t NumeroReference(const void* enregistrement) const = 0;
  virtual void RemplacerReference(void* enregistrement, TFonctionRemplacementReference fonction,
                                  void* data) = 0;
  [[nodiscard]] virtual bool EstAutoReference() const = 0;
  // Enters the reference in its destination's list of references pointing at it.
  virtual void Enregistrer() = 0;
  [[nodiscard]] virtual bool MemeValeur(const void* a, const void* b) const = 0;
  [[nodiscard]] virtual std::vector<TXiClientServeur_*> TablesDestination() const = 0;
  // The numbers of the owner's articles designating `numero` of `destination` (leaving the
  // article itself out of a self-reference when asked).
  virtual void ListeNumerosReferencant(TXiClientServeur_* destination, uint32_t numero,
                                       std::vector<uint32_t>& resultat, bool ignorerAutoreference) = 0;
  [[nodiscard]] virtual const TListeValInterdites* ValeursInterdites() const = 0;
  [[nodiscard]] virtual QString NomDestination() const = 0;

  // "Owner : (par_ident, null_ok) field -> destination".
  [[nodiscard]] QString ToString() const;
  [[nodiscard]] QString ToStringAvecNumeros(const std::vector<uint32_t>& numeros) const;

  [[nodiscard]] const TInfoChamp* Champ() const { return FChamp; }
  [[nodiscard]] TXiClientServeur_* Owner() const { return FOwner; }

 protected:
  [[nodiscard]] virtual QStringList Options() const { return {}; }
  [[nodiscard]] uint32_t Valeur(const void* enregistrement) const;
  void DefinirValeur(void* enregistrement, uint32_t valeur) const;

 private:
  friend class TXiClientServeur_;
  // The destination table is going: forget it.
  virtual void OublierDestination(TXiClientServeur_* /*table*/) {}

  const TInfoChamp* FChamp;
  TXiClientServeur_* FOwner;
};

class TImplReferencement : public TReferencement {
 public:
  TImplReferencement(const TInfoChamp* champ, TXiClientServeur_* owner, bool nullAutorise, bool parIdent,
                     TIndexComparaison_* indexRecherche)
      : TReferencement(champ, owner),
        FNullAutorise(nullAutorise),
        FParIdent(parIdent),
        FIndexRecherche_(indexRecherche) {}

  [[nodiscard]] bool NullAutorise() const { return FNullAutorise; }
  [[nodiscard]] bool ParIdent() const { return FParIdent; }
  [[nodiscard]] TIndexComparaison_* IndexRecherche() const { return FIndexRecherche_; }

 protected:
  [[nodiscard]] QStringList Options() const override;

  bool FNullAutorise;
  bool FParIdent;
  TIndexComparaison_* FIndexRecherche_;  // an index of the owner whose first key field is the field
  int FNbChamps = 1;
};

class TReferencementSimple : public TImplReferencement {
 public:
  TReferencementSimple(const TInfoChamp* champ, TXiClientServeur_* owner, bool nullAutorise,
                       TXiClientServeur_* destination, TIndexComparaison_* indexRecherche)
      : TImplReferencement(champ, owner, nullAutorise, false, indexRecherche), FTableDest(destination) {}
  // The field holds the destination's ident instead of its article number.
  static TReferencementSimple* CreateParIdent(const TInfoChamp* champ, TXiClientServeur_* owner,
                                              bool nullAutorise, TXiClientServeur_* destination,
                                              TIndexComparaison_* indexRecherche);

  bool EstValide(const void* enregistrement) const override;
  TXiClientServeur_* TableDestination(const void*) const override { return FTableDest; }
  uint32_t NumeroReference(const void* enregistrement) const override;
  void RemplacerReference(void* enregistrement, TFonctionRemplacementReference fonction, void* data) override;
  bool EstAutoReference() const override;
  void Enregistrer() override;
  bool MemeValeur(const void* a, const void* b) const override { return Valeur(a) == Valeur(b); }
  std::vector<TXiClientServeur_*> TablesDestination() const override { return {FTableDest}; }
  void ListeNumerosReferencant(TXiClientServeur_* destination, uint32_t numero, std::vector<uint32_t>& resultat,
                               bool ignorerAutoreference) override;
  const TListeValInterdites* ValeursInterdites() const override { return FValsInterdites.get(); }
  QString NomDestination() const override;

  // Adds a value the field may never hold.
  void AjouterValeurInterdite(uint32_t valeur);

 private:
  void OublierDestination(TXiClientServeur_* table) override {
    if (FTableDest == table) FTableDest = nullptr;
  }
  TXiClientServeur_* FTableDest;
  std::unique_ptr<TListeValInterdites> FValsInterdites;
};

class TXiClientServeur_;
// The base's association from a record type to the tables of that type.
using TAssocParGenreValeurEtTable = QHash<PTypeInfo, std::vector<TXiClientServeur_*>>;

class TXiClientServeur_ : public TXiCourant, public virtual IXiClientServeur {
 public:
  explicit TXiClientServeur_(const TDescriptionArticle& description);
  ~TXiClientServeur_() override;
  KR_INTERFACES(TXiCourant, IXiClientServeur)

  // Declares this table's references (with Referencer); nothing here.
  virtual void DeclarerReferences() {}
  // Second pass once every table of the base declared its references; nothing here.
  virtual void ApresDeclarations() {}
  // 0 no ident index, 1 unique, 2 non-unique.
  [[nodiscard]] virtual int ModeIndexIdent() const { return FModeIndexIdent; }

  // The counter is part of the transaction state: a rolled-back level gives its idents back.
  uint32_t NouvelIdent() {
    MaterialiserTransaction();
    return ++FDernierIdent;
  }
  void SetDernierIdent(uint32_t valeur) { FDernierIdent = valeur; }
  [[nodiscard]] uint32_t DernierIdent() const { return FDernierIdent; }
  // 0 / nothing when the table has no ident index.
  [[nodiscard]] uint32_t GetIdent(const void* enregistrement) const;
  void SetIdent(void* enregistrement, uint32_t valeur) const;
  // 0 when none or without ident index.
  [[nodiscard]] uint32_t NumeroDIdent(uint32_t ident);
  [[nodiscard]] uint32_t IdentDeNumero(uint32_t numero) const;
  // 0 for 0; otherwise EExceptionArticleInexistant (table, the value) when the answer is 0.
  [[nodiscard]] uint32_t NumeroDIdentExistant(uint32_t ident);
  [[nodiscard]] uint32_t IdentDeNumeroExistant(uint32_t numero) const;
  // The article numbers in ident order (none without ident index).
  [[nodiscard]] std::vector<uint32_t> ListeNumerosParIdent();
  [[nodiscard]] TIndexComparaison_* IndexIdent() const { return FIndexIdent; }
  [[nodiscard]] const TInfoChamp* InfoChampIdent() const { return FInfoChampIdent; }

  [[nodiscard]] TClassXiCS ClasseTable() const { return typeid(*this); }
  // The class name (without namespace or template arguments' namespaces).
  [[nodiscard]] virtual QString NomClasse() const;

  // Declares references from a field ("Champ[*]": one per element) to a destination table.
  void Referencer(const QString& nomChamp, TXiClientServeur_* destination, bool nullAutorise);
  // Refuses to delete a referenced article (EExceptionReferencementArticleSurSuppression), then
  // deletes through the delegate or directly (EExceptionArticleInexistant when missing).
  void SupprimerArticleVerifie(uint32_t numero);
  // How many articles (self-references left out) reference the article.
  [[nodiscard]] int NombreReferencements(uint32_t numero);
  [[nodiscard]] const TReferencements& Referencements() const { return FReferencements; }
  [[nodiscard]] const TReferencements& ReferencementsVersMoi() const { return FReferencementsVersMoi; }

  IPtr<IPersistanceXi> GetPersistance() override { return FPersistance; }
  void SetPersistance(const IPtr<IPersistanceXi>& persistance) override { FPersistance = persistance; }

  // Set by the base: the table enters itself under its record type.
  void SetAssociation(TAssocParGenreValeurEtTable* association);
  [[nodiscard]] TAssocParGenreValeurEtTable* Association() const { return FAssociation; }

 protected:
  // The ident index (nullptr when the record has no ident field).
  [[nodiscard]] virtual TIndexComparaison_* CreerIndexIdent(bool unique) = 0;
  // Creates the ident index as the mode asks; called by the typed table's constructor.
  void InitialiserIdent(int modeIndexIdent);

  struct TEtatXiCS : TEtatXi {
    uint32_t DernierIdent = 0;
  };
  [[nodiscard]] std::unique_ptr<TEtatXi> CreerEtat() const override { return std::make_unique<TEtatXiCS>(); }
  void SauverEtat(TEtatXi& vers) const override;
  void CopierEtat(const TEtatXi& de) override;

 private:
  friend class TReferencementSimple;
  int FOffsetIdent = -1;
  uint32_t FDernierIdent = 0;
  TIndexComparaison_* FIndexIdent = nullptr;
  TAssocParGenreValeurEtTable* FAssociation = nullptr;
  TReferencements FReferencements;
  TReferencements FReferencementsVersMoi;
  IPtr<IPersistanceXi> FPersistance;
  const TInfoChamp* FInfoChampIdent = nullptr;
  int FModeIndexIdent = 1;
};
