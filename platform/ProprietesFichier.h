#pragma once
// File properties the portable classes cannot give: ownership checks on shared files and
// the identity of an open file.

#include <QString>

// True when the path names a regular file (not a symbolic link) that neither the group nor
// others may write, owned by the process's user or by root: a file another user cannot
// have planted or altered.
[[nodiscard]] bool FichierPartageDeConfiance(const QString& chemin);

// True when the open descriptor and the path designate the same file (the path was not
// removed, renamed or replaced since the descriptor was opened).
[[nodiscard]] bool DescripteurDesigneChemin(int descripteur, const QString& chemin);
