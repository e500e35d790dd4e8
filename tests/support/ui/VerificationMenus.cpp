#include "support/ui/VerificationMenus.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <cstdlib>

#include "ui/menus/KrMainMenu.h"
#include "ui/menus/MenuUtilitaires.h"

namespace {

// Sum of the three channels' differences: 0 for the same colour, 765 for black and white.
int Ecart(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

}  // namespace

void VerifierMenuPrincipalLisible(TKrMainMenu& AMenu, const char* ANom) {
  SCOPED_TRACE(ANom);
  int visibles = 0;
  for (QAction* haut : AMenu.actions()) {
    ASSERT_NE(haut->menu(), nullptr) << haut->text().toStdString();
    EXPECT_EQ(haut->menu()->style(), AMenu.StyleMenu()) << haut->text().toStdString();
    if (!haut->isVisible()) continue;
    ++visibles;
    for (QAction* a : haut->menu()->actions()) {
      if (a->isVisible() && !a->isSeparator()) {
        EXPECT_FALSE(TMenuUtilitaires::EstTitre(a)) << a->text().toStdString();
      }
    }
  }
  ASSERT_GT(visibles, 0);

  // Pixels of a caption: far enough from the background (the bar's own colour) to be read, and
  // enough of them to make letters.
  constexpr int KEcartLisible = 150;
  constexpr int KPixelsMinimum = 5;
  const QImage barre = AMenu.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(barre.isNull());
  for (QAction* haut : AMenu.actions()) {
    if (!haut->isVisible()) continue;
    const QRect zone = AMenu.actionGeometry(haut).intersected(barre.rect());
    ASSERT_FALSE(zone.isEmpty()) << haut->text().toStdString();
    const QRgb fond = barre.pixel(zone.topLeft());
    int lisibles = 0;
    for (int y = zone.top(); y <= zone.bottom(); ++y)
      for (int x = zone.left(); x <= zone.right(); ++x)
        if (Ecart(barre.pixel(x, y), fond) >= KEcartLisible) ++lisibles;
    EXPECT_GE(lisibles, KPixelsMinimum) << "caption " << haut->text().toStdString() << " on background "
                                        << std::hex << fond;
  }
}
