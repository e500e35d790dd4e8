#include "foundation/application/ApplicationBibliotheque.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QCoreApplication>
#include <QMetaObject>
#include <vector>

#include "foundation/kernel/KrExceptions.h"
#include "foundation/time/Minuterie.h"

namespace {

class ApplicationBibliotheque : public ::testing::Test {
 protected:
  void SetUp() override { TApplicationBibliotheque::Instance().Reinitialiser(); }
  void TearDown() override {
    auto& a = TApplicationBibliotheque::Instance();
    a.Reinitialiser();
    a.OnException = nullptr;
  }
};

TEST_F(ApplicationBibliotheque, IdleNotDoneRunsAgainWithoutAnyEvent) {
  auto& a = TApplicationBibliotheque::Instance();
  int appels = 0;
  a.OnIdle = [&](bool& done) {
    ++appels;
    done = appels >= 5;  // not done four times: called again with nothing pending
    if (appels == 5) a.Terminate();
  };
  while (!a.Terminated()) a.HandleMessage();
  EXPECT_EQ(appels, 5);
}

TEST_F(ApplicationBibliotheque, WaitingTurnWakesForATimerAndTerminate) {
  auto& a = TApplicationBibliotheque::Instance();
  bool declenche = false;
  // A timer of the program's clock, due at once: the waiting turn wakes for it.
  TMinuterie minuterie;
  minuterie.SurEcheance.Add(TMulticastEvent<TMinuterie*>::Fonction(&minuterie, [&](TMinuterie*) {
    declenche = true;
    a.Terminate();
  }));
  minuterie.Demarrer(0, false);
  int tours = 0;
  while (!a.Terminated() && tours < 1000) {
    a.HandleMessage();
    ++tours;
  }
  EXPECT_TRUE(declenche);
  EXPECT_TRUE(a.Terminated());
}

TEST_F(ApplicationBibliotheque, ExceptionsOfHandlersAreRoutedNotPropagated) {
  auto& a = TApplicationBibliotheque::Instance();
  QStringList vues;
  a.OnException = [&](std::exception_ptr e) { vues << MessageException(e); };
  a.OnIdle = [&](bool& done) {
    done = false;
    a.Terminate();
    throw Exception(QStringLiteral("échec au repos"));
  };
  for (int tours = 0; !a.Terminated() && tours < 1000; ++tours) a.HandleMessage();
  EXPECT_EQ(vues, QStringList{QStringLiteral("échec au repos")});
  bool abandon = false;
  EXPECT_TRUE(MessageException(std::make_exception_ptr(EAbort(QStringLiteral("x"))), &abandon).isEmpty());
  EXPECT_TRUE(abandon);
}

TEST_F(ApplicationBibliotheque, ComponentsAreDestroyedLastCreatedFirst) {
  auto& a = TApplicationBibliotheque::Instance();
  std::vector<int> ordre;
  QObject* deja = nullptr;
  for (int i = 1; i <= 3; ++i) {
    auto* o = new QObject();
    QObject::connect(o, &QObject::destroyed, [&ordre, i] { ordre.push_back(i); });
    a.AjouterComposant(o);
    if (i == 2) deja = o;
  }
  delete deja;  // a component gone already is skipped
  ordre.clear();
  a.DetruireComposants();
  EXPECT_EQ(ordre, (std::vector<int>{3, 1}));
  EXPECT_EQ(a.NombreComposants(), 0);
}

// deleteLater() outside event delivery (idle handler, start-up) is carried out by the next
// turns; one asked inside a handler that pumps a nested turn waits until that handler is done.
TEST_F(ApplicationBibliotheque, DeferredDeletionRunsOutsideEventDelivery) {
  auto& a = TApplicationBibliotheque::Instance();
  QPointer<QObject> auDemarrage = new QObject();
  auDemarrage->deleteLater();
  QPointer<QObject> depuisIdle;
  int appels = 0;
  a.OnIdle = [&](bool& done) {
    ++appels;
    if (appels == 1) {
      depuisIdle = new QObject();
      depuisIdle->deleteLater();
    }
    done = false;
    if (appels == 3) a.Terminate();
  };
  while (!a.Terminated()) a.HandleMessage();
  EXPECT_TRUE(auDemarrage.isNull());
  EXPECT_TRUE(depuisIdle.isNull());

  a.Reinitialiser();
  a.OnIdle = [](bool& done) { done = false; };  // the nested turns never wait
  QPointer<QObject> dansLeGestionnaire;
  bool vivantPendantLeGestionnaire = false;
  QMetaObject::invokeMethod(QCoreApplication::instance(), [&] {
    dansLeGestionnaire = new QObject();
    dansLeGestionnaire->deleteLater();
    a.HandleMessage();  // a synchronous wait pumping a turn
    a.HandleMessage();
    vivantPendantLeGestionnaire = !dansLeGestionnaire.isNull();
    a.Terminate();
  }, Qt::QueuedConnection);
  while (!a.Terminated()) a.HandleMessage();
  a.HandleMessage();
  EXPECT_TRUE(vivantPendantLeGestionnaire);
  EXPECT_TRUE(dansLeGestionnaire.isNull());
}

}  // namespace
