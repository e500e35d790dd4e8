/*
 * Exercises the list widget in memory: cell geometry, scroll bars, selection, the row-by-row
 * protocol with the data owner, and the painted pixels. A test builds a list, drives it through
 * setters and scroll codes, then reads back its state or the image returned by grab(), which
 * paints at once without a visible window. Only the scrolling comparison shows the widget and
 * waits for the window system. Callbacks installed on the list record what painting asks of the
 * owner. Each test makes its own lists; the one thing shared between them is the static container
 * hook, which its test must clear again.
 */
#include "ui/listes/QelAbstractList.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QCoreApplication>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>
#include <QWidget>
#include <functional>
#include <stdexcept>
#include <vector>

#include "support/BoucleEvenements.h"
#include "support/ui/Captures.h"

namespace {

// A list without border, with explicit colours, so that pixels can be checked.
struct TListeEssai {
  TQelDrawAbstractList Liste;
  TListeEssai() {
    // Without a border, image coordinates equal client coordinates, so the positions given to
    // Pixel() and MouseToCell() agree. With bsSingle, the image is shifted by 2 pixels in each
    // direction.
    Liste.SetBorderStyle(TBorderStyleListe::bsNone);
    Liste.SetFixedColor(0x00FF00);
    Liste.SetColor(0xFFFFFF);
    Liste.SetCtl3D(false);
  }
};

// The result is a TColor, with red in the low byte: 0x0000FF is red and 0xFF0000 is blue. Expected
// values in the pixel tests must be written in that order, not as the usual RRGGBB.
TColor Pixel(const QImage& AImage, int x, int y) { return DepuisQColor(AImage.pixel(x, y)); }

// Returns the message of the list's own error, or an empty string when the action ends normally,
// so one comparison covers both "must fail with this text" and "must not fail". Any other
// exception type passes through and fails the test.
QString MessageDe(const std::function<void()>& AAction) {
  try {
    AAction();
  } catch (const EInvalidListOperation& e) {
    return e.Message();
  }
  return {};
}

}  // namespace

TEST(QelAbstractList, ValeursInitiales) {
  TQelDrawAbstractList l;
  EXPECT_EQ(l.ColCount(), 5);
  EXPECT_EQ(l.RowCount(), 5);
  EXPECT_EQ(l.FixedCols(), 1);
  EXPECT_EQ(l.FixedRows(), 1);
  EXPECT_EQ(l.RightFixedCols(), 0);
  EXPECT_EQ(l.DefaultColWidth(), 64);
  EXPECT_EQ(l.DefaultRowHeight(), 19);
  EXPECT_EQ(l.DefaultMinColWidth(), 5);
  EXPECT_EQ(l.ListLineWidth(), 1);
  EXPECT_EQ(l.Options(), 2079u);
  EXPECT_EQ(l.QelOptions(), OptionQel(AvecMultiSelec));
  EXPECT_EQ(l.CreateColor(), 0xFFFF80u);
  // The low byte 0x80 becomes red 128, which pins down the byte order of TColor.
  EXPECT_EQ(VersQColor(l.CreateColor()), QColor(128, 255, 255));
  EXPECT_EQ(l.width(), 320);
  EXPECT_EQ(l.height(), 95);
  EXPECT_EQ(l.BorderStyle(), TBorderStyleListe::bsSingle);
  EXPECT_EQ(l.ScrollBars(), TScrollStyle::ssBoth);
  EXPECT_EQ(l.HautGauche(), (TListCoord{1, 1}));
  EXPECT_EQ(l.Courant(), (TListCoord{1, 1}));
  // Outside the skin mode the colour accessors follow the list and their setters do nothing.
  l.SetCouleurSelection(0x123456);
  EXPECT_EQ(l.CouleurSelection(), clHighlight);
  EXPECT_EQ(l.CouleurHorsCellules(), l.Color());
  EXPECT_EQ(l.CouleurLignes(), 0xC0C0C0u);
  l.SetModeSkin(true);
  // Still clHighlight: the value given before the skin mode was switched on was dropped, not kept
  // for later.
  EXPECT_EQ(l.CouleurSelection(), clHighlight);
  EXPECT_EQ(l.CouleurLignesFixes(), 0u);
  l.SetCouleurSelection(0x123456);
  EXPECT_EQ(l.CouleurSelection(), 0x123456u);
}

