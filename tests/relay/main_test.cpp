// The relay's executable as a user meets it: run as a child process with its data, per-user
// data and per-user configuration folders in a temporary folder.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <csignal>

namespace {

class Relais : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FDossier.isValid());
    for (const char* d : {"donnees", "xdg-data", "xdg-config", "machine", "home", "commun", "unites"})
      QDir(FDossier.path()).mkpath(d);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), Chemin("home"));
    env.insert(QStringLiteral("VELIMAR_DOSSIER_COMMUN"), Chemin("commun"));
    env.insert(QStringLiteral("VELIMAR_DOSSIER_UNITES"), Chemin("unites"));
    env.insert(QStringLiteral("VELIMAR_DATA_DIR"), Chemin("donnees"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), Chemin("xdg-data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), Chemin("xdg-config"));
    env.insert(QStringLiteral("VELIMAR_REGISTRE_MACHINE"), Chemin("machine"));
    env.remove(QStringLiteral("NOTIFY_SOCKET"));
    // No display and no Qt platform: the program keeps to the console, whatever the test's own
    // environment holds (a box of the windows would wait for an answer nobody gives).
    for (const char* v : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(QString::fromLatin1(v));
    // The relay's presence requests stay on the loopback.
    env.insert(QStringLiteral("VELIMAR_ADRESSE_DIFFUSION"), QStringLiteral("127.0.0.1"));
    env.insert(QStringLiteral("VELIMAR_ADRESSE_ECOUTE"), QStringLiteral("127.0.0.1"));
    FProcessus.setProcessEnvironment(env);
    // The language module and its Config.lng, which the build puts beside the executable.
    for (const QString& f : FichiersLangue())
      ASSERT_TRUE(QFile::copy(QFileInfo(QStringLiteral(VELIMAR_RELAIS)).dir().filePath(f), Chemin("donnees") + u'/' + f));
  }
  static QStringList FichiersLangue() { return {QStringLiteral("Config.lng"), QStringLiteral("VELIMAR_fr.rcc")}; }
  void TearDown() override {
    if (FProcessus.state() != QProcess::NotRunning) {
      FProcessus.kill();
      FProcessus.waitForFinished();
    }
  }
  QString Chemin(const char* sousDossier) const { return FDossier.filePath(QString::fromLatin1(sousDossier)); }

  // Runs the program to its end; its exit code.
  int Executer(const QStringList& arguments) {
    FProcessus.start(QStringLiteral(VELIMAR_RELAIS), arguments);
    EXPECT_TRUE(FProcessus.waitForStarted());
    EXPECT_TRUE(FProcessus.waitForFinished(60000));
    FSortie = FProcessus.readAllStandardOutput();
    FErreurs = FProcessus.readAllStandardError();
    return FProcessus.exitStatus() == QProcess::NormalExit ? FProcessus.exitCode() : -1;
  }
  // Starts the program and waits for its start-up line.
  bool Demarrer() {
    FProcessus.setReadChannel(QProcess::StandardError);  // the line is on standard error
    FProcessus.start(QStringLiteral(VELIMAR_RELAIS), {});
    if (!FProcessus.waitForStarted()) return false;
    while (!FErreurs.contains("démarre") && FProcessus.waitForReadyRead(60000))
      FErreurs += FProcessus.readAllStandardError();
    return FErreurs.contains("démarre");
  }
  QStringList FichiersEcrits() const {
    QStringList r;
    QDirIterator it(FDossier.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) r << QDir(FDossier.path()).relativeFilePath(it.next());
    for (const QString& f : FichiersLangue()) r.removeOne(QStringLiteral("donnees/") + f);
    return r;
  }

  QTemporaryDir FDossier;
  QProcess FProcessus;
  QByteArray FSortie, FErreurs;
};

TEST_F(Relais, HelpPrintsTheUsageAndEndsAtOnce) {
  for (const QString& aide : {QStringLiteral("--help"), QStringLiteral("-h"), QStringLiteral("/?")}) {
    EXPECT_EQ(Executer({aide}), 0) << aide.toStdString();
    const QString usage = QString::fromLocal8Bit(FSortie);
    EXPECT_TRUE(usage.startsWith(QStringLiteral("Usage : RelaisVELIMAR [options]"))) << FSortie.constData();
    for (const char* mot : {"-svc", "-InstallerServiceNT", "-MotDePasseService -", "adresse port",
                            "-VerifierMiseAJour FICHIER MANIFESTE SIGNATURE CLE", "VELIMAR_DATA_DIR",
                            "XDG_DATA_HOME", "Codes de sortie"})
      EXPECT_TRUE(usage.contains(QLatin1String(mot))) << mot;
    EXPECT_TRUE(FErreurs.isEmpty()) << FErreurs.constData();
  }
  EXPECT_EQ(FichiersEcrits(), QStringList()) << "the usage neither reads nor writes anything";
}

// Text for a terminal or a pipe ends its lines with LF alone; the Config.lng the build puts
// beside the executable is a CR LF file.
TEST_F(Relais, TextForTheTerminalUsesLfAndConfigLngCrLf) {
  EXPECT_EQ(Executer({QStringLiteral("--help")}), 0);
  EXPECT_GT(FSortie.count('\n'), 10);
  EXPECT_EQ(FSortie.count('\r'), 0);
  EXPECT_EQ(Executer({QStringLiteral("-inconnu")}), 2);
  EXPECT_EQ(FErreurs.count('\r'), 0) << FErreurs.constData();
  QFile config(QFileInfo(QStringLiteral(VELIMAR_RELAIS)).dir().filePath(QStringLiteral("Config.lng")));
  ASSERT_TRUE(config.open(QIODevice::ReadOnly));
  EXPECT_EQ(config.readAll(), QByteArray("Defaut=VELIMAR_fr.rcc\r\n"));
}

// The usage and the removal of the service are what an administrator needs on a broken
// installation: neither asks for the language module (the usage is then in the program's own
// French); a run still does.
TEST_F(Relais, HelpAndServiceRemovalWorkWithoutALanguageModule) {
  for (const QString& f : FichiersLangue()) ASSERT_TRUE(QFile::remove(Chemin("donnees") + u'/' + f));
  EXPECT_EQ(Executer({QStringLiteral("--help")}), 0) << FErreurs.constData();
  EXPECT_TRUE(FSortie.startsWith("Usage : RelaisVELIMAR [options]")) << FSortie.constData();
  EXPECT_TRUE(FErreurs.isEmpty()) << FErreurs.constData();
  // A removal of a unit that is not there: the removal ran and says why it failed.
  EXPECT_EQ(Executer({QStringLiteral("-DesinstallerServiceNT"), QStringLiteral("-Identifiant"),
                      QStringLiteral("RelaisAbsentService"), QStringLiteral("-NomApplication"),
                      QStringLiteral("Relais"), QStringLiteral("-uninstall")}),
            1);
  EXPECT_FALSE(FErreurs.contains("Installation incorrecte")) << FErreurs.constData();
  EXPECT_TRUE(FErreurs.contains("RelaisAbsentService")) << FErreurs.constData();
  EXPECT_EQ(Executer({}), 1);
  EXPECT_TRUE(FErreurs.contains("Installation incorrecte")) << FErreurs.constData();
}

// Without a language module the program does not run.
TEST_F(Relais, WithoutALanguageModuleTheInstallationIsRefusedWithExitCode1) {
  for (const QString& f : FichiersLangue()) {
    const QString chemin = Chemin("donnees") + u'/' + f;
    const QString cache = chemin + QStringLiteral(".cache");
    ASSERT_TRUE(QFile::rename(chemin, cache));
    EXPECT_EQ(Executer({}), 1) << f.toStdString();
    EXPECT_TRUE(QString::fromLocal8Bit(FErreurs).contains(
        QStringLiteral("Installation incorrecte : impossible de charger le module de ressources.")))
        << FErreurs.constData();
    // The folder it searched, where the administrator puts the module back.
    EXPECT_TRUE(QString::fromLocal8Bit(FErreurs).contains(QStringLiteral("Dossier cherché : ") + Chemin("donnees") + u'/'))
        << FErreurs.constData();
    ASSERT_TRUE(QFile::rename(cache, chemin));
  }
}

// With windows (the offscreen platform) the missing module is a box; SIGTERM while it is shown
// closes it and ends the program in order: status 1, the reason on standard error (nobody
// read the box), naming the folder searched.
TEST_F(Relais, SigtermWhileTheStartUpErrorBoxIsShownEndsInOrder) {
  for (const QString& f : FichiersLangue()) ASSERT_TRUE(QFile::remove(Chemin("donnees") + u'/' + f));
  QProcessEnvironment env = FProcessus.processEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  FProcessus.setProcessEnvironment(env);
  FProcessus.start(QStringLiteral(VELIMAR_RELAIS), {});
  ASSERT_TRUE(FProcessus.waitForStarted());
  // The box is up once the process waits without using the processor (at most 30 s); a
  // signal that comes earlier must end the program in order all the same.
  const auto tempsProcesseur = [this] {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(FProcessus.processId()));
    if (!stat.open(QIODevice::ReadOnly)) return QByteArray();
    const QByteArray ligne = stat.readAll();
    const QList<QByteArray> champs = ligne.mid(ligne.lastIndexOf(')') + 2).split(' ');
    return champs.size() > 12 ? champs[0] + ' ' + champs[11] + ' ' + champs[12] : QByteArray();
  };
  QByteArray avant;
  for (int tour = 0; tour < 60; ++tour) {
    QThread::msleep(500);
    const QByteArray maintenant = tempsProcesseur();
    if (maintenant.startsWith('S') && maintenant == avant) break;
    avant = maintenant;
  }
  ASSERT_EQ(FProcessus.state(), QProcess::Running) << FProcessus.readAllStandardError().constData();
  FProcessus.terminate();
  const bool fini = FProcessus.waitForFinished(30000);
  ASSERT_TRUE(fini) << "the box did not close";
  FErreurs = FProcessus.readAllStandardError();
  EXPECT_EQ(FProcessus.exitStatus(), QProcess::NormalExit) << "killed by the signal";
  EXPECT_EQ(FProcessus.exitCode(), 1);
  const QString erreurs = QString::fromUtf8(FErreurs);
  EXPECT_TRUE(erreurs.contains(QStringLiteral("impossible de charger le module de ressources"))) << FErreurs.constData();
  EXPECT_TRUE(erreurs.contains(QStringLiteral("Dossier cherché : ") + Chemin("donnees"))) << FErreurs.constData();
}

