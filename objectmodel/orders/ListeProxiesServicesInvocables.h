#pragma once
// A list of service proxies, known to the peers by a GUID of its own (its network identifier;
// an interlocutor registers its lists under it). On the serving side it is the entry point of
// incoming calls (InvoquerViaProxy); on the calling side it holds the proxies of a peer's
// services (ChargerProxiesDistants, ServiceGestionProxies.h).
//
// A plain object, not reference counted: its owner frees it, often through this class while it
// is a derived list holding references of its own (an invoker), hence the virtual destructor.
// Main thread only.

#include <utility>
#include <vector>

#include "objectmodel/orders/ProxyServiceInvocable.h"

KR_RESOURCESTRING(ListeProxies_RS_ServiceNonRecense_S, "Service non recensé %s");

class TListeProxiesServicesInvocables {
 public:
  // Under a new GUID from the GUID factory.
  TListeProxiesServicesInvocables();
  explicit TListeProxiesServicesInvocables(const TGUID& identifiantReseau);
  virtual ~TListeProxiesServicesInvocables();
  TListeProxiesServicesInvocables(const TListeProxiesServicesInvocables&) = delete;
  TListeProxiesServicesInvocables& operator=(const TListeProxiesServicesInvocables&) = delete;

  [[nodiscard]] const TGUID& IdentifiantReseau() const { return FIdentifiantReseau; }

  [[nodiscard]] bool ProxyRecense(const TGUID& service) const;
  // The registered proxy; an unregistered GUID raises ListeProxies_RS_ServiceNonRecense_S
  // (the GUID in braced upper-case text).
  [[nodiscard]] IPtr<IProxyServiceInvocable> GetProxy(const TGUID& service) const;
  // Adds the proxy or replaces the one registered; null removes the entry.
  void SetProxy(const TGUID& service, const IPtr<IProxyServiceInvocable>& proxy);
  // GetProxy, then its implementation when it has one, otherwise the proxy itself (whose
  // interface query answers the service on the calling side).
  [[nodiscard]] IPtr<IInterface> GetService(const TGUID& service) const;
  void Vider();
  // The proxies whose client-type mask shares a bit with `typeDeClient`, in registration order.
  [[nodiscard]] TypeTableauProxies TableauProxies(uint32_t typeDeClient) const;

  // The annex-data manager applied to the calls this list serves; null unless set.
  [[nodiscard]] const IPtr<IGestionDonneesAnnexes>& GestionDonneesAnnexes() const { return FGestionDonneesAnnexes; }
  void SetGestionDonneesAnnexes(const IPtr<IGestionDonneesAnnexes>& gestion) { FGestionDonneesAnnexes = gestion; }

  // Executes an incoming call: the proxy (ListeProxies_RS_ServiceNonRecense_S when absent),
  // the manager's DebutAppel on the annex bytes, the proxy's Invoquer with `contexte`, then in
  // every case the manager's FinAppel with the outcome; an exception of the call propagates.
  void InvoquerViaProxy(const TGUID& service, int32_t indice, IInterface* contexte, const QByteArray& parametres,
                        const QByteArray& annexes, QByteArray& reponse);

 private:
  std::vector<std::pair<TGUID, IPtr<IProxyServiceInvocable>>> FProxies;
  IPtr<IGestionDonneesAnnexes> FGestionDonneesAnnexes;
  TGUID FIdentifiantReseau;
};