TEST(QelAbstractList, ReglesDesNombres) {
  const QString horsLimites = QStringLiteral("Indice de grille hors limites");
  const QString colonnes = QStringLiteral("Le nombre de colonnes fixes doit être inférieur au nombre de colonnes");
  const QString lignes = QStringLiteral("Le nombre de lignes fixes doit être inférieur au nombre de lignes");
  // An empty Erreur means that the action must not throw. Verifier may be null; when set, it also
  // runs after an expected error and so shows what the list looks like after a refused change.
  struct TCas {
    const char* Nom;
    std::function<void(TQelCustomAbstractList&)> Action;
    QString Erreur;
    std::function<bool(const TQelCustomAbstractList&)> Verifier;
  };
  // Each case starts from 5 columns and 5 rows with one fixed column and row. The column limit
  // depends on the setter: SetRightFixedCols accepts 1 + 4 = 5, leaving no scrolling column,
  // whereas SetFixedCols refuses 3 + 2 = 5. Fixed rows may equal the row count. A count of 0
  // columns is kept, but -3 columns or 0 rows become 1. Widths are raised to the minimum of 5,
  // heights are not. A refused growth leaves the count and the explicit widths as they were.
  const std::vector<TCas> cas = {
      {"ColCount 0", [](auto& l) { l.SetColCount(0); }, {},
       [](const auto& l) { return l.ColCount() == 0 && l.FixedCols() == 0 && l.RightFixedCols() == 0; }},
      {"ColCount -3", [](auto& l) { l.SetColCount(-3); }, {},
       [](const auto& l) { return l.ColCount() == 1 && l.FixedCols() == 0; }},
      {"RightFixedCols = ColCount - FixedCols", [](auto& l) { l.SetRightFixedCols(4); }, {},
       [](const auto& l) { return l.RightFixedCols() == 4; }},
      {"FixedCols reaching it", [](auto& l) { l.SetRightFixedCols(2); l.SetFixedCols(3); }, colonnes,
       [](const auto& l) { return l.FixedCols() == 1; }},
      {"RightFixedCols beyond", [](auto& l) { l.SetRightFixedCols(5); }, colonnes, nullptr},
      {"FixedRows = RowCount", [](auto& l) { l.SetFixedRows(5); }, {},
       [](const auto& l) { return l.FixedRows() == 5; }},
      {"FixedRows above RowCount", [](auto& l) { l.SetFixedRows(6); }, lignes, nullptr},
      {"FixedCols negative", [](auto& l) { l.SetFixedCols(-1); }, horsLimites, nullptr},
      {"RightFixedCols negative", [](auto& l) { l.SetRightFixedCols(-1); }, horsLimites, nullptr},
      {"FixedRows negative", [](auto& l) { l.SetFixedRows(-1); }, horsLimites, nullptr},
      {"ColWidths[5] on 5 columns", [](auto& l) { l.SetColWidths(5, 10); }, horsLimites, nullptr},
      {"RowHeights[-1]", [](auto& l) { l.SetRowHeights(-1, 10); }, horsLimites, nullptr},
      {"current cell outside", [](auto& l) { l.DeplacerCourant(5, 0, true); }, horsLimites, nullptr},
      {"width 2 becomes 5", [](auto& l) { l.SetColWidths(2, 2); }, {},
       [](const auto& l) { return l.ColWidths(2) == 5 && l.ColWidths(1) == 64; }},
      {"height 2 stays 2", [](auto& l) { l.SetRowHeights(2, 2); }, {},
       [](const auto& l) { return l.RowHeights(2) == 2 && l.RowHeights(1) == 19; }},
      {"RowCount 0 gives 1 and pulls FixedRows", [](auto& l) { l.SetRowCount(0); }, {},
       [](const auto& l) { return l.RowCount() == 1 && l.FixedRows() == 1; }},
      {"DefaultColWidth drops the widths", [](auto& l) { l.SetColWidths(1, 30); l.SetDefaultColWidth(40); }, {},
       [](const auto& l) { return l.ColWidths(1) == 40 && !l.AvecLargeursExplicites(); }},
      {"DefaultMinColWidth widens", [](auto& l) { l.SetColWidths(1, 10); l.SetDefaultMinColWidth(20); }, {},
       [](const auto& l) { return l.ColWidths(1) == 20 && l.ColWidths(0) == 64; }},
      {"too big a grid", [](auto& l) { l.SetColWidths(1, 30); l.SetColCount(134217726); },
       QStringLiteral("Grille trop grande pour l'opération"),
       [](const auto& l) { return l.ColCount() == 5 && l.ColWidths(1) == 30 && l.ColWidths(4) == 64; }},
      {"growing keeps widths", [](auto& l) { l.SetColWidths(1, 30); l.SetColCount(8); }, {},
       [](const auto& l) { return l.ColCount() == 8 && l.ColWidths(1) == 30 && l.ColWidths(7) == 64; }},
  };
  for (const TCas& c : cas) {
    // A new list for each case, so that no width, count or refused change carries over to the next
    // one.
    TQelDrawAbstractList l;
    EXPECT_EQ(MessageDe([&] { c.Action(l); }), c.Erreur) << c.Nom;
    if (c.Verifier) {
      EXPECT_TRUE(c.Verifier(l)) << c.Nom;
    }
  }
}

TEST(QelAbstractList, EtenduesErreurs) {
  std::vector<int> e;
  // Index 1 lies past the end of an empty vector, whose only valid index is 0.
  EXPECT_EQ(MessageDe([&] { AjusterEtendue(e, 1, 3, 7); }), QStringLiteral("Index de grille hors limites"));
  EXPECT_EQ(MessageDe([&] { AjusterEtendue(e, 0, -1, 7); }), QStringLiteral("Trop de lignes ou colonnes supprimées"));
  EXPECT_EQ(MessageDe([&] { AjusterEtendue(e, 0, KMaxEtendueListe + 1, 7); }),
            QStringLiteral("Grille trop grande pour l'opération"));
  // The three refusals come before any allocation: the vector has not even reserved memory for the
  // oversized request.
  EXPECT_EQ(e.capacity(), 0u);
  AjusterEtendue(e, 0, 4, 7);
  e[0] = 1;
  // The entry is taken out and put back at its target, the others closing up: {1, 7, 7, 7} becomes
  // {7, 7, 7, 1}.
  DeplacerEtendue(e, 0, 3);
  EXPECT_EQ(e, (std::vector<int>{7, 7, 7, 1}));
  // Index 4 equals the size, so the four entries removed are the ones before it.
  AjusterEtendue(e, 4, -4, 0);
  EXPECT_TRUE(e.empty());
}

