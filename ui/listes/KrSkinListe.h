#pragma once
// The list the screens place on their forms: a rounded panel with its skin link, owning an inner
// list with named columns (in skin mode, without scroll bars of its own) surrounded by a vertical
// strip (title-bar buttons and scroll bar), a horizontal strip (counters and scroll bar), a thin
// sort strip on top with up to two sort cursors, and a free-zone message under the rows. It
// relays the inner list's events with itself as Sender, adds hints on data cells that do not fit,
// and takes its colours from the skin. Main thread only.

#include <QLabel>
#include <QPointer>
#include <array>
#include <functional>

#include "foundation/kernel/ObjetInterfacable.h"
#include "ui/controls/PanelArrondi.h"
#include "ui/graphics/JeuxCouleurs.h"
#include "ui/listes/QelStringList.h"
#include "ui/skin/Skinnable.h"

class TKrAscenseurHListe;
class TKrAscenseurVListe;
class TKrSkinPopupMenu;
class TCurseurTri;
class TKrSkinListe;

// Shows a hidden list again when its last reference goes.
class IRestaurationVisibilite : public virtual IInterface {
 public:
  KR_INTERFACE("{3CAA19AA-9F62-4133-AFB9-654E364F8538}");
};

// The sort cursors (1, 2) a sort change concerns, one bit each (bit n for cursor n).
using TypeTrisChanges = uint32_t;
[[nodiscard]] constexpr TypeTrisChanges TriChange(int ACurseur) { return 1u << ACurseur; }

using TNotifyListe = std::function<void(TKrSkinListe* Sender)>;
using TTrisChangesEvent = std::function<void(TKrSkinListe* Sender, TypeTrisChanges TrisChanges)>;
using TSurAccederHintEvent =
    std::function<QString(TKrSkinListe* Sender, int AColonne, int ALigne, QString& ANomCol, int& ALargeurSup)>;
using TSurAutoriserHintEvent = std::function<bool(TKrSkinListe* Sender, int ANumLigne, const QString& ANomCol)>;

// A counter of the horizontal strip, over its label.
class TInfosLibelle {
 public:
  TInfosLibelle(TKrSkinListe* AListe, QLabel* ALabel) : FListeMere(AListe), FLabel(ALabel) {}
  [[nodiscard]] QString Caption() const { return FLabel->text(); }
  void SetCaption(const QString& ACaption);
  [[nodiscard]] int Width() const { return FLabel->width(); }
  void SetWidth(int W);
  [[nodiscard]] bool Visible() const { return FVisible; }
  void SetVisible(bool V);
  bool Automatique = true;  // the list writes the counter
  [[nodiscard]] bool Autosize() const { return FAutosize; }
  void SetAutosize(bool A);
  [[nodiscard]] QLabel* Label() const { return FLabel; }

 private:
  TKrSkinListe* FListeMere;
  QLabel* FLabel;
  bool FAutosize = false;
  bool FVisible = true;
};

// The message shown in the empty area under the rows.
class TInfosZoneLibre {
 public:
  explicit TInfosZoneLibre(TKrSkinListe* AListe);
  [[nodiscard]] QString Caption() const { return FLabel->text(); }
  void SetCaption(const QString& ACaption);
  [[nodiscard]] bool Visible() const { return FVisible; }
  void SetVisible(bool V);
  void SetCouleurFond(TColor C);
  [[nodiscard]] QWidget* Panel() const { return FPanel; }
  // Places and shows the panel over the free area, or hides it.
  void Actualiser();

 private:
  TKrSkinListe* FListeMere;
  QWidget* FPanel;
  QLabel* FLabel;
  bool FVisible = false;
};

class TKrSkinListe : public TKrPanelArrondi, public TSkinnableDelegue {
 public:
  explicit TKrSkinListe(QWidget* AOwner = nullptr);
  ~TKrSkinListe() override;
  TKrSkinListe(const TKrSkinListe&) = delete;
  TKrSkinListe& operator=(const TKrSkinListe&) = delete;
  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t _AddRef() override { return 1; }
  int32_t _Release() override { return 1; }

