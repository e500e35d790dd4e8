/*
 * Measures, fits and paints for Qt widgets and painters, through static calls that keep nothing
 * between them. A width is always the horizontal advance in the font in force, either a control's
 * own or the painter's current one, so the font has to be set before anything is measured or
 * shortened. The gradient is cut into bands that the local helpers fill pixel line by pixel line,
 * while the hatching writes straight into an image. Painting calls that alter the painter's
 * transform, clip or background mode put it back before returning.
 */
#include "ui/graphics/UtilitairesAffichage.h"

#include "ui/graphics/Polices.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {


// Measures in the painter's current font, so a caller that sets the font later would shorten its
// text to the wrong width.
int Largeur(const QPainter& ACanvas, const QString& ATexte) {
  return ACanvas.fontMetrics().horizontalAdvance(ATexte);
}

// One channel of a colour on 16 bits, as gradient vertices carry it.
int Canal16(TColor c, int ADecalage) { return static_cast<int>((c >> ADecalage) & 0xFF) << 8; }

// Fills the band [ADebut, AFin) along the axis from c0 to c1, one line per pixel.
void RemplirBande(QPainter& ACanvas, const QRect& ARect, bool AHorizontal, int ADebut, int AFin, TColor c0,
                  TColor c1) {
  // Two positions can round to the same pixel; the band is then empty, the loop does not run and
  // the division by etendue is never reached.
  const int etendue = AFin - ADebut;
  for (int i = 0; i < etendue; ++i) {
    int canaux[3];
    for (int k = 0; k < 3; ++k) {
      const int a = Canal16(c0, 8 * k), b = Canal16(c1, 8 * k);
      canaux[k] = (a + static_cast<int>(static_cast<int64_t>(b - a) * i / etendue)) >> 8;
    }
    const QColor couleur(canaux[0], canaux[1], canaux[2]);
    if (AHorizontal)
      ACanvas.fillRect(QRect(ADebut + i, ARect.top(), 1, ARect.height()), couleur);
    else
      ACanvas.fillRect(QRect(ARect.left(), ADebut + i, ARect.width(), 1), couleur);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------

int TKrRetaillageObjet::LargeurTexteSelonPolice(const QFont& AFont, const QString& ATexte) {
  return QFontMetrics(AFont).horizontalAdvance(ATexte);
}

int TKrRetaillageObjet::HauteurTexteSelonPolice(const QFont& AFont, const QString& ATexte) {
  // A line of the font, whatever the characters (an empty text too).
  Q_UNUSED(ATexte);
  return QFontMetrics(AFont).height();
}

// Sizes the button for ATexte without setting it as the caption; the caller does that separately.
void TKrRetaillageObjet::RetaillerBoutonPourTexte(QPushButton& ABouton, const QString& ATexte, bool ASelonCharte) {
  if (ASelonCharte) {
    // The font goes first since the width below is measured with the button's own font. A text 40
    // wide gives 70, raised to 75; one 60 wide gives 90.
    ABouton.setFont(PoliceArial(8));
    const int largeur = std::max(LargeurTexteSelonPolice(ABouton.font(), ATexte) + 30, 75);
    ABouton.resize(largeur, 26);
  } else {
    // Font and height stay as they were, and no margin is added around the text.
    ABouton.resize(LargeurTexteSelonPolice(ABouton.font(), ATexte), ABouton.height());
  }
}

void TKrRetaillageObjet::RetaillerComboFonctionContenu(QComboBox& ACombo, bool ASelonCharte) {
  if (ASelonCharte) {
    ACombo.setFont(PoliceArial(8, true));
    ACombo.resize(ACombo.width(), 20);
  }
  // Built after the charter's font is in place, otherwise the items would be measured in the old
  // one.
  const QFontMetrics fm(ACombo.font());
  int plusLarge = 0;
  // With a selected item the shown text is already among the items measured below; without one it
  // may be found nowhere else.
  if (ACombo.currentIndex() < 0) plusLarge = fm.horizontalAdvance(ACombo.currentText());
  for (int i = 0; i < ACombo.count(); ++i) plusLarge = std::max(plusLarge, fm.horizontalAdvance(ACombo.itemText(i)));
  // Reached with or without the charter, keeping the height in force. A widest text of 80 gives
  // 105, and an empty combo without text gives 25.
  ACombo.resize(25 + plusLarge, ACombo.height());
}

// ---------------------------------------------------------------------------------------------

void TKrDessinerObjet::DoTrans(QPainter& ACanvas, const QWidget* AControl, bool APaint) {
  if (AControl == nullptr) return;
  QWidget* parent = AControl->parentWidget();
  if (parent == nullptr) return;
  // The shift and the clip below must not leak into the control's own painting, which goes on with
  // the same painter.
  ACanvas.save();
  // Moves to the parent's coordinates: for a control at (30, 12), the parent's point (30, 12)
  // falls on the painter's origin. The clip and both fills below count on this.
  ACanvas.translate(-AControl->x(), -AControl->y());
  ACanvas.setClipRect(parent->rect(), Qt::IntersectClip);
  // render() puts the top-left of the given region at the target offset. Passing the control's
  // position for both leaves the shift above to bring it back to the origin.
  if (APaint) {
    // What the parent paints, its background included; its children are left out.
    parent->render(&ACanvas, AControl->pos(), QRegion(AControl->geometry()), QWidget::DrawWindowBackground);
  } else {
    ACanvas.fillRect(AControl->geometry(), parent->palette().brush(parent->backgroundRole()));
  }
  ACanvas.restore();
}

// Spreads the colours evenly along the axis and fills one band between two neighbours.
void TKrDessinerObjet::DrawGradient(QPainter& ACanvas, const QRect& ARect, bool AHorizontal,
                                    std::initializer_list<TColor> ACouleurs) {
  const std::vector<TColor> couleurs(ACouleurs);
  const int n = static_cast<int>(couleurs.size());
  // Besides having nothing to blend, fewer than two colours would make n - 1 zero or negative in
  // the division below.
  if (n < 2 || ARect.isEmpty()) return;
  const int longueur = AHorizontal ? ARect.width() : ARect.height();
  const int origine = AHorizontal ? ARect.left() : ARect.top();
  // Vertex positions along the axis, rounded half to even, from the rectangle's own edge.
  std::vector<int> positions(static_cast<size_t>(n));
  // Neighbouring bands share a position, so they neither overlap nor leave a gap. Three colours
  // over 5 pixels from 0 give 0, 2 (2.5 rounded to even) and 5: bands of 2 and 3 pixels.
  for (int i = 0; i < n; ++i)
    positions[static_cast<size_t>(i)] =
        origine + static_cast<int>(std::nearbyint(static_cast<double>(longueur) / (n - 1) * i));
  ACanvas.save();
  ACanvas.setClipRect(ARect, Qt::IntersectClip);
  for (int i = 0; i + 1 < n; ++i)
    RemplirBande(ACanvas, ARect, AHorizontal, positions[static_cast<size_t>(i)], positions[static_cast<size_t>(i) + 1],
                 couleurs[static_cast<size_t>(i)], couleurs[static_cast<size_t>(i) + 1]);
  ACanvas.restore();
}

// Builds the pattern row by row, starting one pixel further along from one row to the next to make
// the stripes slant. Pixels are replaced, not blended.
void TKrDessinerObjet::DessinerHachures(QImage& ABitmap, const QRect& ARect, unsigned AEspacement, unsigned AEpaisseur,
                                        TColor ACouleur) {
  // The pattern is counted from ARect's corner and the writes are limited to this zone, so a
  // rectangle partly outside the picture keeps its pattern in step.
  const QRect zone = ARect.intersected(ABitmap.rect());
  if (zone.isEmpty()) return;
  // setPixel() takes a palette index on indexed formats; these 32-bit ones take the colour itself.
  // The caller's picture keeps its new format.
  if (ABitmap.format() != QImage::Format_ARGB32 && ABitmap.format() != QImage::Format_RGB32 &&
      ABitmap.format() != QImage::Format_ARGB32_Premultiplied)
    ABitmap.convertTo(QImage::Format_ARGB32);
  const QRgb pixel = VersQColor(ACouleur).rgba();
  const auto remplir = [&](int x, int y) {
    if (zone.contains(x, y)) ABitmap.setPixel(x, y, pixel);
  };
  // Signed 64-bit copies: with the largest unsigned value, e + 1 would wrap to 0 and the modulo
  // below would divide by zero.
  const int64_t e = AEspacement, p = AEpaisseur;
  for (int y = ARect.top(); y <= ARect.bottom(); ++y) {
    // Length of the piece of stripe that opens the row. With e = 3 and p = 1 the rows start with
    // 1, 2, 3 then 0 painted pixels, and the fifth row is like the first.
    const int64_t k = (y - ARect.top() + 1) % (e + 1);
    int x = ARect.left();
    for (; x < ARect.left() + k && x <= ARect.right(); ++x) remplir(x, y);
    bool enTrait = false;
    int64_t compte = 0;
    // Alternates gap and stripe after the opening piece, beginning with a gap. The counter is
    // raised before it is tested, so a width of 0 still takes one pixel.
    for (; x <= ARect.right(); ++x) {
      if (enTrait) {
        remplir(x, y);
        if (++compte >= e) {
          enTrait = false;
          compte = 0;
        }
      } else if (++compte >= p) {
        enTrait = true;
        compte = 0;
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------

void TKrEcrireTexte::AfficherChaineDansCanvas(QPainter& ACanvas, const QRect& ARect, const QString& AText,
                                              int AFormat) {
  QRect r = ARect;
  int format = AFormat;
  // The switch comes a little before the text really overflows: a text 50 wide stays centred in 53
  // pixels and goes left in 52.
  if ((format & Qt::AlignHCenter) != 0 && r.width() + 1 < Largeur(ACanvas, AText) + 4) {
    r.adjust(3, 0, -3, 0);
    // Clears the horizontal bit alone, so a vertical centring asked for through AlignCenter is
    // kept.
    format = (format & ~Qt::AlignHCenter) | Qt::AlignLeft;
  }
  // Without wrapping, line breaks in the text are drawn as spaces.
  if ((format & Qt::TextWordWrap) == 0) format |= Qt::TextSingleLine;
  format &= ~(Qt::TextShowMnemonic | Qt::TextHideMnemonic);
  const Qt::BGMode mode = ACanvas.backgroundMode();
  ACanvas.setBackgroundMode(Qt::TransparentMode);
  ACanvas.drawText(r, format, AText);
  ACanvas.setBackgroundMode(mode);
}

// For captions where Qt reads "&" as a shortcut mark. Apply it once: "A&B" gives "A&&B", and a
// second pass would give "A&&&&B".
QString TKrEcrireTexte::DoublerEperluette(const QString& ACaption) {
  QString r = ACaption;
  return r.replace(u'&', QStringLiteral("&&"));
}

void TKrEcrireTexte::Truncate(QString& AChaine, const QPainter* ACanvas, int ATaille,
                              const QString& AStrAAjouterSiDepassement) {
  if (AChaine.isEmpty() || ACanvas == nullptr) return;
  if (ATaille <= 0) {
    AChaine.clear();
    return;
  }
  // A text exactly ATaille wide is shortened too, as the result must be strictly narrower.
  if (Largeur(*ACanvas, AChaine) < ATaille) return;
  QString copie = AChaine;
  // Drops at least one character before measuring again. With characters 10 wide, a suffix 30 wide
  // and ATaille 70, eight characters come down to three: 30 + 30 is below 70, while four would
  // reach it.
  do {
    copie.chop(1);
  } while (!copie.isEmpty() && Largeur(*ACanvas, copie + AStrAAjouterSiDepassement) >= ATaille);
  // Nothing left means that even one character with the suffix is too wide; the full text is then
  // kept rather than the suffix alone.
  if (!copie.isEmpty()) AChaine = copie + AStrAAjouterSiDepassement;
}

QString TKrEcrireTexte::TruncatePath(const QString& APath, const QPainter* ACanvas, int ATaille) {
  // A path exactly ATaille wide is returned whole here, while a shortened one has to be strictly
  // narrower.
  if (ACanvas == nullptr || Largeur(*ACanvas, APath) <= ATaille) return APath;
  const QChar sep = u'/';
  // The head: up to the first separator, or up to the third for a network path ("//serveur/").
  qsizetype finTete = APath.indexOf(sep);
  if (APath.startsWith(QStringLiteral("//"))) {
    finTete = APath.indexOf(sep, 2);
    if (finTete < 0) return APath;
  }
  if (finTete < 0) return APath;
  const qsizetype apresTete = finTete + 1;
  // The tail: from the second-to-last separator, else the last, keeping more than four
  // characters between head and tail.
  const qsizetype dernier = APath.lastIndexOf(sep);
  // The last separator belongs to the head, as in "/fichier": there is no middle to cut.
  if (dernier < apresTete) return APath;
  // In "/home/user/docs/file.txt" the head is "/" and the tail starts at "/docs". If that leaves
  // four characters or fewer in between, the tail shrinks to the last name.
  qsizetype debutQueue = dernier > apresTete ? APath.lastIndexOf(sep, dernier - 1) : -1;
  if (debutQueue < apresTete || debutQueue - apresTete <= 4) debutQueue = dernier;
  if (debutQueue - apresTete <= 4) return APath;

  const QString points = QStringLiteral("...");
  // The three points first replace three characters, giving "/home/u.../docs/file.txt". The middle
  // is then eaten from its end down to the head, and after that the tail from its start. With the
  // tail used up, the head and the points are returned whatever their width.
  QString avant = APath.left(debutQueue - 3);
  QString queue = APath.mid(debutQueue);
  const auto resultat = [&] { return avant + points + queue; };
  while (avant.size() > apresTete && Largeur(*ACanvas, resultat()) >= ATaille) avant.chop(1);
  while (!queue.isEmpty() && Largeur(*ACanvas, resultat()) >= ATaille) queue.remove(0, 1);
  return resultat();
}
