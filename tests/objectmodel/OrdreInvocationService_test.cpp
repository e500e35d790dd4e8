// The invocation order on the wire and the network invoker, carried through the loop-back
// interlocutor (request written, read on the receiving side, executed, answer read back).
#include "objectmodel/orders/OrdreInvocationService.h"

#include <gtest/gtest.h>

#include "support/FluxBinaire.h"

#include <QBuffer>
#include <functional>

#include "objectmodel/serialisation/BinaryFormatter.h"
#include "objectmodel/orders/Interlocuteur.h"
#include "support/InterlocuteurBouclage.h"
#include "support/ProxiesFactices.h"

namespace {

const TGUID Service = GuidDe("{7A0E9C3B-1D2F-4B5A-8C6D-9E0F1A2B3C4D}");
const TGUID ListeNommee = GuidDe("{7A0E9C3B-1D2F-4B5A-8C6D-9E0F1A2B3C4E}");

TEST(OrdreInvocationService, TableauxDOctets) {
  const struct {
    QByteArray octets;
    QByteArray attendus;
  } cas[] = {{{}, QByteArray::fromHex("00000000")}, {"abc", QByteArray::fromHex("03000000616263")}};
  for (const auto& c : cas) {
    const QByteArray ecrits = EcrireBinaire([&](IFormatter* f) { EcrireOctets(f, c.octets); });
    EXPECT_EQ(ecrits.toHex().toStdString(), c.attendus.toHex().toStdString());
    QByteArray relus = "reste";
    LireBinaire(ecrits, [&](IFormatter* f) { LireOctets(f, relus); });
    EXPECT_EQ(relus, c.octets);
  }
  for (const char* hostile : {"FFFFFFFF", "04000000616263", "00000001"}) {
    QByteArray relus;
    EXPECT_THROW(LireBinaire(QByteArray::fromHex(hostile), [&](IFormatter* f) { LireOctets(f, relus); }), EReadError)
        << hostile;
  }
}

// An invoker over the loop-back interlocutor; the receiving side serves ServiceA from its
// default list, whose annex-data manager is the spy.
class InvocationBouclage : public ::testing::Test {
 protected:
  void SetUp() override {
    Recepteur()->SetListeProxiesParDefaut(std::make_unique<TListeProxiesServicesInvocables>());
    Recepteur()->ListeProxiesParDefaut()->SetProxy(Service, IPtr<IProxyServiceInvocable>(Echo.get()));
    Recepteur()->ListeProxiesParDefaut()->SetGestionDonneesAnnexes(IPtr<IGestionDonneesAnnexes>(Espion.get()));
  }
  TInterlocuteur* Recepteur() { return dynamic_cast<TInterlocuteur*>(Bouclage->Recepteur().get()); }

  IPtr<TInterlocuteurBouclage> Bouclage{Creer<TInterlocuteurBouclage>(9)};
  IPtr<TProxyEcho> Echo{Creer<TProxyEcho>()};
  IPtr<TGestionAnnexesEspion> Espion{Creer<TGestionAnnexesEspion>()};
};

TEST_F(InvocationBouclage, OptionsAnnexesEtReponse) {
  const IPtr<IInvocateurService> invocateur =
      CreerInvocateurServiceReseau(IPtr<IInterlocuteur>(Bouclage.get()), TGUID{}, 2);
  EXPECT_EQ(invocateur->GetTypeDeClient(), 2u);
  invocateur->SetOptions(1);
  QByteArray reponse;
  invocateur->Invoquer(Service, 5, "xy", 4, reponse);
  EXPECT_EQ(reponse, "xy5");
  EXPECT_EQ(Bouclage->Autorisations, QList<int32_t>{5});
  // No sending manager: an empty annex array. With one: its bytes.
  invocateur->SetGestionDonneesAnnexesEnvoi(IPtr<IGestionDonneesAnnexes>(Espion.get()));
  invocateur->Invoquer(Service, 3, "z", 0, reponse);
  EXPECT_EQ(Espion->Journal, QStringList({"debut:", "fin:vrai", "debut:annexe", "fin:vrai"}));

  // The request on the wire: class name, answer flag, list, service, index, parameters, annexes.
  const QByteArray requete = Bouclage->Requetes.last();
  const QByteArray attendue = QByteArray::fromHex("17000000") + "TORDREINVOCATIONSERVICE" + QByteArray::fromHex("01") +
                              QByteArray(16, '\0') + QByteArray(reinterpret_cast<const char*>(Service.EnOctets().data()), 16) +
                              QByteArray::fromHex("03000000 01000000") + "z" + QByteArray::fromHex("06000000") + "annexe";
  EXPECT_EQ(requete.toHex(' ').toStdString(), attendue.toHex(' ').toStdString());
}

TEST_F(InvocationBouclage, ErreursRenduesALAppelant) {
  const IPtr<IInvocateurService> invocateur =
      CreerInvocateurServiceReseau(IPtr<IInterlocuteur>(Bouclage.get()), TGUID{}, 1);
  QByteArray reponse = "avant";
  // The call raises at the peer: FinAppel(False) there, the message here.
  try {
    invocateur->Invoquer(Service, 3, "leve", 0, reponse);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("échec de l'appel"));
  }
  EXPECT_EQ(Espion->Journal, QStringList({"debut:", "fin:faux"}));
  EXPECT_EQ(reponse, "avant");

  const QString inconnu = GuidDe("{00000000-0000-0000-0000-000000000001}").EnChaine();
  const struct {
    TGUID liste;
    TGUID service;
    QString message;
  } cas[] = {
      {TGUID{}, GuidDe("{00000000-0000-0000-0000-000000000001}"), QStringLiteral("Service non recensé ") + inconnu},
      {ListeNommee, Service, QStringLiteral("Liste proxies non recensée ") + ListeNommee.EnChaine()},
  };
  for (const auto& c : cas) {
    const IPtr<IInvocateurService> v = CreerInvocateurServiceReseau(IPtr<IInterlocuteur>(Bouclage.get()), c.liste, 1);
    try {
      v->Invoquer(c.service, 3, "z", 0, reponse);
      ADD_FAILURE() << c.message.toStdString();
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }

  // A receiving interlocutor without default list answers an error, never a null call.
  Recepteur()->SetListeProxiesParDefaut(nullptr);
  try {
    invocateur->Invoquer(Service, 3, "z", 0, reponse);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Liste proxies non recensée ") + TGUID{}.EnChaine());
  }

  // A sending that fails is an error, not an empty answer.
  IPtr<TInterlocuteurBouclage> sansSynchrone(Creer<TInterlocuteurBouclage>(10, nullptr, false, true));
  const IPtr<IInvocateurService> muet =
      CreerInvocateurServiceReseau(IPtr<IInterlocuteur>(sansSynchrone.get()), TGUID{}, 1);
  EXPECT_THROW(muet->Invoquer(Service, 3, "z", 0, reponse), Exception);
  EXPECT_TRUE(sansSynchrone->Requetes.isEmpty());
}

}  // namespace
