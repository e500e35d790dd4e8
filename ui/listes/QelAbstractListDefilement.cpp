// The list control's scrolling (top-left cell, scroll bars, wheel), current cell and invalidation.
#include <QFontMetrics>
#include <QRegion>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>

#include "ui/listes/QelAbstractList.h"
#include "ui/listes/QelAbstractList_p.h"

using namespace QelListePrive;

namespace {

// Cell-based bar positions are scaled to 0..32767 whatever the number of rows or columns.
// MettreAJourPositionsAscenseurs converts a cell index to this scale and ModifierAscenseur
// converts it back, so both must use the same bound.
constexpr int KPositionMaxAscenseur = 32767;

// a × b ÷ c rounded half away from zero, as the system's multiply-divide.
int MulDiv(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return -1;
  const int64_t p = a * b;
  // Half the divisor is added to the absolute product before the truncating division, and the sign
  // is put back afterwards: 5 × 1 ÷ 2 gives (5 + 1) / 2 = 3, and -5 × 1 ÷ 2 gives -3.
  const int64_t q = (std::abs(p) + std::abs(c) / 2) / std::abs(c);
  return static_cast<int>(((p < 0) != (c < 0)) ? -q : q);
}

}  // namespace

// ------------------------------------------------------------------ scrolling

void TQelCustomAbstractList::SetDecalageColonne(int D) {
  // Stores the pixel offset as given, without bounding it or moving the scroll bar: callers bound
  // D first. An unchanged value returns early, so SurDecalageColonne fires on real changes only.
  if (D == FDecalageColonne) return;
  FDecalageColonne = D;
  if (SurDecalageColonne) SurDecalageColonne(this, D);
  update();
}

void TQelCustomAbstractList::DeplacerHautGauche(int ACol, int ARow) {
  if (ACol == FHautGauche.X && ARow == FHautGauche.Y) return;
  const TListCoord ancien = FHautGauche;
  FHautGauche = {ACol, ARow};
  HautGaucheDeplace(ancien);
}

// FHautGauche must already hold the new cell and AOld the previous one. The pixels already on
// screen are shifted by the distance between the two when that is possible; otherwise the whole
// list is invalidated.
void TQelCustomAbstractList::HautGaucheDeplace(const TListCoord& AOld) {
  HautGaucheVaChanger(AOld, FHautGauche);
  MettreAJourPositionsAscenseurs();
  bool avecEnfants = false;
  // Scrolling a rectangle of a widget does not move its child widgets, so a child other than the
  // two bars forces a full repaint.
  for (QObject* o : children())
    if (o->isWidgetType() && o != FAscH && o != FAscV) avecEnfants = true;
  const TInfosDessinListe I = CalculerInfosDessin();
  // Adds up the cells between both indices, each with its grid line. Going forward gives a
  // negative distance because the content moves left or up: from row 3 to row 5, with rows of 20
  // and lines of 1, the result is -42.
  auto distance = [this](int ADe, int AA, bool AColonnes, int ALigne) {
    int d = 0;
    for (int i = std::min(ADe, AA); i < std::max(ADe, AA); ++i) d += TailleCellule(i, AColonnes) + ALigne;
    return ADe < AA ? -d : d;
  };
  const int dx = distance(AOld.X, FHautGauche.X, true, I.Horz.LargeurLigne);
  const int dy = distance(AOld.Y, FHautGauche.Y, false, I.Vert.LargeurLigne);
  // A shift larger than the scrolling area leaves no pixel worth keeping.
  if (avecEnfants || !isVisible() || std::abs(dx) > I.Horz.LimiteDefilement - I.Horz.LimiteFixe ||
      std::abs(dy) > I.Vert.LimiteGrille - I.Vert.LimiteFixe) {
    InvaliderListe();
  } else {
    const QPoint o = RectangleClient().topLeft();
    const int fx = I.Horz.LimiteFixe, fy = I.Vert.LimiteFixe, lim = I.Horz.LimiteDefilement;
    const int h = I.Vert.TailleClient;
    // Each band moves only along its own axis. A vertical move leaves the fixed rows in place; a
    // horizontal one carries the fixed rows' scrolling columns along. When both axes change, the
    // header band moves by dx, the left fixed columns by dy and the body by both, while the
    // top-left corner stays still.
    if (dx == 0) {
      scroll(0, dy, QRect(0, fy, lim, h - fy).translated(o));
    } else if (dy != 0) {
      scroll(dx, 0, QRect(fx, 0, lim - fx, fy).translated(o));
      scroll(0, dy, QRect(0, fy, fx, h - fy).translated(o));
      scroll(dx, dy, QRect(fx, fy, lim - fx, h - fy).translated(o));
    } else {
      scroll(dx, 0, QRect(fx, 0, lim - fx, h).translated(o));
    }
  }
  HautGaucheChange();
}