TEST_F(Relais, UnknownSwitchIsReportedWithExitCode2) {
  EXPECT_EQ(Executer({QStringLiteral("-inconnu")}), 2);
  EXPECT_TRUE(FErreurs.contains("-inconnu")) << FErreurs.constData();
  EXPECT_TRUE(FSortie.isEmpty());
  // Plain parameters (an address, a port, a path) are not switches.
  EXPECT_EQ(Executer({QStringLiteral("--bidule"), QStringLiteral("127.0.0.1")}), 2);
  EXPECT_TRUE(FErreurs.contains("--bidule")) << FErreurs.constData();
}

TEST_F(Relais, StartsAnnouncesItselfAndStopsInOrderOnSigint) {
  // Nothing is written outside the test's folders: the machine's own copy stays as it was.
  const QString copieSysteme = QStringLiteral("/var/lib/Corvane/VELIMAR/RELAIS/21- 0.mxcfg");
  const bool copieExistait = QFileInfo::exists(copieSysteme);
  const QDateTime copieDatee = QFileInfo(copieSysteme).lastModified();
  ASSERT_TRUE(Demarrer()) << FErreurs.constData();
  const QString ligne = QString::fromLocal8Bit(FErreurs);
  EXPECT_TRUE(ligne.contains(QStringLiteral("Relais VELIMAR 21.0.0.15 démarre"))) << FErreurs.constData();
  EXPECT_TRUE(ligne.contains(Chemin("donnees"))) << FErreurs.constData();
  EXPECT_TRUE(ligne.contains(Chemin("donnees") + QStringLiteral("/RelaisVELIMAR.xcfg"))) << FErreurs.constData();
  ::kill(static_cast<pid_t>(FProcessus.processId()), SIGINT);
  ASSERT_TRUE(FProcessus.waitForFinished(60000));
  EXPECT_EQ(FProcessus.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(FProcessus.exitCode(), 0);
  // The start-up line is in the HTML journal of the per-user data folder.
  const QStringList ecrits = FichiersEcrits();
  // The per-version copy of the settings goes to the machine-wide folder the variable names.
  EXPECT_TRUE(ecrits.contains(QStringLiteral("commun/Corvane/VELIMAR/RELAIS/21- 0.mxcfg")))
      << ecrits.join(u' ').toStdString();
  EXPECT_EQ(QFileInfo::exists(copieSysteme), copieExistait);
  EXPECT_EQ(QFileInfo(copieSysteme).lastModified(), copieDatee);
  const auto journal = std::find_if(ecrits.begin(), ecrits.end(),
                                    [](const QString& f) { return f.endsWith(QStringLiteral("Journal.log")); });
  ASSERT_NE(journal, ecrits.end()) << ecrits.join(u' ').toStdString();
  EXPECT_TRUE(journal->startsWith(QStringLiteral("xdg-data/Corvane/RelaisVELIMAR-21-TApplicationRelaisVel/")))
      << journal->toStdString();
  QFile f(FDossier.filePath(*journal));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(QStringLiteral("démarre"))) << journal->toStdString();
}

