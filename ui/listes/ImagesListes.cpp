/*
 * Paints small pictures in memory with QPainter. ImageCreationListe matches a name and hands a
 * drawing lambda to Indicateur, which prepares the canvas and the brush. ImageCurseur turns a
 * number into a name for Curseur, which paints the common arrow and lets Signe choose a
 * paintbrush, direction triangles or a lettered badge from that name. The names are thus the only
 * link between a request and its drawing, and one without a match in Signe still gives a picture.
 */
#include "ui/listes/ImagesListes.h"

#include <QPainter>
#include <QPolygon>
#include <functional>

#include "ui/graphics/Couleur.h"
#include "ui/listes/Curseurs.h"

namespace {

constexpr int KTailleCurseur = 32;
constexpr int KTailleIndicateur = 11;
constexpr TColor KFondIndicateur = 0xC0C0C0;

// ADessin receives a painter without a pen and with a dark blue brush, so its shapes are filled
// without an outline and cover just the pixels given.
QImage Indicateur(const std::function<void(QPainter&)>& ADessin) {
  QImage image(KTailleIndicateur, KTailleIndicateur, QImage::Format_RGB32);
  image.fill(VersQColor(KFondIndicateur));
  QPainter p(&image);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 128));
  ADessin(p);
  return image;
}

// The arrow every cursor starts from, its tip at (0, 0).
void Fleche(QPainter& p) {
  const QPolygon fleche({{0, 0}, {0, 16}, {4, 12}, {7, 19}, {10, 18}, {7, 11}, {12, 11}});
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  p.drawPolygon(fleche);
}

void Triangle(QPainter& p, QPoint a, QPoint b, QPoint c) { p.drawPolygon(QPolygon({a, b, c})); }

