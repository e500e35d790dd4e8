#include "bases/utilisateurs/InstanciateurBaseUTI.h"

#include "bases/proxies/ProxiesBaseCliente.h"
#include "bases/utilisateurs/OrdresBaseUtilisateurs.h"
#include "foundation/application/ApplicationCorvane.h"
#include "objectmodel/orders/IGestionnaireInterlocuteurs.h"

namespace {

// The events manager of the registered application; null without one.
TMulticastEventsManager* EvenementsApplication() {
  return TApplicationCorvane::InstanceEnregistree() ? &TApplicationCorvane::InstanceApplication().GestionnaireEvenements()
                                                    : nullptr;
}

IPtr<IInterlocuteur> InterlocuteurBaseUtilisateurs() {
  IPtr<IInterlocuteur> interlocuteur;
  if (const IPtr<IGestionnaireInterlocuteurs> gestionnaire = GetGestionnaireInterlocuteurs())
    gestionnaire->ChercherInterlocuteur(IdentInterlocuteurBaseUtilisateurs, interlocuteur);
  return interlocuteur;
}

}  // namespace

void TInstanciateurBaseUTI::ListeFormatters(IPtr<IListeNetFormatterClass>& liste) {
  liste = IPtr<IListeNetFormatterClass>(::Creer<TListeNetFormatterClassBaseUtilisateurs>());
}

void TInstanciateurBaseUTI::InstancierBase(bool temporaire, std::unique_ptr<TBaseXiUtilisateurs>& baseXi,
                                           TNetBaseUtilisateurs*& netBase) {
  baseXi = TBaseXi::Creer<TBaseXiUtilisateurs>(temporaire, FGenreBase);
  netBase = ::Creer<TNetBaseUtilisateurs>(temporaire, baseXi.get());
  // The live base tells the application when its tables are read and closed, and this
  // instantiator when it is loaded, read and closed. A temporary base serves one merge and is
  // freed without being closed: it is neither announced nor published.
  if (!temporaire) {
    netBase->SetEvenementsApplication(EvenementsApplication());
    netBase->SetPersonnalisation(IPtr<IPersonnalisationNetBase>(this));
  }
  try {
    PreparerBase(temporaire, *baseXi, *netBase);
    netBase->CreerNetTables();
  } catch (...) {
    netBase->Free();
    netBase = nullptr;
    baseXi.reset();
    throw;
  }
}

IInterlocuteur* TInstanciateurBaseUTIClient::GetInterlocuteurServices() {
  FInterlocuteur = InterlocuteurBaseUtilisateurs();
  return FInterlocuteur.get();
}

void TInstanciateurBaseUTIClient::PreparerBase(bool temporaire, TBaseXiUtilisateurs& baseXi,
                                               TNetBaseUtilisateurs& netBase) {
  TInstanciateurBaseUTI::PreparerBase(temporaire, baseXi, netBase);
  if (temporaire) return;
  netBase.SetFabriqueProxies([]() -> std::unique_ptr<TListeProxiesServicesInvocables> {
    const IPtr<IInterlocuteur> interlocuteur = InterlocuteurBaseUtilisateurs();
    if (!interlocuteur) return nullptr;
    return std::make_unique<TProxiesServicesDistantsClientUTI>(interlocuteur);
  });
}