TEST_F(Relais, SigtermIsAnOrderlyStopToo) {
  ASSERT_TRUE(Demarrer()) << FErreurs.constData();
  FProcessus.terminate();
  ASSERT_TRUE(FProcessus.waitForFinished(60000));
  EXPECT_EQ(FProcessus.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(FProcessus.exitCode(), 0);
}

// A start-up that fails (here a protocol constant of the settings file that does not parse)
// is reported and ends the program with exit code 1, so that a service manager's restart
// policy applies.
TEST_F(Relais, FailedStartUpExitsWith1) {
  QFile f(Chemin("donnees") + QStringLiteral("/RelaisVELIMAR.xcfg"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ROOT>\r\n  <CONSTANTESPROTOCOLE>\r\n"
          "    <MotBrouilleur0>pas un nombre</MotBrouilleur0>\r\n  </CONSTANTESPROTOCOLE>\r\n</ROOT>\r\n");
  f.close();
  EXPECT_EQ(Executer({}), 1);
  EXPECT_TRUE(FErreurs.contains("MotBrouilleur0")) << FErreurs.constData();
}

// A settings file that cannot be parsed is moved aside, journalled, and the program runs.
TEST_F(Relais, DamagedSettingsFileIsMovedAsideAndTheProgramRuns) {
  QFile f(Chemin("donnees") + QStringLiteral("/RelaisVELIMAR.xcfg"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<ROOT><pas fermé");
  f.close();
  ASSERT_TRUE(Demarrer()) << FErreurs.constData();
  FProcessus.terminate();
  ASSERT_TRUE(FProcessus.waitForFinished(60000));
  EXPECT_EQ(FProcessus.exitCode(), 0);
  // The stop wrote the server's connection parameters into a new, sound settings file.
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray nouveau = f.readAll();
  EXPECT_FALSE(nouveau.contains("pas fermé")) << nouveau.constData();
  EXPECT_TRUE(nouveau.contains("ParametresConnexionServeur")) << nouveau.constData();
  const QStringList ecrits = FichiersEcrits();
  EXPECT_TRUE(std::any_of(ecrits.begin(), ecrits.end(),
                          [](const QString& e) { return e.startsWith(QStringLiteral("donnees/RelaisVELIMAR.xcfg.corrompu-")); }))
      << ecrits.join(u' ').toStdString();
}

}  // namespace
