// Keyboard, mouse, selection, drags and editing runs of the list control, driven by real events
// on the offscreen platform, with the program's clock replaced by a manual one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <stdexcept>
#include <vector>

#include "foundation/trace/Trace.h"
#include "support/HorlogeManuelle.h"
#include "ui/listes/Fantome.h"
#include "ui/listes/QelAbstractList.h"
#include "ui/listes/QelStringList.h"
#include "ui/saisie/I_Saisies.h"

namespace {

// A shown list of 20 data rows (numbers 1..20), four columns, no border.
template <class TListe = TQelDrawAbstractList>
struct TListeSaisie {
  // The window owns the list as its Qt child and deletes it on destruction. A test may delete the
  // list earlier, since a destroyed child leaves its parent's children.
  QWidget Fenetre;
  TListe* Liste;
  std::vector<uint32_t> RequetesSelection;
  // ALignes includes the title row: 21 gives rows 0 to 20, where row 0 holds the titles.
  explicit TListeSaisie(int ALignes = 21) {
    Fenetre.resize(600, 500);
    Liste = new TListe(&Fenetre);
    Liste->SetBorderStyle(TBorderStyleListe::bsNone);
    Liste->SetRowCount(ALignes);
    Liste->SetColCount(4);
    Liste->setGeometry(10, 10, 400, 300);
    // Accepts each requested row and notes its number, so a test can tell whether the owner was
    // asked. Tests that need a refusal replace this handler.
    Liste->SurRequeteSelection = [this](TQelCustomAbstractList*, const TListCoord& c) {
      RequetesSelection.push_back(static_cast<uint32_t>(c.Y));
      return true;
    };
    Fenetre.show();
    Fenetre.activateWindow();
    Liste->setFocus();
  }
  // The centre of a cell in the list's widget coordinates.
  [[nodiscard]] QPoint Centre(int ACol, int ARow) const {
    // CellRect counts from the client area while mouse events count from the widget's corner,
    // hence the added client origin.
    return Liste->CellRect(ACol, ARow).center() + Liste->RectangleClient().topLeft();
  }
  // Aims at column 2 because column 0 is fixed and a click there selects nothing.
  [[nodiscard]] QPoint Ligne(int ANumero) const { return Centre(2, ANumero); }
  void Cliquer(int ANumero, Qt::KeyboardModifiers AShift = {}) {
    QTest::mouseClick(Liste, Qt::LeftButton, AShift, Ligne(ANumero));
  }
  // Sets the selection through the list's own methods, without a mouse or key event, after
  // emptying what was selected before.
  void Selectionner(std::initializer_list<int> ANumeros) {
    Liste->ViderSelection();
    for (int n : ANumeros) Liste->AjouterLigneSelection(n);
  }
  // LigneSelectionnee counts from 1. The rows come back in the list's own order, so comparing with
  // a vector checks that order as well as the content.
  [[nodiscard]] std::vector<int> Selection() const {
    std::vector<int> r;
    for (int i = 1; i <= Liste->NombreSelectionnees(); ++i) r.push_back(Liste->LigneSelectionnee(i));
    return r;
  }
  // Sends a mouse event straight to the list (points outside it included).
  void Souris(QEvent::Type AType, QPoint APoint, Qt::MouseButton ABouton = Qt::LeftButton,
              Qt::KeyboardModifiers AShift = {}) {
    // Follows Qt's convention for the held buttons: a release no longer includes the button that
    // went up, while a move still carries it but names no button as its cause.
    const Qt::MouseButtons boutons = AType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(ABouton);
    QMouseEvent e(AType, QPointF(APoint), QPointF(Liste->mapToGlobal(APoint)),
                  AType == QEvent::MouseMove ? Qt::NoButton : ABouton, boutons, AShift);
    // sendEvent delivers before it returns, so a test can check the list's state on its next line.
    QApplication::sendEvent(Liste, &e);
  }
};

// Both ends are included: Plage(5, 7) is 5, 6, 7. A start above the end gives an empty vector.
std::vector<int> Plage(int ADe, int AA) {
  std::vector<int> r;
  for (int i = ADe; i <= AA; ++i) r.push_back(i);
  return r;
}

}  // namespace

TEST(QelListeSaisie, ClicsEtendentBasculentOuRemplacentLaSelection) {
  struct TCas {
    const char* Nom;
    std::vector<int> Avant;
    int Ligne;
    Qt::KeyboardModifiers Shift;
    TQelOptions Options;
    std::vector<int> Apres;
  };
  const TQelOptions multi = OptionQel(AvecMultiSelec);
  // With 3 and 7 selected, Shift above the range keeps 3 as the start (3 to 10), Shift below it
  // keeps 7 as the end (1 to 7), and Shift inside it runs from the clicked row to 7. With nothing
  // selected there is no end to extend from, so Shift selects nothing. Under AvecToggle alone,
  // clicking the selected row empties the selection and clicking another row replaces it.
  const std::vector<TCas> cas = {
      {"Shift au-dessus", {3, 7}, 10, Qt::ShiftModifier, multi, Plage(3, 10)},
      {"Shift en dessous", {3, 7}, 1, Qt::ShiftModifier, multi, Plage(1, 7)},
      {"Shift entre", {3, 7}, 5, Qt::ShiftModifier, multi, Plage(5, 7)},
      {"Shift sans selection", {}, 5, Qt::ShiftModifier, multi, {}},
      {"Ctrl sur une ligne choisie", {3, 7}, 7, Qt::ControlModifier, multi, {3}},
      {"Ctrl sur une autre", {3, 7}, 9, Qt::ControlModifier, multi, {3, 7, 9}},
      {"clic simple", {3, 7}, 9, {}, multi, {9}},
      {"bascule seule sur la choisie", {4}, 4, {}, OptionQel(AvecToggle), {}},
      {"bascule seule sur une autre", {4}, 6, {}, OptionQel(AvecToggle), {6}},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Nom);
    TListeSaisie<> l;
    l.Liste->SetQelOptions(c.Options);
    l.Selectionner(std::initializer_list<int>());
    // Selectionner takes an initializer list, which cannot be built from the case's vector, so the
    // rows are added one at a time.
    for (int n : c.Avant) l.Liste->AjouterLigneSelection(n);
    // Forgets requests made while the starting rows were set up, leaving just those caused by the
    // click.
    l.RequetesSelection.clear();
    l.Cliquer(c.Ligne, c.Shift);
    EXPECT_EQ(l.Selection(), c.Apres);
    // Unselecting never asks the owner.
    if (c.Shift == Qt::ControlModifier && c.Apres.size() < c.Avant.size()) {
      EXPECT_TRUE(l.RequetesSelection.empty());
    }
  }
}

