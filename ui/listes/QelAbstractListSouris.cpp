// The list control's mouse: presses and releases, drags of rows with their ghost, sizing and
// moving of columns and rows, title bubbles, the context menu.
#include <QApplication>
#include <QPointer>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <exception>

#include "foundation/trace/Trace.h"
#include "ui/graphics/Polices.h"
#include "ui/listes/Fantome.h"
#include "ui/listes/QelAbstractList.h"
#include "ui/listes/QelAbstractList_p.h"
#include "ui/saisie/I_Saisies.h"

using namespace QelListePrive;

namespace {

const char* const KCaptionFantome = "Sélection";
const char* const KTraceErreurPression = "Liste : erreur pendant la pression de la souris : ";
const char* const KTraceErreurPressionInconnue = "Liste : erreur inconnue pendant la pression de la souris";
// A drag ghost without text shows twelve blanks.
const char* const KTexteFantomeVide = "            ";

// Colour values hold red in the low byte and blue in the high one: 0x0000FF is red, 0x800000 is
// navy.
constexpr TColor KRougeSouris = 0x0000FF;
constexpr TColor KVertSouris = 0x008000;
constexpr TColor KMarine = 0x800000;
constexpr TColor KFondBulle = 0xE1FFFF;
// Moving further than this from the press point arms the drag at once.
constexpr int KSeuilGlisser = 5;
// A boundary's grab zone is at least this wide.
constexpr int KZoneSaisieMin = 7;
// Both are intervals handed to ArmerMinuterie. A move drag waits 10, a deletion drag 400, so that
// an ordinary click on a row does not turn into a deletion; passing KSeuilGlisser cuts either wait
// short.
constexpr int KIntervalleDeplacement = 10;
constexpr int KIntervalleSuppression = 400;

}  // namespace

// ------------------------------------------------------------------ sizing and moving

bool TQelCustomAbstractList::CalculerEtatRedimensionnement(QPoint APoint, TEtatGrille& AEtat, int& AIndice,
                                                           int& APosition, int& ADecalage) const {
  // The out parameters count only when the result is true: chercher may already have filled
  // AIndice and APosition for a column whose sizing is then refused.
  const TInfosDessinListe I = CalculerInfosDessin();
  // Finds a boundary of the axis under the coordinate; the boundary follows the cell's line.
  auto chercher = [this](const TInfosAxeListe& A, int AValeur, bool AColonnes, int& AIndiceTrouve, int& APos) {
    // Half the missing width goes on each side of the line. With a line of 1, d is (7 - 1 + 1) / 2
    // = 3 and the zone covers 3 + 1 + 3 = 7 pixels; a line wider than 7 gives d = 0 and is its own
    // zone.
    const int d = std::max(0, (KZoneSaisieMin - A.LargeurLigne + 1) / 2);
    auto tester = [&](int ACellule, int ABord) {
      if (AValeur >= ABord - d && AValeur < ABord + A.LargeurLigne + d) {
        AIndiceTrouve = ACellule;
        APos = ABord;
        return true;
      }
      return false;
    };
    // pos walks from cell start to cell end: once the size is added it is the first pixel of the
    // line after cell i, which is what tester compares, and adding the line gives the start of the
    // next cell. The first match wins, so where zones overlap the earlier cell is the one sized.
    int pos = 0;
    for (int i = 0; i < A.NombreFixes; ++i) {
      pos += TailleCellule(i, AColonnes);
      if (tester(i, pos)) return true;
      pos += A.LargeurLigne;
    }
    // Columns stop before the right fixed band, rows run down to the client edge. The loop starts
    // at PremiereDefilante because the scrolled-out cells take no room on screen.
    const int derniere = AColonnes ? DerniereColonneBandes(A) : A.NombreCellules - 1;
    const int limite = AColonnes ? A.LimiteDefilement : A.TailleClient;
    for (int i = A.PremiereDefilante; i <= derniere && pos < limite; ++i) {
      pos += TailleCellule(i, AColonnes);
      if (tester(i, pos)) return true;
      pos += A.LargeurLigne;
    }
    return false;
  };
  // Columns are sized from the title rows and rows from the fixed columns; in the corner where
  // both hold, the column is tried first. The handler is asked with the present width, meaning
  // whether this column may be sized at all; TerminerGrille asks again with the new width.
  if (AOption(goColSizing) && APoint.y() < I.Vert.LimiteFixe && chercher(I.Horz, APoint.x(), true, AIndice, APosition) &&
      AutoriserTailleColonne(AIndice, ColWidths(AIndice))) {
    AEtat = TEtatGrille::TailleColonne;
    // The gap between boundary and pointer is kept so that the line does not jump to the pointer.
    // A boundary at 100 pressed at 98 gives 2, and moving to 120 then puts the line at 122.
    ADecalage = APosition - APoint.x();
    return true;
  }
  if (AOption(goRowSizing) && APoint.x() < I.Horz.LimiteFixe && chercher(I.Vert, APoint.y(), false, AIndice, APosition)) {
    AEtat = TEtatGrille::TailleLigne;
    ADecalage = APosition - APoint.y();
    return true;
  }
  return false;
}

