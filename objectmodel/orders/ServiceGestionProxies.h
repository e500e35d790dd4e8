#pragma once
// The service through which a client fetches the proxies of a server's services
// (IServiceGestionProxies), its declaration, and ChargerProxiesDistants, which fills a
// calling-side proxy list with them.
//
// The proxies arrive as serialised objects and are re-created by their class's name (the
// server's generic proxies, descriptions included, checked as ProxyGeneriqueServiceInvocable.h
// says); the annex-data manager likewise.

#include "objectmodel/orders/ListeProxiesServicesInvocables.h"
#include "objectmodel/orders/ProxyGeneriqueServiceInvocable.h"

class IServiceGestionProxies : public virtual IInterface {
 public:
  KR_INTERFACE("{0EC02013-FAA4-4916-BCD2-556B43D6F34E}");
  // The proxies handed to clients of type `typeDeClient` and the manager of the annex data the
  // client must send with its calls.
  virtual void RecupererProxies(uint32_t typeDeClient, TypeTableauProxies& proxies,
                                IPtr<IGestionDonneesAnnexes>& gestion) = 0;
};

// Interface values of calls are held as IPtr<IInterface>; these descriptors name the interface
// each one must answer.
inline constexpr TTypeInfo TypeInfoIProxyServiceInvocable = [] {
  TTypeInfo t = TypeInfoDeBase<IPtr<IInterface>>(TTypeKind::tkInterface, "IProxyServiceInvocable");
  t.Guid = IProxyServiceInvocable::IID;
  return t;
}();
inline constexpr TTypeInfo TypeInfoIGestionDonneesAnnexes = [] {
  TTypeInfo t = TypeInfoDeBase<IPtr<IInterface>>(TTypeKind::tkInterface, "IGestionDonneesAnnexes");
  t.Guid = IGestionDonneesAnnexes::IID;
  return t;
}();
inline constexpr TTypeInfo TypeInfoTableauProxies =
    TypeInfoTableau<TypeTableauProxies>("TypeTableauProxies", &TypeInfoIProxyServiceInvocable);

// RecupererProxies (stdcall): ATypeDeClient (Cardinal), out ATableauProxies, out AGestion.
[[nodiscard]] const TDeclarationServiceInvocable& DeclarationServiceGestionProxies();

// Fills `liste` (calling side) with the proxies of the peer `invocateur` reaches: asks them with
// the invoker's client type, gives each the invoker and registers it under its GUID, then makes
// the manager received the invoker's sending annex-data manager. Errors (of the call, or a proxy
// refused while it was read) propagate, and nothing is registered.
void ChargerProxiesDistants(TListeProxiesServicesInvocables& liste, const IPtr<IInvocateurService>& invocateur);

// Declares the service (DeclarerServiceInvocable).
void EnregistrerServiceGestionProxies();
