/*
 * Builds the orders that tell an interlocutor about a change in the user base, without sending
 * them. Each CreerOrdreModification overload asks Repliquee about its table, then lets the
 * template Ordre read the article and wrap it in that table's order class. A null return means
 * there is nothing to send. The load command skips these checks, as it carries no article.
 */
#include "bases/utilisateurs/ReplicationBaseUtilisateurs.h"

#include "bases/utilisateurs/BaseXiUtilisateurs.h"
#include "bases/utilisateurs/OrdresBaseUtilisateurs.h"

namespace {

// The change order of the article of that ident: a deletion carries a blank record, a creation
// or a modification the table's record (none when the article is missing).
template <class TOrdre, class TTable>
TOrdreReseau* Ordre(TTable* table, TypeGenreModif operation, uint32_t ident, IInterlocuteur* interlocuteur) {
  using TEnregistrement = std::decay_t<decltype(table->LireArticleExistant(0))>;
  TEnregistrement enregistrement{};
  // A deletion does not look the ident up, so its order can still be built once the article has
  // left the table.
  if (operation != GM_Suppression) {
    const uint32_t numero = table->NumeroDIdent(ident);
    // Number 0 stands for an ident the table does not hold. Both tests come before the read, which
    // is meant for existing articles.
    if (numero == 0 || !table->ArticleExiste(numero)) return nullptr;
    enregistrement = table->LireArticleExistant(numero);
  }
  return Creer<TOrdre>(interlocuteur, enregistrement, ident, static_cast<uint8_t>(operation));
}

}  // namespace

bool TReplicationBaseUtilisateurs::Repliquee(const void* table) const {
  // A null table is refused here because it would otherwise equal any table pointer of the base
  // that is itself null.
  if (!FBase || FBase->GenreBase() != GenreBaseUtilisateursRepliquee || !table) return false;
  // Tables are compared by address, so one of the right type that belongs to another base is
  // refused.
  return table == FBase->XiUtilisateur || table == FBase->XiGroupeUtilisateurs || table == FBase->XiProfilServeur ||
         table == FBase->XiAffectationUtilisateur;
}

TOrdreReseau* TReplicationBaseUtilisateurs::CreerOrdreModification(TXiUtilisateur* table, TypeGenreModif operation,
                                                                   uint32_t ident, IInterlocuteur* interlocuteur) {
  return Repliquee(table) ? Ordre<TOrdreModificationUtilisateur>(table, operation, ident, interlocuteur) : nullptr;
}

TOrdreReseau* TReplicationBaseUtilisateurs::CreerOrdreModification(TXiGroupeUtilisateurs* table,
                                                                   TypeGenreModif operation, uint32_t ident,
                                                                   IInterlocuteur* interlocuteur) {
  return Repliquee(table) ? Ordre<TOrdreModificationGroupeUtilisateurs>(table, operation, ident, interlocuteur)
                          : nullptr;
}

TOrdreReseau* TReplicationBaseUtilisateurs::CreerOrdreModification(TXiProfilServeur* table, TypeGenreModif operation,
                                                                   uint32_t ident, IInterlocuteur* interlocuteur) {
  return Repliquee(table) ? Ordre<TOrdreModificationProfilServeur>(table, operation, ident, interlocuteur) : nullptr;
}

TOrdreReseau* TReplicationBaseUtilisateurs::CreerOrdreModification(TXiAffectationUtilisateur* table,
                                                                   TypeGenreModif operation, uint32_t ident,
                                                                   IInterlocuteur* interlocuteur) {
  return Repliquee(table) ? Ordre<TOrdreModificationAffectationUtilisateur>(table, operation, ident, interlocuteur)
                          : nullptr;
}

TOrdreReseau* TReplicationBaseUtilisateurs::CreerCommandeChargementBase(IInterlocuteur* interlocuteur,
                                                                        uint32_t identConnexion, uint8_t genreBase) {
  // The name is left empty and the kind of base travels as the load state. The byte is widened to
  // a Cardinal and the receiver keeps its low byte, so a genreBase of 2 arrives as 2.
  return Creer<TCommandeModificationChargementBase>(interlocuteur, identConnexion, QString(), genreBase);
}
