/*
 * Keeps the state of a grid-style list widget: row and column counts, sizes, fixed cells, options
 * and colours. A size array stays empty while its axis uses the default size, and the first
 * explicit size fills it for the whole axis. Setters that alter the layout check their argument,
 * change the counts or arrays, then have the scroll bars recomputed and a repaint scheduled. The
 * scroll bars work the other way round: their actions become requests to ModifierAscenseur, and
 * the list decides the position. Most virtual operations simply forward to the owner's event when
 * one is assigned, with a fixed answer otherwise.
 */
#include "ui/listes/QelAbstractList.h"

#include <QEvent>
#include <QScrollBar>
#include <algorithm>

#include "foundation/time/Horloge.h"
#include "ui/listes/Fantome.h"
#include "ui/listes/QelAbstractList_p.h"

using namespace QelListePrive;

namespace {

// Texts of the extent-array errors, fixed (never translated).
const char* const KTexteIndexHorsLimites = "Index de grille hors limites";
const char* const KTexteTropSupprimees = "Trop de lignes ou colonnes supprimées";
const char* const KTexteGrilleTropGrande = "Grille trop grande pour l'opération";

// The texts hold accented letters, so their bytes are decoded as UTF-8 rather than as Latin-1.
[[noreturn]] void ErreurFixe(const char* ATexte) { throw EInvalidListOperation(QString::fromUtf8(ATexte)); }

}  // namespace

void AjusterEtendue(std::vector<int>& AEtendue, int ADebut, int AQuantite, int AValeur) {
  // The count is widened to 64 bits so that adding AQuantite cannot overflow an int before the two
  // limits are tested. With 10 entries and a quantity of 2147483647 the sum is 2147483657, which
  // is refused instead of wrapping to a negative number.
  const int64_t compte = static_cast<int64_t>(AEtendue.size());
  if (ADebut < 0 || ADebut > compte) ErreurFixe(KTexteIndexHorsLimites);
  const int64_t nouveau = compte + AQuantite;
  if (nouveau < 0) ErreurFixe(KTexteTropSupprimees);
  if (nouveau > KMaxEtendueListe) ErreurFixe(KTexteGrilleTropGrande);
  if (nouveau == 0) {
    // Swapping with a temporary releases the memory, which clear() would not promise. An empty
    // array also has a meaning for the callers: the axis is back to its default size.
    std::vector<int>().swap(AEtendue);
    return;
  }
  if (AQuantite > 0) {
    AEtendue.insert(AEtendue.begin() + ADebut, static_cast<size_t>(AQuantite), AValeur);
  } else if (AQuantite < 0) {
    // The end of the removed span is capped at the array's end, because erase must not receive an
    // iterator beyond it. With 5 entries, a start of 2 and a quantity of -2, fin is 4 and entries
    // 2 and 3 go.
    const int fin = std::min<int>(ADebut - AQuantite, static_cast<int>(compte));
    AEtendue.erase(AEtendue.begin() + ADebut, AEtendue.begin() + fin);
  }
}

void DeplacerEtendue(std::vector<int>& AEtendue, int ADe, int AVers) {
  const int n = static_cast<int>(AEtendue.size());
  // An empty array has n = 0 and returns here, which is right for an axis whose cells all have the
  // default size: there is nothing to reorder.
  if (ADe < 0 || ADe >= n || AVers < 0 || AVers >= n || ADe == AVers) return;
  const int v = AEtendue[static_cast<size_t>(ADe)];
  AEtendue.erase(AEtendue.begin() + ADe);
  // AVers is the final index, counted after the removal, so it needs no correction when moving
  // forward. Moving 1 to 3 in a b c d e gives a c d e, then a c d b e.
  AEtendue.insert(AEtendue.begin() + AVers, v);
}

std::function<bool(const QWidget*)> TQelCustomAbstractList::EstConteneurListe;

