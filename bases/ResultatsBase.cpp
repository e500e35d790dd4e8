/*
 * Writes, reads and words the index information that explains a refusal, and declares the result
 * classes.
 */
#include "bases/ResultatsBase.h"

#include "foundation/text/KrFormat.h"

void TResultatBaseInfosIndex::Serialiser(IFormatter* formatter, TClasseFormat format) {
  TResultatBaseOperationTable::Serialiser(formatter, format);
  formatter->EcrireString(FInfosIndex);
}

void TResultatBaseInfosIndex::Deserialiser(IFormatter* formatter, TClasseFormat format) {
  // Reads in the order Serialiser writes: the inherited part must be consumed before the string.
  TResultatBaseOperationTable::Deserialiser(formatter, format);
  QString infos;
  // A negative return from LireString leaves FInfosIndex as it was.
  if (formatter->LireString(infos) >= 0) FInfosIndex = infos;
}

QString TResultatBaseInfosIndex::TexteAvecInfos(const QString& texte) const {
  if (FInfosIndex.isEmpty()) return texte;
  // With infos "IDX" and table "Clients", the suffix is ": IDX (Clients)"; a result read back has
  // no table name until DefinirTable is called.
  const QString table = NomTable().isEmpty() ? QStringLiteral("\?\?\?") : NomTable();
  return texte + Format(LoadResString(ResultatsBase_RS_InfosIndex_SS), {FInfosIndex, table});
}

void EnregistrerResultatsBase() {
  TResultatBase::DeclarerMetaInfoClasse();
  TResultatBaseOperationTable::DeclarerMetaInfoClasse();
  TResultatBaseArticleInexistant::DeclarerMetaInfoClasse();
  TResultatBaseInfosIndex::DeclarerMetaInfoClasse();
  TResultatBaseCreationImpossible::DeclarerMetaInfoClasse();
  TResultatBaseModificationImpossible::DeclarerMetaInfoClasse();
  TResultatBaseSuppressionImpossible::DeclarerMetaInfoClasse();
  TResultatBaseArticleParDefaut::DeclarerMetaInfoClasse();
}
