// The skinned list, its strips, title-bar buttons, levels, counters and sort cursors, as real
// widgets on the offscreen platform.
#include "ui/listes/KrSkinListe.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <tuple>
#include <vector>

#include "support/HorlogeManuelle.h"
#include "support/ui/Captures.h"
#include "support/ui/Contraste.h"
#include "ui/listes/AscenseursListe.h"
#include "ui/listes/CurseurTri.h"
#include "ui/listes/Fantome.h"
#include "ui/menus/KrSkinMenu.h"
#include "ui/saisie/I_Saisies.h"
#include "ui/skin/SkinDefaut.h"

namespace {

// TColor keeps red in the low byte, so 0x0000FF is pure red. PixelBasDroit compares against it to
// tell whether the parent shows through a rounded corner.
constexpr TColor KCouleurParent = 0x0000FF;

// A skinned list of 400 x 300 in a red parent.
struct TListeSkinEssai {
  // Parent owns the list through Qt's parent-child tree, so the fixture has no destructor and
  // Liste is valid for as long as the fixture lives.
  QWidget Parent;
  TKrSkinListe* Liste;
  // The list's geometry is fixed at 400 x 300 and the expected sizes below are derived from it.
  // Parent is shown at the end because isVisible() is false for a child of a hidden window, and
  // several tests read it.
  TListeSkinEssai() {
    Parent.resize(600, 500);
    QPalette p = Parent.palette();
    p.setColor(QPalette::Window, VersQColor(KCouleurParent));
    Parent.setPalette(p);
    Parent.setAutoFillBackground(true);
    Liste = new TKrSkinListe(&Parent);
    Liste->setGeometry(20, 20, 400, 300);
    Parent.show();
  }
  // Names the columns C1, C2 and so on, in the order of the widths. Column numbers in
  // SetLargeurColonne and Colonne start at 1, while cell coordinates such as those of CellRect
  // start at 0: C2 is column 2 for the former and column 1 for the latter.
  void Colonnes(std::initializer_list<int> ALargeurs) {
    int i = 0;
    for (int w : ALargeurs) Liste->AjouterColonne(QStringLiteral("C%1").arg(++i), w, QString());
  }
  // Colour of the list's last pixel, read from a picture of the parent so that whatever lies under
  // a cut corner is included. QRect's right and bottom are inclusive: for a list at (20, 20) of
  // 400 x 300, the pixel is (419, 319).
  [[nodiscard]] TColor PixelBasDroit() {
    // The panel applies a changed outline at its next paint: the first grab paints it.
    (void)Parent.grab();
    const QImage image = Parent.grab().toImage();
    const QRect g = Liste->geometry();
    return DepuisQColor(image.pixel(g.right(), g.bottom()));
  }
  // Sends one mouse event straight to AWidget, with APoint in that widget's coordinates. There is
  // no search for the widget under the point, so a release outside AWidget still reaches it, as it
  // would during a mouse grab.
  void Souris(QWidget* AWidget, QEvent::Type AType, QPoint APoint, Qt::MouseButton ABouton = Qt::LeftButton) {
    // Qt's convention: button() is what caused the event and buttons() is what is held after it. A
    // move therefore has no cause but keeps ABouton held, so each simulated move looks like a
    // drag, and a release leaves nothing held.
    QMouseEvent e(AType, QPointF(APoint), QPointF(AWidget->mapToGlobal(APoint)),
                  AType == QEvent::MouseMove ? Qt::NoButton : ABouton,
                  AType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(ABouton), Qt::NoModifier);
    QApplication::sendEvent(AWidget, &e);
  }
};

}  // namespace

// Follows the inner list's rectangle as the strips come and go. The skinned list keeps a 1 px
// border on each side and each scroll strip takes 16 px: 400 - 2 - 16 = 382 wide and 300 - 2 - 16
// = 282 high.
TEST(KrSkinListe, DispositionSelonLesBandes) {
  TListeSkinEssai l;
  EXPECT_EQ(l.Liste->Liste()->geometry(), QRect(1, 1, 382, 282));
  // The scroll bars belong to the skinned list. The inner list reports ssNone whatever the outer
  // setting, otherwise two sets of bars would share the same area.
  EXPECT_EQ(l.Liste->ScrollBars(), TScrollStyle::ssBoth);
  EXPECT_TRUE(l.Liste->Liste()->ModeSkin());
  EXPECT_EQ(l.Liste->Liste()->ScrollBars(), TScrollStyle::ssNone);
  // Both strips: the bottom-right corner is rounded and shows the parent.
  EXPECT_EQ(l.PixelBasDroit(), KCouleurParent);
  // The sort strip is 13 px high and is taken from the top: the inner list starts at 1 + 13 = 14
  // and keeps 282 - 13 = 269. The strip spans the full inside width, 398, so it also runs above
  // the vertical strip.
  l.Liste->SetNombreTris(1);
  EXPECT_EQ(l.Liste->Liste()->geometry(), QRect(1, 14, 382, 269));
  EXPECT_EQ(l.Liste->BandeTri()->geometry(), QRect(1, 1, 398, 13));
  l.Liste->SetNombreTris(0);
  // ssVertical: the horizontal strip stays while a counter shows.
  l.Liste->SetScrollBars(TScrollStyle::ssVertical);
  EXPECT_EQ(l.Liste->ScrollBars(), TScrollStyle::ssVertical);
  // Still 282 although the horizontal bar is off, because the counters sit in that strip. Only
  // when both are hidden does the list get the 16 px back: 282 + 16 = 298.
  EXPECT_EQ(l.Liste->Liste()->height(), 282);
  l.Liste->LibelleExtraction().SetVisible(false);
  l.Liste->LibelleSelection().SetVisible(false);
  EXPECT_EQ(l.Liste->Liste()->geometry(), QRect(1, 1, 382, 298));
  // With a single strip left the corner is square, so the pixel belongs to the list and no longer
  // to the parent.
  EXPECT_NE(l.PixelBasDroit(), KCouleurParent);
  l.Liste->SetScrollBars(TScrollStyle::ssNone);
  EXPECT_EQ(l.Liste->Liste()->geometry(), QRect(1, 1, 398, 298));
}

// The total width counts the columns, the line between them, the borders and the vertical strip:
// 100 + 1 + 50 + 2 + 16 = 169. Filling the 382 px of the inner list leaves column 2 with 382 - 100
// - 1 = 281, after which the total equals the widget's own 400.
TEST(KrSkinListe, LargeurTotaleEtColonnePourRemplir) {
  TListeSkinEssai l;
  l.Colonnes({100, 50});
  ASSERT_EQ(l.Liste->Liste()->ColCount(), 2);
  EXPECT_EQ(l.Liste->LargeurTotale(), 169);
  EXPECT_EQ(l.Liste->LargeurColonnePourRemplir(2), 281);
  l.Liste->SetLargeurColonne(2, l.Liste->LargeurColonnePourRemplir(2));
  EXPECT_EQ(l.Liste->LargeurTotale(), 400);
}