TEST(QelAbstractList, GeometrieSansBordure) {
  TListeEssai e;
  TQelCustomAbstractList& l = e.Liste;
  // A column takes 64 pixels plus a 1-pixel line and a row 19 plus 1, so cell (1, 1) starts at
  // (65, 20). Its right and bottom limits, 129 and 39, exclude the line. They are computed as left
  // + width because QRect::right() would give 128.
  const QRect r = l.CellRect(1, 1);
  EXPECT_EQ(r.left(), 65);
  EXPECT_EQ(r.top(), 20);
  EXPECT_EQ(r.left() + r.width(), 129);
  EXPECT_EQ(r.top() + r.height(), 39);
  // x = 64 is the line after column 0: a line belongs to the cell on its left, so there is no dead
  // pixel between two cells.
  EXPECT_EQ(l.MouseToCell(64, 10), (TListCoord{0, 0}));
  EXPECT_EQ(l.MouseToCell(65, 20), (TListCoord{1, 1}));
  EXPECT_EQ(l.MouseToCell(-1, 10), (TListCoord{-1, -1}));
  EXPECT_EQ(l.CellRect(0, 0), QRect(0, 0, 64, 19));
  // Scrolled out of view: all zero.
  l.DeplacerHautGauche(2, 2);
  EXPECT_EQ(l.CellRect(1, 1), QRect());
  EXPECT_TRUE(l.CellRect(1, 1).isNull());
  EXPECT_EQ(l.CellRect(2, 2).left(), 65);
  EXPECT_EQ(l.MouseToCell(65, 20), (TListCoord{2, 2}));
}

TEST(QelAbstractList, AscenseursEtDefilement) {
  TListeEssai e;
  TQelCustomAbstractList& l = e.Liste;
  // With several columns, the bars do not count rows or pixels: the range is fixed at 0 to 32767
  // and the top-left cell is scaled onto it.
  ASSERT_EQ(l.AscenseurVertical()->maximum(), 32767);
  ASSERT_EQ(l.AscenseurHorizontal()->maximum(), 32767);
  // Gives the top-left cell that puts the last cell, (4, 4), fully in view. It is the furthest
  // position that scrolling can reach.
  const TListCoord max = l.CalculerHautGaucheMax({4, 4});
  EXPECT_GT(max.Y, 1);
  l.ModifierAscenseur(true, TCodeAscenseur::Fin, 0);
  EXPECT_EQ(l.LigneHaut(), max.Y);
  EXPECT_EQ(l.AscenseurVertical()->value(), 32767);
  // LigneAvant goes one row back towards the start, not forward.
  l.ModifierAscenseur(true, TCodeAscenseur::LigneAvant, 0);
  EXPECT_EQ(l.LigneHaut(), max.Y - 1);
  l.ModifierAscenseur(true, TCodeAscenseur::Debut, 0);
  EXPECT_EQ(l.LigneHaut(), 1);
  EXPECT_EQ(l.AscenseurVertical()->value(), 0);
  l.ModifierAscenseur(false, TCodeAscenseur::Position, 32767);
  EXPECT_EQ(l.ColonneGauche(), max.X);
  // Without anything to scroll, the ranges are empty and the positions are 0 (no division by 0).
  l.SetRowCount(2);
  // Two rows and two columns with one fixed of each leave a single scrolling cell. The furthest
  // top-left cell is then the first one, (1, 1), and the number of steps used as divisor for the
  // bar position is 1 - 1 = 0.
  l.SetColCount(2);
  EXPECT_EQ(l.AscenseurVertical()->maximum(), 0);
  EXPECT_EQ(l.AscenseurHorizontal()->maximum(), 0);
  EXPECT_EQ(l.HautGauche(), (TListCoord{1, 1}));
  // The wheel answers true although the top row cannot move.
  EXPECT_TRUE(l.Molette(true));
  EXPECT_EQ(l.LigneHaut(), 1);
}

TEST(QelAbstractList, ColonnesFixesADroiteTerminentLaPlage) {
  TListeEssai e;
  TQelCustomAbstractList& l = e.Liste;
  l.SetColCount(10);
  // Columns 8 and 9 become fixed on the right and column 0 on the left, so the scrolling columns
  // run from 1 to 7.
  l.SetRightFixedCols(2);
  l.ModifierAscenseur(false, TCodeAscenseur::Fin, 0);
  // The range ends at the last scrolling column (7): it is fully visible.
  const TInfosDessinListe I = l.CalculerInfosDessin();
  EXPECT_GE(I.Horz.DerniereComplete, 7);
  EXPECT_EQ(l.ColonneGauche(), l.CalculerHautGaucheMax({7, 1}).X);
  EXPECT_EQ(l.AscenseurHorizontal()->value(), 32767);
  const TListCoord avant = l.HautGauche();
  l.ModifierAscenseur(false, TCodeAscenseur::PageAvant, 0);
  EXPECT_LT(l.ColonneGauche(), avant.X);
}

