#pragma once
// The program's grid-style list control. It owns no rows: it keeps the number of rows and
// columns, their sizes, the selected rows and the current cell, and draws each visible cell by
// asking its owner (the screen that holds it) to position the owner's data on the row being
// drawn (the row protocol: SurSauverPointeurs, SurAccederAuPremier, SurAvancer...,
// SurRestaurerPointeurs, once per band of cells that holds data rows).
//
// Rows and columns count from 0. The first FixedRows rows are title rows, the first FixedCols
// columns are fixed on the left and the last RightFixedCols on the right. Data rows are also
// numbered from 1 (number n is row n + FixedRows - 1); the selection is a set of such numbers.
//
// The control is a plain widget: a border of 2 pixels with bsSingle, its own scroll bars as
// children, and the client area (the cells) inside them; every coordinate below is a client
// coordinate. Main thread only.

#include <QFont>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/kernel/EnsembleCardinal.h"
#include "foundation/kernel/KrExceptions.h"
#include "foundation/time/Minuterie.h"
#include "ui/graphics/Couleur.h"


class QPainter;
class QScrollBar;
class TFantome;

KR_DECLARER_EXCEPTION(EInvalidListOperation, Exception);

KR_RESOURCESTRING(QelList_RS_IndiceHorsLimites, "Indice de grille hors limites");
KR_RESOURCESTRING(QelList_RS_ColonnesFixesTropNombreuses,
                  "Le nombre de colonnes fixes doit être inférieur au nombre de colonnes");
KR_RESOURCESTRING(QelList_RS_LignesFixesTropNombreuses,
                  "Le nombre de lignes fixes doit être inférieur au nombre de lignes");
KR_RESOURCESTRING(QelList_RS_TropDeLignesSupprimees, "Trop de lignes ou colonnes supprimées");
// The creation row's text around its label.
KR_RESOURCESTRING(QelList_RS_TexteCreation, "< %s >");

// Grid options, one bit each (bit number = position).
enum TListOption : uint32_t {
  goFixedVertLine = 0,
  goFixedHorzLine,
  goVertLine,
  goHorzLine,
  goRangeSelect,
  goRowSizing,
  goColSizing,
  goRowMoving,
  goColMoving,
  goEditing,
  goTabs,
  goThumbTracking
};
using TListOptions = uint32_t;
[[nodiscard]] constexpr TListOptions OptionListe(TListOption o) { return 1u << o; }

// Behaviour options of the list, one bit each.
enum TQelOption : uint32_t {
  AvecMultiSelec = 0,
  AvecCreation,
  AvecSuppression,
  AvecModification,
  SansSelection,
  AvecToggle,
  AvecDeplacement
};
using TQelOptions = uint32_t;
[[nodiscard]] constexpr TQelOptions OptionQel(TQelOption o) { return 1u << o; }

// The draw state of a cell.
using TListQelDrawState = uint32_t;
inline constexpr TListQelDrawState gdSelected = 1;
inline constexpr TListQelDrawState gdFixed = 2;

enum class TCreateBitmap { cbNone, cbIndicators, cbPlus, cbCustom };
enum class TBorderStyleListe { bsNone, bsSingle };
enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// A cell: column X, row Y.
struct TListCoord {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TListCoord&, const TListCoord&) = default;
};

// A range of cells, corners included.
struct TListRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  friend bool operator==(const TListRect&, const TListRect&) = default;
};

// Drawing information along one axis (columns or rows).
struct TInfosAxeListe {
  int LargeurLigne = 0;        // line width across the cells of this axis
  int LimiteFixe = 0;          // fixed boundary: end of the fixed cells with their lines
  int LimiteGrille = 0;        // end of the last cell laid out, or the client size
  int LimiteDefilement = 0;    // end of the scrolling cells (columns: start of the right fixed ones)
  int TailleClient = 0;
  int DerniereComplete = 0;    // last fully visible cell
  int PremiereDefilante = 0;   // ColonneGauche / LigneHaut
  int NombreFixes = 0;         // FixedCols / FixedRows
  int NombreCellules = 0;      // ColCount / RowCount
  int NombreFixesDroite = 0;   // RightFixedCols (0 for rows)
};

struct TInfosDessinListe {
  TInfosAxeListe Horz;
  TInfosAxeListe Vert;
};

