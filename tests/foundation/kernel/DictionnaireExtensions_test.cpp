/*
 * Checks a static dictionary that maps GUIDs to counted interface references: adding, looking up,
 * removing, and reporting changes to an observer. Registrations outlive the test body that made
 * them, so the fixture removes the GUIDs used here after each test. Services increment an int of
 * the fixture when destroyed, which lets a test see whether the dictionary still holds one.
 */
#include "foundation/kernel/DictionnaireExtensions.h"

#include <gtest/gtest.h>

#include "foundation/kernel/KrExceptions.h"

namespace {

class IServiceA : public virtual IInterface {
 public:
  KR_INTERFACE("{7A000000-0000-4000-8000-00000000000A}");
  virtual int A() = 0;
};
class IServiceB : public virtual IInterface {
 public:
  KR_INTERFACE("{7B000000-0000-4000-8000-00000000000B}");
  virtual int B() = 0;
};
constexpr TGUID G1 = GuidDe("{71000000-0000-4000-8000-000000000001}");
constexpr TGUID G2 = GuidDe("{72000000-0000-4000-8000-000000000002}");
constexpr TGUID G3 = GuidDe("{73000000-0000-4000-8000-000000000003}");

class TService : public TObjetInterfacable, public virtual IServiceA, public virtual IServiceB {
 public:
  explicit TService(int* detruits) : FDetruits(detruits) {}
  ~TService() override { ++*FDetruits; }
  KR_INTERFACES(TObjetInterfacable, IServiceA, IServiceB)
  int A() override { return 1; }
  int B() override { return 2; }

 private:
  int* FDetruits;
};

class DictionnaireExtensions : public ::testing::Test {
 protected:
  // Removes what the tests registered, and only that: the libraries' own extensions stay.
  void TearDown() override {
    // The loop covers GUIDs the current test may not have registered; removing an absent one does
    // nothing, so no bookkeeping per test is needed.
    for (const TGUID& g : {IServiceA::IID, IServiceB::IID, G1, G2, G3})
      TSingletonDictionnaireExtensions::SupprimerExtension(g);
  }
  int detruits = 0;  // outlives the services the dictionary still holds at TearDown
};

TEST_F(DictionnaireExtensions, RegistersFindsAndHoldsAReference) {
  {
    IPtr<IServiceA> s(Creer<TService>(&detruits));
    TSingletonDictionnaireExtensions::AjouterExtension(IServiceA::IID, s);
  }
  EXPECT_EQ(detruits, 0) << "the dictionary holds a counted reference";
  IPtr<IServiceA> a = GetExtensionAs<IServiceA>();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->A(), 1);
  EXPECT_FALSE(GetExtensionAs<IServiceB>()) << "nothing registered under B's GUID";
  // The local reference has to go first: with it still held, the removal below would leave the
  // service alive and the counter at 0.
  a.reset();
  TSingletonDictionnaireExtensions::SupprimerExtension(IServiceA::IID);
  EXPECT_EQ(detruits, 1);
  TSingletonDictionnaireExtensions::SupprimerExtension(IServiceA::IID);  // unknown: nothing happens
}

TEST_F(DictionnaireExtensions, DuplicateGuidIsRefused) {
  IPtr<IServiceA> s(Creer<TService>(&detruits));
  TSingletonDictionnaireExtensions::AjouterExtension(G1, s);
  try {
    TSingletonDictionnaireExtensions::AjouterExtension(G1, s);
    FAIL() << "duplicate accepted";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Doublons non autorisés"));
  }
}

TEST_F(DictionnaireExtensions, RemovalTakesEveryGuidOfTheSameInterfaceOnly) {
  IPtr<IServiceA> s(Creer<TService>(&detruits));
  TSingletonDictionnaireExtensions::AjouterExtension({G1, G2, G3}, s);
  // s and viaB reach the same TService through two interfaces. Removal goes by the registered
  // interface, so taking out G2 also drops G1 and G3 but leaves the entry made through viaB.
  IPtr<IServiceB> viaB = Interroger<IServiceB>(s);
  TSingletonDictionnaireExtensions::AjouterExtension(IServiceB::IID, viaB);

  TSingletonDictionnaireExtensions::SupprimerExtension(G2);
  EXPECT_FALSE(TSingletonDictionnaireExtensions::GetExtension(G1));
  EXPECT_FALSE(TSingletonDictionnaireExtensions::GetExtension(G2));
  EXPECT_FALSE(TSingletonDictionnaireExtensions::GetExtension(G3));
  EXPECT_TRUE(GetExtensionAs<IServiceB>()) << "registered through another interface of the object";
}

TEST_F(DictionnaireExtensions, ObserverIsToldOfEachAdditionAndRemovalInOrder) {
  QList<QPair<bool, TGUID>> vus;
  TSingletonDictionnaireExtensions::SetObservateur([&](bool ajout, const TGUID& iid) { vus.append({ajout, iid}); });
  IPtr<IServiceA> s(Creer<TService>(&detruits));
  TSingletonDictionnaireExtensions::AjouterExtension({G1, G2, G3}, s);
  EXPECT_THROW(TSingletonDictionnaireExtensions::AjouterExtension(G1, s), EListError);
  TSingletonDictionnaireExtensions::SupprimerExtension(IServiceB::IID);  // absent
  TSingletonDictionnaireExtensions::SupprimerExtension(G2);
  // The observer writes to vus, a local of this test. It must be detached before the test returns,
  // or the removals in TearDown would call it after vus is gone.
  TSingletonDictionnaireExtensions::SetObservateur({});
  TSingletonDictionnaireExtensions::AjouterExtension(G1, s);  // no longer observed

  // One call adding three GUIDs gives three reports, and the removal of G2 gives three more, since
  // G1 and G3 leave with it.
  ASSERT_EQ(vus.size(), 6) << "a refused duplicate and an absent GUID are not reported";
  EXPECT_EQ(vus[0], qMakePair(true, G1));
  EXPECT_EQ(vus[1], qMakePair(true, G2));
  EXPECT_EQ(vus[2], qMakePair(true, G3));
  EXPECT_EQ(vus[3], qMakePair(false, G2)) << "the GUID asked for first";
  // then the other GUIDs of the same registration
  EXPECT_FALSE(vus[4].first);
  EXPECT_FALSE(vus[5].first);
  // The order of the two companions is left open, so either one may come first.
  EXPECT_TRUE((vus[4].second == G1 && vus[5].second == G3) || (vus[4].second == G3 && vus[5].second == G1));
}

}  // namespace
