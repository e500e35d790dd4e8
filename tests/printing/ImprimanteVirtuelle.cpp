/*
 * Runs a private print scheduler in a temporary folder, gives it one PDF queue and reads back what
 * the printed jobs leave behind. The constructor does the whole setup; a step that fails leaves a
 * reason instead of throwing, so callers look at the reason before they print. Jobs go through the
 * scheduler to a small shell backend, which writes a title file and then a PDF named by job
 * number. Waiting and reading work from those files alone, while the job count asks the scheduler.
 * The destructor resets the CUPS server, then stops the daemon before its folder is deleted.
 */
#include "printing/ImprimanteVirtuelle.h"

#include <cups/cups.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace {

const char* const KNomFile = "VirtualPDF";

// Passes PDF through untouched to the queue's backend; three paper sizes, A4 first.
const char* const KPpd = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "VIRTPDF.PPD"
*Manufacturer: "Velimar"
*Product: "(Virtual PDF)"
*ModelName: "Virtual PDF"
*ShortNickName: "Virtual PDF"
*NickName: "Virtual PDF"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsFilter: "application/pdf 0 -"
*OpenUI *PageSize/Page Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*PageSize A5/A5: "<</PageSize[420 595]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageRegion Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*PageRegion A5/A5: "<</PageSize[420 595]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "12 12 583 830"
*ImageableArea Letter/US Letter: "12 12 600 780"
*ImageableArea A5/A5: "12 12 408 583"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/US Letter: "612 792"
*PaperDimension A5/A5: "420 595"
*DefaultResolution: 300dpi
)PPD";

// The backend: the device URI names the folder; the document is written beside and renamed,
// after its title, so that a document seen is whole.
const char* const KBackend = R"SH(#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct capture "Unknown" "Capture"'; exit 0; fi
dossier=${DEVICE_URI#capture:}
printf '%s' "$3" > "$dossier/$1.titre"
if [ -n "$6" ]; then cat "$6"; else cat; fi > "$dossier/$1.tmp" || exit 1
mv "$dossier/$1.tmp" "$dossier/$1.pdf"
)SH";

// False when the file cannot be opened or is written short. Empty rights leave the default ones;
// the backend script needs its own, since the scheduler has to execute it.
bool Ecrire(const QString& chemin, const QByteArray& contenu, QFile::Permissions droits = {}) {
  QFile f(chemin);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(contenu) != contenu.size()) return false;
  f.close();
  return droits == QFile::Permissions() || f.setPermissions(droits);
}

}  // namespace

