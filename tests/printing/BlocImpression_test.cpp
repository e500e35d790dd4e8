/*
 * Checks the geometry of printing: blocks laid side by side on a page, cells inside a block, the
 * grid for a number of copies, and the rectangles kept for page numbers. The placer has one block
 * out at a time: it must be released before the next request, and the flag given then decides
 * whether its place is used up. Inside a block, positions start from a reference line that moves
 * down as rows are used. The last test also installs the current unit converter and takes it away
 * at the end.
 */
#include "printing/BlocImpression.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "printing/ConvertisseurUnitesImp.h"

namespace {

// Gutters of 10 pixels both ways.
struct Gouttieres10 : TGouttieres {
  // In pixels, so that the expected rectangles below follow from plain additions.
  Gouttieres10() {
    SetUnite(TypeUniteImp::impPixel);
    SetHorizontal(10);
    SetVertical(10);
  }
};

// Columns of fixed widths.
class ColonnesFixes : public TColonnesImprimable {
 public:
  explicit ColonnesFixes(QList<int> largeurs) : FLargeurs(std::move(largeurs)) {}
  int GetNbColonnes() const override { return static_cast<int>(FLargeurs.size()); }
  int PositionColonne(int colonne) const override {
    int x = 0;
    // Stops after the last column, so the column count itself gives the right edge: with widths
    // 100, 50, 80, column 2 starts at 150 and column 3 gives 230.
    for (int i = 0; i < colonne && i < FLargeurs.size(); ++i) x += FLargeurs[i];
    return x;
  }

 private:
  QList<int> FLargeurs;
};

TEST(PlacementBlocs, RangeesDeBlocsAvecGouttieres) {
  TPlacementBlocs placement;
  placement.DefinirPage(QPoint(0, 0), QSize(1000, 1000));
  const Gouttieres10 g;
  QList<QRect> rects;
  for (int i = 0; i < 4; ++i) {
    TBlocImpression* b = placement.GetBloc(nullptr, &g, QSize(300, 200), false);
    ASSERT_NE(b, nullptr);
    // Kept now, because ReleaseBloc sets the pointer to null.
    rects << b->Rect();
    placement.ReleaseBloc(b, false);
    EXPECT_EQ(b, nullptr);
  }
  EXPECT_EQ(rects[0].topLeft(), QPoint(0, 0));
  EXPECT_EQ(rects[1].topLeft(), QPoint(310, 0));
  EXPECT_EQ(rects[2].topLeft(), QPoint(620, 0));
  EXPECT_EQ(rects[3].topLeft(), QPoint(0, 210));  // 930 + 300 does not fit: a new row

  // A block exactly as wide as the rest of the row fits.
  TPlacementBlocs juste;
  juste.DefinirPage(QPoint(0, 0), QSize(1000, 1000));
  TBlocImpression* b = juste.GetBloc(nullptr, &g, QSize(490, 100), false);
  juste.ReleaseBloc(b, false);
  // 490 plus the gutter puts this block at 500, and 500 + 500 is exactly the page's 1000.
  b = juste.GetBloc(nullptr, &g, QSize(500, 100), false);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Rect(), QRect(500, 0, 500, 100));
  juste.ReleaseBloc(b, false);
  // Too high for what is left: null, the engine starts a page.
  EXPECT_EQ(juste.GetBloc(nullptr, &g, QSize(100, 950), false), nullptr);
  EXPECT_FALSE(juste.BlocEstReserve());
}

TEST(PlacementBlocs, NouvelleLigneAnnulationVerrouEtBlocAdaptatif) {
  TPlacementBlocs placement;
  placement.DefinirPage(QPoint(50, 60), QSize(1000, 1000));
  const Gouttieres10 g;
  TBlocImpression* b = placement.GetBloc(nullptr, &g, QSize(300, 200), true);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Rect(), QRect(50, 60, 300, 200));  // at the origin, no gutter
  EXPECT_THROW(placement.GetBloc(nullptr, &g, QSize(10, 10), false), EExceptionImpression);
  // Released untouched: the next block of the same size takes the same place.
  placement.ReleaseBloc(b, true);
  b = placement.GetBloc(nullptr, &g, QSize(300, 200), true);
  EXPECT_EQ(b->Rect(), QRect(50, 60, 300, 200));
  // The advance is counted in cells: the cell is still the whole block, 200 high, so 50 / 200 =
  // 0.25 cell makes 50 pixels.
  b->AvancerLigneRef(50.0 / b->HauteurCellule());
  EXPECT_EQ(b->PosLigneRef(), 50);
  // Brings the block down to the 50 pixels used, before its release: the free line is then 60 + 50
  // = 110, and 950 of the 1000 remain.
  placement.AppliquerBlocAdaptatif(*b);
  placement.ReleaseBloc(b, false);
  EXPECT_EQ(placement.PosLigneLibreY(), 110);
  EXPECT_EQ(placement.TailleLibrePage(), QSize(1000, 950));
  // Gutters come off before the division: (1000 - 2 * 10) / 3 = 326, rounded down, and (500 - 10)
  // / 2 = 245.
  EXPECT_EQ(TPlacementBlocs::DecoupageRegulier(3, 2, &g, QSize(1000, 500)), QSize(326, 245));
}

