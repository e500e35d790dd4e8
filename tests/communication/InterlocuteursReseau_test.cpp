/*
 * Checks how client and server interlocutors choose an endpoint, a connection and a synchronous or
 * asynchronous send when an order is executed through them. A fake endpoint records each send and
 * returns a prepared result, so no network is involved. Its public flags play the state of the
 * connection, and tests change them before or between calls. The server interlocutor also follows
 * connection events to learn its ident, and loads a default proxy list through a service call that
 * the fake endpoint can serve from a local list. Reference counts and subscription counts show
 * that nothing is kept after the last reference goes.
 */
#include "communication/endpoints/InterlocuteursReseau.h"

#include <gtest/gtest.h>

#include <memory>

#include "objectmodel/values/Erreur.h"
#include "objectmodel/orders/OrdreInvocationService.h"
#include "objectmodel/orders/OrdreReseau.h"
#include "objectmodel/orders/ProxyGeneriqueServiceInvocable.h"
#include "support/ProxiesFactices.h"

namespace {

// An endpoint that records what it is asked to send; a service call sent synchronously is
// answered by the list `Servie` when one is given.
class TCommuniquantFactice : public TObjetInterfacable, public virtual ICommuniquantReseau {
 public:
  TCommuniquantFactice() : TObjetInterfacable(true) {}
  KR_INTERFACES(TObjetInterfacable, ICommuniquantReseau)

  struct TEnvoi {
    // One recorded call. Synchrone tells which of the two send methods received it, and the other
    // fields are its arguments.
    bool Synchrone;
    uint8_t Mode;
    TypeInfosEchange Destinataire;
    int32_t Autorisations;
  };
  std::vector<TEnvoi> Envois;
  bool Udp = false, Tcp = true, Exclusif = false;
  IPtr<IResultat> Reponse;
  // Not owned: the list must outlive every synchronous send made through this endpoint.
  TListeProxiesServicesInvocables* Servie = nullptr;

  void EnvoyerOrdreReseauSynchrone(uint8_t aMode, const TypeInfosEchange& aDestinataire, TOrdreReseau* aOrdre,
                                   int32_t aAutorisations, IPtr<IResultat>& aResultat) override {
    Envois.push_back({true, aMode, aDestinataire, aAutorisations});
    // A service call is run on the list right here, filling the order's answer bytes before the
    // send returns, as a real synchronous exchange would. Other orders are merely recorded and get
    // Reponse.
    if (auto* appel = dynamic_cast<TOrdreInvocationService*>(aOrdre); appel && Servie)
      Servie->InvoquerViaProxy(appel->Service, appel->IndiceMethode, nullptr, appel->OctetsParametres,
                               appel->OctetsAnnexes, appel->OctetsReponse);
    aResultat = Reponse;
  }
  void EnvoyerOrdreReseauAsynchrone(uint8_t aMode, const TypeInfosEchange& aDestinataire, TOrdreReseau*,
                                    int32_t aAutorisations, IPtr<IResultat>& aResultat) override {
    Envois.push_back({false, aMode, aDestinataire, aAutorisations});
    // An asynchronous send has no result yet, so whatever the caller's variable held is cleared.
    aResultat = {};
  }
  bool EstUdpActif() override { return Udp; }
  bool EstTcpActif() override { return Tcp; }
  bool ModeExclusif() override { return Exclusif; }
};

struct TOrdreLibere {
  // Orders are released through Free(), so a unique_ptr with its default delete would not do.
  void operator()(TOrdreReseau* o) const { o->Free(); }
};

// Runs a fresh order through the interlocutor and frees it before returning. A null behaviour
// leaves the choice to the interlocutor's default, asynchronous for the unique client and
// synchronous for the server.
IPtr<IResultat> Executer(const IPtr<IInterlocuteur>& aInterlocuteur, const TComportementCS* aComportement,
                         int32_t aAutorisations = 0) {
  std::unique_ptr<TOrdreReseau, TOrdreLibere> ordre(Creer<TOrdreReseau>(aInterlocuteur.get()));
  return ordre->Executer(aComportement, aAutorisations);
}

}  // namespace

TEST(InterlocuteursReseau, SansConnexionTcpRienNePartQuelQueSoitLeMode) {
  const IPtr<TCommuniquantFactice> extremite(Creer<TCommuniquantFactice>());
  extremite->Tcp = false;
  extremite->Udp = true;
  for (const uint8_t mode : {ModeEnvoiUdp, ModeEnvoiTcp}) {
    const IPtr<IInterlocuteur> client = CreerInterlocuteurClientUnique(5, IPtr<ICommuniquantReseau>(extremite), mode, 9);
    for (const TComportementCS* comportement :
         {static_cast<const TComportementCS*>(&TComportementSynchrone::Classe()),
          static_cast<const TComportementCS*>(&TComportementAsynchrone::Classe())}) {
      const IPtr<IResultat> resultat = Executer(client, comportement);
      ASSERT_TRUE(Interroger<IErreur>(resultat)) << int(mode);
      EXPECT_EQ(resultat->GetTexte(), QStringLiteral("Tentative d'envoi sur connexion close"));
    }
    // EstActif looks at the transport of the interlocutor's own mode, so it is true in UDP mode
    // here, although the orders above were refused for lack of a TCP connection.
    EXPECT_EQ(Interroger<IInterlocuteurReseau>(client)->EstActif(), mode == ModeEnvoiUdp);
  }
  EXPECT_TRUE(extremite->Envois.empty());
  // No endpoint at all.
  const IPtr<IInterlocuteur> serveur = CreerInterlocuteurServeur(3, {}, 0, nullptr);
  // Without an endpoint the order gets the same error result instead of failing on a null pointer.
  EXPECT_EQ(Executer(serveur, nullptr)->GetTexte(), QStringLiteral("Tentative d'envoi sur connexion close"));
  EXPECT_FALSE(Interroger<IInterlocuteurReseau>(serveur)->EstActif());
  EXPECT_FALSE(Interroger<IInterlocuteurReseau>(serveur)->ModeExclusif());
}

