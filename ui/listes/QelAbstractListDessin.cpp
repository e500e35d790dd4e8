// The list control's painting: borders, grid lines, cells through the row protocol, the creation
// row and its images.
#include <QBitmap>
#include <QFile>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <qdrawutil.h>
#include <algorithm>

#include "foundation/text/KrFormat.h"
#include "foundation/trace/Trace.h"
#include "ui/graphics/Graphique.h"
#include "ui/graphics/ImagesRessources.h"
#include "ui/listes/ImagesListes.h"
#include "ui/listes/QelAbstractList.h"
#include "ui/listes/QelAbstractList_p.h"

using namespace QelListePrive;

namespace {

// Trace lines of an error raised while painting.
const char* const KTraceErreurDessin = "Liste : erreur pendant le dessin : ";
const char* const KTraceErreurInconnue = "Liste : erreur inconnue pendant le dessin";

// Replaces CouleurLignes() for the body's grid lines when the list's background is
// KCouleurLignesGrises.
constexpr TColor KCouleurLignesSurGris = 0x808080;
// Pixels of exactly this colour in the creation images become transparent when ChargerImage builds
// the mask.
constexpr TColor KTransparentCreation = 0xC0C0C0;
// The system's button highlight.
constexpr TColor clBtnHighlight = 0xFF000014;

// Restores the painter's state at the end of a scope.
class TEtatPeintre {
 public:
  explicit TEtatPeintre(QPainter& P) : FP(P) { FP.save(); }
  ~TEtatPeintre() { FP.restore(); }
  // A copy would call restore() a second time for a single save() and unbalance the painter's
  // state stack.
  TEtatPeintre(const TEtatPeintre&) = delete;
  TEtatPeintre& operator=(const TEtatPeintre&) = delete;

 private:
  QPainter& FP;
};

}  // namespace

// ------------------------------------------------------------------ creation images

void TQelCustomAbstractList::ChargerImage(QPixmap& AImage, const char* ANom) {
  // Loads once, on first use: a pixmap that is already filled is kept. A resource file takes
  // precedence over the image returned by ImageCreationListe.
  if (!AImage.isNull()) return;
  const QString nom = QString::fromLatin1(ANom);
  QImage image;
  if (QFile::exists(CheminImageRessource(TBitmap::ClasseGraphique, nom)))
    image = ChargerImageRessource(TBitmap::ClasseGraphique, nom)->Image();
  else
    image = ImageCreationListe(nom);
  QPixmap p = QPixmap::fromImage(image);
  p.setMask(p.createMaskFromColor(VersQColor(KTransparentCreation)));
  // Assigned last, so an exception during loading leaves the pixmap null and the next call tries
  // again.
  AImage = p;
}

const QPixmap& TQelCustomAbstractList::ImageCreationGauche() {
  ChargerImage(FImageGauche, "CREATIONGAUCHE");
  return FImageGauche;
}
const QPixmap& TQelCustomAbstractList::ImageCreationDroite() {
  ChargerImage(FImageDroite, "CREATIONDROITE");
  return FImageDroite;
}
const QPixmap& TQelCustomAbstractList::ImageCreationPlus() {
  ChargerImage(FImagePlus, "CREATIONPLUS");
  return FImagePlus;
}
// Returns the address of a member, which the caller must not delete, or nullptr for cbNone. The
// custom pixmap is returned as it is, without any loading.
const QPixmap* TQelCustomAbstractList::ImageGaucheCreation() {
  switch (FCreateBitmap) {
    case TCreateBitmap::cbIndicators: return &ImageCreationGauche();
    case TCreateBitmap::cbPlus: return &ImageCreationPlus();
    case TCreateBitmap::cbCustom: return &FImagePersonnalisee;
    case TCreateBitmap::cbNone: break;
  }
  return nullptr;
}

// ------------------------------------------------------------------ painting

