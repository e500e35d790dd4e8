#pragma once
// Folders. Class methods only; ordinary failures answer false, 0 or an empty list.
// A symbolic link found inside a folder is handled as a link: deleting a folder's content
// removes the link and never the target's content, and counting and copying do not descend
// into linked folders.

#include <QString>
#include <QStringList>

#include "foundation/kernel/ObjetInterfacable.h"
#include "foundation/kernel/Progression.h"

// Special-folder numbers understood by TDirectory::SpecialFolder (the XDG folders of
// QStandardPaths; the machine-wide data folder is that of the application context).
constexpr int CSIDL_DESKTOP = 0x0000;
constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_MYMUSIC = 0x000D;
constexpr int CSIDL_MYVIDEO = 0x000E;
constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
constexpr int CSIDL_FONTS = 0x0014;
constexpr int CSIDL_APPDATA = 0x001A;
constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
constexpr int CSIDL_INTERNET_CACHE = 0x0020;
constexpr int CSIDL_COMMON_APPDATA = 0x0023;
constexpr int CSIDL_MYPICTURES = 0x0027;
constexpr int CSIDL_PROFILE = 0x0028;
constexpr int CSIDL_COMMON_DOCUMENTS = 0x002E;

class TDirectory : public TClasseNonInstanciable {
 public:
  // Creates the folder and its missing parents; true when it exists afterwards.
  static bool CreateDirectory(const QString& APath);
  // A folder exists (links followed).
  [[nodiscard]] static bool Exists(const QString& APath);
  // With ARecursive, first DeleteContent(APath, "*"); then removes the folder (a symbolic
  // link is removed as a link, its target left alone). False when the removal fails, else
  // the result of DeleteContent (true without ARecursive).
  static bool Delete(const QString& APath, bool ARecursive = false);
  // Deletes the entries of APath that match AFiltre ("*.*" means every entry): folders with
  // their content, files and links. Stops at the first failure (false); true when nothing
  // matched.
  static bool DeleteContent(const QString& APath, const QString& AFiltre = QStringLiteral("*"));
  // Names of the sub-folders whose names do not begin with ".", sorted by name.
  [[nodiscard]] static QStringList GetDirectories(const QString& APath);
  // Names matching AMasque that are files; without AUniquementLesFichiers also the folders
  // whose names do not begin with ".". Sorted by name.
  [[nodiscard]] static QStringList GetFiles(const QString& APath,
                                            const QString& AMasque = QStringLiteral("*"),
                                            bool AUniquementLesFichiers = true);
  // Number of files (not folders) in the folder.
  [[nodiscard]] static int FilesCount(const QString& APath);
  // Number of files matching AFiltre; with AAvecSousRepertoire, plus the files of each
  // matching sub-folder whose name does not begin with "." (recursively, links not followed).
  [[nodiscard]] static int AllFilesCount(const QString& APath, const QString& AFiltre = QStringLiteral("*"),
                                         bool AAvecSousRepertoire = false);
  // Copies the files of APath into APathDest, never replacing an existing file there, and
  // the sub-folders whose names do not begin with "." the same way (links to folders are
  // not followed). A destination folder is created when a file goes into it, or, with
  // AAvecRecopieDesRepertoireVide, when its source holds a sub-folder. AProgression (may be
  // null) advances by 1 after each file copied. True when no copy and no folder creation
  // failed (a file left alone because the target exists is not a failure).
  static bool CopyDirectory(const QString& APath, const QString& APathDest,
                            bool AAvecRecopieDesRepertoireVide = false, IProgression* AProgression = nullptr);
  // The folder standing for a special-folder number; empty text for a number it does not
  // know. AHandle is kept for callers that pass a window and is not used.
  [[nodiscard]] static QString SpecialFolder(int ACSIDL_Folder, void* AHandle = nullptr);
};