TEST(QelListeSaisie, LesLignesRefuseesRestentHorsDeLaPlageEtChaqueChangementEstSignale) {
  TListeSaisie<> l;
  // Row 5 is refused, so extending from 3 to 7 must skip it and still go on to 6 and 7.
  l.Liste->SurRequeteSelection = [](TQelCustomAbstractList*, const TListCoord& c) { return c.Y != 5; };
  int selections = 0, infos = 0;
  std::vector<char> ordre;
  l.Liste->SurSelection = [&](TQelCustomAbstractList*) { ordre.push_back('s'), ++selections; };
  l.Liste->SurAfficherInfos = [&](TQelCustomAbstractList*) { ordre.push_back('i'), ++infos; };
  l.Selectionner({3});
  l.Cliquer(7, Qt::ShiftModifier);
  EXPECT_EQ(l.Selection(), (std::vector<int>{3, 4, 6, 7}));
  // Stops the test before the two indexed reads below if fewer than two signals came. SurSelection
  // has to precede SurAfficherInfos.
  ASSERT_GE(ordre.size(), 2u);
  EXPECT_EQ(ordre[0], 's');
  EXPECT_EQ(ordre[1], 'i');
  // A click on a title cell or a fixed column selects nothing.
  l.Cliquer(0);
  QTest::mouseClick(l.Liste, Qt::LeftButton, {}, l.Centre(0, 9));
  EXPECT_EQ(l.Selection(), (std::vector<int>{3, 4, 6, 7}));
}

TEST(QelListeSaisie, Touches) {
  {
    SCOPED_TRACE("Bas sans selection choisit la ligne courante");
    TListeSaisie<> l;
    // With nothing selected, the first Down takes the current row, 1, instead of stepping past it.
    // The second one moves both the selection and the current row to 2.
    QTest::keyClick(l.Liste, Qt::Key_Down);
    EXPECT_EQ(l.Selection(), (std::vector<int>{1}));
    QTest::keyClick(l.Liste, Qt::Key_Down);
    EXPECT_EQ(l.Selection(), (std::vector<int>{2}));
    EXPECT_EQ(l.Liste->Courant().Y, 2);
    QTest::keyClick(l.Liste, Qt::Key_End);
    EXPECT_EQ(l.Selection(), (std::vector<int>{20}));
    QTest::keyClick(l.Liste, Qt::Key_Home);
    // Home stops at row 1, the first data row, and not at the title row 0.
    EXPECT_EQ(l.Selection(), (std::vector<int>{1}));
  }
  {
    SCOPED_TRACE("une liste modifiable bouge la selection, pas la ligne courante");
    TListeSaisie<> l;
    l.Liste->SetQelOptions(OptionQel(AvecModification));
    l.Selectionner({4});
    QTest::keyClick(l.Liste, Qt::Key_Down);
    QTest::keyClick(l.Liste, Qt::Key_Down);
    // Two Downs take the selection from 4 to 6 while the current row stays at 1, so under
    // AvecModification the keys must step from the selected row. Stepping from the current row
    // would give 2.
    EXPECT_EQ(l.Selection(), (std::vector<int>{6}));
    EXPECT_EQ(l.Liste->Courant().Y, 1);
    QTest::keyClick(l.Liste, Qt::Key_Up);
    EXPECT_EQ(l.Selection(), (std::vector<int>{5}));
  }
  {
    SCOPED_TRACE("Suppr");
    TListeSaisie<> l;
    int suppressions = 0;
    l.Liste->SurSuppression = [&](TQelCustomAbstractList*) { ++suppressions; };
    QTest::keyClick(l.Liste, Qt::Key_Delete);
    EXPECT_EQ(suppressions, 0);  // nothing selected
    l.Selectionner({2, 5});
    QTest::keyClick(l.Liste, Qt::Key_Delete);
    EXPECT_EQ(suppressions, 0);  // the list holds no AvecSuppression
    l.Liste->SetQelOptions(OptionQel(AvecMultiSelec) | OptionQel(AvecSuppression));
    QTest::keyClick(l.Liste, Qt::Key_Delete);
    // Two rows are selected but one key press signals once: the handler is called per deletion
    // request, not per row.
    EXPECT_EQ(suppressions, 1);
    // The owner's refusal comes on top of the two earlier conditions, a selection and
    // AvecSuppression, and keeps the count at 1.
    l.Liste->SurRequeteSuppression = [](TQelCustomAbstractList*, const TListCoord&) { return false; };
    QTest::keyClick(l.Liste, Qt::Key_Delete);
    EXPECT_EQ(suppressions, 1);
  }
}

TEST(QelListeSaisie, RechercheAuClavierSurLHorlogeDuProgramme) {
  // Declared before the list, so it is destroyed after it and the list lives its whole life on the
  // manual clock.
  THorlogeManuelleInstallee horloge;
  TListeSaisie<> l;
  std::vector<QString> cherches;
  // The handler turns the typed text into a row number, with -1 for no match. Recording each text
  // shows exactly when the list searched and with which buffer.
  l.Liste->SurParseur = [&](TQelCustomAbstractList*, const QString& c) {
    cherches.push_back(c);
    return c == QLatin1String("du") ? 12 : -1;
  };
  QTest::keyClick(l.Liste, Qt::Key_D);
  // A gap of exactly 1000 ms still continues the text, so U is searched as "du" and finds row 12.
  horloge->Avancer(1000);
  QTest::keyClick(l.Liste, Qt::Key_U);
  EXPECT_EQ(l.Selection(), (std::vector<int>{12}));
  EXPECT_EQ(l.Liste->Tampon(), QStringLiteral("du"));
  // Backspace shortens the buffer to "d" and searches again, which accounts for the third recorded
  // text.
  QTest::keyClick(l.Liste, Qt::Key_Backspace);
  // One millisecond past the limit starts a new text: X is searched as "x", not as "dx".
  horloge->Avancer(1001);
  QTest::keyClick(l.Liste, Qt::Key_X);
  EXPECT_EQ(cherches, (std::vector<QString>{QStringLiteral("d"), QStringLiteral("du"), QStringLiteral("d"),
                                            QStringLiteral("x")}));
}

