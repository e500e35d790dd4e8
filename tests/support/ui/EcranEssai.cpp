/*
 * Reruns the calling test in a child process under an offscreen screen of the size asked for. The
 * environment carries both the screen's description and the mark that tells the child it is one.
 */
#include "support/ui/EcranEssai.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include "support/ProcessusEnfant.h"

namespace {
constexpr const char* KVariableEcran = "VELIMAR_ECRAN_ESSAI";
}  // namespace

bool DansEcranDe(QSize ATaille) {
  if (qEnvironmentVariableIsSet(KVariableEcran)) {
    const QScreen* ecran = QGuiApplication::primaryScreen();
    EXPECT_EQ(ecran->geometry(), QRect(QPoint(0, 0), ATaille));
    return true;
  }
  // This folder must outlive the child, which reads its screen from the file inside.
  QTemporaryDir dossier;
  const QString config = dossier.filePath(QStringLiteral("ecran.json"));
  QFile f(config);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QStringLiteral(R"({"screens": [{"name": "E", "x": 0, "y": 0, "width": %1, "height": %2,)"
                         R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
              .arg(ATaille.width())
              .arg(ATaille.height())
              .toUtf8());
  f.close();
  const QByteArray avant = qgetenv("QT_QPA_PLATFORM");
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toUtf8());
  // Set only around the child's start: the child finds it above and goes on with the test instead
  // of starting another.
  qputenv(KVariableEcran, "1");
  const bool enfant = DansProcessusPropre();
  qputenv("QT_QPA_PLATFORM", avant);
  qunsetenv(KVariableEcran);
  return enfant;
}