// Without a handler every width is allowed. The const_cast is there because the handler receives
// the list as a modifiable sender.
bool TQelCustomAbstractList::AutoriserTailleColonne(int ACol, int ALargeur) const {
  return !SurAutoriserTailleColonne ||
         SurAutoriserTailleColonne(const_cast<TQelCustomAbstractList*>(this), ACol, ALargeur);
}

// Without a handler every move is allowed. A press asks with source and target equal, a release
// with the real target.
bool TQelCustomAbstractList::AutoriserDeplacementColonne(int ACol, int ACible) const {
  return !SurAutoriserDeplacementColonne ||
         SurAutoriserDeplacementColonne(const_cast<TQelCustomAbstractList*>(this), ACol, ACible);
}

// Draws the dotted guide of the running operation in client coordinates. Sizing follows
// FPositionGrille, while moving marks the leading edge of the target cell and draws nothing when
// CellRect finds that cell empty.
void TQelCustomAbstractList::DessinerLigneGrille(QPainter& P) {
  if (FEtatGrille == TEtatGrille::Normal) return;
  const QRect client(QPoint(0, 0), RectangleClient().size());
  P.save();
  P.setPen(QPen(Qt::black, 1, Qt::DotLine));
  switch (FEtatGrille) {
    case TEtatGrille::TailleColonne: P.drawLine(FPositionGrille, 0, FPositionGrille, client.height()); break;
    case TEtatGrille::TailleLigne: P.drawLine(0, FPositionGrille, client.width(), FPositionGrille); break;
    case TEtatGrille::DeplacementColonne: {
      const QRect r = CellRect(FCibleGrille, 0);
      if (!r.isEmpty()) P.drawLine(r.left(), 0, r.left(), client.height());
      break;
    }
    case TEtatGrille::DeplacementLigne: {
      const QRect r = CellRect(0, FCibleGrille);
      if (!r.isEmpty()) P.drawLine(0, r.top(), client.width(), r.top());
      break;
    }
    case TEtatGrille::Normal: break;
  }
  P.restore();
}

void TQelCustomAbstractList::TerminerGrille(QPoint) {
  // The state is copied and reset before any work, so code called from the sizing or the move
  // already sees the list at rest. Each release without a ghost comes through here; in the Normal
  // state it only repaints.
  const TEtatGrille etat = FEtatGrille;
  FEtatGrille = TEtatGrille::Normal;
  update();
  // The moved index takes the target's place, the ones between shift towards its old place.
  auto corriger = [](int& AIndice, int ADe, int AVers) {
    // Moving 2 to 5 turns 2 into 5 and 3, 4, 5 into 2, 3, 4; moving 5 to 2 turns 5 into 2 and 2,
    // 3, 4 into 3, 4, 5. Indices outside the span stay as they are.
    if (AIndice == ADe)
      AIndice = AVers;
    else if (ADe < AVers && AIndice > ADe && AIndice <= AVers)
      --AIndice;
    else if (ADe > AVers && AIndice >= AVers && AIndice < ADe)
      ++AIndice;
  };
  switch (etat) {
    case TEtatGrille::TailleColonne: {
      const QRect r = CellRect(FIndiceGrille, 0);
      // The new width runs from the column's left edge to the dragged line. A line dragged to that
      // edge or beyond gives 1 or less, and the old width stays.
      const int largeur = FPositionGrille - r.left();
      if (!r.isEmpty() && largeur > 1 && AutoriserTailleColonne(FIndiceGrille, largeur))
        SetColWidths(FIndiceGrille, largeur);
      break;
    }
    case TEtatGrille::TailleLigne: {
      const QRect r = CellRect(0, FIndiceGrille);
      const int hauteur = FPositionGrille - r.top();
      if (!r.isEmpty() && hauteur > 1) SetRowHeights(FIndiceGrille, hauteur);
      break;
    }
    case TEtatGrille::DeplacementColonne:
      // FCourant and FAncre are corrected after the move so that they stay on the same column
      // contents instead of the same index. A drop on the column's own place changes nothing.
      if (FCibleGrille != FIndiceGrille && AutoriserDeplacementColonne(FIndiceGrille, FCibleGrille)) {
        DeplacerColonne(FIndiceGrille, FCibleGrille);
        corriger(FCourant.X, FIndiceGrille, FCibleGrille);
        corriger(FAncre.X, FIndiceGrille, FCibleGrille);
        LargeursColonnesChangees();
      }
      break;
    case TEtatGrille::DeplacementLigne:
      if (FCibleGrille != FIndiceGrille) {
        // Read before DeplacerLigne runs: the height notification is due only if FHauteurs held
        // entries when the drop took place.
        const bool hauteurs = !FHauteurs.empty();
        DeplacerLigne(FIndiceGrille, FCibleGrille);
        corriger(FCourant.Y, FIndiceGrille, FCibleGrille);
        corriger(FAncre.Y, FIndiceGrille, FCibleGrille);
        if (hauteurs) HauteursLignesChangees();
      }
      break;
    case TEtatGrille::Normal: break;
  }
}

