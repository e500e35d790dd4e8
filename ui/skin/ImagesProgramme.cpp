/*
 * Draws the program's pictures with QPainter and returns them as a list of names and images.
 * ImagesProgramme drives the work: it walks the strip tables and the lists of picture names, calls
 * the builder for each and collects the results. Symbol functions paint into a given cell with a
 * given colour; Bande repeats one across the state cells of a strip, while the list builders give
 * it a small canvas of its own. Builders start from Fond, so whatever they leave unpainted stays
 * magenta. The strip tables are built on first use and also supply the public name lists.
 */
#include "ui/skin/ImagesProgramme.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <functional>

#include "ui/graphics/JeuxCouleurs.h"
#include "ui/skin/GestionSkin.h"

namespace {

using TDessin = std::function<void(QPainter&, const QRect&, TColor)>;

// The reference scheme is the one GetBitmapRecolore starts from, so a shade meant to follow a
// window's colours has to be taken from here and not written as a constant.
const TJeuxCouleurs& J() { return JeuxCouleursReference(); }
QColor C(TColor c) { return VersQColor(c); }

// RGB32 stores no usable alpha, so transparency is carried by colour. The fill is also needed
// because a new QImage of a given size has undefined pixels.
QImage Fond(int largeur, int hauteur) {
  QImage image(largeur, hauteur, QImage::Format_RGB32);
  image.fill(C(clFuchsia));
  return image;
}

// Pictures are drawn without antialiasing: no pixel mixes with the transparent magenta.
void Preparer(QPainter& p, TColor trait, TColor remplissage = clFuchsia) {
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(C(trait), 1));
  // clFuchsia doubles as "no fill", so a shape cannot be filled with magenta through this
  // function. The brush is cleared explicitly because one painter serves several shapes and
  // states, and the previous fill would otherwise carry over.
  if (remplissage == clFuchsia)
    p.setBrush(Qt::NoBrush);
  else
    p.setBrush(C(remplissage));
}

// ---- symbols, drawn in a cell with a colour ----

void Croix(QPainter& p, const QRect& r, TColor c) {
  // Setting the pen is enough here: drawLine ignores the brush, and a new QPainter has
  // antialiasing off.
  p.setPen(QPen(C(c), 2));
  const QRect i = r.adjusted(5, 5, -6, -6);
  p.drawLine(i.topLeft(), i.bottomRight());
  p.drawLine(i.topRight(), i.bottomLeft());
}

// On a 16-pixel cell, i spans 4 to 10 and the outline reaches 11, since drawRect with a 1-pixel
// pen covers one pixel more than the width and height. The extra line under the top edge thickens
// it into a title bar.
void Fenetre(QPainter& p, const QRect& r, TColor c) {
  Preparer(p, c);
  const QRect i = r.adjusted(4, 4, -5, -5);
  p.drawRect(i);
  p.drawLine(i.left(), i.top() + 1, i.right(), i.top() + 1);
}

// Neither rectangle is filled, so both outlines stay visible where they overlap; a fill in the
// second would hide a corner of the first.
void DeuxFenetres(QPainter& p, const QRect& r, TColor c) {
  Preparer(p, c);
  p.drawRect(r.adjusted(6, 3, -3, -7));
  p.drawRect(r.adjusted(3, 7, -7, -3));
}

void PleinEcran(QPainter& p, const QRect& r, TColor c) {
  Preparer(p, c);
  const QRect i = r.adjusted(3, 3, -4, -4);
  const int d = 4;
  // Each corner gets two 4-pixel strokes pointing inwards, the signs coming from which edges it
  // lies on. On a 16-pixel cell the top right corner is (11, 3), so sx is -1 and sy is 1, and the
  // strokes end at (7, 3) and (11, 7).
  for (const QPoint& coin : {i.topLeft(), i.topRight(), i.bottomLeft(), i.bottomRight()}) {
    const int sx = coin.x() == i.left() ? 1 : -1;
    const int sy = coin.y() == i.top() ? 1 : -1;
    p.drawLine(coin, coin + QPoint(sx * d, 0));
    p.drawLine(coin, coin + QPoint(0, sy * d));
  }
}

void Outils(QPainter& p, const QRect& r, TColor c) {
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(C(c), 2));
  p.drawLine(r.left() + 5, r.bottom() - 4, r.right() - 6, r.top() + 7);
  // The handle needed a 2-pixel pen; this call brings it back to 1 pixel and sets the fill for the
  // head.
  Preparer(p, c, c);
  p.drawEllipse(QRect(r.right() - 8, r.top() + 3, 4, 4));
}

