// Entry point of the relay: registers the libraries in layer order, creates the application
// object, registers it as the single instance and runs it; the class finalisers run last.

#include "bases/Registration.h"
#include "communication/ApplicationCommuneCorvane.h"
#include "communication/Registration.h"
#include "foundation/application/ApplicationBibliotheque.h"
#include "foundation/Registration.h"
#include "localisation/Registration.h"
#include "objectmodel/Registration.h"

int main(int argc, char** argv) {
  PreparerPlateformeService(argc, argv);
  int code = 0;
  {
    TQtApplicationCore qt(argc, argv);
    EnregistrerFoundation();
    EnregistrerObjectModel();
    EnregistrerCommunication();
    EnregistrerBases();
    EnregistrerLocalisation();
    auto* application = new TApplicationCommuneCorvane();
    application->EnregistrerInstance();
    application->Executer();
    code = application->CodeSortie();
    TApplicationCorvane::LibererInstance();
    application->Free();
  }
  FinaliserClasses();
  return code;
}
