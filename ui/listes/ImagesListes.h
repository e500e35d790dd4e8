#pragma once
// The list control's own pictures, drawn by the program: the creation row's indicators (on
// $C0C0C0, their transparent colour) and the custom cursors (32 × 32 on magenta, hot spot at the
// top-left: an arrow with the cursor's own sign). A picture of the same name among the program's
// resources takes their place.

#include <QImage>
#include <QString>

// The creation indicator of that resource name ("CREATIONGAUCHE", "CREATIONDROITE",
// "CREATIONPLUS"); a null picture for another name.
[[nodiscard]] QImage ImageCreationListe(const QString& ANom);
// The picture of a custom cursor (1..35); a null picture outside.
[[nodiscard]] QImage ImageCurseur(int ANumero);
