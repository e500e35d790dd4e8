/*
 * Builds the client's list of remote service proxies and describes the service that starts the
 * process. The constructor obtains IServiceProxiesBase from the interlocutor's default list, asks
 * it which server list to use, then loads that list through an invoker aimed at it. The
 * declaration ties both directions together: the facade turns a method call into an invocation,
 * and Appeler turns an invocation back into a method call.
 */
#include "bases/proxies/ProxiesBaseCliente.h"

#include "bases/proxies/GestionDonneesAnnexesBaseXi.h"
#include "bases/proxies/SerialisateursArticles.h"
#include "foundation/text/KrFormat.h"
#include "objectmodel/orders/IInterlocuteur.h"
#include "objectmodel/orders/OrdreInvocationService.h"
#include "objectmodel/orders/ServiceGestionProxies.h"

namespace {

class TFacadeServiceProxiesBase final : public TFacadeService<IServiceProxiesBase> {
 public:
  using TFacadeService::TFacadeService;
  void IdentifiantListeProxies(TGUID& identifiant) override {
    // Index 3 must stay equal to the one Appeler accepts. The argument is bound before Executer,
    // so that the out value has somewhere to land.
    TAppelClient appel(Proxy(), 3);
    appel.Lier(0, identifiant);
    appel.Executer();
  }
};

void Appeler(void* service, int32_t indice, TAppelService& appel) {
  if (indice != 3) throw Exception(Format(LoadResString(ProxyGenerique_RS_IndiceMethodeInvalide_D), {indice}));
  // A cast from void* adjusts nothing: the pointer must have been an IServiceProxiesBase* when it
  // lost its type.
  static_cast<IServiceProxiesBase*>(service)->IdentifiantListeProxies(appel.Argument<TGUID>(0));
}

TFacadeServiceInvocable* CreerFacade(TProxyGeneriqueServiceInvocable& proxy) {
  return new TFacadeServiceProxiesBase(proxy);
}

// The special authorisations of a kind of base.
int32_t AutorisationsDeBase(uint32_t typeDeBase) { return typeDeBase == 1 || typeDeBase == 2 ? int32_t(typeDeBase) : 0; }

}  // namespace

const TDeclarationServiceInvocable& DeclarationServiceProxiesBase() {
  // Built at the first call and kept for the program's life, so the returned reference stays
  // valid. The single out parameter is the argument 0 that Appeler and the facade use.
  static const TDeclarationServiceInvocable declaration{
      IServiceProxiesBase::IID,
      "IServiceProxiesBase",
      {{"IdentifiantListeProxies", TConventionAppel::Stdcall, nullptr, {{"AIdentifiant", TypeInfo<TGUID>(), PF_Out}}}},
      &Appeler,
      &CreerFacade,
  };
  return declaration;
}

TProxiesBaseCliente::TProxiesBaseCliente(const IPtr<IInterlocuteur>& interlocuteur, uint32_t typeDeClient,
                                         uint32_t typeDeBase) {
  // No interlocutor and an interlocutor without default list end in the same error.
  TListeProxiesServicesInvocables* defaut = interlocuteur ? interlocuteur->ListeProxiesParDefaut() : nullptr;
  if (!defaut)
    throw Exception(Format(LoadResString(ListeProxies_RS_ServiceNonRecense_S), {IServiceProxiesBase::IID.EnChaine()}));
  const IPtr<IServiceProxiesBase> service = Interroger<IServiceProxiesBase>(defaut->GetService(IServiceProxiesBase::IID));
  if (!service)
    throw EInvalidOperation(
        Format(LoadResString(ProxyGenerique_RS_ImplementationSansService_S), {IServiceProxiesBase::IID.EnChaine()}));
  TGUID listeServeur{};
  service->IdentifiantListeProxies(listeServeur);
  // The invoker needs the identifier just received, and the loading below needs the invoker. The
  // authorisations are set last, once the proxies are loaded.
  FInvocateur = CreerInvocateurServiceReseau(interlocuteur, listeServeur, typeDeClient);
  ChargerProxiesDistants(*this, FInvocateur);
  FInvocateur->SetOptions(AutorisationsDeBase(typeDeBase));
}

// Has to run before a TProxiesBaseCliente is built, since the lists it loads may name these
// classes.
void EnregistrerProxiesBases() {
  TProxyAutoServiceInvocable::DeclarerMetaInfoClasse();
  TSerialisateurParametreInterface::DeclarerMetaInfoClasse();
  TSerialisateurParametreObject::DeclarerMetaInfoClasse();
  TSerialisateurParametreRaw::DeclarerMetaInfoClasse();
  TSerialisateurParametreRecord::DeclarerMetaInfoClasse();
  TSerialisateurParametreString::DeclarerMetaInfoClasse();
  TSerialisateurParametreTableauDynamique::DeclarerMetaInfoClasse();
  TSerialisateurParametreTableauOuvert::DeclarerMetaInfoClasse();
  TSerialisateurParametreTableauTailleFixe::DeclarerMetaInfoClasse();
  TSerialisateurParametreWideString::DeclarerMetaInfoClasse();
  TGestionDonneesAnnexesBaseXi::DeclarerMetaInfoClasse();
  TSerialisateurArticle::DeclarerMetaInfoClasse();
  TSerialisateurNumeroArticle::DeclarerMetaInfoClasse();
  TSerialisateurNumeroEtGenreArticle::DeclarerMetaInfoClasse();
  TSerialisateurParametreCardinal::DeclarerMetaInfoClasse();
  DeclarerServiceInvocable(DeclarationServiceProxiesBase());
}
