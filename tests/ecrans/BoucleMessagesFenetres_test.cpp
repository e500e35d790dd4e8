// The message loop of a process with windows (a Qt widgets application on GLib's dispatcher, as
// the relay with its windows): a turn that delivered an event ends there, the idle handler runs
// in the turns that found none, before their wait, and never inside a modal dialog's loop.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QMetaObject>

#include "foundation/application/ApplicationBibliotheque.h"

namespace {

TEST(BoucleMessagesFenetres, IdleRunsInTurnsThatFoundNothingAndNeverInADialog) {
  ASSERT_FALSE(TLivraisonsEvenements::Comptees());
  auto& a = TApplicationBibliotheque::Instance();
  a.Reinitialiser();
  a.HandleMessage();  // the first turn, which never waits
  bool dansDialogue = false;
  int idles = 0, idlesDansDialogue = 0, appels = 0;
  a.OnIdle = [&](bool&) {
    ++(dansDialogue ? idlesDansDialogue : idles);
    // Wakes the wait that follows.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { ++appels; }, Qt::QueuedConnection);
  };

  QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { ++appels; }, Qt::QueuedConnection);
  a.HandleMessage();
  EXPECT_EQ(appels, 1);
  EXPECT_EQ(idles, 0);
  EXPECT_FALSE(a.DernierTourVide());
  a.HandleMessage();  // nothing pending: the idle handler, then the wait its call ends
  EXPECT_EQ(idles, 1);
  EXPECT_EQ(appels, 2);
  EXPECT_TRUE(a.DernierTourVide());

  QDialog dialogue;
  bool ouvert = false;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [&] {
        QMetaObject::invokeMethod(&dialogue, &QDialog::accept, Qt::QueuedConnection);
        dansDialogue = true;
        ouvert = true;
        dialogue.exec();
        dansDialogue = false;
      },
      Qt::QueuedConnection);
  for (int tours = 0; !ouvert && tours < 10; ++tours) a.HandleMessage();
  a.OnIdle = nullptr;
  a.Reinitialiser();
  EXPECT_TRUE(ouvert);
  EXPECT_FALSE(dansDialogue);
  EXPECT_EQ(idlesDansDialogue, 0);
}

}  // namespace