// Levels are numbered from 1, and 0 stands for the sans-cumul state, which can be reached only
// while its button exists.
TEST(KrSkinListe, NiveauxEtBoutonSansCumul) {
  TListeSkinEssai l;
  int clics = 0;
  l.Liste->OnBoutonNiveauClick = [&](TKrSkinListe*) { ++clics; };
  l.Liste->SetNombreNiveaux(3);
  EXPECT_EQ(l.Liste->NiveauCourant(), 1);
  TKrAscenseurVListe* v = l.Liste->AscenseurV();
  std::vector<TKrFlatBoutonImage*> boutons = {v->BoutonNiveau(0), v->BoutonNiveau(1), v->BoutonNiveau(2)};
  // Sorted by height on the strip, so the test checks that the captions read 1, 2, 3 from top to
  // bottom without relying on how BoutonNiveau numbers its buttons.
  std::sort(boutons.begin(), boutons.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(boutons[static_cast<size_t>(i)]->Caption(), QString::number(i + 1));
    EXPECT_EQ(boutons[static_cast<size_t>(i)]->size(), QSize(15, 15));
    QTest::mouseClick(boutons[static_cast<size_t>(i)], Qt::LeftButton);
    EXPECT_EQ(l.Liste->NiveauCourant(), i + 1);
  }
  // Level 1 was already current when its button was clicked, so three calls show that the handler
  // runs for each click and not only when the level changes.
  EXPECT_EQ(clics, 3);
  l.Liste->SetNiveauCourant(0);
  EXPECT_EQ(l.Liste->NiveauCourant(), 3);  // refused without the sans-cumul button
  l.Liste->SetAvecBoutonSansCumul(true);
  ASSERT_NE(v->BoutonSansCumul(), nullptr);
  EXPECT_LT(v->BoutonSansCumul()->y(), boutons[0]->y());
  QTest::mouseClick(v->BoutonSansCumul(), Qt::LeftButton);
  EXPECT_EQ(l.Liste->NiveauCourant(), 0);
  // A number of levels that is out of range is refused, not clamped: the previous 3 stays.
  l.Liste->SetNombreNiveaux(6);
  EXPECT_EQ(l.Liste->NombreNiveaux(), 3);
  // Going back to no levels also removes the sans-cumul button and resets its property, so the two
  // cannot disagree.
  l.Liste->SetNombreNiveaux(0);
  EXPECT_EQ(v->BoutonSansCumul(), nullptr);
  EXPECT_FALSE(l.Liste->AvecBoutonSansCumul());
  l.Liste->SetAvecBoutonSansCumul(true);  // without levels: ignored
  EXPECT_FALSE(l.Liste->AvecBoutonSansCumul());
}

// The strip's buttons are stacked from the top, one every 19 px: 15 px of button and a gap of 4,
// hence y = 1 then y = 20. Each click must reach its own handler, in the order of the clicks.
TEST(KrSkinListe, BoutonsDeLaBandeVerticale) {
  TListeSkinEssai l;
  std::vector<QString> clics;
  l.Liste->OnBoutonCleClick = [&](TKrSkinListe*) { clics.push_back(QStringLiteral("cle")); };
  l.Liste->OnBoutonCrayonClick = [&](TKrSkinListe*) { clics.push_back(QStringLiteral("crayon")); };
  l.Liste->OnBoutonPoubelleClick = [&](TKrSkinListe*) { clics.push_back(QStringLiteral("poubelle")); };
  l.Liste->SetAvecBoutonCle(true);
  l.Liste->SetAvecBoutonCrayon(true);
  l.Liste->SetAvecBoutonPoubelle(true);
  l.Liste->SetAvecBoutonDeploiement(true);
  TKrAscenseurVListe* v = l.Liste->AscenseurV();
  const auto* cle = v->Bouton(TKrAscenseurVListe::bCle);
  const auto* crayon = v->Bouton(TKrAscenseurVListe::bCrayon);
  ASSERT_TRUE(cle && crayon);
  EXPECT_EQ(cle->geometry(), QRect(1, 1, 15, 15));
  EXPECT_EQ(crayon->geometry(), QRect(1, 20, 15, 15));
  for (auto b : {TKrAscenseurVListe::bCle, TKrAscenseurVListe::bCrayon, TKrAscenseurVListe::bPoubelle})
    QTest::mouseClick(v->Bouton(b), Qt::LeftButton);
  EXPECT_EQ(clics, (std::vector<QString>{QStringLiteral("cle"), QStringLiteral("crayon"), QStringLiteral("poubelle")}));
  EXPECT_FALSE(v->Bouton(TKrAscenseurVListe::bCrayon)->GetEnfonce());  // the pencil is released
  EXPECT_FALSE(l.Liste->EstDeployee());
  // The deployment button has no handler here: the list itself changes its state on the click, and
  // EstDeployee reports it.
  QTest::mouseClick(v->Bouton(TKrAscenseurVListe::bDeploiement), Qt::LeftButton);
  EXPECT_TRUE(l.Liste->EstDeployee());
  // Removing a button destroys its slot too: Bouton returns null for it and the ones below move
  // up, the pencil from y = 20 to y = 1. The local pointer cle must not be used after this line.
  l.Liste->SetAvecBoutonCle(false);
  EXPECT_EQ(v->Bouton(TKrAscenseurVListe::bCle), nullptr);
  EXPECT_EQ(v->Bouton(TKrAscenseurVListe::bCrayon)->geometry().topLeft(), QPoint(1, 1));
  // Without buttons and without its scroll bar the strip goes.
  l.Liste->SetAvecBoutonCrayon(false);
  l.Liste->SetAvecBoutonPoubelle(false);
  l.Liste->SetAvecBoutonDeploiement(false);
  l.Liste->SetScrollBars(TScrollStyle::ssHorizontal);
  // isVisibleTo asks whether the strip itself was hidden relative to the list, whatever the state
  // of the window. The inner list then takes the whole inside width, 400 - 2 = 398.
  EXPECT_FALSE(l.Liste->AscenseurV()->isVisibleTo(l.Liste));
  EXPECT_EQ(l.Liste->Liste()->width(), 398);
}

// Checks the scroll bar's arithmetic in pixels. Positions start at 1 and count only the scrolling
// columns, each with its 1 px line.
TEST(KrSkinListe, EtendueEtPositionDesAscenseurs) {
  TListeSkinEssai l;
  // 318 is chosen so that the inner list is a round 300 wide: 318 - 2 of borders - 16 of strip.
  l.Liste->resize(318, 300);
  l.Colonnes({64, 100, 100, 100, 100, 100});
  TQelStringList* liste = l.Liste->Liste();
  l.Liste->SetFixedCols(1);
  ASSERT_EQ(liste->width(), 300);
  ASSERT_EQ(liste->FixedCols(), 1);
  TKrAscenseurListe* h = l.Liste->AscenseurH();
  // Five scrolling columns of 100 px and the four lines between them make 504. The page is what
  // the fixed column leaves: 300 - 64 - 1 = 235.
  EXPECT_EQ(h->Maximum(), 504);
  EXPECT_EQ(h->Page(), 235);
  EXPECT_EQ(h->Ascenseur()->minimum(), 1);
  liste->DeplacerHautGauche(3, liste->LigneHaut());
  // Columns 1 and 2 are scrolled out, each 100 px plus its line: 1 + 2 x 101 = 203.
  EXPECT_EQ(h->Position(), 203);
  EXPECT_EQ(h->Ascenseur()->value(), 203);
  // Codes passed to Defiler in this test: 0 goes back a line, 1 forward a line and 2 back a page;
  // 3 is the other forward code.
  h->Defiler(1);
  EXPECT_EQ(liste->ColonneGauche(), 4);  // the last top-left column: 100 + 1 + 100 fit in 235
  EXPECT_EQ(h->Position(), 270);         // 1 + 3 x 101, held at the bar's last position 504 - 235 + 1
  // At the end, a line forward does nothing.
  const int fin = liste->ColonneGauche();
  // Precondition for what follows: 270 + 235 - 1 = 504, so the thumb touches the end of the bar.
  ASSERT_GE(h->Position() + h->Page() - 1, h->Maximum());
  int deplacements = 0;
  // Counting the notifications also catches a move that would be made and then undone, which
  // comparing the left column alone would miss.
  liste->OnPreTopLeftChanged = [&](TQelCustomAbstractList*, const TListCoord&, const TListCoord&) { ++deplacements; };
  h->Defiler(1);
  h->Defiler(3);
  EXPECT_EQ(deplacements, 0);
  EXPECT_EQ(liste->ColonneGauche(), fin);
  // Every backward code acts at the end: a page back, then a line back.
  liste->OnPreTopLeftChanged = nullptr;
  h->Defiler(2);
  EXPECT_LT(liste->ColonneGauche(), fin);
  EXPECT_LT(h->Position(), 270);
  // Returns to the end so that the line back is measured from a known column and not from where
  // the page back stopped.
  liste->DeplacerHautGauche(fin, liste->LigneHaut());
  h->Defiler(0);
  EXPECT_EQ(liste->ColonneGauche(), fin - 1);
  // Dragging the thumb to the start brings the first scrolling column back.
  h->SuivrePouce(1);
  EXPECT_EQ(liste->ColonneGauche(), 1);
}

