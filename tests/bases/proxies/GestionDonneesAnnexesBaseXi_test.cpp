// The annex-data manager of a base of tables: what it sends, how it opens and ends the
// transaction of an incoming call, and that a failing call leaves the base unchanged.
#include "bases/proxies/GestionDonneesAnnexesBaseXi.h"

#include <gtest/gtest.h>

#include <vector>

#include "objectmodel/meta/ErreurTranstypage.h"
#include "objectmodel/orders/ListeProxiesServicesInvocables.h"
#include "support/BaseUtilisateursFactice.h"
#include "support/ContexteBaseXiFactice.h"
#include "support/FluxBinaire.h"

namespace {

const TGUID ServiceTest = GuidDe("{6A4E1B20-3C59-4D8E-B7F1-0E2D9C8A5B34}");

// A serving proxy whose call creates a user named after the parameter bytes, then raises when
// they are "leve".
class TProxyCreationUtilisateur : public TProxyServiceInvocable {
 public:
  explicit TProxyCreationUtilisateur(TBaseXiUtilisateurs* base) : TProxyServiceInvocable(true), FBase(base) {}
  void Invoquer(int32_t, IInterface*, const QByteArray& parametres, QByteArray&) override {
    CreerUtilisateurTest(*FBase, QString::fromLatin1(parametres), QString::fromLatin1(parametres), QStringLiteral("MDP"));
    if (parametres == "leve") throw Exception(QStringLiteral("échec de l'appel"));
  }

 private:
  TBaseXiUtilisateurs* FBase;
};

class DonneesAnnexesBaseXi : public ::testing::Test {
 protected:
  void SetUp() override {
    Liste.SetGestionDonneesAnnexes(IPtr<IGestionDonneesAnnexes>(Gestion.get()));
    Liste.SetProxy(ServiceTest, IPtr<IProxyServiceInvocable>(Creer<TProxyCreationUtilisateur>(B.Base.get())));
  }
  int NombreUtilisateurs() const { return static_cast<int>(B.Base->XiUtilisateur->ListeNumeros().size()); }
  // Runs a call; the message of its exception, empty when none.
  QString Appeler(const QByteArray& parametres, const QByteArray& annexes) {
    QByteArray reponse;
    try {
      Liste.InvoquerViaProxy(ServiceTest, 3, nullptr, parametres, annexes, reponse);
    } catch (const Exception& e) {
      return e.Message();
    }
    return {};
  }

