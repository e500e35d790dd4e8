#pragma once
// The program's fonts: Arial (metric-compatible Liberation Sans on Linux), of a size in points
// or in pixels, regular or bold.

#include <QFont>

[[nodiscard]] QFont PoliceArial(int APoints, bool AGras = false);
[[nodiscard]] QFont PoliceArialPixels(int APixels, bool AGras = false);