TQelCustomAbstractList::TQelCustomAbstractList(QWidget* AOwner) : QWidget(AOwner) {
  // Qt no longer erases the background before a paint, so the painting code has to cover the whole
  // widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  // When the timer set by a press expires, ArmerFantome runs. The callback captures this, so the
  // timer must not outlive the list.
  FMinuterie.SurEcheance.Add(TMulticastEvent<TMinuterie*>::Fonction(this, [this](TMinuterie*) { ArmerFantome(); }));
  FAscH = new QScrollBar(Qt::Horizontal, this);
  FAscV = new QScrollBar(Qt::Vertical, this);
  for (QScrollBar* b : {FAscH, FAscV}) {
    b->setRange(0, 0);
    b->setTracking(true);
    b->hide();
    const bool vertical = b == FAscV;
    // Qt emits actionTriggered once the slider has computed its new sliderPosition but before
    // value() follows, which lets the list answer the request first. The bar and its direction are
    // captured by value because the loop variables are gone when the signal arrives.
    connect(b, &QAbstractSlider::actionTriggered, this, [this, b, vertical](int action) {
      TCodeAscenseur code;
      switch (action) {
        case QAbstractSlider::SliderSingleStepSub: code = TCodeAscenseur::LigneAvant; break;
        case QAbstractSlider::SliderSingleStepAdd: code = TCodeAscenseur::LigneApres; break;
        case QAbstractSlider::SliderPageStepSub: code = TCodeAscenseur::PageAvant; break;
        case QAbstractSlider::SliderPageStepAdd: code = TCodeAscenseur::PageApres; break;
        case QAbstractSlider::SliderToMinimum: code = TCodeAscenseur::Debut; break;
        case QAbstractSlider::SliderToMaximum: code = TCodeAscenseur::Fin; break;
        case QAbstractSlider::SliderMove: code = TCodeAscenseur::Suivi; break;
        // Other actions carry no request, and going on would use code without a value.
        default: return;
      }
      const int pos = b->sliderPosition();
      ModifierAscenseur(vertical, code, pos);
      // The bar shows the list's own position, not the step the slider computed.
      if (code != TCodeAscenseur::Suivi) b->setSliderPosition(b->value());
    });
    // Dragging sends Suivi for each move; releasing the slider sends one Position with the place
    // where it was let go, so the list can tell a drag in progress from its end.
    connect(b, &QAbstractSlider::sliderReleased, this,
            [this, b, vertical] { ModifierAscenseur(vertical, TCodeAscenseur::Position, b->sliderPosition()); });
  }
  // With the initial counts and sizes this is 5 x 64 by 5 x 19, or 320 by 95 pixels.
  resize(FColCount * FDefaultColWidth, FRowCount * FDefaultRowHeight);
  ReinitialiserCellules();
  TrouverConteneur();
  MettreAJourEtendueAscenseurs();
}

TQelCustomAbstractList::~TQelCustomAbstractList() {
  // The timer goes first, so that its callback cannot run on a list already being taken apart.
  FMinuterie.Arreter();
  LibererFantome(FFantome);
  FSelection.Reinitialiser();
}

// ------------------------------------------------------------------ counts and sizes

void TQelCustomAbstractList::SetColCount(int N) {
  if (N == FColCount) return;
  if (N != 0) {
    // A negative count becomes 1, while 0 is accepted and clears both fixed counts. The next two
    // tests keep at least one scrolling column: with 3 fixed on the left and 1 on the right, a
    // count of 3 gives 2 on the left, then 0 on the right since 2 + 1 reaches 3.
    if (N < 0) N = 1;
    if (FFixedCols >= N) FFixedCols = N - 1;
    if (FFixedCols + FRightFixedCols >= N) FRightFixedCols = 0;
  } else {
    FFixedCols = 0;
    FRightFixedCols = 0;
  }
  ChangerTaille(N, FRowCount);
}

void TQelCustomAbstractList::SetRowCount(int N) {
  if (N != FRowCount) {
    // Unlike columns, rows never drop to 0 through this setter. NombreLignesChange below is called
    // even when the count is unchanged, so its handler must tolerate repeated calls.
    if (N <= 0) N = 1;
    if (FFixedRows > N) FFixedRows = N;
    ChangerTaille(FColCount, N);
  }
  NombreLignesChange();
}

