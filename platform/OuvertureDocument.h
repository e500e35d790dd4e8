#pragma once
// Opens a local document in the user's default application (the desktop's "open"). The
// routine can be replaced program-wide (tests replace it so that nothing is launched).

#include <QString>
#include <functional>

using TOuvreurDocument = std::function<bool(const QString& chemin)>;

// Opens the file; false when no application could be started for it.
bool OuvrirDocument(const QString& chemin);

// Installs the routine OuvrirDocument uses (an empty one restores the default, which runs
// "xdg-open" with the path as its one argument); answers the previous one.
TOuvreurDocument DefinirOuvreurDocument(TOuvreurDocument ouvreur);