// The two sort cursors can be told apart: each shows its rank, 1 for the first sort and 2 for
// the second, drawn over the picture they share.
TEST(KrSkinListe, LesCurseursDeTriPortentLeurRang) {
  // Both cursors are grabbed and compared pixel by pixel, so the test needs no knowledge of how a
  // rank is drawn.
  TListeSkinEssai l;
  l.Colonnes({60, 60, 60, 60});
  l.Liste->SetNombreTris(2);
  l.Liste->SetColonneTri(1, QStringLiteral("C2"));
  l.Liste->SetColonneTri(2, QStringLiteral("C3"));
  TCurseurTri* c1 = l.Liste->CurseurTri(1);
  TCurseurTri* c2 = l.Liste->CurseurTri(2);
  ASSERT_NE(c1, nullptr);
  ASSERT_NE(c2, nullptr);
  // Fatal on purpose: the loop below walks both images with the size of the first.
  ASSERT_EQ(c1->size(), c2->size());
  // RGB32 has no transparency, so only colours are compared and a differing alpha value cannot
  // count as a visible difference.
  const QImage i1 = c1->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage i2 = c2->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EnregistrerCapture(i1, QStringLiteral("curseur_tri_1"));
  EnregistrerCapture(i2, QStringLiteral("curseur_tri_2"));
  // Enough differing pixels to make two digits, not a stray pixel.
  int differents = 0;
  for (int y = 0; y < i1.height(); ++y)
    for (int x = 0; x < i1.width(); ++x) differents += i1.pixel(x, y) != i2.pixel(x, y);
  EXPECT_GE(differents, 6) << "the two cursors look the same";
}

// Plays the gestures of a sort cursor: drag to another column, plain click, double click. Each
// call is recorded with 't' for a sort or 'i' for an inversion, and with the set of sorts
// concerned.
TEST(KrSkinListe, CurseursDeTri) {
  TListeSkinEssai l;
  l.Colonnes({60, 60, 60, 60});
  l.Liste->SetNombreTris(2);
  std::vector<std::pair<char, TypeTrisChanges>> tris;
  l.Liste->SurTrierColonnes = [&](TKrSkinListe*, TypeTrisChanges t) { tris.emplace_back('t', t); };
  l.Liste->SurInverserTri = [&](TKrSkinListe*, TypeTrisChanges t) { tris.emplace_back('i', t); };
  l.Liste->SetColonneTri(1, QStringLiteral("C2"));
  l.Liste->SetColonneTri(2, QStringLiteral("C3"));
  // Forgets whatever placing the cursors reported, so that the count below is that of the drag
  // alone.
  tris.clear();
  TCurseurTri* c2 = l.Liste->CurseurTri(2);
  ASSERT_NE(c2, nullptr);
  // Cursor 2 dragged onto cursor 1's column: swapped, one sort of both.
  const QPoint prise(c2->Image().width() / 2, c2->height() / 2);
  // Middle of C2, as its column is 60 px wide. This is a position in the strip, the cursor's
  // parent, and not in the cursor.
  const int cibleC2 = l.Liste->PositionTriDeColonne(QStringLiteral("C2")) + 30;
  l.Souris(c2, QEvent::MouseButtonPress, prise);
  // Mouse points are relative to the cursor, so the move is the gap between the target and the
  // centre of its picture, added to the grip point.
  l.Souris(c2, QEvent::MouseMove, prise + QPoint(cibleC2 - c2->x() - c2->Image().width() / 2, 0));
  // The cursor has followed the move, so its own coordinates have shifted: the release point is
  // computed again from the strip's coordinates. Reusing the point of the move would drop it
  // further along.
  l.Souris(c2, QEvent::MouseButtonRelease, c2->mapFromParent(QPoint(cibleC2, c2->y() + 2)));
  EXPECT_EQ(l.Liste->GetColonneTri(1), QStringLiteral("C3"));
  EXPECT_EQ(l.Liste->GetColonneTri(2), QStringLiteral("C2"));
  ASSERT_EQ(tris.size(), 1u);
  // The swap changes both sorts but must be reported once with both bits set; two separate calls
  // would make the owner sort twice.
  EXPECT_EQ(tris[0], std::make_pair('t', TriChange(1) | TriChange(2)));
  // Dropped on its own column: the sort is inverted.
  tris.clear();
  l.Souris(c2, QEvent::MouseButtonPress, prise);
  l.Souris(c2, QEvent::MouseButtonRelease, prise);
  ASSERT_EQ(tris.size(), 1u);
  EXPECT_EQ(tris[0], std::make_pair('i', TriChange(2)));
  // A double click sorts again.
  tris.clear();
  l.Souris(c2, QEvent::MouseButtonDblClick, prise);
  ASSERT_EQ(tris.size(), 1u);
  EXPECT_EQ(tris[0], std::make_pair('t', TriChange(2)));
  // A column no longer displayed: its cursor moves to the nearest one before it.
  l.Liste->SetColonneTri(1, QStringLiteral("C4"));
  tris.clear();
  // Grid columns 0 to 2 remain, that is C1 to C3, so cursor 1 has lost its column C4.
  // DisposerListe places the cursors again and moves it to C3.
  l.Liste->Liste()->SetColCount(3);
  l.Liste->DisposerListe();
  EXPECT_EQ(l.Liste->GetColonneTri(1), QStringLiteral("C3"));
  // The list is now sorted on another column than the one asked for, so the owner must be told.
  EXPECT_FALSE(tris.empty());
}

// The bubble is the inner list's toolTip, updated on each mouse move. By default it is set only
// when the cell's text is wider than its column.
TEST(KrSkinListe, BullesDesCellulesQuiNeTiennentPas) {
  TListeSkinEssai l;
  l.Colonnes({30, 60});
  l.Liste->Liste()->SetRowCount(5);
  l.Liste->SurAccederHint = [](TKrSkinListe*, int, int ALigne, QString&, int&) {
    return ALigne == 1 ? QStringLiteral("Un texte bien trop long pour la colonne") : QStringLiteral("court");
  };
  TQelStringList* liste = l.Liste->Liste();
  const auto survoler = [&](int col, int row) {
    const QPoint p = liste->CellRect(col, row).center();
    l.Souris(liste, QEvent::MouseMove, p);
  };
  // Cell column 1 is C2, 60 px wide, because cell columns are counted from 0.
  survoler(1, 1);
  EXPECT_EQ(liste->toolTip(), QStringLiteral("Un texte bien trop long pour la colonne"));
  survoler(1, 2);  // "court" fits in 60 px
  EXPECT_EQ(liste->toolTip(), QString());
  // With no bubble the remembered cell is reset to (-1, -1), a value no real cell has.
  EXPECT_EQ(l.Liste->DerniereCelluleHint(), (TListCoord{-1, -1}));
  // This handler takes the decision in place of the width test: the same short text that gave no
  // bubble on row 2 gives one on row 3.
  l.Liste->SurAutoriserHint = [](TKrSkinListe*, int, const QString&) { return true; };
  survoler(1, 3);
  EXPECT_EQ(liste->toolTip(), QStringLiteral("court"));
  survoler(1, 0);  // title row
  EXPECT_EQ(liste->toolTip(), QString());
}

