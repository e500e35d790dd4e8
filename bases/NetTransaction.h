#pragma once
// A transaction of the transactional base.
//
// Commands: a transaction holds its commands by reference; a rollback, or the end of a
// transaction whose commands nobody took, frees them (Free(), effective at the last release).

#include <QString>
#include <memory>
#include <vector>

#include "bases/NotifiantReseau.h"
#include "foundation/kernel/ObjetInterfacable.h"
#include "foundation/kernel/ResourceStrings.h"
#include "objectmodel/tables/BaseXi.h"
#include "objectmodel/tables/ITransactionBase.h"

KR_RESOURCESTRING(NetBaseTrans_RS_OubliFinTransaction, "GestionOubliFinTransaction");

class TNetBaseTrans;

// A transaction of the base: levels over every table and singleton, extra participants, the
// simulation flag and the modification commands.
class TNetTransaction : public TObjetInterfacable, public virtual ITransactionNetBase {
 public:
  // `base` must outlive the transaction.
  TNetTransaction(TNetBaseTrans* base, IPtr<ITransactionBase> parent, bool simulation);
  ~TNetTransaction() override;
  KR_INTERFACES(TObjetInterfacable, ITransactionBase, ITransactionNetBase)

  int Niveau() override { return FNiveau; }
  void AnnulerTransaction() override { Terminer(false); }
  void ValiderTransaction() override { Terminer(true); }
  void NouvelleSousTransaction(IPtr<ITransactionBase>& transaction) override;
  void AjouterInfos(TInfosTransactionSupplementaire* infos) override;
  TInfosTransactionSupplementaire* Infos(const QString& nom) override;
  IPtr<ITransactionBase> Parent() override { return FParent; }
  bool EnSimulation() override { return FSimulation; }

  // The transaction takes the commands over (the list is emptied).
  void AjouterCommandes(TListeCommandes& commandes);
  [[nodiscard]] int NombreCommandes() const { return static_cast<int>(FCommandes.size()); }

 private:
  void Terminer(bool valider);
  void Valider();
  void Annuler();
  TNetBaseTrans* FBase;
  IPtr<ITransactionBase> FParent;
  int FNiveau;
  bool FSimulation;
  bool FTerminee = false;
  TypeTransactionBaseXi FTransactionXi;
  std::vector<std::unique_ptr<TInfosTransactionSupplementaire>> FInfos;
  TListeCommandes FCommandes;
};
