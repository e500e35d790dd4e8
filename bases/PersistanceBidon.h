#pragma once
// The stand-by persistence of a table the opened file does not have yet (a table declared by
// a later version): changes go straight to the in-memory table, and creations still take the
// table's next ident.

#include "foundation/kernel/ObjetInterfacable.h"
#include "objectmodel/tables/XiClientServeur.h"

class TPersistanceBidonPourIdentsAuto : public TObjetInterfacable, public virtual IPersistanceXi {
 public:
  // `table` must outlive the delegate.
  explicit TPersistanceBidonPourIdentsAuto(TXiClientServeur_* table) : FTable(table) {}
  KR_INTERFACES(TObjetInterfacable, IPersistanceXi)

  // The record takes the next ident; a refused creation gives the ident back and raises
  // EExceptionCreationImpossible.
  uint32_t Creer(void* enregistrement) override;
  // A refused modification raises EExceptionModificationImpossible.
  void Modifier(uint32_t numero, const void* enregistrement) override;
  // A missing article raises EExceptionArticleInexistant.
  void Supprimer(uint32_t numero) override;
  // The table's class name followed by "_tmp".
  void Nom(QString& nom) override { nom = FTable->NomClasse() + QStringLiteral("_tmp"); }

 private:
  TXiClientServeur_* FTable;
};