void Aide(QPainter& p, const QRect& r, TColor c) {
  Preparer(p, c);
  const QPoint m = r.center();
  // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock, so 0 and 180 *
  // 16 give the upper half. The arc's right end is where the next line takes over.
  p.drawArc(QRect(m.x() - 3, r.top() + 3, 7, 7), 0, 180 * 16);
  p.drawLine(m.x() + 3, r.top() + 6, m.x(), r.top() + 10);
  p.drawLine(m.x(), r.top() + 10, m.x(), r.top() + 12);
  p.drawPoint(m.x(), r.bottom() - 3);
}

void Punaise(QPainter& p, const QRect& r, TColor c) {
  Preparer(p, c, c);
  p.drawEllipse(QRect(r.left() + 5, r.top() + 3, 7, 7));
  p.drawLine(r.left() + 8, r.top() + 10, r.left() + 8, r.bottom() - 3);
}

void Contact(QPainter& p, const QRect& r, TColor c) {
  Preparer(p, c, c);
  p.drawEllipse(QRect(r.left() + 6, r.top() + 3, 5, 5));
  // The ellipse's box runs down to r.top() + 21, but the 180 degree chord paints its upper half
  // alone, which ends near r.top() + 15.
  p.drawChord(QRect(r.left() + 3, r.top() + 9, 11, 12), 0, 180 * 16);
}

void Photo(QPainter& p, const QRect& r, TColor c) {
  Preparer(p, c);
  p.drawRect(r.adjusted(3, 5, -4, -4));
  p.drawEllipse(QRect(r.center().x() - 3, r.center().y() - 2, 6, 6));
  p.drawLine(r.left() + 6, r.top() + 4, r.left() + 9, r.top() + 4);
}

void Assistant(QPainter& p, const QRect& r, TColor c) {
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(C(c), 2));
  p.drawLine(r.left() + 4, r.bottom() - 4, r.right() - 7, r.top() + 7);
  Preparer(p, c, c);
  const QPoint e(r.right() - 6, r.top() + 5);
  p.drawLine(e + QPoint(-2, 0), e + QPoint(2, 0));
  p.drawLine(e + QPoint(0, -2), e + QPoint(0, 2));
}

void Plus(QPainter& p, const QRect& r, TColor c) {
  p.setPen(QPen(C(c), 2));
  const QPoint m = r.center();
  p.drawLine(m.x() - 4, m.y(), m.x() + 4, m.y());
  p.drawLine(m.x(), m.y() - 4, m.x(), m.y() + 4);
}

void Moins(QPainter& p, const QRect& r, TColor c) {
  p.setPen(QPen(C(c), 2));
  const QPoint m = r.center();
  p.drawLine(m.x() - 4, m.y(), m.x() + 4, m.y());
}

// 'h' points up, 'b' points down and any other value points right. In a 16-pixel cell the centre
// is (7, 7), as QRect rounds down, so 'h' has its base on row 9 from 3 to 11 and its tip at (7,
// 5).
void Triangle(QPainter& p, const QRect& r, TColor c, char sens) {
  Preparer(p, c, c);
  const QPoint m = r.center();
  QPolygon t;
  switch (sens) {
    case 'h': t << QPoint(m.x() - 4, m.y() + 2) << QPoint(m.x() + 4, m.y() + 2) << QPoint(m.x(), m.y() - 2); break;
    case 'b': t << QPoint(m.x() - 4, m.y() - 2) << QPoint(m.x() + 4, m.y() - 2) << QPoint(m.x(), m.y() + 2); break;
    default: t << QPoint(m.x() - 2, m.y() - 4) << QPoint(m.x() - 2, m.y() + 4) << QPoint(m.x() + 2, m.y()); break;
  }
  p.drawPolygon(t);
}

void Bouton(QPainter& p, const QRect& r) {
  Preparer(p, J().CouleurFoncee, J().CouleurLegere);
  // In a 16-pixel cell this rectangle starts at 1 and is 13 wide, so its outline covers 1 to 14
  // and a one-pixel magenta margin remains on every side.
  p.drawRoundedRect(r.adjusted(1, 1, -2, -2), 2, 2);
}

void Crayon(QPainter& p, const QRect& r, TColor c) {
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(C(c), 3));
  p.drawLine(r.left() + 4, r.bottom() - 4, r.right() - 4, r.top() + 4);
  // The tip stands out when c differs from CouleurSombre; the list pictures pass that same shade,
  // so there it merges with the shaft.
  p.setPen(QPen(C(J().CouleurSombre), 1));
  p.drawPoint(r.left() + 3, r.bottom() - 3);
}

