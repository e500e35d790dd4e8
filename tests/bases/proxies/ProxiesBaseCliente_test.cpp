// The proxy list of a client base over the loop-back interlocutor: the server names the list of
// the base, the client fetches its proxies for its client type, sends every call with the
// special authorisations of its kind of base and the annex data of its own base; the server runs
// each call in a transaction of its base.
#include "bases/proxies/ProxiesBaseCliente.h"

#include <gtest/gtest.h>

#include <memory>

#include "bases/proxies/GestionDonneesAnnexesBaseXi.h"
#include "objectmodel/meta/MetaInfo.h"
#include "objectmodel/orders/OrdreInvocationService.h"
#include "objectmodel/orders/ServiceGestionProxies.h"
#include "support/BaseUtilisateursFactice.h"
#include "support/ContexteBaseXiFactice.h"
#include "support/InterlocuteurBouclage.h"
#include "support/ProxiesFactices.h"

namespace {

// --- a service of the server's base ---

class IServiceBaseTest : public virtual IInterface {
 public:
  KR_INTERFACE("{0B7E5D33-91A4-4C2F-8E60-3F1A2B9C7D45}");
  // Creates a user of that name in the server's base; raises when the name is "leve".
  virtual void AjouterUtilisateur(const QString& nom) = 0;
};

class TFacadeServiceBaseTest final : public TFacadeService<IServiceBaseTest> {
 public:
  using TFacadeService::TFacadeService;
  void AjouterUtilisateur(const QString& nom) override {
    TAppelClient appel(Proxy(), 3);
    appel.LierEntree(1, nom);
    appel.Executer();
  }
};

void AppelerServiceBaseTest(void* service, int32_t, TAppelService& appel) {
  static_cast<IServiceBaseTest*>(service)->AjouterUtilisateur(appel.Argument<QString>(1));
}

const TDeclarationServiceInvocable& DeclarationServiceBaseTest() {
  static const TDeclarationServiceInvocable d{
      IServiceBaseTest::IID,
      "IServiceBaseTest",
      {{"AjouterUtilisateur", TConventionAppel::Safecall, nullptr, {{"ANom", TypeInfo<QString>(), PF_Const}}}},
      &AppelerServiceBaseTest,
      [](TProxyGeneriqueServiceInvocable& proxy) -> TFacadeServiceInvocable* { return new TFacadeServiceBaseTest(proxy); }};
  return d;
}

class TServiceBaseTest : public TObjetInterfacable, public virtual IServiceBaseTest {
 public:
  explicit TServiceBaseTest(TBaseXiUtilisateurs* base) : TObjetInterfacable(true), FBase(base) {}
  KR_INTERFACES(TObjetInterfacable, IServiceBaseTest)
  void AjouterUtilisateur(const QString& nom) override {
    CreerUtilisateurTest(*FBase, nom, nom.toUpper(), QStringLiteral("MDP"));
    if (nom == QLatin1String("leve")) throw Exception(QStringLiteral("refusé"));
  }

 private:
  TBaseXiUtilisateurs* FBase;
};

class TServiceProxiesBaseTest : public TObjetInterfacable, public virtual IServiceProxiesBase {
 public:
  explicit TServiceProxiesBaseTest(const TGUID& liste) : TObjetInterfacable(true), FListe(liste) {}
  KR_INTERFACES(TObjetInterfacable, IServiceProxiesBase)
  void IdentifiantListeProxies(TGUID& identifiant) override { identifiant = FListe; }

 private:
  TGUID FListe;
};

// The client's serialisation context, given as its interlocutor's annex-data manager.
class TContexteClient : public TContexteSerialisation, public virtual IGestionDonneesAnnexes {
 public:
  KR_INTERFACES(TContexteSerialisation, IGestionDonneesAnnexes)
  void EcrireDonneesAnnexes(QByteArray&) override {}
  void DebutAppel(const QByteArray&, IPtr<IInterface>&) override {}
  void FinAppel(IInterface*, bool) override {}
};

// The client's side of the loop-back, whose default list is fetched from the server's on demand.
class TInterlocuteurClient : public TInterlocuteurBouclage {
 public:
  explicit TInterlocuteurClient(IPtr<TContexteClient> contexte)
      : TInterlocuteurBouclage(11), FContexte(std::move(contexte)) {}
  TListeProxiesServicesInvocables* ListeProxiesParDefaut() override {
    if (!FDefaut) {
      FDefaut = std::make_unique<TListeProxiesServicesInvocables>();
      ChargerProxiesDistants(*FDefaut, CreerInvocateurServiceReseau(IPtr<IInterlocuteur>(this), TGUID{}, 0xFFFFFFFF));
    }
    return FDefaut.get();
  }
  IPtr<IGestionDonneesAnnexes> GetGestionDonneesAnnexes() override {
    return IPtr<IGestionDonneesAnnexes>(FContexte.get());
  }
  // Breaks the cycle through the default list's invoker.
  void Liberer() { FDefaut.reset(); }