// The row counter leaves out the title row: 4 rows show as 3. The free-zone label appears only if
// it is asked for and there is room under the last row.
TEST(KrSkinListe, CompteursEtZoneLibre) {
  TListeSkinEssai l;
  l.Colonnes({60, 60});
  TQelStringList* liste = l.Liste->Liste();
  liste->SetRowCount(4);
  liste->AjouterLigneSelection(2);
  // AjouterLigneSelection changes the selection; SignalerSelection then announces it, and the
  // selection counter is read after that. The tests that select rows and read this counter keep
  // the order.
  liste->SignalerSelection();
  EXPECT_EQ(l.Liste->LibelleExtraction().Caption(), QStringLiteral("3"));
  EXPECT_EQ(l.Liste->LibelleSelection().Caption(), QStringLiteral("1"));
  l.Liste->LibelleZoneLibre().SetCaption(QStringLiteral("Aucun élève"));
  // Setting the caption is not enough to show the zone; SetVisible states the wish, and the room
  // left decides.
  EXPECT_FALSE(l.Liste->LibelleZoneLibre().Panel()->isVisible());
  l.Liste->LibelleZoneLibre().SetVisible(true);
  QWidget* zone = l.Liste->LibelleZoneLibre().Panel();
  EXPECT_TRUE(zone->isVisible());
  EXPECT_GE(zone->y(), liste->y() + 4 * liste->DefaultRowHeight());
  // Too many rows: no room left under them.
  liste->SetRowCount(40);
  EXPECT_FALSE(zone->isVisible());
  // The wish to show the zone survives being hidden for lack of room: it comes back without
  // another SetVisible.
  liste->SetRowCount(4);
  EXPECT_TRUE(zone->isVisible());
  // Scrolled down, the zone stays hidden.
  liste->SetRowCount(10);
  ASSERT_TRUE(zone->isVisible());
  liste->DeplacerHautGauche(liste->ColonneGauche(), 3);
  // The zone is asked to work out its visibility again after the scroll. Ten rows fit in the list,
  // as the assertion above shows, so only the scrolled position can hide it here.
  l.Liste->LibelleZoneLibre().Actualiser();
  EXPECT_FALSE(zone->isVisible());
  // An automatic counter sized to its text.
  l.Liste->LibelleExtraction().SetAutosize(true);
  l.Liste->LibelleExtraction().SetCaption(QStringLiteral("12345"));
  // The automatic width is that of the text in the label's own font plus 10 px.
  EXPECT_EQ(l.Liste->LibelleExtraction().Width(),
            QFontMetrics(l.Liste->LibelleExtraction().Label()->font()).horizontalAdvance(QStringLiteral("12345")) + 10);
  l.Liste->LibelleExtraction().SetWidth(3);  // ignored with Autosize
  EXPECT_GT(l.Liste->LibelleExtraction().Width(), 3);
}

// The selection must not keep row numbers that no longer exist when the list shrinks.
TEST(KrSkinListe, LesLignesDisparuesNeSontPlusSelectionnees) {
  TListeSkinEssai l;
  l.Colonnes({60, 60});
  TQelStringList* liste = l.Liste->Liste();
  // ActualiserNombreLignes counts data rows without the title, unlike SetRowCount: 5 here gives
  // rows 1 to 5, so row 5 can be selected.
  liste->ActualiserNombreLignes(5, 0, 0);
  for (const int n : {2, 4, 5}) liste->AjouterLigneSelection(n);
  liste->SignalerSelection();
  ASSERT_EQ(l.Liste->LibelleSelection().Caption(), QStringLiteral("3"));
  // Three rows left: the fourth and fifth go from the selection, the second stays.
  liste->ActualiserNombreLignes(3, 0, 0);
  EXPECT_EQ(liste->NombreSelectionnees(), 1);
  // The argument is a rank in the selection, starting at 1, and the result is a row number: the
  // first selected row is row 2.
  EXPECT_EQ(liste->LigneSelectionnee(1), 2);
  // The test does not call SignalerSelection after the shrink, so the counter must follow the
  // removal by itself.
  EXPECT_EQ(l.Liste->LibelleSelection().Caption(), QStringLiteral("1"));
  // None left: nothing selected, both counters at 0.
  liste->ActualiserNombreLignes(0, 0, 0);
  EXPECT_EQ(liste->NombreSelectionnees(), 0);
  EXPECT_EQ(l.Liste->LibelleSelection().Caption(), QStringLiteral("0"));
  EXPECT_EQ(l.Liste->LibelleExtraction().Caption(), QStringLiteral("0"));
}

// With two sorts the menu has one item per cursor, and item i acts on cursor i + 1.
TEST(KrSkinListe, MenuDeTriAvecDeuxCurseurs) {
  TListeSkinEssai l;
  l.Colonnes({60, 60, 60});
  l.Liste->SetNombreTris(2);
  ASSERT_NE(l.Liste->MenuTri(), nullptr);
  EXPECT_FALSE(l.Liste->MenuTri()->Degrade);
  EXPECT_EQ(l.Liste->MenuTri()->BarWidth, 10);
  const QList<QAction*> items = l.Liste->MenuTri()->actions();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->text(), QStringLiteral("Trier"));
  l.Liste->SetColonneTri(1, QStringLiteral("C1"));
  l.Liste->SetColonneTri(2, QStringLiteral("C2"));
  std::vector<TypeTrisChanges> tris;
  l.Liste->SurTrierColonnes = [&](TKrSkinListe*, TypeTrisChanges t) { tris.push_back(t); };
  // The menu item takes its column from ColonneChoisie, so the field must be set before the item
  // is triggered.
  l.Liste->ColonneChoisie = QStringLiteral("C3");
  items[1]->trigger();
  EXPECT_EQ(l.Liste->GetColonneTri(2), QStringLiteral("C3"));
  // The handler was installed after the two cursors were placed, so this single entry comes from
  // the menu. Only sort 2 is reported since cursor 1 did not move.
  EXPECT_EQ(tris, (std::vector<TypeTrisChanges>{TriChange(2)}));
}

// SupprimerColonnes(true) empties the list, hides it and returns a counted reference; releasing
// the last reference shows the list again. The inner block exists to end that reference before the
// next check.
TEST(KrSkinListe, SupprimerColonnesMasqueJusquALaFinDeLaReference) {
  TListeSkinEssai l;
  l.Colonnes({60, 60});
  {
    IPtr<IRestaurationVisibilite> r = l.Liste->SupprimerColonnes(true);
    ASSERT_TRUE(r);
    EXPECT_FALSE(l.Liste->isVisible());
    EXPECT_EQ(l.Liste->Liste()->NombreColonnes(), 0);
  }
  EXPECT_TRUE(l.Liste->isVisible());
  l.Liste->hide();
  // The list is already hidden, so there is nothing to restore and no object is returned.
  // Otherwise its release would show a list that its owner had hidden.
  EXPECT_FALSE(l.Liste->SupprimerColonnes(true));
  EXPECT_FALSE(l.Liste->SupprimerColonnes(false));
}