// Sets the bars from the top-left cell. With one fixed row, a largest top row of 11 and a current
// top row of 6, the vertical value is 5 × 32767 ÷ 10, rounded to 16384.
void TQelCustomAbstractList::MettreAJourPositionsAscenseurs() {
  if (FScrollBars == TScrollStyle::ssNone) return;
  const TListCoord max =
      CalculerHautGaucheMax({FColCount - FRightFixedCols - 1, std::max(FRowCount - 1, FFixedRows)});
  int h;
  // A single column scrolls by pixels, so the bar holds the offset itself, in line with the pixel
  // range set by MettreAJourEtendueAscenseurs.
  if (FColCount == 1)
    h = FDecalageColonne;
  else
    h = max.X == FFixedCols ? 0 : MulDiv(FHautGauche.X - FFixedCols, KPositionMaxAscenseur, max.X - FFixedCols);
  int v = max.Y == FFixedRows ? 0 : MulDiv(FHautGauche.Y - FFixedRows, KPositionMaxAscenseur, max.Y - FFixedRows);
  v = std::clamp(v, -KPositionMaxAscenseur, KPositionMaxAscenseur);
  // Without the blockers, setValue would emit valueChanged for a move that has already been made.
  const QSignalBlocker bh(FAscH), bv(FAscV);
  if (FAscH->value() != h) FAscH->setValue(h);
  if (FAscV->value() != v) FAscV->setValue(v);
}

// A bar is shown where the client rectangle stops short of the border, so this must run after the
// ranges are set. The + 1 is needed because QRect::right() and bottom() give the last pixel
// inside, not the edge.
void TQelCustomAbstractList::DisposerAscenseurs() {
  const int m = FBorderStyle == TBorderStyleListe::bsSingle ? KBordureSimple : 0;
  const int ext = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const QRect c = RectangleClient();
  const bool v = c.right() + 1 < width() - m;
  const bool h = c.bottom() + 1 < height() - m;
  FAscV->setVisible(v);
  FAscH->setVisible(h);
  if (v) FAscV->setGeometry(width() - m - ext, m, ext, c.height());
  if (h) FAscH->setGeometry(m, height() - m - ext, c.width(), ext);
}

// Recomputes both ranges, brings the top-left cell and the pixel offset back within bounds, then
// places the bars. The flag makes a nested call return at once, for instance one coming from the
// SurDecalageColonne handler.
void TQelCustomAbstractList::MettreAJourEtendueAscenseurs() {
  if (FMiseAJourAscenseurs) return;
  FMiseAJourAscenseurs = true;
  const TListCoord ancien = FHautGauche;
  {
    const QSignalBlocker bh(FAscH), bv(FAscV);
    const bool avecH = FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == TScrollStyle::ssBoth;
    const bool avecV = FScrollBars == TScrollStyle::ssVertical || FScrollBars == TScrollStyle::ssBoth;
    // Computed as if no bar were shown, then once more when showing them changed the client area.
    FAscH->setRange(0, 0);
    FAscV->setRange(0, 0);
    // A range set in the first pass can show a bar and shrink the client area, which changes the
    // largest top-left cell. Stopping after two passes keeps the bars from switching each other on
    // and off endlessly.
    for (int passe = 0; passe < 2; ++passe) {
      const QSize avant = RectangleClient().size();
      const TListCoord max =
          CalculerHautGaucheMax({FColCount - FRightFixedCols - 1, std::max(FRowCount - 1, FFixedRows)});
      int hMax = 0;
      // One column gets a range in pixels: 500 wide in a client area of 300 gives 0..200. Several
      // columns get the fixed scale, or 0 when nothing can scroll.
      if (FColCount == 1)
        hMax = std::max(0, ColWidths(0) - avant.width());
      else if (max.X > FFixedCols)
        hMax = KPositionMaxAscenseur;
      FAscH->setRange(0, avecH ? hMax : 0);
      FAscV->setRange(0, avecV && max.Y > FFixedRows ? KPositionMaxAscenseur : 0);
      if (RectangleClient().size() == avant) break;
    }
    const TListCoord max =
        CalculerHautGaucheMax({FColCount - FRightFixedCols - 1, std::max(FRowCount - 1, FFixedRows)});
    // The lower bound is the first scrolling cell, or the last existing one when every cell is
    // fixed: 2 columns, both fixed, give 1. An empty list gives 0.
    FHautGauche.X = std::clamp(FHautGauche.X, std::min(FFixedCols, std::max(0, FColCount - 1)), std::max(max.X, 0));
    FHautGauche.Y = std::clamp(FHautGauche.Y, std::min(FFixedRows, std::max(0, FRowCount - 1)), std::max(max.Y, 0));
    if (FColCount == 1) {
      // A wider client area or a narrower column lowers the largest offset, so an offset of 200
      // with a new maximum of 150 comes back to 150.
      const int maxDecalage = std::max(0, ColWidths(0) - RectangleClient().width());
      if (FDecalageColonne > maxDecalage) SetDecalageColonne(maxDecalage);
    }
  }
  DisposerAscenseurs();
  MettreAJourPositionsAscenseurs();
  FMiseAJourAscenseurs = false;
  // The flag is lowered before the move is announced, so that a range update requested during the
  // move is not dropped.
  if (!(ancien == FHautGauche)) HautGaucheDeplace(ancien);
}