void Lignes(QPainter& p, const QRect& r, TColor c) {
  Preparer(p, c);
  // The count follows the height: a 16-pixel cell gives rows 4, 7 and 10, and so does a 15-pixel
  // one.
  for (int y = r.top() + 4; y < r.bottom() - 2; y += 3) p.drawLine(r.left() + 3, y, r.right() - 3, y);
}

void Engrenage(QPainter& p, const QRect& r, TColor c) {
  Preparer(p, c, c);
  const QPoint m = r.center();
  p.drawRect(QRect(m.x() - 1, r.top() + 2, 3, r.height() - 4));
  p.drawRect(QRect(r.left() + 2, m.y() - 1, r.width() - 4, 3));
  // Only the brush changes, so the hub keeps the outline colour c. It has to come after the two
  // bars, because it covers their crossing.
  p.setBrush(C(J().CouleurLight));
  p.drawEllipse(QRect(m.x() - 4, m.y() - 4, 8, 8));
}

void Loupe(QPainter& p, const QRect& r, TColor c) {
  Preparer(p, c, J().CouleurLight);
  p.drawEllipse(QRect(r.left() + 3, r.top() + 3, 8, 8));
  p.setPen(QPen(C(c), 2));
  p.drawLine(r.left() + 10, r.top() + 10, r.right() - 3, r.bottom() - 3);
}

// A printed page (portrait or landscape) divided into cells: rows × columns.
QImage Page(bool portrait, int lignes, int colonnes) {
  QImage image = Fond(32, 32);
  QPainter p(&image);
  const QRect page = portrait ? QRect(6, 2, 20, 28) : QRect(2, 6, 28, 20);
  Preparer(p, J().CouleurSombre, clWhite);
  // The outline adds a pixel to the width and height, hence the -1 that keeps it inside the page.
  p.drawRect(page.adjusted(0, 0, -1, -1));
  const QRect zone = page.adjusted(2, 2, -3, -3);
  Preparer(p, J().CouleurFoncee, J().CouleurClaire);
  // Integer division leaves any remainder blank at the right and bottom. A portrait zone is 15 by
  // 23, so 2 by 2 cells get a pitch of 7 by 11; drawn at 5 by 9 plus the outline they cover 6 by
  // 10, leaving a one-pixel gap between neighbours.
  const int l = zone.width() / colonnes;
  const int h = zone.height() / lignes;
  for (int y = 0; y < lignes; ++y)
    for (int x = 0; x < colonnes; ++x) p.drawRect(QRect(zone.left() + x * l, zone.top() + y * h, l - 2, h - 2));
  return image;
}

// Each icon gets its own painter, so a pen or brush set for one cannot leak into the next.
QImage Icone16(const std::function<void(QPainter&, const QRect&)>& dessin) {
  QImage image = Fond(16, 16);
  QPainter p(&image);
  dessin(p, image.rect());
  return image;
}

// A title-band strip: the symbol over the background of each state.
QImage Bande(const TDessin& symbole, int taille = KCelluleBandeauTitre) {
  QImage image = Fond(taille * KCellulesBandeauTitre, taille);
  QPainter p(&image);
  struct TEtat {
    TColor Fond;
    TColor Trait;
  };
  // The order of the rows is the order of the cells in the strip. clFuchsia as Fond means the cell
  // keeps its transparent background. The array is sized by the constant, so raising that constant
  // without adding rows would still compile and leave value-initialised colours in the extra
  // cells.
  const TEtat etats[KCellulesBandeauTitre] = {
      {clFuchsia, J().CouleurLight},              // normal: on the dark band
      {clFuchsia, JeuxCouleursNeutre().CouleurMoyen1},  // disabled
      {J().CouleurMoyen2, J().CouleurSombre},     // pressed
      {J().CouleurMoyen1, J().CouleurSombre},     // down
      {J().CouleurClaire, J().CouleurSombre},     // hot
      {J().CouleurMoyen2, J().CouleurLight},      // down and hot
  };
  for (int i = 0; i < KCellulesBandeauTitre; ++i) {
    const QRect cellule(i * taille, 0, taille, taille);
    if (etats[i].Fond != clFuchsia) {
      Preparer(p, J().CouleurSombre, etats[i].Fond);
      p.drawRoundedRect(cellule.adjusted(0, 0, -1, -1), 3, 3);
    }
    // The symbol comes after the background, which would otherwise cover it. It must set its own
    // pen, as the background has just changed it, and stay within the cell, because nothing clips
    // it away from the neighbouring state.
    symbole(p, cellule, etats[i].Trait);
  }
  return image;
}