bool TQelCustomAbstractList::AppelProprietaire(const std::function<bool()>& AAppel) {
  // Runs owner code inside the painting. An exception is traced and turned into false, so one
  // failing cell does not stop the others and nothing propagates into Qt's event handling.
  try {
    return AAppel();
  } catch (const std::exception& e) {
    Traceur::TracerChaine(TraceurGlobal(), QString::fromUtf8(KTraceErreurDessin) + QString::fromUtf8(e.what()));
  } catch (...) {
    Traceur::TracerChaine(TraceurGlobal(), QString::fromUtf8(KTraceErreurInconnue));
  }
  return false;
}

// Draws the border and the corner in widget coordinates, then moves the origin to the client area
// for everything else. The zone to repaint is shifted the same way, so that cells can be compared
// with it directly.
void TQelCustomAbstractList::paintEvent(QPaintEvent* AEvent) {
  QPainter P(this);
  const QRect client = RectangleClient();
  if (FBorderStyle == TBorderStyleListe::bsSingle) qDrawWinPanel(&P, rect(), palette(), true);
  // The corner between both scroll bars.
  if (FAscH->isVisibleTo(this) && FAscV->isVisibleTo(this))
    P.fillRect(QRect(FAscV->x(), FAscH->y(), FAscV->width(), FAscH->height()), palette().button());
  P.translate(client.topLeft());
  // Partly visible cells are drawn at full size; this clip keeps them off the border and the
  // scroll bars.
  P.setClipRect(QRect(QPoint(0, 0), client.size()));
  const QRect zone = AEvent->rect().translated(-client.topLeft()).intersected(QRect(QPoint(0, 0), client.size()));
  // Valid only while Peindre runs, since it points to a local painter. Peindre goes through
  // AppelProprietaire so that the pointer is cleared even when the drawing throws.
  FCanvas = &P;
  AppelProprietaire([&] {
    Peindre(P, zone);
    return true;
  });
  FCanvas = nullptr;
  DessinerLigneGrille(P);
}

void TQelCustomAbstractList::Peindre(QPainter& P, const QRect& AZone) {
  // Called before the dimensions are computed, so that whatever the handler changes in the list
  // counts for this paint.
  if (SurAfficherInfos) AppelProprietaire([this] {
      SurAfficherInfos(this);
      return true;
    });
  const TInfosDessinListe I = CalculerInfosDessin();
  // These edges split the client area into six bands: left fixed, scrolling and right fixed
  // columns, each with a fixed-row part and a data part. fx and fy end the fixed cells, lim starts
  // the right fixed columns, and gx and gy end the grid.
  const int fx = I.Horz.LimiteFixe, fy = I.Vert.LimiteFixe, lim = I.Horz.LimiteDefilement;
  const int gx = I.Horz.LimiteGrille, gy = I.Vert.LimiteGrille;
  const int cg = FHautGauche.X, lh = FHautGauche.Y, droite = FColCount - FRightFixedCols;
  const int dec = FDecalageColonne;
  const bool fv = AOption(goFixedVertLine), fh = AOption(goFixedHorzLine);
  const TColor lignes = FColor == KCouleurLignesGrises ? KCouleurLignesSurGris : CouleurLignes();
  const TColor lf = CouleurLignesFixes();
  // 1. grid lines
  DessinerLignes(P, I, 0, 0, QRect(QPoint(0, 0), QPoint(fx, fy)), lf, FFixedColor, fv, fh);
  // The pixel offset shifts the start of the scrolling columns in the header as well as in the
  // body, which keeps titles aligned with their data.
  DessinerLignes(P, I, cg, 0, QRect(QPoint(fx - dec, 0), QPoint(lim, fy)), lf, FFixedColor, fv, fh);
  DessinerLignes(P, I, 0, lh, QRect(QPoint(0, fy), QPoint(fx, gy)), lf, FFixedColor, fv, fh);
  DessinerLignes(P, I, cg, lh, QRect(QPoint(fx - dec, fy), QPoint(lim, gy)), lignes, FColor, AOption(goVertLine),
                 AOption(goHorzLine));
  DessinerLignes(P, I, droite, 0, QRect(QPoint(lim, 0), QPoint(gx, fy)), lf, FFixedColor, fv, fh);
  DessinerLignes(P, I, droite, lh, QRect(QPoint(lim, fy), QPoint(gx, gy)), lf, FFixedColor, fv, fh);
  // 2. cells
  DessinerCellules(P, AZone, I, 0, 0, 0, 0, fx, fy, gdFixed, FFixedColor);
  DessinerCellules(P, AZone, I, cg, 0, fx - dec, 0, lim, fy, gdFixed, FFixedColor);
  DessinerCellules(P, AZone, I, 0, lh, 0, fy, fx, gy, gdFixed, FFixedColor);
  // The only band drawn without gdFixed and with the list's own background.
  DessinerCellules(P, AZone, I, cg, lh, fx - dec, fy, lim, gy, 0, FColor);
  DessinerCellules(P, AZone, I, droite, 0, lim, 0, gx, fy, gdFixed, FFixedColor);
  DessinerCellules(P, AZone, I, droite, lh, lim, fy, gx, gy, gdFixed, FFixedColor);
  // 3. outside the cells (up to the client's right edge, so that no pixel stays unpainted)
  const QColor dehors = VersQColor(CouleurHorsCellules());
  if (gx < lim) P.fillRect(QRect(QPoint(gx, 0), QPoint(I.Horz.TailleClient - 1, gy - 1)), dehors);
  if (gx > lim) {
    // Between the last scrolling column and the right fixed band.
    int x = fx - dec;
    // Walks the scrolling columns to find where they end: three columns of 50 with lines of 1,
    // starting at 0, end at 153, so with lim at 200 the pixels 153 to 199 are filled.
    for (int c = cg; c <= DerniereColonneBandes(I.Horz) && x < lim; ++c) x += ColWidths(c) + I.Horz.LargeurLigne;
    if (x < lim) P.fillRect(QRect(QPoint(x, 0), QPoint(lim - 1, gy - 1)), dehors);
  }
  if (gy < I.Vert.TailleClient)
    P.fillRect(QRect(QPoint(0, gy), QPoint(I.Horz.TailleClient - 1, I.Vert.TailleClient - 1)), dehors);
  // 4. creation row text
  if (FModeSkin && AQelOption(AvecCreation) && !CreationEnCours) DessinerTexteCreation(P, I);
}