// Horizontal scrolling of a single column. A line step is the width of a "0" in the current font
// and a page is the client width. APos is already in pixels and needs no scaling; the result is
// bounded to 0..max.
void TQelCustomAbstractList::DefilerPixels(TCodeAscenseur ACode, int APos) {
  const int client = RectangleClient().width();
  const int max = std::max(0, ColWidths(0) - client);
  int d = FDecalageColonne;
  switch (ACode) {
    case TCodeAscenseur::LigneAvant: d -= QFontMetrics(font()).horizontalAdvance(QLatin1Char('0')); break;
    case TCodeAscenseur::LigneApres: d += QFontMetrics(font()).horizontalAdvance(QLatin1Char('0')); break;
    case TCodeAscenseur::PageAvant: d -= client; break;
    case TCodeAscenseur::PageApres: d += client; break;
    case TCodeAscenseur::Position: d = APos; break;
    // Without goThumbTracking the offset stays put while the thumb is dragged and changes only
    // with the Position code.
    case TCodeAscenseur::Suivi:
      if (AOption(goThumbTracking)) d = APos;
      break;
    case TCodeAscenseur::Debut: d = 0; break;
    case TCodeAscenseur::Fin: d = max; break;
  }
  d = std::clamp(d, 0, max);
  if (d == FDecalageColonne) return;
  SetDecalageColonne(d);
  InvaliderZone({0, 0, 0, FFixedRows});
  MettreAJourPositionsAscenseurs();
}

// Turns a bar action into a new first cell on one axis. Nothing moves while SaisieEnCours is set,
// and the horizontal axis of a one-column list goes to DefilerPixels instead.
void TQelCustomAbstractList::ModifierAscenseur(bool AVertical, TCodeAscenseur ACode, int APos) {
  if (SaisieEnCours) return;
  if (TabStop() && isEnabled() && !AQelOption(AvecModification) && isVisible()) setFocus(Qt::OtherFocusReason);
  if (!AVertical && FColCount == 1) {
    DefilerPixels(ACode, APos);
    InvaliderListe();
    return;
  }
  const TInfosDessinListe I = CalculerInfosDessin();
  const TInfosAxeListe& A = AVertical ? I.Vert : I.Horz;
  const int dernier = AVertical ? (FRowCount > FFixedRows ? FRowCount - 1 : FRowCount) : FColCount - FRightFixedCols - 1;
  const TListCoord celluleMax = AVertical ? TListCoord{FHautGauche.X, dernier} : TListCoord{dernier, FHautGauche.Y};
  const int mini = A.NombreFixes;
  // The outer bounds guarantee maxi >= mini even when all the cells are fixed, as std::clamp
  // requires below.
  const int maxi = std::min(std::max(AVertical ? CalculerHautGaucheMax(celluleMax).Y : CalculerHautGaucheMax(celluleMax).X,
                                     mini),
                            std::max(mini, A.NombreCellules - 1));
  const int courant = A.PremiereDefilante;
  int nouveau = courant;
  switch (ACode) {
    case TCodeAscenseur::LigneAvant: nouveau = courant - 1; break;
    case TCodeAscenseur::LigneApres: nouveau = courant + 1; break;
    // The page is measured backwards from the current first cell: at 20, with a computed top-left
    // of 11, the step is 9. The minimum of 1 keeps the list moving when one cell fills the view.
    case TCodeAscenseur::PageAvant: {
      const TListCoord m = CalculerHautGaucheMax(FHautGauche);
      nouveau = courant - std::max(1, courant - (AVertical ? m.Y : m.X));
      break;
    }
    // The last fully visible cell becomes the first: from 20 with 28 as the last complete one, the
    // list goes to 28.
    case TCodeAscenseur::PageApres: nouveau = courant + std::max(1, A.DerniereComplete - A.PremiereDefilante); break;
    // Inverse of the scaling used for the bars: with mini 1 and maxi 11, position 16384 gives 5 +
    // 1 = 6.
    case TCodeAscenseur::Position: nouveau = MulDiv(APos, maxi - mini, KPositionMaxAscenseur) + mini; break;
    case TCodeAscenseur::Suivi:
      if (AOption(goThumbTracking)) nouveau = MulDiv(APos, maxi - mini, KPositionMaxAscenseur) + mini;
      break;
    case TCodeAscenseur::Debut: nouveau = mini; break;
    case TCodeAscenseur::Fin: nouveau = maxi; break;
  }
  nouveau = std::clamp(nouveau, mini, maxi);
  if (nouveau != courant) {
    if (AVertical)
      DeplacerHautGauche(FHautGauche.X, nouveau);
    else
      DeplacerHautGauche(nouveau, FHautGauche.Y);
  }
  InvaliderListe();
}

