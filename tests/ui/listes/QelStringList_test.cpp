/*
 * Tests TQelStringList, a list whose columns are found by name, by creation number or by displayed
 * position. Several tests start from the same five-column fixture, change widths, order, title
 * groups or drawing procedures, then read the outcome back through the list. Two numberings meet
 * throughout: columns count from 1 and grid cells from 0, so column 3 is grid column 2. Message
 * boxes are diverted through a global hook that is put back afterwards, and the last test grabs
 * the widget to compare pixels.
 */
#include "ui/listes/QelStringList.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "foundation/application/KrMessagesAvecDelai.h"
#include "objectmodel/tables/Xi.h"
#include "support/ui/Captures.h"

namespace {

// Catches the message boxes for the life of the object.
class TMessagesCaptures {
 public:
  // The previous hook is saved before being replaced. The texts outlive the object, so they are
  // cleared here, or one test would count the messages of another.
  TMessagesCaptures() : FAvant(CrochetAfficherMessage) {
    Textes().clear();
    // The lambda captures nothing and reaches the texts through the static function. It answers
    // MR_Ok at once, so no box waits for a user.
    CrochetAfficherMessage = [](bool, const QString& t, const QString&, TypeGenreMessage, TypeBoutonsMessage b,
                                QObject*, int32_t, int32_t, int32_t, bool) {
      EXPECT_EQ(b, BM_Ok);
      Textes().push_back(t);
      return MR_Ok;
    };
  }
  ~TMessagesCaptures() { CrochetAfficherMessage = FAvant; }
  // A copy would put the saved hook back a second time, possibly while another capture is still
  // active.
  TMessagesCaptures(const TMessagesCaptures&) = delete;
  TMessagesCaptures& operator=(const TMessagesCaptures&) = delete;
  // One list shared by all instances: two captures alive together would mix their messages.
  static std::vector<QString>& Textes() {
    static std::vector<QString> t;
    return t;
  }

 private:
  TypeAfficherMessage FAvant;
};

// A list of five named columns "c1".."c5" of widths 30, 40, 50, 60, 70.
struct TListeNommee {
  TQelStringList Liste;
  TListeNommee() {
    // Without a border the first column starts at abscissa 1; bsSingle would shift it to 3.
    Liste.SetBorderStyle(TBorderStyleListe::bsNone);
    for (int i = 1; i <= 5; ++i) Liste.AjouterColonne(QStringLiteral("c%1").arg(i), 20 + 10 * i, QString());
  }
};

// Entry p - 1 of the result is the number of the column at position p, taken from the displayed
// order or from the stored one.
std::vector<int> Ordre(const TQelStringList& l, bool AAffichage) {
  std::vector<int> r;
  for (int p = 1; p <= l.NombreColonnes(); ++p)
    r.push_back(AAffichage ? l.NumeroColonneAffichee(p) : l.NumeroColonneOrdre(p));
  return r;
}

}  // namespace

