#pragma once
// The proxy list of a client base whose tables live on the data server: it fetches from the
// server the service proxies that serve this base and binds them to one service invoker
// (TProxiesBaseCliente), and its user-base form (TProxiesServicesDistantsClientUTI).
//
// The server names the list that serves a base through the base-proxies service
// (IServiceProxiesBase), taken from the interlocutor's default list.
//
// A plain object owned by its base. Main thread only.

#include "objectmodel/orders/ListeProxiesServicesInvocables.h"
#include "objectmodel/orders/ProxyGeneriqueServiceInvocable.h"

class IInterlocuteur;

// The data server's service that names the proxy list serving a client's base.
class IServiceProxiesBase : public virtual IInterface {
 public:
  KR_INTERFACE("{988F0D37-21DE-4D17-BADE-3E2A30EE991B}");
  // The network identifier of the server's proxy list for the caller's base.
  virtual void IdentifiantListeProxies(TGUID& identifiant) = 0;
};

// IdentifiantListeProxies (stdcall): out AIdentifiant (TGUID).
[[nodiscard]] const TDeclarationServiceInvocable& DeclarationServiceProxiesBase();

class TProxiesBaseCliente : public TListeProxiesServicesInvocables {
 public:
  // Under a fresh network identifier: asks the interlocutor's default list for the server's
  // list of this base, makes an invoker of client type `typeDeClient` aimed at it, fills the
  // list with the server's proxies (ChargerProxiesDistants) and gives the invoker the special
  // authorisations of `typeDeBase` (1 gives 1, 2 gives 2, any other 0). Errors propagate: the
  // list is not built.
  TProxiesBaseCliente(const IPtr<IInterlocuteur>& interlocuteur, uint32_t typeDeClient, uint32_t typeDeBase);

  [[nodiscard]] const IPtr<IInvocateurService>& Invocateur() const { return FInvocateur; }

 private:
  IPtr<IInvocateurService> FInvocateur;
};

// The proxies of the user base of a client: client type 16, special authorisations 2.
class TProxiesServicesDistantsClientUTI : public TProxiesBaseCliente {
 public:
  static constexpr uint32_t TypeDeClient = 16;
  static constexpr uint32_t TypeDeBase = 2;
  explicit TProxiesServicesDistantsClientUTI(const IPtr<IInterlocuteur>& interlocuteur)
      : TProxiesBaseCliente(interlocuteur, TypeDeClient, TypeDeBase) {}
};

// Declares, in this order, the classes that the server's proxy lists and service descriptions
// may name: TProxyAutoServiceInvocable, the nine parameter serialisers (Interface, Object, Raw,
// Record, String, dynamic, open and fixed arrays, WideString), TGestionDonneesAnnexesBaseXi,
// TSerialisateurArticle, TSerialisateurNumeroArticle, TSerialisateurNumeroEtGenreArticle and
// TSerialisateurParametreCardinal; then the base-proxies service.
void EnregistrerProxiesBases();
