/*
 * Draws the report's shapes, pictures and fitted text on a QPainter that the caller supplies, and
 * computes the font sizes, line breaks and rectangles this needs. Text goes through one chain: a
 * size is computed from the painter's font metrics, the text is broken or cut to the width, then
 * placed by its measured width and height. No state is kept between calls except what sits in the
 * painter, so font, device and brush must be set before measuring as well as before drawing.
 * Fitting routines change the painter's font for trial measurements and rely on a scoped guard to
 * put it back.
 */
#include "printing/DessinImp.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>

#include "foundation/text/MethodesTexte.h"
#include "printing/ConvertisseurUnitesImp.h"

namespace {

// Follows the current floating-point rounding mode, which by default sends halves to the even
// neighbour: 2.5 gives 2 and 3.5 gives 4.
int Arrondir(double x) { return static_cast<int>(std::nearbyint(x)); }
int ArrondirHaut(double x) { return static_cast<int>(std::ceil(x)); }
// QRect::right() is left + width - 1, so the outer edge has to be computed here; mixing the two
// conventions would shift frames and alignments by one pixel.
int Droite(const QRect& r) { return r.x() + r.width(); }
int Bas(const QRect& r) { return r.y() + r.height(); }
QRect RectDe(int gauche, int haut, int droite, int bas) { return QRect(gauche, haut, droite - gauche, bas - haut); }
bool EstVide(const QRect& r) { return r.height() <= 0 || r.width() <= 0; }

// Metrics are taken for the painter's own device when it has one, because a font sized in points
// covers a different number of pixels at each resolution. A painter without a device falls back to
// the default metrics.
QFontMetrics Metriques(const QPainter& canvas) {
  return canvas.device() ? QFontMetrics(canvas.font(), canvas.device()) : QFontMetrics(canvas.font());
}

// Puts the painter's font back when it goes.
class TFontGardee {
 public:
  // The font is copied before the caller resizes it. The painter is held by reference, so it must
  // outlive the guard.
  explicit TFontGardee(QPainter& canvas) : FCanvas(canvas), FPolice(canvas.font()) {}
  ~TFontGardee() { FCanvas.setFont(FPolice); }
  TFontGardee(const TFontGardee&) = delete;
  TFontGardee& operator=(const TFontGardee&) = delete;

 private:
  QPainter& FCanvas;
  QFont FPolice;
};

// Writes a text whose top-left corner is (x, y), on a clear background.
void EcrireA(QPainter& canvas, int x, int y, const QString& texte) {
  canvas.save();
  canvas.setBackgroundMode(Qt::TransparentMode);
  // drawText takes the baseline, not the top, hence the ascent added to y.
  canvas.drawText(x, y + Metriques(canvas).ascent(), texte);
  canvas.restore();
}

// A line that leaves out its last point, as the pages' line drawing does.
void Ligne(QPainter& canvas, int x1, int y1, int x2, int y2) {
  // A line of no length draws nothing, since its single point is also the last one.
  if (x1 == x2 && y1 == y2) return;
  const int dx = (x2 > x1) - (x2 < x1);
  const int dy = (y2 > y1) - (y2 < y1);
  // Horizontal, vertical and 45-degree lines can lose one unit at the end without changing slope:
  // (0,0) to (10,0) is drawn up to (9,0). At other slopes such a step would bend the line, so
  // those are drawn to their end point.
  if (x1 == x2 || y1 == y2 || std::abs(x2 - x1) == std::abs(y2 - y1)) {
    const int xf = x2 - dx;
    const int yf = y2 - dy;
    // One unit long: after the shortening the start is all that remains, so it is drawn as a
    // point.
    if (xf == x1 && yf == y1) {
      canvas.drawPoint(x1, y1);
    } else {
      canvas.drawLine(x1, y1, xf, yf);
    }
  } else {
    canvas.drawLine(x1, y1, x2, y2);
  }
}

}  // namespace

// Qt reports a pixel size of -1 for a font set in points; the size is then derived from the
// vertical resolution. 12 points give 16 pixels at 96 dpi and 100 at 600 dpi.
int TDessinImp::TaillePolice(const QPainter& canvas) {
  const QFont& f = canvas.font();
  if (f.pixelSize() > 0) return f.pixelSize();
  const int dpi = canvas.device() ? canvas.device()->logicalDpiY() : 96;
  return std::max(1, Arrondir(f.pointSizeF() * dpi / 72.0));
}

void TDessinImp::DefinirTaillePolice(QPainter& canvas, int taille) {
  QFont f = canvas.font();
  // QFont refuses pixel sizes of zero or less, so the size is held at 1 or more. Setting a pixel
  // size also replaces a size given in points.
  f.setPixelSize(std::max(1, taille));
  canvas.setFont(f);
}

