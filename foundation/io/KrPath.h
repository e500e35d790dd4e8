#pragma once
// Building and testing paths. Paths use "/"; the "drive part" of a path is the path itself
// when it is absolute (starts with "/"), and nothing otherwise. Class methods only; ordinary
// failures answer false or an empty text.

#include <QString>

#include "foundation/kernel/ObjetInterfacable.h"

class TPath : public TClasseNonInstanciable {
 public:
  // AFileName when ADirectory is empty or AFileName is absolute; otherwise ADirectory with
  // one trailing "/" then AFileName. With AExpand the result is made absolute against the
  // current folder and "." and ".." are resolved (a trailing "/" is kept).
  [[nodiscard]] static QString Make(const QString& ADirectory, const QString& AFileName,
                                    bool AExpand = false);
  // A file or a folder of that name exists (links followed).
  [[nodiscard]] static bool Exists(const QString& APath);
  // Wildcard comparison: "*" (any sequence) and "?" (any one character) may stand on either
  // side; the comparison ignores case. When both paths have a folder part their absolute
  // forms are compared, otherwise the bare file names.
  [[nodiscard]] static bool Correspondent(const QString& APath1, const QString& APath2);
  // Every %NAME% replaced by the environment variable's value; an undefined variable is
  // left as written.
  [[nodiscard]] static QString SubstituerVariablesDEnvironnement(const QString& APath);

  // The absolute, normalised form of a path (helper of Make and Correspondent).
  [[nodiscard]] static QString Expand(const QString& APath);
  // The "drive part": the path when absolute, else empty.
  [[nodiscard]] static QString PartieLecteur(const QString& APath);
  // Whether the path names a folder as well as a file name ("a/b", "/b").
  [[nodiscard]] static bool AUnePartieDossier(const QString& APath);
};

// The user's temporary folder, ending with "/".
[[nodiscard]] QString RepertoireTemporaire();

// Ensures one trailing "/" (an empty text stays empty).
[[nodiscard]] QString AvecSeparateurFinal(const QString& chemin);

// The text upper-cased code unit by code unit (its length never changes).
[[nodiscard]] QString MajusculesParUnite(const QString& texte);
