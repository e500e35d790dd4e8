/*
 * Turns block sizes and line or column numbers into pixel rectangles, and hands out blocks one at
 * a time. The placement lends its single block object through GetBloc and takes it back in
 * ReleaseBloc, which must come before the next successful request. Inside a block, cells are
 * measured from a reference line that moves down as content is laid out, and that position can
 * tell the placement where the next row starts. The copy grid and the page-number list share no
 * state with this flow.
 */
#include "printing/BlocImpression.h"

#include <QPainter>
#include <cmath>

#include "printing/ConvertisseurUnitesImp.h"

namespace {

// Right and bottom edges here are exclusive, one past the last pixel; QRect::right() and bottom()
// answer one less.
int DroiteDe(const QRect& r) { return r.x() + r.width(); }
int BasDe(const QRect& r) { return r.y() + r.height(); }
QRect RectBloc(int gauche, int haut, int droite, int bas) { return QRect(gauche, haut, droite - gauche, bas - haut); }

}  // namespace

// --- block ---

void TBlocImpression::Reset(QPainter* canvas, const QRect& rect) {
  FCanvas = canvas;
  FRect = rect;
  // The placement reuses one object for successive blocks, so the offsets, the reserve and the
  // columns of the previous block must be dropped.
  InitPositions();
  FHauteurCellule = rect.height();
  FColonnes = nullptr;
}

void TBlocImpression::InitPositions() {
  FNumLigneRef = 0;
  FPosLigneRef = 0;
  FReserve = 0;
}

void TBlocImpression::SetHauteurCellule(int v) {
  // In a block 1000 high with a reserve of 100 and an offset of 60, -1 gives 840.
  FHauteurCellule = v == -1 ? FRect.height() - FReserve - FPosLigneRef : v;
}

void TBlocImpression::SetColonnes(TColonnesImprimable* colonnes) {
  // Call this after Reset, which clears the columns and sets the width passed on here.
  FColonnes = colonnes;
  if (FColonnes) FColonnes->SetLargeurVisible(FRect.width());
}

void TBlocImpression::SetNbLignesLibres(int n) {
  // The division drops the remainder: 845 free pixels for 7 lines give cells of 120 and leave 5
  // over. A count of zero or less keeps the current height.
  if (n > 0) FHauteurCellule = (FRect.height() - FReserve - FPosLigneRef) / n;
}

int TBlocImpression::NbLignesLibres() const {
  return FHauteurCellule > 0 ? (FRect.height() - FReserve - FPosLigneRef) / FHauteurCellule : 0;
}

void TBlocImpression::AvancerLigneRef(int lignes, bool numeroSuit) {
  FPosLigneRef += lignes * FHauteurCellule;
  if (numeroSuit) FNumLigneRef += lignes;
}

// The offset is cut toward zero (1.5 lines of 25 move it by 37) and the line number stays
// unchanged. A call with one integer lands here too, since the other overload needs two arguments.
void TBlocImpression::AvancerLigneRef(double lignes) {
  FPosLigneRef += static_cast<int>(std::trunc(FHauteurCellule * lignes));
}

void TBlocImpression::AvancerALaReserve() {
  FPosLigneRef = FRect.height() - FReserve;
  FNumLigneRef = 0;
  FHauteurCellule = FReserve;
}

QRect TBlocImpression::GetCellulesParNombre(int ligne, int colonne, int nbLignes, int nbColonnes) const {
  const int haut = FRect.y() + FPosLigneRef + (ligne - FNumLigneRef) * FHauteurCellule;
  const int bas = haut + nbLignes * FHauteurCellule;
  int gauche = FRect.x();
  int droite = DroiteDe(FRect);
  // Without columns, the column arguments have no effect and the rectangle spans the block's
  // width.
  if (FColonnes) {
    gauche = FRect.x() + FColonnes->PositionColonne(colonne);
    // The right edge is the left edge of the column after the last one taken; a negative count
    // runs to the block's edge.
    droite = nbColonnes < 0 ? DroiteDe(FRect) : FRect.x() + FColonnes->PositionColonne(colonne + nbColonnes);
  }
  return RectBloc(gauche, haut, droite, bas);
}

QRect TBlocImpression::GetCellulesParRange(int ligne1, int colonne1, int ligne2, int colonne2) const {
  return GetCellulesParNombre(ligne1, colonne1, ligne2 - ligne1 + 1, colonne2 - colonne1 + 1);
}

QRect TBlocImpression::GetCellule(int ligne, int colonne) const { return GetCellulesParNombre(ligne, colonne, 1, 1); }

QRect TBlocImpression::GetLignes(int ligne, int nbLignes) const { return GetCellulesParNombre(ligne, 0, nbLignes, -1); }

bool TBlocImpression::ContientRect(const QRect& rect) const {
  return rect.x() >= FRect.x() && rect.y() >= FRect.y() && DroiteDe(rect) <= DroiteDe(FRect) && BasDe(rect) <= BasDe(FRect);
}