// A right click opens the menu only on a selected row: row 3 is selected and row 5 is not. On row
// 5 the event is still accepted, so it does not go on to a parent widget.
TEST(KrSkinListe, MenuContextuelEtFantome) {
  TListeSkinEssai l;
  l.Colonnes({60, 60, 60});
  TQelStringList* liste = l.Liste->Liste();
  liste->SetRowCount(10);
  QMenu* menu = l.Liste->GetMenuContextuel();
  menu->addAction(QStringLiteral("Action"));
  liste->AjouterLigneSelection(3);
  const auto clicDroit = [&](int ligne) {
    const QPoint p = liste->CellRect(1, ligne).center();
    QContextMenuEvent e(QContextMenuEvent::Mouse, p, liste->mapToGlobal(p));
    QApplication::sendEvent(liste, &e);
    return e.isAccepted();
  };
  EXPECT_TRUE(clicDroit(5));  // swallowed, no menu
  EXPECT_FALSE(menu->isVisible());
  EXPECT_TRUE(clicDroit(3));
  EXPECT_TRUE(menu->isVisible());
  menu->hide();
  // From the keyboard the menu opens whatever the point: (0, 0) lies on the title row, not on the
  // selected one.
  QContextMenuEvent clavier(QContextMenuEvent::Keyboard, QPoint(0, 0), liste->mapToGlobal(QPoint(0, 0)));
  QApplication::sendEvent(liste, &clavier);
  EXPECT_TRUE(menu->isVisible());
  menu->hide();
  // A deletion ghost over the inner list takes its selection colour.
  THorlogeManuelleInstallee horloge;
  liste->SetQelOptions(OptionQel(AvecSuppression));
  liste->SetCouleurSelection(0x336699);
  const QPoint p = liste->CellRect(1, 2).center();
  l.Souris(liste, QEvent::MouseButtonPress, p);
  // A move of 8 px is enough to start the drag at once; the manual clock is not advanced in this
  // test.
  l.Souris(liste, QEvent::MouseMove, p + QPoint(0, 8));
  ASSERT_NE(liste->Fantome(), nullptr);
  EXPECT_EQ(liste->Fantome()->Couleur(), 0x336699u);
  l.Souris(liste, QEvent::MouseButtonRelease, p);
  // The list destroys its ghost on release and clears its pointer, so a pointer to the ghost must
  // not be kept beyond the drag.
  EXPECT_EQ(liste->Fantome(), nullptr);
}

// Drawing procedures receive only the inner list and find the colours from it. These helpers must
// also answer for a list that has no skinned list around it.
TEST(KrSkinListe, CouleursPourLesProceduresDeDessin) {
  TListeSkinEssai l;
  // A bare list: it has no skinned parent, so the lookup gives null and the colours fall back to
  // white and to the neutral set.
  TQelStringList nue;
  EXPECT_EQ(ListeSkinDeListe(l.Liste->Liste()), l.Liste);
  EXPECT_EQ(ListeSkinDeListe(&nue), nullptr);
  EXPECT_EQ(CouleurLegereListe(l.Liste->Liste()), 0x808080u);
  EXPECT_EQ(CouleurLegereListe(&nue), clWhite);
  EXPECT_EQ(JeuxCouleursListe(&nue).CouleurLight, JeuxCouleursNeutre().CouleurLight);
  const TJeuxCouleurs& ref = JeuxCouleursReference();
  // No skin data was given to the list, so its colours are those of the reference set.
  EXPECT_EQ(l.Liste->Color(), ref.CouleurMoyen1);
  EXPECT_EQ(l.Liste->Liste()->FixedColor(), ref.CouleurLight);
  EXPECT_EQ(l.Liste->Liste()->CouleurLignes(), ref.CouleurMoyen1);
  EXPECT_EQ(l.Liste->Liste()->CreateColor(), clWhite);
}

// Draws a fully equipped list without a skin (jeu = -1) and then with two built-in schemes, saves
// each picture and checks the colour and the contrast of the counters.
TEST(KrSkinListe, CaptureAvecBoutonsNiveauxEtCompteurs) {
 for (int jeu : {-1, KJeuCouleursReference, KJeuCouleursViolette}) {
  SCOPED_TRACE(jeu);
  // Declared before the list so that it is destroyed after it: the list holds the address of this
  // object once SetKrSkinData is called.
  TKrbsSkinData skin;
  GenererSkinDefaut(skin);
  skin.SetSkinJeuxCouleurs(JeuxCouleursReference());
  if (jeu >= 0) skin.SetSkinJeuxCouleurs(JeuCouleursIntegre(jeu));
  TListeSkinEssai l;
  l.Liste->setGeometry(20, 20, 460, 260);
  const char* noms[] = {"Nom", "Prénom", "Classe", "Moyenne"};
  const int largeurs[] = {30, 120, 110, 80, 80};
  TQelStringList* liste = l.Liste->Liste();
  liste->AjouterColonne(QStringLiteral("N"), largeurs[0], QString());
  for (int i = 0; i < 4; ++i) {
    liste->AjouterColonne(QString::fromUtf8(noms[i]), largeurs[i + 1], QString());
    // Colonne counts from 1 and column 1 is "N", so name i is column i + 2. The cast is unchecked:
    // it relies on AjouterColonne having created a TInfoColonneCallbacks.
    auto* c = static_cast<TInfoColonneCallbacks*>(liste->Colonne(i + 2));
    // The name is captured by value because the callback runs later, at paint time, when the loop
    // variable no longer exists. The same goes for i below.
    c->SetDrawCellTitre(TQelDrawCellProcObj([n = QString::fromUtf8(noms[i])](TQelCustomAbstractList* s, int, int,
                                                                              QRect& r, TListQelDrawState) {
      s->Canvas()->drawText(r.adjusted(3, 0, 0, 0), Qt::AlignVCenter, n);
    }));
    c->SetDrawCell(TQelDrawCellProcObj([i](TQelCustomAbstractList* s, int, int row, QRect& r, TListQelDrawState) {
      s->Canvas()->drawText(r.adjusted(3, 0, 0, 0), Qt::AlignVCenter, QStringLiteral("Élève %1.%2").arg(row).arg(i));
    }));
  }
  liste->SetRowCount(30);
  liste->AjouterLigneSelection(2);
  liste->AjouterLigneSelection(3);
  liste->SignalerSelection();
  l.Liste->SetAvecBoutonCle(true);
  l.Liste->SetAvecBoutonCrayon(true);
  l.Liste->SetAvecBoutonPoubelle(true);
  l.Liste->SetAvecBoutonDeploiement(true);
  l.Liste->SetAvecBoutonStat(true);
  l.Liste->SetNombreNiveaux(3);
  l.Liste->SetAvecBoutonSansCumul(true);
  l.Liste->SetNombreTris(2);
  l.Liste->SetColonneTri(1, QStringLiteral("Nom"));
  l.Liste->SetColonneTri(2, QStringLiteral("Classe"));
  l.Liste->LibelleSelection().SetWidth(24);
  if (jeu >= 0) l.Liste->SetKrSkinData(&skin);
  // A frame of 10 px around the list: it starts at (20, 20) and measures 460 x 260, hence 480 x
  // 280 from (10, 10).
  const QImage image = l.Parent.grab(QRect(10, 10, 480, 280)).toImage();
  const QString suffixe = jeu < 0 ? QStringLiteral("sans_skin") : JeuCouleursIntegre(jeu).Nom;
  EnregistrerCapture(image, QStringLiteral("liste_skin_boutons_niveaux_compteurs_") + suffixe);
  EXPECT_EQ(l.Liste->LibelleExtraction().Caption(), QStringLiteral("29"));
  EXPECT_EQ(l.Liste->LibelleSelection().Caption(), QStringLiteral("2"));
  // The row counter on the scheme's dark colour.
  const QLabel* compteur = l.Liste->LibelleExtraction().Label();
  // Point (2, 2) of the label is near its corner, on the background and clear of the text.
  // Subtracting (10, 10) turns window coordinates into those of the cropped picture.
  const QPoint centre = compteur->mapTo(&l.Parent, QPoint(2, 2)) - QPoint(10, 10);
  const TJeuxCouleurs& j = jeu < 0 ? JeuxCouleursReference() : JeuCouleursIntegre(jeu);
  EXPECT_EQ(DepuisQColor(image.pixel(centre)), j.CouleurFoncee);
  // Both counters read at 4.5:1 on their ground.
  for (QLabel* libelle : {l.Liste->LibelleExtraction().Label(), l.Liste->LibelleSelection().Label()}) {
    // The label alone is grabbed, so its text is measured against its own background and not
    // against its neighbours.
    const double r = ContrasteSurFondUni(libelle->grab().toImage());
    EXPECT_GE(r, KContrasteMinimum) << DecrireContraste(libelle->text(), r);
  }
  // The skin lives only for this pass of the loop, so the list is detached from it before both go.
  l.Liste->SetKrSkinData(nullptr);
 }
}

