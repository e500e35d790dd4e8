#pragma once
// The network tables of a persistent base: each client/server table stored on disk gets a
// TNetXi that reads the table from its block of the base file, writes it back article by
// article (a canary before each article) and applies the changes that come from the file or the
// network. It is also the table's persistence delegate: a change made through the table goes
// through it, is published and tells the base's work session.
//
//   TNetXi              reading, writing, AppliquerModification, the delegate
//   TNetXiTrans         command application ("MA") and publication of each change
//   TNetXiMonoFichier   the 8-byte table header of a single-file base: last ident, article count
//
// Articles: by default the article serialiser is built from the table's record type and the
// value in a container is a copy of the record; a table whose stored form differs overrides
// the conversions (ConvertirVersArticle / ConvertirDepuisArticle).
//
// Reading never trusts the file: the article count of the header is only a loop bound (nothing
// is allocated for it), a bad canary stops the read ("décalage"), a field that cannot be read
// raises EExceptionLectureFichier.
//
// Ownership: created owned (free-on-zero false) by its base, ended with Free(). The base, the
// Xi table and the base of tables must outlive it. Unless the base is a detached copy, the
// table is the Xi table's persistence delegate for its whole life. Main thread only.

#include <QList>
#include <QString>
#include <cstdint>
#include <vector>

#include "bases/proxies/ContexteBaseXi.h"
#include "foundation/kernel/EnsembleCardinal.h"
#include "foundation/kernel/ResourceStrings.h"
#include "objectmodel/tables/NetTable.h"
#include "objectmodel/tables/XiClientServeur.h"

KR_RESOURCESTRING(NetXi_RS_ErreurEcritureEntete_S, "%s : Erreur écriture entête");
KR_RESOURCESTRING(NetXi_RS_ErreurLectureEntete_S, "%s : Erreur lecture entête");
KR_RESOURCESTRING(NetXi_RS_ErreurChargement_S, "LireDonnee %s : Erreur chargement");
KR_RESOURCESTRING(NetXi_RS_CanaryNonVerifie_S, "%s - Canary article non vérifié (décalage ?)");
KR_RESOURCESTRING(NetXi_RS_ArticleNonEcrit_S, "%s - Article non écrit");
KR_RESOURCESTRING(NetXi_RS_ErreurConvertion_S, "LireArticle %s : Erreur de convertion");
KR_RESOURCESTRING(NetXi_RS_IdentNul_S, "LireArticle %s : Ident = 0");
KR_RESOURCESTRING(NetXi_RS_ErreurCreation_SS, "LireArticle %s : Erreur de création - %s");
KR_RESOURCESTRING(NetXi_RS_ErreurEcritureDonnees_S, "Erreur écriture données de la table %s");
KR_RESOURCESTRING(NetXi_RS_EcritureArticleInexistant, "Demande écriture article inexistant");
KR_RESOURCESTRING(NetXi_RS_Exception, "Exception = ");
KR_RESOURCESTRING(NetXi_RS_ArticleInexistant_SS, "Article inexistant %s (%s)");
KR_RESOURCESTRING(NetXi_RS_CreationImpossible_SD, "Impossible de créer un article (%s) - Erreur = %d");
KR_RESOURCESTRING(NetXi_RS_ModificationImpossible_SD, "Impossible de modifier unarticle (%s) - Erreur = %d");
KR_RESOURCESTRING(NetXi_RS_SuppressionImpossible_SD, "Impossible de supprimer un article (%s) - Erreur = %d");
KR_RESOURCESTRING(NetXi_RS_CommandeInattendue, "Commande de modification d'article attendue");

class TBaseXi;
class TNetBaseTrans;
class TCommandeModificationArticle;

// Told of each article read: the table, the article number and where its canary starts.
class IObservateurArticle {
 public:
  virtual ~IObservateurArticle() = default;
  virtual void ArticleLu(class TNetXi* table, uint32_t numero, int64_t position) = 0;
};

class TNetXi : public TCustomNetTable, public virtual IPersistanceXi, public virtual INetXi {
  KR_OBJET_SERIALISABLE(TNetXi, TCustomNetTable)

 public:
  // `base` (may be null for a table outside any base), `xi` (may be null) and `baseXi` must
  // outlive the table. Call Initialiser() once constructed.
  TNetXi(TNetBaseTrans* base, const QList<uint8_t>& version, const QString& nom, TXiClientServeur_* xi,
         TBaseXi* baseXi);
  // As the class registry instantiates it: no base, no table.
  explicit TNetXi(bool = false);
  ~TNetXi() override;
  KR_INTERFACES(TCustomNetTable, IPersistanceXi, INetXi)

  // Takes the options and the article serialiser (virtual, so not from the constructor).
  void Initialiser();

  [[nodiscard]] TXiClientServeur_* Xi() const { return FXi; }
  [[nodiscard]] TNetBaseTrans* Base() const { return FBase; }
  [[nodiscard]] uint32_t NombreArticlesBloc() const { return FNombreArticles; }
  void SetObservateur(IObservateurArticle* observateur) { FObservateur = observateur; }
  // The idents written while partial sending is on.
  [[nodiscard]] TypeEnsembleCardinal& IdentsAEnvoyer() { return FIdentsAEnvoyer; }

  // Reads one article (canary, fields) and creates it in the Xi table: null, or the error.
  // A bad canary or an unreadable field raises.
  IPtr<IResultat> LireArticle(IFormatter* formatter);
  // Writes one article: canary, then fields; null, or the error (the canary 0x63456E41 alone
  // when the article could not be converted). A failed write raises EExceptionEcritureFichier.
  IPtr<IResultat> EcrireArticle(IFormatter* formatter, uint32_t numero);
  // Replays a change (a "MA" command or a change received): null, or the error. An unknown
  // ident for a modification or a deletion is silently nothing.
  IPtr<IResultat> AppliquerModification(TConteneurParametre* conteneur, TypeOperationArticle operation,
                                        uint32_t ident);

