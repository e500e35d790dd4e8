#pragma once
// The cell-text drawing procedures the screens' drawing procedures use. Flags are Qt's
// alignment flags with Qt::TextWordWrap; prefix characters are never interpreted.

#include <QRect>
#include <QString>

class QPainter;

// Fills the rectangle with the painter's brush, then draws the text in it narrowed by AMargeX on
// both sides and AMargeY at the top.
void DessinerTexteCellule(QPainter& ACanvas, const QRect& ARect, int AMargeX, int AFlags, const QString& ATexte,
                          int AMargeY = 0);
// Draws the text on a transparent background; a centred text wider than the rectangle less 3 is
// drawn 3 px in from both sides and, without word wrapping, no longer centred. Without word
// wrapping the text stays on one line.
void DessinerTexteRectangle(QPainter& ACanvas, const QRect& ARect, const QString& ATexte, int AFlags);
// Fills the rectangle, then draws the text word-wrapped and centred in the room it leaves;
// inactive, engraved (highlight 1 px right and down, then the shadow in place).
void DessinerTexteCentre(QPainter& ACanvas, const QRect& ARect, const QString& ATexte, bool AActif);
