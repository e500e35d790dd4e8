#pragma once
// The transactional base: a persistent base (TNetBase) with nested transactions over its tables
// (TNetTransaction, which also gathers modification commands), the append of the outermost
// transaction's commands to the main file (CommitCommandes) and their hand-over to the base's
// notifier, the base's "PARAMBASE" parameters, stored in the main file, and the simulation
// transactions.
//
// Ownership: as TNetBase (created owned, ended with Free()); it owns its parameters object too.
// Main thread only.

#include <QString>
#include <QList>
#include <cstdint>
#include <memory>

#include "bases/NetBase.h"
#include "bases/NetTransaction.h"
#include "bases/ParametresBase.h"

KR_RESOURCESTRING(NetBaseTrans_RS_EcritureCommande, "EExceptionEcritureCommande");
KR_RESOURCESTRING(NetBaseTrans_RS_ExceptionInattendue, "Exception inattendue sur CommitCommandes");
KR_RESOURCESTRING(NetBaseTrans_RS_ErreurEcritureArticle, "Erreur écriture article mode client/serveur");
KR_RESOURCESTRING(NetBaseTrans_RS_ReconnexionEchec, "TentativeReconnexion en échec");

class TNetBaseTrans : public TNetBase,
                      public virtual INetBaseTrans,
                      public virtual INetBaseParametres {
 public:
  // As TNetBase; the base of tables, when given, gets this base as its transactional base.
  TNetBaseTrans(int genre, IPtr<IListeNetFormatterClass> classes, const QString& nom, const QString& extension,
                TBaseXi* baseXi = nullptr, const TClasseNetFichierParametres* classeFichier = nullptr);
  ~TNetBaseTrans() override;
  KR_INTERFACES(TNetBase, IBaseTrans, INetBaseTrans, INetBaseParametres)

  // A detached copy of the same class (TNetBase::CreerCopie).
  [[nodiscard]] TNetBaseTrans* CreerCopie() override;

  // Declares the network table of class T (a TNetXi descendant, which works in this base's
  // transactions) for the Xi table under `nom`, stored in the base's file of `extension` (the
  // main file when empty), when the current version is at least `version`: the table, owned by
  // the base. Otherwise no persistent table is made, the Xi table gets the stand-by delegate
  // (its creations still take the next ident) and the answer is null. A declaration made from
  // outside DeclarerTables is remembered: it is made again each time the base's version
  // changes (the pointers answered before are gone).
  template <class T>
  T* DeclarerTable(TXiClientServeur_* xi, const QList<uint8_t>& version, const QString& nom,
                   const QString& extension) {
    return static_cast<T*>(Declarer(TDeclaration{xi, version, nom, extension, [this, xi, version, nom]() -> TNetXi* {
      return ::Creer<T>(this, version, nom, xi, BaseXi());
    }}));
  }

  // A table change was recorded while the active flag is set: the base's commit mode may ask
  // for a commit. No commit mode asks for one here.
  virtual void VerifierModeCommit() {}

  // The "PARAMBASE" data object, created on first request and stored in the main file.
  TNetDonneeParametresBase* NetDonneeParametres(bool creer);
  // A table, or "PARAMBASE".
  [[nodiscard]] TCustomNetDonnee* TrouverTable(const QString& nom) const override;

  // IBaseTrans / INetBaseTrans.
  void NouvelleTransaction(bool simulation, IPtr<ITransactionBase>& transaction) override;
  IPtr<ITransactionBase> TransactionCourante() override { return FTransactionCourante; }
  void SetTransactionCourante(const IPtr<ITransactionBase>& transaction) override { FTransactionCourante = transaction; }
  // A secondary base, or a simulation transaction current.
  bool EnSimulation() override;
  void EntrerSimulation() override { ChangerSimulations(+1); }
  void SortirSimulation() override { ChangerSimulations(-1); }
  [[nodiscard]] bool EnTransaction() const { return FTransactionCourante != nullptr; }

  // Appends the commands to the main file when the control flag or `forcer` says so, then
  // hands them to the notifier (or frees them when forced without the control flag). A file
  // write error is journalled, and with `autoriserReconnexion` the file is reopened and the
  // write tried once more with the same `forcer`; when that fails too, the exception's
  // message is "TentativeReconnexion en échec : " and the last failure's (its system cause
  // last). A failed append leaves the file as it was (TNetFichier::EcrireCommandes).
  virtual void CommitCommandes(TListeCommandes& commandes, bool autoriserReconnexion, bool forcer);

  // INetBaseParametres.
  IPtr<ITransactionBase> TransactionParametres() override { return FTransactionCourante; }
  bool FlagControle() override { return GetFlagControle(); }
  bool EstChargee() override { return Etat(EtatChargee); }
  void SignalerModificationSession() override;
  int Genre() override { return TNetBase::Genre(); }
  QString NomBase() override { return TNetBase::NomBase(); }
  bool EstCopieDetachee() override { return Etat(EtatCopieDetachee); }
  [[nodiscard]] int Modifications() const { return FModifications; }

  // The base as the personalisation, the lock-result handler and the serialisation context
  // see it.
  IInterface* CommeInterface() override { return static_cast<IBaseTrans*>(this); }

 protected:
  void AnnulerTransactionsOuvertes() override;
  // The base of tables forgets this base; no transaction stays current.
  void AvantDestruction() override;
  void LibererDonneesPropres() override { FParametres.reset(); }

 private:
  std::unique_ptr<TNetDonneeParametresBase, void (*)(TNetDonneeParametresBase*)> FParametres;
  IPtr<ITransactionBase> FTransactionCourante;
  int FModifications = 0;
};