TEST(QelAbstractList, UneColonneDefileEnPixels) {
  TListeEssai e;
  TQelCustomAbstractList& l = e.Liste;
  // A single column cannot stay fixed, so FixedCols falls to 0 and the column itself scrolls. Here
  // the bar works in pixels: its range is 1000 minus the client width, and its value is the offset
  // itself.
  l.SetColCount(1);
  l.SetColWidths(0, 1000);
  int notifie = -1;
  l.SurDecalageColonne = [&](TQelCustomAbstractList*, int d) { notifie = d; };
  ASSERT_GT(l.AscenseurHorizontal()->maximum(), 0);
  const int max = 1000 - l.RectangleClient().width();
  EXPECT_EQ(l.AscenseurHorizontal()->maximum(), max);
  l.ModifierAscenseur(false, TCodeAscenseur::Fin, 0);
  EXPECT_EQ(l.DecalageColonne(), max);
  EXPECT_EQ(notifie, max);
  EXPECT_EQ(l.AscenseurHorizontal()->value(), max);
  l.ModifierAscenseur(false, TCodeAscenseur::Debut, 0);
  EXPECT_EQ(l.DecalageColonne(), 0);
  l.ModifierAscenseur(false, TCodeAscenseur::PageApres, 0);
  // A page is one client width. That is at most 320, while the offset may go up to at least 1000 -
  // 320 = 680, so the page is not cut short.
  EXPECT_EQ(l.DecalageColonne(), l.RectangleClient().width());
}

TEST(QelAbstractList, Pixels) {
  struct TCas {
    const char* Nom;
    TColor Couleur;
    bool Selection;
    // The names give the x position sampled at y = 30, inside row 1 (20 to 38): 30 is in the fixed
    // column, 100 in column 1 (65 to 128), and 129 is the line just after it.
    TColor Attendu30, Attendu100, Attendu129;
  };
  const TColor fixe = 0x00FF00;
  // Lines are normally 0xC0C0C0. On a list of that same colour they turn to 0x808080, otherwise
  // they would vanish. The highlight goes through QColor and back to get the form that Pixel()
  // returns.
  const TCas cas[] = {
      {"blanc", 0xFFFFFF, false, fixe, 0xFFFFFF, 0xC0C0C0},
      {"gris", 0xC0C0C0, false, fixe, 0xC0C0C0, 0x808080},
      {"selection", 0xFFFFFF, true, fixe, DepuisQColor(VersQColor(clHighlight)), 0xC0C0C0},
  };
  for (const TCas& c : cas) {
    TListeEssai e;
    e.Liste.SetColor(c.Couleur);
    // Selection numbers count data rows from 1; with one title row, number 1 is row 1, the one
    // sampled below.
    if (c.Selection) e.Liste.AjouterLigneSelection(1);
    const QImage image = e.Liste.grab().toImage();
    EnregistrerCapture(image, QStringLiteral("liste_") + QString::fromLatin1(c.Nom));
    EXPECT_EQ(Pixel(image, 30, 30), c.Attendu30) << c.Nom;
    EXPECT_EQ(Pixel(image, 100, 30), c.Attendu100) << c.Nom;
    EXPECT_EQ(Pixel(image, 129, 30), c.Attendu129) << c.Nom;
  }
  // Right of the last column and below the last row: the colour outside the cells.
  TListeEssai e;
  // Needed first: outside the skin mode, the colour outside the cells follows the list's colour
  // and its setter does nothing.
  e.Liste.SetModeSkin(true);
  e.Liste.SetCouleurHorsCellules(0x0000FF);
  e.Liste.SetColCount(3);
  e.Liste.SetRowCount(2);
  const QImage image = e.Liste.grab().toImage();
  EnregistrerCapture(image, QStringLiteral("liste_hors_cellules"));
  // Three columns end at x = 3 * 65 = 195 and two rows at y = 2 * 20 = 40, so x = 250 and y = 70
  // are both beyond the cells.
  EXPECT_EQ(Pixel(image, 250, 10), 0x0000FFu);
  EXPECT_EQ(Pixel(image, 100, 70), 0x0000FFu);
  EXPECT_EQ(Pixel(image, 100, 30), 0xFFFFFFu);
}

TEST(QelAbstractList, TexteDeCreation) {
  TListeEssai e;
  TQelCustomAbstractList& l = e.Liste;
  l.SetModeSkin(true);
  l.SetQelOptions(OptionQel(AvecCreation));
  l.SetCreateBitmap(TCreateBitmap::cbNone);
  l.SetCreateColor(0x00FFFF);
  l.SetCouleurPoliceCreation(0xFF0000);
  // Both texts empty: the creation row shows only its background.
  QImage image = l.grab().toImage();
  for (int x = 70; x < 120; ++x) ASSERT_EQ(Pixel(image, x, 9), 0x00FFFFu) << x;
  l.LibelleCreationCourt = QStringLiteral("Créer");
  // To fit in the 320-pixel list, 200 letters would have to be under 1.6 pixels wide each, so the
  // long text is too wide in any usable font.
  l.LibelleCreationLong = QString(200, QLatin1Char('W'));
  image = l.grab().toImage();
  EnregistrerCapture(image, QStringLiteral("liste_creation"));
  bool texte = false;
  // One pixel of the exact text colour is enough, since smoothing may blend the edges of the
  // letters and the font may vary.
  for (int x = 0; x < 80; ++x)
    for (int y = 2; y < 18; ++y) texte = texte || Pixel(image, x, y) == 0xFF0000u;
  EXPECT_TRUE(texte);
  // The long text does not fit: the short one is drawn, so the far right stays background.
  for (int x = 200; x < 280; ++x) ASSERT_NE(Pixel(image, x, 9), 0xFF0000u) << x;
}