// Fills the gaps between the cells of one band, whose first cell is ACol, ARow. Lines that are
// switched off are still filled, in AOff, because the cells do not cover those pixels.
void TQelCustomAbstractList::DessinerLignes(QPainter& P, const TInfosDessinListe& I, int ACol, int ARow,
                                            const QRect& ARect, TColor AOn, TColor AOff, bool AVertOn, bool AHorzOn) {
  // ARect's right and bottom points are exclusive edges here.
  const int left = ARect.left(), top = ARect.top(), right = ARect.right(), bottom = ARect.bottom();
  const int lwc = I.Horz.LargeurLigne, lwr = I.Vert.LargeurLigne;
  if ((lwc == 0 && lwr == 0) || right <= left || bottom <= top) return;
  const TEtatPeintre etat(P);
  // A band starting in the scrolling or left fixed columns stops at DerniereColonneBandes; the
  // right fixed band runs to the last column. DessinerCellules applies the same rule so that lines
  // and cells agree.
  const int derniere = ACol < FColCount - FRightFixedCols ? DerniereColonneBandes(I.Horz) : FColCount - 1;
  auto verticales = [&] {
    if (lwc == 0) return;
    const QColor couleur = VersQColor(AVertOn ? AOn : AOff);
    int c = ACol;
    if (c > derniere) return;
    // With left at 0, a column of 50 and lines of 3, x is 51 and the fill covers 50 to 52. The
    // next x is 51 + 50 + 3 = 104, covering 103 to 105.
    int x = left + ColWidths(c) + lwc / 2;
    while (x < right) {
      // The pen centred on x covers the gap between two columns; filled as a rectangle so that
      // a clipped repaint covers exactly the same pixels as a whole one.
      P.fillRect(QRect(x - lwc / 2, top, lwc, bottom - top), couleur);
      if (++c > derniere) break;
      x += ColWidths(c) + lwc;
    }
  };
  auto horizontales = [&] {
    if (lwr == 0) return;
    const QColor couleur = VersQColor(AHorzOn ? AOn : AOff);
    int r = ARow;
    if (r >= FRowCount) return;
    int y = top + RowHeights(r) + lwr / 2;
    while (y < bottom) {
      P.fillRect(QRect(left, y - lwr / 2, right - left, lwr), couleur);
      if (++r >= FRowCount) break;
      y += RowHeights(r) + lwr;
    }
  };
  // What is drawn last wins at the crossings. Visible vertical lines go on top; when they are off
  // they go first, so that their background colour does not cut the horizontal lines.
  if (AVertOn) {
    horizontales();
    verticales();
  } else {
    verticales();
    horizontales();
  }
}