  // The inner list: the properties not republished here are read and written on it.
  [[nodiscard]] TQelStringList* Liste() const { return FListe; }
  [[nodiscard]] TKrAscenseurVListe* AscenseurV() const { return FAscV; }
  [[nodiscard]] TKrAscenseurHListe* AscenseurH() const { return FAscH; }
  [[nodiscard]] QWidget* BandeTri() const { return FBandeTri; }

  // --- properties with effects of their own
  [[nodiscard]] int ColCount() const { return FListe->ColCount(); }
  void SetColCount(int N);
  [[nodiscard]] int FixedCols() const { return FListe->FixedCols(); }
  void SetFixedCols(int N);

  // --- the inner list's properties, read and written there
  [[nodiscard]] int RowCount() const { return FListe->RowCount(); }
  void SetRowCount(int N) { FListe->SetRowCount(N); }
  [[nodiscard]] int FixedRows() const { return FListe->FixedRows(); }
  void SetFixedRows(int N) { FListe->SetFixedRows(N); }
  [[nodiscard]] int RightFixedCols() const { return FListe->RightFixedCols(); }
  void SetRightFixedCols(int N) { FListe->SetRightFixedCols(N); }
  [[nodiscard]] int DefaultColWidth() const { return FListe->DefaultColWidth(); }
  void SetDefaultColWidth(int W) { FListe->SetDefaultColWidth(W); }
  [[nodiscard]] int DefaultRowHeight() const { return FListe->DefaultRowHeight(); }
  void SetDefaultRowHeight(int H) { FListe->SetDefaultRowHeight(H); }
  [[nodiscard]] int DefaultMinColWidth() const { return FListe->DefaultMinColWidth(); }
  void SetDefaultMinColWidth(int M) { FListe->SetDefaultMinColWidth(M); }
  [[nodiscard]] int ListLineWidth() const { return FListe->ListLineWidth(); }
  void SetListLineWidth(int W) { FListe->SetListLineWidth(W); }
  [[nodiscard]] int ColWidths(int N) const { return FListe->ColWidths(N); }
  [[nodiscard]] int RowHeights(int N) const { return FListe->RowHeights(N); }
  [[nodiscard]] TListOptions Options() const { return FListe->Options(); }
  void SetOptions(TListOptions O) { FListe->SetOptions(O); }
  [[nodiscard]] TQelOptions QelOptions() const { return FListe->QelOptions(); }
  void SetQelOptions(TQelOptions O) { FListe->SetQelOptions(O); }
  [[nodiscard]] TColor FixedColor() const { return FListe->FixedColor(); }
  void SetFixedColor(TColor C) { FListe->SetFixedColor(C); }
  [[nodiscard]] TColor CreateColor() const { return FListe->CreateColor(); }
  void SetCreateColor(TColor C) { FListe->SetCreateColor(C); }
  [[nodiscard]] TCreateBitmap CreateBitmap() const { return FListe->CreateBitmap(); }
  void SetCreateBitmap(TCreateBitmap B) { FListe->SetCreateBitmap(B); }
  [[nodiscard]] bool DefaulTQelDrawing() const { return FListe->DefaulTQelDrawing(); }
  void SetDefaulTQelDrawing(bool B) { FListe->SetDefaulTQelDrawing(B); }
  [[nodiscard]] bool Editable() const { return FListe->Editable; }
  void SetEditable(bool B) { FListe->Editable = B; }
  [[nodiscard]] bool ShowQelHint() const { return FListe->ShowQelHint; }
  void SetShowQelHint(bool B) { FListe->ShowQelHint = B; }
  [[nodiscard]] bool ShowQelLigne() const { return FListe->ShowQelLigne; }
  void SetShowQelLigne(bool B) { FListe->ShowQelLigne = B; }
  [[nodiscard]] QString LibelleCreationCourt() const { return FListe->LibelleCreationCourt; }
  void SetLibelleCreationCourt(const QString& T) { FListe->LibelleCreationCourt = T; }
  [[nodiscard]] QString LibelleCreationLong() const { return FListe->LibelleCreationLong; }
  void SetLibelleCreationLong(const QString& T) { FListe->LibelleCreationLong = T; }
  [[nodiscard]] int HintCursor() const { return FListe->HintCursor; }
  void SetHintCursor(int C) { FListe->HintCursor = C; }
  [[nodiscard]] Qt::CursorShape NormalCursor() const { return FListe->NormalCursor; }
  void SetNormalCursor(Qt::CursorShape C) { FListe->NormalCursor = C; }
  // The inner list's enabled state (true before it has a window).
  [[nodiscard]] bool ListeActive() const { return FListe->isEnabled(); }
  void SetListeActive(bool B) { FListe->setEnabled(B); }
  [[nodiscard]] TScrollStyle ScrollBars() const;
  void SetScrollBars(TScrollStyle S);
  [[nodiscard]] TBorderStyleListe BorderStyle() const { return FListe->BorderStyle(); }
  void SetBorderStyle(TBorderStyleListe B);
  [[nodiscard]] bool AvecBoutonCle() const;
  void SetAvecBoutonCle(bool B);
  [[nodiscard]] bool AvecBoutonCrayon() const;
  void SetAvecBoutonCrayon(bool B);
  [[nodiscard]] bool AvecBoutonPoubelle() const;
  void SetAvecBoutonPoubelle(bool B);
  [[nodiscard]] bool AvecBoutonDeploiement() const;
  void SetAvecBoutonDeploiement(bool B);
  [[nodiscard]] bool AvecBoutonStat() const;
  void SetAvecBoutonStat(bool B);
  [[nodiscard]] bool EstDeployee() const;
  void SetEstDeployee(bool B);
  [[nodiscard]] bool EstStatistique() const;
  void SetEstStatistique(bool B);
  [[nodiscard]] int NombreNiveaux() const;
  void SetNombreNiveaux(int N);
  [[nodiscard]] int NiveauCourant() const;
  void SetNiveauCourant(int V);
  [[nodiscard]] bool AvecBoutonSansCumul() const;
  void SetAvecBoutonSansCumul(bool B);
  [[nodiscard]] int NombreTris() const { return FNombreTris; }
  void SetNombreTris(int N);
  [[nodiscard]] TInfosLibelle& LibelleExtraction() { return *FLibelleExtraction; }
  [[nodiscard]] TInfosLibelle& LibelleSelection() { return *FLibelleSelection; }
  [[nodiscard]] TInfosZoneLibre& LibelleZoneLibre() { return *FZoneLibre; }

