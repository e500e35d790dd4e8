// The update's verification mode as an installer meets it: the README's openssl commands make a
// key pair, a manifest and its signature; `RelaisVELIMAR -VerifierMiseAJour` accepts only the
// good, newer, matching file; the README's example install script runs a stand-in installer
// only after that check of its own copy.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The build supplies both macros as string literals: the relay's executable, and the root of the
// source tree that holds README.md and scripts.
const QString Relais = QStringLiteral(VELIMAR_RELAIS);
const QString Sources = QStringLiteral(VELIMAR_SOURCES);

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray Lire(const QString& chemin) {
  QFile f(chemin);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT here leaves only this function: the failure is recorded, but the caller goes on.
// The owner's execute bit lets the system start a written script through its shebang line.
void Ecrire(const QString& chemin, const QByteArray& octets, bool executable = false) {
  QFile f(chemin);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(octets);
  f.close();
  if (executable) f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// The fenced block of the README between two markers.
QByteArray BlocDuReadme(const QByteArray& debut, const QByteArray& fin) {
  const QByteArray readme = Lire(Sources + QStringLiteral("/README.md"));
  const qsizetype a = readme.indexOf(debut);
  const qsizetype b = readme.indexOf(fin, a);
  if (a < 0 || b < 0) return {};
  // Keeps what lies between the line of the opening fence and the closing fence. For
  // "\n```sh\ncmd\n```\n", ouverture is 1, corps 7 and fermeture 11, which gives "cmd\n": the last
  // newline stays, so the block can be compared with a whole file.
  QByteArray bloc = readme.mid(a + debut.size(), b - a - debut.size());
  const qsizetype ouverture = bloc.indexOf("```");
  const qsizetype corps = bloc.indexOf('\n', ouverture) + 1;
  const qsizetype fermeture = bloc.lastIndexOf("```");
  return bloc.mid(corps, fermeture - corps);
}

// Code stays at -1 when the program did not start, ran out of time or crashed, which keeps these
// cases apart from the exit codes 0 and 1 that the tests expect.
struct TResultat {
  int Code = -1;
  QByteArray Sortie;
};

TResultat Executer(const QString& programme, const QStringList& arguments, const QString& dossier,
                   const QStringList& environnement = {}) {
  QProcess p;
  p.setWorkingDirectory(dossier);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Cuts at the first equals sign only, so "CLE=/a=b" sets CLE to "/a=b". An inherited variable of
  // the same name is replaced.
  for (const QString& e : environnement) env.insert(e.section(u'=', 0, 0), e.section(u'=', 1));
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(programme, arguments);
  // Also false when the program could not start. After a kill, the second wait lets the process
  // end before its QProcess is destroyed.
  if (!p.waitForFinished(60000)) {
    p.kill();
    p.waitForFinished();
    return {};
  }
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAll()};
}

// Each test gets its own temporary directory with a new installer, key, manifest and signature, so
// one test may alter its files without affecting the other.
class MiseAJourE2e : public ::testing::Test {
 protected:
  // Setup.exe is written before the commands run because their manifest has to match it. The
  // shell's -e stops at the first failing command, so an early failure shows in the exit code
  // instead of being hidden by a later success.
  void SetUp() override {
    ASSERT_TRUE(FDossier.isValid());
    Dossier = FDossier.path();
    Marque = FDossier.filePath(QStringLiteral("installe.txt"));
    // The stand-in installer: writes its parameters where the test looks.
    Ecrire(FDossier.filePath(QStringLiteral("Setup.exe")),
           "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" + Marque.toUtf8() + "'\n", true);
    const QByteArray commandes = BlocDuReadme("<!-- commandes-manifeste -->", "<!-- fin-commandes-manifeste -->");
    ASSERT_FALSE(commandes.isEmpty());
    const TResultat r = Executer(QStringLiteral("sh"), {QStringLiteral("-ec"), QString::fromUtf8(commandes)}, Dossier);
    ASSERT_EQ(r.Code, 0) << r.Sortie.toStdString();
  }
  // The signature and the public key stay the same for every call. Only the file and the manifest
  // vary, so a refusal comes from one of those two.
  TResultat Verifier(const QString& fichier, const QString& manifeste = QStringLiteral("Setup.exe.manifeste")) {
    return Executer(Relais, {QStringLiteral("-VerifierMiseAJour"), fichier, manifeste, QStringLiteral("Setup.exe.manifeste.sig"),
                             QStringLiteral("maj-cle-publique.pem")},
                    Dossier);
  }

  QTemporaryDir FDossier;
  QString Dossier;
  QString Marque;
};

TEST_F(MiseAJourE2e, LesCommandesDuReadmeFontUnManifesteQueLeRelaisAccepteSeul) {
  EXPECT_EQ(Lire(FDossier.filePath(QStringLiteral("Setup.exe.manifeste.sig"))).size(), 64);
  const TResultat bon = Verifier(QStringLiteral("Setup.exe"));
  EXPECT_EQ(bon.Code, 0) << bon.Sortie.toStdString();
  // Another file, a manifest changed after signing, a file missing: refused.
  Ecrire(FDossier.filePath(QStringLiteral("Autre.exe")), QByteArray(100, 'x'));
  EXPECT_EQ(Verifier(QStringLiteral("Autre.exe")).Code, 1);
  QByteArray change = Lire(FDossier.filePath(QStringLiteral("Setup.exe.manifeste")));
  // The altered version is higher than the signed one, so it gives no reason to refuse the
  // manifest as too old. The check on the output below ties the refusal to the signature.
  change.replace("21.0.0.16", "21.0.0.17");
  Ecrire(FDossier.filePath(QStringLiteral("change.manifeste")), change);
  const TResultat refuse = Verifier(QStringLiteral("Setup.exe"), QStringLiteral("change.manifeste"));
  EXPECT_EQ(refuse.Code, 1);
  EXPECT_TRUE(refuse.Sortie.contains("signature")) << refuse.Sortie.toStdString();
  EXPECT_EQ(Verifier(QStringLiteral("absent.exe")).Code, 1);
}

TEST_F(MiseAJourE2e, LeScriptDExempleNInstalleQueSaCopieVerifiee) {
  const QString script = Sources + QStringLiteral("/scripts/installer-mise-a-jour.sh");
  // The README shows the script as it is.
  EXPECT_EQ(BlocDuReadme("<!-- script-installation -->", "<!-- fin-script-installation -->"), Lire(script));
  const QStringList environnement{QStringLiteral("RELAIS=") + Relais,
                                  QStringLiteral("CLE=") + FDossier.filePath(QStringLiteral("maj-cle-publique.pem"))};
  // QProcess hands over each argument without a shell, so the semicolons in the last one separate
  // no commands. The script must pass it on as a single parameter, which the installer writes to
  // Marque with a newline.
  const QStringList arguments{script, QStringLiteral("Setup.exe"), QStringLiteral("Setup.exe.manifeste"),
                              QStringLiteral("Setup.exe.manifeste.sig"), QStringLiteral("silencieux;/opt/velimar/;1234;")};
  const TResultat bon = Executer(QStringLiteral("sh"), arguments, Dossier, environnement);
  EXPECT_EQ(bon.Code, 0) << bon.Sortie.toStdString();
  EXPECT_EQ(Lire(Marque), QByteArray("silencieux;/opt/velimar/;1234;\n"));
  // A file changed after the relay's check: the script's own check refuses it, nothing runs.
  QFile::remove(Marque);
  QByteArray change = Lire(FDossier.filePath(QStringLiteral("Setup.exe")));
  // The replacement has the same six characters' length as "printf", so the file keeps its size
  // and only its content can give the change away.
  change.replace("printf", "echo  ");
  Ecrire(FDossier.filePath(QStringLiteral("Setup.exe")), change, true);
  const TResultat refuse = Executer(QStringLiteral("sh"), arguments, Dossier, environnement);
  EXPECT_NE(refuse.Code, 0);
  // The mark left by the first run was removed above, so a file found here could only come from
  // this second run.
  EXPECT_FALSE(QFile::exists(Marque));
}

}  // namespace