// Draws one band and drives the owner's data row by row: save, go to the first data row, then
// advance once for each following row. Each band with data rows runs the whole sequence on its
// own, so the owner must be able to start again from the first visible row several times in one
// paint.
void TQelCustomAbstractList::DessinerCellules(QPainter& P, const QRect& AZone, const TInfosDessinListe& I, int ACol,
                                              int ARow, int AStartX, int AStartY, int AStopX, int AStopY,
                                              TListQelDrawState AState, TColor ACouleur) {
  if (ACol >= FColCount) return;
  const int derniere = ACol < FColCount - FRightFixedCols ? DerniereColonneBandes(I.Horz) : FColCount - 1;
  const int lwc = I.Horz.LargeurLigne, lwr = I.Vert.LargeurLigne;
  const bool creation = AQelOption(AvecCreation);
  const int ligneCreation = FFixedRows - 1;
  bool visite = false;
  // The owner's pointers are always restored once saved, whatever a drawing raised.
  struct TRestauration {
    TQelCustomAbstractList* Liste;
    // A reference, so the destructor sees the value at the end of the loop: a band without data
    // rows calls neither save nor restore.
    bool& Visite;
    ~TRestauration() {
      // Going through AppelProprietaire matters here, because an exception leaving a destructor
      // would end the program.
      if (Visite && Liste->SurRestaurerPointeurs) Liste->AppelProprietaire([this] {
          Liste->SurRestaurerPointeurs(Liste);
          return true;
        });
    }
  } restauration{this, visite};
  int y = AStartY;
  for (int r = ARow; y < AStopY && r < FRowCount; ++r) {
    const int bottom = y + RowHeights(r);
    const bool donnee = r >= FFixedRows;
    if (donnee) {
      const TListCoord cellule{ACol, r};
      if (!visite) {
        // Set before the handler runs, so that the restore takes place even if saving raises an
        // error.
        visite = true;
        AppelProprietaire([&] {
          if (SurSauverPointeurs) SurSauverPointeurs(this);
          return true;
        });
        AppelProprietaire([&] { return SurAccederAuPremier ? SurAccederAuPremier(this, cellule) : false; });
      } else {
        // Done for every following data row, even one outside the zone to repaint; skipping it
        // would leave the owner on the wrong record for the rows below.
        AppelProprietaire([&] { return SurAvancer ? SurAvancer(this, cellule) : false; });
      }
    }
    int x = AStartX;
    for (int c = ACol; x < AStopX && c <= derniere; ++c) {
      const int right = x + ColWidths(c);
      QRect rect(QPoint(x, y), QPoint(right - 1, bottom - 1));
      if (rect.intersects(AZone)) {
        TListQelDrawState etat = AState;
        // Selection numbers start at 1 on the first data row: with 2 fixed rows, grid row 3 is
        // number 2.
        if (donnee && !AQelOption(SansSelection) && EstSelectionnee(r - FFixedRows + 1)) etat |= gdSelected;
        // Saved for each cell, so a pen, font or clip changed by the owner's drawing does not
        // reach the next cell.
        const TEtatPeintre sauvegarde(P);
        const bool surCreation = r == ligneCreation;
        if (FDefaultDrawing) {
          P.setFont(font());
          TColor texte = (c >= FFixedCols && (donnee || surCreation)) ? FCouleurPolice : CouleurPoliceTitre();
          TColor fond;
          // The order of the tests sets the priority: a selected row first, then ordinary rows,
          // then the creation row. The selection colours skip the fixed columns on both sides. The
          // last fixed row gets the creation colours only when AvecCreation is on.
          if ((etat & gdSelected) && c >= FFixedCols && c < FColCount - FRightFixedCols) {
            fond = CouleurSelection();
            texte = clHighlightText;
          } else if (!surCreation) {
            fond = ACouleur;
          } else if (creation) {
            fond = FCreateColor;
            texte = CouleurPoliceCreation();
          } else {
            fond = ACouleur;
          }
          P.fillRect(rect, VersQColor(fond));
          P.setBrush(VersQColor(fond));
          P.setPen(VersQColor(texte));
        }
        AppelProprietaire([&] {
          DessinerCelluleListe(c, r, rect, etat);
          return true;
        });
        // Raised look of fixed cells, drawn after the owner's content so that it stays on top. The
        // creation row is left flat.
        if (FDefaultDrawing && FCtl3D && (etat & gdFixed) && !(surCreation && creation)) {
          P.setPen(QPen(VersQColor(clBtnHighlight), 1));
          const int l = x, t = y, rr = right - 1, b = bottom - 1;
          if (AOption(goFixedVertLine) || c == ACol) {
            P.drawLine(l, b, l, t);
            P.drawLine(l, t, rr, t);
          } else {
            // Without vertical lines the highlight starts one pixel earlier, over the gap before
            // the cell, and the left edge is dropped, so neighbouring titles read as one strip.
            P.drawLine(l - 1, t, rr, t);
          }
        }
      }
      x = right + lwc;
    }
    y = bottom + lwr;
  }
}