  // --- columns and selection
  int AjouterColonne(const QString& ANom, int ALargeur, const QString& AHint, TQelEditCellProc AProcEdition = nullptr,
                     TQelDrawCellProc AProcDrawCell = nullptr, TQelDrawCellProc AProcDrawCellCreation = nullptr,
                     TQelDrawCellProc AProcDrawCellTitre = nullptr);
  // Frees the columns; with AMasquer on a shown list, the list is hidden until the returned
  // reference goes (null otherwise).
  IPtr<IRestaurationVisibilite> SupprimerColonnes(bool AMasquer);
  [[nodiscard]] int LargeurColonne(int n) const { return FListe->LargeurColonne(n); }
  void SetLargeurColonne(int n, int W) { FListe->SetLargeurColonne(n, W); }
  // 1 + the grid columns' widths and lines between them + the vertical strip (1 without) + 4
  // with bsSingle.
  [[nodiscard]] int LargeurTotale() const;
  // The width column n needs for the columns to fill the control.
  [[nodiscard]] int LargeurColonnePourRemplir(int n) const { return width() + LargeurColonne(n) - LargeurTotale(); }
  [[nodiscard]] QString GetColonneTri(int i) const;
  void SetColonneTri(int i, const QString& ANom);
  [[nodiscard]] TCurseurTri* CurseurTri(int i) const;
  // The list's popup menu, created on first request and set as the list's popup menu.
  [[nodiscard]] TKrSkinPopupMenu* GetMenuContextuel();
  void SetMenuContextuel(QMenu* AMenu) { FMenuContextuel = AMenu; }
  [[nodiscard]] TKrSkinPopupMenu* MenuTri() const { return FMenuTri; }

