/*
 * Carries the program's service from start to stop and holds its single instance. Demarrer
 * installs the signal handler and then reports running through Main. A stop signal or Arreter
 * leads to CtrlHandler, which reports stop-pending and ends the loops; ArreterThreadService then
 * drops the handler and records the stopped state.
 */
#include "foundation/service/ServiceNTCorvane.h"

#include <QCoreApplication>
#include <QThread>

#include "foundation/application/ApplicationBibliotheque.h"
#include "foundation/kernel/ObjetInterfacable.h"
#include "platform/ArretSignaux.h"

TServiceNTCorvane::TServiceNTCorvane(const QStringList& arguments)
    : FEstLance(ArgumentsDemandentService(arguments)) {}

TServiceNTCorvane::~TServiceNTCorvane() = default;

bool TServiceNTCorvane::ArgumentsDemandentService(const QStringList& arguments) {
  // Index 0 is the program's path. "/SVC" matches (four characters, then "SVC" in any case);
  // "--svc" has five and does not.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a.size() == 4 && (a[0] == QLatin1Char('-') || a[0] == QLatin1Char('/')) &&
        a.mid(1).compare(QLatin1String("svc"), Qt::CaseInsensitive) == 0)
      return true;
  }
  return false;
}

void TServiceNTCorvane::Signaler(uint32_t etat) {
  FEtat = etat;
  // Only these two states send a message; SERVICE_STOPPED is merely kept in FEtat.
  if (etat == SERVICE_RUNNING) {
    NotifierGestionnaireServices("READY=1");
  } else if (etat == SERVICE_STOP_PENDING) {
    NotifierGestionnaireServices("STOPPING=1");
  }
}

void TServiceNTCorvane::Demarrer() {
  if (FArretSignaux) return;
  // Installed before Main, so that a stop signal arriving once READY=1 is sent already finds its
  // handler.
  FArretSignaux = std::make_unique<TArretSignaux>([this](int) { CtrlHandler(SERVICE_CONTROL_STOP); });
  Main();
}

void TServiceNTCorvane::Main() {
  FEtat = SERVICE_START_PENDING;
  Signaler(SERVICE_RUNNING);
}

void TServiceNTCorvane::CtrlHandler(uint32_t code) {
  if (code != SERVICE_CONTROL_STOP) return;
  Signaler(SERVICE_STOP_PENDING);
  FArretEnCours = true;
  // The quit message of the main thread: the application's message loop ends at its next
  // turn (or does not start when it has not started yet); event loops running now (a
  // synchronous wait, or a program on QCoreApplication::exec) end too.
  if (TApplicationBibliotheque::Existe()) TApplicationBibliotheque::Instance().Terminate();
  if (QCoreApplication::instance() && QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}

void TServiceNTCorvane::Arreter() {
  if (!FArretEnCours) CtrlHandler(SERVICE_CONTROL_STOP);
}

void TServiceNTCorvane::ArreterThreadService() {
  if (!FArretSignaux) return;
  // The null pointer makes a second call do nothing and lets Demarrer host again.
  FArretSignaux.reset();
  Signaler(SERVICE_STOPPED);
}

void TServiceNTCorvane::DefinirSecret(const QString& nom, const QByteArray& valeur) {
  for (TSecretService& s : FSecrets) {
    if (s.Nom == nom) {
      s.Valeur = valeur;
      return;
    }
  }
  FSecrets.append({nom, valeur});
}

namespace {
std::unique_ptr<TServiceNTCorvane>& InstanceService() {
  static std::unique_ptr<TServiceNTCorvane> instance;
  return instance;
}
void FinaliserServiceNTCorvane() { InstanceService().reset(); }
}  // namespace

TServiceNTCorvane& ServiceNTCorvane() {
  auto& instance = InstanceService();
  if (!instance) {
    // The arguments are read once: if the first call comes before the QCoreApplication exists, the
    // list is empty and EstLance stays false for this object.
    instance = std::make_unique<TServiceNTCorvane>(
        QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList());
    TClasseNonInstanciable::InscrireFinalisation(&FinaliserServiceNTCorvane);
  }
  return *instance;
}