// Writes the prompt across the whole creation row, ignoring column limits. It runs after the
// cells, since it covers what they drew there. Nothing is drawn without a label or without a fixed
// row to hold it.
void TQelCustomAbstractList::DessinerTexteCreation(QPainter& P, const TInfosDessinListe& I) {
  if (LibelleCreationCourt.isEmpty() && LibelleCreationLong.isEmpty()) return;
  const int ligne = FFixedRows - 1;
  if (ligne < 0) return;
  int top = 0;
  // The creation row is the last fixed one: with 2 fixed rows, a first row of 20 and lines of 1,
  // its top is 21.
  for (int r = 0; r < ligne; ++r) top += RowHeights(r) + I.Vert.LargeurLigne;
  const int bottom = top + RowHeights(ligne);
  const bool derniereVisible = I.Horz.DerniereComplete >= FColCount - 1;
  int left = 0;
  int right = derniereVisible ? I.Horz.LimiteGrille - 1 : I.Horz.TailleClient - 1;  // exclusive
  if (FCreateBitmap != TCreateBitmap::cbNone) {
    // Room is kept for the left image only while the first column is the leftmost, and for the
    // right one only when the last column is completely visible. An image 12 wide moves the text
    // area's left edge to 14.
    if (FHautGauche.X == 0) {
      const QPixmap* image = ImageGaucheCreation();
      if (image) left += image->width() + 2;
    }
    if (FCreateBitmap == TCreateBitmap::cbIndicators && derniereVisible) right -= ImageCreationDroite().width() + 2;
  }
  if (right <= left) return;
  const QRect rect(QPoint(left, top), QPoint(right - 1, bottom - 1));
  const TEtatPeintre etat(P);
  QFont f = font();
  // Bold must be set before QFontMetrics is built; otherwise the width test would measure a
  // narrower text than the one drawn.
  f.setBold(true);
  P.setFont(f);
  const QFontMetrics fm(f);
  const QString modele = LoadResString(QelList_RS_TexteCreation);
  QString texte = Format(modele, {LibelleCreationLong});
  // The short label is used when the long one is empty or when its formatted text is at least as
  // wide as the area.
  if (LibelleCreationLong.isEmpty() || fm.horizontalAdvance(texte) >= rect.width())
    texte = Format(modele, {LibelleCreationCourt});
  P.fillRect(rect, VersQColor(FCreateColor));
  P.setPen(VersQColor(CouleurPoliceCreation()));
  const QRect zoneTexte = rect.adjusted(3, 2, -3, 0);
  P.drawText(zoneTexte, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, texte);
}

