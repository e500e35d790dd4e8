/*
 * Builds, fills, purges and tears down a set of tables, and drives transactions covering them and
 * their singletons together. SequenceCreation adds the tables, links them to the shared
 * association, then lets them declare their references. FTables owns the tables and fixes the
 * order that transactions, emptying and initial articles follow, while FTablesParClasse only
 * points into it. Filling and purging trace and swallow failures, so one class or article does not
 * stop the next.
 */
#include "objectmodel/tables/BaseXi.h"

#include "foundation/text/KrFormat.h"
#include "foundation/trace/Trace.h"

// Rethrows the stored exception to recover its type, so the pointer must not be null. For a type
// that neither typed handler catches, the class stays "?" and the message empty, and the trace
// line is still written.
void TracerExceptionIgnoree(const QString& ou, const std::exception_ptr& exception) {
  QString classe = QStringLiteral("?");
  QString message;
  try {
    std::rethrow_exception(exception);
  } catch (const Exception& e) {
    classe = e.NomClasse();
    message = e.Message();
  } catch (const std::exception& e) {
    classe = QStringLiteral("std::exception");
    message = QString::fromLocal8Bit(e.what());
  } catch (...) {
  }
  Traceur::TracerChaine(TraceurGlobal(), Format(LoadResString(BaseXi_RS_ExceptionIgnoree_SSS), {ou, classe, message}));
}

// ---------------------------------------------------------------------------------------------
// Base transaction

void TypeTransactionBaseXi::DebutTransaction(TBaseXi* base) {
  FTables.clear();
  for (int i = 0; i < base->NombreTables(); ++i) {
    TXiClientServeur_* t = base->Table(i);
    // A null table still gets an empty entry, so FTables keeps one entry per table index.
    FTables.push_back(t != nullptr ? t->DebutTransaction() : TypeTransactionXi());
  }
  FSingletons = &base->Singletons();
  FSingletons->InitTransaction();
}

// Abandonner forgets the closed levels, so a second Commit or Rollback finds no tables and no
// singletons and does nothing.
void TypeTransactionBaseXi::Commit() {
  for (TypeTransactionXi& t : FTables) t.Commit();
  if (FSingletons != nullptr) FSingletons->Commit();
  Abandonner();
}

void TypeTransactionBaseXi::Rollback() {
  for (TypeTransactionXi& t : FTables) t.Rollback();
  if (FSingletons != nullptr) FSingletons->Rollback();
  Abandonner();
}

void TypeTransactionBaseXi::Abandonner() {
  FTables.clear();
  FSingletons = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Base

TBaseXi::TBaseXi()
    : FSingletons(std::make_unique<TCollectionSingletonsTransactionnels>()),
      FAssociation(std::make_unique<TAssocParGenreValeurEtTable>()),
      FPublisher(std::make_unique<TPublisherBaseXi>(this)) {}

TBaseXi::~TBaseXi() {
  // A persistent base freed while this base held it ends now, while the tables it persists
  // are still whole.
  FBaseTrans = nullptr;
  // The tables go before FAssociation because they were given its raw pointer by SetAssociation;
  // the default reverse order of members would free the association first.
  FGestionnaires.clear();
  FSingletons.reset();
  FTablesParClasse.clear();
  FTables.clear();
  FPublisher.reset();
  FAssociation.reset();
}

void TBaseXi::SequenceCreation() {
  AvantCreerTables();
  CreerTables();
  ApresCreerTables();
  for (const auto& t : FTables) t->SetAssociation(FAssociation.get());
  // A separate loop, so that every table has the association before the first one declares its
  // references.
  for (const auto& t : FTables) t->DeclarerReferences();
  ApresDeclarerReferences();
  FinCreation();
}

void TBaseXi::AjouterTable(std::unique_ptr<TXiClientServeur_> table) {
  // The class is read before the move empties the pointer. A second table of the same class
  // replaces the first in the map, while both stay in FTables.
  FTablesParClasse[table->ClasseTable()] = table.get();
  FTables.push_back(std::move(table));
}

TXiClientServeur_* TBaseXi::TableDeClasse(TClassXiCS classe) const {
  const auto it = FTablesParClasse.find(classe);
  return it != FTablesParClasse.end() ? it->second : nullptr;
}

void TBaseXi::DeclarerGestionnaireArticlesInitiaux(TClassXiCS classe,
                                                   const IPtr<IGestionnaireArticlesInitiaux>& gestionnaire) {
  FGestionnaires[classe] = gestionnaire;
}

void TBaseXi::CreerArticlesInitiaux(std::optional<TClassXiCS> classe, bool rechargement) {
  if (!classe) {
    std::vector<TClassXiCS> classes;
    for (const auto& t : FTables) classes.push_back(t->ClasseTable());
    for (const TClassXiCS& c : classes) CreerArticlesInitiaux(c, rechargement);
    return;
  }
  const auto g = FGestionnaires.find(*classe);
  TXiClientServeur_* table = TableDeClasse(*classe);
  if (g == FGestionnaires.end() || !g->second || table == nullptr) return;
  // This counted copy keeps the manager alive even if its map entry is replaced while its steps
  // run.
  const IPtr<IGestionnaireArticlesInitiaux> gestionnaire = g->second;
  const uint32_t avant = table->NbArticles();
  try {
    gestionnaire->DebutArticlesInitiaux(rechargement);
    gestionnaire->CreerArticlesInitiaux(rechargement);
    if (!rechargement) gestionnaire->FinArticlesInitiaux(avant);
  } catch (...) {
    TracerExceptionIgnoree(Nom() + QStringLiteral(".CreerArticlesInitiaux ") + table->NomClasse(),
                           std::current_exception());
  }
}

void TBaseXi::Vider() {
  for (const auto& t : FTables) t->Vider();
  FSingletons->Initialiser();
}

void TBaseXi::SetSimulation(bool simulation, IPtr<ITransactionBase>& transaction) {
  if (!FBaseTrans) throw Exception(Format(LoadResString(BaseXi_RS_PasDeBaseTransactionnelle_S), {Nom()}));
  FBaseTrans->NouvelleTransaction(simulation, transaction);
}

bool TBaseXi::EnSimulation() const { return FBaseTrans && FBaseTrans->EnSimulation(); }

void TBaseXi::ApresDeclarations() {
  for (const auto& t : FTables) t->ApresDeclarations();
}

void TBaseXi::PurgerArticlesNonReferences() {
  for (const TClassXiCS& classe : ClassesAPurger()) {
    TXiClientServeur_* table = TableDeClasse(classe);
    if (table == nullptr) continue;
    for (uint32_t numero : table->ListeNumeros()) {
      try {
        // Existence is tested again because the number may have gone since the list was taken. An
        // article that loses its last reference after its turn stays until a later purge.
        if (table->ArticleExiste(numero) && table->NombreReferencements(numero) == 0)
          table->SupprimerArticleVerifie(numero);
      } catch (...) {
        TracerExceptionIgnoree(Nom() + QStringLiteral(".PurgerArticlesNonReferences ") + table->NomClasse(),
                               std::current_exception());
      }
    }
  }
}
