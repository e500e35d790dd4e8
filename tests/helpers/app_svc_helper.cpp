// A program run by the application tests as a child process: a test application of the
// common layer run through Executer. Prints "PRET" after the first loop turn, "TERMINER"
// when its Terminer runs, then the Qt platform it was given; its exit code is the
// application's (0 after an orderly stop).

#include <cstdio>

#include "communication/endpoints/ApplicationCommuneCorvane.h"
#include "foundation/application/ApplicationBibliotheque.h"
#include "support/Registrations.h"

namespace {
void Ecrire(const char* texte) {
  std::fputs(texte, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

class TApplicationEnfant : public TApplicationCommuneCorvane {
 public:
  void LancerApplication() override {
    TApplicationCommuneCorvane::LancerApplication();
    SurPremierTour().Add(
        TMulticastEvent<TApplicationCorvane*>::Fonction(this, [](TApplicationCorvane*) { Ecrire("PRET"); }));
  }
  void Terminer() override {
    Ecrire("TERMINER");
    TApplicationCommuneCorvane::Terminer();
  }
};
}  // namespace

int main(int argc, char** argv) {
  PreparerPlateformeService(argc, argv);
  TQtApplicationCore qt(argc, argv);
  EnregistrerBibliotheques();
  auto* application = Creer<TApplicationEnfant>();
  application->EnregistrerInstance();
  application->Executer();
  const int code = application->CodeSortie();
  std::printf("PLATEFORME=%s\n", qgetenv("QT_QPA_PLATFORM").constData());
  TApplicationCorvane::LibererInstance();
  application->Free();
  FinaliserClasses();
  return code;
}
