/*
 * Turns declarations into live tables: one whose version the base's current version reaches is
 * built, initialised, then registered, and any other leaves its Xi table with a stand-by
 * persistence and answers null.
 */
#include "bases/NetBaseMonoFichier.h"

#include <QScopeGuard>

bool TNetBaseMonoFichier::VersionSuffisante(const QList<uint8_t>& version) {
  return TypeVersion::InferieurOuEgal(TypeVersion::Creer(version), VersionCourante());
}

void TNetBaseMonoFichier::PersistanceEnAttente(TXiClientServeur_* xi) {
  if (xi) xi->SetPersistance(IPtr<IPersistanceXi>(::Creer<TPersistanceBidonPourIdentsAuto>(xi)));
}

TNetXi* TNetBaseMonoFichier::Instancier(const TDeclaration& declaration) {
  if (!VersionSuffisante(declaration.Version)) {
    PersistanceEnAttente(declaration.Xi);
    return nullptr;
  }
  TNetXi* table = declaration.Fabrique();
  table->Initialiser();
  AjouterTable(table);
  return table;
}

void TNetBaseMonoFichier::DeclarerTables() {
  // The flag stays up for the whole replay, and the scope guard lowers it even when a declaration
  // throws.
  FRedeclaration = true;
  const auto fin = qScopeGuard([this] { FRedeclaration = false; });
  TNetBaseTrans::DeclarerTables();
  for (const TDeclaration& d : FDeclarations) Instancier(d);
}
