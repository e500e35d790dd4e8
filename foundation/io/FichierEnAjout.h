#pragma once
// A file the program only appends to, as its logs: its folder created without following a
// symbolic link, the file opened for appending (created with the rights given when missing,
// whatever the umask), never through a symbolic link, only a regular file, and held under an
// open-file-description write lock while open, which keeps other writers out. Outcomes are
// values: what failed and the system's error code, for the caller to word.
//
// Ownership: a TFichierEnAjout owns its descriptor and closes it (releasing the lock) when it goes.

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <cstdint>

enum class TErreurFichierEnAjout {
  Aucune,
  LienSymbolique,   // the folder or the file is a symbolic link
  CreationDossier,  // the folder could not be created, or something else stands at its place
  Ouverture,        // the file could not be opened, or is not a regular file
  Occupe,           // another writer holds the file
  Ecriture,         // its size could not be read, or writing failed
};

struct TResultatFichierEnAjout {
  TErreurFichierEnAjout Erreur = TErreurFichierEnAjout::Aucune;
  int CodeSysteme = 0;  // errno of the failed call (0 when none)
  [[nodiscard]] explicit operator bool() const { return Erreur == TErreurFichierEnAjout::Aucune; }
};

// Creates the folder with those rights when missing (its parent must exist); a symbolic link
// or anything that is not a folder at its place is refused.
[[nodiscard]] TResultatFichierEnAjout CreerDossierSansLien(const QString& aDossier, mode_t aDroits);

class TFichierEnAjout {
 public:
  TFichierEnAjout() = default;
  ~TFichierEnAjout();
  TFichierEnAjout(const TFichierEnAjout&) = delete;
  TFichierEnAjout& operator=(const TFichierEnAjout&) = delete;

  // Opens the file for appending, created with `aDroits` when missing.
  [[nodiscard]] TResultatFichierEnAjout Ouvrir(const QString& aChemin, mode_t aDroits);
  // The size of the open file, in `aTaille`.
  [[nodiscard]] TResultatFichierEnAjout Taille(int64_t& aTaille) const;
  // Appends all the bytes (a write that takes nothing is a full disk, ENOSPC).
  [[nodiscard]] TResultatFichierEnAjout Ecrire(const QByteArray& aOctets);

 private:
  int FFd = -1;
};
