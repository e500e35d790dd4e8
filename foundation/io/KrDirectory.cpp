/*
 * Creates, lists, counts, copies and deletes folders, and turns CSIDL folder codes into Linux
 * paths. Listing, counting, copying and emptying all go through Lister, which returns hidden
 * entries and links as well; each method then applies its own rule to them. The recursive methods
 * enter real folders only, never links to folders, so they stay inside the tree they were given.
 * Failures come back as false or an empty result, without a reason.
 */
#include "foundation/io/KrDirectory.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>

#include "foundation/application/ContexteApplication.h"
#include "foundation/io/KrFile.h"
#include "foundation/io/KrPath.h"

namespace {

// System adds broken links, sockets and the like. Without it or Hidden, DeleteContent would leave
// such entries behind and the rmdir in Delete would fail.
constexpr QDir::Filters KToutes = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

// "*.*" (every entry, as the masks were written) and an empty mask mean "*".
QString MasqueLinux(const QString& masque) {
  // Taken literally, "*.*" would require a dot and miss a file named "LISEZMOI".
  if (masque.isEmpty() || masque == QStringLiteral("*.*")) return QStringLiteral("*");
  return masque;
}

// The entries of the folder matching the mask, sorted by name; links are not resolved.
QFileInfoList Lister(const QString& dossier, const QString& masque) {
  // QDir takes an empty path as the current folder, so this test keeps DeleteContent("") from
  // emptying the working directory.
  if (dossier.isEmpty()) return {};
  const QDir d(TPath::Expand(dossier));
  return d.entryInfoList({MasqueLinux(masque)}, KToutes, QDir::Name);
}

// isDir follows links, so a link to a folder answers true to it; the second test sets such links
// apart.
bool EstDossierReel(const QFileInfo& i) { return i.isDir() && !i.isSymLink(); }

bool CommenceParUnPoint(const QFileInfo& i) { return i.fileName().startsWith(u'.'); }

bool CreerSiAbsent(const QString& dossier) {
  return TDirectory::Exists(dossier) || TDirectory::CreateDirectory(dossier);
}

}  // namespace

bool TDirectory::CreateDirectory(const QString& APath) {
  if (APath.isEmpty()) return false;
  return QDir().mkpath(APath) && Exists(APath);
}

bool TDirectory::Exists(const QString& APath) { return !APath.isEmpty() && QFileInfo(APath).isDir(); }

bool TDirectory::Delete(const QString& APath, bool ARecursive) {
  if (APath.isEmpty()) return false;
  const QFileInfo info(APath);
  if (info.isSymLink()) return TFile::Delete(APath);  // the link only, never its target's content
  // Without ARecursive the folder must already be empty, since rmdir refuses one that still has
  // entries.
  bool contenu = true;
  if (ARecursive) contenu = DeleteContent(APath, QStringLiteral("*"));
  if (::rmdir(QFile::encodeName(APath).constData()) != 0) return false;
  return contenu;
}

// The filter applies to this level only, and a matching folder goes with everything in it: "*.tmp"
// removes the folder "a.tmp" whole but leaves "b/c.tmp". Dot folders are deleted too. The first
// failure stops the work, and what was already deleted stays deleted.
bool TDirectory::DeleteContent(const QString& APath, const QString& AFiltre) {
  for (const QFileInfo& e : Lister(APath, AFiltre)) {
    const bool ok = EstDossierReel(e) ? Delete(e.filePath(), true) : TFile::Delete(e.filePath());
    if (!ok) return false;
  }
  return true;
}

QStringList TDirectory::GetDirectories(const QString& APath) {
  QStringList r;
  // Returns bare names, not paths. Links to folders are included here, unlike in the recursive
  // methods.
  for (const QFileInfo& e : Lister(APath, QStringLiteral("*")))
    if (e.isDir() && !CommenceParUnPoint(e)) r << e.fileName();
  return r;
}

QStringList TDirectory::GetFiles(const QString& APath, const QString& AMasque, bool AUniquementLesFichiers) {
  QStringList r;
  for (const QFileInfo& e : Lister(APath, AMasque)) {
    // The leading dot hides folders only: a file ".profil" is listed, a folder ".cache" is not.
    if (!e.isDir())
      r << e.fileName();
    else if (!AUniquementLesFichiers && !CommenceParUnPoint(e))
      r << e.fileName();
  }
  return r;
}

