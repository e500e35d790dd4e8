/*
 * Keeps the protocol's orders in one constant table sorted by id and answers lookups by binary
 * search. The sort order is checked while compiling, so a misplaced entry stops the build instead
 * of making searches miss. Both public functions expose this same static table, so their results
 * stay valid for the whole run.
 */
#include "communication/frames/ProtocoleTrames.h"

#include <algorithm>
#include <array>

namespace {
// Raise the array size with each added entry: a size too large leaves zero-filled entries at the
// end, whose id 0 fails the order check.
constexpr std::array<TypeDefinitionOrdre, 30> Definitions{{
    {CM_DEMANDER_PRESENCE, "CM_DEMANDER_PRESENCE", 12, 12},
    {CM_SIGNALER_PRESENCE, "CM_SIGNALER_PRESENCE", 0, 0},
    {CM_DEMANDER_HOST, "CM_DEMANDER_HOST", 0, 0},
    {CM_ENVOYER_HOST, "CM_ENVOYER_HOST", 33, 10240},
    {CM_ENVOYER_MESSAGE, "CM_ENVOYER_MESSAGE", 424, 424},
    {CM_DEMANDER_LOGIN, "CM_DEMANDER_LOGIN", 8, 8},
    {CM_ANNULER_LOGIN, "CM_ANNULER_LOGIN", 0, 0},
    {CM_REPONDRE_LOGIN, "CM_REPONDRE_LOGIN", 2, 2},
    {CM_DEMANDER_IDENTIFICATION, "CM_DEMANDER_IDENTIFICATION", 1, 501},
    {CM_REPONDRE_IDENTIFICATION, "CM_REPONDRE_IDENTIFICATION", 82, 582},
    {CM_DEMANDER_AUTHENTIFICATION, "CM_DEMANDER_AUTHENTIFICATION", 0, 800},
    {CM_REPONDRE_AUTHENTIFICATION, "CM_REPONDRE_AUTHENTIFICATION", 174, 674},
    {CM_DEMANDER_MODE_EXCLUSIF, "CM_DEMANDER_MODE_EXCLUSIF", 1, 1},
    {CM_REPONDRE_DEM_MODE_EXCLUSIF, "CM_REPONDRE_DEM_MODE_EXCLUSIF", 1, 1},
    {CM_QUITTER_MODE_EXCLUSIF, "CM_QUITTER_MODE_EXCLUSIF", 2, 2},
    {CM_REPONDRE_LIB_MODE_EXCLUSIF, "CM_REPONDRE_LIB_MODE_EXCLUSIF", 1, 1},
    {CM_MODE_EXCLUSIF_MODIFIE, "CM_MODE_EXCLUSIF_MODIFIE", 8, 8},
    {CM_VERROU_MODE_EXCLUSIF_MODIFIE, "CM_VERROU_MODE_EXCLUSIF_MODIFIE", 2, 2},
    {CM_ENVOYER_OrdreReseau, "CM_ENVOYER_OrdreReseau", 277, TailleMaxTrame},
    {CM_REPONDRE_OrdreReseau, "CM_REPONDRE_OrdreReseau", 262, TailleMaxTrame},
    {CM_DEBUT_REQUETE, "CM_DEBUT_REQUETE", 0, 0},
    {CM_FIN_REQUETE, "CM_FIN_REQUETE", 0, 0},
    {CM_REPONDRE_ORDRE_UTIL, "CM_REPONDRE_ORDRE_UTIL", 5, 5},
    {CM_DECONNEXION, "CM_DECONNEXION", 16, 16},
    {CM_RECONNEXION, "CM_RECONNEXION", 0, 0},
    {CM_ENVOYER_TRAITEMENT_LONG, "CM_ENVOYER_TRAITEMENT_LONG", 403, 403},
    {CM_REPONDRE_TRAITEMENT_LONG, "CM_REPONDRE_TRAITEMENT_LONG", 1, 1},
    {CM_TRAITEMENT_LONG_MODIFIE, "CM_TRAITEMENT_LONG_MODIFIE", 403, 403},
    {CM_DEMANDER_IDENT_CONNEXION, "CM_DEMANDER_IDENT_CONNEXION", 4, 20},
    {CM_ENVOYER_IDENT_CONNEXION, "CM_ENVOYER_IDENT_CONNEXION", 8, 8},
}};

constexpr bool EnOrdre() {
  // Using >= rejects duplicates too: 0x000003 followed by 0x000006 passes, a second 0x000003 does
  // not.
  for (size_t i = 1; i < Definitions.size(); ++i)
    if (Definitions[i - 1].OrdreID >= Definitions[i].OrdreID) return false;
  return true;
}
static_assert(EnOrdre(), "the definitions are kept in id order");
}  // namespace

std::span<const TypeDefinitionOrdre> DefinitionsOrdres() { return Definitions; }

const TypeDefinitionOrdre* DefinitionOrdre(uint32_t aOrdreId) {
  // Finds the first entry whose id is not below the one sought, so 0x000004 stops at 0x000006.
  const auto it = std::lower_bound(Definitions.begin(), Definitions.end(), aOrdreId,
                                   [](const TypeDefinitionOrdre& d, uint32_t id) { return d.OrdreID < id; });
  // The end test must come first: an id above 0x110002 gives end(), which cannot be dereferenced.
  // The equality test then turns gaps such as 0x000004 into nullptr.
  return it != Definitions.end() && it->OrdreID == aOrdreId ? &*it : nullptr;
}
