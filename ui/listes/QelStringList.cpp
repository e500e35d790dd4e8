/*
 * Manages a list whose columns are objects with a name, a width and callbacks for drawing and
 * editing. Columns are numbered from 1 as they are added and owned by FColonnes, while two linked
 * lists, FOrdreAffichage for what is on screen and FOrdreSecond for a second order, hold a node
 * each for them. Changes made through this class alter the columns and lists first, then
 * ReconstruireColonnes copies the widths to the grid. Changes made on the grid come back through
 * LargeursColonnesChangees and ColonneDeplacee. Drawing goes from a grid cell to the column at
 * that display position, and from there to its callback.
 */
#include "ui/listes/QelStringList.h"

#include <QPainter>
#include <algorithm>

#include "foundation/application/KrMessagesAvecDelai.h"
#include "foundation/text/KrFormat.h"
#include "objectmodel/tables/Xi.h"

namespace {

// The key of a title group: title row and column name.
const char* const KModeleCleGroupe = "%d##%s";

// The text without leading and trailing spaces and control characters.
QString SansBlancs(const QString& ATexte) {
  // Only codes up to 0x20 are cut, so a no-break space (0xA0) counts as text. When all is blank
  // the two ends meet and the result is empty.
  int debut = 0, fin = static_cast<int>(ATexte.size());
  while (debut < fin && ATexte.at(debut).unicode() <= 0x20) ++debut;
  while (fin > debut && ATexte.at(fin - 1).unicode() <= 0x20) --fin;
  return ATexte.mid(debut, fin - debut);
}

}  // namespace

// ------------------------------------------------------------------ columns

TInfoColonne::TInfoColonne(QString ANom, QString AHint, int ALargeur)
    : FDefaultHintCelluleTitre(std::move(AHint)), Nom(std::move(ANom)), Largeur(ALargeur) {}

// LargeurMM goes with Largeur only until the width is changed: SetLargeurColonne and a resize on
// the grid both put it back to 0.
TInfoColonne::TInfoColonne(QString ANom, QString AHint, int ALargeurMM, int ALargeur)
    : FDefaultHintCelluleTitre(std::move(AHint)), Nom(std::move(ANom)), Largeur(ALargeur), LargeurMM(ALargeurMM) {}

// The base column draws nothing, and its edit step leaves AContinuerEdition and AToucheFinale as
// the caller set them.
void TInfoColonne::DessinerCellule(int, int, TListQelDrawState, QRect&) {}
void TInfoColonne::DessinerCelluleTitre(int, int, TListQelDrawState, QRect&) {}
void TInfoColonne::DessinerCelluleCreation(int, int, TListQelDrawState, QRect&) {}
void TInfoColonne::AppliquerProcedureEdition(int, int, bool&, int&) {}

// Each callback has a plain form and an object form. Setting one clears the other, so the last one
// set is the one that runs; the setters below keep to the same rule.
void TInfoColonneCallbacks::SetDrawCell(TQelDrawCellProc AProc) {
  ProcedureDrawCell = AProc;
  ProcedureDrawCellObj = nullptr;
}
void TInfoColonneCallbacks::SetDrawCell(TQelDrawCellProcObj AProc) {
  ProcedureDrawCellObj = std::move(AProc);
  ProcedureDrawCell = nullptr;
}
void TInfoColonneCallbacks::SetDrawCellTitre(TQelDrawCellProc AProc) {
  ProcedureDrawCellTitre = AProc;
  ProcedureDrawCellTitreObj = nullptr;
}
void TInfoColonneCallbacks::SetDrawCellTitre(TQelDrawCellProcObj AProc) {
  ProcedureDrawCellTitreObj = std::move(AProc);
  ProcedureDrawCellTitre = nullptr;
}
void TInfoColonneCallbacks::SetDrawCellCreation(TQelDrawCellProc AProc) {
  ProcedureDrawCellCreation = AProc;
  ProcedureDrawCellCreationObj = nullptr;
}
void TInfoColonneCallbacks::SetDrawCellCreation(TQelDrawCellProcObj AProc) {
  ProcedureDrawCellCreationObj = std::move(AProc);
  ProcedureDrawCellCreation = nullptr;
}
// Unlike its neighbours, this sets the edit procedure and no drawing.
void TInfoColonneCallbacks::SetDrawCellEdition(TQelEditCellProc AProc) {
  ProcedureEdition = AProc;
  ProcedureEditionObj = nullptr;
}
void TInfoColonneCallbacks::SetDrawCellEdition(TQelEditCellProcObj AProc) {
  ProcedureEditionObj = std::move(AProc);
  ProcedureEdition = nullptr;
}