int TDessinImp::LargeurTexte(const QPainter& canvas, const QString& texte) {
  return Metriques(canvas).horizontalAdvance(texte);
}

// The height is the font's ascent plus descent and does not depend on the text, which is why that
// parameter has no name.
int TDessinImp::HauteurTexte(const QPainter& canvas, const QString&) { return Metriques(canvas).height(); }

bool TDessinImp::AdapterResolutionFont(int ancienneResolution, int nouvelleResolution, QFont& police) {
  if (ancienneResolution <= 0 || nouvelleResolution <= 0 || ancienneResolution == nouvelleResolution) return false;
  if (police.pixelSize() <= 0) return false;  // a size in points does not depend on the resolution
  // The size passes through whole points, so the result can differ from direct scaling: 17 pixels
  // at 96 dpi are 12.75 points, rounded to 13, which give 108 pixels at 600 dpi rather than 106.
  const int points = Arrondir(police.pixelSize() * 72.0 / ancienneResolution);
  police.setPixelSize(std::max(1, Arrondir(points * nouvelleResolution / 72.0)));
  return true;
}

// The right and bottom lines lie on the outer edges, one pixel beyond the area that PeindreRect
// fills for the same rectangle. The full frame takes precedence over single sides.
void TDessinImp::EncadrerRect(QPainter& canvas, const QRect& rect, TypeTraitsCellule traits) {
  const int g = rect.x();
  const int h = rect.y();
  const int d = Droite(rect);
  const int b = Bas(rect);
  if (traits.Contient(TypeTraitCellule::impTraitCadre)) {
    const QPoint points[] = {{g, h}, {d, h}, {d, b}, {g, b}, {g, h}};
    canvas.drawPolyline(points, 5);
    return;
  }
  // The sides run clockwise and each leaves out its last point, which is the first point of the
  // next side. With all four drawn one by one, each corner is painted once; a top line alone lacks
  // its right corner.
  if (traits.Contient(TypeTraitCellule::impTraitHaut)) Ligne(canvas, g, h, d, h);
  if (traits.Contient(TypeTraitCellule::impTraitDroite)) Ligne(canvas, d, h, d, b);
  if (traits.Contient(TypeTraitCellule::impTraitBas)) Ligne(canvas, d, b, g, b);
  if (traits.Contient(TypeTraitCellule::impTraitGauche)) Ligne(canvas, g, b, g, h);
}

void TDessinImp::PeindreRect(QPainter& canvas, const QRect& rect, TColor couleur) {
  canvas.fillRect(rect, VersQColor(couleur));
}

void TDessinImp::PeindreRect(QPainter& canvas, const QRect& rect, TColor couleur, int epaisseurBord) {
  // The fill grows to the right and downwards, where frame lines fall outside the rectangle: 100 x
  // 20 with a border of 1 fills 101 x 21.
  PeindreRect(canvas, rect.adjusted(0, 0, epaisseurBord, epaisseurBord), couleur);
}

void TDessinImp::TracerTrait(QPainter& canvas, int x1, int y1, int x2, int y2) { Ligne(canvas, x1, y1, x2, y2); }

void TDessinImp::TracerTraitDeCouleur(QPainter& canvas, int x1, int y1, int x2, int y2, Qt::PenStyle style,
                                      TColor couleur) {
  canvas.save();
  // Starting from the current pen keeps its width; style and colour alone are replaced.
  QPen stylo = canvas.pen();
  stylo.setStyle(style);
  stylo.setColor(VersQColor(couleur));
  canvas.setPen(stylo);
  Ligne(canvas, x1, y1, x2, y2);
  canvas.restore();
}

void TDessinImp::DessinerEllipseSurCanvas(QPainter& canvas, QPoint centre, int rayonX, int rayonY,
                                          TColor couleurFond, TColor couleurTrait, Qt::PenStyle style) {
  canvas.save();
  canvas.setPen(QPen(VersQColor(couleurTrait), 1, style));
  // clNone is a marker, not a colour to convert, so it is tested first and gives an unfilled
  // shape.
  canvas.setBrush(couleurFond == clNone ? QBrush(Qt::NoBrush) : QBrush(VersQColor(couleurFond)));
  canvas.drawEllipse(RectDe(centre.x() - rayonX, centre.y() - rayonY, centre.x() + rayonX, centre.y() + rayonY));
  canvas.restore();
}

void TDessinImp::DessinerCercleSurCanvas(QPainter& canvas, QPoint centre, int rayon, TColor couleurFond,
                                         TColor couleurTrait, Qt::PenStyle style) {
  DessinerEllipseSurCanvas(canvas, centre, rayon, rayon, couleurFond, couleurTrait, style);
}

