/*
 * Places, sizes, colours and paints a borderless floating caption window. The free functions move
 * it and set its width, and the final look is settled in paintEvent: a bubble first adjusts its
 * size to the caption, then the text is drawn, the window mask is rebuilt if needed and the
 * outline follows the same path as the mask. RegionARecalculer links these stages: resizing or
 * placing a rounded window raises the flag, and the next paint clears it.
 */
#include "ui/listes/Fantome.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QScreen>
#include <algorithm>
#include <climits>

namespace {

constexpr int KMargeEcran = 3;
constexpr int KDiametreCoin = 16;
// TColor values hold blue, green, red from the high byte to the low one, so 0x00FFFF is yellow and
// 0x0000FF is red.
constexpr TColor KJaune = 0x00FFFF;
constexpr TColor KRougeFantome = 0x0000FF;
const char* const KPoliceFantome = "System";

// A rounded rectangle with exclusive right and bottom edges.
QPainterPath RectangleArrondi(int x1, int y1, int x2, int y2, int diametre) {
  QPainterPath p;
  p.addRoundedRect(QRectF(x1, y1, x2 - x1, y2 - y1), diametre / 2.0, diametre / 2.0);
  return p;
}

QPainterPath Triangle(QPoint a, QPoint b, QPoint c) {
  QPainterPath p;
  p.addPolygon(QPolygonF(QPolygon({a, b, c})));
  p.closeSubpath();
  return p;
}

// Gives the mask and the outline one common shape. With an arrow, the body gives up 5 pixels at
// the bottom and on the arrow's side, and a triangle reaches the freed corner. For w = 100, h = 40
// and the arrow on the right, the body spans 0..96 by 0..36 and the triangle joins (95, 27), (100,
// 40) and (87, 35).
QPainterPath CheminRegion(int w, int h, bool fleche, bool droite) {
  const int d = TFantome::DiametreCoin(w, h);
  if (!fleche) return RectangleArrondi(0, 0, w + 1, h + 1, d);
  if (droite)
    return RectangleArrondi(0, 0, w - 4, h - 4, d).united(Triangle({w - 5, h - 13}, {w, h}, {w - 13, h - 5}));
  return RectangleArrondi(5, 0, w + 1, h - 4, d).united(Triangle({5, h - 13}, {0, h}, {13, h - 5}));
}

// The screen under the point, else the nearest one.
QScreen* EcranSous(QPoint p) {
  if (QScreen* s = QGuiApplication::screenAt(p)) return s;
  // Reached when the point falls in a gap between monitors. The result is null when there is no
  // screen at all, so callers have to test it.
  QScreen* proche = QGuiApplication::primaryScreen();
  long meilleure = LONG_MAX;
  for (QScreen* s : QGuiApplication::screens()) {
    const QRect g = s->geometry();
    // Distance to the screen's rectangle along one axis, 0 when the point lies within its range.
    // The comparison below uses squared distances, which gives the same order without a square
    // root.
    const long dx = p.x() < g.left() ? g.left() - p.x() : (p.x() > g.right() ? p.x() - g.right() : 0);
    const long dy = p.y() < g.top() ? g.top() - p.y() : (p.y() > g.bottom() ? p.y() - g.bottom() : 0);
    if (dx * dx + dy * dy < meilleure) {
      meilleure = dx * dx + dy * dy;
      proche = s;
    }
  }
  return proche;
}

}  // namespace

TFantome::TFantome(QWidget* AOwner)
    : QWidget(AOwner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
  // Together with WindowDoesNotAcceptFocus, lets the window appear without taking the keyboard
  // focus from the widget in use.
  setAttribute(Qt::WA_ShowWithoutActivating);
  QFont f(QString::fromLatin1(KPoliceFantome));
  f.setPixelSize(13);
  setFont(f);
  resize(132, 23);
  FormeArrondie = false;
  FlecheADroite = false;
  RegionARecalculer = true;
}

// Does not resize anything: a bubble takes its new size at the next paint, a plain ghost when
// PlacerFantome is called again.
void TFantome::SetCaption(const QString& ACaption) {
  if (ACaption == FCaption) return;
  FCaption = ACaption;
  update();
}

void TFantome::SetCouleur(TColor ACouleur) {
  FCouleur = ACouleur;
  update();
}

void TFantome::SetCouleurPolice(TColor ACouleur) {
  FCouleurPolice = ACouleur;
  update();
}

int TFantome::DiametreCoin(int ALargeur, int AHauteur) {
  if (ALargeur < KDiametreCoin || AHauteur < KDiametreCoin) return std::min(ALargeur, AHauteur);
  return KDiametreCoin;
}

