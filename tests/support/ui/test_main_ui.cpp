// Main of the interface toolkit's tests: a Qt widgets application (offscreen unless another
// platform is asked for; the offscreen desktop is one 1920 × 1080 screen), the libraries'
// registrations in layer order, the tests, then the class finalisers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryFile>

#include "foundation/kernel/ObjetInterfacable.h"
#include "support/DossiersProcessusTemporaires.h"
#include "support/Registrations.h"
#include "ui/Registration.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The machine-wide and per-user data folders are temporary ones: no test writes outside them.
  const TDossiersProcessusTemporaires dossiers;
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The offscreen platform's own screen is small: a full-size desktop instead.
  QTemporaryFile configuration;
  if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && configuration.open()) {
    configuration.write(R"({"screens": [{"name": "ecran", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
                        R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    configuration.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + configuration.fileName().toLocal8Bit());
  }
  QApplication app(argc, argv);
  EnregistrerBibliotheques();
  EnregistrerUi();
  const int r = RUN_ALL_TESTS();
  FinaliserClasses();
  return r;
}
