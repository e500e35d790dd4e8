#include "support/ProcessusEnfant.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcessEnvironment>

namespace {
constexpr char KVariableConsigne[] = "VELIMAR_TEST_CONSIGNE_ENFANT";
constexpr int KDelaiMs = 20000;  // a bound for a stuck child, never reached by a working one
}  // namespace

TProcessusEnfant::TProcessusEnfant(const QString& testEnfant, const QString& consigne) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(KVariableConsigne), consigne);
  FProcessus.setProcessEnvironment(env);
  FProcessus.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + testEnfant});
}

TProcessusEnfant::~TProcessusEnfant() {
  if (FProcessus.state() != QProcess::NotRunning) {
    FProcessus.kill();
    FProcessus.waitForFinished(KDelaiMs);
  }
}

bool TProcessusEnfant::Pret() {
  if (!FProcessus.waitForStarted(KDelaiMs)) return false;
  FSortie += FProcessus.readAllStandardOutput();  // what an event loop of the caller already took in
  while (!FSortie.contains("pret\n") && !FSortie.contains("echec\n") && FProcessus.waitForReadyRead(KDelaiMs))
    FSortie += FProcessus.readAllStandardOutput();
  return FSortie.contains("pret\n");
}

int TProcessusEnfant::Terminer() {
  FProcessus.closeWriteChannel();
  if (!FProcessus.waitForFinished(KDelaiMs)) return -1;
  return FProcessus.exitStatus() == QProcess::NormalExit ? FProcessus.exitCode() : -1;
}

QString ConsigneEnfant() { return qEnvironmentVariable(KVariableConsigne); }

void SignalerEtAttendre(bool ok) {
  QFile sortie;
  (void)sortie.open(stdout, QIODevice::WriteOnly);
  sortie.write(ok ? "pret\n" : "echec\n");
  sortie.flush();
  QFile entree;
  (void)entree.open(stdin, QIODevice::ReadOnly);
  (void)entree.readAll();  // until the parent closes the pipe
}
