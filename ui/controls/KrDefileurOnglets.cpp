/*
 * Turns mouse presses on the two halves of a small widget into steps of a position held between 0
 * and a maximum. A press goes through Moitie to find its direction, then SetPosition clamps,
 * stores, asks for a paint and reports through OnChange. Painting takes its rectangles from the
 * same Moitie, so the arrows drawn and the areas pressed stay in step. The skin object is looked
 * up again at each paint, so nothing from it is kept between paints.
 */
#include "ui/controls/KrDefileurOnglets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QTransform>
#include <algorithm>

#include "ui/controls/PeintureSkin.h"
#include "ui/skin/KrbsSkinData.h"

TKrDefileurOnglets::TKrDefileurOnglets(QWidget* AParent) : QWidget(AParent) {}

void TKrDefileurOnglets::SetMaximum(int v) {
  // Lowering the maximum pulls the position down without calling OnChange: at position 5,
  // SetMaximum(3) leaves 3 and the owner is not told.
  FMaximum = std::max(0, v);
  FPosition = std::min(FPosition, FMaximum);
  update();
}

void TKrDefileurOnglets::SetPosition(int v) {
  // Clamping comes before the comparison, so a step past either end equals the current position
  // and neither repaints nor calls OnChange.
  v = std::clamp(v, 0, FMaximum);
  if (v == FPosition) return;
  FPosition = v;
  update();
  if (OnChange) OnChange(v);
}

void TKrDefileurOnglets::SetVertical(bool AVertical) {
  FVertical = AVertical;
  update();
}

QRect TKrDefileurOnglets::Moitie(int ACote) const {
  if (FVertical) {
    const int h = height() / 2;
    return {0, ACote * h, width(), h};
  }
  // Whole-number halves: a width of 41 gives columns 0-19 and 20-39. Column 40 is in neither, and
  // a press there steps forward since mousePressEvent tests the first half only.
  const int w = width() / 2;
  return {ACote * w, 0, w, height()};
}

void TKrDefileurOnglets::mousePressEvent(QMouseEvent* AEvent) {
  if (AEvent->button() != Qt::LeftButton) return;
  SetPosition(FPosition + (Moitie(0).contains(AEvent->position().toPoint()) ? -1 : 1));
}

void TKrDefileurOnglets::SetSkin(TKrbsSkinData* ASkinData, const QString& ANomObjet) {
  FSkinData = ASkinData;
  FNomObjet = ANomObjet;
  update();
}

void TKrDefileurOnglets::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const TObjetSkin* objet = FSkinData != nullptr && !FNomObjet.isEmpty() ? FSkinData->ObjetSkin(FNomObjet) : nullptr;
  const TZoneSkin* zones[2] = {objet != nullptr ? objet->Zone(QStringLiteral("haut")) : nullptr,
                               objet != nullptr ? objet->Zone(QStringLiteral("bas")) : nullptr};
  if (zones[0] != nullptr && zones[1] != nullptr) {
    p.fillRect(rect(), palette().color(QPalette::Window));
    for (int cote = 0; cote < 2; ++cote) {
      const bool actif = cote == 0 ? FPosition > 0 : FPosition < FMaximum;
      p.setOpacity(actif ? 1.0 : 0.35);
      const QRect moitie = Moitie(cote);
      if (!FVertical) {
        DessinerZone(p, *FSkinData, *zones[cote], moitie, objet->ModeRetaillage, objet->Marges);
        continue;
      }
      // The skin's arrows point back and forward across: turned a quarter, up and down.
      QImage image(moitie.height(), moitie.width(), QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      {
        // The inner scope ends this painter before the image is read for the turn.
        QPainter pi(&image);
        DessinerZone(pi, *FSkinData, *zones[cote], image.rect(), objet->ModeRetaillage, objet->Marges);
      }
      p.drawImage(moitie.topLeft(), image.transformed(QTransform().rotate(90)));
    }
    return;
  }
  p.setRenderHint(QPainter::Antialiasing, false);
  for (int cote = 0; cote < 2; ++cote) {
    const QRect r = Moitie(cote);
    p.fillRect(r.adjusted(0, 0, -1, -1), palette().color(QPalette::Button));
    p.setBrush(Qt::NoBrush);  // the frame only: the brush may still be the other arrow's
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    const bool actif = cote == 0 ? FPosition > 0 : FPosition < FMaximum;
    p.setBrush(palette().color(actif ? QPalette::ButtonText : QPalette::Mid));
    p.setPen(Qt::NoPen);
    const QPoint c = r.center();
    // For a 20 x 16 half d is 4: the back arrow has its tip 4 pixels left of the centre and its
    // base 2 pixels right of it, 4 above and below.
    const int d = std::max(2, std::min(r.width(), r.height()) / 4);
    // The arrow points back (left, up) on the first half and forward (right, down) on the second.
    const int s = cote == 0 ? -1 : 1;
    QPolygon fleche;
    if (FVertical)
      fleche << QPoint(c.x(), c.y() + s * d) << QPoint(c.x() - d, c.y() - s * d / 2) << QPoint(c.x() + d, c.y() - s * d / 2);
    else
      fleche << QPoint(c.x() + s * d, c.y()) << QPoint(c.x() - s * d / 2, c.y() - d) << QPoint(c.x() - s * d / 2, c.y() + d);
    p.drawPolygon(fleche);
  }
}
