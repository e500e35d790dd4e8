// The interlocutor base: its proxy lists by network identifier and its default list.
#include "objectmodel/orders/Interlocuteur.h"

#include <gtest/gtest.h>

#include "objectmodel/orders/ComportementsCS.h"

namespace {

const TGUID GuidListe = GuidDe("{2B9A5C1E-7D4F-4E0A-9B61-0C7E5D3A8F12}");

TEST(Interlocuteur, ListesParIdentifiantReseau) {
  // The double cast of the class object to a behaviour is not needed here: the interlocutor is
  // given its identifier and the address of a class, and both come back unchanged.
  IPtr<TInterlocuteur> i(Creer<TInterlocuteur>(-3, &TComportementSynchrone::Classe()));
  EXPECT_EQ(i->GetIdentifiant(), -3);
  EXPECT_EQ(i->GetComportementParDefaut(), &TComportementSynchrone::Classe());
  // A new interlocutor has no default list.
  EXPECT_EQ(i->ListeProxies(TGUID{}), nullptr);
  try {
    (void)i->ListeProxies(GuidListe);
    FAIL() << "liste inconnue acceptée";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Liste proxies non recensée {2B9A5C1E-7D4F-4E0A-9B61-0C7E5D3A8F12}"));
  }

  // Both lists carry the same network identifier, so they compete for one place in the
  // interlocutor.
  TListeProxiesServicesInvocables liste(GuidListe), autre(GuidListe);
  i->RetirerListeProxies(&liste);  // never added: nothing changes
  i->AjouterListeProxies(nullptr);
  i->AjouterListeProxies(&liste);
  EXPECT_EQ(i->ListeProxies(GuidListe), &liste);
  // A second list with a known identifier is refused, and the first one keeps its place.
  EXPECT_THROW(i->AjouterListeProxies(&autre), EListError);
  EXPECT_EQ(i->ListeProxies(GuidListe), &liste);
  // After the removal the identifier is unknown again, so the lookup raises instead of giving
  // null.
  i->RetirerListeProxies(&liste);
  EXPECT_THROW((void)i->ListeProxies(GuidListe), Exception);

  auto parDefaut = std::make_unique<TListeProxiesServicesInvocables>();
  // The bare pointer is taken before the move, because parDefaut is null afterwards and the
  // interlocutor owns the list.
  TListeProxiesServicesInvocables* defaut = parDefaut.get();
  i->SetListeProxiesParDefaut(std::move(parDefaut));
  EXPECT_EQ(i->ListeProxies(TGUID{}), defaut);
  // Built without an identifier, the list still has one that is not null.
  EXPECT_FALSE(defaut->IdentifiantReseau().EstNul());
}

}  // namespace