// ------------------------------------------------------------------ ghosts

void TQelCustomAbstractList::CreerFantome() {
  // FFantome serves both the drag ghost and the title bubble, so whichever is there must go before
  // another is built.
  LibererFantome(FFantome);
  FFantome = new TFantome(this);
  FFantome->FormeArrondie = FModeSkin;
  FFantome->AvecFleche = false;
  FFantome->SetCaption(QString::fromUtf8(KCaptionFantome));
  // FTypeGlisser must be set by now: it picks red for a deletion and green for the rest.
  // ColorerFantome may replace this colour before the ghost is shown.
  FFantome->SetCouleur(FTypeGlisser == TTypeGlisser::Suppression ? KRougeSouris : KVertSouris);
  FFantome->setFont(font());
  FFantome->resize(FDefaultColWidth + (FModeSkin ? 16 : 0), FDefaultRowHeight);
  FFantome->SetCouleurPolice(clWhite);
}

// Builds the title bubble without text, place or display; Presser adds these in that order, since
// the placing works from the ghost's size.
void TQelCustomAbstractList::CreerFantomeBulle() {
  LibererFantome(FFantome);
  FFantome = new TFantome(this);
  FFantome->FormeArrondie = FModeSkin;
  FFantome->AvecFleche = true;
  FFantome->AncreBas = true;
  if (FModeSkin)
    FFantome->resize(FDefaultColWidth + 21, FDefaultRowHeight + 5);
  else
    FFantome->resize(FDefaultColWidth, FDefaultRowHeight);
  // Arial at the list's own size, upright and regular.
  QFont f = PoliceArial(9);
  // A QFont carries its size either in pixels or in points and returns -1 for the other, so the
  // one that is set has to be copied.
  if (font().pixelSize() > 0)
    f.setPixelSize(font().pixelSize());
  else
    f.setPointSizeF(font().pointSizeF());
  FFantome->setFont(f);
  FFantome->SetCouleurPolice(clBlack);
  FFantome->SetCouleur(FModeSkin ? clWhite : KFondBulle);
}

void TQelCustomAbstractList::PlacerBulleTitre(const TListCoord& ACell) {
  if (!FFantome) return;
  // CellRect works in client coordinates, so the client origin is added before mapToGlobal, which
  // expects widget coordinates.
  const QPoint origine = RectangleClient().topLeft();
  const QRect r = CellRect(ACell.X, ACell.Y).translated(origine);
  QPoint point;
  // In skin mode the bubble stands above the cell, anchored at its centre. Otherwise it goes just
  // under the cell, unless the list is too low to show a data row: with one fixed row and rows of
  // 20, a list under 40 pixels high gets the bubble over the cell itself.
  if (FModeSkin)
    point = QPoint(r.center().x(), r.top() - FFantome->height());
  else if (height() < (FFixedRows + 1) * FDefaultRowHeight)
    point = r.topLeft();
  else
    point = r.topLeft() + QPoint(0, r.height() + FListLineWidth);
  PlacerFantome(FFantome, mapToGlobal(point), true);
}

// With ALiberer false only the text goes: the ghost and FBulleTitreAffichee remain, so
// mouseMoveEvent can fill the bubble again over the next title. With true the bubble ends and
// ordinary hints resume.
void TQelCustomAbstractList::CacherBulleTitre(bool ALiberer) {
  if (FFantome) FFantome->SetCaption(QString());
  if (ALiberer) {
    LibererFantome(FFantome);
    SuspendreBulles(false);
    FBulleTitreAffichee = false;
  }
}