void TInfoColonneCallbacks::Dessiner(TQelDrawCellProc AProc, const TQelDrawCellProcObj& AObj, int ACol, int ARow,
                                     QRect& ARect, TListQelDrawState AState) {
  // The plain form wins if both are present, which CreerColonne can bring about since it fills the
  // two without clearing either. With neither, the cell gets nothing from the column.
  if (AProc)
    AProc(QelStringList, ACol, ARow, ARect, AState);
  else if (AObj)
    AObj(QelStringList, ACol, ARow, ARect, AState);
}

void TInfoColonneCallbacks::DessinerCellule(int ACol, int ARow, TListQelDrawState AState, QRect& ARect) {
  Dessiner(ProcedureDrawCell, ProcedureDrawCellObj, ACol, ARow, ARect, AState);
}
void TInfoColonneCallbacks::DessinerCelluleTitre(int ACol, int ARow, TListQelDrawState AState, QRect& ARect) {
  Dessiner(ProcedureDrawCellTitre, ProcedureDrawCellTitreObj, ACol, ARow, ARect, AState);
}
void TInfoColonneCallbacks::DessinerCelluleCreation(int ACol, int ARow, TListQelDrawState AState, QRect& ARect) {
  Dessiner(ProcedureDrawCellCreation, ProcedureDrawCellCreationObj, ACol, ARow, ARect, AState);
}
void TInfoColonneCallbacks::AppliquerProcedureEdition(int ACol, int ARow, bool& AContinuerEdition,
                                                      int& AToucheFinale) {
  // The callbacks take the final key before the continue flag, the reverse of this method's own
  // parameters. Both go by reference, so the callback's answer reaches the caller.
  if (ProcedureEdition)
    ProcedureEdition(QelStringList, ACol, ARow, AToucheFinale, AContinuerEdition);
  else if (ProcedureEditionObj)
    ProcedureEditionObj(QelStringList, ACol, ARow, AToucheFinale, AContinuerEdition);
}

// ------------------------------------------------------------------ the list

TQelStringList::TQelStringList(QWidget* AOwner)
    : TQelDrawAbstractList(AOwner),
      FOrdreAffichage(CreerListeChainee()),
      FOrdreSecond(CreerListeChainee()) {
  NormalCursor = cursor().shape();
  ReinitialiserCellules();
}

TQelStringList::~TQelStringList() {
  // The lists hold plain pointers to the columns, so they go here, while FColonnes still owns live
  // objects; the columns are freed after this body.
  FGroupes.reset();
  DetruireListeChainee(FOrdreAffichage);
  DetruireListeChainee(FOrdreSecond);
}

std::unique_ptr<TInfoColonneCallbacks> TQelStringList::CreerColonne(
    const QString& ANom, int ALargeur, const QString& AHint, TQelEditCellProc AProcEdition,
    TQelDrawCellProc AProcDrawCell, TQelDrawCellProc AProcDrawCellCreation, TQelDrawCellProc AProcDrawCellTitre,
    TQelEditCellProcObj AProcEditionObj, TQelDrawCellProcObj AProcDrawCellObj,
    TQelDrawCellProcObj AProcDrawCellCreationObj, TQelDrawCellProcObj AProcDrawCellTitreObj) {
  // The message does not stop the creation: the column is still built and returned. With a
  // repeated name, lookups by name find the column added first.
  if (ANom.isEmpty())
    AfficherMessage(true, LoadResString(QelStringList_RS_ColonneSansNom), QString(), GB_Simple, BM_Ok);
  else if (NumeroColonneParNom(ANom) >= 0)
    AfficherMessage(true, Format(LoadResString(QelStringList_RS_ColonneExistante), {ANom}), QString(), GB_Simple,
                    BM_Ok);
  auto c = std::make_unique<TInfoColonneCallbacks>(ANom, AHint, ALargeur);
  c->ProcedureEdition = AProcEdition;
  c->ProcedureDrawCell = AProcDrawCell;
  c->ProcedureDrawCellCreation = AProcDrawCellCreation;
  c->ProcedureDrawCellTitre = AProcDrawCellTitre;
  c->ProcedureEditionObj = std::move(AProcEditionObj);
  c->ProcedureDrawCellObj = std::move(AProcDrawCellObj);
  c->ProcedureDrawCellCreationObj = std::move(AProcDrawCellCreationObj);
  c->ProcedureDrawCellTitreObj = std::move(AProcDrawCellTitreObj);
  return c;
}

