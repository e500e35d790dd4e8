#include "foundation/application/ApplicationBibliotheque.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QMetaObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <functional>
#include <memory>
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

// Two connected TCP sockets on 127.0.0.1: bytes written on Client (and flushed) make Recue
// readable.
struct TPaireTcp {
  QTcpServer Serveur;
  QTcpSocket Client;
  std::unique_ptr<QTcpSocket> Recue;
  bool Ouvrir() {
    if (!Serveur.listen(QHostAddress::LocalHost, 0)) return false;
    Client.connectToHost(QHostAddress::LocalHost, Serveur.serverPort());
    if (!Client.waitForConnected(5000) || !Serveur.waitForNewConnection(5000)) return false;
    Recue.reset(Serveur.nextPendingConnection());
    return Recue != nullptr;
  }
  void Envoyer() {
    Client.write("x", 1);
    Client.flush();
  }
};

// The events that end a turn's wait, each brought about by the idle handler of the turn
// before: in a process without windows a turn is one pass of the dispatcher (the empty pass
// before the idle handler is gone), and each turn runs the idle handler once, before its wait.
TEST_F(ApplicationBibliotheque, AWaitingTurnIsOnePassWokenByEachKindOfEvent) {
  ASSERT_TRUE(TLivraisonsEvenements::Comptees());
  auto& a = TApplicationBibliotheque::Instance();
  QAbstractEventDispatcher* d = QThread::currentThread()->eventDispatcher();
  ASSERT_TRUE(d->inherits("QEventDispatcherUNIX"));
  TPaireTcp paire;
  ASSERT_TRUE(paire.Ouvrir());
  TMinuterie minuterie;

  constexpr int Evenements = 5;
  int traites = 0;
  const auto traiter = [&] { ++traites; };
  QObject::connect(paire.Recue.get(), &QTcpSocket::readyRead, paire.Recue.get(),
                   [&] { traites += static_cast<int>(paire.Recue->readAll().size()); });
  minuterie.SurEcheance.Add(TMulticastEvent<TMinuterie*>::Fonction(&minuterie, [&](TMinuterie*) { traiter(); }));
  struct TCas {
    const char* Nom;
    std::function<void()> Provoquer;  // from the idle handler
    int ToursAttendus;                // a posted call is delivered at the start of the next pass
  };
  const TCas cas[] = {
      {"bytes on a socket", [&] { paire.Envoyer(); }, Evenements},
      {"a timer due", [&] { minuterie.Demarrer(0, false); }, Evenements},
      {"a posted call", [&] { QMetaObject::invokeMethod(QCoreApplication::instance(), traiter, Qt::QueuedConnection); },
       Evenements + 1},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Nom);
    a.Reinitialiser();
    a.HandleMessage();  // the first turn, which never waits
    int passes = 0;
    const auto compte = QObject::connect(d, &QAbstractEventDispatcher::awake, [&] { ++passes; });
    int idles = 0;
    traites = 0;
    a.OnIdle = [&](bool&) {
      if (++idles <= Evenements) c.Provoquer();
    };
    int tours = 0;
    bool tousVides = true;
    for (; traites < Evenements && tours < 100; ++tours) {
      a.HandleMessage();
      tousVides = tousVides && a.DernierTourVide();
    }
    QObject::disconnect(compte);
    a.OnIdle = nullptr;
    EXPECT_EQ(traites, Evenements);
    EXPECT_EQ(tours, c.ToursAttendus);
    EXPECT_EQ(passes, tours);
    EXPECT_EQ(idles, tours);
    EXPECT_TRUE(tousVides);
  }
}

// A loop that an event handler starts is not the turn's: the idle handler does not run inside
// a modal loop nor inside a handler's own passes of the dispatcher, wherever the handler runs
// (a posted event, delivered before the turn's wait, or a socket's, after it); it does run in
// a turn pumped from a handler (a synchronous wait), and the outer turn's wait still runs it.
TEST_F(ApplicationBibliotheque, IdleRunsInTheTurnsOwnLoopsOnly) {
  auto& a = TApplicationBibliotheque::Instance();
  // The socket that starts the nested loop, the one it turns on, the one that wakes the turn
  // once it is over (the turn's own wait comes after a posted event's nested loop).
  TPaireTcp depart, battement, reveil;
  ASSERT_TRUE(depart.Ouvrir());
  ASSERT_TRUE(battement.Ouvrir());
  ASSERT_TRUE(reveil.Ouvrir());
  enum class Boucle { Modale, PassesDirectes, TourImbrique };
  enum class Depuis { EvenementPoste, Socket };
  struct TCas {
    const char* Nom;
    Boucle Genre;
    Depuis Origine;
    bool IdleDedans;
  };
  const TCas cas[] = {
      {"modal loop from a posted event", Boucle::Modale, Depuis::EvenementPoste, false},
      {"modal loop from a socket", Boucle::Modale, Depuis::Socket, false},
      {"passes of a handler from a posted event", Boucle::PassesDirectes, Depuis::EvenementPoste, false},
      {"passes of a handler from a socket", Boucle::PassesDirectes, Depuis::Socket, false},
      {"synchronous wait from a posted event", Boucle::TourImbrique, Depuis::EvenementPoste, true},
      {"synchronous wait from a socket", Boucle::TourImbrique, Depuis::Socket, true},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Nom);
    a.Reinitialiser();
    a.HandleMessage();
    bool dedans = false, fini = false;
    int idlesDedans = 0, idlesDehors = 0;
    a.OnIdle = [&](bool&) { ++(dedans ? idlesDedans : idlesDehors); };
    // The nested loop turns until three bytes have come one after the other, each sent when
    // the one before is read.
    int battements = 0;
    QEventLoop* modale = nullptr;
    const auto lecture = QObject::connect(battement.Recue.get(), &QTcpSocket::readyRead, battement.Recue.get(), [&] {
      battements += static_cast<int>(battement.Recue->readAll().size());
      if (battements < 3)
        battement.Envoyer();
      else if (modale)
        modale->quit();
    });
    const auto boucler = [&] {
      dedans = true;
      battement.Envoyer();
      if (c.Genre == Boucle::Modale) {
        QEventLoop boucle;
        modale = &boucle;
        boucle.exec();
        modale = nullptr;
      } else if (c.Genre == Boucle::PassesDirectes) {
        QEventLoop boucle;
        while (battements < 3) boucle.processEvents(QEventLoop::WaitForMoreEvents);
      } else {
        while (battements < 3) a.HandleMessage();
      }
      dedans = false;
      fini = true;
      reveil.Envoyer();
    };
    QMetaObject::Connection demarrage;
    if (c.Origine == Depuis::EvenementPoste) {
      QMetaObject::invokeMethod(QCoreApplication::instance(), boucler, Qt::QueuedConnection);
    } else {
      demarrage = QObject::connect(depart.Recue.get(), &QTcpSocket::readyRead, depart.Recue.get(), [&] {
        depart.Recue->readAll();
        boucler();
      });
      depart.Envoyer();
    }
    for (int tours = 0; !fini && tours < 100; ++tours) a.HandleMessage();
    // One more turn, woken by a byte: its wait runs the idle handler.
    const int dehorsAvant = idlesDehors;
    battement.Envoyer();
    a.HandleMessage();
    QObject::disconnect(lecture);
    QObject::disconnect(demarrage);
    a.OnIdle = nullptr;
    EXPECT_TRUE(fini);
    EXPECT_GE(battements, 3);
    EXPECT_EQ(idlesDedans > 0, c.IdleDedans) << idlesDedans;
    EXPECT_GT(idlesDehors, dehorsAvant);
  }
}

}  // namespace
