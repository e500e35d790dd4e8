// Proxy lists: registration by service GUID, client-type masks, and the serving entry point
// with its annex-data manager around every call.
#include "objectmodel/orders/ListeProxiesServicesInvocables.h"

#include <gtest/gtest.h>

#include "support/ProxiesFactices.h"

namespace {

const TGUID ServiceA = GuidDe("{5E1C0B7A-3F2D-4C89-A0B1-6D2E4F8A9C01}");
const TGUID ServiceB = GuidDe("{5E1C0B7A-3F2D-4C89-A0B1-6D2E4F8A9C02}");

// Follows two proxies through registration, filtering by client type and removal. A missing
// service raises in both GetProxy and GetService, while ProxyRecense merely answers false.
TEST(ListeProxiesServicesInvocables, EnregistrementEtMasques) {
  TListeProxiesServicesInvocables liste;
  EXPECT_FALSE(liste.ProxyRecense(ServiceA));
  try {
    (void)liste.GetProxy(ServiceA);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Service non recensé {5E1C0B7A-3F2D-4C89-A0B1-6D2E4F8A9C01}"));
  }
  EXPECT_THROW((void)liste.GetService(ServiceA), Exception);

  IPtr<TProxyEcho> a(Creer<TProxyEcho>()), b(Creer<TProxyEcho>());
  // A new proxy has every bit of its mask set, so it serves all client types until SetTypesClient
  // narrows it.
  EXPECT_EQ(a->GetTypesClient(), 0xFFFFFFFFu);
  b->SetTypesClient(4);
  liste.SetProxy(ServiceA, IPtr<IProxyServiceInvocable>(a.get()));
  liste.SetProxy(ServiceB, IPtr<IProxyServiceInvocable>(b.get()));
  EXPECT_TRUE(liste.ProxyRecense(ServiceA));
  // No implementation: the service is the proxy itself.
  EXPECT_EQ(liste.GetService(ServiceA).get(), static_cast<IInterface*>(static_cast<IProxyServiceInvocable*>(a.get())));
  IPtr<TProxyEcho> implementation(Creer<TProxyEcho>());
  // Once an implementation is set, GetService gives that object, while the registered proxy stays
  // the same.
  a->SetImplementation(IPtr<IInterface>(static_cast<IProxyServiceInvocable*>(implementation.get())));
  EXPECT_EQ(liste.GetService(ServiceA).get(),
            static_cast<IInterface*>(static_cast<IProxyServiceInvocable*>(implementation.get())));

  // A proxy is kept when its mask shares a bit with the type asked for. Type 1 meets only the full
  // mask of a, type 4 meets a and b, and type 0 shares no bit with either.
  const struct {
    uint32_t type;
    size_t attendus;
  } cas[] = {{0, 0}, {1, 1}, {4, 2}, {0xFFFFFFFF, 2}};
  for (const auto& c : cas) EXPECT_EQ(liste.TableauProxies(c.type).size(), c.attendus) << c.type;

  // Setting a null proxy removes the entry.
  liste.SetProxy(ServiceB, nullptr);
  EXPECT_FALSE(liste.ProxyRecense(ServiceB));
  liste.Vider();
  EXPECT_FALSE(liste.ProxyRecense(ServiceA));
  // The list has given back its reference to b, and only the local pointer still holds it.
  EXPECT_EQ(b->CompteurReferences(), 1);
}

TEST(ListeProxiesServicesInvocables, InvoquerViaProxyEncadreChaqueAppel) {
  TListeProxiesServicesInvocables liste;
  IPtr<TProxyEcho> proxy(Creer<TProxyEcho>());
  liste.SetProxy(ServiceA, IPtr<IProxyServiceInvocable>(proxy.get()));
  IPtr<TProxyEcho> objetAppelant(Creer<TProxyEcho>());
  IInterface* appelant = static_cast<IProxyServiceInvocable*>(objetAppelant.get());

  // Without a manager.
  QByteArray reponse;
  // The echo answers with the request followed by the client type, so "abc" with type 4 gives
  // "abc4".
  liste.InvoquerViaProxy(ServiceA, 4, appelant, "abc", "x", reponse);
  EXPECT_EQ(reponse, "abc4");
  EXPECT_EQ(proxy->Contextes.last(), appelant);

  IPtr<TGestionAnnexesEspion> gestion(Creer<TGestionAnnexesEspion>());
  liste.SetGestionDonneesAnnexes(IPtr<IGestionDonneesAnnexes>(gestion.get()));
  liste.InvoquerViaProxy(ServiceA, 3, appelant, "z", "a1", reponse);
  EXPECT_EQ(reponse, "z3");
  // The caller's context reaches the proxy, not the call context of the manager.
  EXPECT_EQ(proxy->Contextes.last(), appelant);
  try {
    // The request "leve" makes the proxy raise. The exception reaches the caller, but FinAppel is
    // told of the failure first, as the journal shows below.
    liste.InvoquerViaProxy(ServiceA, 3, appelant, "leve", "a2", reponse);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("échec de l'appel"));
  }
  // A refused annex: no call, no FinAppel.
  EXPECT_THROW(liste.InvoquerViaProxy(ServiceA, 3, appelant, "z", "refus", reponse), Exception);
  // ServiceB has no proxy, and "a3" is missing from the journal: the service is looked up before
  // the manager is asked to begin.
  EXPECT_THROW(liste.InvoquerViaProxy(ServiceB, 3, appelant, "z", "a3", reponse), Exception);
  // Two calls are opened and closed, one with success and one with failure. The refused annex
  // leaves only its opening.
  EXPECT_EQ(gestion->Journal, QStringList({"debut:a1", "fin:vrai", "debut:a2", "fin:faux", "debut:refus"}));
  // FinAppel receives the call context DebutAppel gave.
  for (IInterface* c : gestion->ContextesFin) EXPECT_EQ(c, static_cast<IGestionDonneesAnnexes*>(gestion.get()));
}

}  // namespace