int TQelStringList::AjouterColonne(const QString& ANom, int ALargeur, const QString& AHint,
                                   TQelEditCellProc AProcEdition, TQelDrawCellProc AProcDrawCell,
                                   TQelDrawCellProc AProcDrawCellCreation, TQelDrawCellProc AProcDrawCellTitre) {
  return AjouterInfoColonne(CreerColonne(ANom, ALargeur, AHint, AProcEdition, AProcDrawCell, AProcDrawCellCreation,
                                         AProcDrawCellTitre));
}

int TQelStringList::AjouterInfoColonne(std::unique_ptr<TInfoColonne> AColonne) {
  if (!AColonne) return -1;
  // The number is the place in FColonnes plus 1. FMaillonsAffichage and FMaillonsSecond are
  // indexed the same way, so the three vectors must grow together.
  const int n = NombreColonnes() + 1;
  TInfoColonne* c = AColonne.get();
  c->Numero = n;
  c->QelStringList = this;
  FColonnes.push_back(std::move(AColonne));
  // Two nodes point to the same column, one for each list, as the column can stand at different
  // places in the two orders.
  TypeMaillon* ma = CreerMaillon(c);
  TypeMaillon* ms = CreerMaillon(c);
  InsererMaillon(ma, n, FOrdreAffichage);
  InsererMaillon(ms, n, FOrdreSecond);
  FMaillonsAffichage.push_back(ma);
  FMaillonsSecond.push_back(ms);
  FOrdreCreation.push_back(n);
  // The node already stands at n, so nothing moves; the call serves to rebuild the grid's columns
  // and widths.
  DeplacerColonneOrdre(n, n);
  // Adding a column drops the right fixed columns, so they have to be set once the last column is
  // in.
  SetRightFixedCols(0);
  return n;
}

void TQelStringList::SupprimerColonnes() {
  // Groups are keyed by column name and would otherwise apply to new columns with the same names.
  if (FGroupes) FGroupes->Vider();
  FOrdreCreation.clear();
  // Both lists and the node vectors are emptied before FColonnes, so that no node is left pointing
  // to a freed column.
  DetruireListeChainee(FOrdreAffichage);
  DetruireListeChainee(FOrdreSecond);
  FOrdreAffichage = CreerListeChainee();
  FOrdreSecond = CreerListeChainee();
  FMaillonsAffichage.clear();
  FMaillonsSecond.clear();
  FColonnes.clear();
  update();
}

TInfoColonne* TQelStringList::Colonne(int n) const {
  if (n < 1 || n > NombreColonnes()) return nullptr;
  return FColonnes[static_cast<size_t>(n - 1)].get();
}

QString TQelStringList::NomColonne(int n) const {
  const TInfoColonne* c = Colonne(n);
  return c ? c->Nom : QString();
}

int TQelStringList::NumeroColonneParNom(const QString& ANom) const {
  // The comparison is exact, including case, and the first match wins.
  for (const auto& c : FColonnes)
    if (c->Nom == ANom) return c->Numero;
  return -1;
}

TInfoColonne* TQelStringList::ColonneAPosition(int p) const {
  // Positions count from 1 and include displayed columns only, so grid column 0 is position 1. A
  // column's number stays the same when it moves, its position does not.
  if (p < 1) return nullptr;
  return ColonneDe(MaillonA(p, FOrdreAffichage));
}

