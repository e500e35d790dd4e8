#include "FuzzCommun.h"

#include <QCoreApplication>

#include "support/Registrations.h"

void InitialiserFuzz(int* argc, char*** argv) {
  // The application object keeps references to the argument count and vector: both outlive it.
  static QCoreApplication* application = nullptr;
  if (application) return;
  application = new QCoreApplication(*argc, *argv);
  EnregistrerBibliotheques();
}