int TDirectory::FilesCount(const QString& APath) {
  int n = 0;
  for (const QFileInfo& e : Lister(APath, QStringLiteral("*")))
    if (!e.isDir()) ++n;
  return n;
}

int TDirectory::AllFilesCount(const QString& APath, const QString& AFiltre, bool AAvecSousRepertoire) {
  int n = 0;
  for (const QFileInfo& e : Lister(APath, AFiltre)) {
    if (!e.isDir())
      ++n;
    else if (AAvecSousRepertoire && EstDossierReel(e) && !CommenceParUnPoint(e))
      n += AllFilesCount(e.filePath(), AFiltre, true);
  }
  return n;
}

// A failure does not stop the copy: the remaining entries are still tried and the result is false
// at the end. Dot folders and links to folders are passed over without counting as failures.
bool TDirectory::CopyDirectory(const QString& APath, const QString& APathDest,
                               bool AAvecRecopieDesRepertoireVide, IProgression* AProgression) {
  bool ok = true;
  for (const QFileInfo& e : Lister(APath, QStringLiteral("*"))) {
    if (!e.isDir()) {
      if (!CreerSiAbsent(APathDest)) {
        ok = false;
        continue;
      }
      const QString cible = TPath::Make(APathDest, e.fileName());
      // exists follows links and reports a broken one as absent; the isSymLink test catches it. A
      // skipped file is neither a failure nor a step of progress: with 10 files of which 3 are
      // already there, Avancer is called 7 times at most.
      if (QFileInfo(cible).exists() || QFileInfo(cible).isSymLink()) continue;  // never replaced
      if (!CopierFichier(e.filePath(), cible, false)) {
        ok = false;
        continue;
      }
      if (AProgression) AProgression->Avancer(1);
    } else if (EstDossierReel(e) && !CommenceParUnPoint(e)) {
      if (AAvecRecopieDesRepertoireVide && !CreerSiAbsent(APathDest)) ok = false;
      if (!CopyDirectory(e.filePath(), TPath::Make(APathDest, e.fileName()), AAvecRecopieDesRepertoireVide,
                         AProgression))
        ok = false;
    }
  }
  return ok;
}

// The path is only computed, not created. An unlisted code gives an empty text.
QString TDirectory::SpecialFolder(int ACSIDL_Folder, void* /*AHandle*/) {
  auto premier = [](QStandardPaths::StandardLocation l) { return QStandardPaths::writableLocation(l); };
  QString r;
  switch (ACSIDL_Folder) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
      r = premier(QStandardPaths::DesktopLocation);
      break;
    case CSIDL_PERSONAL:
    case CSIDL_COMMON_DOCUMENTS:
      r = premier(QStandardPaths::DocumentsLocation);
      break;
    case CSIDL_MYMUSIC:
      r = premier(QStandardPaths::MusicLocation);
      break;
    case CSIDL_MYVIDEO:
      r = premier(QStandardPaths::MoviesLocation);
      break;
    case CSIDL_MYPICTURES:
      r = premier(QStandardPaths::PicturesLocation);
      break;
    case CSIDL_FONTS:
      r = premier(QStandardPaths::FontsLocation);
      break;
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA:
      // The generic location carries no application name, so callers get the parent folder shared
      // by all programs.
      r = premier(QStandardPaths::GenericDataLocation);
      break;
    case CSIDL_INTERNET_CACHE:
      r = premier(QStandardPaths::GenericCacheLocation);
      break;
    case CSIDL_PROFILE:
      r = premier(QStandardPaths::HomeLocation);
      break;
    case CSIDL_COMMON_APPDATA:
      // The machine-wide data folder of the application context.
      r = RepertoireDonneesCommunesApplication();
      // One final slash is dropped, "/a/b/" becoming "/a/b"; the size test keeps the root "/" from
      // turning into an empty path.
      if (r.size() > 1 && r.endsWith(u'/')) r.chop(1);
      break;
    default:
      break;
  }
  return r;
}