QRegion TFantome::RegionArrondie(int ALargeur, int AHauteur, bool AAvecFleche, bool AFlecheADroite) {
  // The curves are flattened to segments and rounded to whole pixels, since QRegion takes an
  // integer polygon.
  return QRegion(CheminRegion(ALargeur, AHauteur, AAvecFleche, AFlecheADroite).toFillPolygon().toPolygon());
}

// Wraps the caption at the window's current width, so the result changes with that width. The
// height of 0 lets the rectangle grow downwards, and the minimum width of 1 keeps it from being
// empty.
QSize TFantome::TailleTexte() const {
  const QRect r = fontMetrics().boundingRect(QRect(0, 0, std::max(1, width()), 0),
                                             Qt::TextWordWrap, FCaption);
  return r.size();
}

QSize TFantome::TailleVoulue() const {
  if (!AvecFleche) return size();
  const QSize t = TailleTexte();
  // The margins match the offsets used in paintEvent. For a text of 100 × 26, a rounded bubble is
  // 127 × 35: the text rectangle, 30 high and placed at y = 1, ends at 31, exactly where the body
  // stops above the arrow.
  return FormeArrondie ? QSize(t.width() + 27, t.height() + 9) : QSize(t.width() + 6, t.height() + 4);
}

void TFantome::AjusterTaille() {
  const QSize voulue = TailleVoulue();
  // paintEvent calls this method, so a size that already fits must leave the geometry alone, or
  // painting would keep asking for new changes.
  if (voulue == size()) return;
  QRect g = geometry();
  // QRect::right() is left + width - 1, hence the + 1. A bubble at x = 100, 127 wide, has its
  // right edge at 226; shrinking to 107 gives left = 120 and the same right edge.
  if (FormeArrondie && FlecheADroite)
    g.setLeft(g.right() + 1 - voulue.width());
  else
    g.setWidth(voulue.width());
  if (FormeArrondie && AncreBas)
    g.setTop(g.bottom() + 1 - voulue.height());
  else
    g.setHeight(voulue.height());
  setGeometry(g);
}

void TFantome::RecalculerRegion() {
  FRegion = RegionArrondie(width(), height(), AvecFleche, FlecheADroite);
  setMask(FRegion);
  RegionARecalculer = false;
}

void TFantome::resizeEvent(QResizeEvent* AEvent) {
  QWidget::resizeEvent(AEvent);
  // A mask of the former size would cut the window wrongly. It is only marked here and rebuilt by
  // the next paintEvent.
  if (FormeArrondie) RegionARecalculer = true;
}

void TFantome::paintEvent(QPaintEvent*) {
  // Comes before the text is measured, because TailleTexte wraps at the window's width.
  if (AvecFleche) AjusterTaille();
  QPainter p(this);
  p.fillRect(rect(), VersQColor(FCouleur));
  p.setPen(VersQColor(FCouleurPolice));
  p.setFont(font());
  const QSize t = TailleTexte();
  if (FormeArrondie) {
    if (AvecFleche) {
      QRect r(QPoint(0, 0), t);
      r.adjust(0, 0, 6, 4);
      // The 5 pixels between the two offsets are the strip that the left arrow takes from the
      // body.
      r.translate(FlecheADroite ? 11 : 16, 1);
      p.drawText(r, Qt::TextWordWrap | Qt::AlignVCenter, FCaption);
    } else {
      const int largeur = fontMetrics().horizontalAdvance(FCaption);
      // A caption that does not fit is aligned left so that its beginning stays readable; centring
      // would cut both ends. At 132 pixels wide, text up to 130 is centred.
      const int h = width() >= largeur + 2 ? Qt::AlignHCenter : Qt::AlignLeft;
      p.drawText(rect(), Qt::TextSingleLine | Qt::AlignVCenter | h, FCaption);
    }
    if (RegionARecalculer) RecalculerRegion();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(CheminRegion(width(), height(), AvecFleche, FlecheADroite));
  } else if (AvecFleche) {
    p.drawText(QRect(QPoint(3, 1), t), Qt::TextWordWrap | Qt::AlignVCenter, FCaption);
    // A one-pixel pen draws one pixel beyond the rectangle's width and height, so it is reduced to
    // keep the right and bottom lines inside the window.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  } else {
    p.drawText(rect(), Qt::TextSingleLine | Qt::AlignVCenter | Qt::AlignHCenter, FCaption);
  }
}

int LargeurTexteMultiligne(const QFont& AFont, const QString& ATexte) {
  const QFontMetrics fm(AFont);
  int largeur = 0;
  // A lone LF does not separate lines here. An empty text gives one empty line and a width of 0.
  for (const QString& ligne : ATexte.split(QStringLiteral("\r\n")))
    largeur = std::max(largeur, fm.horizontalAdvance(ligne));
  return largeur;
}

