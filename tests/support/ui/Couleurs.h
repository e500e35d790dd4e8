#pragma once
// Colours as the drawing tests compare them with the pixels of a capture.

#include <QColor>

#include "ui/graphics/Couleur.h"

// The RGB of a toolkit colour, alpha left out.
inline QRgb Rgb(TColor c) { return VersQColor(c).rgb() & 0xFFFFFFu; }