void TQelCustomAbstractList::FinirFantome() {
  // Both facts are noted first because the lines below erase them. Hints resume only if there was
  // a ghost, and OnEndDrag runs only if a drag was under way, not for a title bubble.
  const bool fantome = FFantome != nullptr;
  const bool glisser = FFantomeAffiche;
  LibererFantome(FFantome);
  FFantomeAffiche = false;
  FBulleTitreAffichee = false;
  if (fantome) SuspendreBulles(false);
  // A null target tells the handler that the drag was broken off rather than dropped. It comes
  // last, once the list's own drag state is clear.
  if (glisser) TerminerGlisser(nullptr, FDernierPointGlisser);
}

void TQelCustomAbstractList::TerminerGlisser(QObject* ACible, QPoint APointClient) {
  // Reset before the handler so that it finds no drag in progress. The handler may destroy the
  // list, so nothing here touches a member after the call.
  FTypeGlisser = TTypeGlisser::Aucun;
  if (OnEndDrag) OnEndDrag(this, ACible, APointClient.x(), APointClient.y());
}

void TQelCustomAbstractList::CouleursFantomeParDefaut(TColor& ACouleurFond, TColor& ACouleurForme,
                                                      QPoint APointClient) {
  // Over the list the ghost is navy; outside it takes the colour of the operation, so red appears
  // where releasing a deletion drag takes effect.
  const bool dessus = QRect(QPoint(0, 0), RectangleClient().size()).contains(APointClient);
  if (dessus)
    ACouleurFond = KMarine;
  else
    ACouleurFond = FTypeGlisser == TTypeGlisser::Suppression ? KRougeSouris : KVertSouris;
  ACouleurForme = clWhite;
}

void TQelCustomAbstractList::ColorerFantome(QPoint APointEcran, QPoint APointClient) {
  if (!FFantome) return;
  // With ShowQelLigne and a text handler, ColorerFantomeLigne takes over the whole step and the
  // colour handlers below are not asked.
  if (ShowQelLigne && SurAccederInfoFantome) {
    ColorerFantomeLigne(FFantome, APointEcran, mapFromGlobal(APointEcran), height(), width());
    return;
  }
  // The handler starts from the ghost's present colours, so one that changes nothing leaves them
  // as they were.
  TColor fond = FFantome->Couleur();
  TColor forme = FFantome->CouleurPolice();
  if (SurAccederCouleursFantome)
    SurAccederCouleursFantome(this, fond, forme);
  else
    CouleursFantomeParDefaut(fond, forme, APointClient);
  FFantome->SetCouleur(fond);
  FFantome->SetCouleurPolice(forme);
  PlacerFantome(FFantome, APointEcran, false);
}

void TQelCustomAbstractList::ArmerMinuterie(TTypeGlisser AType, QPoint APointEcran, const TListCoord& ACell,
                                            int AIntervalle) {
  // Everything ArmerFantome needs later is stored here, because the press event is over by then.
  // The point is kept in screen coordinates, which mouseMoveEvent compares with its own to measure
  // the travel.
  FTypeGlisser = AType;
  FPointMinuterie = APointEcran;
  FCelluleMinuterie = ACell;
  FDerniereCelluleFantome = ACell;
  FMinuterie.Demarrer(AIntervalle, false);
}

void TQelCustomAbstractList::LibererMinuteries() { FMinuterie.Arreter(); }

void TQelCustomAbstractList::ArmerFantome() {
  // Stopped first so that the requests below, which may run other code, are not repeated by a
  // second expiry. If the request is refused no ghost appears, and the release ends like that of a
  // plain click.
  FMinuterie.Arreter();
  const bool accepte = (FTypeGlisser == TTypeGlisser::Suppression && RequeteSuppression(FCelluleMinuterie)) ||
                       (FTypeGlisser == TTypeGlisser::Deplacement && RequeteDeplacement(FCelluleMinuterie));
  if (!accepte) return;
  SuspendreBulles(true);
  // From here on mouseMoveEvent and mouseReleaseEvent take their drag branches.
  // SuspendreBulles(true) above is undone when the ghost is released.
  FFantomeAffiche = true;
  CreerFantome();
  QString texte;
  if (SurAccederInfoFantome) texte = SurAccederInfoFantome(this, FCelluleMinuterie.X, FCelluleMinuterie.Y);
  FFantome->SetCaption(texte.isEmpty() ? QString::fromLatin1(KTexteFantomeVide) : texte);
  FFantome->raise();
  FDerniereCelluleFantome = FCelluleMinuterie;
  // The ghost starts from the press point, not from where the pointer is now; the next move event
  // brings it along. The point is also what FinirFantome reports if the drag ends before any move.
  FDernierPointGlisser = VersClient(mapFromGlobal(FPointMinuterie));
  ColorerFantome(FPointMinuterie, FDernierPointGlisser);
  FFantome->show();
}