// The extent arrays' limit of entries.
inline constexpr int KMaxEtendueListe = 134217725;

// Inserts (AQuantite > 0, filled with AValeur) or removes (AQuantite < 0) entries at ADebut of an
// extent array; a resulting count of 0 frees it. Raises EInvalidListOperation for a start
// outside the array, a negative resulting count or one above KMaxEtendueListe, before any
// allocation.
void AjusterEtendue(std::vector<int>& AEtendue, int ADebut, int AQuantite, int AValeur);
// Takes the entry at ADe out and reinserts it at AVers, shifting the ones between.
void DeplacerEtendue(std::vector<int>& AEtendue, int ADe, int AVers);

class TQelCustomAbstractList;

using TSelectEvent = std::function<void(TQelCustomAbstractList* Sender)>;
using TRequeteEvent = std::function<bool(TQelCustomAbstractList* Sender, const TListCoord& Cellule)>;
using TQelDrawCellEvent =
    std::function<void(TQelCustomAbstractList* Sender, int Col, int Row, QRect& Rect, TListQelDrawState State)>;
using TSelectCellEvent = std::function<void(TQelCustomAbstractList* Sender, int Col, int Row, bool& CanSelect)>;
using TTopLeftEvent =
    std::function<void(TQelCustomAbstractList* Sender, const TListCoord& OldTopLeft, const TListCoord& NewTopLeft)>;
using TMovedEvent = std::function<void(TQelCustomAbstractList* Sender, int FromIndex, int ToIndex)>;
using TSizeEvent = std::function<void(TQelCustomAbstractList* Sender, int Numero)>;
using TCreationEvent = std::function<bool(TQelCustomAbstractList* Sender)>;
using THintEvent = std::function<QString(TQelCustomAbstractList* Sender, int ACol, int ARow)>;

// Directions of the automatic scrolling, one bit each.
using TDirectionsDefilement = uint32_t;
inline constexpr TDirectionsDefilement ddGauche = 1;
inline constexpr TDirectionsDefilement ddDroite = 2;
inline constexpr TDirectionsDefilement ddHaut = 4;
inline constexpr TDirectionsDefilement ddBas = 8;

// The key that ended an in-place input. The first three values are the inputs' last-key byte
// (0 none, 1 Enter, 2 Tab).
enum TypeToucheDeValidation : int {
  tvAucune = 0,
  tvRetour,
  tvTabulationAvant,
  tvTabulationArriere,
  tvFlecheHaut,
  tvFlecheBas,
  tvPageHaut,
  tvPageBas,
  tvDebut,
  tvFin,
  tvFlecheGauche,
  tvFlecheDroite
};
// The key for an input's last-key byte (1 Enter, 2 Tab, anything else none).
[[nodiscard]] constexpr TypeToucheDeValidation ToucheDeValidationDepuisOctet(uint8_t AOctet) {
  return AOctet == 1 ? tvRetour : (AOctet == 2 ? tvTabulationAvant : tvAucune);
}

// What the current press of the list is doing.
enum class TTypeGlisser { Aucun, Creation, Modification, Suppression, Deplacement };
// The grid's sizing and moving state.
enum class TEtatGrille { Normal, TailleColonne, TailleLigne, DeplacementColonne, DeplacementLigne };

using TParseurEvent = std::function<int(TQelCustomAbstractList* Sender, const QString& Chaine)>;
using TChaineEvent = std::function<QString(TQelCustomAbstractList* Sender, int ACol, int ARow)>;
using TColorEvent = std::function<void(TQelCustomAbstractList* Sender, TColor& CouleurFond, TColor& CouleurForme)>;
using TDeplacementEvent = std::function<void(TQelCustomAbstractList* Sender, Qt::MouseButton Button,
                                             Qt::KeyboardModifiers Shift, int X, int Y)>;
using TQelContinuerEditionProc = std::function<void(TQelCustomAbstractList* Sender, const TListCoord& Cellule,
                                                    int ToucheFinale, TListCoord& OffsetSuivant)>;
using TMouseEventListe = std::function<void(TQelCustomAbstractList* Sender, Qt::MouseButton Button,
                                            Qt::KeyboardModifiers Shift, int X, int Y)>;