int LargeurTexteMultiligne(const QPainter* ACanvas, const QString& ATexte) {
  return ACanvas ? LargeurTexteMultiligne(ACanvas->font(), ATexte) : 0;
}

// Sets position and width and keeps the current height. Rounded ghosts are held to the monitor
// under the point, plain ones to the whole virtual desktop.
void PlacerFantome(TFantome* AFantome, QPoint APoint, bool AGarder) {
  if (!AFantome) return;
  const int gw = AFantome->width(), gh = AFantome->height();
  int left, top, largeur;
  if (AFantome->FormeArrondie) {
    const QRect m = EcranSous(APoint) ? EcranSous(APoint)->geometry() : QRect(0, 0, 0, 0);
    // The monitor is chosen before this shift, so the 5 pixels cannot move the bubble to another
    // screen.
    if (AFantome->AvecFleche) APoint.ry() += 5;
    if (APoint.x() < m.left())
      left = m.left() + KMargeEcran;
    else if (AGarder || APoint.x() <= m.left() + m.width() - gw - KMargeEcran)
      left = APoint.x();
    else
      left = m.left() + m.width() - gw - KMargeEcran;
    if (APoint.y() < m.top())
      top = m.top() + KMargeEcran;
    else if (APoint.y() > m.top() + m.height() - gh - KMargeEcran)
      top = m.top() + m.height() - gh - KMargeEcran;
    else
      top = APoint.y();
    largeur = LargeurTexteMultiligne(AFantome->font(), AFantome->Caption()) + 26;
    if (AGarder) {
      // On a monitor from 0 to 1920, x = 1800 with a width of 200 ends at 2000, past 1917: the
      // arrow goes right and left becomes 1600, which puts the bubble's right edge back on the
      // point.
      if (left + largeur > m.left() + m.width() - KMargeEcran) {
        AFantome->FlecheADroite = true;
        left -= largeur;
      } else {
        AFantome->FlecheADroite = false;
      }
      left = std::max(left, m.left() + KMargeEcran);
      top = std::min(top, m.top() + m.height() - gh - KMargeEcran);
      // The minimum is applied after the maximum, so a ghost taller than the monitor keeps its top
      // visible.
      top = std::max(top, m.top() + KMargeEcran);
    }
  } else {
    const QScreen* ecran = QGuiApplication::primaryScreen();
    const QRect d = ecran ? ecran->virtualGeometry() : QRect(0, 0, 0, 0);
    if (APoint.x() < d.left())
      left = d.left() + KMargeEcran;
    else if (APoint.x() > d.width() - gw - KMargeEcran)
      left = d.width() - gw - KMargeEcran;
    else
      left = APoint.x() + KMargeEcran;
    if (APoint.y() < d.top())
      top = d.top() + KMargeEcran;
    else if (APoint.y() > d.height() - gh - KMargeEcran)
      top = d.height() - gh - KMargeEcran;
    else
      top = APoint.y() + KMargeEcran;
    largeur = AFantome->fontMetrics().horizontalAdvance(AFantome->Caption()) + 10;
    if (AGarder) {
      left = std::min(left, d.left() + d.width() - largeur - KMargeEcran);
      left = std::max(left, d.left() + KMargeEcran);
      top = std::min(top, d.top() + d.height() - gh - KMargeEcran);
      top = std::max(top, d.top() + KMargeEcran);
    }
  }
  AFantome->setGeometry(left, top, largeur, gh);
  // The arrow may have changed sides without a change of size, in which case no resize event would
  // mark the region.
  if (AFantome->FormeArrondie) AFantome->RegionARecalculer = true;
}

// Deletes at once, not through deleteLater, so it must not be called from one of the ghost's own
// event handlers.
void LibererFantome(TFantome*& AFantome) {
  if (!AFantome) return;
  AFantome->hide();
  delete AFantome;
  AFantome = nullptr;
}

// Takes the height before the width. For a list 200 wide and 100 high, the point (199, 99) is
// inside and (200, 50) is outside.
void ColorerFantomeLigne(TFantome* AFantome, QPoint APointEcran, QPoint APointListe, int AHauteurListe,
                         int ALargeurListe) {
  if (!AFantome) return;
  PlacerFantome(AFantome, APointEcran, false);
  if (QRect(0, 0, ALargeurListe, AHauteurListe).contains(APointListe)) {
    AFantome->SetCouleur(KJaune);
    AFantome->SetCouleurPolice(clBlack);
  } else {
    AFantome->SetCouleur(KRougeFantome);
    AFantome->SetCouleurPolice(clWhite);
  }
}
