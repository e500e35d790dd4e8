#pragma once
// Block layout of a page body: blocks flow from left to right in rows separated by gutters; a
// row ends when the next block is too wide; a block that no longer fits below the last row
// makes the engine start a new page. Inside a block a printable works with a grid of lines of
// equal height (cells), optional columns and a reserve at the bottom. With them, the grid that
// spreads copies of a page over one sheet for cutting and the rectangles printables reserve
// for page numbers. Every position is in device pixels.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

#include "printing/DessinImp.h"
#include "printing/ErreursImpression.h"
#include "printing/OptionsImpression.h"

KR_RESOURCESTRING(BlocImpression_RS_BlocVerrouille, "Bloc verrouillé demandé pour impression");
KR_RESOURCESTRING(BlocImpression_RS_ZoneTropPetite,
                  "La zone d'impression déterminée par les paramètres d'impression (taille de police, marges ...) "
                  "n'est pas suffisamment grande pour imprimer les grilles d'emplois du temps définies.");
KR_RESOURCESTRING(BlocImpression_RS_Page, "Page");

// The columns of a printable: each column's left edge from the block's left edge; the index
// just past the last column answers the right edge of the last one.
class TColonnesImprimable {
 public:
  virtual ~TColonnesImprimable() = default;
  [[nodiscard]] virtual int GetNbColonnes() const = 0;
  [[nodiscard]] virtual int PositionColonne(int colonne) const = 0;
  virtual void SetLargeurVisible(int largeur) { FLargeurVisible = largeur; }
  [[nodiscard]] int LargeurVisible() const { return FLargeurVisible; }

 protected:
  int FLargeurVisible = 0;
};

class TBlocImpression {
 public:
  TBlocImpression() = default;
  Q_DISABLE_COPY_MOVE(TBlocImpression)

  // Takes the painter and rectangle; reference line and reserve back to 0, one cell as high as
  // the block, no columns.
  void Reset(QPainter* canvas, const QRect& rect);
  void InitPositions();

  [[nodiscard]] QPainter* Canvas() const { return FCanvas; }
  [[nodiscard]] const QRect& Rect() const { return FRect; }
  [[nodiscard]] int Reserve() const { return FReserve; }
  void SetReserve(int v) { FReserve = v; }
  [[nodiscard]] int HauteurCellule() const { return FHauteurCellule; }
  // -1: all the height left (block height - reserve - reference offset).
  void SetHauteurCellule(int v);
  [[nodiscard]] int NumLigneRef() const { return FNumLigneRef; }
  [[nodiscard]] int PosLigneRef() const { return FPosLigneRef; }
  [[nodiscard]] TColonnesImprimable* Colonnes() const { return FColonnes; }
  // Not owned; they get the block's width as their visible width.
  void SetColonnes(TColonnesImprimable* colonnes);

  void SetNbLignesLibres(int n);
  [[nodiscard]] int NbLignesLibres() const;
  void AvancerLigneRef(int lignes, bool numeroSuit);
  void AvancerLigneRef(double lignes);
  void AvancerALaReserve();

  [[nodiscard]] QRect GetCellulesParNombre(int ligne, int colonne, int nbLignes, int nbColonnes) const;
  [[nodiscard]] QRect GetCellulesParRange(int ligne1, int colonne1, int ligne2, int colonne2) const;
  [[nodiscard]] QRect GetCellule(int ligne, int colonne) const;
  [[nodiscard]] QRect GetLignes(int ligne, int nbLignes) const;

  // Draws the chosen sides; a rectangle outside the block raises EExceptionImpressionAnnoncee.
  void EncadrerRect(const QRect& rect, TypeTraitsCellule traits) const;
  void PeindreRect(const QRect& rect, TColor couleur) const;
  [[nodiscard]] int PremierPixelYLibre() const { return FRect.y() + FPosLigneRef; }
  [[nodiscard]] bool ContientRect(const QRect& rect) const;

 private:
  QPainter* FCanvas = nullptr;
  QRect FRect;
  int FReserve = 0;
  int FHauteurCellule = 0;
  int FNumLigneRef = 0;
  int FPosLigneRef = 0;
  TColonnesImprimable* FColonnes = nullptr;
};