using TMouseMoveEventListe =
    std::function<void(TQelCustomAbstractList* Sender, Qt::KeyboardModifiers Shift, int X, int Y)>;
using TKeyEventListe = std::function<void(TQelCustomAbstractList* Sender, int& Key, Qt::KeyboardModifiers Shift)>;
// The end of a drag of rows: Target is the widget under the release point (the list itself when
// released over it; null over no window of the program) or null when the drag was abandoned
// (Escape, focus lost, the whole list repainted); X, Y are where it ended, in client coordinates
// (for an abandon, the last point the ghost followed).
using TEndDragEvent = std::function<void(TQelCustomAbstractList* Sender, QObject* Target, int X, int Y)>;

// Scroll-bar request codes.
enum class TCodeAscenseur { LigneAvant, LigneApres, PageAvant, PageApres, Position, Suivi, Debut, Fin };

class TQelCustomAbstractList : public QWidget {
 public:
  explicit TQelCustomAbstractList(QWidget* AOwner = nullptr);
  ~TQelCustomAbstractList() override;
  TQelCustomAbstractList(const TQelCustomAbstractList&) = delete;
  TQelCustomAbstractList& operator=(const TQelCustomAbstractList&) = delete;

  // --- counts and sizes
  [[nodiscard]] int ColCount() const { return FColCount; }
  void SetColCount(int N);
  [[nodiscard]] int RowCount() const { return FRowCount; }
  void SetRowCount(int N);
  [[nodiscard]] int FixedCols() const { return FFixedCols; }
  void SetFixedCols(int N);
  [[nodiscard]] int RightFixedCols() const { return FRightFixedCols; }
  void SetRightFixedCols(int N);
  [[nodiscard]] int FixedRows() const { return FFixedRows; }
  void SetFixedRows(int N);
  [[nodiscard]] int DefaultColWidth() const { return FDefaultColWidth; }
  void SetDefaultColWidth(int W);
  [[nodiscard]] int DefaultRowHeight() const { return FDefaultRowHeight; }
  void SetDefaultRowHeight(int H);
  [[nodiscard]] int DefaultMinColWidth() const { return FDefaultMinColWidth; }
  void SetDefaultMinColWidth(int M);
  [[nodiscard]] int ListLineWidth() const { return FListLineWidth; }
  void SetListLineWidth(int W);
  // Width of a column (height of a row): the default without an explicit size. Writing a
  // number outside the grid raises "Indice de grille hors limites".
  [[nodiscard]] int ColWidths(int N) const;
  void SetColWidths(int N, int W);
  [[nodiscard]] int RowHeights(int N) const;
  void SetRowHeights(int N, int H);
  [[nodiscard]] bool AvecLargeursExplicites() const { return !FLargeurs.empty(); }
  [[nodiscard]] bool AvecHauteursExplicites() const { return !FHauteurs.empty(); }