void TQelCustomAbstractList::ChangerTaille(int ACols, int ARows) {
  const int oldCols = FColCount, oldRows = FRowCount;
  const int oldFixedCols = FFixedCols, oldRightFixed = FRightFixedCols, oldFixedRows = FFixedRows;
  // AppliquerTaille can raise from the array checks or from an override of TailleChangee. The
  // handler puts back the fixed counts as they stood on entry, applies the old counts again so
  // that the scroll bars match them, and passes the exception on. TailleChangee may therefore be
  // called a second time.
  try {
    AppliquerTaille(ACols, ARows, oldCols, oldRows);
  } catch (...) {
    FFixedCols = oldFixedCols;
    FRightFixedCols = oldRightFixed;
    FFixedRows = oldFixedRows;
    AppliquerTaille(oldCols, oldRows, oldCols, oldRows);
    update();
    throw;
  }
  update();
  // Rows that are gone are no longer selected (the selection counter would count them).
  const auto donnees = static_cast<uint32_t>(std::max(0, FRowCount - FFixedRows));
  bool retiree = false;
  // Data rows are numbered from 1 to donnees, and the loop relies on Element(-1) being the highest
  // number selected. Going from 11 to 6 rows with 1 title row leaves 5 data rows: from a selection
  // of 2, 7 and 9, the 9 and the 7 are removed and the loop stops at 2. The owner is told once,
  // after the loop.
  while (FSelection.Count() > 0 && FSelection.Element(-1) > donnees)
    retiree = FSelection.Enlever(FSelection.Element(-1));
  if (retiree) SignalerSelection();
}

void TQelCustomAbstractList::AppliquerTaille(int ACols, int ARows, int AOldCols, int AOldRows) {
  // The arrays are checked before any count changes, so a refused size leaves them whole.
  if (!FLargeurs.empty()) {
    const int n = static_cast<int>(FLargeurs.size());
    AjusterEtendue(FLargeurs, n, ACols - n, FDefaultColWidth);
    AjusterEtendue(FTabStops, n, ACols - n, 1);
  }
  if (!FHauteurs.empty()) {
    const int n = static_cast<int>(FHauteurs.size());
    AjusterEtendue(FHauteurs, n, ARows - n, FDefaultRowHeight);
  }
  FColCount = ACols;
  FRowCount = ARows;
  if (FColCount < FFixedCols + FRightFixedCols) {
    FFixedCols = FColCount;
    FRightFixedCols = 0;
  }
  if (FRowCount < FFixedRows) FFixedRows = FRowCount;
  // The current cell and the anchor stay within the grid.
  FCourant.X = std::min(FCourant.X, std::max(0, FColCount - 1));
  FCourant.Y = std::min(FCourant.Y, std::max(0, FRowCount - 1));
  FAncre.X = std::min(FAncre.X, std::max(0, FColCount - 1));
  FAncre.Y = std::min(FAncre.Y, std::max(0, FRowCount - 1));
  update();
  MettreAJourEtendueAscenseurs();
  TailleChangee(AOldCols, AOldRows);
}

void TQelCustomAbstractList::SetFixedCols(int N) {
  if (N == FFixedCols) return;
  if (N < 0) Erreur(QelList_RS_IndiceHorsLimites);
  // The test keeps at least one scrolling column: with 5 columns and 1 fixed on the right, 3 is
  // accepted and 4 raises. A successful change also sends the view, the current cell and the
  // anchor back to the first scrolling cell.
  if (N + FRightFixedCols >= FColCount) Erreur(QelList_RS_ColonnesFixesTropNombreuses);
  FFixedCols = N;
  ReinitialiserCellules();
  MettreAJourEtendueAscenseurs();
  update();
}

void TQelCustomAbstractList::SetRightFixedCols(int N) {
  if (N == FRightFixedCols) return;
  if (N < 0) Erreur(QelList_RS_IndiceHorsLimites);
  if (N + FFixedCols > FColCount) Erreur(QelList_RS_ColonnesFixesTropNombreuses);
  FRightFixedCols = N;
  ReinitialiserCellules();
  MettreAJourEtendueAscenseurs();
  update();
}

void TQelCustomAbstractList::SetFixedRows(int N) {
  if (N == FFixedRows) return;
  if (N < 0) Erreur(QelList_RS_IndiceHorsLimites);
  if (N > FRowCount) Erreur(QelList_RS_LignesFixesTropNombreuses);
  FFixedRows = N;
  ReinitialiserCellules();
  MettreAJourEtendueAscenseurs();
  update();
}