// A round badge (message boxes): a disc with its symbol.
QImage Badge(TColor disque, const std::function<void(QPainter&, const QRect&)>& symbole) {
  QImage image = Fond(32, 32);
  QPainter p(&image);
  Preparer(p, J().CouleurSombre, disque);
  p.drawEllipse(QRect(1, 1, 29, 29));
  symbole(p, image.rect());
  return image;
}

// The wait window's logo: square, as the window shows it (a square as high as its client area).
QImage Logo() {
  QImage image = Fond(64, 64);
  QPainter p(&image);
  Preparer(p, J().CouleurSombre, J().CouleurMoyen1);
  p.drawRoundedRect(QRect(0, 0, 63, 63), 8, 8);
  Preparer(p, J().CouleurSombre, J().CouleurLight);
  p.drawEllipse(QRect(8, 6, 28, 28));
  // Filled with the panel's own colour, the inner disc looks like a hole and turns the outer one
  // into a ring.
  Preparer(p, J().CouleurSombre, J().CouleurMoyen1);
  p.drawEllipse(QRect(16, 14, 12, 12));
  Preparer(p, J().CouleurFoncee, J().CouleurFoncee);
  // The three bars grow by 8 while their tops rise by 8, so they share a base line: 50 + 8, 42 +
  // 16 and 34 + 24 all give 58.
  for (int i = 0; i < 3; ++i) p.drawRect(QRect(10 + i * 16, 50 - i * 8, 12, 8 + i * 8));
  return image;
}

// The about box's picture (AProposReseau): stations linked to a server through the relay.
QImage AProposReseau() {
  QImage image = Fond(401, 240);
  QPainter p(&image);
  Preparer(p, J().CouleurSombre, J().CouleurLight);
  p.drawRoundedRect(QRect(1, 1, 398, 237), 10, 10);
  const QPoint serveur(80, 120);
  const QPoint relais(200, 120);
  const QList<QPoint> postes{{320, 50}, {340, 120}, {320, 190}};
  // The links run from centre to centre, so they are drawn before the shapes, which then hide
  // their ends.
  p.setPen(QPen(C(J().CouleurFoncee), 3));
  p.drawLine(serveur, relais);
  for (const QPoint& poste : postes) p.drawLine(relais, poste);
  Preparer(p, J().CouleurSombre, J().CouleurMoyen2);
  p.drawRoundedRect(QRect(serveur.x() - 24, serveur.y() - 40, 48, 80), 6, 6);
  Preparer(p, J().CouleurSombre, J().CouleurFoncee);
  p.drawEllipse(relais, 22, 22);
  Preparer(p, J().CouleurSombre, J().CouleurMoyen1);
  for (const QPoint& poste : postes) p.drawRect(QRect(poste.x() - 20, poste.y() - 14, 40, 28));
  return image;
}

// The picture of the small wait window (Patienter): an hourglass.
QImage Sablier() {
  QImage image = Fond(96, 128);
  QPainter p(&image);
  Preparer(p, J().CouleurSombre, J().CouleurFoncee);
  p.drawRect(QRect(16, 4, 63, 9));
  p.drawRect(QRect(16, 114, 63, 9));
  QPolygon verre;
  // The points follow the outline down the right side and back up the left, narrowing to a waist
  // between x = 43 and x = 52 at mid-height.
  verre << QPoint(22, 14) << QPoint(73, 14) << QPoint(52, 64) << QPoint(73, 113) << QPoint(22, 113) << QPoint(43, 64);
  Preparer(p, J().CouleurSombre, J().CouleurLight);
  p.drawPolygon(verre);
  QPolygon haut;
  haut << QPoint(32, 30) << QPoint(63, 30) << QPoint(49, 60) << QPoint(46, 60);
  QPolygon bas;
  bas << QPoint(47, 84) << QPoint(48, 84) << QPoint(68, 110) << QPoint(27, 110);
  Preparer(p, J().CouleurMoyen2, J().CouleurMoyen1);
  p.drawPolygon(haut);
  p.drawPolygon(bas);
  // The falling stream uses the pen left by the sand and joins the upper sand, which ends at row
  // 60, to the heap, which starts at row 84.
  p.drawLine(47, 61, 47, 83);
  return image;
}