// ------------------------------------------------------------------ press

void TQelCustomAbstractList::mousePressEvent(QMouseEvent* AEvent) { Presser(AEvent, false); }

// Qt delivers the second press of a double click here and not to mousePressEvent, so the press
// handling has to be run from here too. OnDblClick follows it.
void TQelCustomAbstractList::mouseDoubleClickEvent(QMouseEvent* AEvent) {
  Presser(AEvent, true);
  if (AEvent->button() == Qt::LeftButton && OnDblClick) OnDblClick(this);
}

void TQelCustomAbstractList::Presser(QMouseEvent* AEvent, bool ADouble) {
  AEvent->accept();
  const QPoint pointWidget = AEvent->position().toPoint();
  const QPoint client = VersClient(pointWidget);
  const Qt::MouseButton bouton = AEvent->button();
  const Qt::KeyboardModifiers shift = AEvent->modifiers();
  const bool focalisable = focusPolicy() != Qt::NoFocus && isEnabled();
  // 1-2. A running in-place input: the press only ends it, or gives the list the focus.
  if (IControleDynamiqueSaisie* saisie = ControleDynamiqueSaisie()) {
    saisie->Terminer(true);
    return;
  }
  if (EstEnSaisieDynamique() || SaisieEnCours) {
    if (focalisable) setFocus(Qt::MouseFocusReason);
    return;
  }
  // While a right press holds the title bubble open, a left press is dropped entirely, without
  // even OnMouseDown.
  if (bouton == Qt::LeftButton && FBulleTitreAffichee) return;
  FTampon.clear();
  if (focalisable) {
    setFocus(Qt::MouseFocusReason);
    // Taking the focus can run another control's exit code, which may keep or move the focus. The
    // press then stops before it selects or edits anything.
    if (window()->focusWidget() != this) return;
  }
  bool deplacementCommence = false;
  if (bouton == Qt::RightButton && ShowQelHint) {
    const TListCoord cell = MouseToCell(client.x(), client.y());
    // The creation row is the last fixed row and has no title bubble, but row 0 counts as a title
    // in any case. With two fixed rows and AvecCreation, row 0 qualifies and row 1 does not.
    const bool titre = cell.X >= 0 && cell.Y >= 0 && cell.Y < FFixedRows &&
                       (cell.Y == 0 || !(AQelOption(AvecCreation) && cell.Y == FFixedRows - 1));
    const QString texte = titre ? TexteBulleTitre(cell.X, cell.Y) : QString();
    if (!texte.isEmpty()) {
      SuspendreBulles(true);
      CreerFantomeBulle();
      FFantome->SetCaption(texte);
      FFantome->raise();
      PlacerBulleTitre(cell);
      FFantome->show();
      FBulleTitreAffichee = true;
    }
  } else if (bouton == Qt::LeftButton) {
    TEtatGrille etat;
    int indice = -1, position = 0, decalage = 0;
    // A boundary takes precedence over the cell under it: such a press selects nothing and returns
    // without OnClick or OnMouseDown.
    if (CalculerEtatRedimensionnement(client, etat, indice, position, decalage)) {
      FEtatGrille = etat;
      FIndiceGrille = indice;
      FPositionGrille = position;
      FDecalageGrille = decalage;
      update();
      return;
    }
    const TListCoord cell = MouseToCell(client.x(), client.y());
    if (cell.Y == -1 || client.y() >= CalculerInfosDessin().Vert.LimiteGrille) return;
    // A data cell lies past both the fixed columns and the fixed rows. Presses beyond the last row
    // have already returned above.
    const bool donnee = cell.X >= FFixedCols && cell.Y >= FFixedRows;
    if (ADouble && AQelOption(AvecModification) && Editable &&
        !(shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) && cell.Y >= FFixedRows) {
      // Selection numbers rows from 1, starting at the first data row: with two fixed rows, grid
      // row 2 is row 1. A row that is already selected is left alone, so a multiple selection
      // survives the double click.
      if (!EstSelectionnee(cell.Y - FFixedRows + 1)) SelectionnerLigne(cell);
      EditionModification(cell);
    } else if (!donnee) {
      if (cell.Y == FFixedRows - 1 && AQelOption(AvecCreation) && Editable) {
        EditionCreation(cell);
      } else if (cell.X < FFixedCols && cell.Y >= FFixedRows && AOption(goRowMoving)) {
        // Source and target start equal, so a release without movement moves nothing.
        FEtatGrille = TEtatGrille::DeplacementLigne;
        FIndiceGrille = FCibleGrille = cell.Y;
        deplacementCommence = true;
        update();
      } else if (cell.Y < FFixedRows && cell.X >= FFixedCols && AOption(goColMoving) &&
                 AutoriserDeplacementColonne(cell.X, cell.X)) {
        FEtatGrille = TEtatGrille::DeplacementColonne;
        FIndiceGrille = FCibleGrille = cell.X;
        // Remembered so that an exception from OnMouseDown can cancel the move this press began.
        deplacementCommence = true;
        update();
      }
    } else {
      TerminerRun();
      const bool ligneSelectionnee = EstSelectionnee(cell.Y - FFixedRows + 1);
      bool clic = true;
      // Ctrl+Alt is tested first, as the Ctrl test further down would otherwise take it for a
      // toggle. Without AvecDeplacement this combination does nothing and gives no OnClick.
      if ((shift & Qt::ControlModifier) && (shift & Qt::AltModifier)) {
        if (AQelOption(AvecDeplacement))
          ArmerMinuterie(TTypeGlisser::Deplacement, mapToGlobal(pointWidget), cell, KIntervalleDeplacement);
        else
          clic = false;
      } else if ((shift & Qt::ShiftModifier) && AQelOption(AvecMultiSelec)) {
        EtendreSelection(cell);
      } else if (((shift & Qt::ControlModifier) || AQelOption(AvecToggle)) &&
                 (AQelOption(AvecMultiSelec) || ligneSelectionnee)) {
        // Without AvecMultiSelec this is reached only for a selected row, so Ctrl can then take a
        // selection away but not add a second row.
        BasculerSelection(cell);
      } else {
        SelectionnerLigne(cell);
        // The deletion drag is only prepared here. It starts when the interval runs out or the
        // pointer travels far enough, and a release before that leaves a simple selection.
        if (Editable && AQelOption(AvecSuppression))
          ArmerMinuterie(TTypeGlisser::Suppression, mapToGlobal(pointWidget), cell, KIntervalleSuppression);
      }
      if (clic && OnClick) OnClick(this);
    }
  }
  // 7. Every press not ended above.
  if (window()->isVisible() && focalisable && !FBulleTitreAffichee) setFocus(Qt::MouseFocusReason);
  if (!OnMouseDown) return;
  // Qt does not support exceptions passing through its event loop, so those of the handler are
  // traced and end here. Only OnMouseDown is covered; the selection made above stays.
  try {
    OnMouseDown(this, bouton, shift, client.x(), client.y());
  } catch (const std::exception& e) {
    Traceur::TracerChaine(TraceurGlobal(), QString::fromUtf8(KTraceErreurPression) + QString::fromUtf8(e.what()));
    if (deplacementCommence) FEtatGrille = TEtatGrille::Normal;
    update();
  } catch (...) {
    Traceur::TracerChaine(TraceurGlobal(), QString::fromUtf8(KTraceErreurPressionInconnue));
    if (deplacementCommence) FEtatGrille = TEtatGrille::Normal;
    update();
  }
}