// Covers the rectangle with diagonals going down to the left, in one-pixel lines. A thicker hatch
// is made of adjacent lines: with a spacing of 8 and a thickness of 2, positions 0 and 1 of each
// group of 8 are drawn. The offset moves the pattern to the right.
void TDessinImp::TracerHachureRect(QPainter& canvas, const QRect& rect, int espacement, TColor couleur,
                                   int epaisseur, int decalage) {
  if (espacement < 1 || espacement < epaisseur || epaisseur < 1 || EstVide(rect)) return;
  canvas.save();
  QPen stylo = canvas.pen();
  stylo.setColor(VersQColor(couleur));
  stylo.setWidth(1);
  canvas.setPen(stylo);
  const int g = rect.x();
  const int h = rect.y();
  const int d = Droite(rect) - 1;  // last column
  const int b = Bas(rect) - 1;     // last row
  // A line is known by the column c where it crosses the top edge's line: x = c - (y - h).
  for (int c = g; c < Droite(rect) + rect.height(); ++c) {
    const int relatif = c - (g + decalage);
    // The remainder of a negative number is negative in C++, so the spacing is added and the
    // remainder taken again. With spacing 8 and offset 3, the first column gives -3, then 5.
    const int position = ((relatif % espacement) + espacement) % espacement;
    if (position >= epaisseur) continue;
    // Clips the diagonal to the rectangle by limiting its rows, without a painter clip. For a 10 x
    // 5 rectangle at (0,0), c = 11 gives rows 2 to 4, a line from (9,2) to (7,4).
    const int yDebut = std::max(h, h + c - d);
    const int yFin = std::min(b, h + c - g);
    if (yDebut > yFin) continue;
    canvas.drawLine(c - (yDebut - h), yDebut, c - (yFin - h), yFin);
  }
  canvas.restore();
}

TColor TDessinImp::CouleurTexteSurFond(TColor fond) {
  const QColor c = VersQColor(fond);
  // A weighted brightness from 0 to 255 decides: pure red gives about 76 and gets white text, pure
  // green about 150 and gets black.
  return 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue() > 100 ? clBlack : clWhite;
}

TPoliceInclinee TDessinImp::CreerPoliceInclinee(const QFont& modele, int angleDixiemes) {
  TPoliceInclinee r;
  r.Police = modele;
  // The weight is reduced to two values, so a light face becomes Normal. The font itself is not
  // turned; the angle travels beside it and is applied by the drawing code.
  r.Police.setWeight(modele.bold() ? QFont::Bold : QFont::Normal);
  r.AngleDixiemes = angleDixiemes;
  return r;
}

// A text that fits is returned without the marker. The search measures again after each removed
// character, marker included, so its cost grows with the number of characters dropped. The last
// attempt has the marker alone, which can therefore be the whole result.
QString TDessinImp::TronquerTexte(const QPainter& canvas, const QString& texte, int largeur, const QString& marqueur) {
  if (LargeurTexte(canvas, texte) <= largeur) return texte;
  QString s = texte;
  while (!s.isEmpty()) {
    s.chop(1);
    if (LargeurTexte(canvas, s + marqueur) <= largeur) return s + marqueur;
  }
  return QString();
}

void TDessinImp::EcrireTexte(QPainter& canvas, const QRect& rect, const QString& texte, TAlignment horizontal,
                             TAlignementVertical vertical, bool couper, const QString& marqueur) {
  // The cut comes before the measuring, because the alignment below must use the width of what is
  // really written. Without the cut, a text that is too wide overflows: to the left when
  // right-aligned, on both sides when centred.
  const QString s = couper ? TronquerTexte(canvas, texte, rect.width(), marqueur) : texte;
  const int largeur = LargeurTexte(canvas, s);
  const int hauteur = HauteurTexte(canvas, s);
  int y = rect.y();
  if (vertical == TAlignementVertical::taAlignBottom) y = Bas(rect) - hauteur;
  // For a top at 100, a height of 40 and a text 16 high, the text starts at (100 + 140 - 16) / 2 =
  // 112.
  if (vertical == TAlignementVertical::taVerticalCenter) y = (rect.y() + Bas(rect) - hauteur) / 2;
  int x = rect.x();
  if (horizontal == TAlignment::taRightJustify) x = Droite(rect) - largeur;
  if (horizontal == TAlignment::taCenter) x = (rect.x() + Droite(rect) - largeur) / 2;
  EcrireA(canvas, x, y, s);
}