 private:
  IPtr<TContexteClient> FContexte;
  std::unique_ptr<TListeProxiesServicesInvocables> FDefaut;
};

IPtr<IProxyServiceInvocable> ProxyServant(const TDeclarationServiceInvocable& declaration, IInterface* implementation,
                                          uint32_t typesClient) {
  IPtr<TProxyAutoServiceInvocable> proxy(Creer<TProxyAutoServiceInvocable>(declaration));
  proxy->SetImplementation(IPtr<IInterface>(implementation));
  proxy->SetTypesClient(typesClient);
  return IPtr<IProxyServiceInvocable>(proxy.get());
}

class ProxiesBaseCliente : public ::testing::Test {
 protected:
  void SetUp() override {
    DeclarerServiceInvocable(DeclarationServiceBaseTest());
    Contexte->DefinirObjet(NomContexteBaseXi, static_cast<IAccesBaseXi*>(ClientB.Acces.get()));
    auto* recepteur = dynamic_cast<TInterlocuteur*>(Client->Recepteur().get());
    ASSERT_TRUE(recepteur);
    // The server's default list: the proxy service and the base-proxies service.
    recepteur->SetListeProxiesParDefaut(std::make_unique<TListeProxiesServicesInvocables>());
    TListeProxiesServicesInvocables& defaut = *recepteur->ListeProxiesParDefaut();
    defaut.SetProxy(IServiceGestionProxies::IID,
                    ProxyServant(DeclarationServiceGestionProxies(),
                                 static_cast<IServiceGestionProxies*>(Creer<TServiceGestionProxiesTest>(defaut, nullptr)), 0));
    defaut.SetProxy(IServiceProxiesBase::IID,
                    ProxyServant(DeclarationServiceProxiesBase(),
                                 static_cast<IServiceProxiesBase*>(Creer<TServiceProxiesBaseTest>(ListeBase.IdentifiantReseau())),
                                 0xFFFFFFFF));
    // The list of the server's base: its service for client type 16, its calls in transactions.
    const IPtr<IGestionDonneesAnnexes> gestion(Creer<TGestionDonneesAnnexesBaseXi>(ServeurB.Base.get()));
    ListeBase.SetGestionDonneesAnnexes(gestion);
    ListeBase.SetProxy(IServiceGestionProxies::IID,
                       ProxyServant(DeclarationServiceGestionProxies(),
                                    static_cast<IServiceGestionProxies*>(Creer<TServiceGestionProxiesTest>(ListeBase, gestion)), 0));
    ListeBase.SetProxy(IServiceBaseTest::IID,
                       ProxyServant(DeclarationServiceBaseTest(),
                                    static_cast<IServiceBaseTest*>(Creer<TServiceBaseTest>(ServeurB.Base.get())), 16));
    recepteur->AjouterListeProxies(&ListeBase);
  }
  void TearDown() override {
    Client->Liberer();
    if (auto* recepteur = dynamic_cast<TInterlocuteur*>(Client->Recepteur().get())) recepteur->RetirerListeProxies(&ListeBase);
  }
  int UtilisateursServeur() const { return static_cast<int>(ServeurB.Base->XiUtilisateur->ListeNumeros().size()); }

