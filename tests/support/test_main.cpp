// Main of every test executable but the widget ones: a Qt application object on the event
// dispatcher of the programs without windows (TApplicationConsole), the libraries' registrations in
// layer order, the tests, then the class finalisers.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "foundation/application/ApplicationBibliotheque.h"
#include "support/DossiersProcessusTemporaires.h"
#include "support/Registrations.h"
#include "foundation/kernel/ObjetInterfacable.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The machine-wide and per-user data folders are temporary ones: no test writes outside them.
  const TDossiersProcessusTemporaires dossiers;
  TApplicationConsole app(argc, argv);
  EnregistrerBibliotheques();
  const int r = RUN_ALL_TESTS();
  // Deletions the tests queued on the event loop (sockets freed by a queued call) run before
  // the end, so that nothing they own is reported as a leak.
  // A socket closed with bytes still pending frees itself once they have left: a few bounded
  // turns of the loop let it finish.
  for (int tour = 0; tour < 50; ++tour) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  FinaliserClasses();
  return r;
}
