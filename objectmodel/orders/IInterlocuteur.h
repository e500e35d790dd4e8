#pragma once
// The party a network order is sent to or received from: an identifier (the connection ident
// for network interlocutors, 32-bit signed like the interlocutor manager's keys), a default
// behaviour for the orders sent to it, an annex-data manager, and the lists of service proxies
// through which the calls it sends are served (TInterlocuteur, Interlocuteur.h, is the common
// implementation).
//
// The operations beyond the identifier have the answers of an interlocutor that holds no
// proxy list and no manager, so that a plain interlocutor needs to give its identifier only.

#include <cstdint>

#include "foundation/kernel/Interfaces.h"
#include "foundation/kernel/KrGuid.h"
#include "foundation/kernel/ResourceStrings.h"
#include "objectmodel/orders/IGestionDonneesAnnexes.h"

KR_RESOURCESTRING(Interlocuteur_RS_ListeProxiesNonRecensee_S, "Liste proxies non recensée %s");

class TComportementCS;
class TListeProxiesServicesInvocables;

class IInterlocuteur : public virtual IInterface {
 public:
  KR_INTERFACE("{C9C09F2B-DEB1-4224-B008-D7852952F4A4}");
  // The annex-data manager: the serialisation context of every call's bytes; null when none.
  [[nodiscard]] virtual IPtr<IGestionDonneesAnnexes> GetGestionDonneesAnnexes() { return {}; }
  // Replaces it (null clears it).
  virtual void SetGestionDonneesAnnexes(const IPtr<IGestionDonneesAnnexes>&) {}
  // The default proxy list (owned by the interlocutor); null when none.
  [[nodiscard]] virtual TListeProxiesServicesInvocables* ListeProxiesParDefaut() { return nullptr; }
  [[nodiscard]] virtual int32_t GetIdentifiant() = 0;
  // The behaviour class with which orders sent to this interlocutor are executed when their
  // sender names none (ComportementsCS.h); null when the interlocutor has none.
  [[nodiscard]] virtual const TComportementCS* GetComportementParDefaut() { return nullptr; }
  virtual void SetComportementParDefaut(const TComportementCS*) {}
  // The null GUID gives the default list (null when none); another GUID the list registered
  // under it; an unregistered GUID raises Interlocuteur_RS_ListeProxiesNonRecensee_S.
  [[nodiscard]] virtual TListeProxiesServicesInvocables* ListeProxies(const TGUID& guid);
  // Registers the list (not owned; it must outlive its registration) under its network
  // identifier; a second list under the same identifier raises EListError. Null does nothing.
  virtual void AjouterListeProxies(TListeProxiesServicesInvocables* liste);
  // Removes the entry of the list's network identifier; null, or a list never added, changes
  // nothing.
  virtual void RetirerListeProxies(TListeProxiesServicesInvocables*) {}
};