// The placement of blocks on the current page body, for the report engine.
class TPlacementBlocs {
 public:
  TPlacementBlocs() = default;
  Q_DISABLE_COPY_MOVE(TPlacementBlocs)

  void DefinirPage(QPoint origine, QSize taille);
  [[nodiscard]] QPoint OriginePage() const { return FOriginePage; }
  [[nodiscard]] QSize TaillePage() const { return FTaillePage; }
  [[nodiscard]] QPoint PosBlocLibre() const { return FPosBlocLibre; }
  [[nodiscard]] int PosLigneLibreY() const { return FPosLigneLibreY; }
  [[nodiscard]] bool BlocEstReserve() const { return FBlocEstReserve; }

  // Places a block of the size on `canvas` and hands it out, or null when it does not fit on
  // the page. A second block before the first is released raises EExceptionImpression.
  TBlocImpression* GetBloc(QPainter* canvas, const TGouttieres* gouttieres, QSize taille, bool nouvelleLigne);
  // Ends the use of the block; a block that stayed empty gives its place back.
  void ReleaseBloc(TBlocImpression*& bloc, bool estResteVierge);
  // The next row starts where the block's used height ends.
  void AppliquerBlocAdaptatif(const TBlocImpression& bloc);
  [[nodiscard]] QSize TailleLibrePage() const;
  [[nodiscard]] static QSize DecoupageRegulier(int colonnes, int lignes, const TGouttieres* gouttieres, QSize taille);
  [[nodiscard]] QSize DecoupageRegulierDeLaPage(int colonnes, int lignes, const TGouttieres* gouttieres) const;
  void InitialiserPositions();

 private:
  QPoint FOriginePage;
  QSize FTaillePage;
  QPoint FPosBlocLibre;
  int FPosLigneLibreY = 0;
  QPoint FAnciennePosBlocLibre;
  int FAnciennePosLigneLibreY = -1;
  TBlocImpression FBloc;
  bool FBlocEstReserve = false;
};

// Spreads copies of a page over one sheet (columns by rows).
class TRepartiteurBloc {
 public:
  virtual ~TRepartiteurBloc() = default;
  // Columns and rows for the number of copies (1 x 1 for 0, 1 and more than 64); landscape
  // swaps them.
  [[nodiscard]] virtual QSize RepartirBlocs(int copies, TPrinterOrientation orientation) const;
  // The copy counts that fill their grid exactly.
  [[nodiscard]] virtual QList<int> NbExactsPourRepartirBlocs() const;
};

// Rectangles that printables reserve for the page numbers, written once every page exists.
class TReservationRectsNumeroPage {
 public:
  TReservationRectsNumeroPage();
  Q_DISABLE_COPY_MOVE(TReservationRectsNumeroPage)

  TPoliceImpression Police{QStringLiteral("Arial"), 8, 3};
  TAlignment Alignment = TAlignment::taRightJustify;
  TFontStyles Style;
  bool AvecPageTotale = true;
  bool LibellePage = true;
  bool AvecPageDeDocumentUnique = false;

  void Vider() { FCouples.clear(); }
  // Appends the page with an empty rectangle unless it has one; true when appended.
  bool AjouterPage(int numeroPage);
  [[nodiscard]] QRect DernierRect() const;
  // Does nothing when no page was added.
  void SetDernierRect(const QRect& rect);
  bool ChercherPage(int numeroPage, int& indice) const;
  [[nodiscard]] QRect GetRectPage(int numeroPage) const;
  [[nodiscard]] static QRect RectParDefaut() { return QRect(); }
  [[nodiscard]] static QString StrPage();
  [[nodiscard]] int Count() const { return static_cast<int>(FCouples.size()); }
  // Width of the widest number text in the reservation's font; the painter's font is put back.
  [[nodiscard]] int LargeurTexteEnPixels(QPainter& canvas) const;

 private:
  struct TCouple {
    int NumeroPage = 0;
    QRect Rect;
  };
  std::vector<TCouple> FCouples;
};
