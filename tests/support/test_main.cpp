// Main of every test executable: a Qt application object, the libraries' registrations in
// layer order, the tests, then the class finalisers.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "support/Registrations.h"
#include "foundation/kernel/ObjetInterfacable.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);
  EnregistrerBibliotheques();
  const int r = RUN_ALL_TESTS();
  FinaliserClasses();
  return r;
}