TEST(BlocImpression, CellulesLignesEtColonnes) {
  TBlocImpression b;
  b.Reset(nullptr, QRect(100, 100, 400, 500));
  EXPECT_EQ(b.HauteurCellule(), 500);
  b.SetReserve(100);
  b.SetHauteurCellule(50);
  // With false the reference line moves by 50 but the row numbers do not: row 0 is now at 100 + 50
  // = 150.
  b.AvancerLigneRef(1, false);
  b.SetHauteurCellule(-1);
  EXPECT_EQ(b.HauteurCellule(), 350);  // 500 - 100 - 50
  b.SetNbLignesLibres(7);
  EXPECT_EQ(b.HauteurCellule(), 50);
  EXPECT_EQ(b.NbLignesLibres(), 7);
  EXPECT_EQ(b.GetCellule(0, 0), QRect(100, 150, 400, 50));
  EXPECT_EQ(b.GetLignes(2, 3), QRect(100, 250, 400, 150));
  // With true the two rows are counted, so row 2 is on the reference line, at 250.
  b.AvancerLigneRef(2, true);
  EXPECT_EQ(b.NumLigneRef(), 2);
  EXPECT_EQ(b.GetCellule(2, 0), QRect(100, 250, 400, 50));
  // Jumps to 500 - 100 = 400; the cell takes the reserve's height and row 0 is on the reference
  // line again.
  b.AvancerALaReserve();
  EXPECT_EQ(b.PosLigneRef(), 400);
  EXPECT_EQ(b.HauteurCellule(), 100);

  ColonnesFixes colonnes({100, 50, 80});
  b.SetColonnes(&colonnes);
  EXPECT_EQ(colonnes.LargeurVisible(), 400);
  // Columns 1 to 2, both included: x = 100 + 100, width 50 + 80 = 130.
  EXPECT_EQ(b.GetCellulesParRange(0, 1, 0, 2), QRect(200, 500, 130, 100));
  EXPECT_EQ(b.GetCellulesParNombre(0, 1, 1, -1), QRect(200, 500, 300, 100));  // to the block's right
}

TEST(BlocImpression, UnCadreHorsDuBlocEstAnnonce) {
  QImage image(600, 700, QImage::Format_RGB32);
  QPainter p(&image);
  TBlocImpression b;
  b.Reset(&p, QRect(100, 100, 400, 500));
  EXPECT_NO_THROW(b.EncadrerRect(QRect(100, 100, 400, 500), TypeTraitsCellule{TypeTraitCellule::impTraitCadre}));
  EXPECT_NO_THROW(b.EncadrerRect(QRect(0, 0, 10, 10), TypeTraitsCellule{}));  // no side: nothing
  try {
    b.EncadrerRect(QRect(90, 100, 50, 50), TypeTraitsCellule{TypeTraitCellule::impTraitHaut});
    FAIL();
  } catch (const EExceptionImpressionAnnoncee& e) {
    EXPECT_TRUE(e.Message().startsWith("La zone d'impression déterminée"));
  }
}

TEST(RepartiteurBloc, GrillesDeMassicotage) {
  const TRepartiteurBloc r;
  struct Cas {
    int copies;
    QSize portrait;
  };
  // Width by height, with at least as many cells as copies: 5 gives 2 by 3, one cell staying
  // empty. 0 and 65 fall back to a single cell.
  for (const Cas& c : {Cas{0, {1, 1}}, Cas{1, {1, 1}}, Cas{2, {1, 2}}, Cas{5, {2, 3}}, Cas{7, {2, 4}}, Cas{10, {2, 5}},
                       Cas{13, {3, 5}}, Cas{17, {3, 6}}, Cas{21, {5, 5}}, Cas{37, {7, 7}}, Cas{64, {8, 8}},
                       Cas{65, {1, 1}}}) {
    EXPECT_EQ(r.RepartirBlocs(c.copies, TPrinterOrientation::poPortrait), c.portrait) << c.copies;
    EXPECT_EQ(r.RepartirBlocs(c.copies, TPrinterOrientation::poLandscape), c.portrait.transposed()) << c.copies;
  }
  for (int n : r.NbExactsPourRepartirBlocs()) {
    const QSize g = r.RepartirBlocs(n, TPrinterOrientation::poPortrait);
    EXPECT_EQ(g.width() * g.height(), n);
  }
}

TEST(ReservationRectsNumeroPage, PagesEtLargeur) {
  TReservationRectsNumeroPage r;
  EXPECT_EQ(r.DernierRect(), QRect());
  r.SetDernierRect(QRect(1, 2, 3, 4));  // no page: nothing
  EXPECT_EQ(r.Count(), 0);
  EXPECT_TRUE(r.AjouterPage(3));
  r.SetDernierRect(QRect(10, 20, 30, 40));
  // A page already there is refused and keeps its rectangle.
  EXPECT_FALSE(r.AjouterPage(3));
  EXPECT_EQ(r.GetRectPage(3), QRect(10, 20, 30, 40));
  EXPECT_EQ(r.GetRectPage(4), QRect());
  int indice = 0;
  EXPECT_FALSE(r.ChercherPage(4, indice));
  EXPECT_EQ(indice, -1);

  // In place before the text is measured below.
  DefinirConvertisseurUnitesCourant(std::make_unique<TConvertisseurUnitesImp>(96, 96, 96, 96));
  QImage image(10, 10, QImage::Format_RGB32);
  QPainter p(&image);
  const QFont avant = p.font();
  const int avecTout = r.LargeurTexteEnPixels(p);
  r.LibellePage = false;
  r.AvecPageTotale = false;
  EXPECT_LT(r.LargeurTexteEnPixels(p), avecTout);
  EXPECT_EQ(p.font(), avant);
  DefinirConvertisseurUnitesCourant(nullptr);
}

}  // namespace
