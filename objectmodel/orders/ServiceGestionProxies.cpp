/*
 * Lets a calling process obtain a peer's service proxies by a call that itself goes through a
 * proxy. The facade binds the arguments by position and executes the call; Appeler picks them up
 * at the same positions and runs the implementation. The declaration ties both to the parameter
 * descriptions, so index, order and types must change together. ChargerProxiesDistants builds the
 * first proxy itself and needs none from the peer beforehand.
 */
#include "objectmodel/orders/ServiceGestionProxies.h"

#include "foundation/text/KrFormat.h"

namespace {

class TFacadeServiceGestionProxies final : public TFacadeService<IServiceGestionProxies> {
 public:
  using TFacadeService::TFacadeService;
  void RecupererProxies(uint32_t typeDeClient, TypeTableauProxies& proxies,
                        IPtr<IGestionDonneesAnnexes>& gestion) override {
    // Interface arguments are held as IPtr<IInterface>, so the manager is received in that form
    // and queried for its own interface after the call.
    IPtr<IInterface> recu;
    TAppelClient appel(Proxy(), 3);
    appel.Lier(0, typeDeClient);
    appel.Lier(1, proxies);
    appel.Lier(2, recu);
    appel.Executer();
    gestion = Interroger<IGestionDonneesAnnexes>(recu);
  }
};

void Appeler(void* service, int32_t indice, TAppelService& appel) {
  auto* s = static_cast<IServiceGestionProxies*>(service);
  if (indice != 3) throw Exception(Format(LoadResString(ProxyGenerique_RS_IndiceMethodeInvalide_D), {indice}));
  IPtr<IGestionDonneesAnnexes> gestion;
  s->RecupererProxies(appel.Argument<uint32_t>(0), appel.Argument<TypeTableauProxies>(1), gestion);
  appel.Argument<IPtr<IInterface>>(2) = IPtr<IInterface>(gestion.get());
}

TFacadeServiceInvocable* CreerFacade(TProxyGeneriqueServiceInvocable& proxy) {
  return new TFacadeServiceGestionProxies(proxy);
}

}  // namespace

const TDeclarationServiceInvocable& DeclarationServiceGestionProxies() {
  static const TDeclarationServiceInvocable declaration{
      IServiceGestionProxies::IID,
      "IServiceGestionProxies",
      {{"RecupererProxies",
        TConventionAppel::Stdcall,
        nullptr,
        {{"ATypeDeClient", TypeInfo<uint32_t>(), 0},
         {"ATableauProxies", &TypeInfoTableauProxies, PF_Out},
         {"AGestion", &TypeInfoIGestionDonneesAnnexes, PF_Out}}}},
      &Appeler,
      &CreerFacade,
  };
  return declaration;
}

void ChargerProxiesDistants(TListeProxiesServicesInvocables& liste, const IPtr<IInvocateurService>& invocateur) {
  IPtr<TProxyAutoServiceInvocable> proxy(Creer<TProxyAutoServiceInvocable>(DeclarationServiceGestionProxies()));
  proxy->SetGUID(IServiceGestionProxies::IID);
  proxy->SetInvocateur(invocateur);
  const IPtr<IServiceGestionProxies> service = Interroger<IServiceGestionProxies>(proxy.get());
  TypeTableauProxies proxies;
  IPtr<IGestionDonneesAnnexes> gestion;
  service->RecupererProxies(invocateur->GetTypeDeClient(), proxies, gestion);
  for (const IPtr<IInterface>& recu : proxies) {
    const IPtr<IProxyServiceInvocable> p = Interroger<IProxyServiceInvocable>(recu);
    if (!p) continue;
    // The invoker does not travel with a proxy, so each one received gets it before it enters the
    // list.
    p->SetInvocateur(invocateur);
    liste.SetProxy(p->GetGUID(), p);
  }
  // Reached only when the call and the whole loop succeed; an earlier exception leaves the sending
  // manager unset here.
  invocateur->SetGestionDonneesAnnexesEnvoi(gestion);
}

void EnregistrerServiceGestionProxies() { DeclarerServiceInvocable(DeclarationServiceGestionProxies()); }
