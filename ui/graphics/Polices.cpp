/*
 * Builds Arial fonts sized either in points, which depend on the device's resolution, or in
 * pixels, which do not.
 */
#include "ui/graphics/Polices.h"

QFont PoliceArial(int APoints, bool AGras) {
  QFont police(QStringLiteral("Arial"));
  police.setPointSize(APoints);
  police.setBold(AGras);
  return police;
}

QFont PoliceArialPixels(int APixels, bool AGras) {
  QFont police(QStringLiteral("Arial"));
  police.setPixelSize(APixels);
  police.setBold(AGras);
  return police;
}