void TQelCustomAbstractList::ReinitialiserCellules() {
  // The first scrolling cell becomes the top-left, the current cell and the anchor together, so
  // the fixed counts must be set before this call. The type-ahead text is dropped and its clock
  // restarts from now; the selected rows are not touched.
  FHautGauche = {FFixedCols, FFixedRows};
  FCourant = FHautGauche;
  FAncre = FHautGauche;
  FTampon.clear();
  FDerniereTouche = GetHorloge()->MillisecondesEcoulees();
}

int TQelCustomAbstractList::ColWidths(int N) const {
  if (N < 0 || N >= static_cast<int>(FLargeurs.size())) return FDefaultColWidth;
  return FLargeurs[static_cast<size_t>(N)];
}

int TQelCustomAbstractList::RowHeights(int N) const {
  if (N < 0 || N >= static_cast<int>(FHauteurs.size())) return FDefaultRowHeight;
  return FHauteurs[static_cast<size_t>(N)];
}

void TQelCustomAbstractList::SetColWidths(int N, int W) {
  if (N < 0 || N >= FColCount) Erreur(QelList_RS_IndiceHorsLimites);
  // The first explicit width creates entries for all columns, with the tab stops beside them.
  // Setting column 2 of 5 to 100 gives 64, 64, 100, 64, 64 with the initial default.
  if (FLargeurs.empty()) {
    AjusterEtendue(FLargeurs, 0, FColCount, FDefaultColWidth);
    FTabStops.assign(static_cast<size_t>(FColCount), 1);
  }
  FLargeurs[static_cast<size_t>(N)] = std::max(W, FDefaultMinColWidth);
  update();
  LargeursColonnesChangees();
}

void TQelCustomAbstractList::SetRowHeights(int N, int H) {
  if (N < 0 || N >= FRowCount) Erreur(QelList_RS_IndiceHorsLimites);
  if (FHauteurs.empty()) AjusterEtendue(FHauteurs, 0, FRowCount, FDefaultRowHeight);
  // Heights have no minimum, unlike widths: H is stored as given.
  FHauteurs[static_cast<size_t>(N)] = H;
  update();
  HauteursLignesChangees();
}

void TQelCustomAbstractList::SetDefaultColWidth(int W) {
  // The minimum is applied before the comparison, so asking for 2 with a minimum of 5 counts as
  // asking for 5. An unchanged default still discards explicit widths when there are some.
  W = std::max(W, FDefaultMinColWidth);
  if (W == FDefaultColWidth && FLargeurs.empty()) return;
  FDefaultColWidth = W;
  std::vector<int>().swap(FLargeurs);
  std::vector<int>().swap(FTabStops);
  LargeursColonnesChangees();
  update();
}

void TQelCustomAbstractList::SetDefaultRowHeight(int H) {
  if (H == FDefaultRowHeight && FHauteurs.empty()) return;
  FDefaultRowHeight = H;
  std::vector<int>().swap(FHauteurs);
  HauteursLignesChangees();
  update();
}

void TQelCustomAbstractList::SetDefaultMinColWidth(int M) {
  if (M == FDefaultMinColWidth) return;
  FDefaultMinColWidth = M;
  // The default is raised before the array is filled from it. Going to a minimum of 80 with a
  // default of 64 makes both 80. Afterwards the widths are explicit, even if none was set before,
  // and lowering the minimum narrows no column.
  if (FDefaultColWidth < M) FDefaultColWidth = M;
  if (FLargeurs.empty() && FColCount > 0) {
    AjusterEtendue(FLargeurs, 0, FColCount, FDefaultColWidth);
    FTabStops.assign(static_cast<size_t>(FColCount), 1);
  }
  for (int& l : FLargeurs) l = std::max(l, M);
  LargeursColonnesChangees();
  update();
}

void TQelCustomAbstractList::SetListLineWidth(int W) {
  if (W == FListLineWidth) return;
  FListLineWidth = W;
  update();
}