// ------------------------------------------------------------------ move

void TQelCustomAbstractList::mouseMoveEvent(QMouseEvent* AEvent) {
  const QPoint pointWidget = AEvent->position().toPoint();
  const QPoint client = VersClient(pointWidget);
  const QPoint ecran = mapToGlobal(pointWidget);
  // A drag with a ghost takes the whole event: cursor, sizing, title bubbles and OnMouseMove are
  // all left out until it ends.
  if (FFantomeAffiche && FFantome) {
    FDernierPointGlisser = client;
    if (ShowQelLigne && SurAccederInfoFantome) {
      const TListCoord cell = MouseToCell(client.x(), client.y());
      // The text is asked for again only when the pointer enters another cell, while position and
      // colours follow each move.
      if (!(cell == FDerniereCelluleFantome)) {
        FFantome->hide();
        const QString texte = SurAccederInfoFantome(this, cell.X, cell.Y);
        FFantome->SetCaption(texte.isEmpty() ? QString::fromLatin1(KTexteFantomeVide) : texte);
        FDerniereCelluleFantome = cell;
        FFantome->show();
      }
      ColorerFantome(ecran, client);
    } else if (!FFantome->Caption().isEmpty()) {
      ColorerFantome(ecran, client);
    }
    return;
  }
  if (FMinuterie.Active()) {
    const QPoint d = ecran - FPointMinuterie;
    // Either axis is enough: 5 pixels still wait for the timer, 6 start the drag. The distance is
    // measured from the press point, not from the last move.
    if (std::abs(d.x()) > KSeuilGlisser || std::abs(d.y()) > KSeuilGlisser) {
      ArmerFantome();
      return;
    }
  }
  switch (FEtatGrille) {
    case TEtatGrille::TailleColonne:
      // Only the guide moves during sizing; the width or height is set at the release by
      // TerminerGrille.
      FPositionGrille = client.x() + FDecalageGrille;
      update();
      break;
    case TEtatGrille::TailleLigne:
      FPositionGrille = client.y() + FDecalageGrille;
      update();
      break;
    case TEtatGrille::DeplacementColonne:
    case TEtatGrille::DeplacementLigne: {
      const QSize taille = RectangleClient().size();
      // The pointer is held inside the client area, so dragging past an edge still aims at the
      // cell on that edge. The inner max keeps the upper bound from falling below 0 on an empty
      // area, which std::clamp does not allow.
      const QPoint p(std::clamp(client.x(), 0, std::max(0, taille.width() - 1)),
                     std::clamp(client.y(), 0, std::max(0, taille.height() - 1)));
      const TListCoord cell = MouseToCell(p.x(), p.y());
      const bool colonnes = FEtatGrille == TEtatGrille::DeplacementColonne;
      const int cible = colonnes ? cell.X : cell.Y;
      // Fixed cells cannot be targets. Over them, or where there is no cell, the last valid target
      // and its guide stay.
      if (cible >= 0 && cible != FCibleGrille && cible >= (colonnes ? FFixedCols : FFixedRows)) {
        FCibleGrille = cible;
        update();
      }
      break;
    }
    case TEtatGrille::Normal: {
      // Over a boundary that can be dragged, the split cursor.
      TEtatGrille etat;
      int indice = -1, position = 0, decalage = 0;
      if (CalculerEtatRedimensionnement(client, etat, indice, position, decalage)) {
        setCursor(etat == TEtatGrille::TailleColonne ? Qt::SplitHCursor : Qt::SplitVCursor);
        // FCurseurTaille records that the split cursor was set here, so unsetCursor runs once on
        // leaving the boundary and not on each move.
        FCurseurTaille = true;
      } else if (FCurseurTaille) {
        unsetCursor();
        FCurseurTaille = false;
      }
      if (ShowQelHint) {
        const TListCoord cell = MouseToCell(client.x(), client.y());
        const bool titre = cell.X >= 0 && cell.Y >= 0 && cell.Y < FFixedRows &&
                           (cell.Y == 0 || !(AQelOption(AvecCreation) && cell.Y == FFixedRows - 1));
        const QString texte = titre ? TexteBulleTitre(cell.X, cell.Y) : QString();
        if (!texte.isEmpty()) {
          SurvolTitre(true);
          // With the bubble open, sliding to another title changes its text and place. This also
          // refills a bubble that was emptied over an untitled cell, as its caption then differs
          // from the new text.
          if (FBulleTitreAffichee && FFantome && FFantome->Caption() != texte) {
            FFantome->SetCaption(texte);
            PlacerBulleTitre(cell);
          }
        } else {
          if (FBulleTitreAffichee)
            CacherBulleTitre(!QRect(QPoint(0, 0), RectangleClient().size()).contains(client));
          SurvolTitre(false);
        }
      }
      break;
    }
  }
  if (OnMouseMove) OnMouseMove(this, AEvent->modifiers(), client.x(), client.y());
}

