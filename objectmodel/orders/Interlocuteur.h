#pragma once
// The common implementation of an interlocutor (IInterlocuteur.h): identifier, default
// behaviour, annex-data manager, an owned default proxy list (none at creation) and the proxy
// lists registered by network identifier (not owned). The network interlocutors of the
// communication layer derive from it.
//
// Only the lists registered here are reachable by the invocation orders this interlocutor
// receives: a remote client's interlocutor never reaches lists it was not given.

#include <memory>
#include <utility>
#include <vector>

#include "foundation/kernel/ObjetInterfacable.h"
#include "objectmodel/orders/IInterlocuteur.h"
#include "objectmodel/orders/ListeProxiesServicesInvocables.h"

KR_RESOURCESTRING(Interlocuteur_RS_ListeEnDouble_S, "Une liste de proxies est déjà recensée sous %s.");

class TInterlocuteur : public TObjetInterfacable, public virtual IInterlocuteur {
 public:
  explicit TInterlocuteur(int32_t identifiant, const TComportementCS* comportementParDefaut = nullptr);
  ~TInterlocuteur() override;
  KR_INTERFACES(TObjetInterfacable, IInterlocuteur)

  IPtr<IGestionDonneesAnnexes> GetGestionDonneesAnnexes() override { return FGestionDonneesAnnexes; }
  void SetGestionDonneesAnnexes(const IPtr<IGestionDonneesAnnexes>& gestion) override {
    FGestionDonneesAnnexes = gestion;
  }
  TListeProxiesServicesInvocables* ListeProxiesParDefaut() override { return FListeProxiesParDefaut.get(); }
  // Gives the interlocutor its default list (owned; the previous one is freed).
  void SetListeProxiesParDefaut(std::unique_ptr<TListeProxiesServicesInvocables> liste);
  int32_t GetIdentifiant() override { return FIdentifiant; }
  const TComportementCS* GetComportementParDefaut() override { return FComportementParDefaut; }
  void SetComportementParDefaut(const TComportementCS* comportement) override {
    FComportementParDefaut = comportement;
  }
  TListeProxiesServicesInvocables* ListeProxies(const TGUID& guid) override;
  void AjouterListeProxies(TListeProxiesServicesInvocables* liste) override;
  void RetirerListeProxies(TListeProxiesServicesInvocables* liste) override;

 private:
  IPtr<IGestionDonneesAnnexes> FGestionDonneesAnnexes;
  int32_t FIdentifiant;
  const TComportementCS* FComportementParDefaut;
  std::unique_ptr<TListeProxiesServicesInvocables> FListeProxiesParDefaut;
  std::vector<std::pair<TGUID, TListeProxiesServicesInvocables*>> FListesProxies;
};
