#pragma once
// Low-level helpers of the owner-drawn menus: backgrounds, frames, separator lines, the system
// menu font, the kinds of items (separators, title rows), the first and last visible items,
// the rounded shape of flat menu windows and the menus' own check mark.

#include <QImage>
#include <QRect>
#include <QRegion>

#include "foundation/kernel/ObjetInterfacable.h"
#include "ui/graphics/Couleur.h"
#include "ui/skin/KrbsSkinData.h"

class QAction;
class QMenu;
class QPainter;
class QStyle;

class TMenuUtilitaires : public TClasseNonInstanciable {
 public:
  // Gives the menu and, recursively, every sub-menu under it the style that measures and draws
  // the items.
  static void Menu_SetItemEvent(QMenu* AMenu, QStyle* AStyle);

  static void Menu_DrawBackGround(QPainter& ACanvas, const QRect& ARect, TColor AColor);
  // A one-pixel frame along the rectangle's edge.
  static void Menu_DrawBorder(QPainter& ACanvas, const QRect& ARect, TColor AColor);
  // The separator line at mid-height, beside the picture column (at the leading side when
  // AL2R).
  static void Menu_DrawLineItem(QPainter& ACanvas, const QRect& ARect, TColor ALineColor, int ABarWidth, bool AL2R);
  // The system menu font and the menu-text colour.
  static void Menu_GetSystemFont(TPolice& AFont);
  // The border of a menu window drawn on the window itself (ARect: the window's rectangle):
  // a frame in ABorderColor, a frame in AFormColor inside it, and AFormColor along the bottom
  // row, the right column and the top row.
  static void Menu_DrawWindowBorder(QPainter& ACanvas, const QRect& ARect, TColor ABorderColor, TColor AFormColor);

  // Position of the first / last visible action of the menu; 0 when none or no menu.
  [[nodiscard]] static int PremierItemVisible(const QMenu* AMenu);
  [[nodiscard]] static int DernierItemVisible(const QMenu* AMenu);
  // False for a hidden action; true when no visible action follows it in its menu.
  [[nodiscard]] static bool IsLastMenuVisible(const QAction* AMenuItem, const QMenu* AMenu);

  // A separator: Qt's separator actions and actions whose text is "-".
  [[nodiscard]] static bool EstSeparateur(const QAction* AAction);
  // A title row: no click handler (nothing connected to its triggered signal), no sub-menu,
  // not a separator.
  [[nodiscard]] static bool EstTitre(const QAction* AAction);
  // The caption without the shortcut part Qt appends after a tab.
  [[nodiscard]] static QString LibelleSansRaccourci(const QString& ATexte);

  // The shape of a flat menu window of that size: a rectangle with rounded corners (corner
  // ellipse 2 × ARayon) whose top-left corner stays square; the whole rectangle for a radius
  // of 0 or less.
  [[nodiscard]] static QRegion RegionMenuArrondie(const QSize& ATaille, int ARayon);

  // The menus' check mark, 13 × 13, transparent around the mark (grey when not enabled).
  [[nodiscard]] static const QImage& ImageCoche(bool AActif);
};