void TDessinImp::EcrireTexteAjuste(QPainter& canvas, const QRect& rect, const QString& texte, int tailleMin,
                                   TAlignment horizontal, TAlignementVertical vertical, bool couper,
                                   const QString& marqueur) {
  TFontGardee garde(canvas);
  // The minimum wins over the fit, so the text may still be too wide and be cut afterwards, and a
  // font smaller than the minimum is enlarged to it. An empty rectangle gives 0, hence the
  // minimum. With a minimum of zero or less the current size is kept.
  if (tailleMin > 0) DefinirTaillePolice(canvas, std::max(CalculerTaillePolice(canvas, rect, texte), tailleMin));
  EcrireTexte(canvas, rect, texte, horizontal, vertical, couper, marqueur);
}

void TDessinImp::EcrireTexteVertical(QPainter& canvas, const QRect& rect, const QString& texte, TAlignment horizontal,
                                     TAlignementVertical vertical, bool couper, const QString& marqueur) {
  // The text runs along the height, so the height limits its length, and the font height is set
  // against the width.
  const QString s = couper ? TronquerTexte(canvas, texte, rect.height(), marqueur) : texte;
  const int w = LargeurTexte(canvas, s);
  const int h = HauteurTexte(canvas, s);
  // y is where the text begins, at its lower end. To touch the top edge it must start one text
  // width below it.
  int y = rect.y() + w;
  if (vertical == TAlignementVertical::taAlignBottom) y = Bas(rect);
  if (vertical == TAlignementVertical::taVerticalCenter) y = (rect.y() + Bas(rect)) / 2 + w / 2;
  int x = rect.x();
  if (horizontal == TAlignment::taRightJustify) x = Droite(rect) - h;
  if (horizontal == TAlignment::taCenter) x = (rect.x() + Droite(rect)) / 2 - h / 2;
  // Turned a quarter anticlockwise: the text goes up from (x, y), its top on the left.
  canvas.save();
  canvas.setBackgroundMode(Qt::TransparentMode);
  canvas.translate(x, y);
  canvas.rotate(-90);
  // After the rotation the painter's x axis points up and its y axis to the right, so the ascent
  // moves the baseline to the right of x.
  canvas.drawText(0, Metriques(canvas).ascent(), s);
  canvas.restore();
}

void TDessinImp::EcrireTexteVerticalAjuste(QPainter& canvas, const QRect& rect, const QString& texte, int tailleMin,
                                           TAlignment horizontal, TAlignementVertical vertical, bool couper,
                                           const QString& marqueur) {
  TFontGardee garde(canvas);
  if (tailleMin > 0) {
    // The rectangle turned: width and height exchanged, same bottom-left corner.
    const QRect tourne(rect.x(), Bas(rect) - rect.width(), rect.height(), rect.width());
    // CalculerTaillePolice reads the width and height of the rectangle, so the exchange of
    // dimensions is what makes the fit right for text running upwards.
    DefinirTaillePolice(canvas, std::max(CalculerTaillePolice(canvas, tourne, texte), tailleMin));
  }
  EcrireTexteVertical(canvas, rect, texte, horizontal, vertical, couper, marqueur);
}

// Shares one line between two texts. The font shrinks when both plus a blank do not fit, then the
// right text has priority: the left one gets the remaining width, and is left out when none
// remains.
void TDessinImp::EcrireTextesDroiteEtGaucheAjustes(QPainter& canvas, const QRect& rect, const QString& texteDroite,
                                                   const QString& texteGauche, int tailleMin,
                                                   TAlignementVertical vertical) {
  const QString point = QStringLiteral(".");
  if (rect.width() > 0) {
    const double ratio =
        static_cast<double>(LargeurTexte(canvas, texteGauche) + LargeurTexte(canvas, texteDroite) +
                            LargeurTexte(canvas, QStringLiteral(" "))) /
        rect.width();
    // The size is divided by the excess: 150 pixels of text in a width of 100 give a ratio of 1.5,
    // so a 12-pixel font becomes 8, unless the minimum is larger.
    if (ratio > 0.999)
      DefinirTaillePolice(canvas, std::max(static_cast<int>(std::floor(TaillePolice(canvas) / ratio)), tailleMin));
  }
  if (!texteGauche.isEmpty()) {
    // Measured after the size change, since the reserve must match the right text as it will be
    // drawn.
    const int reserve = LargeurTexte(canvas, texteDroite) + LargeurTexte(canvas, QStringLiteral(" "));
    const QRect gauche = rect.adjusted(0, 0, -reserve, 0);
    if (gauche.width() > 0) EcrireTexte(canvas, gauche, texteGauche, TAlignment::taLeftJustify, vertical, true, point);
  }
  if (!texteDroite.isEmpty()) EcrireTexte(canvas, rect, texteDroite, TAlignment::taRightJustify, vertical, true, point);
}

