#pragma once
// The transaction interfaces the base layer shares: a transaction on a base (ITransactionBase),
// the transactional base that opens them (IBaseTrans), their network variants, and the extra
// participants a transaction carries (TInfosTransactionSupplementaire). The transactional base
// of the persistent bases implements them.

#include <QString>

#include "foundation/kernel/Interfaces.h"

// An extra participant of a transaction, told of its end.
class TInfosTransactionSupplementaire {
 public:
  explicit TInfosTransactionSupplementaire(QString nom = {}) : FNom(std::move(nom)) {}
  virtual ~TInfosTransactionSupplementaire() = default;
  TInfosTransactionSupplementaire(const TInfosTransactionSupplementaire&) = delete;
  TInfosTransactionSupplementaire& operator=(const TInfosTransactionSupplementaire&) = delete;

  [[nodiscard]] const QString& Nom() const { return FNom; }
  virtual void Rollback(IInterface* transaction, void* donnees) = 0;
  virtual void Commit() {}

 protected:
  QString FNom;
};

class ITransactionBase : public virtual IInterface {
 public:
  KR_INTERFACE("{74971933-46B2-426F-8A67-2ADF27A9B759}");
  [[nodiscard]] virtual int Niveau() = 0;
  virtual void AnnulerTransaction() = 0;
  virtual void ValiderTransaction() = 0;
  // A new transaction on the same base, inheriting the current one's simulation flag.
  virtual void NouvelleSousTransaction(IPtr<ITransactionBase>& transaction) = 0;
  // The transaction owns the participants it is given.
  virtual void AjouterInfos(TInfosTransactionSupplementaire* infos) = 0;
  // The first participant of that name, null when none.
  [[nodiscard]] virtual TInfosTransactionSupplementaire* Infos(const QString& nom) = 0;
  [[nodiscard]] virtual IPtr<ITransactionBase> Parent() = 0;
  [[nodiscard]] virtual bool EnSimulation() = 0;
};

// A transaction of a network base (it also gathers the modification commands).
class ITransactionNetBase : public virtual ITransactionBase {
 public:
  KR_INTERFACE("{4EFC033F-B288-4A2A-9452-AB8150493605}");
};

class IBaseTrans : public virtual IInterface {
 public:
  KR_INTERFACE("{12C7EE41-6AF1-4B83-9EF8-69E560D0F7FF}");
  virtual void NouvelleTransaction(bool simulation, IPtr<ITransactionBase>& transaction) = 0;
  [[nodiscard]] virtual IPtr<ITransactionBase> TransactionCourante() = 0;
  virtual void SetTransactionCourante(const IPtr<ITransactionBase>& transaction) = 0;
  [[nodiscard]] virtual bool EnSimulation() = 0;
};

class INetBaseTrans : public virtual IBaseTrans {
 public:
  KR_INTERFACE("{4BED4A90-2294-434F-B03A-3D1026A57E8B}");
  virtual void EntrerSimulation() = 0;
  virtual void SortirSimulation() = 0;
};
