#pragma once
// The base of tables: the client/server tables of one base, created in a fixed order,
// cross-referenced, filled with their initial articles, emptied together and changed in one
// transaction spanning every table. The persistent base owns one and links it to its
// transactional base (IBaseTrans) and to its interlocutor's service proxies.
//
// A concrete base creates its tables in CreerTables (AjouterTable, in dependency order); it is
// created through TBaseXi::Creer, which runs the creation sequence once the object is whole:
//   AvantCreerTables, CreerTables, ApresCreerTables; every table gets the type-to-tables
//   association, then every table declares its references; ApresDeclarerReferences, FinCreation.
//
// Ownership: the base owns its tables (freed with it, in any order), the initial-articles
// managers (counted), the transactional singletons and its publisher. The service proxies and
// the transactional base are not owned. Main thread only.

#include <QString>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "foundation/kernel/ResourceStrings.h"
#include "objectmodel/tables/ArticlesInitiaux.h"
#include "objectmodel/tables/ITransactionBase.h"
#include "objectmodel/tables/ObjetTransactionnel.h"
#include "objectmodel/tables/PublisherBaseXi.h"
#include "objectmodel/tables/XiClientServeur.h"

KR_RESOURCESTRING(BaseXi_RS_PasDeBaseTransactionnelle_S, "La base %s n'a pas de base transactionnelle");
KR_RESOURCESTRING(BaseXi_RS_ExceptionIgnoree_SSS, "%s : exception %s ignorée : %s");

// The service proxies of an interlocutor (the remote invocation layer).
class TListeProxiesServicesInvocables;

// Writes an exception that a caller swallows to the program's trace: where, its class and its
// message.
void TracerExceptionIgnoree(const QString& ou, const std::exception_ptr& exception);

class TBaseXi;

// One transaction over every table of a base and its singletons.
class TypeTransactionBaseXi {
 public:
  // Opens a level on every table and singleton of the base.
  void DebutTransaction(TBaseXi* base);
  void Commit();
  void Rollback();
  // Forgets the levels without closing them.
  void Abandonner();
  [[nodiscard]] bool Active() const { return FSingletons != nullptr || !FTables.empty(); }

 private:
  TCollectionSingletonsTransactionnels* FSingletons = nullptr;
  std::vector<TypeTransactionXi> FTables;
};

class TBaseXi {
 public:
  // Creates a base of class B and runs its creation sequence.
  template <class B, class... A>
  static std::unique_ptr<B> Creer(A&&... arguments) {
    std::unique_ptr<B> base(new B(std::forward<A>(arguments)...));
    base->SequenceCreation();
    return base;
  }
  virtual ~TBaseXi();
  TBaseXi(const TBaseXi&) = delete;
  TBaseXi& operator=(const TBaseXi&) = delete;

  // Appends the table (the base owns it from then on) and records it under its class.
  void AjouterTable(std::unique_ptr<TXiClientServeur_> table);
  template <class T, class... A>
  T* AjouterTable(A&&... arguments) {
    auto table = std::make_unique<T>(std::forward<A>(arguments)...);
    T* t = table.get();
    AjouterTable(std::move(table));
    return t;
  }
  [[nodiscard]] int NombreTables() const { return static_cast<int>(FTables.size()); }
  [[nodiscard]] TXiClientServeur_* Table(int index) const { return FTables.at(static_cast<size_t>(index)).get(); }
  // Null when none.
  [[nodiscard]] TXiClientServeur_* TableDeClasse(TClassXiCS classe) const;
  template <class T>
  [[nodiscard]] T* TableDeClasse() const {
    return static_cast<T*>(TableDeClasse(TClassXiCS(typeid(T))));
  }

  void DeclarerGestionnaireArticlesInitiaux(TClassXiCS classe, const IPtr<IGestionnaireArticlesInitiaux>& gestionnaire);
  // For the class (every table's class, in list order, without one): the manager's steps; the
  // exceptions it raises are written to the trace and swallowed.
  void CreerArticlesInitiaux(std::optional<TClassXiCS> classe, bool rechargement);
  // Empties every table, then initialises every singleton.
  void Vider();
  // Opens a transaction on the transactional base (which must be set).
  void SetSimulation(bool simulation, IPtr<ITransactionBase>& transaction);
  [[nodiscard]] bool EnSimulation() const;
  void ApresDeclarations();
  // Deletes the unreferenced articles of the classes ClassesAPurger gives (checked deletion;
  // exceptions written to the trace and swallowed).
  virtual void PurgerArticlesNonReferences();
  // Called by the persistent base after Vider: nothing here.
  virtual void ApresVider() {}
  virtual void SetListeProxies(TListeProxiesServicesInvocables* liste) { FListeProxies = liste; }

  [[nodiscard]] TListeProxiesServicesInvocables* ListeProxies() const { return FListeProxies; }
  [[nodiscard]] const IPtr<IBaseTrans>& BaseTrans() const { return FBaseTrans; }
  [[nodiscard]] TCollectionSingletonsTransactionnels& Singletons() { return *FSingletons; }
  [[nodiscard]] TPublisherBaseXi& Publisher() { return *FPublisher; }
  [[nodiscard]] const TAssocParGenreValeurEtTable& Association() const { return *FAssociation; }
  // The base's name in messages.
  [[nodiscard]] virtual QString Nom() const { return QStringLiteral("TBaseXi"); }

 protected:
  TBaseXi();
  virtual void AvantCreerTables() {}
  virtual void CreerTables() = 0;
  virtual void ApresCreerTables() {}
  virtual void ApresDeclarerReferences() {}
  virtual void FinCreation() {}
  [[nodiscard]] virtual std::vector<TClassXiCS> ClassesAPurger() const { return {}; }

 private:
  friend class TSetupBaseXi;
  void SequenceCreation();

  TListeProxiesServicesInvocables* FListeProxies = nullptr;
  std::unique_ptr<TCollectionSingletonsTransactionnels> FSingletons;
  std::unordered_map<TClassXiCS, IPtr<IGestionnaireArticlesInitiaux>> FGestionnaires;
  std::unordered_map<TClassXiCS, TXiClientServeur_*> FTablesParClasse;
  IPtr<IBaseTrans> FBaseTrans;
  std::vector<std::unique_ptr<TXiClientServeur_>> FTables;
  std::unique_ptr<TAssocParGenreValeurEtTable> FAssociation;
  std::unique_ptr<TPublisherBaseXi> FPublisher;
};

class TSetupBaseXi {
 public:
  // Null detaches.
  static void SetBaseTrans(TBaseXi* base, const IPtr<IBaseTrans>& baseTrans) { base->FBaseTrans = baseTrans; }
  // Calls the base's SetListeProxies only for another list.
  static void SetListeProxies(TBaseXi* base, TListeProxiesServicesInvocables* liste) {
    if (base->FListeProxies != liste) base->SetListeProxies(liste);
  }
};