  // --- options and colours
  [[nodiscard]] TListOptions Options() const { return FOptions; }
  void SetOptions(TListOptions O);
  [[nodiscard]] bool AOption(TListOption o) const { return (FOptions & OptionListe(o)) != 0; }
  [[nodiscard]] TQelOptions QelOptions() const { return FQelOptions; }
  void SetQelOptions(TQelOptions O);
  [[nodiscard]] bool AQelOption(TQelOption o) const { return (FQelOptions & OptionQel(o)) != 0; }
  [[nodiscard]] TColor FixedColor() const { return FFixedColor; }
  void SetFixedColor(TColor C);
  [[nodiscard]] TColor Color() const { return FColor; }
  void SetColor(TColor C);
  [[nodiscard]] TColor CreateColor() const { return FCreateColor; }
  void SetCreateColor(TColor C);
  // The font's colour (the font itself is the widget's).
  [[nodiscard]] TColor CouleurPolice() const { return FCouleurPolice; }
  void SetCouleurPolice(TColor C);
  [[nodiscard]] TCreateBitmap CreateBitmap() const { return FCreateBitmap; }
  void SetCreateBitmap(TCreateBitmap B);
  // The program's own creation image (cbCustom).
  void SetCreationPersonnalisee(const QPixmap& AImage);
  [[nodiscard]] TBorderStyleListe BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyleListe B);
  [[nodiscard]] TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle S);
  [[nodiscard]] bool DefaulTQelDrawing() const { return FDefaultDrawing; }
  void SetDefaulTQelDrawing(bool B);
  [[nodiscard]] bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool B);
  bool Editable = true;
  bool ShowQelHint = false;
  bool ShowQelLigne = false;
  [[nodiscard]] bool TabStop() const { return focusPolicy() != Qt::NoFocus; }
  void SetTabStop(bool B) { setFocusPolicy(B ? Qt::StrongFocus : Qt::NoFocus); }

  // --- skin mode and its six colours
  [[nodiscard]] bool ModeSkin() const { return FModeSkin; }
  void SetModeSkin(bool B);
  [[nodiscard]] TColor CouleurSelection() const;
  void SetCouleurSelection(TColor C);
  [[nodiscard]] TColor CouleurHorsCellules() const;
  void SetCouleurHorsCellules(TColor C);
  [[nodiscard]] TColor CouleurLignes() const;
  void SetCouleurLignes(TColor C);
  [[nodiscard]] TColor CouleurLignesFixes() const;
  void SetCouleurLignesFixes(TColor C);
  [[nodiscard]] TColor CouleurPoliceTitre() const;
  void SetCouleurPoliceTitre(TColor C);
  [[nodiscard]] TColor CouleurPoliceCreation() const;
  void SetCouleurPoliceCreation(TColor C);
  QString LibelleCreationCourt;
  QString LibelleCreationLong;
  // True while a creation run of the list input is going on (the creation text is then not drawn).
  bool CreationEnCours = false;
  // True while the list's own in-place input runs: scroll-bar messages and the wheel are ignored.
  bool SaisieEnCours = false;

  // --- geometry
  [[nodiscard]] TInfosDessinListe CalculerInfosDessin() const;
  // Rectangle of a cell in client coordinates, grid lines excluded; empty (all zero) when it lies
  // outside the visible part. Right and bottom are exclusive.
  [[nodiscard]] QRect CellRect(int ACol, int ARow) const;
  // The cell under a client point; (-1, -1) outside the cells.
  [[nodiscard]] TListCoord MouseToCell(int X, int Y) const;
  // The client area in the widget's coordinates.
  [[nodiscard]] QRect RectangleClient() const;
  [[nodiscard]] int VisibleColCount() const;
  [[nodiscard]] int VisibleRowCount() const;
  [[nodiscard]] int ColonneGauche() const { return FHautGauche.X; }
  [[nodiscard]] int LigneHaut() const { return FHautGauche.Y; }
  [[nodiscard]] TListCoord HautGauche() const { return FHautGauche; }
  [[nodiscard]] TListCoord Courant() const { return FCourant; }
  [[nodiscard]] TListCoord Ancre() const { return FAncre; }
  [[nodiscard]] int DecalageColonne() const { return FDecalageColonne; }
  void SetDecalageColonne(int D);
  // Told of each change of DecalageColonne.
  std::function<void(TQelCustomAbstractList* Sender, int Decalage)> SurDecalageColonne;
  // The top-left cell from which ACell is still fully visible.
  [[nodiscard]] TListCoord CalculerHautGaucheMax(TListCoord ACell) const;
  void DeplacerHautGauche(int ACol, int ARow);

  // --- scrolling
  void RendreCelluleVisible(TListCoord ACell);
  void RendreSelectionVisible();
  // A scroll-bar request (what the window's scroll bars send).
  void ModifierAscenseur(bool AVertical, TCodeAscenseur ACode, int APos);
  // Wheel one row down (ABas) or up; whether the wheel was handled.
  bool Molette(bool ABas);
  [[nodiscard]] QScrollBar* AscenseurHorizontal() const { return FAscH; }
  [[nodiscard]] QScrollBar* AscenseurVertical() const { return FAscV; }
  void MettreAJourEtendueAscenseurs();

  // --- current cell
  void DeplacerCourant(int ACol, int ARow, bool ADeplacerAncre);
  void DeplacerAncre(TListCoord ACell);

  // --- invalidation
  void InvaliderCellule(int ACol, int ARow);
  void InvaliderLigne(int ARow);
  void InvaliderZone(const TListRect& ACells);
  void InvaliderListe();

  // --- screens' entries
  void ActualiserNombreLignes(int N, int AMode, int K);
  [[nodiscard]] bool EstSelectionnee(int N) const { return FSelection.Contient(static_cast<uint32_t>(N)); }
  [[nodiscard]] int LigneSelectionnee(int I) const;
  [[nodiscard]] int NombreSelectionnees() const { return FSelection.Count(); }
  bool AjouterLigneSelection(int N) { return N > 0 && FSelection.Ajouter(static_cast<uint32_t>(N)); }
  void ViderSelection() { FSelection.Vider(); }
  [[nodiscard]] const TypeEnsembleCardinal& Selection() const { return FSelection; }

  // The owner container found at construction (or when the list changed parent): the first
  // window or container up the parent chain; null when none.
  [[nodiscard]] QWidget* Conteneur() const { return FConteneur; }
  // Tells whether a widget is a container the screens reach from their lists (the frames of
  // the toolkit install theirs; windows always are).
  static std::function<bool(const QWidget*)> EstConteneurListe;

  // The painter while the list paints (the canvas the drawing procedures use); null otherwise.
  [[nodiscard]] QPainter* Canvas() const { return FCanvas; }

  // --- events
  TSelectEvent SurSauverPointeurs, SurRestaurerPointeurs;
  TRequeteEvent SurAccederAuPremier, SurAvancer;
  TSelectEvent SurAfficherInfos, SurSelection;
  TRequeteEvent SurRequeteCreation, SurRequeteModification, SurRequeteSuppression, SurRequeteDeplacement,
      SurRequeteSelection;
  TCreationEvent SurCreation;
  TSelectEvent SurModification, SurSuppression;
  std::function<bool(TQelCustomAbstractList* Sender)> SurTerminerCreation;
  TSelectEvent SurTerminerEdition;
  TSizeEvent SurTailleColonneChangee;
  TSelectEvent OnColWidthsChanged, OnRowHeightsChanged;
  THintEvent OnQelHint;
  TMovedEvent OnColumnMoved, OnRowMoved;
  TQelDrawCellEvent OnDrawCell;
  TSelectCellEvent OnSelectCell;
  TSelectEvent OnTopLeftChanged;
  TTopLeftEvent OnPreTopLeftChanged;
  TSelectEvent OnRowCountChanged;
  // The column-sizing and column-moving hooks: when set, each must agree, or the column keeps
  // its width (its place). Sizing is asked at the press on the column's boundary (and for the
  // split cursor) with the column's present width, then at the release with the new width;
  // moving at the press on the column's title with the column itself as target, then at the
  // release with the column it would take the place of.
  std::function<bool(TQelCustomAbstractList* Sender, int ACol, int ALargeur)> SurAutoriserTailleColonne;
  std::function<bool(TQelCustomAbstractList* Sender, int ACol, int ACible)> SurAutoriserDeplacementColonne;
  TParseurEvent SurParseur;
  TChaineEvent SurAccederInfoFantome;
  TColorEvent SurAccederCouleursFantome;
  TQelContinuerEditionProc SurContinuerEdition;
  TDeplacementEvent SurDeplacement;
  // The class library's control events, at the points the input handling names. X and Y are
  // client coordinates.
  TSelectEvent OnClick, OnDblClick, OnMouseEnter, OnMouseLeave;
  TMouseEventListe OnMouseDown, OnMouseUp;
  TMouseMoveEventListe OnMouseMove;
  TKeyEventListe OnKeyDown;
  // Once per drag whose ghost was shown, after the deletion or move it ran.
  TEndDragEvent OnEndDrag;

  // --- input: requests, selection, editing runs (rows and cells as above)
  // Each request passes its rule and then asks the owner (true when the event is unassigned).
  virtual bool RequeteSelection(const TListCoord& ACell);
  virtual bool RequeteSuppression(const TListCoord& ACell);
  virtual bool RequeteDeplacement(const TListCoord& ACell);
  virtual bool RequeteCreation(const TListCoord& ACell);
  virtual bool RequeteModification(const TListCoord& ACell);
  // Selection operations; each ends with SurSelection then SurAfficherInfos.
  void SelectionnerLigne(const TListCoord& ACell);
  void BasculerSelection(const TListCoord& ACell);
  void EtendreSelection(const TListCoord& ACell);
  void EffacerSelection();
  void SignalerSelection();
  // The next cell of an editing run after the key that ended an edit (columns, rows).
  void ContinuerEditionParDefaut(const TListCoord& ACellule, int AToucheFinale, TListCoord& AOffsetSuivant) const;
  void ContinuerEdition(const TListCoord& ACellule, int AToucheFinale, TListCoord& AOffsetSuivant);
  // The runs a press on the creation row and a double click on a data row start.
  virtual void EditionCreation(const TListCoord& ACell);
  virtual void EditionModification(const TListCoord& ACell);
  // The title bubble's text of a title cell (OnQelHint's here).
  [[nodiscard]] virtual QString TexteBulleTitre(int ACol, int ARow);
  // The mouse is over a title cell that has a bubble text, or no longer.
  virtual void SurvolTitre(bool ADessus);
  // Whether a key is acted on by the list (all by default).
  [[nodiscard]] virtual bool AccepteToucheListe(int AKey, Qt::KeyboardModifiers AShift) const;
  [[nodiscard]] TTypeGlisser TypeGlisser() const { return FTypeGlisser; }
  [[nodiscard]] TEtatGrille EtatGrille() const { return FEtatGrille; }
  [[nodiscard]] const QString& Tampon() const { return FTampon; }
  // The drag ghost or title bubble while one exists (owned by the list).
  [[nodiscard]] TFantome* Fantome() const { return FFantome; }
  [[nodiscard]] bool FantomeAffiche() const { return FFantomeAffiche; }
  [[nodiscard]] bool BulleTitreAffichee() const { return FBulleTitreAffichee; }
  // Whether the list shows tool tips (off while hints are suspended).
  bool ShowHint = true;
  void SuspendreBulles(bool ASuspendre);
  // The menu a right click on a selected data row opens (not owned).
  QPointer<QMenu> PopupMenu;
  // True while any list's in-place edit runs (program-wide).
  static bool SaisieProgrammeEnCours;

  // --- virtual operations
  [[nodiscard]] virtual bool EstModifiable() const;
  virtual void NombreLignesChange();
  virtual bool Creation();
  virtual void Modification();
  virtual void Suppression();
  virtual void HautGaucheVaChanger(const TListCoord& AOld, const TListCoord& ANew);
  virtual void TerminerEdition();
  virtual bool TerminerCreation();
  virtual void DecalerLignesOuColonnes(int APosition, int ACount, bool ALignes);
  [[nodiscard]] virtual bool AccepteToucheSaisie() const { return true; }
  [[nodiscard]] virtual bool PeutModifierSaisie() const { return true; }
  [[nodiscard]] virtual int LongueurSaisieMax() const { return 0; }
  virtual void ColonneDeplacee(int AFrom, int ATo);
  virtual void LigneDeplacee(int AFrom, int ATo);
  virtual void DessinerCelluleListe(int ACol, int ARow, QRect& ARect, TListQelDrawState AState);
  virtual bool SelectionnerCellule(int ACol, int ARow);
  virtual void TailleChangee(int AOldColCount, int AOldRowCount);
  virtual void HautGaucheChange();
  // Moves the anchor one cell in each direction asked (within the scrolling cells) and extends
  // the range to it.
  virtual void DefilementAutomatique(TDirectionsDefilement ADirections);
  virtual void LargeursColonnesChangees();
  virtual void HauteursLignesChangees();

  // Moves a column (row) in the extent arrays, then ColonneDeplacee (LigneDeplacee).
  void DeplacerColonne(int AFrom, int ATo);
  void DeplacerLigne(int AFrom, int ATo);

  // The creation images (loaded on first need; transparent colour $C0C0C0).
  [[nodiscard]] const QPixmap& ImageCreationGauche();
  [[nodiscard]] const QPixmap& ImageCreationDroite();
  [[nodiscard]] const QPixmap& ImageCreationPlus();
  // The image at the left of the first column for the current CreateBitmap (null for cbNone).
  [[nodiscard]] const QPixmap* ImageGaucheCreation();

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;
  void wheelEvent(QWheelEvent* AEvent) override;
  bool event(QEvent* AEvent) override;
  void keyPressEvent(QKeyEvent* AEvent) override;
  void mousePressEvent(QMouseEvent* AEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
  void mouseMoveEvent(QMouseEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;
  void focusInEvent(QFocusEvent* AEvent) override;
  void focusOutEvent(QFocusEvent* AEvent) override;
  void enterEvent(QEnterEvent* AEvent) override;
  void leaveEvent(QEvent* AEvent) override;
  void contextMenuEvent(QContextMenuEvent* AEvent) override;
  // The context menu for a right click at a client point: opens PopupMenu on a selected data
  // row; whether the request was handled.
  virtual bool MenuContextuel(QPoint APointClient, QPoint APointEcran, bool AClavier);
  // The ghost's colours when SurAccederCouleursFantome is unassigned.
  virtual void CouleursFantomeParDefaut(TColor& ACouleurFond, TColor& ACouleurForme, QPoint APointClient);
  // The in-place edit of one cell by the column's procedure (named columns); the list's input
  // flags and hints are restored whatever happens.
  void EditerCellule(const std::function<void()>& AEdition, const TListCoord& ACell);
  void DebuterRun(TTypeGlisser AType);
  void TerminerRun();
  void DeplacerCourantEtCliquer(int ACol, int ARow, bool ADeplacerAncre);
  void ReinitialiserCellules();
  // The rectangle of a cell range in client coordinates; with lines when asked.
  [[nodiscard]] QRect RectangleZone(const TInfosDessinListe& AInfos, const TListRect& AZone, bool AAvecLignes) const;

 private:
  void ChangerTaille(int ACols, int ARows);
  void AppliquerTaille(int ACols, int ARows, int AOldCols, int AOldRows);
  void HautGaucheDeplace(const TListCoord& AOld);
  void MettreAJourPositionsAscenseurs();
  void DisposerAscenseurs();
  void DefilerPixels(TCodeAscenseur ACode, int APos);
  void InvaliderRectClient(const QRect& ARect);
  void InvaliderDifference(const TListRect& AAncienne);
  [[nodiscard]] TListRect ZoneSelection() const;
  [[nodiscard]] int LimiteDefilementX() const;
  void CalculerAxe(TInfosAxeListe& AAxe, bool AColonnes) const;
  [[nodiscard]] int TailleCellule(int AIndex, bool AColonnes) const {
    return AColonnes ? ColWidths(AIndex) : RowHeights(AIndex);
  }
  [[nodiscard]] int CalculerMaxAxe(const TInfosAxeListe& AAxe, int ACellule, bool AColonnes) const;
  void TrouverConteneur();
  void Peindre(QPainter& P, const QRect& AZone);
  void DessinerLignes(QPainter& P, const TInfosDessinListe& I, int ACol, int ARow, const QRect& ARect,
                      TColor AOn, TColor AOff, bool AVertOn, bool AHorzOn);
  void DessinerCellules(QPainter& P, const QRect& AZone, const TInfosDessinListe& I, int ACol, int ARow,
                        int AStartX, int AStartY, int AStopX, int AStopY, TListQelDrawState AState, TColor ACouleur);
  void DessinerTexteCreation(QPainter& P, const TInfosDessinListe& I);
  bool AppelProprietaire(const std::function<bool()>& AAppel);
  // Input (QelAbstractListSaisie.cpp, QelAbstractListSouris.cpp).
  [[nodiscard]] QPoint VersClient(QPoint APointWidget) const { return APointWidget - RectangleClient().topLeft(); }
  [[nodiscard]] TListCoord CelluleDeTravail() const;
  void AjusterApresTouche(TListCoord ACellule, TListCoord AHautGauche, bool ASelectionne, bool AAncre);
  void DefinirSelection(const TypeEnsembleCardinal& ANouvelle);
  void ToucheTapee(const QString& ATexte, bool ARetourArriere);
  void Presser(QMouseEvent* AEvent, bool ADouble);
  [[nodiscard]] bool CalculerEtatRedimensionnement(QPoint APoint, TEtatGrille& AEtat, int& AIndice, int& APosition,
                                                   int& ADecalage) const;
  // The hooks' answers (true when unassigned).
  [[nodiscard]] bool AutoriserTailleColonne(int ACol, int ALargeur) const;
  [[nodiscard]] bool AutoriserDeplacementColonne(int ACol, int ACible) const;
  void ArmerMinuterie(TTypeGlisser AType, QPoint APointEcran, const TListCoord& ACell, int AIntervalle);
  void ArmerFantome();
  void LibererMinuteries();
  void CreerFantome();
  void CreerFantomeBulle();
  void PlacerBulleTitre(const TListCoord& ACell);
  void CacherBulleTitre(bool ALiberer);
  // Frees the ghost and restores hints; a drag that was showing its ghost ends as abandoned.
  void FinirFantome();
  // The drag whose ghost was shown ends: drag kind none, then OnEndDrag.
  void TerminerGlisser(QObject* ACible, QPoint APointClient);
  void ColorerFantome(QPoint APointEcran, QPoint APointClient);
  void TerminerGrille(QPoint APointClient);
  void DessinerLigneGrille(QPainter& P);
  void ChargerImage(QPixmap& AImage, const char* ANom);

  int FColCount = 5;
  int FRowCount = 5;
  int FFixedCols = 1;
  int FRightFixedCols = 0;
  int FFixedRows = 1;
  int FDefaultColWidth = 64;
  int FDefaultRowHeight = 19;
  int FDefaultMinColWidth = 5;
  int FListLineWidth = 1;
  std::vector<int> FLargeurs;
  std::vector<int> FHauteurs;
  std::vector<int> FTabStops;
  TListOptions FOptions = 2079;
  TQelOptions FQelOptions = OptionQel(AvecMultiSelec);
  TColor FFixedColor = clBtnFace;
  TColor FColor = clWindow;
  TColor FCreateColor = 0xFFFF80;
  TColor FCouleurPolice = clWindowText;
  TCreateBitmap FCreateBitmap = TCreateBitmap::cbIndicators;
  TBorderStyleListe FBorderStyle = TBorderStyleListe::bsSingle;
  TScrollStyle FScrollBars = TScrollStyle::ssBoth;
  bool FDefaultDrawing = true;
  bool FCtl3D = true;
  bool FModeSkin = false;
  TColor FSkinSelection = clHighlight;
  TColor FSkinHorsCellules = clWindow;
  TColor FSkinLignes = 0xC0C0C0;
  TColor FSkinLignesFixes = 0;
  TColor FSkinPoliceTitre = 0;
  TColor FSkinPoliceCreation = 0;
  TListCoord FHautGauche;
  TListCoord FCourant;
  TListCoord FAncre;
  int FDecalageColonne = 0;
  TypeEnsembleCardinal FSelection;
  QString FTampon;  // type-ahead buffer
  int64_t FDerniereTouche = 0;
  TTypeGlisser FTypeGlisser = TTypeGlisser::Aucun;
  TEtatGrille FEtatGrille = TEtatGrille::Normal;
  int FIndiceGrille = -1;       // column or row sized or moved
  int FCibleGrille = -1;        // target of a move
  int FPositionGrille = 0;      // position of the sizing line (client coordinates)
  int FDecalageGrille = 0;      // offset of the press from the boundary
  TMinuterie FMinuterie;        // arms a drag
  QPoint FPointMinuterie;       // press point, screen coordinates
  TListCoord FCelluleMinuterie{-1, -1};
  TListCoord FDerniereCelluleFantome{-1, -1};
  QPoint FDernierPointGlisser;   // the last point the drag ghost followed (client coordinates)
  TFantome* FFantome = nullptr;  // child window of the list, freed on every end path
  bool FFantomeAffiche = false;
  bool FBulleTitreAffichee = false;
  bool FBullesSuspendues = false;
  bool FCurseurTaille = false;   // the split cursor over a boundary is shown
  bool FShowHintSauve = true;
  TListCoord FCelluleEditee{-1, -1};
  QPointer<QWidget> FConteneur;
  QScrollBar* FAscH = nullptr;
  QScrollBar* FAscV = nullptr;
  bool FMiseAJourAscenseurs = false;
  QPainter* FCanvas = nullptr;
  QPixmap FImageGauche, FImageDroite, FImagePlus, FImagePersonnalisee;
};

// The list control with the class library's published properties and events.
class TQelDrawAbstractList : public TQelCustomAbstractList {
 public:
  using TQelCustomAbstractList::TQelCustomAbstractList;
};

// The owner container of a list control; null for any other widget.
[[nodiscard]] QWidget* ProprietaireListe(const QWidget* AListe);
