/*
 * Registers small test services in the program-wide lists, runs them by kind and priority, and
 * compares a journal of what ran with what was expected. Errors and activation changes come back
 * through module-level events, which the fixture turns into short texts such as "A:échec A" or
 * "A+". The lists and the events outlive a test, so each one has to remove its services and
 * listeners. Other tests cover changes to the lists during a turn, and who frees a service and its
 * storage.
 */
#include "foundation/services/ServicesApplication.h"

#include <gtest/gtest.h>

#include <functional>
#include "foundation/kernel/KrExceptions.h"
#include <vector>

namespace {

using S = TServicesApplication;

enum class TComportement { Normal, Erreur, Exception, Abandon, RappelleSoiMeme };

// Notes its name in the journal whenever it runs, then behaves as told. The journal is held by
// reference and must outlive the service.
class TServiceTest : public TServiceCorvane {
 public:
  TServiceTest(const QString& nom, TComportement comportement, QStringList& journal)
      : TServiceCorvane(nom), FComportement(comportement), FJournal(journal) {}
  // Optional work done in the middle of a run; one test uses it to change the list while it is
  // being gone through.
  std::function<void()> PendantTravail;

 protected:
  IPtr<IErreur> ExecuterService() override {
    // Written before the behaviour is chosen, so a service that fails or throws still appears in
    // the journal.
    FJournal.append(GetNom());
    if (PendantTravail) PendantTravail();
    switch (FComportement) {
      case TComportement::Normal:
        return {};
      case TComportement::Erreur:
        return GetFabriqueResultats()->CreerErreur(QStringLiteral("échec ") + GetNom());
      case TComportement::Exception:
        throw EInvalidOperation(QStringLiteral("exception ") + GetNom());
      case TComportement::Abandon:
        // Expected to end the service's run silently: the scenario with this behaviour lists no
        // error for it.
        throw EAbort();
      case TComportement::RappelleSoiMeme:
        // Calls itself while already running. The inner call must return a null error without
        // running the service again, so the journal gets "A,A:nul" and doesn't recurse.
        FJournal.append(GetNom() + (Invoquer() ? QStringLiteral(":erreur") : QStringLiteral(":nul")));
        return {};
    }
    return {};
  }

 private:
  TComportement FComportement;
  QStringList& FJournal;
};

class TServiceInterfacesTest : public TServiceInterfaces {
 public:
  using TServiceInterfaces::TServiceInterfaces;

 protected:
  IPtr<IErreur> ExecuterService() override { return {}; }
};

// Creates services, listens to the module-level events, and removes and frees everything at
// the end, so that the program-wide lists are empty again for the next test.
class ServicesApplication : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(EvenementsServices(), nullptr);
    // The listener is registered under this fixture's address, the identity that TearDown uses to
    // take it off again.
    EvenementsServices()->Event<TErreurServiceEvent>().Add(TErreurServiceEvent::TEvent::Fonction(
        this, [this](const IPtr<IServiceCorvane>& s, const IPtr<IErreur>& e) {
          Erreurs.append(s->GetNom() + ":" + e->GetTexte());
        }));
    EvenementsServices()->Event<TActivationServiceEvent>().Add(
        TActivationServiceEvent::TEvent::Fonction(this, [this](const IPtr<IServiceCorvane>& s) {
          Activations.append(s->GetNom() + (s->GetServiceActif() ? "+" : "-"));
        }));
  }
  void TearDown() override {
    // Each service leaves the list before it is freed, since a service that is still registered
    // isn't destroyed by Free. Enlever simply answers false for one that was never added.
    for (TServiceTest* s : Services) {
      S::Enlever(s);
      s->Free();
    }
    EvenementsServices()->Event<TErreurServiceEvent>().Remove(TIdentiteMethode{this, {}});
    EvenementsServices()->Event<TActivationServiceEvent>().Remove(TIdentiteMethode{this, {}});
  }
  // Creates the service and keeps it for TearDown, but doesn't register it; the test decides
  // whether and how to call S::Ajouter.
  TServiceTest* Service(const QString& nom, TComportement c = TComportement::Normal) {
    Services.push_back(Creer<TServiceTest>(nom, c, Journal));
    return Services.back();
  }
  TServiceTest* Nomme(const QString& nom) {
    for (TServiceTest* s : Services)
      if (s->GetNom() == nom) return s;
    return nullptr;
  }

  std::vector<TServiceTest*> Services;
  QStringList Journal, Erreurs, Activations;
};

struct TDefinition {
  QString Nom;
  S::TypeGenreService Genre;
  S::TypePriorite Priorite;
  bool Actif = true;
  bool UneFois = false;
  TComportement Comportement = TComportement::Normal;
};
// One call of S::Invoquer for a kind, after switching the named services on again.
struct TTour {
  S::TypeGenreService Genre;
  QStringList AActiverAvant;
};
struct TScenario {
  const char* Nom;
  std::vector<TDefinition> Services;
  std::vector<TDefinition> Reinscriptions;  // registered again: each Ajouter answers false
  std::vector<TTour> Tours;
  QString JournalAttendu;  // the services run, "," within a turn, "|" between turns
  QStringList ErreursAttendues;
};

