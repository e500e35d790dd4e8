/*
 * Runs tests of this same executable in a second process, in two ways. TProcessusEnfant starts a
 * named child test and talks with it through pipes: Pret waits for the line that
 * SignalerEtAttendre writes, and Terminer closes the input on which that function blocks, so Pret
 * comes before Terminer. DansProcessusPropre instead reruns the calling test whole and judges it
 * by its exit and output. An environment variable tells the child its role in each case.
 */
#include "support/ProcessusEnfant.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcessEnvironment>

namespace {
constexpr char KVariableConsigne[] = "VELIMAR_TEST_CONSIGNE_ENFANT";
constexpr int KDelaiMs = 20000;  // a bound for a stuck child, never reached by a working one
constexpr char KVariableProcessusPropre[] = "VELIMAR_TEST_PROCESSUS_PROPRE";
constexpr int KDelaiProcessusPropreMs = 120000;  // a whole test, sanitized builds included
}  // namespace

TProcessusEnfant::TProcessusEnfant(const QString& testEnfant, const QString& consigne) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(KVariableConsigne), consigne);
  FProcessus.setProcessEnvironment(env);
  FProcessus.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + testEnfant});
}

TProcessusEnfant::~TProcessusEnfant() {
  // A child still running when the test leaves early, say on a failed assertion, is killed and
  // waited for here.
  if (FProcessus.state() != QProcess::NotRunning) {
    FProcessus.kill();
    FProcessus.waitForFinished(KDelaiMs);
  }
}

bool TProcessusEnfant::Pret() {
  if (!FProcessus.waitForStarted(KDelaiMs)) return false;
  FSortie += FProcessus.readAllStandardOutput();  // what an event loop of the caller already took in
  // Each wait has its own 20-second bound. Output is accumulated because the answer may arrive in
  // pieces or among the test framework's own lines.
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
  // Flushed because the parent waits for this line while the child goes on to block on its input.
  sortie.flush();
  QFile entree;
  (void)entree.open(stdin, QIODevice::ReadOnly);
  (void)entree.readAll();  // until the parent closes the pipe
}

bool DansProcessusPropre() {
  // Set in the child alone, this stops it from starting a child of its own.
  if (qEnvironmentVariableIsSet(KVariableProcessusPropre)) return true;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const QString nom = QString::fromUtf8(test->test_suite_name()) + QLatin1Char('.') + QString::fromUtf8(test->name());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(KVariableProcessusPropre), QStringLiteral("1"));
  env.remove(QStringLiteral("GTEST_OUTPUT"));  // the parent's report is the parent's alone
  QProcess enfant;
  enfant.setProcessEnvironment(env);
  enfant.setProcessChannelMode(QProcess::MergedChannels);
  enfant.setStandardInputFile(QProcess::nullDevice());
  enfant.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + nom});
  const bool fini = enfant.waitForStarted(KDelaiMs) && enfant.waitForFinished(KDelaiProcessusPropreMs);
  if (!fini) {
    enfant.kill();
    enfant.waitForFinished(KDelaiMs);
  }
  const QByteArray sortie = enfant.readAll();
  // Exit code 0 is not enough: a skipped test, or a filter that matches nothing, also exits with 0
  // but does not report 1 test passed.
  const bool reussi = fini && enfant.exitStatus() == QProcess::NormalExit && enfant.exitCode() == 0 &&
                      sortie.contains("[  PASSED  ] 1 test.");
  EXPECT_TRUE(reussi) << "the test failed in its own process:\n" << sortie.toStdString();
  return false;
}
