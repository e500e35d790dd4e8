#include "FuzzCommun.h"

#include <QCoreApplication>

#include "support/Registrations.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // The application object keeps references to the argument count and vector, which
  // libFuzzer's main keeps for the whole run.
  static QCoreApplication* application = nullptr;
  if (!application) {
    application = new QCoreApplication(*argc, *argv);
    EnregistrerBibliotheques();
  }
  return 0;
}
