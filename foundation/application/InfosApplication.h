#pragma once
// The program's own folder: where its settings, journals and traces go.

#include <QString>

// The environment variable that names another writable folder in place of the executable's.
inline constexpr char KVariableDossierDonnees[] = "VELIMAR_DATA_DIR";

// The environment variable that names the machine-wide data folder (the per-version copies of
// the settings go under its Corvane/), in place of /var/lib.
inline constexpr char KVariableDossierCommun[] = "VELIMAR_DOSSIER_COMMUN";

// The machine-wide data folder, ending with "/": VELIMAR_DOSSIER_COMMUN when set and not empty,
// else /var/lib/. Read at each call.
[[nodiscard]] QString RepertoireDonneesCommunesMachine();

// The folder of the executable, absolute and ending with "/"; or, when VELIMAR_DATA_DIR is
// set and not empty, that folder (made absolute). Computed at the first call and kept until
// the class finalisers run.
[[nodiscard]] QString RepertoireApplication();

// The module's finaliser (registered at the first computation): forgets the folder.
void FinaliserInfosApplication();