QImage JaugeInfinie() {
  QImage image = Fond(9, 9);
  QPainter p(&image);
  Preparer(p, J().CouleurFoncee, J().CouleurMoyen2);
  // With its outline the 8 by 8 rectangle fills all 9 pixels each way; a size of 9 would lose the
  // right and bottom edges.
  p.drawRoundedRect(QRect(0, 0, 8, 8), 2, 2);
  return image;
}

QImage ChoixFamille() {
  return Icone16([](QPainter& p, const QRect&) {
    const TColor couleurs[] = {J().CouleurClaire, J().CouleurMoyen2, J().CouleurSombre};
    for (int i = 0; i < 3; ++i) {
      Preparer(p, J().CouleurSombre, couleurs[i]);
      // The swatches start at x = 1, 6 and 11 and are 5 pixels wide with their outline, so they
      // touch without overlapping; the middle one sits 3 pixels lower.
      p.drawRect(QRect(1 + i * 5, 4 + (i % 2) * 3, 4, 6));
    }
  });
}

QImage ImpressionPage(const QString& nom) {
  // Letter case counts, so "portrait" and "Paysage" must be spelt as here. A name that does not
  // match gives empty captures, hence n = 0 and a landscape page with a single cell.
  static const QRegularExpression motif(QStringLiteral("^Imp(portrait|Paysage)(\\d)Qel(Horizontal|Vertical)?$"));
  const auto m = motif.match(nom);
  const bool portrait = m.captured(1) == QLatin1String("portrait");
  const int n = m.captured(2).toInt();
  const bool horizontal = m.captured(3) == QLatin1String("Horizontal");
  int lignes = 1, colonnes = 1;
  // Four is always 2 by 2, whatever the suffix. Six is 3 rows of 2 for Horizontal and 2 rows of 3
  // otherwise. Other counts above one are stacked in rows for Horizontal and set side by side
  // otherwise: "Impportrait2QelHorizontal" gives 2 rows and 1 column.
  if (n == 4) {
    lignes = colonnes = 2;
  } else if (n == 6) {
    lignes = horizontal ? 3 : 2;
    colonnes = horizontal ? 2 : 3;
  } else if (n > 1) {
    (horizontal ? lignes : colonnes) = n;
  }
  return Page(portrait, lignes, colonnes);
}

// Names are compared exactly, apart from the "Imp" prefix, which is tested last and yields
// 32-pixel pages instead of 16-pixel icons. An unknown name gives a null image, which
// ImagesProgramme leaves out.
QImage ImageDeListe(const QString& nom) {
  const TColor c = J().CouleurSombre;
  const auto icone = [&](auto dessin) { return Icone16([&](QPainter& p, const QRect& r) { dessin(p, r); }); };
  if (nom == QLatin1String("+AjoutItem")) return icone([&](QPainter& p, const QRect& r) { Plus(p, r, c); });
  if (nom == QLatin1String("+RetraitItem")) return icone([&](QPainter& p, const QRect& r) { Moins(p, r, c); });
  if (nom == QLatin1String("BtnVide")) return icone([&](QPainter& p, const QRect& r) { Bouton(p, r); });
  if (nom == QLatin1String("Btn3Points"))
    return icone([&](QPainter& p, const QRect& r) {
      Bouton(p, r);
      Preparer(p, c, c);
      // Each 1 by 1 rectangle becomes a 2 by 2 dot with its outline, at x = 4, 7 and 10, which
      // leaves one pixel between dots.
      for (int i = 0; i < 3; ++i) p.drawRect(QRect(4 + 3 * i, 10, 1, 1));
    });
  if (nom == QLatin1String("ModifEnMultiSelection"))
    return icone([&](QPainter& p, const QRect& r) {
      Lignes(p, r, J().CouleurMoyen2);
      Crayon(p, r, c);
    });
  if (nom == QLatin1String("FlecheVersLeHautPourListe")) return icone([&](QPainter& p, const QRect& r) { Triangle(p, r, c, 'h'); });
  if (nom == QLatin1String("FlecheVersLeBasPourListe") || nom == QLatin1String("DeployerPourListe"))
    return icone([&](QPainter& p, const QRect& r) { Triangle(p, r, c, 'b'); });
  if (nom == QLatin1String("crayon")) return icone([&](QPainter& p, const QRect& r) { Crayon(p, r, c); });
  if (nom == QLatin1String("DeployerDetailLigne")) return icone([&](QPainter& p, const QRect& r) { Triangle(p, r, c, 'd'); });
  if (nom == QLatin1String("TriCurseur"))
    return icone([&](QPainter& p, const QRect& r) {
      // Moving the whole cell by 4 moves its centre: to row 3 for the upper arrow, drawn on rows 1
      // to 5, and to row 11 for the lower one, on rows 9 to 13.
      Triangle(p, r.adjusted(0, -4, 0, -4), c, 'h');
      Triangle(p, r.adjusted(0, 4, 0, 4), c, 'b');
    });
  if (nom == QLatin1String("SystemeListe")) return icone([&](QPainter& p, const QRect& r) { Lignes(p, r, c); });
  if (nom == QLatin1String("SystemeParametres")) return icone([&](QPainter& p, const QRect& r) { Engrenage(p, r, c); });
  if (nom == QLatin1String("AgrandissementFicheCours")) return icone([&](QPainter& p, const QRect& r) { Loupe(p, r, c); });
  if (nom == QLatin1String("choixFamille")) return ChoixFamille();
  if (nom.startsWith(QLatin1String("Imp"))) return ImpressionPage(nom);
  return {};
}