TEST(QelListeSaisie, GlisserPourSupprimerAvecFantome) {
  struct TCas {
    const char* Nom;
    bool AttendreMinuterie;  // the 400 ms elapse instead of a 6 px move
    QPoint Relachement;      // offset from the press point
    int Suppressions;
  };
  // The offsets apply to a press on row 3 in column 2 of a list 400 px wide and 300 px high: 400
  // px down and 300 px left both end outside it, 20 px down stays inside.
  const std::vector<TCas> cas = {
      {"6 px puis lache dehors", false, QPoint(0, 400), 1},
      {"6 px puis lache dedans", false, QPoint(0, 20), 0},
      {"minuterie puis lache dehors", true, QPoint(-300, 0), 1},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Nom);
    THorlogeManuelleInstallee horloge;
    TListeSaisie<> l;
    l.Liste->SetQelOptions(OptionQel(AvecMultiSelec) | OptionQel(AvecSuppression));
    int suppressions = 0;
    l.Liste->SurSuppression = [&](TQelCustomAbstractList*) { ++suppressions; };
    const QPoint presse = l.Ligne(3);
    l.Souris(QEvent::MouseButtonPress, presse);
    EXPECT_EQ(l.Selection(), (std::vector<int>{3}));
    EXPECT_EQ(l.Liste->Fantome(), nullptr);
    if (c.AttendreMinuterie) {
      // Checks both sides of the delay: nothing at 399 ms, the ghost at 400 ms.
      horloge->Avancer(399);
      EXPECT_EQ(l.Liste->Fantome(), nullptr);
      horloge->Avancer(1);
    } else {
      // The distance is measured from the press and not from the previous move: 5 px shows
      // nothing, and the next event, a single pixel further, reaches the threshold of 6.
      l.Souris(QEvent::MouseMove, presse + QPoint(5, 0));
      EXPECT_EQ(l.Liste->Fantome(), nullptr);
      l.Souris(QEvent::MouseMove, presse + QPoint(6, 0));
    }
    ASSERT_NE(l.Liste->Fantome(), nullptr);
    EXPECT_TRUE(l.Liste->FantomeAffiche());
    EXPECT_EQ(l.Liste->Fantome()->Caption(), QStringLiteral("            "));
    // The QPointer turns null when the ghost is deleted, so the check after the release tells
    // deletion from mere hiding. It also requires the deletion to be immediate, since no event
    // loop runs in between.
    QPointer<TFantome> fantome = l.Liste->Fantome();
    l.Souris(QEvent::MouseMove, presse + QPoint(0, 10));
    // Colours keep blue in the high byte and red in the low byte, so 0x800000 is dark blue and
    // 0x0000FF is red.
    EXPECT_EQ(fantome->Couleur(), 0x800000u);  // navy over the list
    l.Souris(QEvent::MouseMove, presse + QPoint(0, 400));
    EXPECT_EQ(fantome->Couleur(), 0x0000FFu);  // red outside
    EXPECT_EQ(fantome->CouleurPolice(), clWhite);
    // The release point decides, not the last move: in the second case the pointer was last seen
    // 400 px below the press, yet a release 20 px below it deletes nothing.
    l.Souris(QEvent::MouseButtonRelease, presse + c.Relachement);
    EXPECT_EQ(suppressions, c.Suppressions);
    EXPECT_TRUE(fantome.isNull());
    EXPECT_FALSE(l.Liste->FantomeAffiche());
    EXPECT_EQ(l.Liste->TypeGlisser(), TTypeGlisser::Aucun);
    EXPECT_TRUE(l.Liste->ShowHint);
  }
}

TEST(QelListeSaisie, GlisserPourDeplacerDonneLePointDeRelachement) {
  THorlogeManuelleInstallee horloge;
  TListeSaisie<> l;
  l.Liste->SetQelOptions(OptionQel(AvecMultiSelec) | OptionQel(AvecDeplacement));
  std::vector<QPoint> deplacements;
  l.Liste->SurDeplacement = [&](TQelCustomAbstractList*, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y) {
    deplacements.emplace_back(X, Y);
  };
  // Ctrl+Alt at the press chooses a move. The same press without them starts a deletion drag when
  // AvecSuppression is set.
  const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
  const QPoint presse = l.Ligne(4);
  l.Souris(QEvent::MouseButtonPress, presse, Qt::LeftButton, ctrlAlt);
  // A move shows its ghost within 10 ms, with no mouse movement, where a deletion drag still has
  // nothing at 399 ms.
  horloge->Avancer(10);
  ASSERT_NE(l.Liste->Fantome(), nullptr);
  EXPECT_EQ(l.Liste->TypeGlisser(), TTypeGlisser::Deplacement);
  l.Souris(QEvent::MouseMove, presse + QPoint(0, 500), Qt::LeftButton, ctrlAlt);
  EXPECT_EQ(l.Liste->Fantome()->Couleur(), 0x008000u);  // green outside the list
  l.Souris(QEvent::MouseButtonRelease, presse + QPoint(30, 500), Qt::LeftButton, ctrlAlt);
  // The handler receives the release point, 30 px right of the last move, in coordinates relative
  // to the list even though it lies outside.
  EXPECT_EQ(deplacements, (std::vector<QPoint>{presse + QPoint(30, 500)}));
  EXPECT_EQ(l.Liste->Fantome(), nullptr);
  // Without AvecDeplacement, Ctrl+Alt arms nothing and leaves the selection alone.
  l.Liste->SetQelOptions(OptionQel(AvecMultiSelec));
  l.Selectionner({9});
  l.Souris(QEvent::MouseButtonPress, l.Ligne(2), Qt::LeftButton, ctrlAlt);
  // 1000 ms exceeds the delays of both kinds of drag, so a timer armed by mistake would have shown
  // its ghost by now.
  horloge->Avancer(1000);
  EXPECT_EQ(l.Liste->Fantome(), nullptr);
  EXPECT_EQ(l.Selection(), (std::vector<int>{9}));
}

