/*
 * Keeps a table of service proxies keyed by GUID and runs calls through them. SetProxy is the way
 * in, GetProxy is the lookup on which both GetService and InvoquerViaProxy rely, and an unknown
 * service raises there. A call is bracketed by the annex-data manager, when there is one, which
 * opens a context before the proxy runs and closes it afterwards.
 */
#include "objectmodel/orders/ListeProxiesServicesInvocables.h"

#include <algorithm>

#include "foundation/kernel/KrFactoryGUID.h"
#include "foundation/text/KrFormat.h"

// A fresh GUID is generated for each list built this way, so that several of them can be
// registered with one interlocutor without clashing.
TListeProxiesServicesInvocables::TListeProxiesServicesInvocables()
    : TListeProxiesServicesInvocables(TKrFactoryGUID::CreateTGUID()) {}

TListeProxiesServicesInvocables::TListeProxiesServicesInvocables(const TGUID& identifiantReseau)
    : FIdentifiantReseau(identifiantReseau) {}

TListeProxiesServicesInvocables::~TListeProxiesServicesInvocables() { Vider(); }

bool TListeProxiesServicesInvocables::ProxyRecense(const TGUID& service) const {
  return std::any_of(FProxies.begin(), FProxies.end(), [&](const auto& e) { return e.first == service; });
}

IPtr<IProxyServiceInvocable> TListeProxiesServicesInvocables::GetProxy(const TGUID& service) const {
  for (const auto& [guid, proxy] : FProxies)
    if (guid == service) return proxy;
  throw Exception(Format(LoadResString(ListeProxies_RS_ServiceNonRecense_S), {service.EnChaine()}));
}

void TListeProxiesServicesInvocables::SetProxy(const TGUID& service, const IPtr<IProxyServiceInvocable>& proxy) {
  auto it = std::find_if(FProxies.begin(), FProxies.end(), [&](const auto& e) { return e.first == service; });
  // A null proxy removes the entry, or does nothing if there is none, so no null is stored and the
  // other methods dereference proxies without testing them. A known service has its proxy replaced
  // in place, which keeps one entry per GUID.
  if (!proxy) {
    if (it != FProxies.end()) FProxies.erase(it);
  } else if (it != FProxies.end()) {
    it->second = proxy;
  } else {
    FProxies.emplace_back(service, proxy);
  }
}

IPtr<IInterface> TListeProxiesServicesInvocables::GetService(const TGUID& service) const {
  const IPtr<IProxyServiceInvocable> proxy = GetProxy(service);
  // The implementation is preferred when the proxy has one; otherwise the proxy itself stands for
  // the service.
  if (IPtr<IInterface> implementation = proxy->GetImplementation()) return implementation;
  return IPtr<IInterface>(proxy.get());
}

void TListeProxiesServicesInvocables::Vider() {
  // Released outside the vector: a proxy's destruction must not see a half-emptied list.
  auto proxies = std::exchange(FProxies, {});
  proxies.clear();
}

TypeTableauProxies TListeProxiesServicesInvocables::TableauProxies(uint32_t typeDeClient) const {
  TypeTableauProxies resultat;
  for (const auto& [guid, proxy] : FProxies)
    if ((proxy->GetTypesClient() & typeDeClient) != 0) resultat.emplace_back(proxy.get());
  return resultat;
}

void TListeProxiesServicesInvocables::InvoquerViaProxy(const TGUID& service, int32_t indice, IInterface* contexte,
                                                       const QByteArray& parametres, const QByteArray& annexes,
                                                       QByteArray& reponse) {
  // Looked up before DebutAppel, so an unknown service raises without opening a context that
  // nobody would close.
  const IPtr<IProxyServiceInvocable> proxy = GetProxy(service);
  // Held for the call: the list may lose its manager while the call runs.
  const IPtr<IGestionDonneesAnnexes> gestion = FGestionDonneesAnnexes;
  IPtr<IInterface> contexteAppel;
  if (gestion) gestion->DebutAppel(annexes, contexteAppel);
  try {
    proxy->Invoquer(indice, contexte, parametres, reponse);
  } catch (...) {
    if (gestion) gestion->FinAppel(contexteAppel.get(), false);
    // The exception goes on to the caller unchanged once the context has been closed as failed.
    throw;
  }
  // Placed outside the try block, so that an exception from this FinAppel cannot lead to a second
  // one for the same context.
  if (gestion) gestion->FinAppel(contexteAppel.get(), true);
}
