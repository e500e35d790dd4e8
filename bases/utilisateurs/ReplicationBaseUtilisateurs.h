#pragma once
// The change orders a data server sends its clients when its user base changes
// (IReplicationBaseUtilisateurs): given for the tables of one base, when that base is of the
// kind that replicates its changes (GenreBaseUtilisateursRepliquee). The base must outlive this
// object. Main thread only.

#include "communication/endpoints/I_ReplicationBaseUtilisateurs.h"
#include "foundation/kernel/ObjetInterfacable.h"

class TBaseXiUtilisateurs;

class TReplicationBaseUtilisateurs : public TObjetInterfacable, public virtual IReplicationBaseUtilisateurs {
 public:
  explicit TReplicationBaseUtilisateurs(TBaseXiUtilisateurs* base) : TObjetInterfacable(true), FBase(base) {}
  KR_INTERFACES(TObjetInterfacable, IReplicationBaseUtilisateurs)

  TOrdreReseau* CreerOrdreModification(TXiUtilisateur* table, TypeGenreModif operation, uint32_t ident,
                                       IInterlocuteur* interlocuteur) override;
  TOrdreReseau* CreerOrdreModification(TXiGroupeUtilisateurs* table, TypeGenreModif operation, uint32_t ident,
                                       IInterlocuteur* interlocuteur) override;
  TOrdreReseau* CreerOrdreModification(TXiProfilServeur* table, TypeGenreModif operation, uint32_t ident,
                                       IInterlocuteur* interlocuteur) override;
  TOrdreReseau* CreerOrdreModification(TXiAffectationUtilisateur* table, TypeGenreModif operation, uint32_t ident,
                                       IInterlocuteur* interlocuteur) override;
  TOrdreReseau* CreerCommandeChargementBase(IInterlocuteur* interlocuteur, uint32_t identConnexion,
                                            uint8_t genreBase) override;

 private:
  // Whether the table is one of the base's and the base replicates its changes.
  [[nodiscard]] bool Repliquee(const void* table) const;

  TBaseXiUtilisateurs* FBase;
};