void TQelCustomAbstractList::DeplacerColonne(int AFrom, int ATo) {
  if (AFrom < 0 || AFrom >= FColCount || ATo < 0 || ATo >= FColCount) Erreur(QelList_RS_IndiceHorsLimites);
  // Moving a column onto itself leaves the arrays as they are, but ColonneDeplacee is still
  // called.
  DeplacerEtendue(FLargeurs, AFrom, ATo);
  DeplacerEtendue(FTabStops, AFrom, ATo);
  ColonneDeplacee(AFrom, ATo);
  update();
}

void TQelCustomAbstractList::DeplacerLigne(int AFrom, int ATo) {
  if (AFrom < 0 || AFrom >= FRowCount || ATo < 0 || ATo >= FRowCount) Erreur(QelList_RS_IndiceHorsLimites);
  DeplacerEtendue(FHauteurs, AFrom, ATo);
  LigneDeplacee(AFrom, ATo);
  update();
}

// ------------------------------------------------------------------ options and colours

void TQelCustomAbstractList::SetOptions(TListOptions O) {
  if (O == FOptions) return;
  FOptions = O;
  update();
}

void TQelCustomAbstractList::SetQelOptions(TQelOptions O) {
  // SansSelection wins over AvecMultiSelec when both are asked for.
  if (O & OptionQel(SansSelection)) O &= ~OptionQel(AvecMultiSelec);
  // Turning creation on in a list without a title row adds one. AQelOption reads the options still
  // in force, so this test must come before FQelOptions is replaced; otherwise the change from off
  // to on would not be seen.
  if ((O & OptionQel(AvecCreation)) && !AQelOption(AvecCreation) && FFixedRows == 0) SetFixedRows(1);
  FQelOptions = O;
  update();
}

void TQelCustomAbstractList::SetFixedColor(TColor C) {
  if (C == FFixedColor) return;
  FFixedColor = C;
  update();
}

void TQelCustomAbstractList::SetColor(TColor C) {
  if (C == FColor) return;
  FColor = C;
  update();
}

void TQelCustomAbstractList::SetCreateColor(TColor C) {
  if (C == FCreateColor) return;
  FCreateColor = C;
  update();
}

void TQelCustomAbstractList::SetCouleurPolice(TColor C) {
  FCouleurPolice = C;
  update();
}

void TQelCustomAbstractList::SetCreateBitmap(TCreateBitmap B) {
  if (B == FCreateBitmap) return;
  FCreateBitmap = B;
  update();
}

void TQelCustomAbstractList::SetCreationPersonnalisee(const QPixmap& AImage) {
  FImagePersonnalisee = AImage;
  update();
}

void TQelCustomAbstractList::SetBorderStyle(TBorderStyleListe B) {
  if (B == FBorderStyle) return;
  FBorderStyle = B;
  // The border takes room from the client area, so the visible cells and the scroll ranges change
  // with it.
  MettreAJourEtendueAscenseurs();
  update();
}

void TQelCustomAbstractList::SetScrollBars(TScrollStyle S) {
  if (S == FScrollBars) return;
  FScrollBars = S;
  MettreAJourEtendueAscenseurs();
  update();
}

void TQelCustomAbstractList::SetDefaulTQelDrawing(bool B) {
  FDefaultDrawing = B;
  update();
}

void TQelCustomAbstractList::SetCtl3D(bool B) {
  FCtl3D = B;
  update();
}

void TQelCustomAbstractList::SetModeSkin(bool B) {
  FModeSkin = B;
  update();
}