namespace {

// An owner of many rows that notes the row protocol.
struct TProprietaire {
  // One entry per call, in order: S for save, R for restore, P with column:row for the access to
  // the first row, A for one advance.
  std::vector<QString> Journal;
  int Avancer = 0;
  int Courant = -1;
  // The callbacks keep a pointer to this object, so it must stay in place for as long as the list
  // may paint.
  void Brancher(TQelCustomAbstractList& l) {
    l.SurSauverPointeurs = [this](TQelCustomAbstractList*) { Journal.push_back(QStringLiteral("S")); };
    l.SurRestaurerPointeurs = [this](TQelCustomAbstractList*) { Journal.push_back(QStringLiteral("R")); };
    l.SurAccederAuPremier = [this](TQelCustomAbstractList*, const TListCoord& c) {
      Journal.push_back(QStringLiteral("P%1:%2").arg(c.X).arg(c.Y));
      Courant = c.Y;
      return true;
    };
    l.SurAvancer = [this](TQelCustomAbstractList*, const TListCoord& c) {
      ++Avancer;
      Journal.push_back(QStringLiteral("A"));
      // Moves one record on and tells the list whether that is the row it asked for: from row 1, a
      // request for row 2 gives true.
      return ++Courant == c.Y;
    };
  }
};

}  // namespace

TEST(QelAbstractList, ProtocoleDesLignes) {
  for (const int fixes : {1, 0}) {
    TListeEssai e;
    TQelCustomAbstractList& l = e.Liste;
    l.resize(320, 200);
    l.SetFixedCols(fixes);
    // 10000 data rows plus the title row give the 10001 rows checked next.
    l.ActualiserNombreLignes(10000, 0, 0);
    ASSERT_EQ(l.RowCount(), 10001);
    TProprietaire p;
    p.Brancher(l);
    (void)l.grab();
    // One sequence per band that holds data rows: fixed columns, then data.
    std::vector<int> debuts;
    for (size_t i = 0; i < p.Journal.size(); ++i)
      if (p.Journal[i] == QLatin1String("S")) debuts.push_back(static_cast<int>(i));
    // Two sequences are expected even without fixed columns. The second one starts at column 1 or
    // 0, that is, at the value of fixes, and the first must have been closed by its R before it
    // opens.
    ASSERT_EQ(debuts.size(), 2u) << fixes;
    EXPECT_EQ(p.Journal[1], QStringLiteral("P0:1"));
    EXPECT_EQ(p.Journal[static_cast<size_t>(debuts[1]) + 1], QStringLiteral("P%1:1").arg(fixes));
    EXPECT_EQ(p.Journal[static_cast<size_t>(debuts[1]) - 1], QStringLiteral("R"));
    EXPECT_EQ(p.Journal.back(), QStringLiteral("R"));
    // A row takes 20 pixels, so 200 pixels show 10 rows, plus one for a partly visible row: 11.
    // Two bands then allow at most 22 advances, which shows that painting cost follows the visible
    // rows and not the 10000 records.
    const int visibles = 200 / 20 + 1;
    EXPECT_LE(p.Avancer, 2 * visibles);
    EXPECT_GT(p.Avancer, 0);
  }
  // Without title rows, row 0 is the first data row and selection number 1.
  TListeEssai e;
  TQelCustomAbstractList& l = e.Liste;
  l.SetFixedRows(0);
  l.AjouterLigneSelection(1);
  TProprietaire p;
  p.Brancher(l);
  std::vector<TListQelDrawState> etats;
  l.OnDrawCell = [&](TQelCustomAbstractList*, int c, int r, QRect&, TListQelDrawState s) {
    if (c == 1 && r == 0) etats.push_back(s);
  };
  (void)l.grab();
  EXPECT_EQ(p.Journal[1], QStringLiteral("P0:0"));
  // The cell is drawn exactly once per paint, and its state holds the selected flag alone, without
  // any fixed flag.
  ASSERT_EQ(etats.size(), 1u);
  EXPECT_EQ(etats[0], gdSelected);
}