int TQelStringList::NumeroColonneAffichee(int p) const {
  const TInfoColonne* c = ColonneAPosition(p);
  return c ? c->Numero : -1;
}

int TQelStringList::NumeroColonneOrdre(int p) const {
  if (p < 1) return -1;
  const TInfoColonne* c = ColonneDe(MaillonA(p, FOrdreSecond));
  return c ? c->Numero : -1;
}

QString TQelStringList::NomColonneAffichee(int p) const {
  const TInfoColonne* c = ColonneAPosition(p);
  return c ? c->Nom : QString();
}

int TQelStringList::PositionOrdreColonne(int n) const {
  if (n < 1 || n > NombreColonnes()) return -1;
  // The node is found directly by column number; only its rank has to be looked up in the list. A
  // node that is not in the list gives -1.
  const int p = PositionMaillon(FMaillonsSecond[static_cast<size_t>(n - 1)], FOrdreSecond);
  return p > 0 ? p : -1;
}

int TQelStringList::PositionAffichageColonne(int n) const {
  if (n < 1 || n > NombreColonnes()) return -1;
  const int p = PositionMaillon(FMaillonsAffichage[static_cast<size_t>(n - 1)], FOrdreAffichage);
  return p > 0 ? p : -1;
}

bool TQelStringList::ColonneAffichee(int n) const { return PositionAffichageColonne(n) > 0; }

int TQelStringList::LargeurColonne(int n) const {
  if (const TInfoColonne* c = Colonne(n)) return c->Largeur;
  // Without a column object of that number, the width is that of the grid column at the same
  // place, n - 1.
  return ColWidths(n - 1);
}

void TQelStringList::SetLargeurColonne(int n, int W) {
  if (TInfoColonne* c = Colonne(n)) {
    // An equal width returns before LargeurMM is touched, so setting the same value again keeps
    // it.
    if (W == c->Largeur) return;
    c->Largeur = W;
    c->LargeurMM = 0;
    ReconstruireColonnes();
  } else if (n >= 1 && n - 1 < ColCount()) {
    SetColWidths(n - 1, W);
  }
}

int TQelStringList::LargeurColonneParNom(const QString& ANom) const {
  const int n = NumeroColonneParNom(ANom);
  // An unknown name gets the width of the first grid column, whereas the setter below ignores such
  // a name.
  return n > 0 ? LargeurColonne(n) : ColWidths(0);
}

void TQelStringList::SetLargeurColonneParNom(const QString& ANom, int W) {
  const int n = NumeroColonneParNom(ANom);
  if (n > 0) SetLargeurColonne(n, W);
}

// p is a place in the second order, counted from 1. The display order follows only if the column
// is displayed; a hidden one changes place in the second order alone.
void TQelStringList::DeplacerColonneOrdre(int n, int p) {
  if (p > 0 && n >= 1 && n <= NombreColonnes()) {
    TypeMaillon* ms = FMaillonsSecond[static_cast<size_t>(n - 1)];
    const int ancienne = PositionMaillon(ms, FOrdreSecond);
    if (ancienne != p) {
      DetacherMaillon(ms, FOrdreSecond);
      InsererMaillon(ms, p, FOrdreSecond);
      // The place is read back from the list rather than taken from p, as it is the real one that
      // decides the direction below.
      const int nouvelle = PositionMaillon(ms, FOrdreSecond);
      if (ColonneAffichee(n)) {
        // The nearest displayed neighbour in the second order, towards the old position.
        const int pas = ancienne > nouvelle ? 1 : -1;
        // With A B C D, moving D to 2 gives A D B C and the neighbour is B, whose place D takes.
        // Moving A to 3 gives B C A D and the neighbour is C. Hidden columns are stepped over,
        // since they have no display place to take.
        TypeMaillon* voisin = pas > 0 ? ms->Suivant : ms->Precedent;
        while (voisin && !ColonneAffichee(ColonneDe(voisin)->Numero)) voisin = pas > 0 ? voisin->Suivant : voisin->Precedent;
        if (voisin) {
          TypeMaillon* ma = FMaillonsAffichage[static_cast<size_t>(n - 1)];
          // Must be read before the node is detached. When A goes behind C, C stands at 3; with A
          // taken out it would be 2 and A would land in front of it.
          const int cible = PositionAffichageColonne(ColonneDe(voisin)->Numero);
          DetacherMaillon(ma, FOrdreAffichage);
          InsererMaillon(ma, cible, FOrdreAffichage);
        }
      }
    }
  }
  // Runs in each case, even when n or p is out of range or the place is unchanged;
  // AjouterInfoColonne counts on it.
  ReconstruireColonnes();
}