TColor TQelCustomAbstractList::CouleurSelection() const { return FModeSkin ? FSkinSelection : clHighlight; }
TColor TQelCustomAbstractList::CouleurHorsCellules() const { return FModeSkin ? FSkinHorsCellules : FColor; }
TColor TQelCustomAbstractList::CouleurLignes() const { return FModeSkin ? FSkinLignes : KCouleurLignesGrises; }
TColor TQelCustomAbstractList::CouleurLignesFixes() const { return FModeSkin ? FSkinLignesFixes : clBlack; }
TColor TQelCustomAbstractList::CouleurPoliceTitre() const { return FModeSkin ? FSkinPoliceTitre : FCouleurPolice; }
TColor TQelCustomAbstractList::CouleurPoliceCreation() const {
  return FModeSkin ? FSkinPoliceCreation : FCouleurPolice;
}
void TQelCustomAbstractList::SetCouleurSelection(TColor C) {
  // The six skin colours can be written only while skin mode is on; outside it the call does
  // nothing. SetModeSkin(true) therefore has to come first. These setters schedule no repaint
  // themselves.
  if (FModeSkin) FSkinSelection = C;
}
void TQelCustomAbstractList::SetCouleurHorsCellules(TColor C) {
  if (FModeSkin) FSkinHorsCellules = C;
}
void TQelCustomAbstractList::SetCouleurLignes(TColor C) {
  if (FModeSkin) FSkinLignes = C;
}
void TQelCustomAbstractList::SetCouleurLignesFixes(TColor C) {
  if (FModeSkin) FSkinLignesFixes = C;
}
void TQelCustomAbstractList::SetCouleurPoliceTitre(TColor C) {
  if (FModeSkin) FSkinPoliceTitre = C;
}
void TQelCustomAbstractList::SetCouleurPoliceCreation(TColor C) {
  if (FModeSkin) FSkinPoliceCreation = C;
}

// ------------------------------------------------------------------ screens' entries

void TQelCustomAbstractList::ActualiserNombreLignes(int N, int AMode, int K) {
  SetRowCount(N + FFixedRows);
  NombreLignesChange();
  if (K > 0) {
    // K is a data row number counted from 1, turned into a grid row: with 1 title row, K = 3 is
    // row 3. The clamp keeps it among the data rows, and a K of 0 or less leaves the scroll
    // position alone.
    const int ligne = std::clamp(K + FFixedRows - 1, FFixedRows, std::max(FFixedRows, FRowCount - 1));
    const int max = CalculerHautGaucheMax({FColCount - 1, FRowCount - 1}).Y;
    // The top row is also limited to the one from which the last row is fully visible, so no blank
    // space opens below the data. If K asks for row 18 and that limit is 12, the list starts at
    // row 12.
    DeplacerHautGauche(FHautGauche.X, std::min(ligne, std::max(max, FFixedRows)));
  }
  if (AMode == 2) RendreSelectionVisible();
}

int TQelCustomAbstractList::LigneSelectionnee(int I) const {
  if (I < 1 || I > FSelection.Count()) return 0;
  return static_cast<int>(FSelection.Element(I - 1));
}

void TQelCustomAbstractList::TrouverConteneur() {
  FConteneur = nullptr;
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    // The nearest match wins, and a window always ends the climb. The hook is tested before the
    // call because calling an empty std::function throws.
    if (w->isWindow() || (EstConteneurListe && EstConteneurListe(w))) {
      FConteneur = w;
      return;
    }
  }
}

QWidget* ProprietaireListe(const QWidget* AListe) {
  // A null AListe is accepted, as dynamic_cast of a null pointer gives null.
  const auto* liste = dynamic_cast<const TQelCustomAbstractList*>(AListe);
  return liste ? liste->Conteneur() : nullptr;
}

bool TQelCustomAbstractList::event(QEvent* AEvent) {
  // Qt sends ParentChange to the widget that was itself moved, so the container is looked up again
  // only when the list changes parent, not when one of its ancestors does.
  if (AEvent->type() == QEvent::ParentChange) TrouverConteneur();
  return QWidget::event(AEvent);
}

void TQelCustomAbstractList::resizeEvent(QResizeEvent* AEvent) {
  QWidget::resizeEvent(AEvent);
  MettreAJourEtendueAscenseurs();
}

// ------------------------------------------------------------------ virtual operations

bool TQelCustomAbstractList::EstModifiable() const {
  return AQelOption(AvecCreation) || AQelOption(AvecModification);
}
void TQelCustomAbstractList::NombreLignesChange() {
  if (OnRowCountChanged) OnRowCountChanged(this);
}
// Without a handler a creation reports false, whereas TerminerCreation further down reports true,
// so an unassigned event does not block the end of a creation.
bool TQelCustomAbstractList::Creation() { return SurCreation ? SurCreation(this) : false; }
void TQelCustomAbstractList::Modification() {
  if (SurModification) SurModification(this);
}
void TQelCustomAbstractList::Suppression() {
  if (SurSuppression) SurSuppression(this);
}
void TQelCustomAbstractList::HautGaucheVaChanger(const TListCoord& AOld, const TListCoord& ANew) {
  if (OnPreTopLeftChanged) OnPreTopLeftChanged(this, AOld, ANew);
}
void TQelCustomAbstractList::TerminerEdition() {
  if (SurTerminerEdition) SurTerminerEdition(this);
}
bool TQelCustomAbstractList::TerminerCreation() { return SurTerminerCreation ? SurTerminerCreation(this) : true; }

