#pragma once
// The modification commands of a base's tables and parameters, as they travel to peers and
// stand in the base file's command blocks:
//
//   "MA" TCommandeModificationArticle       one article of a table created, modified or deleted
//   "MP" TCommandeModificationParametreBase  a set of base parameters changed
//
// "MA" after the command's base part (the target's name): Integer operation (0 creation,
// 1 modification, 2 deletion), then one stream value (Int32 size, bytes) holding the article
// in the binary value encoding: UInt32 ident, Int32 article size, the fields. The two older
// command-file layouts have the article inline, without the size prefix (read only). The
// article is decoded from its bytes the first time its ident or container is asked, so an
// unknown target fails when the command is applied, not when it is read.
//
// "MP" after the base part: String set name, Integer kind, Integer count, then per parameter
// its String name and the parameter as an object.
//
// TArticleNetXiSerialise: one article of a network table (ident and value container) in the
// commands-file form: UInt32 ident, Int32 record size, fields.
//
// Ownership: a command does not own its target (which must outlive it); it owns its article.

#include <QByteArray>
#include <memory>

#include "bases/NetXi.h"
#include "foundation/kernel/ResourceStrings.h"
#include "objectmodel/tables/CommandeModification.h"
#include "objectmodel/values/DictionnaireParametres.h"
#include "objectmodel/tables/FSFichierCommandes.h"

KR_RESOURCESTRING(CommandeModificationArticle_RS_CibleNonTable, "La cible de la commande n'est pas une table");
KR_RESOURCESTRING(CommandeModificationArticle_RS_ArticleIllisible, "Article de la commande illisible");

class TArticleNetXiSerialise : public TObjetSerialisable, public virtual IFSFichierCommandes {
  KR_OBJET_SERIALISABLE(TArticleNetXiSerialise, TObjetSerialisable)

 public:
  explicit TArticleNetXiSerialise(bool libererSurZero = true) : TObjetSerialisable(libererSurZero) {}
  // With a number, the ident and fields of that article of the table's Xi table. `table`
  // must outlive the article.
  TArticleNetXiSerialise(TNetXi* table, uint32_t numero);
  ~TArticleNetXiSerialise() override;
  KR_INTERFACES(TObjetSerialisable, IFSFichierCommandes)

  // Binds an article made by the registry to its table (a new empty container).
  void SetTable(TNetXi* table);
  [[nodiscard]] TNetXi* Table() const { return FTable; }
  [[nodiscard]] TConteneurParametre* Conteneur() const { return FConteneur.get(); }
  [[nodiscard]] uint32_t Ident() const { return FIdent; }
  void SetIdent(uint32_t ident) { FIdent = ident; }

  // Commands-file form (the complete form has the object's base part first).
  void Serialiser(IFormatter* formatter, TClasseFormat format) override;
  void Deserialiser(IFormatter* formatter, TClasseFormat format) override;
  // The article alone: ident, record size, fields.
  void EcrireArticle(IFormatter* formatter);
  void LireArticle(IFormatter* formatter);

 private:
  TNetXi* FTable = nullptr;
  std::unique_ptr<TConteneurParametre> FConteneur;
  uint32_t FIdent = 0;
};

class TCommandeModificationArticle : public TCommandeModification {
  KR_SERIALIZABLE(TCommandeModificationArticle, TCommandeModification)

 public:
  explicit TCommandeModificationArticle(bool libererSurZero = true) : TCommandeModification(libererSurZero) {}
  // The change of article `numero` of the table (0 with a creation: an empty article whose
  // ident is set afterwards).
  TCommandeModificationArticle(TNetXi* table, TypeOperationArticle operation, uint32_t numero);
  // The change of an article of a table that stores its articles its own way: the article's
  // bytes as they travel (UInt32 ident, Int32 size, fields). `cible` must outlive the command.
  TCommandeModificationArticle(TCustomNetDonnee* cible, TypeOperationArticle operation, QByteArray article);
  ~TCommandeModificationArticle() override;
  static IPtr<IMetaInfo> MetaInfoAlias();

  [[nodiscard]] TypeOperationArticle Operation() const { return FOperation; }
  // Decode the article on first use: a target that is no table, or bytes that do not hold
  // an article of it, raise.
  [[nodiscard]] uint32_t Ident();
  [[nodiscard]] TConteneurParametre* Conteneur();
  [[nodiscard]] TArticleNetXiSerialise* Article();
  // The article's bytes while it is not decoded (as read, or as given); empty once decoded.
  [[nodiscard]] const QByteArray& OctetsArticle() const { return FOctets; }

  void SerialiserRequete(IFormatter* formatter, TClasseFormat format) override;
  void DeserialiserRequete(IFormatter* formatter, TClasseFormat format) override;
  void Serialiser(IFormatter* formatter, TClasseFormat format) override;
  void Deserialiser(IFormatter* formatter, TClasseFormat format) override;

 protected:
  // An unknown target is no reading error: the command fails when it is applied.
  void LireCible(IFormatter* formatter) override;

 private:
  void EcrireCorps(IFormatter* formatter);
  void LireCorps(IFormatter* formatter);
  void LireOperation(IFormatter* formatter);
  TypeOperationArticle FOperation = OA_Creation;
  IPtr<TArticleNetXiSerialise> FArticle;
  QByteArray FOctets;  // the article's bytes as read, until decoded
};

class TCommandeModificationParametreBase : public TCommandeModification {
  KR_SERIALIZABLE(TCommandeModificationParametreBase, TCommandeModification)

 public:
  explicit TCommandeModificationParametreBase(bool libererSurZero = true) : TCommandeModification(libererSurZero) {}
  static IPtr<IMetaInfo> MetaInfoAlias();

  QString NomParametres;
  int32_t Genre = 0;
  // Created on read when needed.
  std::unique_ptr<TDictionnaireParametres> Parametres;

  void SerialiserRequete(IFormatter* formatter, TClasseFormat format) override;
  void DeserialiserRequete(IFormatter* formatter, TClasseFormat format) override;
  void Serialiser(IFormatter* formatter, TClasseFormat format) override;
  void Deserialiser(IFormatter* formatter, TClasseFormat format) override;

 private:
  void EcrireCorps(IFormatter* formatter);
  void LireCorps(IFormatter* formatter);
};

// Declares the module's classes and their aliases.
void EnregistrerCommandesModificationBase();