  // --- layout and colours
  void DisposerListe();
  void ArrondirCoins();
  void RecolorerSelonSkin(const TJeuxCouleurs& AJeu, bool AAvecSkin);
  void MettreAJourLibelles();
  // The skin's colours, the reference scheme without skin data.
  [[nodiscard]] const TJeuxCouleurs& JeuCourant();

  // --- sort strip (CurseurTri.cpp)
  // The x on the sort strip of a column's left edge, and the column under a strip x.
  [[nodiscard]] int PositionTriDeColonne(const QString& ANom) const;
  [[nodiscard]] QString ColonneSousPositionTri(int X) const;
  void NotifierTri(TCurseurTri* ACurseur, bool AReapplication, int ANouvelle, int AAncienne);
  void ConstruireMenuTri();
  void PlacerCurseurs();
  // A click on the sort strip: with one cursor it takes the column, with two the menu opens.
  void ClicBandeTri(int X, QPoint APointEcran);
  void ChoisirTri(int ACurseur);
  TypeTrisChanges TrisChanges = 0;
  bool ChoixUtilisateur = false;
  QString ColonneChoisie;

  // --- events (Sender: the skinned list)
  TNotifyListe OnBoutonCleClick, OnBoutonCrayonClick, OnBoutonPoubelleClick, OnBoutonDeploiementClick,
      OnBoutonStatClick, OnBoutonNiveauClick;
  TTrisChangesEvent SurTrierColonnes, SurInverserTri;
  TSurAccederHintEvent SurAccederHint;
  TSurAutoriserHintEvent SurAutoriserHint;
  TNotifyListe OnClick, OnDblClick, OnMouseEnter, OnMouseLeave, SurSelection, SurAfficherInfos, SurSuppression,
      SurModification, SurSauverPointeurs, SurRestaurerPointeurs, OnTopLeftChanged, OnColWidthsChanged,
      OnRowHeightsChanged, OnRowCountChanged, SurTerminerEdition;
  std::function<void(TKrSkinListe*, int AFrom, int ATo)> OnColumnMoved, OnRowMoved;
  std::function<void(TKrSkinListe*, int Numero)> SurTailleColonneChangee;
  std::function<bool(TKrSkinListe*, const TListCoord& Cellule)> SurAccederAuPremier, SurAvancer,
      SurRequeteSelection, SurRequeteSuppression, SurRequeteDeplacement, SurRequeteModification, SurRequeteCreation;
  std::function<bool(TKrSkinListe*)> SurCreation, SurTerminerCreation;
  std::function<int(TKrSkinListe*, const QString& Chaine)> SurParseur;
  std::function<QString(TKrSkinListe*, int ACol, int ARow)> SurAccederInfoFantome, OnQelHint;
  std::function<void(TKrSkinListe*, TColor& CouleurFond, TColor& CouleurForme)> SurAccederCouleursFantome;
  std::function<void(TKrSkinListe*, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)> SurDeplacement,
      OnMouseDown, OnMouseUp;
  std::function<void(TKrSkinListe*, Qt::KeyboardModifiers, int X, int Y)> OnMouseMove;
  std::function<void(TKrSkinListe*, int& Key, Qt::KeyboardModifiers)> OnKeyDown;
  std::function<void(TKrSkinListe*, const TListCoord& Cellule, int ToucheFinale, TListCoord& Offset)>
      SurContinuerEdition;
  std::function<void(TKrSkinListe*, int Col, int Row, QRect& Rect, TListQelDrawState State)> OnDrawCell;
  std::function<void(TKrSkinListe*, int Col, int Row, bool& CanSelect)> OnSelectCell;
  std::function<void(TKrSkinListe*, const TListCoord& OldTopLeft, const TListCoord& NewTopLeft)> OnPreTopLeftChanged;
  // The inner list's column-sizing and column-moving hooks (true when unassigned).
  std::function<bool(TKrSkinListe*, int ACol, int ALargeur)> SurAutoriserTailleColonne;
  std::function<bool(TKrSkinListe*, int ACol, int ACible)> SurAutoriserDeplacementColonne;

