#pragma once
// Text contrast as the interface tests measure it on captures: the WCAG 2 contrast ratio
// (1:1 to 21:1) between a caption's pixels and the background they are drawn on. Captions a
// user must read need at least 4.5:1 (level AA).

#include <QImage>
#include <QRect>
#include <QString>
#include <string>

#include "ui/graphics/JeuxCouleurs.h"

inline constexpr double KContrasteMinimum = 4.5;

// The three schemes the screens' captures are tried in: the neutral grey one, the reference
// one (the default skin's) and the violet one.
inline constexpr int KJeuxEssai[] = {KJeuCouleursNeutre, KJeuCouleursReference, KJeuCouleursViolette};

// The contrast ratio of two colours, the lighter one's luminance over the darker one's (the
// toolkit's own measure, ContrasteCouleurs).
[[nodiscard]] double RapportContraste(QRgb A, QRgb B);

// The contrast of a caption from two pictures of the same place, one with the caption and one
// without it (the same widget with an empty caption): the pixels that differ are the caption's,
// each against the background pixel under it. Anti-aliased edges only blend the caption's colour
// with the background: in each cell of a 4 × 3 grid over the zone, the caption's strongest
// pixel gives the cell's contrast, and the weakest cell (with a few caption pixels at least) is
// the answer, so that a background that changes along the caption, a gradient, is judged where
// it is worst. 0 when no pixel differs (no caption).
[[nodiscard]] double ContrasteLegende(const QImage& AAvec, const QImage& ASans, QRect AZone = QRect());

// The same from one picture: the background is the zone's most frequent colour, the caption's
// colour its pixel that stands out most from it (for plain backgrounds, and a zone holding the
// caption only).
[[nodiscard]] double ContrasteSurFondUni(const QImage& AImage, QRect AZone = QRect());

// A message for a failed check: the caption's name and the ratio found.
[[nodiscard]] std::string DecrireContraste(const QString& ALegende, double ARapport);