// While an entry is being edited, the first click on the pencil only ends it: no handler is called
// and the button does not stay down. The next click acts normally.
TEST(KrSkinListe, LeCrayonPendantUneSaisieNeFaitQueLaValider) {
  TListeSkinEssai l;
  int clics = 0;
  l.Liste->OnBoutonCrayonClick = [&](TKrSkinListe*) { ++clics; };
  l.Liste->SetAvecBoutonCrayon(true);
  TKrFlatBoutonImage* crayon = l.Liste->AscenseurV()->Bouton(TKrAscenseurVListe::bCrayon);
  // EstEnSaisieDynamique is a hook shared by the whole program. It is saved here and put back
  // right after the click, so that the second click and the tests that follow see the usual state.
  const TEstEnSaisieDynamique avant = EstEnSaisieDynamique;
  EstEnSaisieDynamique = [] { return true; };
  QTest::mouseClick(crayon, Qt::LeftButton);
  EstEnSaisieDynamique = avant;
  EXPECT_EQ(clics, 0);
  EXPECT_FALSE(crayon->GetEnfonce());
  QTest::mouseClick(crayon, Qt::LeftButton);
  EXPECT_EQ(clics, 1);
}

// With one cursor there is no doubt about which one to move, so a click on the strip itself, not
// on the cursor, brings it to the column clicked and sorts.
TEST(KrSkinListe, UnClicSurLaBandeDeTriChoisitLaColonneDuCurseurUnique) {
  TListeSkinEssai l;
  l.Colonnes({60, 60, 60});
  l.Liste->SetNombreTris(1);
  std::vector<TypeTrisChanges> tris;
  l.Liste->SurTrierColonnes = [&](TKrSkinListe*, TypeTrisChanges t) { tris.push_back(t); };
  // 20 px into C3 and not its middle, to show that the cursor is then centred on the column and
  // not left under the mouse.
  const int x = l.Liste->PositionTriDeColonne(QStringLiteral("C3")) + 20;
  l.Souris(l.Liste->BandeTri(), QEvent::MouseButtonPress, QPoint(x, 5));
  l.Souris(l.Liste->BandeTri(), QEvent::MouseButtonRelease, QPoint(x, 5));
  EXPECT_EQ(l.Liste->GetColonneTri(1), QStringLiteral("C3"));
  EXPECT_EQ(tris, (std::vector<TypeTrisChanges>{TriChange(1)}));
  const TCurseurTri* c = l.Liste->CurseurTri(1);
  // Centred over its column.
  EXPECT_EQ(c->x() + c->Image().width() / 2, l.Liste->PositionTriDeColonne(QStringLiteral("C3")) + 30);
}

TEST(KrSkinListe, FantomeEnLigneAvecDouzeBlancs) {
  // The ghost's delay runs on this clock, so Avancer makes it pass without any real waiting.
  THorlogeManuelleInstallee horloge;
  TListeSkinEssai l;
  l.Colonnes({60, 60});
  TQelStringList* liste = l.Liste->Liste();
  liste->SetRowCount(10);
  liste->ShowQelLigne = true;
  liste->SetQelOptions(OptionQel(AvecSuppression));
  const QPoint p = liste->CellRect(1, 2).center();
  l.Souris(liste, QEvent::MouseButtonPress, p);
  // The button is held without any move: the delay alone must make the ghost appear, unlike the
  // tests that drag it out by moving.
  horloge->Avancer(400);
  ASSERT_NE(liste->Fantome(), nullptr);
  // With ShowQelLigne the ghost stands for the row and carries twelve spaces in place of a text.
  EXPECT_EQ(liste->Fantome()->Caption(), QStringLiteral("            "));
  EXPECT_EQ(liste->Fantome()->Couleur(), 0x00FFFFu);  // yellow inside the list
  // The inner list is 282 px high, so 600 px lower is well outside it and the ghost turns red
  // (0x0000FF, red in the low byte).
  l.Souris(liste, QEvent::MouseMove, p + QPoint(0, 600));
  EXPECT_EQ(liste->Fantome()->Couleur(), 0x0000FFu);
  l.Souris(liste, QEvent::MouseButtonRelease, p + QPoint(0, 600));
  EXPECT_EQ(liste->Fantome(), nullptr);
}

// Giving the list a skin must recolour everything that was already built, so the key button and
// the sort strip are created before SetKrSkinData.
TEST(KrSkinListe, CouleursDuSkin) {
  TKrbsSkinData skin;
  const TJeuxCouleurs& violette = JeuCouleursIntegre(KJeuCouleursViolette);
  skin.SetSkinJeuxCouleurs(violette);
  TListeSkinEssai l;
  l.Liste->SetAvecBoutonCle(true);
  l.Liste->SetNombreTris(1);
  l.Liste->SetKrSkinData(&skin);
  EXPECT_EQ(l.Liste->Color(), violette.CouleurMoyen1);
  EXPECT_EQ(l.Liste->Liste()->FixedColor(), violette.CouleurLight);
  EXPECT_EQ(l.Liste->Liste()->CouleurPoliceTitre(), violette.CouleurFoncee);
  EXPECT_EQ(CouleurLegereListe(l.Liste->Liste()), violette.CouleurLegere);
  EXPECT_EQ(JeuxCouleursListe(l.Liste->Liste()).CouleurMoyen1, violette.CouleurMoyen1);
  // The key's picture now holds the skin's colours and none of the reference's own.
  const TBitmap* image = l.Liste->AscenseurV()->Bouton(TKrAscenseurVListe::bCle)->Image();
  ASSERT_NE(image, nullptr);
  // One pixel in the scheme's dark colour is enough to show that the picture was recoloured.
  bool sombre = false;
  for (int y = 0; y < image->Height(); ++y)
    for (int x = 0; x < image->Width(); ++x)
      sombre = sombre || DepuisQColor(image->Image().pixel(x, y)) == violette.CouleurSombre;
  EXPECT_TRUE(sombre);
  // So does the sort cursor's.
  const QImage& curseur = l.Liste->CurseurTri(1)->Image();
  bool curseurSombre = false;
  for (int y = 0; y < curseur.height(); ++y)
    for (int x = 0; x < curseur.width(); ++x)
      curseurSombre = curseurSombre || (curseur.pixel(x, y) & 0xFFFFFF) == (VersQColor(violette.CouleurSombre).rgb() & 0xFFFFFF);
  EXPECT_TRUE(curseurSombre);
  l.Liste->SetKrSkinData(nullptr);
}