// ------------------------------------------------------------------ release

void TQelCustomAbstractList::mouseReleaseEvent(QMouseEvent* AEvent) {
  // The order matters: timers first, then the title bubble, then either the grid operation or the
  // drop, and OnMouseUp last.
  const QPoint pointWidget = AEvent->position().toPoint();
  const QPoint client = VersClient(pointWidget);
  const Qt::MouseButton bouton = AEvent->button();
  // Whatever the release runs (a deletion, a move, the screen's handlers) may activate another
  // window: the owning form, active as the release began, is activated again at the end (the
  // list may be gone by then: its form is watched on its own).
  struct TReactivation {
    QPointer<QWidget> Fenetre;
    bool Active;
    // Being a destructor, this runs on each way out of the handler, including the early returns
    // after the list has been destroyed; hence it uses nothing of the list.
    ~TReactivation() {
      // A form that can take the focus: shown and enabled.
      if (!Active || !Fenetre || Fenetre->isActiveWindow() || !Fenetre->isVisible() || !Fenetre->isEnabled()) return;
      Fenetre->activateWindow();
      // The window system may answer later: the program's own active window follows at once.
      if (!Fenetre->isActiveWindow()) QApplication::setActiveWindow(Fenetre);
    }
  } reactivation{window(), window()->isActiveWindow()};
  // A release before the interval has run out stops the timer, so a short click does not bring up
  // a ghost afterwards.
  LibererMinuteries();
  if (bouton == Qt::RightButton && FBulleTitreAffichee) {
    CacherBulleTitre(true);
    return;
  }
  if (!FFantomeAffiche) {
    TerminerGrille(client);
  } else {
    // The drag state and ghost are cleared before the deletion or move runs, so a dialog opened by
    // it, or a focus loss, does not end the same drag a second time.
    FFantomeAffiche = false;
    LibererFantome(FFantome);
    SuspendreBulles(false);
    // The widget under the release point, looked for before the deletion or move changes
    // anything on screen.
    QPointer<QWidget> cible = rect().contains(pointWidget) ? this : QApplication::widgetAt(mapToGlobal(pointWidget));
    QPointer<TQelCustomAbstractList> garde(this);
    // A deletion takes effect only when released outside the widget, so bringing the ghost back
    // over the list gives it up. A move is handed over wherever it ends, with client coordinates
    // that can be negative or beyond the size.
    if (FTypeGlisser == TTypeGlisser::Suppression && !rect().contains(pointWidget))
      Suppression();
    else if (FTypeGlisser == TTypeGlisser::Deplacement && SurDeplacement)
      SurDeplacement(this, bouton, AEvent->modifiers(), client.x(), client.y());
    // The deletion, the move and OnEndDrag may each destroy the list. It is checked after each
    // one, before any member is used again.
    if (!garde) return;
    TerminerGlisser(cible.data(), client);
    if (!garde) return;
  }
  if (OnMouseUp) OnMouseUp(this, bouton, AEvent->modifiers(), client.x(), client.y());
}