void TBlocImpression::EncadrerRect(const QRect& rect, TypeTraitsCellule traits) const {
  if (traits.EstVide()) return;
  // The check comes before the painter test, so a layout run without a painter raises the same
  // error. With no side to draw, the rectangle is not checked at all.
  if (!ContientRect(rect)) throw EExceptionImpressionAnnoncee(LoadResString(BlocImpression_RS_ZoneTropPetite));
  if (FCanvas) TDessinImp::EncadrerRect(*FCanvas, rect, traits);
}

void TBlocImpression::PeindreRect(const QRect& rect, TColor couleur) const {
  if (FCanvas) TDessinImp::PeindreRect(*FCanvas, rect, couleur);
}

// --- placement ---

void TPlacementBlocs::DefinirPage(QPoint origine, QSize taille) {
  FOriginePage = origine;
  FTaillePage = taille;
  InitialiserPositions();
}

void TPlacementBlocs::InitialiserPositions() {
  FPosBlocLibre = FOriginePage;
  FPosLigneLibreY = FOriginePage.y();
  FAnciennePosLigneLibreY = -1;
}

// Tries the place to the right of the last block, then a new row. On a page 1000 wide with gutters
// of 20, blocks of 480 take 0 to 480 and 500 to 980; the third would end at 1480 and moves down.
TBlocImpression* TPlacementBlocs::GetBloc(QPainter* canvas, const TGouttieres* gouttieres, QSize taille,
                                          bool nouvelleLigne) {
  if (FBlocEstReserve) throw EExceptionImpression(LoadResString(BlocImpression_RS_BlocVerrouille));
  // Saved so that ReleaseBloc can undo this placement if nothing was printed in the block.
  FAnciennePosBlocLibre = FPosBlocLibre;
  FAnciennePosLigneLibreY = FPosLigneLibreY;
  const int gH = gouttieres ? gouttieres->HorizontalEnPixels() : 0;
  const int gV = gouttieres ? gouttieres->VerticalEnPixels() : 0;
  const int droitePage = FOriginePage.x() + FTaillePage.width();
  const int basPage = FOriginePage.y() + FTaillePage.height();

  // A gutter separates blocks only, so none is added at the page's left or top edge.
  int gauche = FPosBlocLibre.x() + (FPosBlocLibre.x() > FOriginePage.x() ? gH : 0);
  int haut = FPosBlocLibre.y() + (FPosBlocLibre.y() > FOriginePage.y() ? gV : 0);
  int droite = gauche + taille.width();
  int bas = haut + taille.height();
  if (nouvelleLigne || droite > droitePage || bas > basPage) {
    gauche = FOriginePage.x();
    haut = FPosLigneLibreY + (FPosLigneLibreY > FOriginePage.y() ? gV : 0);
    droite = gauche + taille.width();
    bas = haut + taille.height();
    if (droite > droitePage || bas > basPage) {
      // The free positions have not moved yet; -1 marks that there is nothing to restore.
      FAnciennePosLigneLibreY = -1;
      return nullptr;
    }
    // The y kept is the row's start before its gutter. The next block in the row adds the gutter
    // again and so lines up with this one.
    FPosBlocLibre = QPoint(droite, FPosLigneLibreY);
    FPosLigneLibreY = bas;
  } else {
    FPosBlocLibre.setX(droite);
    // The tallest block of the row decides where the next row starts.
    FPosLigneLibreY = std::max(FPosLigneLibreY, bas);
  }
  // Clipping left on the painter by earlier drawing would cut this block.
  if (canvas) canvas->setClipping(false);
  FBloc.Reset(canvas, RectBloc(gauche, haut, droite, bas));
  FBlocEstReserve = true;
  return &FBloc;
}

void TPlacementBlocs::ReleaseBloc(TBlocImpression*& bloc, bool estResteVierge) {
  FBlocEstReserve = false;
  // Only the latest placement can be undone.
  if (estResteVierge && FAnciennePosLigneLibreY != -1) {
    FPosBlocLibre = FAnciennePosBlocLibre;
    FPosLigneLibreY = FAnciennePosLigneLibreY;
  } else {
    FAnciennePosLigneLibreY = -1;
  }
  bloc = nullptr;
}

void TPlacementBlocs::AppliquerBlocAdaptatif(const TBlocImpression& bloc) { FPosLigneLibreY = bloc.PremierPixelYLibre(); }

QSize TPlacementBlocs::TailleLibrePage() const {
  // The width is the full page's, as for a new row; the height runs from the free row to the
  // page's bottom, before any gutter.
  return QSize(FTaillePage.width(), FTaillePage.height() + FOriginePage.y() - FPosLigneLibreY);
}