// Lays the text out in bands of equal height, one per line, and gives each band to EcrireTexte,
// which cuts what is too wide. When the breaking fails, the whole text is written on a single cut
// line and the result is false, as it is when nothing can be drawn.
bool TDessinImp::EcrireTexteMultiligne(QPainter& canvas, const QRect& rect, const QString& texte,
                                       TAlignment horizontal, TAlignementVertical vertical, int margeVerticale,
                                       const QString& separateurs, const QString& marqueur) {
  const int hauteurLigne = TaillePolice(canvas) + margeVerticale;
  if (hauteurLigne <= 0) return false;
  const int tiennent = rect.height() / hauteurLigne;
  if (tiennent <= 0 || Rogner(texte).isEmpty()) return false;
  QStringList lignes;
  if (DecomposerTexteAvecRetourChariot(canvas, texte, rect.width(), separateurs, &lignes)) {
    if (lignes.size() > tiennent) {
      // The last line with room receives the start of what is left over, so that when the joined
      // text is too wide the marker shows that it goes on. With 5 lines and room for 3, the third
      // is joined with the fourth and the fifth is dropped.
      lignes[tiennent - 1] = lignes[tiennent - 1] + separateurs + lignes[tiennent];
    }
    const int n = std::min(static_cast<int>(lignes.size()), tiennent);
    QRect zone = rect;
    TAlignementVertical sens = vertical;
    if (vertical == TAlignementVertical::taVerticalCenter) {
      const int hauteur = n * hauteurLigne;
      // The block of lines is centred as a whole, then filled from its top: 3 lines of 16 in a
      // height of 100 start 26 pixels down.
      const int haut = rect.y() + (rect.height() - hauteur) / 2;
      zone = QRect(rect.x(), haut, rect.width(), hauteur);
      sens = TAlignementVertical::taAlignTop;
    }
    for (int i = 0; i < n; ++i) {
      QRect bande;
      if (sens == TAlignementVertical::taAlignBottom) {
        // Bands are counted up from the bottom edge, so the last line rests on it and any spare
        // height stays above the first.
        bande = RectDe(zone.x(), std::max(Bas(zone) - (n - i) * hauteurLigne, zone.y()), Droite(zone),
                       Bas(zone) - (n - i - 1) * hauteurLigne);
      } else {
        bande = RectDe(zone.x(), zone.y() + i * hauteurLigne, Droite(zone),
                       std::min(zone.y() + (i + 1) * hauteurLigne, Bas(zone)));
      }
      EcrireTexte(canvas, bande, lignes[i], horizontal, TAlignementVertical::taVerticalCenter, true, marqueur);
    }
    return true;
  }
  // Reached when the breaking failed; the partly filled list is ignored. Top and bottom placement
  // narrow the rectangle to one line, while centring uses it whole.
  QRect une = rect;
  if (vertical == TAlignementVertical::taAlignTop) une = QRect(rect.x(), rect.y(), rect.width(), hauteurLigne);
  if (vertical == TAlignementVertical::taAlignBottom)
    une = QRect(rect.x(), Bas(rect) - hauteurLigne, rect.width(), hauteurLigne);
  EcrireTexte(canvas, une, texte, horizontal, TAlignementVertical::taVerticalCenter, true, marqueur);
  return false;
}

// Finds a size no larger than the current one, first limited by the height, then scaled by the
// width. The font is changed for measuring and put back by the guard, so the caller has to apply
// the returned size.
int TDessinImp::CalculerTaillePolice(QPainter& canvas, const QRect& rect, const QString& texte) {
  if (EstVide(rect)) return 0;
  TFontGardee garde(canvas);
  if (rect.height() < TaillePolice(canvas)) DefinirTaillePolice(canvas, rect.height());
  int taille = TaillePolice(canvas);
  const int largeur = LargeurTexte(canvas, texte);
  if (largeur > rect.width()) {
    // A text 200 pixels wide at size 20 in a width of 150 gives 150 / 200 * 20 = 15.
    taille = std::max(1, static_cast<int>(std::floor(static_cast<double>(rect.width()) / largeur * taille)));
    DefinirTaillePolice(canvas, taille);
    // Font widths do not scale exactly with the size, so the result is measured again and lowered
    // by one pixel if it still overflows.
    if (LargeurTexte(canvas, texte) > rect.width()) taille = std::max(1, taille - 1);
  }
  return taille;
}

int TDessinImp::CalculerTaillePolice(QPainter& canvas, const QRect& rect, const QString& texte, bool vertical) {
  return CalculerTaillePolice(canvas, vertical ? QRect(rect.x(), rect.y(), rect.height(), rect.width()) : rect, texte);
}