void TQelStringList::ReconstruireColonnes() {
  // The earlier setting is restored at the end instead of simply true, so a caller that has
  // switched painting off keeps it off.
  const bool actif = updatesEnabled();
  setUpdatesEnabled(false);
  const int nombre = NombreMaillons(FOrdreAffichage);
  SetColCount(nombre);
  // While widths are being written, the grid still has old ones in its later columns. The flag
  // stops LargeursColonnesChangees from copying those back into the column objects.
  FSynchroSuspendue = true;
  try {
    int i = 0;
    for (TypeMaillon* m = FOrdreAffichage->Premier; m && i < ColCount(); m = m->Suivant, ++i)
      SetColWidths(i, ColonneDe(m)->Largeur);
  } catch (...) {
    // The flag and the painting must be restored on failure too, or later resizes would no longer
    // reach the columns. The exception then goes on to the caller.
    FSynchroSuspendue = false;
    setUpdatesEnabled(actif);
    throw;
  }
  FSynchroSuspendue = false;
  setUpdatesEnabled(actif);
  update();
}

void TQelStringList::LargeursColonnesChangees() {
  // Takes the grid's widths back into the columns, in display order. Only a real difference clears
  // LargeurMM and calls the handler, so one resize reports only the columns it changed.
  if (!FSynchroSuspendue) {
    int i = 0;
    for (TypeMaillon* m = FOrdreAffichage->Premier; m && i < ColCount(); m = m->Suivant, ++i) {
      TInfoColonne* c = ColonneDe(m);
      const int w = ColWidths(i);
      if (w != c->Largeur) {
        c->Largeur = w;
        c->LargeurMM = 0;
        if (SurTailleColonneChangee) SurTailleColonneChangee(this, c->Numero);
      }
    }
  }
  TQelDrawAbstractList::LargeursColonnesChangees();
}

void TQelStringList::ColonneDeplacee(int AFrom, int ATo) {
  if (NombreColonnes() > 0) {
    // The grid counts from 0 and the lists from 1, hence the + 1 on both indices.
    TypeMaillon* ma = MaillonA(AFrom + 1, FOrdreAffichage);
    if (ma && AFrom >= 0) {
      DetacherMaillon(ma, FOrdreAffichage);
      InsererMaillon(ma, ATo + 1, FOrdreAffichage);
      TInfoColonne* c = ColonneDe(ma);
      TypeMaillon* ms = FMaillonsSecond[static_cast<size_t>(c->Numero - 1)];
      // Taken out before the place of the preceding column is measured, so that pos + 1 is right
      // whichever side the column came from. With A B C displayed and A X B C as second order, X
      // hidden, moving C behind A gives A C X B.
      DetacherMaillon(ms, FOrdreSecond);
      if (!ma->Precedent) {
        InsererMaillon(ms, 1, FOrdreSecond);
      } else {
        const TInfoColonne* avant = ColonneDe(ma->Precedent);
        const int pos = PositionMaillon(FMaillonsSecond[static_cast<size_t>(avant->Numero - 1)], FOrdreSecond);
        InsererMaillon(ms, pos + 1, FOrdreSecond);
      }
    }
    update();
  }
  TQelDrawAbstractList::ColonneDeplacee(AFrom, ATo);
}