  TBaseXiContexteFactice ServeurB;
  TBaseXiContexteFactice ClientB;
  IPtr<TContexteClient> Contexte{Creer<TContexteClient>()};
  IPtr<TInterlocuteurClient> Client{Creer<TInterlocuteurClient>(Contexte)};
  TListeProxiesServicesInvocables ListeBase;
};

TEST_F(ProxiesBaseCliente, ListeDeLaBaseUtilisateursCliente) {
  TProxiesServicesDistantsClientUTI liste(IPtr<IInterlocuteur>(Client.get()));
  EXPECT_NE(liste.IdentifiantReseau(), ListeBase.IdentifiantReseau());
  ASSERT_TRUE(liste.ProxyRecense(IServiceBaseTest::IID));
  EXPECT_FALSE(liste.ProxyRecense(IServiceGestionProxies::IID));
  const IPtr<IInvocateurService>& invocateur = liste.Invocateur();
  EXPECT_EQ(invocateur->GetTypeDeClient(), 16u);
  EXPECT_EQ(invocateur->GetOptions(), 2);
  EXPECT_EQ(liste.GetProxy(IServiceBaseTest::IID)->GetInvocateur().get(), invocateur.get());
  // The manager that came with the proxies is bound to the client's own base.
  auto* envoi = dynamic_cast<TGestionDonneesAnnexesBaseXi*>(invocateur->GetGestionDonneesAnnexesEnvoi().get());
  ASSERT_TRUE(envoi);
  EXPECT_EQ(envoi->Base(), ClientB.Base.get());

  // Every call with the special authorisations 2, in a transaction of the server's base.
  const IPtr<IServiceBaseTest> service = Interroger<IServiceBaseTest>(liste.GetService(IServiceBaseTest::IID));
  ASSERT_TRUE(service);
  service->AjouterUtilisateur(QStringLiteral("Alice"));
  EXPECT_EQ(Client->Autorisations.last(), 2);
  EXPECT_EQ(UtilisateursServeur(), 1);
  EXPECT_THROW(service->AjouterUtilisateur(QStringLiteral("leve")), Exception);
  EXPECT_EQ(UtilisateursServeur(), 1) << "a failed call is rolled back";
  // While the client's base is in simulation, the server's work is rolled back too.
  ClientB.BaseTrans->Simulation = true;
  service->AjouterUtilisateur(QStringLiteral("Bruno"));
  EXPECT_EQ(UtilisateursServeur(), 1);
  EXPECT_EQ(ServeurB.BaseTrans->Ouvertures.mid(ServeurB.BaseTrans->Ouvertures.size() - 3), QList<bool>({false, false, true}));
}

TEST_F(ProxiesBaseCliente, TypeDeClientEtAutorisationsDeLaBase) {
  struct TCas {
    uint32_t TypeDeClient, TypeDeBase;
    bool Service;
    int32_t Autorisations;
  };
  for (const TCas& c : {TCas{16, 1, true, 1}, TCas{16, 3, true, 0}, TCas{16, 0, true, 0}, TCas{1, 2, false, 2}}) {
    TProxiesBaseCliente liste(IPtr<IInterlocuteur>(Client.get()), c.TypeDeClient, c.TypeDeBase);
    EXPECT_EQ(liste.ProxyRecense(IServiceBaseTest::IID), c.Service) << c.TypeDeClient << "/" << c.TypeDeBase;
    EXPECT_EQ(liste.Invocateur()->GetOptions(), c.Autorisations) << c.TypeDeClient << "/" << c.TypeDeBase;
  }
}

// A base owns its list as a plain proxy list: freed that way, the list still lets go of its
// invoker, and with it of the interlocutor the invoker holds.
TEST_F(ProxiesBaseCliente, LaListeLibereeCommeListeDeProxiesRelacheSonInvocateur) {
  (void)Client->ListeProxiesParDefaut();
  const int32_t avant = Client->CompteurReferences();
  std::unique_ptr<TListeProxiesServicesInvocables> liste =
      std::make_unique<TProxiesServicesDistantsClientUTI>(IPtr<IInterlocuteur>(Client.get()));
  ASSERT_GT(Client->CompteurReferences(), avant);
  liste.reset();
  EXPECT_EQ(Client->CompteurReferences(), avant);
}

TEST_F(ProxiesBaseCliente, SansServiceDesProxiesDeBase) {
  auto* recepteur = dynamic_cast<TInterlocuteur*>(Client->Recepteur().get());
  recepteur->ListeProxiesParDefaut()->SetProxy(IServiceProxiesBase::IID, nullptr);
  try {
    TProxiesServicesDistantsClientUTI liste(IPtr<IInterlocuteur>(Client.get()));
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Service non recensé {988F0D37-21DE-4D17-BADE-3E2A30EE991B}"));
  }
  // An interlocutor with no default list at all.
  IPtr<TInterlocuteurBouclage> nu(Creer<TInterlocuteurBouclage>(12));
  EXPECT_THROW(TProxiesServicesDistantsClientUTI(IPtr<IInterlocuteur>(nu.get())), Exception);
}

}  // namespace

namespace {

// Readers re-create by name every class a server's proxy list or service description may name.
TEST(ProxiesBases, ClassesDeclareesPourLaLecture) {
  for (const char* nom :
       {"TProxyAutoServiceInvocable", "TSerialisateurParametreInterface", "TSerialisateurParametreObject",
        "TSerialisateurParametreRaw", "TSerialisateurParametreRecord", "TSerialisateurParametreString",
        "TSerialisateurParametreTableauDynamique", "TSerialisateurParametreTableauOuvert",
        "TSerialisateurParametreTableauTailleFixe", "TSerialisateurParametreWideString", "TGestionDonneesAnnexesBaseXi",
        "TSerialisateurArticle", "TSerialisateurNumeroArticle", "TSerialisateurNumeroEtGenreArticle",
        "TSerialisateurParametreCardinal"})
    EXPECT_TRUE(TSingletonMetaInfo::GetMetaInfoParNom(QString::fromLatin1(nom))) << nom;
  EXPECT_EQ(DeclarationServiceInvocable(IServiceProxiesBase::IID), &DeclarationServiceProxiesBase());
}

}  // namespace