TEST(InterlocuteursReseau, LeClientUniqueEnvoieASaConnexionEnAsynchroneParDefaut) {
  const IPtr<TCommuniquantFactice> extremite(Creer<TCommuniquantFactice>());
  extremite->Exclusif = true;
  // 5 is the interlocutor's ident and 9 the connection it sends to; the two must not be mixed up,
  // and the checks below look at each.
  const IPtr<IInterlocuteur> client =
      CreerInterlocuteurClientUnique(5, IPtr<ICommuniquantReseau>(extremite), ModeEnvoiTcp, 9);
  EXPECT_EQ(client->GetIdentifiant(), 5);
  EXPECT_EQ(client->GetComportementParDefaut(), &TComportementAsynchrone::Classe());
  EXPECT_TRUE(Interroger<IInterlocuteurReseau>(client)->ModeExclusif());
  EXPECT_EQ(Interroger<IInterlocuteurReseau>(client)->Communiquant().get(),
            static_cast<ICommuniquantReseau*>(extremite.get()));
  (void)Executer(client, nullptr, 0x40);
  (void)Executer(client, &TComportementSynchrone::Classe(), 0x41);
  ASSERT_EQ(extremite->Envois.size(), 2u);
  EXPECT_FALSE(extremite->Envois[0].Synchrone);
  EXPECT_TRUE(extremite->Envois[1].Synchrone);
  for (const auto& envoi : extremite->Envois) {
    EXPECT_EQ(envoi.Mode, ModeEnvoiTcp);
    EXPECT_EQ(int32_t{envoi.Destinataire.IdentConnexion}, 9);  // a packed field: compared by value
    EXPECT_EQ(envoi.Destinataire.Genre, GE_Unique);
  }
  // The caller's authorisations reach the endpoint unchanged, each with its own send.
  EXPECT_EQ(extremite->Envois[0].Autorisations, 0x40);
  EXPECT_EQ(extremite->Envois[1].Autorisations, 0x41);
}

TEST(InterlocuteursReseau, LInterlocuteurServeurSuitLaConnexionDeSesExtremites) {
  const IPtr<TCommuniquantFactice> inactive(Creer<TCommuniquantFactice>());
  inactive->Tcp = false;
  const IPtr<TCommuniquantFactice> active(Creer<TCommuniquantFactice>());
  const IPtr<TCommuniquantFactice> etrangere(Creer<TCommuniquantFactice>());
  active->Reponse = IPtr<IResultat>(Creer<TErreur>(QStringLiteral("vu")));
  TMulticastEventsManager evenements;
  auto& evenement = evenements.Event<TEvenementCommunicationClient>();
  {
    const IPtr<IInterlocuteur> serveur = CreerInterlocuteurServeur(
        8, {IPtr<ICommuniquantReseau>(inactive), IPtr<ICommuniquantReseau>(active)}, 0x10, &evenements);
    const IPtr<IInterlocuteurServeur> s = Interroger<IInterlocuteurServeur>(serveur);
    ASSERT_TRUE(s);
    EXPECT_EQ(serveur->GetComportementParDefaut(), &TComportementSynchrone::Classe());
    // The inactive endpoint comes first in the list, so this shows that the one with a TCP
    // connection is picked, not simply the first.
    EXPECT_EQ(s->Communiquant().get(), static_cast<ICommuniquantReseau*>(active.get()));
    EXPECT_EQ(evenement.Count(), 1);

    // Not told its ident yet: GE_Unique with 0, which the client side turns into its own.
    EXPECT_EQ(Executer(serveur, nullptr)->GetTexte(), QStringLiteral("vu"));
    ASSERT_EQ(active->Envois.size(), 1u);
    EXPECT_EQ(int32_t{active->Envois[0].Destinataire.IdentConnexion}, 0);
    EXPECT_TRUE(active->Envois[0].Synchrone);

    // The last argument is the new ident. It is taken because the sender is one of the
    // interlocutor's endpoints and the intermediary is 0; the three events that follow each break
    // one condition and must leave 12 in place.
    evenement(active.get(), ECC_CommunicationPrete, 0, 12);
    EXPECT_EQ(s->GetIdentConnexion(), 12);
    evenement(active.get(), ECC_CommunicationPrete, 4, 13);  // a connection behind the endpoint
    evenement(etrangere.get(), ECC_CommunicationPrete, 0, 14);  // not one of its endpoints
    evenement(active.get(), ECC_ChangementServeursPresents, 0, 15);
    EXPECT_EQ(s->GetIdentConnexion(), 12);
    (void)Executer(serveur, nullptr);
    EXPECT_EQ(int32_t{active->Envois.back().Destinataire.IdentConnexion}, 12);

    // Losing the connection puts the ident back to 0, the value used before any connection was
    // announced.
    evenement(active.get(), ECC_DeconnexionTCP, 12, 0);
    EXPECT_EQ(s->GetIdentConnexion(), 0);
  }
  EXPECT_EQ(evenement.Count(), 0);  // unsubscribed with the last reference
}

