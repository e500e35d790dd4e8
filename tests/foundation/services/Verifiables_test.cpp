/*
 * Exercises a service that runs registered IVerifiable objects and gathers their problems into one
 * error, first on instances built by hand and then through the process-wide singleton. The fixture
 * subscribes to the verification error event, so a test can compare what Invoquer returns with
 * what was published. The singleton test works on global state, so it calls Finaliser both before
 * and after its checks.
 */
#include "foundation/services/Verifiables.h"

#include <gtest/gtest.h>

namespace {

// Reports the text given at construction as an error, or nothing when that text is empty, and
// counts its runs so a test can tell that it was really called.
class TVerifiable : public TObjetInterfacable, public virtual IVerifiable {
 public:
  explicit TVerifiable(QString probleme = {}) : TObjetInterfacable(true), FProbleme(std::move(probleme)) {}
  KR_INTERFACES(TObjetInterfacable, IVerifiable)
  IPtr<IResultat> Verifier(IInterface* contexte) override {
    ++Verifications;
    EXPECT_EQ(contexte, nullptr);
    if (FProbleme.isEmpty()) return {};
    return GetFabriqueResultats()->CreerErreur(FProbleme);
  }
  int Verifications = 0;

 private:
  QString FProbleme;
};

class Verifiables : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handler captures the fixture, so TearDown has to remove it under the same address;
    // otherwise a later publication would call into a destroyed fixture.
    EvenementsServices()->Event<TErreurVerificationEvent>().Add(TErreurVerificationEvent::TEvent::Fonction(
        this, [this](const IPtr<IErreur>& e) { Publiees.append(e); }));
  }
  void TearDown() override {
    EvenementsServices()->Event<TErreurVerificationEvent>().Remove(TIdentiteMethode{this, {}});
  }
  QList<IPtr<IErreur>> Publiees;
};

TEST_F(Verifiables, AccepteSeulementLesVerifiablesUneFois) {
  auto* service = Creer<TServiceVerifiables>(QStringLiteral("V"), new TStockageVerifiablesParThread());
  // The storage is built before the service it is passed to, so its owner can only be set
  // afterwards.
  service->Stockage()->DefinirProprietaire(service);
  const IPtr<IVerifiable> v(Creer<TVerifiable>());
  const IPtr<IErreur> pasVerifiable = GetFabriqueResultats()->CreerErreur("e");
  // An error is a valid interface object but not an IVerifiable, so it is refused just as null is.
  EXPECT_FALSE(service->Ajouter(pasVerifiable.get()));
  EXPECT_FALSE(service->Ajouter(nullptr));
  EXPECT_TRUE(service->Ajouter(v.get()));
  EXPECT_FALSE(service->Ajouter(v.get()));
  EXPECT_TRUE(Interroger<IServiceInterfaces>(IPtr<IServiceCorvane>(service))->Enlever(v.get()));
  EXPECT_FALSE(service->Enlever(v.get()));
  service->Free();
}

TEST_F(Verifiables, RassembleLesProblemesEnUneErreur) {
  auto* service = Creer<TServiceVerifiables>(QStringLiteral("V"), new TStockageVerifiablesParThread());
  service->Stockage()->DefinirProprietaire(service);
  // The concrete pointer is kept to read Verifications, which the interface pointer cannot reach;
  // gardeSain holds the reference.
  auto* sain = Creer<TVerifiable>();
  const IPtr<IVerifiable> gardeSain(sain);
  const IPtr<IVerifiable> p1(Creer<TVerifiable>("table corrompue")), p2(Creer<TVerifiable>("index absent"));
  // The sound object sits between the two failing ones, so the expected details show both that it
  // is skipped and that registration order is kept.
  for (IVerifiable* v : {p1.get(), gardeSain.get(), p2.get()}) service->Ajouter(v);

  const IPtr<IErreur> erreur = service->Invoquer();
  ASSERT_TRUE(erreur);
  EXPECT_EQ(erreur->GetTexte(), QStringLiteral("TServiceVerifiables.Verifier"));
  QStringList details;
  for (const auto& r : erreur->GetResultats()) details.append(r->GetTexte());
  EXPECT_EQ(details, QStringList({"table corrompue", "index absent"}));
  ASSERT_EQ(Publiees.size(), 1);
  EXPECT_TRUE(Publiees[0] == erreur);
  EXPECT_EQ(sain->Verifications, 1);

  // All well: no error, nothing published.
  service->Enlever(p1.get());
  service->Enlever(p2.get());
  EXPECT_FALSE(service->Invoquer());
  EXPECT_EQ(Publiees.size(), 1);
  EXPECT_EQ(sain->Verifications, 2);
  service->Free();
}

TEST_F(Verifiables, Singleton) {
  TSingletonVerifiables::Finaliser();  // a fresh service for this test
  EXPECT_FALSE(TSingletonVerifiables::GetService(false));
  EXPECT_FALSE(TSingletonVerifiables::GetServiceActif());
  TSingletonVerifiables::SetServiceActif(false);  // creates nothing
  EXPECT_FALSE(TSingletonVerifiables::GetService(false));
  EXPECT_FALSE(TSingletonVerifiables::Enlever(nullptr));

  EXPECT_EQ(TSingletonVerifiables::GetNom(), QStringLiteral("TSingletonVerifiables"));
  // GetService(false) does not create a service, yet it finds one here: by the time the name has
  // been read the service exists, still inactive.
  const IPtr<IServiceInterfaces> service = TSingletonVerifiables::GetService(false);
  ASSERT_TRUE(service);
  EXPECT_FALSE(service->GetServiceActif());
  // Registered with the application's services (S_Defaut, priority 1, inactive).
  EXPECT_FALSE(TServicesApplication::Ajouter(service.get(), TServicesApplication::S_Defaut, false,
                                             TServicesApplication::PS_1));

  const IPtr<IVerifiable> v(Creer<TVerifiable>("problème"));
  EXPECT_TRUE(TSingletonVerifiables::Ajouter(v.get()));
  TServicesApplication::Invoquer(TServicesApplication::S_Defaut);
  EXPECT_TRUE(Publiees.isEmpty());  // inactive
  TSingletonVerifiables::SetInvoquerUneSeuleFois(true);
  // With the single-run option set, the next invocation publishes the problem and switches the
  // service back to inactive.
  TSingletonVerifiables::SetServiceActif(true);
  TServicesApplication::Invoquer(TServicesApplication::S_Defaut);
  ASSERT_EQ(Publiees.size(), 1);
  EXPECT_FALSE(TSingletonVerifiables::GetServiceActif());  // ran once
  EXPECT_TRUE(TSingletonVerifiables::Enlever(v.get()));

  TSingletonVerifiables::Finaliser();
  EXPECT_FALSE(TSingletonVerifiables::GetService(false));
  // The local pointer still holds the old service after Finaliser, which is what allows asking for
  // its removal here.
  EXPECT_FALSE(TServicesApplication::Enlever(service.get()));  // no longer registered
}

}  // namespace