// Two ways of scrolling by mouse: holding a sort cursor past the edge of its strip, and dragging
// the vertical thumb.
TEST(KrSkinListe, CurseurTraineAuBordEtPouceVertical) {
  TListeSkinEssai l;
  l.Colonnes({64, 100, 100, 100, 100, 100});
  l.Liste->SetFixedCols(1);
  TQelStringList* liste = l.Liste->Liste();
  liste->SetRowCount(40);
  l.Liste->SetNombreTris(1);
  l.Liste->SetColonneTri(1, QStringLiteral("C2"));
  TCurseurTri* c = l.Liste->CurseurTri(1);
  ASSERT_EQ(liste->ColonneGauche(), 1);
  // Dragged past the strip's right end, the list scrolls one column forward.
  const QPoint prise(c->Image().width() / 2, c->height() / 2);
  l.Souris(c, QEvent::MouseButtonPress, prise);
  // The target is 50 px beyond the strip's right end, converted to the cursor's coordinates. One
  // move event scrolls one column, from 1 to 2.
  l.Souris(c, QEvent::MouseMove, c->mapFromParent(QPoint(l.Liste->BandeTri()->width() + 50, 5)));
  EXPECT_EQ(liste->ColonneGauche(), 2);
  // The cursor does not follow the mouse all the way: it may pass the right end by at most the
  // width of its picture.
  EXPECT_LE(c->x() + c->width(), l.Liste->BandeTri()->width() + c->Image().width());
  l.Souris(c, QEvent::MouseButtonRelease, c->mapFromParent(QPoint(l.Liste->BandeTri()->width() + 50, 5)));
  EXPECT_FALSE(c->EnGlissement());
  // The vertical thumb dragged to the start of the 11th data row, then inside the 6th.
  TKrAscenseurListe* v = l.Liste->AscenseurV();
  // 40 rows less the title give 39, each taking 20 px with its line, and the last line is not
  // counted: 39 x 20 - 1 = 779.
  EXPECT_EQ(v->Maximum(), 39 * 20 - 1);
  v->SuivrePouce(1 + 10 * 20);
  EXPECT_EQ(liste->LigneHaut(), 11);
  // 108 falls inside the 6th row, since (108 - 1) / 20 = 5 whole rows are above it. The list goes
  // to the start of that row and does not round to the nearest.
  v->SuivrePouce(1 + 5 * 20 + 7);
  EXPECT_EQ(liste->LigneHaut(), 6);
}

// A drop on any part of the skinned list must look to its owner like a drop on the list itself,
// with one source and one system of coordinates.
TEST(KrSkinListe, DragsOverItsPartsAreDragsOverTheSkinnedList) {
  TListeSkinEssai l;
  l.Colonnes({60, 60});
  struct TVu {
    QObject* Source;
    QPoint Point;
  };
  std::vector<TVu> survols;
  std::vector<TVu> depots;
  bool accepter = false;
  l.Liste->OnDragOver = [&](TKrSkinListe* s, QObject* source, int x, int y, bool& accept) {
    EXPECT_EQ(s, l.Liste);
    survols.push_back({source, {x, y}});
    accept = accepter;
  };
  l.Liste->OnDragDrop = [&](TKrSkinListe*, QObject* source, int x, int y) { depots.push_back({source, {x, y}}); };
  QMimeData donnees;
  donnees.setText(QStringLiteral("x"));
  // What the platform delivers to a part goes first through the skinned list's filter, then to the
  // part (QApplication delivers no drag event outside a drag: the steps are called as it does).
  QObject& skin = *l.Liste;
  // If the filter returns true the event is consumed, otherwise the part handles it. The call goes
  // through QObject because event() is public there and protected in QWidget.
  const auto livrer = [&](QWidget* partie, QEvent* e) {
    if (!skin.eventFilter(partie, e)) static_cast<QObject*>(partie)->event(e);
  };
  // Over the skinned list, the inner list and the horizontal strip: points in the skinned list's
  // coordinates.
  for (QWidget* partie : {static_cast<QWidget*>(l.Liste), static_cast<QWidget*>(l.Liste->Liste()),
                          static_cast<QWidget*>(l.Liste->AscenseurH())}) {
    const QPoint local(5, 6);
    // Both answers are tried, so the event's accepted state is shown to come from the handler and
    // not from a default.
    for (const bool a : {false, true}) {
      accepter = a;
      QDragMoveEvent e(local, Qt::CopyAction, &donnees, Qt::LeftButton, Qt::NoModifier);
      livrer(partie, &e);
      EXPECT_EQ(e.isAccepted(), a);
      ASSERT_FALSE(survols.empty());
      // For the inner list, which sits at (1, 1), the local point (5, 6) must arrive as (6, 7).
      EXPECT_EQ(survols.back().Point, partie->mapTo(l.Liste, local));
      EXPECT_EQ(survols.back().Source, nullptr);  // no drag of this program
    }
    QDropEvent d(QPointF(local), Qt::CopyAction, &donnees, Qt::LeftButton, Qt::NoModifier);
    livrer(partie, &d);
    ASSERT_FALSE(depots.empty());
    EXPECT_EQ(depots.back().Point, partie->mapTo(l.Liste, local));
  }
  // Three parts with two moves each, and one drop per part: each event calls the handler exactly
  // once, even when it passes through both the filter and the part.
  EXPECT_EQ(survols.size(), 6u);
  EXPECT_EQ(depots.size(), 3u);
  // A drag from a part of the list comes from the skinned list; others keep their source.
  EXPECT_EQ(l.Liste->SourceGlisser(l.Liste->Liste()), l.Liste);
  EXPECT_EQ(l.Liste->SourceGlisser(l.Liste), l.Liste);
  EXPECT_EQ(l.Liste->SourceGlisser(&l.Parent), &l.Parent);
  EXPECT_EQ(l.Liste->SourceGlisser(nullptr), nullptr);
  // Without a handler nothing can be dropped.
  l.Liste->OnDragOver = nullptr;
  QDragMoveEvent e(QPoint(5, 6), Qt::CopyAction, &donnees, Qt::LeftButton, Qt::NoModifier);
  livrer(l.Liste->Liste(), &e);
  EXPECT_FALSE(e.isAccepted());
  // Another widget's events are not the list's.
  QDragMoveEvent ailleurs(QPoint(5, 6), Qt::CopyAction, &donnees, Qt::LeftButton, Qt::NoModifier);
  // The filter lets the event through untouched, so the widget concerned still receives it.
  EXPECT_FALSE(skin.eventFilter(&l.Parent, &ailleurs));
}