int TDessinImp::CalculerTaillePoliceAvecAngle(QPainter& canvas, const QRect& rect, const QString& texte,
                                              double angle) {
  TFontGardee garde(canvas);
  // The unturned fit is the starting point and the loop goes down from there. An empty rectangle
  // gives 0, which ends the search before any trial.
  int taille = CalculerTaillePolice(canvas, rect, texte);
  if (taille <= 0) return 0;
  const double radians = angle * M_PI / 180.0;
  for (;;) {
    DefinirTaillePolice(canvas, taille);
    const double w = LargeurTexte(canvas, texte);
    const double h = HauteurTexte(canvas, texte);
    // The height of the turned text box, obtained from its diagonal; it equals w sin(angle) + h
    // cos(angle) for the angle in radians. A box of 100 x 20 at 30 degrees takes 50 + 17.3 = 67.3
    // pixels.
    const double etendue = std::hypot(w, h) * std::sin(std::atan2(h, w) + radians);
    // Size 1 ends the loop even if the text is still too tall, which guarantees that it stops.
    if (etendue <= rect.height() || taille <= 1) break;
    --taille;
  }
  return -taille;
}

void TDessinImp::EcrireTexteIncline(QPainter& canvas, const QRect& rect, const QString& texte, double angle) {
  const TPoliceInclinee police = CreerPoliceInclinee(canvas.font(), Arrondir(angle * 10));
  const int taille = TaillePolice(canvas);
  canvas.save();
  canvas.setFont(police.Police);
  canvas.setBackgroundMode(Qt::TransparentMode);
  // The pivot is the text's top-left corner, placed one font size above the bottom-left corner of
  // the rectangle.
  canvas.translate(rect.x(), Bas(rect) - taille);
  // QPainter turns clockwise for positive angles, so the sign is reversed to turn anticlockwise.
  canvas.rotate(-police.AngleDixiemes / 10.0);
  canvas.drawText(0, Metriques(canvas).ascent(), texte);
  canvas.restore();
}

void TDessinImp::EcrireTexteAvecAngle(QPainter& canvas, const QRect& rect, const QString& texte, double angle,
                                      TAlignment horizontal) {
  // Half the font height serves as the margin from the edges, since a turned text extends to the
  // side of its pivot.
  const int h = HauteurTexte(canvas, QStringLiteral("T")) / 2;
  int x = rect.x() + h;
  if (horizontal == TAlignment::taRightJustify) x = static_cast<int>(Droite(rect) - 1.5 * h);
  if (horizontal == TAlignment::taCenter) x = rect.x() + (rect.width() - h) / 2;
  const int y = Bas(rect) - h;
  canvas.save();
  canvas.setBackgroundMode(Qt::TransparentMode);
  canvas.translate(x, y);
  // The angle is rounded up to a tenth of a degree, where EcrireTexteIncline rounds to the
  // nearest: 22.51 becomes 22.6 here and 22.5 there.
  canvas.rotate(-ArrondirHaut(angle * 10) / 10.0);
  canvas.drawText(0, Metriques(canvas).ascent(), texte);
  canvas.restore();
}

int TDessinImp::CalculerTaillePoliceMultiLigne(QPainter& canvas, int largeur, const QStringList& lignes) {
  if (lignes.isEmpty()) return TaillePolice(canvas);
  QString plusLarge;
  // Starting below zero lets an empty first line, of width 0, be selected. The widest line decides
  // for all of them.
  int max = -1;
  for (const QString& l : lignes) {
    const int w = LargeurTexte(canvas, l);
    if (w > max) {
      max = w;
      plusLarge = l;
    }
  }
  // The height is one pixel more than the font size, so the width alone can reduce the size.
  return CalculerTaillePolice(canvas, QRect(0, 0, largeur, TaillePolice(canvas) + 1), plusLarge);
}

namespace {

// Joins a piece taken off the end of a line in front of the carried-over text.
QString DevantReport(const QString& morceau, const QString& report, const QString& jointure) {
  // The joining string is added between two non-empty pieces, so the carried-over text gets no
  // stray one at either end.
  if (morceau.isEmpty()) return report;
  if (report.isEmpty()) return morceau;
  return morceau + jointure + report;
}

}  // namespace

