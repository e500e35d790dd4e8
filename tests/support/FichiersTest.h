#pragma once
// Small file helpers for tests working in temporary folders.

#include <QByteArray>
#include <QString>

// Writes the bytes to the file (created with its missing folders, or emptied first); the path.
QString EcrireFichier(const QString& chemin, const QByteArray& contenu = "x");
// The file's bytes; "<absent>" when it cannot be read.
[[nodiscard]] QByteArray LireFichier(const QString& chemin);