TEST(QelAbstractList, ErreurDuProprietairePendantLeDessin) {
  TListeEssai e;
  TQelCustomAbstractList& l = e.Liste;
  int sauver = 0, restaurer = 0;
  l.SurSauverPointeurs = [&](TQelCustomAbstractList*) { ++sauver; };
  l.SurRestaurerPointeurs = [&](TQelCustomAbstractList*) { ++restaurer; };
  l.SurAvancer = [](TQelCustomAbstractList*, const TListCoord&) -> bool { throw std::runtime_error("enregistrement"); };
  l.OnDrawCell = [](TQelCustomAbstractList*, int, int r, QRect&, TListQelDrawState) {
    if (r == 2) throw Exception(QStringLiteral("dessin"));
  };
  // Painting must absorb whatever the owner throws, since Qt does not support exceptions crossing
  // its event handling. The equal counts check that every saved record position is restored even
  // when a band is interrupted, so the owner's cursor is not left displaced.
  EXPECT_NO_THROW((void)l.grab());
  EXPECT_GT(sauver, 0);
  EXPECT_EQ(sauver, restaurer);
}

TEST(QelAbstractList, SelectionEtCellules) {
  TListeEssai e;
  TQelCustomAbstractList& l = e.Liste;
  l.SetRowCount(40);
  EXPECT_FALSE(l.EstSelectionnee(3));
  EXPECT_TRUE(l.AjouterLigneSelection(30));
  EXPECT_TRUE(l.AjouterLigneSelection(3));
  // A number already selected is refused with false and not stored twice.
  EXPECT_FALSE(l.AjouterLigneSelection(3));
  EXPECT_EQ(l.NombreSelectionnees(), 2);
  // The selection is read in ascending order, whatever the order of insertion: 30 was added before
  // 3. Positions count from 1, and one outside the selection, such as 0 or 3 here, gives 0.
  EXPECT_EQ(l.LigneSelectionnee(1), 3);
  EXPECT_EQ(l.LigneSelectionnee(2), 30);
  EXPECT_EQ(l.LigneSelectionnee(0), 0);
  EXPECT_EQ(l.LigneSelectionnee(3), 0);
  // Row 3 (number 3) is visible: nothing moves.
  l.RendreSelectionVisible();
  EXPECT_EQ(l.LigneHaut(), 1);
  l.ViderSelection();
  l.AjouterLigneSelection(30);
  l.RendreSelectionVisible();
  const TInfosDessinListe I = l.CalculerInfosDessin();
  EXPECT_GE(30, l.LigneHaut());
  EXPECT_LE(30, I.Vert.DerniereComplete);
  l.RendreCelluleVisible({1, 2});
  // The view was further down, so the row is brought to the top and no higher.
  EXPECT_EQ(l.LigneHaut(), 2);
  l.RendreCelluleVisible({0, 0});  // raised to the first scrolling cell
  EXPECT_EQ(l.HautGauche(), (TListCoord{1, 1}));
  // The current cell and the anchor.
  bool refuser = false;
  // The last argument is a reference through which the handler can refuse the move; the refused
  // move further down leaves the current cell at (2, 3).
  l.OnSelectCell = [&](TQelCustomAbstractList*, int, int, bool& ok) { ok = !refuser; };
  l.DeplacerCourant(2, 3, false);
  EXPECT_EQ(l.Courant(), (TListCoord{2, 3}));
  EXPECT_EQ(l.Ancre(), (TListCoord{1, 1}));  // range select keeps the anchor
  // Moves the anchor alone: the current cell stays where it was.
  l.DeplacerAncre({3, 4});
  EXPECT_EQ(l.Ancre(), (TListCoord{3, 4}));
  EXPECT_EQ(l.Courant(), (TListCoord{2, 3}));
  refuser = true;
  l.DeplacerCourant(1, 1, true);
  EXPECT_EQ(l.Courant(), (TListCoord{2, 3}));
  // The screens' refresh: K makes data row K the top row.
  l.ActualiserNombreLignes(100, 0, 10);
  EXPECT_EQ(l.RowCount(), 101);
  EXPECT_EQ(l.LigneHaut(), 10);
}

TEST(QelAbstractList, Conteneur) {
  QWidget fenetre;
  // Declared after its parent so that it is destroyed first and detaches itself; otherwise the
  // parent would try to delete an object on the stack. The lists allocated below belong to it and
  // need no delete.
  QWidget cadre(&fenetre);
  auto* l = new TQelDrawAbstractList(&cadre);
  // With no hook installed, the owner is the top window, not the direct parent.
  EXPECT_EQ(ProprietaireListe(l), &fenetre);
  EXPECT_EQ(ProprietaireListe(&cadre), nullptr);
  TQelCustomAbstractList::EstConteneurListe = [&](const QWidget* w) { return w == &cadre; };
  auto* l2 = new TQelDrawAbstractList(&cadre);
  // Cleared before the second list is queried: the answer is still the frame, so the owner is
  // settled when the list is constructed. The hook is static and refers to a local widget, so it
  // must not outlive this test.
  TQelCustomAbstractList::EstConteneurListe = nullptr;
  EXPECT_EQ(ProprietaireListe(l2), &cadre);
  TQelDrawAbstractList seule;
  EXPECT_EQ(ProprietaireListe(&seule), nullptr);
}