// Sets each property on the skinned list and reads it on the inner one, to show that they share
// one value and not two copies that could drift apart.
TEST(KrSkinListe, RepublishesTheInnerListsProperties) {
  TListeSkinEssai l;
  TKrSkinListe& s = *l.Liste;
  TQelStringList& i = *s.Liste();
  s.SetColCount(4);
  s.SetRowCount(9);
  s.SetFixedRows(2);
  s.SetFixedCols(1);
  s.SetDefaultColWidth(50);
  s.SetDefaultRowHeight(21);
  s.SetQelOptions(OptionQel(AvecCreation));
  s.SetFixedColor(0x123456);
  s.SetEditable(false);
  s.SetShowQelLigne(true);
  s.SetLibelleCreationCourt(QStringLiteral("court"));
  EXPECT_EQ(i.ColCount(), 4);
  EXPECT_EQ(i.RowCount(), 9);
  EXPECT_EQ(i.FixedRows(), 2);
  EXPECT_EQ(i.FixedCols(), 1);
  EXPECT_EQ(i.DefaultColWidth(), 50);
  // Column 3 and row 8 are the last ones, so the default sizes are seen to reach the end of the
  // grid.
  EXPECT_EQ(s.ColWidths(3), 50);
  EXPECT_EQ(i.DefaultRowHeight(), 21);
  EXPECT_EQ(s.RowHeights(8), 21);
  EXPECT_EQ(i.QelOptions(), OptionQel(AvecCreation));
  EXPECT_EQ(i.FixedColor(), TColor{0x123456});
  EXPECT_FALSE(i.Editable);
  EXPECT_TRUE(i.ShowQelLigne);
  EXPECT_EQ(i.LibelleCreationCourt, QStringLiteral("court"));
  EXPECT_EQ(s.RowCount(), 9);
  EXPECT_EQ(s.ColCount(), 4);
  // The counter follows the rows set through the skinned list.
  s.MettreAJourLibelles();
  // Both fixed rows are left out of the count: 9 - 2 = 7.
  EXPECT_EQ(s.LibelleExtraction().Caption(), QStringLiteral("7"));
}

// Handlers set on the skinned list are called for what happens in the inner one, but with the
// skinned list as sender. Each handler adds its sender to one vector, which is checked at the end.
TEST(KrSkinListe, RepublishesDrawCellSelectCellPreTopLeftAndTheColumnHooksWithItselfAsSender) {
  TListeSkinEssai l;
  TKrSkinListe& s = *l.Liste;
  TQelStringList& i = *s.Liste();
  s.SetColCount(6);
  s.SetRowCount(40);
  std::vector<TKrSkinListe*> expediteurs;
  std::vector<TListCoord> dessinees;
  s.OnDrawCell = [&](TKrSkinListe* ASender, int c, int r, QRect& rect, TListQelDrawState) {
    expediteurs.push_back(ASender);
    dessinees.push_back({c, r});
    EXPECT_FALSE(rect.isEmpty());
  };
  (void)l.Parent.grab();
  EXPECT_FALSE(dessinees.empty());
  // Cell (2, 3) is well inside the visible area, so a full paint must include it.
  EXPECT_NE(std::find(dessinees.begin(), dessinees.end(), TListCoord{2, 3}), dessinees.end());

  // OnSelectCell can refuse a new current cell.
  bool accepter = false;
  std::vector<TListCoord> demandees;
  s.OnSelectCell = [&](TKrSkinListe* ASender, int c, int r, bool& ok) {
    expediteurs.push_back(ASender);
    demandees.push_back({c, r});
    ok = accepter;
  };
  const TListCoord avant = i.Courant();
  i.DeplacerCourant(3, 5, true);
  // The handler was asked once, with the cell wanted, and its refusal left the current cell where
  // it was.
  EXPECT_EQ(demandees, (std::vector<TListCoord>{{3, 5}}));
  EXPECT_EQ(i.Courant(), avant);
  accepter = true;
  i.DeplacerCourant(3, 5, true);
  EXPECT_EQ(i.Courant(), (TListCoord{3, 5}));

  // OnPreTopLeftChanged: the old and new top-left, before the move is shown.
  std::vector<std::pair<TListCoord, TListCoord>> hautsGauches;
  s.OnPreTopLeftChanged = [&](TKrSkinListe* ASender, const TListCoord& ancien, const TListCoord& nouveau) {
    expediteurs.push_back(ASender);
    hautsGauches.emplace_back(ancien, nouveau);
  };
  i.DeplacerHautGauche(1, 10);
  ASSERT_EQ(hautsGauches.size(), 1u);
  EXPECT_EQ(hautsGauches[0].first, (TListCoord{1, 1}));
  EXPECT_EQ(hautsGauches[0].second, (TListCoord{1, 10}));

  // The column-sizing hook, set on the skinned list, decides for the inner list.
  s.SetOptions(s.Options() | OptionListe(goColSizing));
  s.SurAutoriserTailleColonne = [&](TKrSkinListe* ASender, int, int ALargeur) {
    expediteurs.push_back(ASender);
    return ALargeur <= 70;
  };
  i.DeplacerHautGauche(1, 1);
  const int y = i.CellRect(1, 0).center().y() + i.RectangleClient().top();
  // The resize handle is the line just after the column: right() is inclusive, hence the + 1.
  // CellRect is relative to the client area, so that area's origin is added to get a point of the
  // widget.
  const int bord = i.CellRect(1, 0).right() + 1 + i.RectangleClient().left();
  l.Souris(&i, QEvent::MouseButtonPress, QPoint(bord, y));
  EXPECT_EQ(i.EtatGrille(), TEtatGrille::TailleColonne);
  l.Souris(&i, QEvent::MouseMove, QPoint(bord + 20, y));
  l.Souris(&i, QEvent::MouseButtonRelease, QPoint(bord + 20, y));
  // The default width is 64 and the move asks for 64 + 20 = 84, above the limit of 70, so the
  // width does not change. The edge is still at bord, which lets the next drag start there; it
  // asks for 64 + 5 = 69 and is granted.
  EXPECT_EQ(s.ColWidths(1), 64);  // 84 refused
  l.Souris(&i, QEvent::MouseButtonPress, QPoint(bord, y));
  l.Souris(&i, QEvent::MouseMove, QPoint(bord + 5, y));
  l.Souris(&i, QEvent::MouseButtonRelease, QPoint(bord + 5, y));
  EXPECT_EQ(s.ColWidths(1), 69);

  // Without this the loop below would pass on an empty vector and prove nothing.
  ASSERT_FALSE(expediteurs.empty());
  for (TKrSkinListe* e : expediteurs) EXPECT_EQ(e, &s);
}

// When a drag started in the inner list ends, OnEndDrag must name the skinned list as sender and,
// if released over it, as target, with the point in its coordinates.
TEST(KrSkinListe, TheEndOfTheInnerListsDragIsTheSkinnedListsWithItsCoordinates) {
  THorlogeManuelleInstallee horloge;
  TListeSkinEssai l;
  TKrSkinListe& s = *l.Liste;
  TQelStringList& i = *s.Liste();
  s.SetColCount(4);
  s.SetRowCount(10);
  s.SetQelOptions(OptionQel(AvecSuppression));
  std::vector<std::tuple<TKrSkinListe*, QObject*, QPoint>> fins;
  s.OnEndDrag = [&](TKrSkinListe* ASender, QObject* ACible, int X, int Y) { fins.emplace_back(ASender, ACible, QPoint(X, Y)); };
  l.Parent.activateWindow();
  i.setFocus();
  const QPoint presse = i.CellRect(2, 3).center() + i.RectangleClient().topLeft();
  l.Souris(&i, QEvent::MouseButtonPress, presse);
  // 10 px are enough to bring out the ghost. The assertion that follows is fatal because without a
  // drag under way the release would have no end to report.
  l.Souris(&i, QEvent::MouseMove, presse + QPoint(0, 10));
  ASSERT_TRUE(i.FantomeAffiche());
  l.Souris(&i, QEvent::MouseButtonRelease, presse + QPoint(0, 20));
  ASSERT_EQ(fins.size(), 1u);
  EXPECT_EQ(std::get<0>(fins[0]), &s);
  EXPECT_EQ(std::get<1>(fins[0]), &s);  // released over the inner list: the skinned list
  // The inner list sits at (1, 1), so the reported point is the release point moved by one pixel
  // each way.
  EXPECT_EQ(std::get<2>(fins[0]), i.mapTo(&s, presse + QPoint(0, 20)));
}