QString TQelStringList::NomColonneSousAbscisse(int X) const {
  // Left of the list, or without columns, the name is empty; beyond the last column it is that
  // column's name.
  if (X < 0 || NombreMaillons(FOrdreAffichage) == 0) return {};
  int pos = 0;
  if (BorderStyle() == TBorderStyleListe::bsSingle) {
    if (X < 2) return NomColonneAffichee(1);
    pos = 2;
  }
  const TInfosDessinListe I = CalculerInfosDessin();
  const TInfoColonne* dernier = nullptr;
  int i = 0;
  for (TypeMaillon* m = FOrdreAffichage->Premier; m; m = m->Suivant, ++i) {
    dernier = ColonneDe(m);
    pos += ColWidths(i) + I.Horz.LargeurLigne;
    // The line after a column belongs to it: with a single border, a width of 50 and a line of 1,
    // the first column runs up to 2 + 51 = 53.
    if (pos >= X) return dernier->Nom;
  }
  return dernier->Nom;
}

int TQelStringList::AbscisseColonne(const QString& ANom) const {
  // The start is one pixel inside the border, 3 with bsSingle and 1 without. After a first column
  // of 50 and a line of 1, the second is at 54 with the border. An unknown name gives the abscissa
  // after the last column.
  int x = BorderStyle() == TBorderStyleListe::bsSingle ? 3 : 1;
  const TInfosDessinListe I = CalculerInfosDessin();
  int i = 0;
  for (TypeMaillon* m = FOrdreAffichage->Premier; m; m = m->Suivant, ++i) {
    if (ColonneDe(m)->Nom == ANom) break;
    x += ColWidths(i) + I.Horz.LargeurLigne;
  }
  return x;
}

// ------------------------------------------------------------------ title groups and hints

void TQelStringList::DefinirGroupeTitre(const QString& ANom, int AGroupe, int ALigneTitre) {
  // The table is made on first use, so lists without groups pay nothing. The key joins title row
  // and name: row 0 and column "Nom" give "0##Nom", so a column may belong to a different group in
  // each title row.
  if (!FGroupes) FGroupes = std::make_unique<TAssociationStringCardinal>(0, false);
  FGroupes->SetValeur(Format(QString::fromLatin1(KModeleCleGroupe), {ALigneTitre, ANom}),
                      static_cast<uint32_t>(AGroupe));
}

uint32_t TQelStringList::Groupe(int ALigneTitre, const QString& ANom) const {
  if (!FGroupes) return 0;
  return FGroupes->GetValeur(Format(QString::fromLatin1(KModeleCleGroupe), {ALigneTitre, ANom}));
}

int TQelStringList::EtendreCelluleTitre(const QString& ANom, int APosition, int ALigneTitre, QRect& ARect) const {
  // Widens ARect to the whole title block the cell belongs to and returns its group number, 0 for
  // none. A grouped cell grows sideways, an ungrouped one up and down.
  if (!FGroupes || FGroupes->NombreElements() == 0) return 0;
  const TInfosDessinListe I = CalculerInfosDessin();
  const int lwc = I.Horz.LargeurLigne, lwr = I.Vert.LargeurLigne;
  const uint32_t g = Groupe(ALigneTitre, ANom);
  if (g != 0) {
    // Only neighbours that touch on screen are joined; a column of another group in between ends
    // the block. In a group of three columns of 50 with lines of 1, the middle one moves left and
    // right by 51 each.
    for (int p = APosition - 1; p >= 1 && Groupe(ALigneTitre, NomColonneAffichee(p)) == g; --p)
      ARect.setLeft(ARect.left() - (ColWidths(p - 1) + lwc));
    const int nombre = NombreMaillons(FOrdreAffichage);
    for (int p = APosition + 1; p <= nombre && Groupe(ALigneTitre, NomColonneAffichee(p)) == g; ++p)
      ARect.setRight(ARect.right() + ColWidths(p - 1) + lwc);
    return static_cast<int>(g);
  }
  // The creation row is the last fixed row and is not part of the titles; -1 matches no row when
  // there is none.
  const int ligneCreation = AQelOption(AvecCreation) ? FixedRows() - 1 : -1;
  // A column grouped in some title row must keep its cells apart, so it is not stretched. Without
  // any group its title covers all title rows: from row 1 over a row 0 of 20 with a line of 1, the
  // top rises by 21.
  for (int r = 0; r < FixedRows(); ++r)
    if (r != ligneCreation && Groupe(r, ANom) != 0) return 0;
  for (int r = 0; r < ALigneTitre; ++r)
    if (r != ligneCreation) ARect.setTop(ARect.top() - (RowHeights(r) + lwr));
  for (int r = ALigneTitre + 1; r < FixedRows(); ++r)
    if (r != ligneCreation) ARect.setBottom(ARect.bottom() + RowHeights(r) + lwr);
  return 0;
}

