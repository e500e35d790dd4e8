#pragma once
// The application's long-text display: a title and a long text (a message and its detail) that
// the user reads and closes. The user interface installs a window of its own; until then the
// text goes to the message entry point. Main thread only.

#include <QString>

using TypeAfficherTexteLong = void (*)(const QString& Titre, const QString& Texte);
// The routine behind AfficherTexteLong: null until the first call installs the default, or
// until the user interface installs its own.
extern TypeAfficherTexteLong CrochetAfficherTexteLong;

void AfficherTexteLong(const QString& Titre, const QString& Texte);
// The default: a simple message box with the text.
void AfficherTexteLongParDefaut(const QString& Titre, const QString& Texte);
