#pragma once
// Desktop launchers: a freedesktop ".desktop" file that starts a program with its arguments.
//
// The file's name is the launcher's name reduced to the text after its last "\", ":" or "/",
// control characters dropped, with ".desktop" added. `Exec` holds the target and the arguments,
// each quoted as the Desktop Entry rules ask ("%" doubled, `"`, "`", "$" and "\" escaped), so
// that the program gets them exactly; `Comment` the description, `Icon` and `Path` when given.
// A file already there is never overwritten (created with O_EXCL).
//
// Locations: 0 the user's desktop folder (XDG, which must exist), 3 "$XDG_DATA_HOME/applications"
// (created when missing); the others have no folder.

#include <QString>
#include <QStringList>

enum TypeResultatRaccourci : int {
  RR_Cree = 0,
  RR_Erreur = 1,
  RR_ExisteDeja = 2,
  RR_NonCree = 3,
};

enum TypeEmplacementRaccourci : int {
  ER_Bureau = 0,
  ER_LancementRapide = 1,
  ER_EnvoyerVers = 2,
  ER_MenuDemarrer = 3,
};

// The launcher's file name for that name; empty when nothing is left of it.
[[nodiscard]] QString NomFichierRaccourci(const QString& nom);
// The `Exec` value (as written in the file) for a program and its arguments.
[[nodiscard]] QString LigneExecRaccourci(const QString& cible, const QStringList& arguments);
// The folder of a location; empty when it has none.
[[nodiscard]] QString DossierRaccourcis(int emplacement);

// Creates the launcher; a TypeResultatRaccourci. A non-empty subfolder (relative, without
// "..") goes between the location's folder and the file.
int CreerRaccourci(const QString& nom, const QString& cible, const QStringList& arguments, const QString& sousDossier,
                   int emplacement, const QString& dossierTravail, const QString& description,
                   const QString& fichierIcone);