TEST(QelListeSaisie, LeFantomeEstLibereSurChaqueFin) {
  enum class TFin { PerteFocus, SortieSouris, ListeDetruite };
  // Each way of ending starts from the same state, a deletion drag whose ghost is already shown,
  // and must delete the ghost before the common checks below.
  for (TFin fin : {TFin::PerteFocus, TFin::SortieSouris, TFin::ListeDetruite}) {
    SCOPED_TRACE(static_cast<int>(fin));
    THorlogeManuelleInstallee horloge;
    TListeSaisie<> l;
    l.Liste->SetQelOptions(OptionQel(AvecSuppression));
    l.Souris(QEvent::MouseButtonPress, l.Ligne(2));
    horloge->Avancer(400);
    QPointer<TFantome> fantome = l.Liste->Fantome();
    ASSERT_FALSE(fantome.isNull());
    EXPECT_FALSE(l.Liste->ShowHint);  // hints suspended while the ghost is shown
    switch (fin) {
      case TFin::PerteFocus: {
        QFocusEvent e(QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(l.Liste, &e);
        break;
      }
      case TFin::SortieSouris: {
        // A drag keeps its ghost while the button is held: the application's button state is
        // global, and a test run before this one may have left it held.
        const bool tenu = QApplication::mouseButtons() & Qt::LeftButton;
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(l.Liste, &e);
        // With the button held, the leave event must not end the drag. The focus loss sent here
        // ends it instead, so the common checks hold in either state.
        if (tenu) {
          EXPECT_FALSE(fantome.isNull());
          QFocusEvent perte(QEvent::FocusOut, Qt::OtherFocusReason);
          QApplication::sendEvent(l.Liste, &perte);
        }
        break;
      }
      // The list leaves its window's children as it is deleted, so the window will not delete it
      // again. Its ghost has to go with it.
      case TFin::ListeDetruite: delete l.Liste; break;
    }
    EXPECT_TRUE(fantome.isNull());
    // After ListeDetruite the Liste pointer dangles and must not be read.
    if (fin != TFin::ListeDetruite) {
      EXPECT_FALSE(l.Liste->FantomeAffiche());
      EXPECT_TRUE(l.Liste->ShowHint);
    }
  }
}

TEST(QelListeSaisie, UneErreurDuGestionnaireDePressionEstTracee) {
  TListeSaisie<> l;
  l.Liste->OnMouseDown = [](TQelCustomAbstractList*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    // The exception is thrown inside a Qt event handler, so the list has to catch it there and
    // write its text to the trace rather than let it travel through Qt's event delivery.
    throw std::runtime_error("panne");
  };
  QString trace;
  TCustomTraceur* global = TraceurGlobal();
  // The tracer is global and the handler set below refers to a local string, so the former handler
  // must be back in place before the test returns.
  const TTraceChangeEvent avant = global->OnTraceChangeEvent();
  global->SetOnTraceChangeEvent([&](TCustomTraceur*, const QString& ligne) { trace += ligne; });
  l.Cliquer(3);
  global->SetOnTraceChangeEvent(avant);
  EXPECT_TRUE(trace.contains(QStringLiteral("panne"))) << trace.toStdString();
  EXPECT_EQ(l.Selection(), (std::vector<int>{3}));  // the press itself went through
}

TEST(QelListeSaisie, BulleDeTitreSurClicDroit) {
  TListeSaisie<> l;
  l.Liste->ShowQelHint = true;
  // Only column 2 has a text. The empty string for the other columns means no bubble.
  l.Liste->OnQelHint = [](TQelCustomAbstractList*, int ACol, int) {
    return ACol == 2 ? QStringLiteral("Nom de l'élève") : QString();
  };
  // A title cell without a text shows nothing.
  l.Souris(QEvent::MouseButtonPress, l.Centre(1, 0), Qt::RightButton);
  EXPECT_EQ(l.Liste->Fantome(), nullptr);
  l.Souris(QEvent::MouseButtonRelease, l.Centre(1, 0), Qt::RightButton);
  l.Souris(QEvent::MouseButtonPress, l.Centre(2, 0), Qt::RightButton);
  ASSERT_NE(l.Liste->Fantome(), nullptr);
  EXPECT_TRUE(l.Liste->BulleTitreAffichee());
  EXPECT_EQ(l.Liste->Fantome()->Caption(), QStringLiteral("Nom de l'élève"));
  // Green and red are at FF and blue at E1, which gives a pale yellow.
  EXPECT_EQ(l.Liste->Fantome()->Couleur(), 0xE1FFFFu);
  // A left press is ignored while the bubble shows; the right release frees it.
  l.Souris(QEvent::MouseButtonPress, l.Ligne(4));
  // Row 4 would have been selected by this press had the bubble not been showing.
  EXPECT_EQ(l.Selection(), std::vector<int>{});
  l.Souris(QEvent::MouseButtonRelease, l.Centre(2, 0), Qt::RightButton);
  EXPECT_EQ(l.Liste->Fantome(), nullptr);
  EXPECT_FALSE(l.Liste->BulleTitreAffichee());
}

TEST(QelListeSaisie, TaillerUneColonneParSaZoneDePrise) {
  TListeSaisie<> l;
  l.Liste->SetOptions(l.Liste->Options() | OptionListe(goColSizing));
  // Column 1 ends at 64 + 1 + 64 = 129 (its line at 129): the zone reaches 3 px either side.
  const QPoint titre(0, l.Centre(1, 0).y());
  l.Souris(QEvent::MouseMove, titre + QPoint(129, 0));
  EXPECT_EQ(l.Liste->cursor().shape(), Qt::SplitHCursor);
  // At x = 100 the pointer is 29 px from the boundary, so the split cursor must give way to the
  // arrow again.
  l.Souris(QEvent::MouseMove, titre + QPoint(100, 0));
  EXPECT_EQ(l.Liste->cursor().shape(), Qt::ArrowCursor);
  // Takes both edges of the zone and its middle. The new width must follow the distance dragged
  // and not the pointer's position, so 126 to 146 and 132 to 152 both give 64 + 20 = 84.
  for (int x : {126, 129, 132}) {
    SCOPED_TRACE(x);
    l.Souris(QEvent::MouseButtonPress, titre + QPoint(x, 0));
    EXPECT_EQ(l.Liste->EtatGrille(), TEtatGrille::TailleColonne);
    l.Souris(QEvent::MouseMove, titre + QPoint(x + 20, 0));
    l.Souris(QEvent::MouseButtonRelease, titre + QPoint(x + 20, 0));
    EXPECT_EQ(l.Liste->EtatGrille(), TEtatGrille::Normal);
    EXPECT_EQ(l.Liste->ColWidths(1), 84);
    // Puts the boundary back at 129 for the next pass. Otherwise the next press would fall outside
    // the zone.
    l.Liste->SetColWidths(1, 64);
  }
  // 122 is 7 px before the boundary, beyond the 3 px reach, so the press sizes nothing.
  l.Souris(QEvent::MouseButtonPress, titre + QPoint(122, 0));
  EXPECT_EQ(l.Liste->EtatGrille(), TEtatGrille::Normal);
  l.Souris(QEvent::MouseButtonRelease, titre + QPoint(122, 0));
}

namespace {

// A list with named columns whose edit procedures are written by the test.
struct TListeColonnes : TListeSaisie<TQelStringList> {
  // The cells whose edit procedure was called, in call order.
  std::vector<TListCoord> Editees;
  TListeColonnes() {
    for (const char* nom : {"A", "B", "C", "D"}) Liste->AjouterColonne(QString::fromLatin1(nom), 64, QString());
    // Without fixed columns the first column, A, has index 0 and can be edited like the others.
    Liste->SetFixedCols(0);
  }
  // n counts columns from 1, while the procedure receives an index from 0: Editer(3, ...) concerns
  // column C and records cells with X = 2. AProc is copied into the stored procedure, but the
  // locals it captures by reference must outlive the edits.
  void Editer(int n, std::function<void(int Col, int Row, int& Touche, bool& Continuer)> AProc) {
    // The cast is unchecked: it relies on AjouterColonne creating TInfoColonneCallbacks objects.
    auto* c = static_cast<TInfoColonneCallbacks*>(Liste->Colonne(n));
    c->SetDrawCellEdition(TQelEditCellProcObj(
        [this, AProc](TQelCustomAbstractList* l, int col, int row, int& touche, bool& continuer) {
          EXPECT_TRUE(l->SaisieEnCours);
          // Recorded before AProc runs, so a call that throws is counted too.
          Editees.push_back({col, row});
          AProc(col, row, touche, continuer);
        }));
  }
};

}  // namespace

TEST(QelListeSaisie, CourseDeModificationParLesProceduresDesColonnes) {
  TListeColonnes l;
  int modifications = 0, fins = 0;
  l.Liste->SetQelOptions(OptionQel(AvecModification));
  l.Liste->SurModification = [&](TQelCustomAbstractList*) { ++modifications; };
  l.Liste->SurTerminerEdition = [&](TQelCustomAbstractList*) { ++fins; };
  // Column C is edited twice with Enter (one row down each time), then the edit stops.
  int restant = 2;
  l.Editer(3, [&](int, int, int& touche, bool& continuer) {
    touche = tvRetour;
    // restant is tested before it is decreased: the calls see 2, 1 and 0, so the first two
    // continue and the third stops. That makes three calls, on rows 5, 6 and 7.
    continuer = restant-- > 0;
  });
  QTest::mouseDClick(l.Liste, Qt::LeftButton, {}, l.Centre(2, 5));
  // The whole run counts as one modification and one end, however many cells it goes through.
  EXPECT_EQ(modifications, 1);
  EXPECT_EQ(fins, 1);
  EXPECT_EQ(l.Editees, (std::vector<TListCoord>{{2, 5}, {2, 6}, {2, 7}}));
  // The selection has followed the edits down to the last edited row.
  EXPECT_EQ(l.Selection(), (std::vector<int>{7}));
  EXPECT_EQ(l.Liste->TypeGlisser(), TTypeGlisser::Aucun);
  // Once the run is over the grid must be selecting by range again, with goEditing off.
  EXPECT_TRUE(l.Liste->AOption(goRangeSelect));
  EXPECT_FALSE(l.Liste->AOption(goEditing));
  // A column without edit procedure: SurModification, no edit.
  l.Editees.clear();
  QTest::mouseDClick(l.Liste, Qt::LeftButton, {}, l.Centre(1, 3));
  EXPECT_EQ(modifications, 2);
  EXPECT_TRUE(l.Editees.empty());
}

TEST(QelListeSaisie, UneProcedureDEditionQuiLeveRendLesDrapeauxEtLesBulles) {
  TListeColonnes l;
  l.Liste->SetQelOptions(OptionQel(AvecModification));
  l.Editer(2, [&](int, int, int&, bool&) {
    // SaisieProgrammeEnCours is static, hence shared by all lists: left set after an exception, it
    // would still be set for every other list.
    EXPECT_TRUE(TQelCustomAbstractList::SaisieProgrammeEnCours);
    EXPECT_FALSE(l.Liste->ShowHint);
    throw std::runtime_error("saisie");
  });
  // Called directly and not through a mouse event, so the exception reaches this check. The run
  // must restore its flags and hints and still let the exception through.
  EXPECT_THROW(l.Liste->EditionModification({1, 4}), std::runtime_error);
  EXPECT_EQ(l.Editees.size(), 1u);
  EXPECT_FALSE(l.Liste->SaisieEnCours);
  EXPECT_FALSE(TQelCustomAbstractList::SaisieProgrammeEnCours);
  EXPECT_TRUE(l.Liste->ShowHint);
  EXPECT_EQ(l.Liste->TypeGlisser(), TTypeGlisser::Aucun);
  EXPECT_FALSE(l.Liste->AOption(goEditing));
}

TEST(QelListeSaisie, CourseDeCreationJusquAUnArret) {
  TListeColonnes l;
  l.Liste->SetQelOptions(OptionQel(AvecCreation));
  // Makes row 1 a second fixed row under the titles. The click on it below starts the creation,
  // and each record is typed there.
  l.Liste->SetFixedRows(2);
  // B and D are editable; a third record is refused by D's procedure.
  int records = 0;
  l.Editer(2, [&](int, int, int& touche, bool&) { touche = tvRetour; });
  l.Editer(4, [&](int, int, int& touche, bool& continuer) {
    touche = tvRetour;
    // records is increased first: the calls see 1, 2 and 3, so D's procedure accepts two records
    // and stops the run on the third.
    continuer = ++records < 3;
  });
  QTest::mouseClick(l.Liste, Qt::LeftButton, {}, l.Centre(0, 1));
  // Each record visits B (1) then D (3), skipping A and C, which have no procedure. After D the
  // run returns to B on the same row, giving three records of two cells.
  EXPECT_EQ(l.Editees, (std::vector<TListCoord>{{1, 1}, {3, 1}, {1, 1}, {3, 1}, {1, 1}, {3, 1}}));
  EXPECT_EQ(l.Liste->TypeGlisser(), TTypeGlisser::Aucun);
}

TEST(QelListeSaisie, ContinuationParDefautSelonLaTouche) {
  TQelDrawAbstractList l;
  struct TCas {
    int Touche;
    TListCoord Offset;
  };
  // Offsets are {columns, rows}: Enter goes down one row, the forward tabulation goes one column
  // right, and tvAucune stays in place.
  const std::vector<TCas> cas = {{tvAucune, {0, 0}},          {tvRetour, {0, 1}},         {tvFlecheBas, {0, 1}},
                                 {tvPageBas, {0, 1}},         {tvTabulationArriere, {-1, 0}}, {tvDebut, {-1, 0}},
                                 {tvFlecheGauche, {-1, 0}},   {tvFlecheHaut, {0, -1}},    {tvPageHaut, {0, -1}},
                                 {tvTabulationAvant, {1, 0}}, {tvFin, {1, 0}},            {tvFlecheDroite, {1, 0}}};
  for (const TCas& c : cas) {
    // Starts from a value that no case expects, so the {0, 0} of tvAucune shows that the method
    // writes the offset itself.
    TListCoord o{9, 9};
    l.ContinuerEditionParDefaut({1, 1}, c.Touche, o);
    EXPECT_EQ(o, c.Offset) << c.Touche;
  }
  EXPECT_EQ(ToucheDeValidationDepuisOctet(1), tvRetour);
  EXPECT_EQ(ToucheDeValidationDepuisOctet(2), tvTabulationAvant);
  EXPECT_EQ(ToucheDeValidationDepuisOctet(7), tvAucune);
}

TEST(QelListeSaisie, DeplacerUneColonneParSonTitre) {
  TListeSaisie<> l;
  l.Liste->SetOptions(l.Liste->Options() | OptionListe(goColMoving));
  // The width of 40 marks the column, so its new place can be read from the widths: after the move
  // it is at 3, and index 1 holds a neighbour of width 64.
  l.Liste->SetColWidths(1, 40);
  std::vector<std::pair<int, int>> deplacees;
  l.Liste->OnColumnMoved = [&](TQelCustomAbstractList*, int de, int a) { deplacees.emplace_back(de, a); };
  // Puts the current cell in the column about to move, so that its X must go from 1 to 3.
  l.Liste->DeplacerCourant(1, 3, true);
  l.Souris(QEvent::MouseButtonPress, l.Centre(1, 0));
  EXPECT_EQ(l.Liste->EtatGrille(), TEtatGrille::DeplacementColonne);
  l.Souris(QEvent::MouseMove, l.Centre(3, 0));
  l.Souris(QEvent::MouseButtonRelease, l.Centre(3, 0));
  EXPECT_EQ(deplacees, (std::vector<std::pair<int, int>>{{1, 3}}));
  EXPECT_EQ(l.Liste->ColWidths(3), 40);
  EXPECT_EQ(l.Liste->ColWidths(1), 64);
  EXPECT_EQ(l.Liste->Courant().X, 3);  // the current cell follows its column
  EXPECT_EQ(l.Liste->EtatGrille(), TEtatGrille::Normal);
}

TEST(QelListeSaisie, PendantUneSaisieLaListeNeFaitQueTerminerOuPrendreLeFocus) {
  TListeSaisie<> l;
  // This function pointer is global, so it is saved here and restored after the click, or later
  // tests would find their lists blocked.
  const TEstEnSaisieDynamique avant = EstEnSaisieDynamique;
  EstEnSaisieDynamique = [] { return true; };
  l.Cliquer(4);
  EXPECT_EQ(l.Selection(), std::vector<int>{});
  EstEnSaisieDynamique = avant;
  // The list's own input: a selection request ends it and is refused.
  l.Liste->SaisieEnCours = true;
  EXPECT_FALSE(l.Liste->RequeteSelection({1, 4}));
  EXPECT_FALSE(l.Liste->Molette(true));
  l.Liste->SaisieEnCours = false;
  // The same cell is accepted once the flag is down, which shows that the flag alone caused the
  // refusal above.
  EXPECT_TRUE(l.Liste->RequeteSelection({1, 4}));
  EXPECT_FALSE(l.Liste->RequeteSelection({0, 4}));  // a fixed column
  EXPECT_FALSE(l.Liste->RequeteSelection({1, 0}));  // a title row
}

TEST(QelListeSaisie, LaFenetreActiveAuDebutDuRelachementEstReactiveeEnsuite) {
  TListeSaisie<> l;
  QWidget autre;
  autre.resize(100, 100);
  autre.show();
  // The list's window must be the active one when the release begins, since that is the window to
  // be brought back.
  QApplication::setActiveWindow(&l.Fenetre);
  ASSERT_EQ(QApplication::activeWindow(), &l.Fenetre);
  // What the release runs activates another window.
  l.Liste->OnMouseUp = [&](TQelCustomAbstractList*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    QApplication::setActiveWindow(&autre);
  };
  l.Souris(QEvent::MouseButtonPress, l.Ligne(3));
  l.Souris(QEvent::MouseButtonRelease, l.Ligne(3));
  // Runs whatever the release left queued before the active window is read.
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), &l.Fenetre);

  // A form that was not active as the release began is left as it is.
  QApplication::setActiveWindow(&autre);
  ASSERT_EQ(QApplication::activeWindow(), &autre);
  // Without its handler the release activates nothing itself, so a change of window here could
  // only come from the list wrongly bringing its own form forward.
  l.Liste->OnMouseUp = nullptr;
  l.Souris(QEvent::MouseButtonPress, l.Ligne(4));
  l.Souris(QEvent::MouseButtonRelease, l.Ligne(4));
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), &autre);
}