// Produces one line per turn: pieces are taken off the end until the head fits, the head is added
// to the list, and the carried-over pieces become the next text. Lines are appended to what the
// list holds, and those added before a failure stay there.
bool TDessinImp::DecomposerTexte(const QPainter& canvas, const QString& texte, int largeurMax,
                                 const QString& separateurs, QStringList* liste) {
  if (!liste) return false;
  QString reste = Rogner(texte);
  if (reste.isEmpty()) {
    // An empty text counts as one empty line, so that blank paragraphs keep their place.
    liste->append(QString());
    return true;
  }
  const auto tient = [&](const QString& s) { return LargeurTexte(canvas, s) <= largeurMax; };
  // Each turn takes at least one character off the text: the breaking always ends.
  while (!reste.isEmpty()) {
    if (tient(reste)) {
      liste->append(reste);
      return true;
    }
    QString tete = reste;
    QString report;
    bool parBlancs = false;
    // After the last separator first (a separator in last position does not count).
    while (!tient(tete)) {
      qsizetype pos = -1;
      // Each character of separateurs is a separator by itself, and it stays at the end of its
      // line. With "-" and room for 9 equal characters, "Nord-Est-Ouest" gives "Nord-Est-" then
      // "Ouest".
      for (qsizetype i = tete.size() - 2; i >= 0; --i) {
        if (separateurs.contains(tete[i])) {
          pos = i;
          break;
        }
      }
      if (pos < 0) {
        parBlancs = true;
        break;
      }
      const QString queue = Rogner(tete.mid(pos + 1));
      tete = Rogner(tete.left(pos + 1));
      if (queue.isEmpty()) return false;
      // The piece after the separator is too wide for a line of its own and would have to be
      // broken anyway, so this turn starts again with blanks.
      if (!tient(queue) && tient(tete)) {
        parBlancs = true;
        break;
      }
      report = DevantReport(queue, report, QStringLiteral(" "));
    }
    if (parBlancs) {
      // At the last blanks of the whole text instead, or inside a word when it has none.
      tete = reste;
      report.clear();
      while (!tete.isEmpty() && !tient(tete)) {
        const qsizetype blanc = tete.lastIndexOf(QLatin1Char(' '), tete.size() - 2);
        if (blanc >= 0) {
          report = DevantReport(Rogner(tete.mid(blanc + 1)), report, QStringLiteral(" "));
          tete = Rogner(tete.left(blanc));
        } else {
          report = DevantReport(tete.right(1), report, QString());
          tete.chop(1);
        }
      }
    }
    if (tete.isEmpty()) return false;  // not even the first character fits
    liste->append(tete);
    reste = Rogner(report);
  }
  return true;
}

bool TDessinImp::DecomposerTexteAvecRetourChariot(const QPainter& canvas, const QString& texte, int largeurMax,
                                                  const QString& separateurs, QStringList* liste) {
  QString reste = Rogner(texte);
  bool tout = true;
  const QString crlf = QStringLiteral("\r\n");
  if (reste.isEmpty()) return DecomposerTexte(canvas, QString(), largeurMax, separateurs, liste);
  while (!reste.isEmpty()) {
    // The loop ends because the extraction is expected to take the piece off reste. The break
    // looked for is the pair CR LF.
    const QString morceau = ExtraireJusquaChaine(reste, crlf);
    // A paragraph that cannot be broken makes the result false but does not stop the following
    // ones.
    if (!DecomposerTexte(canvas, morceau, largeurMax, separateurs, liste)) tout = false;
  }
  return tout;
}

bool TDessinImp::DecomposerTexteAvecRetourChariot(const QPainter& canvas, const QString& texte, int largeurMax,
                                                  const QString& separateurs, TypeListeString* liste) {
  if (!liste) return false;
  QStringList lignes;
  const bool r = DecomposerTexteAvecRetourChariot(canvas, texte, largeurMax, separateurs, &lignes);
  // The lines are copied even when the breaking failed, as the QStringList form also leaves its
  // partial lines.
  for (const QString& l : lignes) liste->Ajouter(l);
  return r;
}

// The coefficient picks a level along one slanted strip: the shape lies between k - 1 and k
// heights above the bottom edge. With a height of 40 at 45 degrees, k = 1 goes from the
// bottom-left corner to 40 right and 40 up, and k = 2 starts exactly there. The angle is measured
// from the vertical, and its tangent grows without limit near 90 degrees.
void TDessinImp::EncadrerParallelogramme(QPainter& canvas, const QRect& rect, double angle, double coefficientHauteur,
                                         TColor couleur) {
  const double h = rect.height();
  const double w = rect.width();
  const double t = std::tan(angle * M_PI / 180.0);
  const double k = coefficientHauteur;
  const int gauche = rect.x();
  const int bas = Bas(rect);
  const QPoint p1(gauche + ArrondirHaut(t * (k - 1) * h), bas - ArrondirHaut((k - 1) * h));
  const QPoint p2(gauche + ArrondirHaut(t * k * h), bas - ArrondirHaut(k * h));
  const int dx = ArrondirHaut(w);
  const QPoint points[] = {p1, p2, p2 + QPoint(dx, 0), p1 + QPoint(dx, 0)};
  canvas.setBrush(VersQColor(couleur));
  canvas.drawPolygon(points, 4);
}

void TDessinImp::FixerPolice(QFont& police, const QString& nom, TypePica taille) {
  police.setFamily(nom);
  // The pixel size is fixed with the converter in force at this moment. A font made before the
  // converter is replaced keeps its old size.
  police.setPixelSize(std::max(1, ConvertisseurUnitesCourant().PicasEnPixelsY(taille)));
}