QSize TPlacementBlocs::DecoupageRegulier(int colonnes, int lignes, const TGouttieres* gouttieres, QSize taille) {
  const int gH = gouttieres ? gouttieres->HorizontalEnPixels() : 0;
  const int gV = gouttieres ? gouttieres->VerticalEnPixels() : 0;
  if (colonnes <= 0 || lignes <= 0) return QSize();
  // Gutters lie between cells only: a width of 1000 in 3 columns with gutters of 20 gives (1000 -
  // 40) / 3 = 320.
  return QSize((taille.width() - gH * (colonnes - 1)) / colonnes, (taille.height() - gV * (lignes - 1)) / lignes);
}

QSize TPlacementBlocs::DecoupageRegulierDeLaPage(int colonnes, int lignes, const TGouttieres* gouttieres) const {
  return DecoupageRegulier(colonnes, lignes, gouttieres, FTaillePage);
}

// --- copies on a sheet ---

QSize TRepartiteurBloc::RepartirBlocs(int copies, TPrinterOrientation orientation) const {
  struct Palier {
    int jusqua, colonnes, lignes;
  };
  // Must stay in ascending order, because the first tier large enough wins: 5 copies take the tier
  // of 6, 2 columns by 3 rows, with one cell left empty.
  static constexpr Palier paliers[] = {{1, 1, 1},   {2, 1, 2},   {3, 1, 3},   {4, 2, 2},   {6, 2, 3},
                                       {8, 2, 4},   {9, 3, 3},   {10, 2, 5},  {12, 3, 4},  {15, 3, 5},
                                       {16, 4, 4},  {18, 3, 6},  {20, 4, 5},  {25, 5, 5},  {36, 6, 6},
                                       {49, 7, 7},  {64, 8, 8}};
  QSize grille(1, 1);
  if (copies > 1 && copies <= 64) {
    for (const Palier& p : paliers) {
      if (copies <= p.jusqua) {
        grille = QSize(p.colonnes, p.lignes);
        break;
      }
    }
  }
  return orientation == TPrinterOrientation::poPortrait ? grille : grille.transposed();
}

QList<int> TRepartiteurBloc::NbExactsPourRepartirBlocs() const {
  // These are the upper limits of the tiers in RepartirBlocs; change both together.
  return {1, 2, 3, 4, 6, 8, 9, 10, 12, 15, 16, 18, 20, 25, 36, 49, 64};
}

// --- page numbers ---

TReservationRectsNumeroPage::TReservationRectsNumeroPage() = default;

bool TReservationRectsNumeroPage::ChercherPage(int numeroPage, int& indice) const {
  for (size_t i = 0; i < FCouples.size(); ++i) {
    if (FCouples[i].NumeroPage == numeroPage) {
      indice = static_cast<int>(i);
      return true;
    }
  }
  indice = -1;
  return false;
}

bool TReservationRectsNumeroPage::AjouterPage(int numeroPage) {
  int indice = -1;
  // A refused duplicate does not become the last entry, so SetDernierRect would still write to the
  // page appended last.
  if (ChercherPage(numeroPage, indice)) return false;
  FCouples.push_back(TCouple{numeroPage, RectParDefaut()});
  return true;
}

QRect TReservationRectsNumeroPage::DernierRect() const {
  return FCouples.empty() ? RectParDefaut() : FCouples.back().Rect;
}

void TReservationRectsNumeroPage::SetDernierRect(const QRect& rect) {
  if (!FCouples.empty()) FCouples.back().Rect = rect;
}

QRect TReservationRectsNumeroPage::GetRectPage(int numeroPage) const {
  int indice = -1;
  return ChercherPage(numeroPage, indice) ? FCouples[static_cast<size_t>(indice)].Rect : RectParDefaut();
}

QString TReservationRectsNumeroPage::StrPage() { return LoadResString(BlocImpression_RS_Page); }

int TReservationRectsNumeroPage::LargeurTexteEnPixels(QPainter& canvas) const {
  // Two-digit numbers serve as the measuring model, whatever the real page count.
  QString texte = AvecPageTotale ? QStringLiteral("99/99") : QStringLiteral("99");
  if (LibellePage) texte = StrPage() + QLatin1Char(' ') + texte;
  const QFont ancienne = canvas.font();
  QFont f = ancienne;
  f.setFamily(Police.Nom());
  // Qt rejects a pixel size of zero or less, hence the minimum of 1.
  f.setPixelSize(std::max(1, Police.TailleSouhaiteeEnPixels()));
  f.setBold(Style.Contient(TFontStyle::fsBold));
  f.setItalic(Style.Contient(TFontStyle::fsItalic));
  f.setUnderline(Style.Contient(TFontStyle::fsUnderline));
  f.setStrikeOut(Style.Contient(TFontStyle::fsStrikeOut));
  canvas.setFont(f);
  const int largeur = TDessinImp::LargeurTexte(canvas, texte);
  canvas.setFont(ancienne);
  return largeur;
}