  // The container's fields through the article serialiser.
  virtual void LireChamps(IFormatter* formatter, TConteneurParametre* conteneur);
  virtual void EcrireChamps(IFormatter* formatter, TConteneurParametre* conteneur);
  // The same when the table reads and writes its articles itself (option ArticlesParLaTable):
  // nothing here; a descendant reads and writes the container's value its own way.
  virtual void LireChampsBruts(IFormatter* /*formatter*/, TConteneurParametre* /*conteneur*/) {}
  virtual void EcrireChampsBruts(IFormatter* /*formatter*/, TConteneurParametre* /*conteneur*/) {}
  // "Article inexistant %s (%s)": the table's name and the Xi table's class name.
  [[nodiscard]] virtual QString MessageArticleInexistant();
  // The Xi table's article numbers, ascending.
  [[nodiscard]] virtual std::vector<uint32_t> ListeNumeros();

  // TArticlesNetTable: by default from the Xi table's record type.
  IPtr<ISerialisateurParametre> InitialiserSerialisateurArticle(const TypeOptionsArticle& options) override;
  IPtr<IResultat> ConvertirVersArticle(void* adresseValeur, void* article, TypeOperationArticle operation) override;
  IPtr<IResultat> ConvertirDepuisArticle(const void* article, void* adresseValeur, uint32_t numeroArticle,
                                         bool drapeau) override;
  int NombreArticles() override;

  // TCustomNetDonnee.
  void Serialiser(IFormatter* formatter, TClasseFormat format) override;
  void DebutEnvoiPartiel() override { FIdentsAEnvoyer.Vider(); }
  void FinEnvoiPartiel() override { FIdentsAEnvoyer.Vider(); }
  [[nodiscard]] QString NomClasseDonnees() const override;

  // IPersistanceXi: a change made through the table. A refusal raises EResultat with the
  // base result (creation, modification, deletion impossible).
  uint32_t Creer(void* enregistrement) override;
  void Modifier(uint32_t numero, const void* enregistrement) override;
  void Supprimer(uint32_t numero) override;
  void Nom(QString& nom) override { nom = TCustomNetDonnee::Nom(); }
  using TCustomNetDonnee::Nom;

  // INetXi.
  TXiClientServeur_* XiClientServeur() override { return FXi; }
  void EcrireEnregistrement(const void* enregistrement, IFormatter* formatter) override;
  void LireEnregistrement(IFormatter* formatter, void* enregistrement) override;

 protected:
  // Around each change; nothing here.
  virtual void AvantChangement(TypeOperationArticle /*operation*/, uint32_t /*numero*/, void* /*enregistrement*/) {}
  virtual void ApresChangement(TypeOperationArticle /*operation*/, uint32_t /*numero*/) {}
  // A change made through the delegate is to be recorded; nothing here.
  virtual void EnregistrerChangement(TypeOperationArticle /*operation*/, uint32_t /*numero*/) {}

  void LireEntete(IFormatter*, IPtr<IResultat>& resultat) override { resultat = nullptr; }
  void EcrireEntete(IFormatter*, IPtr<IResultat>& resultat) override { resultat = nullptr; }
  void LireContenu(IFormatter* formatter, IPtr<IResultat>& resultat) override;
  void EcrireContenu(IFormatter* formatter, IPtr<IResultat>& resultat) override;
  void ControleApresLecture(IPtr<IResultat>& resultat) override;

  void SetNombreArticlesBloc(uint32_t nombre) { FNombreArticles = nombre; }
  // The base is reading its files (changes are applied silently).
  [[nodiscard]] bool BaseEnLecture() const;
  // The Xi table's text for its last refusal (its refusing hook), empty without one.
  [[nodiscard]] QString TexteStatut() const;

 private:
  [[nodiscard]] bool EstCopieDetachee() const;
  void SignalerModification();
  TNetBaseTrans* FBase = nullptr;
  TXiClientServeur_* FXi = nullptr;
  TBaseXi* FBaseXi = nullptr;
  IObservateurArticle* FObservateur = nullptr;
  TypeEnsembleCardinal FIdentsAEnvoyer;
  uint32_t FNombreArticles = 0;
  bool FDelegue = false;
};

// Command application and the publication of each change on the base of tables' publisher.
class TNetXiTrans : public TNetXi {
  KR_OBJET_SERIALISABLE(TNetXiTrans, TNetXi)

 public:
  using TNetXi::TNetXi;
  // The command must be a "MA" command; any failure becomes an error result.
  void AppliquerCommande(TCommandeModification* commande, IPtr<IResultat>& resultat) override;

 protected:
  void AvantChangement(TypeOperationArticle operation, uint32_t numero, void* enregistrement) override;
  void ApresChangement(TypeOperationArticle operation, uint32_t numero) override;
  void EnregistrerChangement(TypeOperationArticle operation, uint32_t numero) override;
};

// The table of a single-file base: its block starts with the Xi table's last ident and the
// article count (two UInt32, little-endian).
class TNetXiMonoFichier : public TNetXiTrans {
  KR_OBJET_SERIALISABLE(TNetXiMonoFichier, TNetXiTrans)

 public:
  using TNetXiTrans::TNetXiTrans;
  static constexpr int TailleEntete = 8;

 protected:
  void LireEntete(IFormatter* formatter, IPtr<IResultat>& resultat) override;
  void EcrireEntete(IFormatter* formatter, IPtr<IResultat>& resultat) override;
};

// Declares the module's classes.
void EnregistrerNetXi();