  // Drag and drop: a drag over any part of the list (the skinned list and the children it had
  // at construction) is a drag over the skinned list. Source: the widget the drag comes from,
  // the skinned list itself when that widget lies inside it (null for another program's drag);
  // X, Y in the skinned list's coordinates. OnDragOver clears or sets Accept (false when
  // unassigned: nothing can be dropped).
  std::function<void(TKrSkinListe* Sender, QObject* Source, int X, int Y, bool& Accept)> OnDragOver;
  std::function<void(TKrSkinListe* Sender, QObject* Source, int X, int Y)> OnDragDrop;
  // The end of the inner list's drag of rows (its ghost), once per drag: Target as the inner
  // list gives it, the skinned list standing for any widget inside it; X, Y in the skinned
  // list's coordinates.
  std::function<void(TKrSkinListe* Sender, QObject* Target, int X, int Y)> OnEndDrag;
  // The source the handlers see for a drag's source.
  [[nodiscard]] QObject* SourceGlisser(QObject* ASource) const;

  // The cell that last got a hint (display position, data-row number); (-1, -1) when none.
  [[nodiscard]] TListCoord DerniereCelluleHint() const { return FDerniereCelluleHint; }

 protected:
  // Creates the inner list.
  virtual TQelStringList* CreerListe(QWidget* AOwner);
  [[nodiscard]] virtual TColor CouleurCreationParDefaut() const { return clWhite; }
  [[nodiscard]] virtual TColor CouleurPoliceCreationParDefaut() const { return FListe->CouleurPoliceCreation(); }
  void resizeEvent(QResizeEvent* AEvent) override;
  void paintEvent(QPaintEvent* AEvent) override;
  void dragEnterEvent(QDragEnterEvent* AEvent) override;
  void dragMoveEvent(QDragMoveEvent* AEvent) override;
  void dropEvent(QDropEvent* AEvent) override;
  bool eventFilter(QObject* AObjet, QEvent* AEvent) override;

 private:
  // Makes every child the list has now report its drags to the skinned list.
  void RelierGlisserDeposer();
  // A drag event that reached AWidget (this or a child): the skinned list's handling; true when
  // it was handled.
  bool TraiterGlisser(QWidget* AWidget, QEvent* AEvent);
  void RelierListe();
  void AfficherBulleCellule(int X, int Y);
  void EffacerBulle();

  TQelStringList* FListe = nullptr;
  TKrAscenseurVListe* FAscV = nullptr;
  TKrAscenseurHListe* FAscH = nullptr;
  QWidget* FBandeTri = nullptr;
  std::array<TCurseurTri*, 2> FCurseurs{};
  std::unique_ptr<TInfosLibelle> FLibelleExtraction;
  std::unique_ptr<TInfosLibelle> FLibelleSelection;
  std::unique_ptr<TInfosZoneLibre> FZoneLibre;
  TKrSkinPopupMenu* FMenuTri = nullptr;
  QPointer<QMenu> FMenuContextuel;
  TKrSkinPopupMenu* FMenuPropre = nullptr;
  int FNombreTris = 0;
  TListCoord FDerniereCelluleHint{-1, -1};
  bool FDestruction = false;
};

// For the screens' drawing procedures, on any list control: the skinned list that owns a list in
// skin mode (null otherwise), its light colour (0x808080 without skin data, white without a
// skinned owner) and its colour scheme (the neutral one without skin data).
[[nodiscard]] TKrSkinListe* ListeSkinDeListe(const QWidget* AListe);
[[nodiscard]] TColor CouleurLegereListe(const QWidget* AListe);
[[nodiscard]] const TJeuxCouleurs& JeuxCouleursListe(const QWidget* AListe);