// The pictures of the skinned list's vertical strip: single 15 x 15 pictures (the strip makes
// the button's state cells from them).
QImage ImageBarreListe(const QString& nom) {
  // Runs the drawing on a fresh 15-pixel canvas before returning, so the lambdas passed to it can
  // capture local variables by reference.
  const auto image = [](auto dessin) {
    QImage i = Fond(15, 15);
    QPainter p(&i);
    dessin(p, i.rect());
    return i;
  };
  const TColor c = J().CouleurSombre;
  if (nom == QLatin1String("ClefPourListe"))
    return image([&](QPainter& p, const QRect&) {
      Preparer(p, c, J().CouleurClaire);
      p.drawEllipse(QRect(2, 2, 6, 6));
      Preparer(p, c, c);
      p.drawRect(QRect(7, 7, 6, 1));
      p.drawRect(QRect(10, 8, 1, 3));
      p.drawRect(QRect(12, 8, 1, 2));
    });
  if (nom == QLatin1String("CrayonPourListe")) return image([&](QPainter& p, const QRect& r) { Crayon(p, r, c); });
  if (nom == QLatin1String("PoubellePourListe"))
    return image([&](QPainter& p, const QRect&) {
      Preparer(p, c, J().CouleurClaire);
      p.drawRect(QRect(4, 4, 7, 9));
      p.drawLine(2, 3, 12, 3);
      p.drawLine(6, 1, 8, 1);
      // The bound stops the loop after x = 6 and x = 8, two slats inside a body outlined from 4 to
      // 11.
      for (int x = 6; x <= 9; x += 2) p.drawLine(x, 6, x, 11);
    });
  if (nom == QLatin1String("BtnListeVide"))
    return image([&](QPainter& p, const QRect&) {
      Preparer(p, J().CouleurFoncee, J().CouleurLegere);
      p.drawRoundedRect(QRect(0, 0, 14, 14), 2, 2);
    });
  const QStringList cumuls = {QStringLiteral("CumulLight"), QStringLiteral("CumulClair"), QStringLiteral("CumulMoyen"),
                              QStringLiteral("CumulFonce"), QStringLiteral("CumulSombre")};
  // The position in cumuls selects the background in fonds, so both lists must keep the same order
  // and length: "CumulMoyen" is at 2 and takes CouleurMoyen1.
  if (const int i = static_cast<int>(cumuls.indexOf(nom)); i >= 0) {
    const TColor fonds[] = {J().CouleurLight, J().CouleurClaire, J().CouleurMoyen1, J().CouleurFoncee,
                            J().CouleurSombre};
    return image([&](QPainter& p, const QRect&) {
      Preparer(p, J().CouleurSombre, fonds[i]);
      p.drawRoundedRect(QRect(0, 0, 14, 14), 2, 2);
    });
  }
  if (nom == QLatin1String("CumulSans"))
    return image([&](QPainter& p, const QRect&) {
      Preparer(p, J().CouleurSombre, clWhite);
      p.drawRoundedRect(QRect(0, 0, 14, 14), 2, 2);
      p.drawLine(2, 12, 12, 2);
    });
  return {};
}