TEST(QelAbstractList, ColonnesFixesADroiteDessinees) {
  TQelDrawAbstractList l;  // bsSingle: a 2-pixel border
  l.SetFixedColor(0x00FF00);
  l.SetColor(0xFFFFFF);
  l.SetCtl3D(false);
  l.SetColCount(10);
  l.SetRightFixedCols(1);
  const TInfosDessinListe I = l.CalculerInfosDessin();
  // The right band holds one column of 64 pixels and its line, 65 in all. Scrolling columns stop
  // where it begins.
  const int limite = I.Horz.TailleClient - 65;
  EXPECT_EQ(I.Horz.LimiteDefilement, limite);
  for (const bool fin : {false, true}) {
    if (fin) l.ModifierAscenseur(false, TCodeAscenseur::Fin, 0);
    const QImage image = l.grab().toImage();
    EnregistrerCapture(image, fin ? QStringLiteral("liste_fixes_droite_fin") : QStringLiteral("liste_fixes_droite"));
    // Image positions include the 2-pixel border, whereas MouseToCell takes client coordinates
    // without it.
    EXPECT_EQ(Pixel(image, 2 + limite + 30, 2 + 30), 0x00FF00u) << fin;
    // White in both passes, for two reasons: at the start the point is in a cell, and at the end
    // it is in the gap, where the colour outside the cells follows the list's colour.
    EXPECT_EQ(Pixel(image, 2 + limite - 10, 2 + 30), 0xFFFFFFu) << fin;
    EXPECT_EQ(l.MouseToCell(limite + 30, 30), (TListCoord{9, 1}));
  }
  // Scrolled to the end, the last scrolling column is fully visible and the gap before the
  // right fixed band holds no cell.
  EXPECT_EQ(l.MouseToCell(limite - 10, 30), (TListCoord{-1, -1}));
  EXPECT_EQ(l.MouseToCell(limite - 50, 30), (TListCoord{8, 1}));
  // Automatic scrolling moves the anchor within the scrolling cells.
  l.ModifierAscenseur(false, TCodeAscenseur::Debut, 0);
  // With true, the anchor follows the current cell. Column 8 is the last one that scrolls (9 is
  // fixed) and row 4 is the last row, so going right and down cannot move the anchor, while going
  // left and up brings it to (7, 3).
  l.DeplacerCourant(8, 4, true);
  l.DefilementAutomatique(ddDroite | ddBas);
  EXPECT_EQ(l.Ancre(), (TListCoord{8, 4}));
  l.DefilementAutomatique(ddGauche | ddHaut);
  EXPECT_EQ(l.Ancre(), (TListCoord{7, 3}));
  EXPECT_EQ(l.Courant(), (TListCoord{8, 4}));
}

TEST(QelAbstractList, ImagesDeCreation) {
  TQelDrawAbstractList l;
  // The indicators come from the program's pictures, their $C0C0C0 background transparent.
  const QPixmap& gauche = l.ImageCreationGauche();
  EXPECT_EQ(gauche.size(), QSize(11, 11));
  // Converted to a format with an alpha channel, so that transparency can be read from each pixel.
  const QImage image = gauche.toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(image.pixel(3, 5)), 255);
  EXPECT_EQ(l.ImageCreationDroite().size(), QSize(11, 11));
  EXPECT_EQ(l.ImageCreationPlus().size(), QSize(11, 11));
  l.SetCreateBitmap(TCreateBitmap::cbPlus);
  // The comparison is by address: the list hands out its own picture, which the caller must not
  // delete, and null stands for no picture.
  EXPECT_EQ(l.ImageGaucheCreation(), &l.ImageCreationPlus());
  l.SetCreateBitmap(TCreateBitmap::cbNone);
  EXPECT_EQ(l.ImageGaucheCreation(), nullptr);
}

namespace {

// The rectangle around the pixels where two pictures differ (null when they are the same).
QRect Difference(const QImage& a, const QImage& b) {
  // Uniting with a null rectangle gives the other one, so the first difference starts the box.
  // Differences at (3, 4) and (10, 6) give a box of 8 by 3. The loops follow the size of a, so b
  // must be at least as large.
  QRect difference;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) difference |= QRect(x, y, 1, 1);
  return difference;
}

}  // namespace