void TQelCustomAbstractList::DecalerLignesOuColonnes(int APosition, int ACount, bool ALignes) {
  const int compte = ALignes ? FRowCount : FColCount;
  if (compte + ACount < 0) Erreur(QelList_RS_TropDeLignesSupprimees);
  if (APosition < 0 || APosition > compte) Erreur(QelList_RS_IndiceHorsLimites);
  std::vector<int>& etendue = ALignes ? FHauteurs : FLargeurs;
  // An empty array needs no shift, since all cells share the default size. The counts change only
  // after these calls, because AjusterEtendue can still raise when the result is too large.
  // Inserting 2 rows at 3 puts two default heights at index 3 and pushes the later ones down.
  if (!etendue.empty()) {
    AjusterEtendue(etendue, APosition, ACount, ALignes ? FDefaultRowHeight : FDefaultColWidth);
    if (!ALignes) AjusterEtendue(FTabStops, APosition, ACount, 1);
  }
  if (ALignes)
    FRowCount += ACount;
  else
    FColCount += ACount;
  if (FRowCount < FFixedRows) FFixedRows = FRowCount;
  if (FColCount < FFixedCols + FRightFixedCols) {
    FFixedCols = FColCount;
    FRightFixedCols = 0;
  }
  MettreAJourEtendueAscenseurs();
  InvaliderListe();
}

void TQelCustomAbstractList::ColonneDeplacee(int AFrom, int ATo) {
  if (OnColumnMoved) OnColumnMoved(this, AFrom, ATo);
}
void TQelCustomAbstractList::LigneDeplacee(int AFrom, int ATo) {
  if (OnRowMoved) OnRowMoved(this, AFrom, ATo);
}
void TQelCustomAbstractList::DessinerCelluleListe(int ACol, int ARow, QRect& ARect, TListQelDrawState AState) {
  if (OnDrawCell) OnDrawCell(this, ACol, ARow, ARect, AState);
}
bool TQelCustomAbstractList::SelectionnerCellule(int ACol, int ARow) {
  // The handler receives ok by reference, already true: it has to write false to refuse the cell.
  bool ok = true;
  if (OnSelectCell) OnSelectCell(this, ACol, ARow, ok);
  return ok;
}
void TQelCustomAbstractList::TailleChangee(int, int) {}
void TQelCustomAbstractList::HautGaucheChange() {
  if (OnTopLeftChanged) OnTopLeftChanged(this);
}
void TQelCustomAbstractList::DefilementAutomatique(TDirectionsDefilement ADirections) {
  // The moves are tried on a copy, so DeplacerAncre is called only if the anchor really changes.
  // The bounds keep it out of the fixed cells: with 5 columns and 1 fixed on the right, X stops at
  // 3. Two opposite directions can cancel each other.
  TListCoord a = FAncre;
  if ((ADirections & ddGauche) && a.X > FFixedCols) --a.X;
  if ((ADirections & ddDroite) && a.X < FColCount - FRightFixedCols - 1) ++a.X;
  if ((ADirections & ddHaut) && a.Y > FFixedRows) --a.Y;
  if ((ADirections & ddBas) && a.Y < FRowCount - 1) ++a.Y;
  if (!(a == FAncre)) DeplacerAncre(a);
}
void TQelCustomAbstractList::LargeursColonnesChangees() {
  // The scroll bars are updated before the event, so its handler sees ranges that match the new
  // widths. An override has to call this version to keep both.
  MettreAJourEtendueAscenseurs();
  if (OnColWidthsChanged) OnColWidthsChanged(this);
}
void TQelCustomAbstractList::HauteursLignesChangees() {
  MettreAJourEtendueAscenseurs();
  if (OnRowHeightsChanged) OnRowHeightsChanged(this);
}

