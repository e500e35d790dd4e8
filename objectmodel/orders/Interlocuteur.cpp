/*
 * Gives interlocutors their proxy lists, looked up by network identifier. The IInterlocuteur
 * versions serve an interlocutor that keeps no lists, and TInterlocuteur replaces them with a
 * linear search over a vector of identifier and pointer pairs. In both, the null GUID is answered
 * by ListeProxiesParDefaut before any search, so it can yield null where an unknown GUID raises.
 */
#include "objectmodel/orders/Interlocuteur.h"

#include <algorithm>

#include "foundation/text/KrFormat.h"

KR_RESOURCESTRING(Interlocuteur_RS_SansListes_D, "L'interlocuteur %d ne tient pas de listes de proxies.");

// --- IInterlocuteur: an interlocutor without lists ---

TListeProxiesServicesInvocables* IInterlocuteur::ListeProxies(const TGUID& guid) {
  if (guid.EstNul()) return ListeProxiesParDefaut();
  throw Exception(Format(LoadResString(Interlocuteur_RS_ListeProxiesNonRecensee_S), {guid.EnChaine()}));
}

void IInterlocuteur::AjouterListeProxies(TListeProxiesServicesInvocables* liste) {
  // Refusing a real list tells the caller that it would never be found; null is accepted silently,
  // as in TInterlocuteur.
  if (liste) throw EInvalidOperation(Format(LoadResString(Interlocuteur_RS_SansListes_D), {GetIdentifiant()}));
}

// --- TInterlocuteur ---

TInterlocuteur::TInterlocuteur(int32_t identifiant, const TComportementCS* comportementParDefaut)
    : TObjetInterfacable(true), FIdentifiant(identifiant), FComportementParDefaut(comportementParDefaut) {}

TInterlocuteur::~TInterlocuteur() {
  MarquerDestruction();
  // Clearing drops only the pointers, as these lists belong to others; the default list is
  // destroyed next, while the annex-data manager is still held.
  FListesProxies.clear();
  FListeProxiesParDefaut.reset();
  FGestionDonneesAnnexes = nullptr;
}

void TInterlocuteur::SetListeProxiesParDefaut(std::unique_ptr<TListeProxiesServicesInvocables> liste) {
  FListeProxiesParDefaut = std::move(liste);
}

TListeProxiesServicesInvocables* TInterlocuteur::ListeProxies(const TGUID& guid) {
  if (guid.EstNul()) return ListeProxiesParDefaut();
  for (const auto& [identifiant, liste] : FListesProxies)
    if (identifiant == guid) return liste;
  throw Exception(Format(LoadResString(Interlocuteur_RS_ListeProxiesNonRecensee_S), {guid.EnChaine()}));
}

void TInterlocuteur::AjouterListeProxies(TListeProxiesServicesInvocables* liste) {
  if (!liste) return;
  const TGUID& guid = liste->IdentifiantReseau();
  // The duplicate check comes before the insertion, so a refused list leaves the registrations
  // unchanged and a GUID has at most one entry.
  for (const auto& entree : FListesProxies)
    if (entree.first == guid)
      throw EListError(Format(LoadResString(Interlocuteur_RS_ListeEnDouble_S), {guid.EnChaine()}));
  FListesProxies.emplace_back(guid, liste);
}

void TInterlocuteur::RetirerListeProxies(TListeProxiesServicesInvocables* liste) {
  if (!liste) return;
  // The match is on the identifier, read from the list itself, so the list must still be alive
  // when it is removed.
  std::erase_if(FListesProxies, [&](const auto& e) { return e.first == liste->IdentifiantReseau(); });
}
