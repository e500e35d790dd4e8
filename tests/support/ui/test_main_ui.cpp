// Main of the interface toolkit's tests: a Qt widgets application (offscreen unless another
// platform is asked for), the libraries' registrations in layer order, the tests, then the
// class finalisers.
#include <gtest/gtest.h>

#include <QApplication>

#include "foundation/kernel/ObjetInterfacable.h"
#include "support/Registrations.h"
#include "ui/Registration.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  EnregistrerBibliotheques();
  EnregistrerUi();
  const int r = RUN_ALL_TESTS();
  FinaliserClasses();
  return r;
}