// The administration window's page buttons: users, connection, security.
void Utilisateurs(QPainter& p, const QRect& r, TColor c) {
  // The offsets are fixed and reach x + 40 here, so this symbol and the next two need the larger
  // cell passed for the relay strips; in a small cell they would spill into the neighbouring
  // states.
  Preparer(p, c, c);
  const int x = r.left(), y = r.top();
  p.drawEllipse(QRect(x + 10, y + 9, 9, 9));
  p.drawChord(QRect(x + 5, y + 20, 19, 20), 0, 180 * 16);
  p.drawEllipse(QRect(x + 26, y + 9, 9, 9));
  p.drawChord(QRect(x + 21, y + 20, 19, 20), 0, 180 * 16);
}

void Connexion(QPainter& p, const QRect& r, TColor c) {
  Preparer(p, c, c);
  const int x = r.left(), y = r.top();
  p.drawRect(QRect(x + 7, y + 9, 12, 9));
  p.drawRect(QRect(x + 27, y + 9, 12, 9));
  p.drawRect(QRect(x + 17, y + 28, 12, 9));
  p.drawLine(x + 13, y + 18, x + 13, y + 23);
  p.drawLine(x + 33, y + 18, x + 33, y + 23);
  p.drawLine(x + 13, y + 23, x + 33, y + 23);
  p.drawLine(x + 23, y + 23, x + 23, y + 28);
}

void Securite(QPainter& p, const QRect& r, TColor c) {
  Preparer(p, c, c);
  const int x = r.left(), y = r.top();
  QPolygon bouclier;
  bouclier << QPoint(x + 23, y + 6) << QPoint(x + 36, y + 11) << QPoint(x + 35, y + 26) << QPoint(x + 23, y + 39)
           << QPoint(x + 11, y + 26) << QPoint(x + 10, y + 11);
  p.drawPolygon(bouclier);
}

// The welcome picture of the administration window: machines linked through the relay.
QImage AccueilReseau() {
  QImage image = Fond(360, 240);
  QPainter p(&image);
  Preparer(p, J().CouleurSombre, J().CouleurMoyen1);
  p.drawRoundedRect(QRect(140, 90, 80, 56), 8, 8);
  Preparer(p, J().CouleurFoncee, J().CouleurFoncee);
  const QPoint centre(180, 118);
  const QPoint postes[] = {{40, 40}, {320, 40}, {40, 200}, {320, 200}, {180, 24}};
  // A first pass draws all the links, then a second draws the stations over their outer ends. The
  // disc drawn last covers the point where the links meet.
  for (const QPoint& poste : postes) p.drawLine(centre, poste);
  for (const QPoint& poste : postes) {
    Preparer(p, J().CouleurSombre, J().CouleurClaire);
    p.drawRect(QRect(poste.x() - 20, poste.y() - 14, 40, 26));
    Preparer(p, J().CouleurSombre, J().CouleurLight);
    p.drawRect(QRect(poste.x() - 16, poste.y() - 10, 32, 18));
  }
  Preparer(p, J().CouleurSombre, J().CouleurLight);
  p.drawEllipse(QRect(164, 102, 32, 32));
  return image;
}

// The lock of a connection held in exclusive mode, 13 × 13: a shackle over a body with a keyhole.
QImage VerrouRouge() {
  QImage image = Fond(13, 13);
  QPainter p(&image);
  const QColor sombre = C(KRougeSombreVerrou);
  // fillRect covers exactly the size given, unlike drawRect with a pen. The shackle's legs
  // therefore stop at row 5, just above the body, whose outline covers rows 6 to 12 and columns 1
  // to 11.
  p.fillRect(QRect(4, 1, 5, 2), sombre);
  p.fillRect(QRect(2, 2, 2, 4), sombre);
  p.fillRect(QRect(9, 2, 2, 4), sombre);
  Preparer(p, KRougeSombreVerrou, KRougeVerrou);
  p.drawRect(QRect(1, 6, 10, 6));
  p.fillRect(QRect(5, 8, 3, 2), C(clWhite));
  p.fillRect(QRect(6, 10, 1, 1), C(clWhite));
  return image;
}

// Holding the name beside its drawing function lets one table serve both the list of names and the
// drawing, so the two cannot drift apart.
struct TBandeRelais {
  const char* Nom;
  TDessin Symbole;
};

const QList<TBandeRelais>& BandesRelais() {
  static const QList<TBandeRelais> bandes = {{"BandeauRelaisConnectes", Utilisateurs},
                                             {"BandeauRelaisConnexion", Connexion},
                                             {"BandeauRelaisSecurite", Securite}};
  return bandes;
}

