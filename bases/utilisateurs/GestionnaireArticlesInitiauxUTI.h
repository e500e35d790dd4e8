#pragma once
// The common base of the user base's initial-articles managers: operation 4
// (CreerArticlesInitiaux) looks the articles up and, unless reloading, has the missing ones
// created by the data server through the base's remote services.
//
// Ownership: reference counted (free-on-zero); the base it serves is not owned.

#include <QString>
#include <cstdint>

#include "bases/utilisateurs/BaseXiUtilisateurs.h"
#include "bases/utilisateurs/NetBaseUtilisateurs.h"
#include "foundation/kernel/ResourceStrings.h"
#include "objectmodel/tables/ArticlesInitiaux.h"

KR_RESOURCESTRING(GestionBaseUtilisateurs_RS_Superviseur, "Superviseur");
KR_RESOURCESTRING(GestionBaseUtilisateurs_RS_Invite, "Invité");
KR_RESOURCESTRING(GestionBaseUtilisateurs_RS_Administration, "Administration");

class TGestionnaireArticlesInitiauxUTI : public TGestionnaireArticlesInitiaux {
 public:
  // `baseXi` and `netBase` must outlive the manager (they are the base it serves).
  TGestionnaireArticlesInitiauxUTI(TBaseXiUtilisateurs* baseXi, TNetBaseUtilisateurs* netBase)
      : FBaseXi(baseXi), FNetBase(netBase) {}
  // The profile of that name; when absent and not reloading, the profile service's answer.
  uint32_t ChercherOuCreerProfil(bool rechargement, const QString& nom, const QString& port);

 protected:
  // The base's remote service of that interface; null when none (the base has no service
  // list, or the service is not offered).
  template <class I>
  IPtr<I> ServiceDistant() {
    TListeProxiesServicesInvocables* liste = FNetBase ? FNetBase->ListeProxiesServices() : nullptr;
    if (!liste || !liste->ProxyRecense(I::IID)) return {};
    return Interroger<I>(liste->GetService(I::IID));
  }
  // The number the service answers through `appel` (service, out number); 0 without the
  // service or when the call fails.
  template <class I, class F>
  uint32_t CreerADistance(F&& appel) {
    uint32_t numero = 0;
    if (const IPtr<I> service = ServiceDistant<I>()) {
      try {
        appel(*service, numero);
      } catch (const std::exception&) {
        numero = 0;
      }
    }
    return numero;
  }
  TBaseXiUtilisateurs* FBaseXi;
  TNetBaseUtilisateurs* FNetBase;
};