  TBaseXiContexteFactice B;
  IPtr<TGestionDonneesAnnexesBaseXi> Gestion{Creer<TGestionDonneesAnnexesBaseXi>(B.Base.get())};
  TListeProxiesServicesInvocables Liste;
};

TEST_F(DonneesAnnexesBaseXi, DonneesEnvoyeesSelonLaSimulation) {
  QByteArray donnees("reste");
  Gestion->EcrireDonneesAnnexes(donnees);
  EXPECT_TRUE(donnees.isEmpty());
  B.BaseTrans->Simulation = true;
  Gestion->EcrireDonneesAnnexes(donnees);
  EXPECT_EQ(donnees, QByteArray::fromHex("53494D554C4154494F4E"));
  EXPECT_EQ(donnees.size(), 10);
}

// Received annex data: which transaction is opened, or the refusal before anything is opened.
TEST_F(DonneesAnnexesBaseXi, DonneesRecuesEnTable) {
  const QString inconnu = QStringLiteral("Le serveur a reçu des données dans un format inconnu");
  struct TCas {
    QByteArray Annexes;
    QString Erreur;
    QList<bool> Ouvertures;
    int Utilisateurs;  // after a successful call
  };
  const QList<TCas> cas = {
      {QByteArray("SIMULATION"), {}, {true}, 0},
      {QByteArray(), {}, {false}, 1},
      {QByteArray("XYZ"), inconnu, {}, 0},
      {QByteArray("simulation"), inconnu, {}, 0},
      {QByteArray("SIMULATIO"), inconnu, {}, 0},
      {QByteArray("SIMULATION", 11), inconnu, {}, 0},
  };
  for (const TCas& c : cas) {
    B.Base->Vider();
    B.BaseTrans->Ouvertures.clear();
    EXPECT_EQ(Appeler("ok", c.Annexes), c.Erreur) << c.Annexes.toHex().toStdString();
    EXPECT_EQ(std::vector<bool>(B.BaseTrans->Ouvertures.begin(), B.BaseTrans->Ouvertures.end()),
              std::vector<bool>(c.Ouvertures.begin(), c.Ouvertures.end())) << c.Annexes.toHex().toStdString();
    EXPECT_EQ(NombreUtilisateurs(), c.Utilisateurs) << c.Annexes.toHex().toStdString();
  }
}

TEST_F(DonneesAnnexesBaseXi, UnAppelQuiEchoueLaisseLaBaseInchangee) {
  CreerUtilisateurTest(*B.Base, QStringLiteral("Avant"), QStringLiteral("AVANT"), QStringLiteral("MDP"));
  const uint32_t dernierIdent = B.Base->XiUtilisateur->DernierIdent();
  EXPECT_EQ(Appeler("leve", {}), QStringLiteral("échec de l'appel"));
  EXPECT_EQ(NombreUtilisateurs(), 1);
  EXPECT_EQ(B.Base->XiUtilisateur->DernierIdent(), dernierIdent);
  EXPECT_EQ(Appeler("leve", "SIMULATION"), QStringLiteral("échec de l'appel"));
  EXPECT_EQ(NombreUtilisateurs(), 1);
  // The same call succeeding is kept, outside simulation only.
  EXPECT_EQ(Appeler("ok", "SIMULATION"), QString());
  EXPECT_EQ(NombreUtilisateurs(), 1);
  EXPECT_EQ(Appeler("ok", {}), QString());
  EXPECT_EQ(NombreUtilisateurs(), 2);
  EXPECT_EQ(B.BaseTrans->Ouvertures, QList<bool>({false, true, true, false}));
}

// Written as its class name alone; read back, it binds to the context's base.
TEST_F(DonneesAnnexesBaseXi, LuDepuisLeContexte) {
  const QByteArray octets = EcrireBinaire(
      [&](IFormatter* f) { f->EcrireObjet(static_cast<IGestionDonneesAnnexes*>(Gestion.get()), TFSComplet::Classe()); });
  EXPECT_EQ(octets.toHex(' ').toStdString(),
            (QByteArray::fromHex("1C000000") + "TGESTIONDONNEESANNEXESBASEXI").toHex(' ').toStdString());
  auto lire = [&](IContexteSerialisation* contexte) {
    IPtr<IInterface> lu;
    LireBinaire(octets, [&](IFormatter* f) {
      f->SetContexte(IPtr<IContexteSerialisation>(contexte));
      f->LireObjet(TFSComplet::Classe(), lu);
    });
    return lu;
  };
  const IPtr<IInterface> lu = lire(B.Contexte.get());
  auto* gestion = dynamic_cast<TGestionDonneesAnnexesBaseXi*>(Interroger<IGestionDonneesAnnexes>(lu).get());
  ASSERT_TRUE(gestion);
  EXPECT_EQ(gestion->Base(), B.Base.get());

  // "BaseXi" naming something else; no "BaseXi" at all.
  IPtr<TContexteSerialisation> autre(Creer<TContexteSerialisation>());
  autre->DefinirObjet(QStringLiteral("BaseXi"), static_cast<INetXi*>(B.NetUtilisateurs.get()));
  EXPECT_THROW(lire(autre.get()), EInvalidCast);
  autre->DefinirObjet(QStringLiteral("BaseXi"), nullptr);
  EXPECT_THROW(lire(autre.get()), EReadError);
}

}  // namespace
