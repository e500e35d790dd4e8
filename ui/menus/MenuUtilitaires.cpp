/*
 * Holds the painting and lookup helpers that the menu style calls while it measures, paints and
 * shapes menus. The drawing helpers paint straight onto the painter they are given, and the lookup
 * helpers work out an item's kind or position afresh from the menu's current action list, so
 * nothing needs refreshing when actions change. The one thing kept between calls is the pair of
 * check-mark images.
 */
#include "ui/menus/MenuUtilitaires.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyle>
#include <cmath>

namespace {

// receivers is protected in QObject; a pointer to it taken through a derived class may be
// called on any QObject.
struct TAccesSignaux : QObject {
  static int Recepteurs(const QObject* AObjet, const char* ASignal) {
    const auto recepteurs = &TAccesSignaux::receivers;
    return (AObjet->*recepteurs)(ASignal);
  }
};

QImage DessinerCoche(bool AActif) {
  QImage image(13, 13, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  const QColor couleur = AActif ? QColor(Qt::black) : QColor(0x80, 0x80, 0x80);
  // A tick three pixels thick: down from (3, 5) to (5, 7), then up to (9, 3).
  for (int epaisseur = 0; epaisseur < 3; ++epaisseur) {
    // The two strokes share (5, 7) and are repeated one row lower on each pass, so the last pass
    // reaches down to (5, 9), still inside the 13 × 13 image.
    for (int i = 0; i <= 2; ++i) image.setPixelColor(3 + i, 5 + i + epaisseur, couleur);
    for (int i = 0; i <= 4; ++i) image.setPixelColor(5 + i, 7 - i + epaisseur, couleur);
  }
  return image;
}

}  // namespace

// Calls itself for each sub-menu, so one call reaches the whole tree; an action whose menu is
// AMenu itself is skipped, as it would recurse without end. QWidget::setStyle does not take
// ownership, so AStyle has to outlive the menus.
void TMenuUtilitaires::Menu_SetItemEvent(QMenu* AMenu, QStyle* AStyle) {
  if (AMenu == nullptr) return;
  AMenu->setStyle(AStyle);
  for (QAction* a : AMenu->actions())
    if (a->menu() != nullptr && a->menu() != AMenu) Menu_SetItemEvent(a->menu(), AStyle);
}

void TMenuUtilitaires::Menu_DrawBackGround(QPainter& ACanvas, const QRect& ARect, TColor AColor) {
  ACanvas.fillRect(ARect, VersQColor(AColor));
}

void TMenuUtilitaires::Menu_DrawBorder(QPainter& ACanvas, const QRect& ARect, TColor AColor) {
  if (ARect.isEmpty()) return;
  const QColor c = VersQColor(AColor);
  ACanvas.fillRect(QRect(ARect.left(), ARect.top(), ARect.width(), 1), c);
  // QRect::bottom() is top + height - 1, and right() likewise, so the last row and column lie
  // inside the rectangle.
  ACanvas.fillRect(QRect(ARect.left(), ARect.bottom(), ARect.width(), 1), c);
  ACanvas.fillRect(QRect(ARect.left(), ARect.top(), 1, ARect.height()), c);
  ACanvas.fillRect(QRect(ARect.right(), ARect.top(), 1, ARect.height()), c);
}

void TMenuUtilitaires::Menu_DrawLineItem(QPainter& ACanvas, const QRect& ARect, TColor ALineColor, int ABarWidth,
                                         bool AL2R) {
  // The rectangle's right and bottom edges lie just outside it, as the line's limits count.
  const int droite = ARect.left() + ARect.width();
  const int y = (ARect.top() + ARect.top() + ARect.height()) / 2;
  // For a rectangle from x = 0, 100 wide, and a bar of 20, the line covers pixels 24 to 97 when
  // AL2R and 2 to 75 otherwise.
  const int debut = AL2R ? ARect.left() + ABarWidth + 4 : ARect.left() + 2;
  const int fin = AL2R ? droite - 2 : droite - ABarWidth - 4;
  if (fin > debut) ACanvas.fillRect(QRect(debut, y, fin - debut, 1), VersQColor(ALineColor));
}

void TMenuUtilitaires::Menu_GetSystemFont(TPolice& AFont) {
  AFont.Font = QApplication::font("QMenu");
  AFont.Couleur = DepuisQColor(QApplication::palette("QMenu").color(QPalette::Active, QPalette::WindowText));
}

void TMenuUtilitaires::Menu_DrawWindowBorder(QPainter& ACanvas, const QRect& ARect, TColor ABorderColor,
                                             TColor AFormColor) {
  // For a window of 100 × 50 at the origin, the outer frame runs from (0, 1) to (98, 48). That
  // leaves row 0, row 49 and column 99 free for the AFormColor fills below.
  const QRect r = ARect.adjusted(0, 1, -1, -1);
  Menu_DrawBorder(ACanvas, r, ABorderColor);
  Menu_DrawBorder(ACanvas, r.adjusted(1, 1, -1, -1), AFormColor);
  const QColor forme = VersQColor(AFormColor);
  ACanvas.fillRect(QRect(ARect.left(), ARect.bottom(), ARect.width(), 1), forme);
  ACanvas.fillRect(QRect(ARect.right(), ARect.top(), 1, ARect.height()), forme);
  ACanvas.fillRect(QRect(ARect.left(), ARect.top(), ARect.width(), 1), forme);
}

int TMenuUtilitaires::PremierItemVisible(const QMenu* AMenu) {
  if (AMenu == nullptr) return 0;
  const QList<QAction*> actions = AMenu->actions();
  for (int i = 0; i < actions.size(); ++i)
    if (actions[i]->isVisible()) return i;
  // 0 is also a real position, so a caller that must tell "none visible" apart has to test that
  // action's visibility, as TStyleMenu::DessinerFondVide does.
  return 0;
}

int TMenuUtilitaires::DernierItemVisible(const QMenu* AMenu) {
  if (AMenu == nullptr) return 0;
  const QList<QAction*> actions = AMenu->actions();
  for (auto i = actions.size() - 1; i >= 0; --i)
    if (actions[i]->isVisible()) return static_cast<int>(i);
  return 0;
}

bool TMenuUtilitaires::IsLastMenuVisible(const QAction* AMenuItem, const QMenu* AMenu) {
  if (AMenuItem == nullptr || !AMenuItem->isVisible()) return false;
  if (AMenu == nullptr) return true;
  const QList<QAction*> actions = AMenu->actions();
  const auto position = actions.indexOf(const_cast<QAction*>(AMenuItem));
  // An action that is not in this menu has nothing after it there, so it counts as last.
  if (position < 0) return true;
  for (auto i = position + 1; i < actions.size(); ++i)
    if (actions[i]->isVisible()) return false;
  return true;
}

bool TMenuUtilitaires::EstSeparateur(const QAction* AAction) {
  return AAction != nullptr && (AAction->isSeparator() || AAction->text() == QStringLiteral("-"));
}

bool TMenuUtilitaires::EstTitre(const QAction* AAction) {
  if (AAction == nullptr || EstSeparateur(AAction) || AAction->menu() != nullptr) return false;
  // The menus and menu bars that show the action are connected to it themselves.
  int connexionsDesMenus = 0;
  for (const QObject* o : AAction->associatedObjects())
    if (qobject_cast<const QMenu*>(o) != nullptr || qobject_cast<const QMenuBar*>(o) != nullptr) ++connexionsDesMenus;
  // A row shown in one menu and left without a handler has one receiver, the menu itself, and 1 <=
  // 1 makes it a title. Connecting a handler gives 2, and the row becomes an ordinary item.
  return TAccesSignaux::Recepteurs(AAction, SIGNAL(triggered(bool))) <= connexionsDesMenus;
}

QString TMenuUtilitaires::LibelleSansRaccourci(const QString& ATexte) {
  const auto tab = ATexte.indexOf(u'\t');
  return tab < 0 ? ATexte : ATexte.left(tab);
}

QRegion TMenuUtilitaires::RegionMenuArrondie(const QSize& ATaille, int ARayon) {
  const int w = ATaille.width(), h = ATaille.height();
  if (w <= 0 || h <= 0) return {};
  if (ARayon <= 0) return QRegion(0, 0, w, h);
  // The rounded rectangle spans one pixel beyond the window's right and bottom edges; a pixel
  // belongs to it when its centre lies inside the corner ellipses.
  const double r = ARayon;
  const double droite = w + 1, bas = h + 1;
  QRegion region;
  for (int y = 0; y < h; ++y) {
    const double cy = y + 0.5;
    double dy = 0;
    if (cy < r)
      dy = r - cy;
    else if (cy > bas - r)
      dy = cy - (bas - r);
    int gauche = 0, fin = w - 1;
    if (dy > 0) {
      if (dy >= r) continue;
      const double dx = std::sqrt(r * r - dy * dy);
      // With a radius of 8 and a width of 100, row 0 has dy = 7.5 and dx ≈ 2.78, so the span runs
      // from pixel 5 to pixel 95.
      gauche = static_cast<int>(std::ceil(r - dx - 0.5));
      fin = std::min(w - 1, static_cast<int>(std::floor(droite - r + dx - 0.5)));
    }
    if (fin >= gauche) region += QRect(gauche, y, fin - gauche + 1, 1);
  }
  // The top-left corner stays square.
  region += QRect(0, 0, std::min(ARayon, w), std::min(ARayon, h));
  return region;
}

const QImage& TMenuUtilitaires::ImageCoche(bool AActif) {
  // Both images are built on the first call and live until the program ends, so the returned
  // reference stays valid.
  static const QImage actif = DessinerCoche(true);
  static const QImage inactif = DessinerCoche(false);
  return AActif ? actif : inactif;
}