TEST(InterlocuteursReseau, LaListeDeProxiesNEstChargeeQuAvecUneExtremiteActiveEtSansErreur) {
  const IPtr<TCommuniquantFactice> extremite(Creer<TCommuniquantFactice>());
  extremite->Tcp = false;
  const IPtr<IInterlocuteur> serveur =
      CreerInterlocuteurServeur(8, {IPtr<ICommuniquantReseau>(extremite)}, 0x10, nullptr);
  // With no active endpoint the list isn't even asked for, hence no recorded send.
  EXPECT_EQ(serveur->ListeProxiesParDefaut(), nullptr);
  EXPECT_TRUE(extremite->Envois.empty());
  // The fetch fails (the endpoint answers an error): no list, and nothing raised.
  extremite->Tcp = true;
  extremite->Reponse = IPtr<IResultat>(Creer<TErreur>(QStringLiteral("indisponible")));
  // A failed load gives null to the caller, who must be ready for it.
  EXPECT_EQ(serveur->ListeProxiesParDefaut(), nullptr);
  ASSERT_EQ(extremite->Envois.size(), 1u);
  EXPECT_TRUE(extremite->Envois[0].Synchrone);
  // The invoker's options (the client type) go with the call.
  EXPECT_EQ(extremite->Envois[0].Autorisations & 0x10, 0x10);
}

// The interlocutor owns the default list it loaded, whose proxies hold the list's invoker: let
// go, it goes all the same (and lets go of its endpoint), and a proxy kept from that list then
// raises instead of reaching it.
TEST(InterlocuteursReseau, LInterlocuteurQuiAChargeSaListeDeProxiesPartAvecSaDerniereReference) {
  TListeProxiesServicesInvocables servie;
  IPtr<TProxyAutoServiceInvocable> proxy(Creer<TProxyAutoServiceInvocable>(DeclarationServiceGestionProxies()));
  // The served list holds a proxy for the very service that hands out proxies, so the interlocutor
  // can load its own list from it by an ordinary service call.
  proxy->SetImplementation(
      IPtr<IInterface>(static_cast<IServiceGestionProxies*>(Creer<TServiceGestionProxiesTest>(servie, nullptr))));
  proxy->SetTypesClient(0xFFFFFFFF);
  servie.SetProxy(IServiceGestionProxies::IID, IPtr<IProxyServiceInvocable>(proxy.get()));
  const IPtr<TCommuniquantFactice> extremite(Creer<TCommuniquantFactice>());
  extremite->Servie = &servie;
  // Baseline of the endpoint's reference count. Coming back to it after the block proves that the
  // interlocutor and its list have both let go.
  const int32_t avant = extremite->CompteurReferences();

  // Declared outside the block so that the proxy's service outlives the interlocutor it was
  // obtained from.
  IPtr<IServiceGestionProxies> garde;
  TypeTableauProxies proxies;
  IPtr<IGestionDonneesAnnexes> gestion;
  {
    const IPtr<IInterlocuteur> serveur =
        CreerInterlocuteurServeur(8, {IPtr<ICommuniquantReseau>(extremite)}, 0x10, nullptr);
    TListeProxiesServicesInvocables* liste = serveur->ListeProxiesParDefaut();
    ASSERT_NE(liste, nullptr);
    ASSERT_TRUE(liste->ProxyRecense(IServiceGestionProxies::IID));
    garde = Interroger<IServiceGestionProxies>(liste->GetService(IServiceGestionProxies::IID));
    ASSERT_TRUE(garde);
    // While the interlocutor lives, this call travels through the endpoint and is answered from
    // the served list, which holds a single proxy.
    garde->RecupererProxies(0xFFFFFFFF, proxies, gestion);
    EXPECT_EQ(proxies.size(), 1u);
    EXPECT_GT(extremite->CompteurReferences(), avant);
  }
  EXPECT_EQ(extremite->CompteurReferences(), avant);
  // Taken before the late call, so the last check can tell that the call raised without sending
  // anything.
  const auto envois = extremite->Envois.size();
  try {
    garde->RecupererProxies(0xFFFFFFFF, proxies, gestion);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("L'ordre d'invocation de service n'a pas d'interlocuteur."));
  }
  EXPECT_EQ(extremite->Envois.size(), envois);
}
