#pragma once
// Single files. Class methods only; ordinary failures answer false, 0 or an empty text and
// leave errno as the failed call set it. A symbolic link is deleted as a link: its target is
// never touched.

#include <QString>
#include <cstdint>

#include "foundation/time/KrDateTime.h"
#include "foundation/kernel/ObjetInterfacable.h"

class TFile : public TClasseNonInstanciable {
 public:
  // A file (not a folder) exists (links followed).
  [[nodiscard]] static bool Exists(const QString& APath);
  // Deletes the file; a symbolic link (to a file or a folder) is removed itself.
  static bool Delete(const QString& APath);
  // Whether both files hold the same bytes. Raises EFOpenError when one cannot be opened.
  [[nodiscard]] static bool SameFile(const QString& APath1, const QString& APath2);
  // Creation (birth) or last-write time, in local time, of the first entry that matches
  // APath (wildcards allowed in the file name); 0 when nothing matches. Where the file system
  // keeps no birth time, the creation time is the last-write time.
  [[nodiscard]] static TDateTime CreationTime(const QString& APath);
  [[nodiscard]] static TDateTime LastWriteTime(const QString& APath);
  // 64-bit size of the first entry that matches APath; 0 when nothing matches.
  [[nodiscard]] static int64_t GetSize(const QString& APath);
  // Every character of \ / : * ? " < > | or of AExtraIllegal replaced by AReplaceTo.
  [[nodiscard]] static QString ReplaceIllegalChars(const QString& APath, QChar AReplaceTo,
                                                   const QString& AExtraIllegal = {});
  // The path with the file name spelled as stored on disk (ASCII case ignored); empty when
  // the name is empty or no entry matches.
  [[nodiscard]] static QString ExactFileCase(const QString& APath);
  // A bare name made absolute against the current folder; a path with a folder unchanged.
  [[nodiscard]] static QString ExpandName(const QString& APath);
  // Sets the file's creation time. Linux file systems do not let a program set the birth
  // time: the file is opened and left as it is.
  static void ModifierDateDeCreationDuFichier(const QString& ANomFichier, TDateTime aDateCreation);
  // Whether the process can really create a file in the folder (tried by creating and
  // deleting a file named by a new GUID).
  [[nodiscard]] static bool DroitReelDEcrireDansRepertoire(const QString& APathRep);
  // The path starts with two separators (a network path: "//" or "\\").
  [[nodiscard]] static bool EstCheminUNC(const QString& APathRep);
  // A new unique file in APathRep (the temporary folder when empty), its name starting with
  // APrefixe; the empty file is created. With AExtension ("." included) that file is deleted
  // again and the name's extension replaced: the name then designates no existing file.
  // Empty text on failure.
  [[nodiscard]] static QString NomFichierTemporaire(const QString& APathRep, const QString& APrefixe,
                                                    const QString& AExtension = {});
};

// Copies a file; an existing target is replaced only with AEcraser (atomically: the copy is
// written beside the target and renamed over it). The result is the copy's success.
bool CopierFichier(const QString& ASource, const QString& ACible, bool AEcraser);