bool TQelStringList::AvecBulleTitre(int p) const {
  const TInfoColonne* c = ColonneAPosition(p);
  // A hint made only of blanks counts as no hint.
  return c && !SansBlancs(c->HintCelluleTitre()).isEmpty();
}

QString TQelStringList::BulleCelluleTitre(int ACol, int ARow) {
  QString texte;
  // The handler has the first say, and the column's own hint serves when it returns nothing. ACol
  // is a grid index, hence the + 1 for the position.
  if (OnQelHint) texte = OnQelHint(this, ACol, ARow);
  if (texte.isEmpty() && AvecBulleTitre(ACol + 1)) texte = ColonneAPosition(ACol + 1)->HintCelluleTitre();
  return texte;
}

// ------------------------------------------------------------------ drawing and editing

void TQelStringList::AppliquerEditionColonne(TInfoColonne* AColonne, int ACol, int ARow, bool& AContinuerEdition,
                                             int& AToucheFinale) {
  if (AColonne) AColonne->AppliquerProcedureEdition(ACol, ARow, AContinuerEdition, AToucheFinale);
}

void TQelStringList::DessinerColonne(TInfoColonne* AColonne, int ACol, int ARow, QRect& ARect,
                                     TListQelDrawState AState) {
  const bool creation = AQelOption(AvecCreation) && ARow == FixedRows() - 1;
  if (creation) {
    // The callback gets a narrowed copy, so its content stays clear of the images, while ARect
    // keeps the full cell for placing them. A left image 16 wide moves the start by 18.
    QRect zone = ARect;
    const QPixmap* gauche = ImageGaucheCreation();
    if (ACol == 0 && gauche) zone.setLeft(zone.left() + gauche->width() + 2);
    if (ACol == ColCount() - 1 && CreateBitmap() == TCreateBitmap::cbIndicators)
      zone.setRight(zone.right() - (ImageCreationDroite().width() + 2));
    AColonne->DessinerCelluleCreation(ACol, ARow, AState, zone);
    QPainter* p = Canvas();
    // The images are drawn after the callback, so a background it fills does not cover them. They
    // are centred on the height of the cell.
    if (p) {
      if (ACol == 0 && gauche && !gauche->isNull())
        p->drawPixmap(ARect.left() + 1, ARect.top() + (ARect.height() - gauche->height()) / 2, *gauche);
      if (ACol == ColCount() - RightFixedCols() - 1 && CreateBitmap() == TCreateBitmap::cbIndicators) {
        const QPixmap& droite = ImageCreationDroite();
        p->drawPixmap(ARect.left() + ARect.width() - droite.width() - 1,
                      ARect.top() + (ARect.height() - droite.height()) / 2, droite);
      }
    }
  } else if (ARow < FixedRows()) {
    AColonne->DessinerCelluleTitre(ACol, ARow, AState, ARect);
  } else {
    AColonne->DessinerCellule(ACol, ARow, AState, ARect);
  }
}

void TQelStringList::DessinerCelluleListe(int ACol, int ARow, QRect& ARect, TListQelDrawState AState) {
  try {
    // The column draws first and the inherited drawing follows over it. Where no column stands at
    // that position, only the inherited one runs.
    if (TInfoColonne* c = ColonneAPosition(ACol + 1); c && ACol < ColCount())
      DessinerColonne(c, ACol, ARow, ARect, AState);
    TQelDrawAbstractList::DessinerCelluleListe(ACol, ARow, ARect, AState);
  } catch (const EExceptionArticleInexistant&) {
    // The owner's record vanished: the cell stays blank and the row draws on.
    if (QPainter* p = Canvas()) p->fillRect(ARect, p->brush());
  }
}