// Moves one row per call. It returns true even at either end of the list, so the wheel event is
// still consumed there; false is returned only while SaisieEnCours is set.
bool TQelCustomAbstractList::Molette(bool ABas) {
  if (SaisieEnCours) return false;
  if (ABas) {
    const int max = CalculerHautGaucheMax({FColCount - 1, FRowCount - 1}).Y;
    if (FHautGauche.Y < max) DeplacerHautGauche(FHautGauche.X, FHautGauche.Y + 1);
  } else if (FHautGauche.Y > FFixedRows) {
    DeplacerHautGauche(FHautGauche.X, FHautGauche.Y - 1);
  }
  return true;
}

void TQelCustomAbstractList::wheelEvent(QWheelEvent* AEvent) {
  const int delta = AEvent->angleDelta().y();
  // A purely horizontal wheel movement has a vertical delta of 0 and goes to the base class, as
  // does a wheel turn refused by Molette.
  if (delta == 0 || !Molette(delta < 0)) {
    QWidget::wheelEvent(AEvent);
    return;
  }
  AEvent->accept();
}

// Changes both axes of FHautGauche directly and reports them in one HautGaucheDeplace, so a
// diagonal move is a single scroll. A cell before the view becomes the first one; a cell past the
// last complete one uses the computed top-left.
void TQelCustomAbstractList::RendreCelluleVisible(TListCoord ACell) {
  ACell.X = std::max(ACell.X, FFixedCols);
  ACell.Y = std::max(ACell.Y, FFixedRows);
  const TInfosDessinListe I = CalculerInfosDessin();
  if (ACell.X >= FHautGauche.X && ACell.X <= I.Horz.DerniereComplete && ACell.Y >= FHautGauche.Y &&
      ACell.Y <= I.Vert.DerniereComplete)
    return;
  const TListCoord ancien = FHautGauche;
  const TListCoord max = CalculerHautGaucheMax(ACell);
  if (ACell.X < FHautGauche.X)
    FHautGauche.X = ACell.X;
  else if (ACell.X > I.Horz.DerniereComplete)
    FHautGauche.X = max.X;
  // With AvecCreation the row just above the view does not trigger a scroll: with top row 5, row 4
  // leaves the view alone and row 3 becomes the top.
  const int seuil = AQelOption(AvecCreation) ? FHautGauche.Y - 1 : FHautGauche.Y;
  if (ACell.Y < seuil)
    FHautGauche.Y = ACell.Y;
  else if (ACell.Y > I.Vert.DerniereComplete)
    FHautGauche.Y = max.Y;
  if (!(ancien == FHautGauche)) HautGaucheDeplace(ancien);
}

