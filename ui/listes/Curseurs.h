#pragma once
// The program's own mouse cursors, numbered 1 to 35, loaded by name into the screen's cursor
// table: the PNG picture of that name among the program's resources when there is one, else the
// list's own drawing of it (ImagesListes); magenta is transparent, the hot spot at the top-left.
// A number without a cursor, or a picture that cannot be made, gives the arrow. Main thread,
// with a GUI application.

#include <QCursor>
#include <QString>

inline constexpr int KNombreCurseurs = 35;

// The resource name of a custom cursor number (empty outside 1..35).
[[nodiscard]] QString NomCurseur(int ANumero);
// Loads every custom cursor of the table into the screen's cursor table.
void ChargerCurseurs();
// The cursor of that number in the screen's cursor table: the custom cursors once loaded, the
// arrow for a number without a cursor.
[[nodiscard]] QCursor CurseurEcran(int ANumero);
// Whether a custom cursor of that number was loaded from its picture.
[[nodiscard]] bool CurseurCharge(int ANumero);