TEST_F(ServicesApplication, Scenarios) {
  // In the first scenario B and D share priority PS_1 and run in the order added, then C at PS_2
  // and A at PS_3; F is inactive and E waits for the idle turn, which gives "B,D,C,A|E". A service
  // to be run once goes inactive after its run, so A is missing from the second turn and returns
  // when it is activated again. Registering again moves a service to the end of its new place: A
  // runs after C.
  const TScenario scenarios[] = {
      {"priorités et genres",
       {{"A", S::S_Defaut, S::PS_3},
        {"B", S::S_Defaut, S::PS_1},
        {"C", S::S_Defaut, S::PS_2},
        {"D", S::S_Defaut, S::PS_1},
        {"E", S::S_OnIdle, S::PS_1},
        {"F", S::S_Defaut, S::PS_1, false}},
       {},
       {{S::S_Defaut, {}}, {S::S_OnIdle, {}}},
       "B,D,C,A|E",
       {}},
      {"invoquer une seule fois",
       {{"A", S::S_Defaut, S::PS_1, true, true}, {"B", S::S_Defaut, S::PS_2}},
       {},
       {{S::S_Defaut, {}}, {S::S_Defaut, {}}, {S::S_Defaut, {"A"}}},
       "A,B|B|A,B",
       {}},
      {"un service qui s'invoque lui-même",
       {{"A", S::S_Defaut, S::PS_1, true, false, TComportement::RappelleSoiMeme}},
       {},
       {{S::S_Defaut, {}}, {S::S_Defaut, {}}},
       "A,A:nul|A,A:nul",
       {}},
      {"réinscrire déplace le service",
       {{"A", S::S_Defaut, S::PS_1}, {"B", S::S_Defaut, S::PS_2}, {"C", S::S_OnIdle, S::PS_2}},
       {{"A", S::S_OnIdle, S::PS_3}, {"B", S::S_Defaut, S::PS_1}},
       {{S::S_Defaut, {}}, {S::S_OnIdle, {}}},
       "B|C,A",
       {}},
      {"une erreur n'arrête pas les autres",
       {{"A", S::S_Defaut, S::PS_1, true, false, TComportement::Erreur},
        {"B", S::S_Defaut, S::PS_1, true, false, TComportement::Exception},
        {"C", S::S_Defaut, S::PS_2, true, false, TComportement::Abandon},
        {"D", S::S_Defaut, S::PS_3}},
       {},
       {{S::S_Defaut, {}}},
       "A,B,C,D",
       {"A:échec A", "B:exception B"}},
  };
  for (const TScenario& sc : scenarios) {
    SCOPED_TRACE(sc.Nom);
    for (const TDefinition& d : sc.Services) {
      TServiceTest* s = Service(d.Nom, d.Comportement);
      s->SetInvoquerUneSeuleFois(d.UneFois);
      EXPECT_TRUE(S::Ajouter(s, d.Genre, d.Actif, d.Priorite));
      EXPECT_EQ(s->GetServiceActif(), d.Actif);
    }
    for (const TDefinition& d : sc.Reinscriptions)
      EXPECT_FALSE(S::Ajouter(Nomme(d.Nom), d.Genre, d.Actif, d.Priorite));
    QStringList tours;
    for (const TTour& t : sc.Tours) {
      for (const QString& n : t.AActiverAvant) Nomme(n)->SetServiceActif(true);
      // Each turn is recorded by itself, then joined to the others with "|".
      Journal.clear();
      S::Invoquer(t.Genre);
      tours.append(Journal.join(u','));
    }
    EXPECT_EQ(tours.join(u'|'), sc.JournalAttendu);
    EXPECT_EQ(Erreurs, sc.ErreursAttendues);
    // The running mark must be cleared after an error or an exception too, or the service would
    // count as busy from then on.
    for (TServiceTest* s : Services) EXPECT_FALSE(s->EnCours());
    // Resets the fixture between scenarios. The freed pointers must leave Services before the next
    // round, and SetUp puts the listeners back, also after the last scenario, for the TearDown
    // that gtest calls itself.
    TearDown();
    Services.clear();
    Erreurs.clear();
    SetUp();
  }
}