// Waits up to a minute for the program to end, and a timeout also gives an empty string. The exit
// code is not looked at, so a program that fails after printing still returns its output.
QString SortieProgramme(const QString& programme, const QStringList& arguments) {
  QProcess p;
  p.start(programme, arguments);
  if (!p.waitForStarted() || !p.waitForFinished(60000)) return QString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

TImprimanteVirtuelle::TImprimanteVirtuelle() {
  // Some steps return false without a reason, such as an invalid temporary folder; this text
  // stands in, so that an empty reason means ready.
  if (!Demarrer() && FRaison.isEmpty()) FRaison = QStringLiteral("the private CUPS scheduler did not start");
}

TImprimanteVirtuelle::~TImprimanteVirtuelle() {
  cupsSetServer(nullptr);
  // There is no process when setup stopped before the launch. The daemon gets 30 seconds to end by
  // itself before it is killed, and must be gone before the members are destroyed, as the
  // temporary folder goes with them.
  if (FCupsd && FCupsd->state() != QProcess::NotRunning) {
    FCupsd->terminate();
    if (!FCupsd->waitForFinished(30000)) {
      FCupsd->kill();
      FCupsd->waitForFinished(30000);
    }
  }
}

QString TImprimanteVirtuelle::Sorties() const { return FDossier.filePath(QStringLiteral("sorties")); }

// The order is fixed: folders and configuration first, then the daemon that reads them, then the
// queue that needs a running daemon, and last the redirection of this process's own printing.
bool TImprimanteVirtuelle::Demarrer() {
  // With folders given, the search covers those and not PATH, which for an ordinary user often
  // lacks the sbin folders.
  const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {"/usr/sbin", "/usr/local/sbin"});
  const QString lpadmin = QStandardPaths::findExecutable(QStringLiteral("lpadmin"), {"/usr/sbin", "/usr/bin"});
  if (cupsd.isEmpty() || lpadmin.isEmpty()) {
    FRaison = QStringLiteral("no VirtualPDF printer: cupsd or lpadmin missing (packages cups-daemon, cups-client)");
    return false;
  }
  if (!FDossier.isValid()) return false;
  const QDir d(FDossier.path());
  for (const char* sous : {"spool", "tmp", "cache", "state", "log", "sorties", "bin", "bin/backend"})
    if (!d.mkpath(QString::fromLatin1(sous))) return false;
  // The scheduler's programs are the system's, with our backend beside them.
  const QString systeme = QStringLiteral("/usr/lib/cups");
  // A folder the system does not have is skipped. The backend folder is not among these links: it
  // is a real folder, made above, to hold our script.
  for (const char* sous : {"filter", "daemon", "cgi-bin", "monitor", "notifier"})
    if (QFileInfo::exists(systeme + '/' + sous))
      QFile::link(systeme + '/' + sous, d.filePath(QStringLiteral("bin/") + sous));
  // One path used three times: the scheduler listens on it, lpadmin connects to it and this
  // process is pointed at it.
  FSocket = d.filePath(QStringLiteral("cups.sock"));
  const QString racine = d.path();
  // Requests need no authentication, so lpadmin can add the queue without a password prompt.
  const QByteArray conf = QStringLiteral(
                              "Listen %1\nLogLevel info\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                              "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                              "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                              .arg(FSocket)
                              .toUtf8();
  // The error log goes to stderr and not to a file: the wait for the start message below reads it
  // from the process's output.
  const QByteArray fichiers =
      QStringLiteral("ServerRoot %1\nServerBin %1/bin\nRequestRoot %1/spool\nTempDir %1/tmp\nCacheDir %1/cache\n"
                     "StateDir %1/state\nAccessLog %1/log/access_log\nErrorLog stderr\nPageLog %1/log/page_log\n"
                     "Printcap %1/printcap\n")
          .arg(racine)
          .toUtf8();
  const QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
  if (!Ecrire(d.filePath("cupsd.conf"), conf) || !Ecrire(d.filePath("cups-files.conf"), fichiers) ||
      !Ecrire(d.filePath("virtual.ppd"), KPpd) || !Ecrire(d.filePath("bin/backend/capture"), KBackend, executable))
    return false;

  FCupsd = std::make_unique<QProcess>();
  FCupsd->setProcessChannelMode(QProcess::MergedChannels);
  // With -f the daemon stays in the foreground, so the process held here is the scheduler itself
  // and stopping it in the destructor works.
  FCupsd->start(cupsd, {"-f", "-c", d.filePath("cupsd.conf"), "-s", d.filePath("cups-files.conf")});
  if (!FCupsd->waitForStarted(30000)) return false;
  // Ready once it says it listens on its socket.
  QByteArray journal;
  // One deadline for the whole wait: each read gets what is left of the minute. Output is gathered
  // in the journal, so a message split between two reads is still found.
  const QDeadlineTimer limite(60000);
  while (!journal.contains("Listening to")) {
    if (FCupsd->state() == QProcess::NotRunning || limite.hasExpired() ||
        !FCupsd->waitForReadyRead(static_cast<int>(limite.remainingTime())))
      break;
    journal += FCupsd->readAll();
  }
  // The loop also ends on a timeout or a dead process, hence the second look. The end of the log
  // goes into the reason.
  if (!journal.contains("Listening to")) {
    FRaison = QStringLiteral("the private CUPS scheduler did not start: ") + QString::fromUtf8(journal.right(400));
    return false;
  }
  // Success takes an end within a minute, a normal exit and code 0; otherwise lpadmin's own output
  // becomes the reason.
  const auto admin = [&](const QStringList& arguments) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(lpadmin, QStringList{"-h", FSocket} + arguments);
    const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok) FRaison = QStringLiteral("lpadmin failed: ") + QString::fromUtf8(p.readAll());
    return ok;
  };
  // The queue must exist before it can be made the default. The scheme of the device URI,
  // "capture", names the script in bin/backend, and the rest is the folder the script writes to.
  // The -E after -p enables the queue and lets it accept jobs.
  if (!admin({"-p", KNomFile, "-E", "-v", "capture:" + Sorties(), "-P", d.filePath("virtual.ppd")}) ||
      !admin({"-d", KNomFile}))
    return false;
  // This process's print support talks to our scheduler only.
  qunsetenv("LPDEST");
  // Either variable, when set, would take precedence over the server's default queue.
  qunsetenv("PRINTER");
  // CUPS tracks the server for each thread, so this holds for CUPS calls made from the thread that
  // builds the object.
  cupsSetServer(FSocket.toLocal8Bit().constData());
  return true;
}

QStringList TImprimanteVirtuelle::Documents() const {
  QStringList documents = QDir(Sorties()).entryList({"*.pdf"}, QDir::Files);
  // Sorted as numbers, since by name 10.pdf would come before 9.pdf. This has to precede the full
  // paths added below: a dot in a folder's name would cut the job number off.
  std::sort(documents.begin(), documents.end(),
            [](const QString& a, const QString& b) { return a.section('.', 0, 0).toInt() < b.section('.', 0, 0).toInt(); });
  for (QString& n : documents) n = QDir(Sorties()).filePath(n);
  return documents;
}

QStringList TImprimanteVirtuelle::AttendreTravaux(int n) {
  // Watching starts before the first count, so a document that lands between the count and the
  // loop still wakes the loop.
  QFileSystemWatcher veilleur({Sorties()});
  QEventLoop boucle;
  QTimer garde;
  garde.setSingleShot(true);
  QObject::connect(&garde, &QTimer::timeout, &boucle, &QEventLoop::quit);
  // The folder also changes for title and temporary files, so each signal counts the finished
  // documents anew.
  QObject::connect(&veilleur, &QFileSystemWatcher::directoryChanged, &boucle, [&] {
    if (Documents().size() >= n) boucle.quit();
  });
  // When enough documents are there already, no further change may come and the loop would sit
  // until the timer.
  if (Documents().size() < n) {
    garde.start(60000);  // a bound for a broken scheduler, not a timing
    boucle.exec();
  }
  return Documents();
}

QString TImprimanteVirtuelle::Titre(const QString& document) {
  // Swaps the four characters of ".pdf" for the title's suffix: 12.pdf leads to 12.titre. A title
  // file that cannot be opened gives an empty string.
  QFile f(document.left(document.size() - 4) + QStringLiteral(".titre"));
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

int TImprimanteVirtuelle::NombreTravaux() const {
  cups_job_t* travaux = nullptr;
  // A null name covers all the queues and 0 all users' jobs. The array is CUPS's allocation and is
  // freed here; the count alone is kept.
  const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &travaux, nullptr, 0, CUPS_WHICHJOBS_ALL);
  cupsFreeJobs(n, travaux);
  return n;
}