TEST(QelStringList, AjoutEtLargeurs) {
  TListeNommee e;
  TQelStringList& l = e.Liste;
  EXPECT_EQ(l.NombreColonnes(), 5);
  EXPECT_EQ(l.ColCount(), 5);
  EXPECT_EQ(l.RightFixedCols(), 0);
  EXPECT_EQ(l.ColWidths(2), 50);
  EXPECT_EQ(l.NomColonne(3), QStringLiteral("c3"));
  // A number past the last column gives an empty name, whereas an unknown name gives -1 below; the
  // name lookup is case-sensitive.
  EXPECT_EQ(l.NomColonne(6), QString());
  EXPECT_EQ(l.NumeroColonneParNom(QStringLiteral("c4")), 4);
  EXPECT_EQ(l.NumeroColonneParNom(QStringLiteral("C4")), -1);
  EXPECT_EQ(l.NumeroColonneAffichee(0), -1);
  EXPECT_EQ(l.NumeroColonneAffichee(6), -1);
  EXPECT_FALSE(l.ColonneAffichee(6));
  EXPECT_EQ(l.OrdreCreation(), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(l.Colonne(2)->QelStringList, &l);
  // Widths: a named column, by name, beyond the named columns.
  l.SetLargeurColonne(2, 45);
  EXPECT_EQ(l.ColWidths(1), 45);
  EXPECT_EQ(l.LargeurColonneParNom(QStringLiteral("c2")), 45);
  // An unknown name falls back on the width of grid column 0, here 30, rather than on an error
  // value.
  EXPECT_EQ(l.LargeurColonneParNom(QStringLiteral("absent")), l.ColWidths(0));
  l.SetLargeurColonneParNom(QStringLiteral("absent"), 99);
  // The grid's widths flow back into the columns, with the event.
  std::vector<int> changees;
  l.SurTailleColonneChangee = [&](TQelCustomAbstractList*, int n) { changees.push_back(n); };
  // A value other than 0 is planted first, so that the reset by the grid's width can be seen two
  // lines further on.
  l.Colonne(3)->LargeurMM = 120;
  // Grid column 2 is column 3, hence the 3 expected in the event.
  l.SetColWidths(2, 80);
  EXPECT_EQ(l.LargeurColonne(3), 80);
  EXPECT_EQ(l.Colonne(3)->LargeurMM, 0);
  EXPECT_EQ(changees, (std::vector<int>{3}));
  // The same width again rebuilds nothing.
  changees.clear();
  l.SetLargeurColonne(3, 80);
  EXPECT_TRUE(changees.empty());
  // Removing the columns keeps ColCount; the next addition rebuilds it.
  l.SupprimerColonnes();
  EXPECT_EQ(l.NombreColonnes(), 0);
  EXPECT_EQ(l.ColCount(), 5);
  // With no column left to ask, the width comes from the grid: number 2 reads grid column 1.
  EXPECT_EQ(l.LargeurColonne(2), l.ColWidths(1));
  l.AjouterColonne(QStringLiteral("seule"), 100, QString());
  EXPECT_EQ(l.ColCount(), 1);
  EXPECT_EQ(l.ColWidths(0), 100);
}

TEST(QelStringList, NomsVidesOuEnDouble) {
  TMessagesCaptures messages;
  TQelStringList l;
  l.AjouterColonne(QStringLiteral("a"), 30, QString());
  l.AjouterColonne(QString(), 30, QString());
  l.AjouterColonne(QStringLiteral("a"), 40, QString());
  // ASSERT rather than EXPECT, since the next lines index the two entries.
  ASSERT_EQ(TMessagesCaptures::Textes().size(), 2u);
  EXPECT_EQ(TMessagesCaptures::Textes()[0], QStringLiteral("ATTENTION : impossible de gérer une colonne nommée '' "));
  EXPECT_EQ(TMessagesCaptures::Textes()[1], QStringLiteral("ATTENTION : la colonne nommée 'a' existe déjà "));
  // A refused name only raises a message: all three columns exist, and the name 'a' still leads to
  // the first one that bore it.
  EXPECT_EQ(l.NombreColonnes(), 3);
  EXPECT_EQ(l.NumeroColonneParNom(QStringLiteral("a")), 1);
}

TEST(QelStringList, DeplacementsDeColonnes) {
  {
    TListeNommee e;
    TQelStringList& l = e.Liste;
    int deplacee = -1;
    // Both numbers are packed into one: from 2 to 0 gives 2 * 10 + 0 = 20. The event speaks in
    // grid columns.
    l.OnColumnMoved = [&](TQelCustomAbstractList*, int de, int vers) { deplacee = de * 10 + vers; };
    // The user moves column 3 to position 1 (grid column 2 to 0).
    l.DeplacerColonne(2, 0);
    EXPECT_EQ(deplacee, 20);
    EXPECT_EQ(l.NumeroColonneAffichee(1), 3);
    EXPECT_EQ(l.NomColonneAffichee(1), QStringLiteral("c3"));
    EXPECT_EQ(Ordre(l, true), (std::vector<int>{3, 1, 2, 4, 5}));
    EXPECT_EQ(Ordre(l, false), Ordre(l, true));
    // The width travels with the column: c3 was created 50 wide.
    EXPECT_EQ(l.ColWidths(0), 50);
    // The inverse lookup: it takes a column number and gives its position.
    EXPECT_EQ(l.PositionOrdreColonne(3), 1);
  }
  {
    TListeNommee e;
    TQelStringList& l = e.Liste;
    l.DeplacerColonneOrdre(4, 2);
    EXPECT_EQ(Ordre(l, false), (std::vector<int>{1, 4, 2, 3, 5}));
    EXPECT_EQ(Ordre(l, true), Ordre(l, false));
    EXPECT_EQ(l.ColWidths(1), 60);
    // Column 1 stands at position 1 here, so the first argument reads the same as a number or as a
    // position; the other columns each move up one place.
    l.DeplacerColonneOrdre(1, 5);
    EXPECT_EQ(Ordre(l, false), (std::vector<int>{4, 2, 3, 5, 1}));
    EXPECT_EQ(Ordre(l, true), Ordre(l, false));
    EXPECT_EQ(l.ColWidths(4), 30);
  }
}

TEST(QelStringList, AbscissesEtNoms) {
  TListeNommee e;
  TQelStringList& l = e.Liste;
  // bsNone: from 0; columns end at 31, 72, 123, 184, 255.
  struct TCas {
    TBorderStyleListe Bord;
    int X;
    const char* Nom;
  };
  // Each column takes its width plus one pixel of line: 30 + 1 = 31, then 31 + 41 = 72. So 31 is
  // still c1 and 32 is c2; bsSingle shifts these limits by 2. Left of the list there is no name,
  // while beyond the end the last column answers.
  const TCas cas[] = {
      {TBorderStyleListe::bsNone, -1, ""},  {TBorderStyleListe::bsNone, 0, "c1"},
      {TBorderStyleListe::bsNone, 31, "c1"}, {TBorderStyleListe::bsNone, 32, "c2"},
      {TBorderStyleListe::bsNone, 999, "c5"}, {TBorderStyleListe::bsSingle, 1, "c1"},
      {TBorderStyleListe::bsSingle, 33, "c1"}, {TBorderStyleListe::bsSingle, 34, "c2"},
  };
  for (const TCas& c : cas) {
    l.SetBorderStyle(c.Bord);
    EXPECT_EQ(l.NomColonneSousAbscisse(c.X), QString::fromLatin1(c.Nom)) << c.X;
  }
  l.SetBorderStyle(TBorderStyleListe::bsSingle);
  EXPECT_EQ(l.AbscisseColonne(QStringLiteral("c1")), 3);
  // The start is 3 with a border, plus the widths of c1 and c2 with their lines: 75.
  EXPECT_EQ(l.AbscisseColonne(QStringLiteral("c3")), 3 + 31 + 41);
  l.SetBorderStyle(TBorderStyleListe::bsNone);
  EXPECT_EQ(l.AbscisseColonne(QStringLiteral("c2")), 1 + 31);
  TQelStringList vide;
  EXPECT_EQ(vide.NomColonneSousAbscisse(10), QString());
}

TEST(QelStringList, GroupesDeTitres) {
  TListeNommee e;
  TQelStringList& l = e.Liste;
  // Wide enough for the five columns, which take 255 pixels, so the cell rectangles are not cut.
  l.resize(500, 200);
  l.SetRowCount(10);
  l.SetFixedRows(2);
  QRect r = l.CellRect(2, 0);
  // Without any group: unchanged.
  EXPECT_EQ(l.EtendreCelluleTitre(QStringLiteral("c3"), 3, 0, r), 0);
  EXPECT_EQ(r, l.CellRect(2, 0));
  for (const char* nom : {"c2", "c3", "c4"}) l.DefinirGroupeTitre(QString::fromLatin1(nom), 7, 0);
  // The result is the group number, 0 meaning none. The rectangle is widened in place from c2 to
  // c4, grid columns 1 to 3.
  EXPECT_EQ(l.EtendreCelluleTitre(QStringLiteral("c3"), 3, 0, r), 7);
  EXPECT_EQ(r.left(), l.CellRect(1, 0).left());
  EXPECT_EQ(r.right(), l.CellRect(3, 0).right());
  EXPECT_EQ(r.top(), l.CellRect(2, 0).top());
  // A grouped column on another title row: unchanged.
  r = l.CellRect(2, 1);
  EXPECT_EQ(l.EtendreCelluleTitre(QStringLiteral("c3"), 3, 1, r), 0);
  EXPECT_EQ(r, l.CellRect(2, 1));
  // A column without any group spans both title rows.
  r = l.CellRect(0, 1);
  EXPECT_EQ(l.EtendreCelluleTitre(QStringLiteral("c1"), 1, 1, r), 0);
  EXPECT_EQ(r.top(), l.CellRect(0, 0).top());
  EXPECT_EQ(r.bottom(), l.CellRect(0, 1).bottom());
  // Emptied with the columns.
  l.SupprimerColonnes();
  r = l.CellRect(0, 1);
  // The same call stretched the cell over both title rows a moment ago; once the column is gone it
  // must leave the rectangle alone.
  EXPECT_EQ(l.EtendreCelluleTitre(QStringLiteral("c1"), 1, 1, r), 0);
  EXPECT_EQ(r, l.CellRect(0, 1));
}

TEST(QelStringList, BullesDeTitres) {
  TQelStringList l;
  l.AjouterColonne(QStringLiteral("a"), 30, QStringLiteral(" \t "));
  l.AjouterColonne(QStringLiteral("b"), 30, QStringLiteral("Bulle b"));
  EXPECT_EQ(l.HintCursor, 2);
  // A hint made only of blanks counts as no hint, and a number past the last column is answered
  // with false.
  EXPECT_FALSE(l.AvecBulleTitre(1));
  EXPECT_TRUE(l.AvecBulleTitre(2));
  EXPECT_FALSE(l.AvecBulleTitre(3));
  // This call takes a grid column, so 1 is column "b", whereas AvecBulleTitre above takes a column
  // number.
  EXPECT_EQ(l.BulleCelluleTitre(1, 0), QStringLiteral("Bulle b"));
  EXPECT_EQ(l.BulleCelluleTitre(0, 0), QString());
  // The handler serves the column without a hint of its own; its empty answer for "b" leaves that
  // column's hint in place.
  l.OnQelHint = [](TQelCustomAbstractList*, int c, int) { return c == 0 ? QStringLiteral("écran") : QString(); };
  EXPECT_EQ(l.BulleCelluleTitre(0, 0), QStringLiteral("écran"));
  EXPECT_EQ(l.BulleCelluleTitre(1, 0), QStringLiteral("Bulle b"));
}

TEST(QelStringList, ProceduresDesColonnes) {
  TInfoColonneCallbacks c(QStringLiteral("x"), QString(), 30);
  int appels = 0;
  // Adds 10 where its replacement adds 1, so the total of 1 expected below proves that this
  // procedure no longer runs.
  c.SetDrawCell(TQelDrawCellProcObj([&](TQelCustomAbstractList*, int, int, QRect&, TListQelDrawState) { appels += 10; }));
  // The unary plus turns the lambda into a plain function pointer, which picks the other overload.
  // Setting one kind of procedure clears the other.
  c.SetDrawCell(+[](TQelCustomAbstractList*, int, int, QRect&, TListQelDrawState) {});
  EXPECT_FALSE(c.ProcedureDrawCellObj);
  EXPECT_NE(c.ProcedureDrawCell, nullptr);
  c.SetDrawCell(TQelDrawCellProcObj([&](TQelCustomAbstractList*, int, int, QRect&, TListQelDrawState) { ++appels; }));
  EXPECT_EQ(c.ProcedureDrawCell, nullptr);
  QRect r;
  c.DessinerCellule(0, 1, 0, r);
  EXPECT_EQ(appels, 1);
  EXPECT_FALSE(c.EditableAvecProcedureEdition());
  c.SetDrawCellEdition(TQelEditCellProcObj([](TQelCustomAbstractList*, int, int, int& t, bool& suite) {
    t = 13;
    suite = true;
  }));
  EXPECT_TRUE(c.EditableAvecProcedureEdition());
  int touche = 0;
  bool suite = false;
  c.AppliquerProcedureEdition(0, 1, suite, touche);
  EXPECT_EQ(touche, 13);
  EXPECT_TRUE(suite);
  // Having an edition procedure is not enough: the column must also be editable.
  c.Editable = false;
  EXPECT_FALSE(c.EditableAvecProcedureEdition());
}

TEST(QelStringList, ArticleInexistantLaisseUneCelluleVide) {
  TListeNommee e;
  TQelStringList& l = e.Liste;
  // Cell and title backgrounds differ, so the pixel of the blank cell tells which one was painted.
  l.SetColor(0xFFFFFF);
  l.SetFixedColor(0x00FF00);
  l.SetCtl3D(false);
  auto* c2 = static_cast<TInfoColonneCallbacks*>(l.Colonne(2));
  auto* c3 = static_cast<TInfoColonneCallbacks*>(l.Colonne(3));
  c2->SetDrawCell(TQelDrawCellProcObj([](TQelCustomAbstractList*, int, int r, QRect&, TListQelDrawState) {
    if (r == 2) throw EExceptionArticleInexistant(nullptr, 2);
  }));
  c3->SetDrawCell(TQelDrawCellProcObj([](TQelCustomAbstractList* s, int, int, QRect& rect, TListQelDrawState) {
    s->Canvas()->fillRect(rect, Qt::blue);
  }));
  std::vector<int> dessinees;
  l.OnDrawCell = [&](TQelCustomAbstractList*, int c, int r, QRect&, TListQelDrawState) {
    if (r == 2) dessinees.push_back(c);
  };
  // The grab paints the widget before returning, so the procedures above have run and dessinees is
  // filled.
  const QImage image = l.grab().toImage();
  EnregistrerCapture(image, QStringLiteral("liste_article_inexistant"));
  // Row 2: column 2 (grid column 1) blank, column 3 drawn, no OnDrawCell for the blank cell.
  const QRect vide = l.CellRect(1, 2), bleue = l.CellRect(2, 2);
  EXPECT_EQ(DepuisQColor(image.pixel(vide.center())), 0xFFFFFFu);
  EXPECT_EQ(image.pixelColor(bleue.center()), QColor(Qt::blue));
  // Left to right without grid column 1. Grid column 2 is present although it has its own drawing
  // procedure: only the exception suppresses the event.
  EXPECT_EQ(dessinees, (std::vector<int>{0, 2, 3, 4}));
}
