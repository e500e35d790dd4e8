#pragma once
// The program's own mouse cursors, numbered 1 to 35, loaded by name from the program's picture
// resources (PNG pictures, hot spot at the top-left) into the screen's cursor table. A cursor
// whose picture is missing is the arrow. Main thread, with a GUI application.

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