// The sign of a cursor in the bottom-right part of the picture.
void Signe(QPainter& p, const QString& ANom) {
  // Covers 14 to 30 on both axes, with its centre at (22, 22).
  const QRect zone(14, 14, 17, 17);
  p.setPen(QPen(Qt::black, 1));
  static const struct {
    const char* Suffixe;
    QColor Couleur;
  } pinceaux[] = {{"BleuClair", QColor(100, 180, 255)}, {"Bleu", Qt::blue}, {"Magenta", Qt::magenta},
                  {"Violet", QColor(128, 0, 160)},      {"Orange", QColor(255, 140, 0)},
                  {"Rouge", Qt::red},                   {"Vert", QColor(0, 160, 0)},
                  {"Gris", Qt::gray},                   {"Blanc", QColor(254, 254, 254)}};
  if (ANom.startsWith(QLatin1String("CurseurPinceau"))) {
    // Stays black when the name ends with none of the listed suffixes.
    QColor c = Qt::black;
    for (const auto& s : pinceaux)
      if (ANom.endsWith(QLatin1String(s.Suffixe))) {
        c = s.Couleur;
        break;
      }
    p.setBrush(c);
    p.drawRect(QRect(18, 18, 11, 11));
    // The brown square is drawn second and covers the top-left corner of the coloured one, which
    // joins the two.
    p.setBrush(QColor(150, 100, 50));
    p.drawRect(QRect(15, 15, 4, 4));
    return;
  }
  if (ANom.startsWith(QLatin1String("CurseurFlecheAvecPoignee"))) {
    p.setBrush(Qt::black);
    // 24 is the length of the prefix tested above; what remains names the directions. They are
    // looked for independently, so a rest of "HautGauche" draws two triangles, and
    // "DoubleVerticale" draws the upper and the lower one.
    const QString sens = ANom.mid(24);
    const int cx = zone.center().x(), cy = zone.center().y();
    const bool haut = sens.contains(QLatin1String("Haut")) || sens.contains(QLatin1String("DoubleVerticale"));
    const bool bas = sens.contains(QLatin1String("Bas")) || sens.contains(QLatin1String("DoubleVerticale"));
    const bool gauche = sens.contains(QLatin1String("Gauche")) || sens.contains(QLatin1String("DoubleHorizontale"));
    const bool droite = sens.contains(QLatin1String("Droite")) || sens.contains(QLatin1String("DoubleHorizontale"));
    // The tip touches the edge of the zone and the base stops one pixel short of the centre, so
    // opposite triangles stay apart: the upper base is at y = 21, the lower one at y = 23.
    if (haut) Triangle(p, {cx, zone.top()}, {cx - 5, cy - 1}, {cx + 5, cy - 1});
    if (bas) Triangle(p, {cx, zone.bottom()}, {cx - 5, cy + 1}, {cx + 5, cy + 1});
    if (gauche) Triangle(p, {zone.left(), cy}, {cx - 1, cy - 5}, {cx - 1, cy + 5});
    if (droite) Triangle(p, {zone.right(), cy}, {cx + 1, cy - 5}, {cx + 1, cy + 5});
    return;
  }
  // Other cursors: a white badge with a letter of their own.
  static const struct {
    const char* Nom;
    const char* Lettre;
  } lettres[] = {{"CurseurDoubleClic", "2"},     {"CurseurClicDroit", "D"},      {"CurDeplacerFichier", ">"},
                 {"CurRangerFichier", "R"},      {"CurDetruireFichier", "X"},    {"CurseurAbsence", "A"},
                 {"CurseurRetard", "R"},         {"CurseurEclusion", "E"},       {"CurseurSensInterdit", "-"},
                 {"CurseurCliclong", "L"},       {"CurseurMainOuverte", "M"},    {"CurseurCreationCours", "+"},
                 {"CurseurInfirmerie", "I"},     {"CurseurClic", "1"},           {"CurseurAssistantActive", "?"},
                 {"CurseurPeriodeCloturee", "P"}, {"CurseurCtrl+Clic", "C"},     {"CurseurInclureDans", "U"},
                 {"CurseurDeplacerIci", "V"}};
  // Kept for a name missing from the table, so that a new cursor still shows a badge.
  QString lettre = QStringLiteral("?");
  for (const auto& l : lettres)
    if (ANom == QLatin1String(l.Nom)) lettre = QString::fromLatin1(l.Lettre);
  // These two names get a red badge with a white letter, the others a white badge with a black
  // one.
  const bool interdit = ANom == QLatin1String("CurseurSensInterdit") || ANom == QLatin1String("CurDetruireFichier");
  p.setBrush(interdit ? QColor(220, 0, 0) : QColor(255, 255, 255));
  p.drawEllipse(zone.adjusted(0, 0, -1, -1));
  QFont f = p.font();
  f.setPixelSize(11);
  f.setBold(true);
  p.setFont(f);
  p.setPen(interdit ? Qt::white : Qt::black);
  p.drawText(zone, Qt::AlignCenter, lettre);
}

QImage Curseur(const QString& ANom) {
  QImage image(KTailleCurseur, KTailleCurseur, QImage::Format_RGB32);
  image.fill(VersQColor(clFuchsia));
  QPainter p(&image);
  Fleche(p);
  Signe(p, ANom);
  return image;
}

}  // namespace

QImage ImageCreationListe(const QString& ANom) {
  constexpr int m = KTailleIndicateur / 2;
  // Indicator names match in either case, whereas Signe compares cursor names exactly.
  const QString nom = ANom.toUpper();
  if (nom == QLatin1String("CREATIONGAUCHE"))
    return Indicateur([](QPainter& p) { Triangle(p, {2, 1}, {2, KTailleIndicateur - 2}, {KTailleIndicateur - 3, m}); });
  if (nom == QLatin1String("CREATIONDROITE"))
    return Indicateur([](QPainter& p) {
      Triangle(p, {KTailleIndicateur - 3, 1}, {KTailleIndicateur - 3, KTailleIndicateur - 2}, {2, m});
    });
  if (nom == QLatin1String("CREATIONPLUS"))
    return Indicateur([](QPainter& p) {
      // Two bars 3 pixels thick, over 4 to 6 and from 1 to 9, cross on the centre pixel 5.
      p.drawRect(QRect(1, m - 1, KTailleIndicateur - 2, 3));
      p.drawRect(QRect(m - 1, 1, 3, KTailleIndicateur - 2));
    });
  return {};
}

QImage ImageCurseur(int ANumero) {
  const QString nom = NomCurseur(ANumero);
  // A number without a name must stop here, since Curseur would draw a "?" badge for an empty one.
  return nom.isEmpty() ? QImage() : Curseur(nom);
}
