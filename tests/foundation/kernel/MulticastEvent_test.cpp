/*
 * Checks an event that calls its handlers in the order they were added, and a manager that keeps
 * one such event per event type. A handler is identified by an object and a method, or by a key
 * address when it is a lambda; removal searches by that identity. TEcouteur writes its calls into
 * a TJournal, so tests compare order and arguments as strings.
 */
#include "foundation/kernel/MulticastEvent.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct TJournal {
  std::vector<std::string> appels;
};

struct TEcouteur {
  TEcouteur(TJournal& j, std::string nom) : FJournal(j), FNom(std::move(nom)) {}
  void SurValeur(int v) { FJournal.appels.push_back(FNom + ":" + std::to_string(v)); }
  void SurAutre(int v) { FJournal.appels.push_back(FNom + "/autre:" + std::to_string(v)); }
  TJournal& FJournal;
  std::string FNom;
};

TEST(MulticastEvent, FiresInRegistrationOrderIncludingDuplicates) {
  TJournal j;
  TEcouteur a(j, "a"), b(j, "b");
  TMulticastEvent<int> e;
  e.Add(&a, &TEcouteur::SurValeur);
  e.Add(&b, &TEcouteur::SurValeur);
  e.Add(&a, &TEcouteur::SurValeur);  // no duplicate check
  e.Invoke(1);
  EXPECT_EQ(j.appels, (std::vector<std::string>{"a:1", "b:1", "a:1"}));

  // Remove returns the index at which it found the handler, or -1. Once [a, b, a] loses entry 0, b
  // runs before the remaining a.
  EXPECT_EQ(e.Remove(&a, &TEcouteur::SurValeur), 0) << "removes the first copy only";
  j.appels.clear();
  e.Invoke(2);
  EXPECT_EQ(j.appels, (std::vector<std::string>{"b:2", "a:2"}));
}

TEST(MulticastEvent, HandlersAreMatchedByMethodAndObjectTogether) {
  TJournal j;
  TEcouteur a(j, "a"), b(j, "b");
  TMulticastEvent<int> e;
  e.Add(&a, &TEcouteur::SurValeur);
  EXPECT_EQ(e.IndexOf(&b, &TEcouteur::SurValeur), -1);
  EXPECT_EQ(e.IndexOf(&a, &TEcouteur::SurAutre), -1);
  EXPECT_EQ(e.Remove(&b, &TEcouteur::SurValeur), -1);
  EXPECT_EQ(e.IndexOf(&a, &TEcouteur::SurValeur), 0);
  EXPECT_EQ(e.Count(), 1);
}

TEST(MulticastEvent, DisableNests) {
  TJournal j;
  TEcouteur a(j, "a");
  TMulticastEvent<int> e;
  e.Add(&a, &TEcouteur::SurValeur);
  e.Disable();
  e.Disable();
  // Two Disable calls need two Enable calls. After this first one the event is still off, and
  // Invoke(1) is dropped rather than kept for later.
  e.Enable();
  e.Invoke(1);
  EXPECT_TRUE(j.appels.empty());
  e.Enable();
  e.Invoke(2);
  EXPECT_EQ(j.appels, (std::vector<std::string>{"a:2"}));
}

TEST(MulticastEvent, ChangesDuringDispatch) {
  std::vector<std::string> appels;
  TMulticastEvent<> e;
  // Only the addresses of these ints matter: they are the identities under which the lambdas can
  // be removed.
  int cle1 = 0, cle2 = 0, cle3 = 0;
  e.Add(TMulticastEvent<>::Fonction(&cle1, [&] {
    appels.push_back("1 se retire");
    // The running handler removes itself and then adds another, turning the list from [1, 2] into
    // [2, added]. The dispatch under way must neither skip 2 because of the shift nor reach the
    // new entry.
    e.Remove(TIdentiteMethode{&cle1, {}});
    e.Add(TMulticastEvent<>::Fonction(&cle3, [&] { appels.push_back("ajouté"); }));
  }));
  e.Add(TMulticastEvent<>::Fonction(&cle2, [&] { appels.push_back("2"); }));
  e.Invoke();
  EXPECT_EQ(appels, (std::vector<std::string>{"1 se retire", "2"}))
      << "the next handler still runs; a handler added during the dispatch waits for the next one";
  appels.clear();
  e.Invoke();
  EXPECT_EQ(appels, (std::vector<std::string>{"2", "ajouté"}));

  // A handler removed by an earlier one during the same dispatch is not called.
  appels.clear();
  TMulticastEvent<> f;
  f.Add(TMulticastEvent<>::Fonction(&cle1, [&] { f.Remove(TIdentiteMethode{&cle2, {}}); }));
  f.Add(TMulticastEvent<>::Fonction(&cle2, [&] { appels.push_back("retiré"); }));
  f.Invoke();
  EXPECT_TRUE(appels.empty());
}

TEST(MulticastEvent, HandlerExceptionEndsTheDispatch) {
  std::vector<int> appels;
  TMulticastEvent<> e;
  int c1 = 0, c2 = 0;
  e.Add(TMulticastEvent<>::Fonction(&c1, [] { throw std::runtime_error("x"); }));
  e.Add(TMulticastEvent<>::Fonction(&c2, [&] { appels.push_back(2); }));
  EXPECT_THROW(e.Invoke(), std::runtime_error);
  EXPECT_TRUE(appels.empty());
}

// Both carry an int, so only the struct type tells them apart; the manager has to key its events
// on that type and not on the argument list.
struct TEvenementA : TTypeEvenement<int> {};
struct TEvenementB : TTypeEvenement<int> {};

TEST(MulticastEventsManager, OneEventPerTypeCreatedOnFirstRequest) {
  TMulticastEventsManager m;
  auto& a1 = m.Event<TEvenementA>();
  auto& a2 = m.Event<TEvenementA>();
  auto& b = m.Event<TEvenementB>();
  EXPECT_EQ(&a1, &a2);
  // The casts to void* compare bare addresses, whatever event type each reference has.
  EXPECT_NE(static_cast<void*>(&a1), static_cast<void*>(&b));
  TJournal j;
  TEcouteur x(j, "x");
  a1.Add(&x, &TEcouteur::SurValeur);
  b.Invoke(5);
  EXPECT_TRUE(j.appels.empty()) << "events of different types never share handlers";
  TMulticastEvent<> vide;
  vide.Invoke();  // no handler: nothing happens
}

}  // namespace
