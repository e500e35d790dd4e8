#pragma once
// What the server endpoint asks of the user base to pass its changes on to its clients: the
// change order of one changed article; and the base-load command it sends an intermediary. The user base registers its implementation in the
// extension dictionary; without one the server replicates nothing.
//
// Only a base that replicates its changes (a data server's, kind 1) gives orders: a relay's
// copy (kind 2) only tells its own handlers.

#include <cstdint>

#include "communication/endpoints/GlobalesNotificationBaseUtilisateurs.h"
#include "foundation/kernel/DictionnaireExtensions.h"
#include "foundation/kernel/Interfaces.h"

class IInterlocuteur;
class TOrdreReseau;

// The kind of user base whose changes go to the clients.
inline constexpr uint8_t GenreBaseUtilisateursRepliquee = 1;
// The options the change orders are sent with (server profiles have their own).
inline constexpr int32_t OptionsReplicationBaseUtilisateurs = 64;
inline constexpr int32_t OptionsReplicationProfilsServeurs = 32;
// The interlocutor the change orders are for (the user base's), and the one the base-load
// command is for (the intermediary's connection).
inline constexpr int32_t IdentInterlocuteurReplication = 8;
inline constexpr int32_t IdentInterlocuteurChargementBase = 16;

class IReplicationBaseUtilisateurs : public virtual IInterface {
 public:
  KR_INTERFACE("{F7AE8798-BCD4-4F68-893E-9E356A57B56D}");
  // The change order (for `interlocuteur`) of the article of that ident in the table, its
  // record read from the table for a creation or a modification; null when the table is not
  // one of a base that replicates its changes, or the article is missing. The caller frees it.
  [[nodiscard]] virtual TOrdreReseau* CreerOrdreModification(TXiUtilisateur* table, TypeGenreModif operation,
                                                             uint32_t ident, IInterlocuteur* interlocuteur) = 0;
  [[nodiscard]] virtual TOrdreReseau* CreerOrdreModification(TXiGroupeUtilisateurs* table, TypeGenreModif operation,
                                                             uint32_t ident, IInterlocuteur* interlocuteur) = 0;
  [[nodiscard]] virtual TOrdreReseau* CreerOrdreModification(TXiProfilServeur* table, TypeGenreModif operation,
                                                             uint32_t ident, IInterlocuteur* interlocuteur) = 0;
  [[nodiscard]] virtual TOrdreReseau* CreerOrdreModification(TXiAffectationUtilisateur* table,
                                                             TypeGenreModif operation, uint32_t ident,
                                                             IInterlocuteur* interlocuteur) = 0;
  // The command that tells an intermediary (for `interlocuteur`) which base a connection behind
  // it asked for (TCommandeModificationChargementBase); whatever the base's kind.
  [[nodiscard]] virtual TOrdreReseau* CreerCommandeChargementBase(IInterlocuteur* interlocuteur,
                                                                  uint32_t identConnexion, uint8_t genreBase) = 0;
};

// The registered implementation; null when none is.
[[nodiscard]] inline IPtr<IReplicationBaseUtilisateurs> GetReplicationBaseUtilisateurs() {
  return GetExtensionAs<IReplicationBaseUtilisateurs>();
}