QRect TDessinImp::ReductionCarre(const QRect& rect, double ratio) {
  // The smaller side decides: 100 x 60 at 0.5 gives a square of 30, placed 35 from the left and 15
  // from the top. With a ratio above 1, a direction that the square fills or exceeds keeps its
  // original edge.
  const int cote = std::min(Arrondir(ratio * rect.width()), Arrondir(ratio * rect.height()));
  const int gauche = cote < rect.width() ? rect.x() + (rect.width() - cote) / 2 : rect.x();
  const int haut = cote < rect.height() ? rect.y() + (rect.height() - cote) / 2 : rect.y();
  return QRect(gauche, haut, cote, cote);
}

QRect TDessinImp::ReduireRect(const QRect& rect, double taux) {
  // The rate is the share kept, and half of the loss goes to each side: 100 x 50 at 0.8 loses 10
  // left and right, 5 above and below.
  const int dx = Arrondir((1 - taux) * rect.width() / 2);
  const int dy = Arrondir((1 - taux) * rect.height() / 2);
  const int gauche = rect.x() + dx;
  const int haut = rect.y() + dy;
  // Rounding can make the edges cross: a width of 3 at rate 0 gives dx = 2 and a right edge at 1.
  // The limit turns this into an empty width instead of a negative one.
  const int droite = std::max(gauche, Droite(rect) - dx);
  const int bas = std::max(haut, Bas(rect) - dy);
  return RectDe(gauche, haut, droite, bas);
}

void TDessinImp::DessinerImage(QPainter& canvas, const QRect& rect, const QImage& image) {
  if (image.isNull()) return;
  // Stretches to the rectangle without keeping proportions; a rectangle from
  // GetRectangleLimiteImage keeps them.
  canvas.drawImage(rect, image);
}

void TDessinImp::DessinerImageSurCanvas(QPainter& canvas, const QRect& rect, const QImage& image, bool gris,
                                        TColor couleurTransparente) {
  if (image.isNull()) return;
  const QColor fond = couleurTransparente == clNone ? canvas.brush().color() : VersQColor(couleurTransparente);
  // The format has no transparency, so transparent parts of the picture take the background colour
  // when it is painted over the fill.
  QImage resultat(image.size(), QImage::Format_RGB32);
  resultat.fill(fond);
  {
    // The inner block ends this painter before the pixels are read and written directly below.
    QPainter p(&resultat);
    p.drawImage(0, 0, image);
  }
  if (gris) {
    for (int y = 0; y < resultat.height(); ++y) {
      auto* ligne = reinterpret_cast<QRgb*>(resultat.scanLine(y));
      for (int x = 0; x < resultat.width(); ++x) {
        const QRgb c = ligne[x];
        // The weights add up to 1, so the grey stays within 0 to 255; pure red gives 76. The
        // background fill is greyed along with the picture.
        const int g = Arrondir(0.3 * qRed(c) + 0.59 * qGreen(c) + 0.11 * qBlue(c));
        ligne[x] = qRgb(g, g, g);
      }
    }
  }
  canvas.drawImage(rect, resultat);
}

QRect TDessinImp::GetRectangleLimiteImage(const QRect& rect, const QImage& image) {
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return rect;
  // The smaller scale makes both dimensions fit, and it may enlarge: a 200 x 100 picture in a 100
  // x 100 rectangle becomes 100 x 50, centred 25 pixels down.
  const double echelle = std::min(static_cast<double>(rect.width()) / image.width(),
                                  static_cast<double>(rect.height()) / image.height());
  const int w = static_cast<int>(image.width() * echelle);
  const int h = static_cast<int>(image.height() * echelle);
  return QRect(rect.x() + (rect.width() - w) / 2, rect.y() + (rect.height() - h) / 2, w, h);
}

TColor TDessinImp::GetCouleurPalette(int indice) {
  // The values hold blue in the high byte and red in the low one, the reverse of the usual RGB
  // notation.
  static constexpr TColor palette[12] = {
      0xF0CAA6,  // sky blue
      0xFF0000,  // blue
      0x008000,  // green
      0x008080,  // olive
      0x800000,  // navy
      0x800080,  // purple
      0x808000,  // teal
      0x0000FF,  // red
      0x00FF00,  // lime
      0x00FFFF,  // yellow
      0x000080,  // maroon
      0xFF00FF,  // fuchsia
  };
  // Must come before the remainder: -1 % 12 is -1 in C++, which would index before the table.
  // Index 12 starts again at the first colour.
  if (indice < 0) return clWhite;
  return palette[indice % 12];
}
