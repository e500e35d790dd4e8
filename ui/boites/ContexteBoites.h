#pragma once
// What the boxes read of the application (kept apart: the application's header and the
// toolkit's controls each name their own notify event).

#include <QString>

// The display name (or, with AAvecAnnee, the name with its year) of the registered application
// information, else the program's file name without folder and extension.
[[nodiscard]] QString NomApplicationBoites(bool AAvecAnnee);
