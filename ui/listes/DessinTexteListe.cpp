/*
 * Draws cell text with the painter's current font, brush and pen. DessinerTexteCellule fills the
 * cell and hands the inset text to DessinerTexteRectangle, while DessinerTexteCentre measures and
 * places wrapped text itself. The background mode, and the pen where it is changed, are put back
 * for the caller's next drawing.
 */
#include "ui/listes/DessinTexteListe.h"

#include <QFontMetrics>
#include <QPainter>

#include "ui/graphics/Couleur.h"

namespace {

constexpr TColor clBtnHighlightTexte = 0xFF000014;
constexpr TColor clBtnShadow = 0xFF000010;

}  // namespace

void DessinerTexteRectangle(QPainter& ACanvas, const QRect& ARect, const QString& ATexte, int AFlags) {
  const Qt::BGMode mode = ACanvas.backgroundMode();
  ACanvas.setBackgroundMode(Qt::TransparentMode);
  QRect r = ARect;
  int flags = AFlags;
  const bool enveloppe = (flags & Qt::TextWordWrap) != 0;
  // In 60 px a text of 58 exceeds 57, so it gets 54 px and, unwrapped, starts at the left: its
  // beginning stays visible instead of both ends being cut.
  if ((flags & Qt::AlignHCenter) && QFontMetrics(ACanvas.font()).horizontalAdvance(ATexte) > r.width() - 3) {
    r.adjust(3, 0, -3, 0);
    if (!enveloppe) flags = (flags & ~Qt::AlignHCenter) | Qt::AlignLeft;
  }
  if (!enveloppe) flags |= Qt::TextSingleLine;
  ACanvas.drawText(r, flags, ATexte);
  ACanvas.setBackgroundMode(mode);
}

void DessinerTexteCellule(QPainter& ACanvas, const QRect& ARect, int AMargeX, int AFlags, const QString& ATexte,
                          int AMargeY) {
  ACanvas.fillRect(ARect, ACanvas.brush());
  DessinerTexteRectangle(ACanvas, ARect.adjusted(AMargeX, AMargeY, -AMargeX, 0), ATexte, AFlags);
}

void DessinerTexteCentre(QPainter& ACanvas, const QRect& ARect, const QString& ATexte, bool AActif) {
  ACanvas.fillRect(ARect, ACanvas.brush());
  if (ATexte.isEmpty()) return;
  constexpr int flags = Qt::AlignHCenter | Qt::TextWordWrap;
  const QRect mesure =
      QFontMetrics(ACanvas.font()).boundingRect(QRect(0, 0, ARect.width(), 0), flags, ATexte);
  const int a = AActif ? 1 : 0;
  QRect r = ARect;
  // For a 60 px text in 100 px, h is 36: each side gives up 17 px when active, 18 when inactive,
  // so the text still fits without wrapping anew.
  const int h = r.width() - mesure.width() - 4;
  if (h > 0) r.adjust((h - a) / 2, 0, -((h - a) / 2), 0);
  const int v = r.height() - mesure.height();
  // The flags hold no vertical alignment, so moving the top centres the text; one too tall starts
  // at the top.
  if (v > 0) r.adjust(0, (v - a) / 2, 0, -((v - a) / 2));
  const Qt::BGMode mode = ACanvas.backgroundMode();
  const QPen stylo = ACanvas.pen();
  ACanvas.setBackgroundMode(Qt::TransparentMode);
  if (!AActif) {
    ACanvas.setPen(VersQColor(clBtnHighlightTexte));
    ACanvas.drawText(r.translated(1, 1), flags, ATexte);
    ACanvas.setPen(VersQColor(clBtnShadow));
  }
  ACanvas.drawText(r, flags, ATexte);
  ACanvas.setPen(stylo);
  ACanvas.setBackgroundMode(mode);
}