TEST(QelListeSaisie, LesCrochetsDeTailleEtDeDeplacementDeColonneDoiventAccepter) {
  // Column 1 ends at 129 on the title row; sizing drags its boundary 20 px right (84 wide),
  // moving drags its title onto column 3.
  struct TCas {
    const char* Nom;
    bool Taille;               // sizing (else moving)
    int RefuseALaPression;     // the hook refuses this column at the press (-1: none)
    int RefuseALaFin;          // the hook refuses this new width / target (-1: none)
    TEtatGrille EtatApresPression;
    int LargeurCol1Attendue;   // after the release
    int Deplacements;          // OnColumnMoved calls
  };
  // Sizing cases start with column 1 at 64, moving cases at 40. A width of 64 after an accepted
  // move therefore belongs to the neighbour that took index 1, while 40 means that the column
  // stayed in place.
  const std::vector<TCas> cas = {
      {"taille sans refus", true, -1, -1, TEtatGrille::TailleColonne, 84, 0},
      {"taille refusee pour la colonne", true, 1, -1, TEtatGrille::Normal, 64, 0},
      {"nouvelle largeur refusee", true, -1, 84, TEtatGrille::TailleColonne, 64, 0},
      {"deplacement sans refus", false, -1, -1, TEtatGrille::DeplacementColonne, 64, 1},
      {"deplacement refuse pour la colonne", false, 1, -1, TEtatGrille::Normal, 40, 0},
      {"nouvelle place refusee", false, -1, 3, TEtatGrille::DeplacementColonne, 40, 0},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Nom);
    TListeSaisie<> l;
    l.Liste->SetOptions(l.Liste->Options() | OptionListe(c.Taille ? goColSizing : goColMoving));
    int deplacements = 0;
    l.Liste->OnColumnMoved = [&](TQelCustomAbstractList*, int, int) { ++deplacements; };
    std::vector<std::pair<int, int>> demandes;
    // One function serves both hooks. The first call recorded is taken as the one made at the
    // press and is judged by its column; later calls are judged by the proposed width or target. A
    // limit of -1 matches neither, so it refuses nothing.
    const auto crochet = [&](TQelCustomAbstractList* ASender, int ACol, int AValeur) {
      EXPECT_EQ(ASender, l.Liste);
      demandes.emplace_back(ACol, AValeur);
      const bool pression = demandes.size() == 1;
      return !(pression ? ACol == c.RefuseALaPression : AValeur == c.RefuseALaFin);
    };
    const QPoint titre(0, l.Centre(1, 0).y());
    if (c.Taille) {
      l.Liste->SurAutoriserTailleColonne = crochet;
      l.Souris(QEvent::MouseMove, titre + QPoint(129, 0));
      // The hook is already consulted on hovering, so a column that may not be sized keeps the
      // arrow cursor.
      EXPECT_EQ(l.Liste->cursor().shape(), c.RefuseALaPression < 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
      // Drops the calls made by hovering, so that the press is the first one recorded again.
      demandes.clear();
      l.Souris(QEvent::MouseButtonPress, titre + QPoint(129, 0));
      EXPECT_EQ(l.Liste->EtatGrille(), c.EtatApresPression);
      l.Souris(QEvent::MouseMove, titre + QPoint(149, 0));
      l.Souris(QEvent::MouseButtonRelease, titre + QPoint(149, 0));
      if (c.RefuseALaPression < 0) {
        // The last request proposes the final width, 64 + (149 - 129) = 84.
        EXPECT_EQ(demandes.back(), std::make_pair(1, 84));
      }
    } else {
      l.Liste->SetColWidths(1, 40);
      l.Liste->SurAutoriserDeplacementColonne = crochet;
      l.Souris(QEvent::MouseButtonPress, l.Centre(1, 0));
      EXPECT_EQ(l.Liste->EtatGrille(), c.EtatApresPression);
      l.Souris(QEvent::MouseMove, l.Centre(3, 0));
      l.Souris(QEvent::MouseButtonRelease, l.Centre(3, 0));
      // At the press the hook receives the column as its own target, (1, 1). The real target, 3,
      // comes in a later request.
      EXPECT_EQ(demandes.front(), std::make_pair(1, 1));
      if (c.RefuseALaPression < 0) {
        EXPECT_EQ(demandes.back(), std::make_pair(1, 3));
      }
    }
    EXPECT_EQ(l.Liste->EtatGrille(), TEtatGrille::Normal);
    EXPECT_EQ(l.Liste->ColWidths(1), c.LargeurCol1Attendue);
    EXPECT_EQ(deplacements, c.Deplacements);
  }
}