// Scrolls vertically only, and only when no selected row is completely in view; the target is then
// the first element of the selection.
void TQelCustomAbstractList::RendreSelectionVisible() {
  if (FSelection.Count() == 0) return;
  const TInfosDessinListe I = CalculerInfosDessin();
  for (auto it = FSelection.Iterateur(); it.Valide();) {
    // Selection elements count data rows from 1: with 2 fixed rows, element 1 is grid row 2.
    // DessinerCellules uses the inverse formula.
    const int ligne = static_cast<int>(it.Suivant()) + FFixedRows - 1;
    if (ligne >= FHautGauche.Y && ligne <= I.Vert.DerniereComplete) return;
  }
  const int ligne = static_cast<int>(FSelection.Element(0)) + FFixedRows - 1;
  const TListCoord ancien = FHautGauche;
  if (ligne < FHautGauche.Y)
    FHautGauche.Y = std::max(ligne, FFixedRows);
  else if (ligne > I.Vert.DerniereComplete)
    FHautGauche.Y = CalculerHautGaucheMax({FHautGauche.X, std::min(ligne, FRowCount - 1)}).Y;
  if (!(ancien == FHautGauche)) HautGaucheDeplace(ancien);
}

// ------------------------------------------------------------------ current cell

TListRect TQelCustomAbstractList::ZoneSelection() const {
  // The anchor can lie on either side of the current cell: anchor (5, 2) and current (1, 4) give
  // columns 1 to 5 and rows 2 to 4.
  return {std::min(FCourant.X, FAncre.X), std::min(FCourant.Y, FAncre.Y), std::max(FCourant.X, FAncre.X),
          std::max(FCourant.Y, FAncre.Y)};
}

void TQelCustomAbstractList::InvaliderRectClient(const QRect& ARect) {
  if (ARect.isEmpty()) return;
  update(ARect.translated(RectangleClient().topLeft()));
}

// AAncienne must be read before FCourant or FAncre changes. The exclusive or keeps only the cells
// that entered or left the zone: going from rows 2-5 to rows 2-7 repaints rows 6 and 7.
void TQelCustomAbstractList::InvaliderDifference(const TListRect& AAncienne) {
  const TListRect nouvelle = ZoneSelection();
  if (nouvelle == AAncienne) return;
  const TInfosDessinListe I = CalculerInfosDessin();
  const QRegion difference =
      QRegion(RectangleZone(I, AAncienne, true)).xored(QRegion(RectangleZone(I, nouvelle, true)));
  if (!difference.isEmpty()) update(difference.translated(RectangleClient().topLeft()));
}

void TQelCustomAbstractList::DeplacerCourant(int ACol, int ARow, bool ADeplacerAncre) {
  if (ACol < 0 || ACol >= FColCount || ARow < 0 || ARow >= FRowCount) Erreur(QelList_RS_IndiceHorsLimites);
  // SelectionnerCellule can refuse the move, in which case neither the current cell nor the anchor
  // has changed yet.
  if (!SelectionnerCellule(ACol, ARow)) return;
  const TListRect ancienne = ZoneSelection();
  const TListCoord ancien = FCourant;
  FCourant = {ACol, ARow};
  if (ADeplacerAncre || !AOption(goRangeSelect)) FAncre = FCourant;
  InvaliderDifference(ancienne);
  // Both cells are repainted separately because the zone difference can miss them: with the anchor
  // on row 2 and the current cell going from row 5 to row 7, row 5 belongs to both zones.
  InvaliderCellule(ancien.X, ancien.Y);
  InvaliderCellule(ACol, ARow);
}

// Extends the range from a fixed current cell when ranges are allowed and editing is off.
// Otherwise the anchor cannot differ from the current cell on its own, so both move together
// through DeplacerCourant, which checks the bounds itself.
void TQelCustomAbstractList::DeplacerAncre(TListCoord ACell) {
  if (AOption(goRangeSelect) && !AOption(goEditing)) {
    if (ACell.X < 0 || ACell.X >= FColCount || ACell.Y < 0 || ACell.Y >= FRowCount)
      Erreur(QelList_RS_IndiceHorsLimites);
    const TListRect ancienne = ZoneSelection();
    FAncre = ACell;
    InvaliderDifference(ancienne);
  } else {
    DeplacerCourant(ACell.X, ACell.Y, true);
  }
}

// ------------------------------------------------------------------ invalidation

void TQelCustomAbstractList::InvaliderZone(const TListRect& ACells) {
  InvaliderRectClient(RectangleZone(CalculerInfosDessin(), ACells, true));
}

void TQelCustomAbstractList::InvaliderCellule(int ACol, int ARow) { InvaliderZone({ACol, ARow, ACol, ARow}); }

void TQelCustomAbstractList::InvaliderLigne(int ARow) { InvaliderZone({0, ARow, FColCount - 1, ARow}); }

void TQelCustomAbstractList::InvaliderListe() {
  FinirFantome();
  update();
}