TEST(QelAbstractList, DefilementDeLaFenetreCommeUnDessinComplet) {
  // Scrolling moves the window's contents and repaints only what it uncovers: what the screen
  // then shows must be what a full paint gives (a clipped repaint once left holes in the lines).
  for (const int epaisseur : {1, 2}) {
    TQelDrawAbstractList l;
    l.SetFixedColor(0x00FF00);
    l.SetColor(0xFFFFFF);
    l.SetColCount(12);
    l.SetRowCount(60);
    l.SetListLineWidth(epaisseur);
    l.resize(400, 300);
    // Each cell draws its own colour, so that a cell in the wrong place shows.
    l.OnDrawCell = [](TQelCustomAbstractList* s, int c, int r, QRect& rect, TListQelDrawState) {
      // The factors give distinct colours: 12 columns times 40 and 60 rows times 9 never repeat
      // modulo 256. The 4-pixel margin leaves the background and the lines visible, so they are
      // compared too.
      s->Canvas()->fillRect(rect.adjusted(4, 4, -4, -4), QColor((c * 40) % 256, (r * 9) % 256, 128));
    };
    l.show();
    // The screen holds nothing to read until the window system has exposed the window.
    ASSERT_TRUE(TournerJusqua([&] { return l.windowHandle() && l.windowHandle()->isExposed(); }));
    const auto ecranMontre = [&] {
      // Lets the pending repaints run before the screen is read; otherwise the picture could
      // predate the scrolling.
      QCoreApplication::processEvents();
      return l.screen()->grabWindow(l.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto complet = [&] { return l.grab().toImage().convertToFormat(QImage::Format_RGB32); };
    EXPECT_TRUE(Difference(ecranMontre(), complet()).isNull());
    struct TPas {
      int Col, Row;
    };
    // The steps cover a move by rows only, by columns only, both at once, and backwards. From row
    // 3 to row 40, the jump exceeds the 15 rows at most that 300 pixels show, so nothing already
    // drawn can be reused.
    for (const TPas p : {TPas{1, 2}, TPas{1, 5}, TPas{3, 5}, TPas{4, 7}, TPas{2, 3}, TPas{2, 40}, TPas{1, 1}}) {
      l.DeplacerHautGauche(p.Col, p.Row);
      const QImage montre = ecranMontre();
      const QRect d = Difference(montre, complet());
      EXPECT_TRUE(d.isNull()) << epaisseur << " " << p.Col << "," << p.Row << ": " << d.x() << "," << d.y() << " "
                              << d.width() << "x" << d.height();
      if (!d.isNull()) EnregistrerCapture(montre, QStringLiteral("defilement_montre"));
    }
  }
}

TEST(QelAbstractList, OptionsEtDecalages) {
  TQelDrawAbstractList l;
  l.SetQelOptions(OptionQel(AvecMultiSelec) | OptionQel(SansSelection));
  // When both are given, SansSelection wins and the multiple selection is dropped.
  EXPECT_EQ(l.QelOptions(), OptionQel(SansSelection));
  l.SetFixedRows(0);
  // The creation row needs a fixed row, so turning it on raises FixedRows from 0 to 1.
  l.SetQelOptions(OptionQel(AvecCreation));
  EXPECT_EQ(l.FixedRows(), 1);
  EXPECT_TRUE(l.EstModifiable());
  l.SetQelOptions(0);
  EXPECT_FALSE(l.EstModifiable());
  // Rows inserted and removed in the count and the heights.
  l.SetRowHeights(1, 30);
  // Inserts two default rows before row 1: heights 19, 30, 19... become 19, 19, 19, 30, 19...
  // Explicit heights follow their rows, and removing the same two rows puts 30 back at row 1.
  l.DecalerLignesOuColonnes(1, 2, true);
  EXPECT_EQ(l.RowCount(), 7);
  EXPECT_EQ(l.RowHeights(1), 19);
  EXPECT_EQ(l.RowHeights(3), 30);
  l.DecalerLignesOuColonnes(1, -2, true);
  EXPECT_EQ(l.RowCount(), 5);
  EXPECT_EQ(l.RowHeights(1), 30);
  EXPECT_EQ(MessageDe([&] { l.DecalerLignesOuColonnes(0, -6, true); }),
            QStringLiteral("Trop de lignes ou colonnes supprimées"));
  // Moving a column carries its width.
  int de = -1, vers = -1;
  l.OnColumnMoved = [&](TQelCustomAbstractList*, int a, int b) {
    de = a;
    vers = b;
  };
  l.SetColWidths(1, 40);
  // Widths 64, 40, 64, 64, 64 become 64, 64, 64, 40, 64, and the handler receives the old and the
  // new index.
  l.DeplacerColonne(1, 3);
  EXPECT_EQ(l.ColWidths(3), 40);
  EXPECT_EQ(l.ColWidths(1), 64);
  EXPECT_EQ(de, 1);
  EXPECT_EQ(vers, 3);
}

TEST(QelAbstractList, ActionsDesBarres) {
  TListeEssai e;
  TQelCustomAbstractList& l = e.Liste;
  l.SetRowCount(100);
  QScrollBar* v = l.AscenseurVertical();
  const int max = l.CalculerHautGaucheMax({4, 99}).Y;
  v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(l.LigneHaut(), 2);
  // The bar shows the list's position (1 of max - 1 steps), not its own single step.
  const int attendu = static_cast<int>((1LL * 32767 + (max - 1) / 2) / (max - 1));
  EXPECT_EQ(v->value(), attendu);
  v->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(l.LigneHaut(), max);
  EXPECT_EQ(v->value(), 32767);
  v->triggerAction(QAbstractSlider::SliderPageStepSub);
  EXPECT_LT(l.LigneHaut(), max);
  EXPECT_GT(l.LigneHaut(), max - 10);
  // Thumb tracking only with goThumbTracking.
  l.SetOptions(l.Options() & ~OptionListe(goThumbTracking));
  // Position 0 would lead to the first row, so a top row still above 1 shows that tracking was
  // ignored. The final Position code keeps working without the option.
  l.ModifierAscenseur(true, TCodeAscenseur::Suivi, 0);
  EXPECT_GT(l.LigneHaut(), 1);
  l.ModifierAscenseur(true, TCodeAscenseur::Position, 0);
  EXPECT_EQ(l.LigneHaut(), 1);
  // Ignored while the in-place input runs.
  l.SaisieEnCours = true;
  l.ModifierAscenseur(true, TCodeAscenseur::Fin, 0);
  EXPECT_EQ(l.LigneHaut(), 1);
  // Here the wheel answers false, unlike the list with nothing to scroll, where it answers true.
  EXPECT_FALSE(l.Molette(true));
}
