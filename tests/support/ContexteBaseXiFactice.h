#pragma once
// Stand-ins for what a persistent base gives the objects of its service descriptions: a
// transactional base that opens one transaction over every table of a base of tables, the
// "BaseXi" entry of a serialisation context, and a network table of the users whose stored
// form is Ident (Cardinal), NomUtilisateur (String), GenreUtilisateur (Byte), named through a
// persistence delegate.

#include <QString>

#include "bases/proxies/ContexteBaseXi.h"
#include "bases/utilisateurs/BaseXiUtilisateurs.h"
#include "foundation/kernel/ObjetInterfacable.h"
#include "objectmodel/serialisation/ContexteSerialisation.h"
#include "objectmodel/tables/ITransactionBase.h"

class TTransactionBaseXiFactice : public TObjetInterfacable, public virtual ITransactionBase {
 public:
  TTransactionBaseXiFactice(TBaseXi* base, bool simulation);
  ~TTransactionBaseXiFactice() override;
  KR_INTERFACES(TObjetInterfacable, ITransactionBase)
  int Niveau() override { return 1; }
  void AnnulerTransaction() override;
  void ValiderTransaction() override;
  void NouvelleSousTransaction(IPtr<ITransactionBase>&) override {}
  void AjouterInfos(TInfosTransactionSupplementaire* infos) override { delete infos; }
  TInfosTransactionSupplementaire* Infos(const QString&) override { return nullptr; }
  IPtr<ITransactionBase> Parent() override { return {}; }
  bool EnSimulation() override { return FSimulation; }

 private:
  TypeTransactionBaseXi FTransaction;
  bool FSimulation;
};

// Counts what it opens and ends; `Simulation` is the base's own state.
class TBaseTransXiFactice : public TObjetInterfacable, public virtual IBaseTrans {
 public:
  explicit TBaseTransXiFactice(TBaseXi* base) : TObjetInterfacable(true), FBase(base) {}
  KR_INTERFACES(TObjetInterfacable, IBaseTrans)
  void NouvelleTransaction(bool simulation, IPtr<ITransactionBase>& transaction) override;
  IPtr<ITransactionBase> TransactionCourante() override { return {}; }
  void SetTransactionCourante(const IPtr<ITransactionBase>&) override {}
  bool EnSimulation() override { return Simulation; }

  bool Simulation = false;
  QList<bool> Ouvertures;

 private:
  TBaseXi* FBase;
};

class TAccesBaseXiFactice : public TObjetInterfacable, public virtual IAccesBaseXi {
 public:
  explicit TAccesBaseXiFactice(TBaseXi* base) : TObjetInterfacable(true), FBase(base) {}
  KR_INTERFACES(TObjetInterfacable, IAccesBaseXi)
  TBaseXi* BaseXi() override { return FBase; }

 private:
  TBaseXi* FBase;
};

class TNetXiUtilisateursFactice : public TObjetInterfacable, public virtual INetXi, public virtual IPersistanceXi {
 public:
  TNetXiUtilisateursFactice(TXiUtilisateur* table, QString nom);
  ~TNetXiUtilisateursFactice() override;
  KR_INTERFACES(TObjetInterfacable, INetXi, IPersistanceXi)
  TXiClientServeur_* XiClientServeur() override { return FTable; }
  void EcrireEnregistrement(const void* enregistrement, IFormatter* formatter) override;
  void LireEnregistrement(IFormatter* formatter, void* enregistrement) override;
  uint32_t Creer(void* enregistrement) override;
  void Modifier(uint32_t numero, const void* enregistrement) override;
  void Supprimer(uint32_t numero) override;
  void Nom(QString& nom) override { nom = FNom; }

 private:
  TXiUtilisateur* FTable;
  QString FNom;
};

// A users' base of tables with its transactional base, and a serialisation context naming the
// base "BaseXi" and its users' network table "XiUtilisateurs".
class TBaseXiContexteFactice {
 public:
  TBaseXiContexteFactice();
  ~TBaseXiContexteFactice();
  TBaseXiContexteFactice(const TBaseXiContexteFactice&) = delete;
  TBaseXiContexteFactice& operator=(const TBaseXiContexteFactice&) = delete;

  std::unique_ptr<TBaseXiUtilisateurs> Base;
  IPtr<TBaseTransXiFactice> BaseTrans;
  IPtr<TAccesBaseXiFactice> Acces;
  IPtr<TNetXiUtilisateursFactice> NetUtilisateurs;
  IPtr<TContexteSerialisation> Contexte;
};
