#pragma once
// Painting from skin objects: an area of a skin picture drawn into a rectangle as the object's
// resize mode says (magenta transparent), the rounded window of the skinned controls, and the
// dotted focus outline of buttons.

#include <QImage>
#include <QMargins>
#include <QRect>
#include <QRegion>

#include "ui/graphics/Couleur.h"
#include "ui/skin/KrbsSkinData.h"

class QPainter;

// The picture with the pixels of the transparent colour made fully transparent (32 bits).
[[nodiscard]] QImage ImageAvecTransparence(const QImage& AImage, TColor ATransparente = clFuchsia);

// The pixels of an area of the skin's pictures; a null picture when the area's picture is
// missing or the area lies outside it.
[[nodiscard]] QImage ImageZone(const TKrbsSkinData& ASkinData, const TZoneSkin& AZone);

// The background a caption drawn over the area stands on: the lightest and the darkest opaque
// colours of the area's middle half (its borders left out); both clBtnFace for an area without
// picture. A caption readable on both is readable on the whole area.
struct TFondZone {
  TColor Clair = clBtnFace;
  TColor Sombre = clBtnFace;
};
[[nodiscard]] TFondZone FondZone(const TKrbsSkinData& ASkinData, const TZoneSkin& AZone);

// Draws the area into ARect: mode 0 stretches it over the rectangle, 1 draws it at its own size
// at the rectangle's top-left, 2 stretches its middle between the margins (corners kept), 3 tiles
// its middle and edges between the margins. Magenta pixels are not drawn.
void DessinerZone(QPainter& APainter, const TKrbsSkinData& ASkinData, const TZoneSkin& AZone, const QRect& ARect,
                  int AModeRetaillage, const QMargins& AMarges);
void DessinerImageZone(QPainter& APainter, const QImage& AImage, const QRect& ARect, int AModeRetaillage,
                       const QMargins& AMarges);

// The window of a skinned control whose skin object is resolved: its rectangle with the corners
// rounded by a 5 × 5 ellipse.
[[nodiscard]] QRegion RegionControleSkin(int ALargeur, int AHauteur);

// A dotted outline in that colour: walked clockwise from the top-left corner along the
// rectangle's edges (right and bottom edges included), every other pixel set, the first skipped.
// An empty rectangle draws nothing.
void DessinerRectanglePointille(QPainter& APainter, const QRect& ARect, TColor ACouleur);