TEST_F(ServicesApplication, ActivationEtArret) {
  TServiceTest* a = Service("A");
  TServiceTest* b = Service("B");
  a->SetServiceActif(false);  // already inactive: no event
  EXPECT_TRUE(Activations.isEmpty());
  EXPECT_TRUE(S::Ajouter(a, S::S_Defaut, true, S::PS_1));
  EXPECT_TRUE(S::Ajouter(b, S::S_OnIdle, false, S::PS_2));
  b->SetServiceActif(true);
  b->SetServiceActif(true);
  // A's event comes from being added as active, B's from the first of its two activations; the
  // second changes nothing and stays silent.
  EXPECT_EQ(Activations, QStringList({"A+", "B+"}));
  // Reaches both kinds of service and raises an event for each one it deactivates.
  S::Arreter();
  EXPECT_FALSE(a->GetServiceActif());
  EXPECT_FALSE(b->GetServiceActif());
  EXPECT_EQ(Activations, QStringList({"A+", "B+", "A-", "B-"}));
  S::Invoquer(S::S_Defaut);
  S::Invoquer(S::S_OnIdle);
  EXPECT_TRUE(Journal.isEmpty());
}

TEST_F(ServicesApplication, EnleverEtCasLimites) {
  TServiceTest* a = Service("A");
  // Never added, so there is nothing to remove; null is answered with false as well.
  EXPECT_FALSE(S::Enlever(a));
  EXPECT_FALSE(S::Enlever(nullptr));
  EXPECT_FALSE(S::Ajouter(nullptr, S::S_Defaut, true, S::PS_1));
  EXPECT_TRUE(S::Ajouter(a, S::S_Defaut, true, S::PS_1));
  EXPECT_TRUE(S::Enlever(a));
  EXPECT_FALSE(S::Enlever(a));
  S::Invoquer(S::S_Defaut);
  EXPECT_TRUE(Journal.isEmpty());
  EXPECT_TRUE(a->GetServiceActif());  // removing does not deactivate
}

TEST_F(ServicesApplication, UnServiceEnleveUnAutrePendantLeTour) {
  TServiceTest* a = Service("A");
  TServiceTest* b = Service("B");
  TServiceTest* c = Service("C");
  for (TServiceTest* s : {a, b, c}) S::Ajouter(s, S::S_Defaut, true, S::PS_1);
  // A removes the two services that are due after it. The turn under way has to notice this and
  // must not run them from an earlier copy of the list.
  a->PendantTravail = [&] {
    S::Enlever(b);
    S::Enlever(c);
  };
  S::Invoquer(S::S_Defaut);
  EXPECT_EQ(Journal, QStringList({"A"}));
}

TEST_F(ServicesApplication, DestructionDesactiveEtLibereLeStockage) {
  QStringList journal;
  struct TStockageTemoin : TStockageInterfaces {
    using TStockageInterfaces::TStockageInterfaces;
    // Must be set before the object is destroyed, because the destructor writes through it.
    bool* Libere = nullptr;
    ~TStockageTemoin() override { *Libere = true; }
  };
  bool stockageLibere = false, stockageEtrangerLibere = false;
  auto* etranger = new TStockageTemoin();
  etranger->Libere = &stockageEtrangerLibere;
  auto* possede = new TStockageTemoin();
  possede->Libere = &stockageLibere;
  auto* s1 = Creer<TServiceTest>("S1", TComportement::Normal, journal);
  auto* s2 = Creer<TServiceInterfacesTest>("S2", etranger);
  auto* s3 = Creer<TServiceInterfacesTest>("S3", possede);
  // Makes s3 the owner of its storage, whereas the storage given to s2 has no owner set. A service
  // frees its storage when it owns it.
  possede->DefinirProprietaire(s3);
  ASSERT_NE(s1->Stockage(), nullptr);
  EXPECT_EQ(s1->Stockage()->Proprietaire(), s1);

  S::Ajouter(s1, S::S_Defaut, true, S::PS_1);
  // The pointer stays usable on the next line because the list still holds the service; after
  // Enlever it must not be touched.
  s1->Free();  // still registered: freed when the list lets it go
  EXPECT_TRUE(s1->GetServiceActif());
  S::Enlever(s1);  // freed here, deactivated on the way
  EXPECT_EQ(Activations, QStringList({"S1+", "S1-"}));

  s2->SetServiceActif(true);
  s2->Free();
  s3->Free();
  EXPECT_FALSE(stockageEtrangerLibere);
  EXPECT_TRUE(stockageLibere);
  // s2 didn't free this storage, so the test has to.
  delete etranger;
}

TEST_F(ServicesApplication, ServiceInterfaces) {
  auto* s = Creer<TServiceInterfacesTest>("I");
  const IPtr<IServiceInterfaces> i(s);
  const IPtr<IErreur> x = GetFabriqueResultats()->CreerErreur("x");
  // The same object seen through another interface, possibly at another address. Adding and
  // removing must therefore compare the objects and not the pointers.
  const IPtr<IResultat> memeObjet = Interroger<IResultat>(x);
  EXPECT_TRUE(i->Ajouter(x.get()));
  EXPECT_FALSE(i->Ajouter(memeObjet.get()));  // the same object through another interface
  EXPECT_FALSE(i->Ajouter(nullptr));
  EXPECT_TRUE(i->Enlever(memeObjet.get()));
  EXPECT_FALSE(i->Enlever(x.get()));
  s->Free();
}

}  // namespace