TEST(QelListeSaisie, LaFinDUnGlisserEstSignaleeUneFoisAvecSonPoint) {
  // The first three values end the drag by a release, the last two abandon it beforehand.
  enum class TFin { LacheDedans, LacheSurUnVoisin, LacheHorsDesFenetres, Echap, PerteFocus };
  struct TCas {
    const char* Nom;
    TTypeGlisser Type;
    TFin Fin;
    int Suppressions;
    int Deplacements;
  };
  const std::vector<TCas> cas = {
      {"suppression lachee dedans", TTypeGlisser::Suppression, TFin::LacheDedans, 0, 0},
      {"suppression lachee sur un voisin", TTypeGlisser::Suppression, TFin::LacheSurUnVoisin, 1, 0},
      {"deplacement lache hors des fenetres", TTypeGlisser::Deplacement, TFin::LacheHorsDesFenetres, 0, 1},
      {"suppression abandonnee par Echap", TTypeGlisser::Suppression, TFin::Echap, 0, 0},
      {"deplacement abandonne par Echap", TTypeGlisser::Deplacement, TFin::Echap, 0, 0},
      {"suppression perdant le focus", TTypeGlisser::Suppression, TFin::PerteFocus, 0, 0},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Nom);
    THorlogeManuelleInstallee horloge;
    TListeSaisie<> l;
    // The list covers x from 10 to 410 in the window and this neighbour from 450 to 550, so they
    // do not overlap. The window owns it.
    auto* voisin = new QWidget(&l.Fenetre);
    voisin->setGeometry(450, 10, 100, 100);
    voisin->show();
    // Both options are on, so the modifiers held at the press are what separates a deletion from a
    // move.
    l.Liste->SetQelOptions(OptionQel(AvecSuppression) | OptionQel(AvecDeplacement));
    int suppressions = 0, deplacements = 0;
    l.Liste->SurSuppression = [&](TQelCustomAbstractList*) { ++suppressions; };
    l.Liste->SurDeplacement = [&](TQelCustomAbstractList*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
      ++deplacements;
    };
    // What OnEndDrag reports: the object under the drop, or null, and the point in the list's
    // client coordinates.
    struct TFinGlisser {
      QObject* Cible;
      QPoint Point;
    };
    std::vector<TFinGlisser> fins;
    l.Liste->OnEndDrag = [&](TQelCustomAbstractList* ASender, QObject* ACible, int X, int Y) {
      EXPECT_EQ(ASender, l.Liste);
      // The action ran first.
      EXPECT_EQ(suppressions, c.Suppressions);
      // The drag state must already be cleared when the owner is told, so the handler sees a list
      // at rest.
      EXPECT_EQ(l.Liste->TypeGlisser(), TTypeGlisser::Aucun);
      fins.push_back({ACible, QPoint(X, Y)});
    };
    const Qt::KeyboardModifiers shift =
        c.Type == TTypeGlisser::Deplacement ? Qt::ControlModifier | Qt::AltModifier : Qt::KeyboardModifiers{};
    const QPoint presse = l.Ligne(3);
    // A press and release without a ghost is no drag.
    l.Souris(QEvent::MouseButtonPress, presse, Qt::LeftButton, shift);
    l.Souris(QEvent::MouseButtonRelease, presse, Qt::LeftButton, shift);
    EXPECT_TRUE(fins.empty());
    l.Souris(QEvent::MouseButtonPress, presse, Qt::LeftButton, shift);
    // 8 px is beyond the 6 px threshold, so the ghost appears for both kinds of drag without
    // advancing the clock.
    l.Souris(QEvent::MouseMove, presse + QPoint(0, 8), Qt::LeftButton, shift);
    ASSERT_TRUE(l.Liste->FantomeAffiche());
    EXPECT_EQ(l.Liste->TypeGlisser(), c.Type);
    const QPoint dernier = presse + QPoint(0, 30);
    l.Souris(QEvent::MouseMove, dernier, Qt::LeftButton, shift);
    const QPoint origine = l.Liste->RectangleClient().topLeft();
    QObject* cibleAttendue = nullptr;
    // Expected for an abandoned drag: no target, and the last point the mouse reached. A drop
    // replaces the point with that of the release.
    QPoint pointAttendu = dernier - origine;
    QPoint relachement = dernier;
    switch (c.Fin) {
      case TFin::LacheDedans: cibleAttendue = l.Liste; break;
      case TFin::LacheSurUnVoisin:
        // Converts a window point inside the neighbour to the list's coordinates: (500, 50) less
        // the list's corner (10, 10) is (490, 40).
        relachement = l.Liste->mapFrom(&l.Fenetre, QPoint(500, 50));
        cibleAttendue = voisin;
        break;
      // No widget lies there, so the target stays null, yet the move is still carried out.
      case TFin::LacheHorsDesFenetres: relachement = QPoint(-5000, -5000); break;
      case TFin::Echap: QTest::keyClick(l.Liste, Qt::Key_Escape); break;
      case TFin::PerteFocus: {
        QFocusEvent e(QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(l.Liste, &e);
        break;
      }
    }
    if (c.Fin == TFin::LacheDedans || c.Fin == TFin::LacheSurUnVoisin || c.Fin == TFin::LacheHorsDesFenetres) {
      pointAttendu = relachement - origine;
    } else {
      EXPECT_EQ(l.Liste->Fantome(), nullptr);  // the ghost went with the abandon
    }
    // The release after an abandon ends nothing more.
    l.Souris(QEvent::MouseButtonRelease, relachement, Qt::LeftButton, shift);
    // Exactly one end is allowed, even after an abandon followed by a release. The assertion also
    // protects the indexed reads below.
    ASSERT_EQ(fins.size(), 1u);
    EXPECT_EQ(fins[0].Cible, cibleAttendue);
    EXPECT_EQ(fins[0].Point, pointAttendu);
    EXPECT_EQ(suppressions, c.Suppressions);
    EXPECT_EQ(deplacements, c.Deplacements);
    EXPECT_EQ(l.Liste->Fantome(), nullptr);
    // Hints are suspended while the ghost shows and must be back after every kind of ending.
    EXPECT_TRUE(l.Liste->ShowHint);
  }
}
