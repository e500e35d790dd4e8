// Entry point of the relay: chooses between windows and the console
// (TFabriqueFenetresEcrans::ProgrammeAvecEcrans: with a display and not as a service, a widgets
// application; otherwise a core application), registers the libraries in layer order, creates
// the application object, registers it as the single instance and runs it (the start-up checks
// that a language module is active); the class finalisers run last.
// SIGINT and SIGTERM are retained from the first line (platform/ArretSignaux.h): a stop signal
// never kills the program, which ends in order wherever it stands (a prompt, a start-up box).
// Exit status: 0 after an orderly stop (or a command-line operation that succeeded, or the
// usage), 1 when the start-up or a command-line operation failed, 2 for a switch the program
// does not know.

#include "bases/Registration.h"
#include "communication/Registration.h"
#include <QProcessEnvironment>
#include <QStringList>
#include <memory>

#include "ecrans/FabriqueFenetresEcrans.h"
#include "ecrans/ManifesteMaj.h"
#include "ecrans/Registration.h"
#include "foundation/application/ApplicationBibliotheque.h"
#include "foundation/Registration.h"
#include "localisation/Registration.h"
#include "localisation/Traductions.h"
#include "objectmodel/Registration.h"
#include "platform/ArretSignaux.h"
#include "platform/LimiteDescripteurs.h"
#include "relay/ApplicationRelais.h"
#include "ui/Registration.h"

int main(int argc, char** argv) {
  (void)RetenirSignauxArret();
  PreparerPlateformeService(argc, argv);
  (void)RelerverLimiteDescripteurs();  // one per connection: the hard limit, not the usual 1,024
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  // "-VerifierMiseAJour FICHIER MANIFESTE SIGNATURE CLE": an installer's check, nothing else.
  if (const auto code = VerifierMiseAJourSiDemande(arguments)) return *code;
  const bool avecEcrans =
      TFabriqueFenetresEcrans::ProgrammeAvecEcrans(arguments, QProcessEnvironment::systemEnvironment());
  int code = 0;
  {
    std::unique_ptr<QCoreApplication> qt;
    if (avecEcrans)
      qt = std::make_unique<TQtApplicationEcrans>(argc, argv);
    else
      qt = std::make_unique<TQtApplicationCore>(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(VELIMAR_VERSION));
    EnregistrerFoundation();
    EnregistrerObjectModel();
    EnregistrerCommunication();
    EnregistrerBases();
    EnregistrerLocalisation();
    EnregistrerUi();
    EnregistrerEcrans();
    auto* application = CreerApplicationRelaisVel();
    // No run without a language module (the installation message, exit status 1); the usage
    // and the service operations of the command line come before the check.
    application->VerifierInstallation = [] { VerifierModuleDeRessources(); };
    application->Executer();
    code = application->CodeSortie();
    TApplicationCorvane::LibererInstance();
    application->Free();
  }
  FinaliserClasses();
  return code;
}
