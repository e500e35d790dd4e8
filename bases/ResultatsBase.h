#pragma once
// The results a persistent table gives when it refuses a change: error results that travel
// through a formatter like any serialisable object, so that a refusal on one side can be
// reported on the other. The caller raises them when it wants (Lever).
//
// The table concerned is known by its name only here and is not serialised; "???" stands for
// none in the messages.

#include <QString>

#include "foundation/kernel/ResourceStrings.h"
#include "objectmodel/values/Erreur.h"

KR_RESOURCESTRING(ResultatsBase_RS_ArticleInexistant, "Article Inexistant");
KR_RESOURCESTRING(ResultatsBase_RS_CreationImpossible, "Cet article existe déjà");
KR_RESOURCESTRING(ResultatsBase_RS_ModificationImpossible, "Modification impossible");
KR_RESOURCESTRING(ResultatsBase_RS_SuppressionImpossible, "Suppression impossible");
KR_RESOURCESTRING(ResultatsBase_RS_ArticleParDefaut, "Le traitement n'est pas autorisé sur un article par défaut");
KR_RESOURCESTRING(ResultatsBase_RS_InfosIndex_SS, ": %s (%s)");

// Marks a missing-article result.
class IBaseArticleInexistant : public virtual IInterface {
 public:
  KR_INTERFACE("{9FB55C4A-5A37-429F-B84B-40BDEACD8CC8}");
};

class TResultatBase : public TErreur_ {
  KR_OBJET_SERIALISABLE(TResultatBase, TErreur_)
 public:
  using TErreur_::TErreur_;
};

class TResultatBaseOperationTable : public TResultatBase {
  KR_OBJET_SERIALISABLE(TResultatBaseOperationTable, TResultatBase)
 public:
  using TResultatBase::TResultatBase;
  void DefinirTable(const QString& nomTable) { FNomTable = nomTable; }
  // Empty when no table is attached.
  [[nodiscard]] const QString& NomTable() const { return FNomTable; }

 private:
  QString FNomTable;
};

class TResultatBaseArticleInexistant : public TResultatBaseOperationTable, public virtual IBaseArticleInexistant {
  KR_OBJET_SERIALISABLE(TResultatBaseArticleInexistant, TResultatBaseOperationTable)
 public:
  using TResultatBaseOperationTable::TResultatBaseOperationTable;
  KR_INTERFACES(TResultatBaseOperationTable, IBaseArticleInexistant)
  QString GetTexte() override { return LoadResString(ResultatsBase_RS_ArticleInexistant); }
};

// Carries the index information that explains a refusal (empty at creation); it follows the
// result's own part as one String.
class TResultatBaseInfosIndex : public TResultatBaseOperationTable {
  KR_OBJET_SERIALISABLE(TResultatBaseInfosIndex, TResultatBaseOperationTable)
 public:
  using TResultatBaseOperationTable::TResultatBaseOperationTable;
  void DefinirInfosIndex(const QString& infos) { FInfosIndex = infos; }
  [[nodiscard]] const QString& InfosIndex() const { return FInfosIndex; }

  void Serialiser(IFormatter* formatter, TClasseFormat format) override;
  void Deserialiser(IFormatter* formatter, TClasseFormat format) override;

 protected:
  // The resource text, followed by ": infos (table)" when there is index information.
  [[nodiscard]] QString TexteAvecInfos(const QString& texte) const;

 private:
  QString FInfosIndex;
};

// A creation or modification refused by a hook or a unique index (index information set) is a
// cancellation, raised as EResultatAnnulation.
class TResultatBaseCreationImpossible : public TResultatBaseInfosIndex {
  KR_OBJET_SERIALISABLE(TResultatBaseCreationImpossible, TResultatBaseInfosIndex)
 public:
  using TResultatBaseInfosIndex::TResultatBaseInfosIndex;
  QString GetTexte() override { return TexteAvecInfos(LoadResString(ResultatsBase_RS_CreationImpossible)); }
  bool EstAnnulation() override { return !InfosIndex().isEmpty(); }
};

class TResultatBaseModificationImpossible : public TResultatBaseInfosIndex {
  KR_OBJET_SERIALISABLE(TResultatBaseModificationImpossible, TResultatBaseInfosIndex)
 public:
  using TResultatBaseInfosIndex::TResultatBaseInfosIndex;
  QString GetTexte() override { return TexteAvecInfos(LoadResString(ResultatsBase_RS_ModificationImpossible)); }
  bool EstAnnulation() override { return !InfosIndex().isEmpty(); }
};

class TResultatBaseSuppressionImpossible : public TResultatBaseOperationTable {
  KR_OBJET_SERIALISABLE(TResultatBaseSuppressionImpossible, TResultatBaseOperationTable)
 public:
  using TResultatBaseOperationTable::TResultatBaseOperationTable;
  QString GetTexte() override { return LoadResString(ResultatsBase_RS_SuppressionImpossible); }
};

class TResultatBaseArticleParDefaut : public TResultatBaseOperationTable {
  KR_OBJET_SERIALISABLE(TResultatBaseArticleParDefaut, TResultatBaseOperationTable)
 public:
  using TResultatBaseOperationTable::TResultatBaseOperationTable;
  QString GetTexte() override { return LoadResString(ResultatsBase_RS_ArticleParDefaut); }
};

// Declares the classes above.
void EnregistrerResultatsBase();
