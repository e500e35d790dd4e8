/*
 * Helpers for programs that start, feed and watch other processes. PreparerRelaisProgramme lays
 * out a folder tree and an environment for the relay program, and stops at the first step that
 * fails. The other functions stand alone: one reads a password, two turn the Qt event loop from
 * the calling thread, and one samples the processor time of a process by its pid.
 */
#include "tools/OutilsReseauTest/OutilsProcessus.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include "communication/frames/CryptageInternet.h"

bool LireMotDePasse(const QString& aSource, QString& aMotDePasse) {
  QFile fichier;
  // The file gets its name only in the second branch, where the comma expression sets it just
  // before opening; standard input is opened from the existing handle.
  const bool ouvert =
      aSource == QStringLiteral("-")
          ? fichier.open(stdin, QIODevice::ReadOnly | QIODevice::Text)
          : (fichier.setFileName(aSource), fichier.open(QIODevice::ReadOnly | QIODevice::Text));
  if (!ouvert) return false;
  QTextStream flux(&fichier);
  // No line at all (an empty file or input) is no password; an empty line is an empty one.
  aMotDePasse = flux.readLine();
  return !aMotDePasse.isNull();
}

// The condition is tested before the deadline on each turn, so one that already holds returns true
// without turning the loop, even with a limit of 0.
bool TournerJusqua(const std::function<bool()>& aCondition, int aLimiteMs) {
  const QDeadlineTimer limite(aLimiteMs);
  while (!aCondition()) {
    if (limite.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  }
  return true;
}

void LaisserFinirSuppressions() {
  for (int tour = 0; tour < 20; ++tour) {
    // processEvents does not deliver deferred deletions when no event loop is running, so they are
    // sent explicitly. Several rounds are made because destroying one object can queue the
    // deletion of another.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

double TempsCpuProcessus(qint64 aPid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(aPid));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  // The command name may itself hold spaces or parentheses, so the split starts after the last
  // ")". For "42 (a b) S 1 ...", field 0 is "S", and utime and stime are at indexes 11 and 12.
  const QByteArray texte = stat.readAll();
  // utime and stime: the 12th and 13th fields after the command's closing parenthesis.
  const QList<QByteArray> champs = texte.mid(texte.lastIndexOf(')') + 2).split(' ');
  if (champs.size() < 13) return -1;
  // Both counters are in clock ticks: 150 user and 50 system ticks at 100 ticks per second give
  // 2.0 seconds.
  return static_cast<double>(champs[11].toLongLong() + champs[12].toLongLong()) /
         static_cast<double>(::sysconf(_SC_CLK_TCK));
}

bool PreparerRelaisProgramme(const QString& aRacine, const QString& aProgramme, uint16_t aPort,
                             const QString& aMotDePasse, QProcessEnvironment& aEnvironnement) {
  const QDir racine(aRacine);
  for (const char* d : {"donnees", "xdg-data", "xdg-config", "machine", "credentials", "commun"})
    if (!racine.mkpath(QString::fromLatin1(d))) return false;
  // QFile::copy does not overwrite, so a folder that already holds these files makes the function
  // return false.
  for (const QString& f : {QStringLiteral("Config.lng"), QStringLiteral("VELIMAR_fr.rcc")})
    if (!QFile::copy(QFileInfo(aProgramme).dir().filePath(f),
                     racine.filePath(QStringLiteral("donnees/") + f)))
      return false;
  QFile xcfg(racine.filePath(QStringLiteral("donnees/RelaisVELIMAR.xcfg")));
  if (!xcfg.open(QIODevice::WriteOnly)) return false;
  xcfg.write(QStringLiteral(
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ROOT>\r\n  <ParametresConnexionServeur>\r\n"
                 "    <ActivationUDP>false</ActivationUDP>\r\n    <PortTCP>%1</PortTCP>\r\n"
                 "  </ParametresConnexionServeur>\r\n</ROOT>\r\n")
                 .arg(aPort)
                 .toUtf8());
  xcfg.close();
  QFile secret(racine.filePath(QStringLiteral("credentials/motdepasse")));
  if (!secret.open(QIODevice::WriteOnly)) return false;
  // The permissions are narrowed before the secret is written, so its content is not exposed under
  // the default ones.
  secret.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  secret.write(TCryptageInternet::CryptageStringService(aMotDePasse, true).toUtf8());
  secret.close();
  // Reached only once every file is in place: after a failure the caller's environment is
  // unchanged.
  aEnvironnement = QProcessEnvironment::systemEnvironment();
  aEnvironnement.insert(QStringLiteral("VELIMAR_DATA_DIR"), racine.filePath(QStringLiteral("donnees")));
  aEnvironnement.insert(QStringLiteral("XDG_DATA_HOME"), racine.filePath(QStringLiteral("xdg-data")));
  aEnvironnement.insert(QStringLiteral("XDG_CONFIG_HOME"), racine.filePath(QStringLiteral("xdg-config")));
  aEnvironnement.insert(QStringLiteral("VELIMAR_REGISTRE_MACHINE"),
                        racine.filePath(QStringLiteral("machine")));
  aEnvironnement.insert(QStringLiteral("CREDENTIALS_DIRECTORY"),
                        racine.filePath(QStringLiteral("credentials")));
  aEnvironnement.insert(QStringLiteral("VELIMAR_DOSSIER_COMMUN"), racine.filePath(QStringLiteral("commun")));
  aEnvironnement.insert(QStringLiteral("VELIMAR_ADRESSE_DIFFUSION"), QStringLiteral("127.0.0.1"));
  aEnvironnement.insert(QStringLiteral("VELIMAR_ADRESSE_ECOUTE"), QStringLiteral("127.0.0.1"));
  aEnvironnement.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  // Otherwise the program would inherit the notification socket of a service the caller itself
  // runs in.
  aEnvironnement.remove(QStringLiteral("NOTIFY_SOCKET"));
  return true;
}
