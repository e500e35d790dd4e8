// A program run by the tests as a child process: with the switch "svc" it hosts the service
// side, runs its event loop until a stop request, then shuts the hosting down in order.
// Prints "PRET" when the loop is about to run and "ARRETE" at the end; exit code 0 when the
// loop ended through the stop request. With the argument "boucle" the loop is the
// application's own (TApplicationBibliotheque::HandleMessage), else QCoreApplication::exec.

#include <QCoreApplication>
#include <QCoreApplication>
#include <QMetaObject>
#include <cstdio>

#include "foundation/application/ApplicationBibliotheque.h"
#include "foundation/service/ServiceNTCorvane.h"

int main(int argc, char** argv) {
  TApplicationConsole app(argc, argv);
  TServiceNTCorvane service(QCoreApplication::arguments());
  if (!service.EstLance()) return 2;
  service.Demarrer();
  QMetaObject::invokeMethod(QCoreApplication::instance(), [] {
    std::fputs("PRET\n", stdout);
    std::fflush(stdout);
  }, Qt::QueuedConnection);
  int r = 0;
  if (QCoreApplication::arguments().contains(QStringLiteral("boucle"))) {
    TApplicationBibliotheque& application = TApplicationBibliotheque::Instance();
    while (!application.Terminated()) application.HandleMessage();
  } else {
    r = app.exec();
  }
  const bool arretDemande = service.ArretEnCours();
  service.Arreter();
  service.ArreterThreadService();
  std::fputs("ARRETE\n", stdout);
  std::fflush(stdout);
  return r == 0 && arretDemande && service.EtatCourant() == SERVICE_STOPPED ? 0 : 3;
}