// ------------------------------------------------------------------ focus, enter, leave, menu

void TQelCustomAbstractList::focusInEvent(QFocusEvent* AEvent) {
  QWidget::focusInEvent(AEvent);
  InvaliderZone(ZoneSelection());
}

void TQelCustomAbstractList::focusOutEvent(QFocusEvent* AEvent) {
  QWidget::focusOutEvent(AEvent);
  // Losing the focus gives up a waiting or running drag as well as the title bubble. FinirFantome
  // then reports a running drag with a null target.
  LibererMinuteries();
  FinirFantome();
  InvaliderZone(ZoneSelection());
}

void TQelCustomAbstractList::enterEvent(QEnterEvent* AEvent) {
  QWidget::enterEvent(AEvent);
  if (OnMouseEnter) OnMouseEnter(this);
}

void TQelCustomAbstractList::leaveEvent(QEvent* AEvent) {
  QWidget::leaveEvent(AEvent);
  // A drag keeps its ghost while the button is held; anything else ends here.
  if (!(QApplication::mouseButtons() & Qt::LeftButton)) FinirFantome();
  if (OnMouseLeave) OnMouseLeave(this);
}

bool TQelCustomAbstractList::MenuContextuel(QPoint APointClient, QPoint APointEcran, bool AClavier) {
  // Only a mouse request over a selected data row opens the menu; titles, unselected rows and the
  // keyboard get false.
  if (AClavier || !PopupMenu) return false;
  if (!QRect(QPoint(0, 0), RectangleClient().size()).contains(APointClient)) return false;
  const TListCoord cell = MouseToCell(APointClient.x(), APointClient.y());
  if (cell.Y < FFixedRows || !EstSelectionnee(cell.Y - FFixedRows + 1)) return false;
  PopupMenu->popup(APointEcran);
  return true;
}

// Ignoring the event lets Qt offer it to the parent widget, which can then show its own menu.
void TQelCustomAbstractList::contextMenuEvent(QContextMenuEvent* AEvent) {
  const bool clavier = AEvent->reason() == QContextMenuEvent::Keyboard;
  if (MenuContextuel(VersClient(AEvent->pos()), AEvent->globalPos(), clavier))
    AEvent->accept();
  else
    AEvent->ignore();
}

QString TQelCustomAbstractList::TexteBulleTitre(int ACol, int ARow) {
  return OnQelHint ? OnQelHint(this, ACol, ARow) : QString();
}

// Does nothing at this level. With ShowQelHint on, mouseMoveEvent calls it with true over a title
// that has a text and with false elsewhere, at each move and not only on a change.
void TQelCustomAbstractList::SurvolTitre(bool) {}
