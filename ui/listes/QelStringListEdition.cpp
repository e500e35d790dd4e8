// The editing runs of the list with named columns: a creation run over the creation row and a
// modification run from a double-clicked cell, each cell edited in place by its column's edit
// procedure.
#include <algorithm>
#include <functional>

#include "ui/listes/Curseurs.h"
#include "ui/listes/QelStringList.h"

namespace {

// Ends a run on every path: the end event, the options and drag kind back, the row repainted.
class TFinRun {
 public:
  explicit TFinRun(std::function<void()> AFin) : FFin(std::move(AFin)) {}
  ~TFinRun() { FFin(); }
  TFinRun(const TFinRun&) = delete;
  TFinRun& operator=(const TFinRun&) = delete;

 private:
  std::function<void()> FFin;
};

}  // namespace

void TQelStringList::EditionCreation(const TListCoord& ACell) {
  if (NombreColonnes() == 0) {
    TQelDrawAbstractList::EditionCreation(ACell);
    return;
  }
  if (!RequeteCreation(ACell)) {
    if (OnClick) OnClick(this);
    return;
  }
  const int ligne = ACell.Y;
  // The current cell at the start, clamped to the grid, is where the run returns at its end: with
  // 5 columns, a current X of 7 is kept as 4.
  const TListCoord garde{std::clamp(Courant().X, 0, ColCount() - 1), std::clamp(Courant().Y, 0, RowCount() - 1)};
  DebuterRun(TTypeGlisser::Creation);
  bool termine = false;
  // The guard reads termine by reference, so termine must be declared first. After a normal end it
  // only repaints the row; if an exception leaves the run, it also calls TerminerRun.
  const TFinRun fin([this, ligne, &termine] {
    if (!termine) TerminerRun();
    InvaliderLigne(ligne);
  });
  // A copy, so that a change to the creation order during the run does not shift the indexes used
  // below.
  const std::vector<int> ordre = OrdreCreation();
  for (;;) {
    EffacerSelection();
    bool continuer = true;
    bool uneEditee = false;
    int i = 0;
    while (continuer && i >= 0 && i < static_cast<int>(ordre.size())) {
      TInfoColonne* c = Colonne(ordre[static_cast<size_t>(i)]);
      int touche = tvRetour;
      int col = c ? PositionAffichageColonne(c->Numero) - 1 : -1;
      if (c && col >= 0 && c->EditableAvecProcedureEdition()) {
        DeplacerCourant(col, ligne, true);
        RendreCelluleVisible({col, ligne});
        EditerCellule([&] { AppliquerEditionColonne(c, col, ligne, continuer, touche); }, {col, ligne});
        uneEditee = true;
      }
      // A column that was passed over arrives here with touche still at tvRetour. Only offset.X is
      // used, as steps in creation order and not on screen: from i = 2, an offset of -1 goes back
      // to i = 1.
      if (continuer) {
        TListCoord offset{0, 0};
        ContinuerEdition({col, ligne}, touche, offset);
        i += offset.X;
      }
    }
    // Without this exit, a pass that edited nothing could repeat endlessly with no cell waiting
    // for the user.
    if (!uneEditee) break;
    if (!continuer || !TerminerCreation()) break;
  }
  DeplacerCourant(garde.X, garde.Y, true);
  RendreCelluleVisible(garde);
  TerminerEdition();
  TerminerRun();
  termine = true;
}

void TQelStringList::EditionModification(const TListCoord& ACell) {
  if (NombreColonnes() == 0) {
    TQelDrawAbstractList::EditionModification(ACell);
    return;
  }
  if (!RequeteModification(ACell)) return;
  Modification();
  DebuterRun(TTypeGlisser::Modification);
  // This guard alone ends the run, so the returns below must not call TerminerRun themselves.
  const TFinRun fin([this] { TerminerRun(); });
  TInfoColonne* c = ColonneAPosition(ACell.X + 1);
  if (!c || !c->EditableAvecProcedureEdition()) return;
  TListCoord cellule = ACell;
  int touche = tvRetour;
  for (;;) {
    bool continuer = true;
    DeplacerCourant(cellule.X, cellule.Y, true);
    EditerCellule([&] { AppliquerEditionColonne(c, cellule.X, cellule.Y, continuer, touche); }, cellule);
    TListCoord candidat = cellule;
    if (continuer) {
      TListCoord offset{0, 0};
      ContinuerEdition(cellule, touche, offset);
      candidat = {cellule.X + offset.X, cellule.Y + offset.Y};
      continuer = candidat.X < ColCount() && candidat.Y >= FixedRows() && candidat.Y < RowCount();
      if (continuer && (offset.X == 1 || offset.X == -1)) {
        // The next displayed editable column in that direction.
        TInfoColonne* suivante = nullptr;
        // Positions are grid columns plus 1: from X = 2 with offset 1 the search starts at
        // position 4, and if position 5 is the first editable one, candidat.X becomes 4.
        for (int p = cellule.X + 1 + offset.X; p >= 1 && p <= NombreColonnes(); p += offset.X) {
          TInfoColonne* e = ColonneAPosition(p);
          if (e && e->EditableAvecProcedureEdition()) {
            suivante = e;
            candidat.X = p - 1;
            break;
          }
        }
        continuer = suivante != nullptr;
        if (suivante) c = suivante;
      } else if (continuer && offset.X != 0) {
        // A longer jump tests only its target column and ends the run if that one cannot be
        // edited.
        TInfoColonne* e = ColonneAPosition(candidat.X + 1);
        continuer = e && e->EditableAvecProcedureEdition();
        if (continuer) c = e;
      }
    }
    if (!continuer) {
      TerminerEdition();
      return;
    }
    ViderSelection();
    AjouterLigneSelection(candidat.Y - FixedRows() + 1);
    InvaliderListe();
    DeplacerCourant(candidat.X, candidat.Y, true);
    RendreCelluleVisible(candidat);
    SignalerSelection();
    cellule = candidat;
  }
}

void TQelStringList::SurvolTitre(bool ADessus) {
  // A repeated call must stop here: a second true would save the hint cursor as NormalCursor, and
  // leaving the title would then restore the wrong one.
  if (ADessus == FCurseurBulle) return;
  FCurseurBulle = ADessus;
  if (ADessus) {
    NormalCursor = cursor().shape();
    setCursor(CurseurEcran(HintCursor));
  } else {
    setCursor(NormalCursor);
  }
}