// The names of the skinned list's strip pictures.
QStringList NomsImagesBarreListe() {
  // Each name here needs a branch in ImageBarreListe: without one the picture is null and dropped,
  // and a branch whose name is absent from this list is not reached.
  return {QStringLiteral("ClefPourListe"), QStringLiteral("CrayonPourListe"), QStringLiteral("PoubellePourListe"),
          QStringLiteral("BtnListeVide"),  QStringLiteral("CumulLight"),      QStringLiteral("CumulClair"),
          QStringLiteral("CumulMoyen"),    QStringLiteral("CumulFonce"),      QStringLiteral("CumulSombre"),
          QStringLiteral("CumulSans")};
}

struct TBande {
  const char* Nom;
  TDessin Symbole;
};

// Adding a strip takes one row here: its name then appears in NomsBandesBandeauTitre and its
// picture in ImagesProgramme. The row order is the order of both results.
const QList<TBande>& Bandes() {
  static const QList<TBande> bandes = {
      {"CroixPourFermetureFenetre", Croix},     {"PleinEcranPourBandeauTitre", PleinEcran},
      {"FenetreTailleMaximiser", Fenetre},      {"FenetreTaillePersonnalisee", DeuxFenetres},
      {"OutilsPourBandeauTitre", Outils},       {"MonsieurFiche", Aide},
      {"PunaisePourBandeauTitre", Punaise},     {"ContactPourBandeauTitre", Contact},
      {"PhotoPourBandeauTitre", Photo},         {"AssistantSaisieAppreciation", Assistant},
  };
  return bandes;
}

}  // namespace

QStringList NomsBandesBandeauTitre() {
  QStringList noms;
  for (const TBande& b : Bandes()) noms << QString::fromLatin1(b.Nom);
  return noms;
}

// Kept apart from the title-band names because these strips are cut into cells of
// KCelluleBandeauRelais pixels.
QStringList NomsBandesBandeauRelais() {
  QStringList noms;
  for (const TBandeRelais& b : BandesRelais()) noms << QString::fromLatin1(b.Nom);
  return noms;
}

QList<TImageProgramme> ImagesProgramme() {
  QList<TImageProgramme> images;
  QStringList vus;
  const auto ajouter = [&](const QString& nom, QImage image) {
    // The first picture under a name wins, so the order of the calls below decides between
    // duplicates. The null test drops names that no builder knows, without reporting them.
    if (vus.contains(nom) || image.isNull()) return;
    vus << nom;
    images.append({nom, image.convertToFormat(QImage::Format_RGB32)});
  };
  for (const TBande& b : Bandes()) ajouter(QString::fromLatin1(b.Nom), Bande(b.Symbole));
  for (const TBandeRelais& b : BandesRelais())
    ajouter(QString::fromLatin1(b.Nom), Bande(b.Symbole, KCelluleBandeauRelais));
  ajouter(QStringLiteral("AccueilReseauRelais"), AccueilReseau());
  ajouter(QStringLiteral("VerrouRouge"), VerrouRouge());
  ajouter(QStringLiteral("MessageInformationIcone"), Badge(J().CouleurMoyen1, [](QPainter& p, const QRect& r) {
            Preparer(p, clWhite, clWhite);
            p.drawRect(QRect(r.center().x() - 1, 13, 3, 11));
            p.drawRect(QRect(r.center().x() - 1, 7, 3, 3));
          }));
  ajouter(QStringLiteral("MessageConfirmationIcone"), Badge(J().CouleurMoyen2, [](QPainter& p, const QRect& r) {
            p.setPen(QPen(Qt::white, 3));
            p.setBrush(Qt::NoBrush);
            const int x = r.center().x();
            p.drawArc(QRect(x - 6, 6, 12, 11), -30 * 16, 210 * 16);
            p.drawLine(x + 1, 17, x, 20);
            p.drawPoint(x, 25);
          }));
  ajouter(QStringLiteral("LogoCorvaneFairePatienter"), Logo());
  ajouter(QStringLiteral("Patienter"), Sablier());
  ajouter(QStringLiteral("AProposReseau"), AProposReseau());
  ajouter(QStringLiteral("ImageJaugeInfinie"), JaugeInfinie());
  // Skin data 0 and 1 may list the same picture; ajouter keeps it once. The names come from the
  // manager itself, so a name added there also needs a drawing in ImageDeListe to appear in the
  // result.
  for (int numero = 0; numero <= 1; ++numero)
    for (const QString& nom : TGestionSkinRelais::NomsImagesSkinData(numero)) ajouter(nom, ImageDeListe(nom));
  for (const QString& nom : NomsImagesBarreListe()) ajouter(nom, ImageBarreListe(nom));
  return images;
}
