#include "ui/listes/QelAbstractList.h"

#include <QBitmap>
#include <QEvent>
#include <QFile>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <qdrawutil.h>
#include <algorithm>

#include "foundation/text/KrFormat.h"
#include "foundation/time/Horloge.h"
#include "foundation/trace/Trace.h"
#include "ui/graphics/Graphique.h"
#include "ui/graphics/ImagesRessources.h"
#include "ui/listes/ImagesListes.h"

namespace {

// Texts of the extent-array errors, fixed (never translated).
const char* const KTexteIndexHorsLimites = "Index de grille hors limites";
const char* const KTexteTropSupprimees = "Trop de lignes ou colonnes supprimées";
const char* const KTexteGrilleTropGrande = "Grille trop grande pour l'opération";

// Trace lines of an error raised while painting.
const char* const KTraceErreurDessin = "Liste : erreur pendant le dessin : ";
const char* const KTraceErreurInconnue = "Liste : erreur inconnue pendant le dessin";

constexpr int KPositionMaxAscenseur = 32767;
constexpr int KBordureSimple = 2;
constexpr TColor KCouleurLignesGrises = 0xC0C0C0;
constexpr TColor KCouleurLignesSurGris = 0x808080;
constexpr TColor KTransparentCreation = 0xC0C0C0;
// The system's button highlight.
constexpr TColor clBtnHighlight = 0xFF000014;

[[noreturn]] void Erreur(const TResourceString& ATexte) { throw EInvalidListOperation(LoadResString(ATexte)); }
[[noreturn]] void ErreurFixe(const char* ATexte) { throw EInvalidListOperation(QString::fromUtf8(ATexte)); }

// a × b ÷ c rounded half away from zero, as the system's multiply-divide.
int MulDiv(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return -1;
  const int64_t p = a * b;
  const int64_t q = (std::abs(p) + std::abs(c) / 2) / std::abs(c);
  return static_cast<int>(((p < 0) != (c < 0)) ? -q : q);
}

// Restores the painter's state at the end of a scope.
class TEtatPeintre {
 public:
  explicit TEtatPeintre(QPainter& P) : FP(P) { FP.save(); }
  ~TEtatPeintre() { FP.restore(); }
  TEtatPeintre(const TEtatPeintre&) = delete;
  TEtatPeintre& operator=(const TEtatPeintre&) = delete;

 private:
  QPainter& FP;
};

}  // namespace

void AjusterEtendue(std::vector<int>& AEtendue, int ADebut, int AQuantite, int AValeur) {
  const int64_t compte = static_cast<int64_t>(AEtendue.size());
  if (ADebut < 0 || ADebut > compte) ErreurFixe(KTexteIndexHorsLimites);
  const int64_t nouveau = compte + AQuantite;
  if (nouveau < 0) ErreurFixe(KTexteTropSupprimees);
  if (nouveau > KMaxEtendueListe) ErreurFixe(KTexteGrilleTropGrande);
  if (nouveau == 0) {
    std::vector<int>().swap(AEtendue);
    return;
  }
  if (AQuantite > 0) {
    AEtendue.insert(AEtendue.begin() + ADebut, static_cast<size_t>(AQuantite), AValeur);
  } else if (AQuantite < 0) {
    const int fin = std::min<int>(ADebut - AQuantite, static_cast<int>(compte));
    AEtendue.erase(AEtendue.begin() + ADebut, AEtendue.begin() + fin);
  }
}

void DeplacerEtendue(std::vector<int>& AEtendue, int ADe, int AVers) {
  const int n = static_cast<int>(AEtendue.size());
  if (ADe < 0 || ADe >= n || AVers < 0 || AVers >= n || ADe == AVers) return;
  const int v = AEtendue[static_cast<size_t>(ADe)];
  AEtendue.erase(AEtendue.begin() + ADe);
  AEtendue.insert(AEtendue.begin() + AVers, v);
}

std::function<bool(const QWidget*)> TQelCustomAbstractList::EstConteneurListe;

TQelCustomAbstractList::TQelCustomAbstractList(QWidget* AOwner) : QWidget(AOwner) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  FAscH = new QScrollBar(Qt::Horizontal, this);
  FAscV = new QScrollBar(Qt::Vertical, this);
  for (QScrollBar* b : {FAscH, FAscV}) {
    b->setRange(0, 0);
    b->setTracking(true);
    b->hide();
    const bool vertical = b == FAscV;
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
        default: return;
      }
      const int pos = b->sliderPosition();
      ModifierAscenseur(vertical, code, pos);
      // The bar shows the list's own position, not the step the slider computed.
      if (code != TCodeAscenseur::Suivi) b->setSliderPosition(b->value());
    });
    connect(b, &QAbstractSlider::sliderReleased, this,
            [this, b, vertical] { ModifierAscenseur(vertical, TCodeAscenseur::Position, b->sliderPosition()); });
  }
  resize(FColCount * FDefaultColWidth, FRowCount * FDefaultRowHeight);
  ReinitialiserCellules();
  TrouverConteneur();
  MettreAJourEtendueAscenseurs();
}

TQelCustomAbstractList::~TQelCustomAbstractList() { FSelection.Reinitialiser(); }

// ------------------------------------------------------------------ counts and sizes

void TQelCustomAbstractList::SetColCount(int N) {
  if (N == FColCount) return;
  if (N != 0) {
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
    if (N <= 0) N = 1;
    if (FFixedRows > N) FFixedRows = N;
    ChangerTaille(FColCount, N);
  }
  NombreLignesChange();
}

void TQelCustomAbstractList::ChangerTaille(int ACols, int ARows) {
  const int oldCols = FColCount, oldRows = FRowCount;
  const int oldFixedCols = FFixedCols, oldRightFixed = FRightFixedCols, oldFixedRows = FFixedRows;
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
  FHauteurs[static_cast<size_t>(N)] = H;
  update();
  HauteursLignesChangees();
}

void TQelCustomAbstractList::SetDefaultColWidth(int W) {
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
  if (O & OptionQel(SansSelection)) O &= ~OptionQel(AvecMultiSelec);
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

// ------------------------------------------------------------------ geometry

QRect TQelCustomAbstractList::RectangleClient() const {
  const int m = FBorderStyle == TBorderStyleListe::bsSingle ? KBordureSimple : 0;
  const int ext = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const bool v = (FScrollBars == TScrollStyle::ssVertical || FScrollBars == TScrollStyle::ssBoth) &&
                 FAscV->maximum() > 0;
  const bool h = (FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == TScrollStyle::ssBoth) &&
                 FAscH->maximum() > 0;
  return {m, m, std::max(0, width() - 2 * m - (v ? ext : 0)), std::max(0, height() - 2 * m - (h ? ext : 0))};
}

int TQelCustomAbstractList::LimiteDefilementX() const {
  const int lw = (AOption(goFixedVertLine) || AOption(goVertLine)) ? FListLineWidth : 0;
  int limite = width();
  if (FBorderStyle == TBorderStyleListe::bsSingle) limite -= 2 * KBordureSimple;
  if (FModeSkin) limite += lw;
  if ((FScrollBars == TScrollStyle::ssVertical || FScrollBars == TScrollStyle::ssBoth) && FAscV->maximum() > 0)
    limite -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  for (int c = FColCount - FRightFixedCols; c < FColCount; ++c) {
    const int t = ColWidths(c) + lw;
    if (t >= limite) break;
    limite -= t;
  }
  return limite;
}

void TQelCustomAbstractList::CalculerAxe(TInfosAxeListe& A, bool AColonnes) const {
  const QRect client = RectangleClient();
  if (AColonnes) {
    A.LargeurLigne = (AOption(goFixedVertLine) || AOption(goVertLine)) ? FListLineWidth : 0;
    A.NombreFixes = FFixedCols;
    A.NombreCellules = FColCount;
    A.NombreFixesDroite = FRightFixedCols;
    A.PremiereDefilante = FHautGauche.X;
    A.TailleClient = client.width();
    A.LimiteDefilement = LimiteDefilementX();
  } else {
    A.LargeurLigne = (AOption(goFixedHorzLine) || AOption(goHorzLine)) ? FListLineWidth : 0;
    A.NombreFixes = FFixedRows;
    A.NombreCellules = FRowCount;
    A.NombreFixesDroite = 0;
    A.PremiereDefilante = FHautGauche.Y;
    A.TailleClient = client.height();
    A.LimiteDefilement = client.height();
  }
  A.LimiteFixe = 0;
  for (int i = 0; i < A.NombreFixes; ++i) A.LimiteFixe += TailleCellule(i, AColonnes) + A.LargeurLigne;
  // Columns stop at the scroll limit, rows at the client height and one line.
  const int arret = AColonnes ? A.LimiteDefilement : A.TailleClient + A.LargeurLigne;
  int pos = A.LimiteFixe;
  A.LimiteGrille = pos;
  A.DerniereComplete = A.PremiereDefilante;
  for (int i = A.PremiereDefilante; i < A.NombreCellules; ++i) {
    pos += TailleCellule(i, AColonnes) + A.LargeurLigne;
    if (pos > arret) {
      A.LimiteGrille = A.TailleClient;
      break;
    }
    A.DerniereComplete = i;
    A.LimiteGrille = pos;
  }
}

namespace {

// With the right fixed band in use, the scrolling bands end at the last scrolling column (the
// right fixed columns are not drawn a second time under the band).
int DerniereColonneBandes(const TInfosAxeListe& H) {
  const bool bandeDroite = H.NombreFixesDroite > 0 && H.LimiteGrille > H.LimiteDefilement;
  return bandeDroite ? H.NombreCellules - H.NombreFixesDroite - 1 : H.NombreCellules - 1;
}

}  // namespace

TInfosDessinListe TQelCustomAbstractList::CalculerInfosDessin() const {
  TInfosDessinListe I;
  CalculerAxe(I.Horz, true);
  CalculerAxe(I.Vert, false);
  return I;
}

int TQelCustomAbstractList::VisibleColCount() const {
  const TInfosDessinListe I = CalculerInfosDessin();
  return I.Horz.DerniereComplete - I.Horz.PremiereDefilante + 1;
}

int TQelCustomAbstractList::VisibleRowCount() const {
  const TInfosDessinListe I = CalculerInfosDessin();
  return I.Vert.DerniereComplete - I.Vert.PremiereDefilante + 1;
}

TListCoord TQelCustomAbstractList::MouseToCell(int X, int Y) const {
  const TInfosDessinListe I = CalculerInfosDessin();
  TListCoord r{-1, -1};
  if (X < 0 || X >= I.Horz.TailleClient || Y < 0 || Y >= I.Vert.TailleClient) return r;
  auto chercher = [this](int AValeur, int ADepart, int APremiere, int ADerniere, int ALigne, bool AColonnes) {
    int pos = ADepart;
    for (int i = APremiere; i <= ADerniere; ++i) {
      pos += TailleCellule(i, AColonnes) + ALigne;
      if (pos > AValeur) return i;
    }
    return -1;
  };
  const TInfosAxeListe& H = I.Horz;
  if (X < H.LimiteFixe)
    r.X = chercher(X, 0, 0, H.NombreFixes - 1, H.LargeurLigne, true);
  else if (H.NombreFixesDroite > 0 && X >= H.LimiteDefilement && H.LimiteGrille > H.LimiteDefilement)
    r.X = chercher(X, H.LimiteDefilement, H.NombreCellules - H.NombreFixesDroite, H.NombreCellules - 1,
                   H.LargeurLigne, true);
  else
    r.X = chercher(X + FDecalageColonne, H.LimiteFixe, H.PremiereDefilante, DerniereColonneBandes(H), H.LargeurLigne,
                   true);
  const TInfosAxeListe& V = I.Vert;
  if (Y < V.LimiteFixe)
    r.Y = chercher(Y, 0, 0, V.NombreFixes - 1, V.LargeurLigne, false);
  else
    r.Y = chercher(Y, V.LimiteFixe, V.PremiereDefilante, V.NombreCellules - 1, V.LargeurLigne, false);
  if (r.X < 0 || r.Y < 0) r = {-1, -1};
  return r;
}

QRect TQelCustomAbstractList::RectangleZone(const TInfosDessinListe& I, const TListRect& AZone,
                                            bool AAvecLignes) const {
  if (AZone.Right < AZone.Left || AZone.Bottom < AZone.Top) return {};
  if (AZone.Left > I.Horz.DerniereComplete + 1 || AZone.Top > I.Vert.DerniereComplete + 1) return {};
  // The left (top) edge of a cell, 0 when it lies outside the visible part.
  auto position = [this](const TInfosAxeListe& A, int ACellule, bool AColonnes) {
    int resultat = 0;
    int depart;
    const bool bandeDroite = A.NombreFixesDroite > 0 && ACellule >= A.NombreCellules - A.NombreFixesDroite &&
                             A.LimiteGrille > A.LimiteDefilement;
    if (ACellule < A.NombreFixes) {
      depart = 0;
    } else if (bandeDroite) {
      depart = A.NombreCellules - A.NombreFixesDroite;
      resultat = A.LimiteDefilement;
    } else {
      if (ACellule >= A.PremiereDefilante) resultat = A.LimiteFixe;
      depart = A.PremiereDefilante;
    }
    for (int i = depart; i < ACellule; ++i) {
      resultat += TailleCellule(i, AColonnes) + A.LargeurLigne;
      if (resultat > A.TailleClient) return 0;
    }
    return resultat;
  };
  auto axe = [&](const TInfosAxeListe& A, int AMin, int AMax, int& AEcranMin, int& AEcranMax, bool AColonnes) {
    if (AMin >= A.NombreFixes && AMin < A.PremiereDefilante) {
      if (AMax < A.PremiereDefilante) return false;
      AMin = A.PremiereDefilante;
    }
    if (AMax > A.DerniereComplete) {
      AMax = A.DerniereComplete;
      if (AMax < A.NombreCellules - 1) ++AMax;
      if (position(A, AMax, AColonnes) == 0) --AMax;
    }
    AEcranMin = position(A, AMin, AColonnes);
    AEcranMax = position(A, AMax, AColonnes);
    if (AEcranMax == 0)
      AEcranMax = AEcranMin + TailleCellule(AMin, AColonnes);
    else
      AEcranMax += TailleCellule(AMax, AColonnes);
    AEcranMax = std::min(AEcranMax, A.TailleClient);
    if (AAvecLignes) AEcranMax += A.LargeurLigne;
    return true;
  };
  int l = 0, r = 0, t = 0, b = 0;
  if (!axe(I.Horz, AZone.Left, AZone.Right, l, r, true) || !axe(I.Vert, AZone.Top, AZone.Bottom, t, b, false))
    return {};
  if (r <= l || b <= t) return {};
  return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

QRect TQelCustomAbstractList::CellRect(int ACol, int ARow) const {
  return RectangleZone(CalculerInfosDessin(), {ACol, ARow, ACol, ARow}, false);
}

int TQelCustomAbstractList::CalculerMaxAxe(const TInfosAxeListe& A, int ACellule, bool AColonnes) const {
  int disponible;
  if (AColonnes) {
    disponible = A.TailleClient - A.LargeurLigne;
    for (int c = A.NombreCellules - A.NombreFixesDroite; c < A.NombreCellules; ++c) {
      const int t = ColWidths(c) + A.LargeurLigne;
      if (t >= disponible) break;
      disponible -= t;
    }
    // The horizontal range ends at the last scrolling column.
    ACellule = std::min(ACellule, A.NombreCellules - A.NombreFixesDroite - 1);
  } else {
    disponible = A.TailleClient + A.LargeurLigne;
  }
  ACellule = std::min(ACellule, A.NombreCellules - 1);
  int resultat = ACellule;
  for (int i = ACellule; i >= A.NombreFixes; --i) {
    disponible -= TailleCellule(i, AColonnes) + A.LargeurLigne;
    if (disponible < A.LimiteFixe) break;
    resultat = i;
  }
  return std::max(resultat, A.NombreFixes);
}

TListCoord TQelCustomAbstractList::CalculerHautGaucheMax(TListCoord ACell) const {
  const TInfosDessinListe I = CalculerInfosDessin();
  return {CalculerMaxAxe(I.Horz, ACell.X, true), CalculerMaxAxe(I.Vert, ACell.Y, false)};
}

// ------------------------------------------------------------------ scrolling

void TQelCustomAbstractList::SetDecalageColonne(int D) {
  if (D == FDecalageColonne) return;
  FDecalageColonne = D;
  if (SurDecalageColonne) SurDecalageColonne(this, D);
  update();
}

void TQelCustomAbstractList::DeplacerHautGauche(int ACol, int ARow) {
  if (ACol == FHautGauche.X && ARow == FHautGauche.Y) return;
  const TListCoord ancien = FHautGauche;
  FHautGauche = {ACol, ARow};
  HautGaucheDeplace(ancien);
}

void TQelCustomAbstractList::HautGaucheDeplace(const TListCoord& AOld) {
  HautGaucheVaChanger(AOld, FHautGauche);
  MettreAJourPositionsAscenseurs();
  bool avecEnfants = false;
  for (QObject* o : children())
    if (o->isWidgetType() && o != FAscH && o != FAscV) avecEnfants = true;
  const TInfosDessinListe I = CalculerInfosDessin();
  auto distance = [this](int ADe, int AA, bool AColonnes, int ALigne) {
    int d = 0;
    for (int i = std::min(ADe, AA); i < std::max(ADe, AA); ++i) d += TailleCellule(i, AColonnes) + ALigne;
    return ADe < AA ? -d : d;
  };
  const int dx = distance(AOld.X, FHautGauche.X, true, I.Horz.LargeurLigne);
  const int dy = distance(AOld.Y, FHautGauche.Y, false, I.Vert.LargeurLigne);
  if (avecEnfants || !isVisible() || std::abs(dx) > I.Horz.LimiteDefilement - I.Horz.LimiteFixe ||
      std::abs(dy) > I.Vert.LimiteGrille - I.Vert.LimiteFixe) {
    InvaliderListe();
  } else {
    const QPoint o = RectangleClient().topLeft();
    const int fx = I.Horz.LimiteFixe, fy = I.Vert.LimiteFixe, lim = I.Horz.LimiteDefilement;
    const int h = I.Vert.TailleClient;
    if (dx == 0) {
      scroll(0, dy, QRect(0, fy, lim, h - fy).translated(o));
    } else if (dy != 0) {
      scroll(dx, 0, QRect(fx, 0, lim - fx, fy).translated(o));
      scroll(0, dy, QRect(0, fy, fx, h - fy).translated(o));
      scroll(dx, dy, QRect(fx, fy, lim - fx, h - fy).translated(o));
    } else {
      scroll(dx, 0, QRect(fx, 0, lim - fx, h).translated(o));
    }
  }
  HautGaucheChange();
}

void TQelCustomAbstractList::MettreAJourPositionsAscenseurs() {
  if (FScrollBars == TScrollStyle::ssNone) return;
  const TListCoord max =
      CalculerHautGaucheMax({FColCount - FRightFixedCols - 1, std::max(FRowCount - 1, FFixedRows)});
  int h;
  if (FColCount == 1)
    h = FDecalageColonne;
  else
    h = max.X == FFixedCols ? 0 : MulDiv(FHautGauche.X - FFixedCols, KPositionMaxAscenseur, max.X - FFixedCols);
  int v = max.Y == FFixedRows ? 0 : MulDiv(FHautGauche.Y - FFixedRows, KPositionMaxAscenseur, max.Y - FFixedRows);
  v = std::clamp(v, -KPositionMaxAscenseur, KPositionMaxAscenseur);
  const QSignalBlocker bh(FAscH), bv(FAscV);
  if (FAscH->value() != h) FAscH->setValue(h);
  if (FAscV->value() != v) FAscV->setValue(v);
}

void TQelCustomAbstractList::DisposerAscenseurs() {
  const int m = FBorderStyle == TBorderStyleListe::bsSingle ? KBordureSimple : 0;
  const int ext = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const QRect c = RectangleClient();
  const bool v = c.right() + 1 < width() - m;
  const bool h = c.bottom() + 1 < height() - m;
  FAscV->setVisible(v);
  FAscH->setVisible(h);
  if (v) FAscV->setGeometry(width() - m - ext, m, ext, c.height());
  if (h) FAscH->setGeometry(m, height() - m - ext, c.width(), ext);
}

void TQelCustomAbstractList::MettreAJourEtendueAscenseurs() {
  if (FMiseAJourAscenseurs) return;
  FMiseAJourAscenseurs = true;
  const TListCoord ancien = FHautGauche;
  {
    const QSignalBlocker bh(FAscH), bv(FAscV);
    const bool avecH = FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == TScrollStyle::ssBoth;
    const bool avecV = FScrollBars == TScrollStyle::ssVertical || FScrollBars == TScrollStyle::ssBoth;
    // Computed as if no bar were shown, then once more when showing them changed the client area.
    FAscH->setRange(0, 0);
    FAscV->setRange(0, 0);
    for (int passe = 0; passe < 2; ++passe) {
      const QSize avant = RectangleClient().size();
      const TListCoord max =
          CalculerHautGaucheMax({FColCount - FRightFixedCols - 1, std::max(FRowCount - 1, FFixedRows)});
      int hMax = 0;
      if (FColCount == 1)
        hMax = std::max(0, ColWidths(0) - avant.width());
      else if (max.X > FFixedCols)
        hMax = KPositionMaxAscenseur;
      FAscH->setRange(0, avecH ? hMax : 0);
      FAscV->setRange(0, avecV && max.Y > FFixedRows ? KPositionMaxAscenseur : 0);
      if (RectangleClient().size() == avant) break;
    }
    const TListCoord max =
        CalculerHautGaucheMax({FColCount - FRightFixedCols - 1, std::max(FRowCount - 1, FFixedRows)});
    FHautGauche.X = std::clamp(FHautGauche.X, std::min(FFixedCols, std::max(0, FColCount - 1)), std::max(max.X, 0));
    FHautGauche.Y = std::clamp(FHautGauche.Y, std::min(FFixedRows, std::max(0, FRowCount - 1)), std::max(max.Y, 0));
    if (FColCount == 1) {
      const int maxDecalage = std::max(0, ColWidths(0) - RectangleClient().width());
      if (FDecalageColonne > maxDecalage) SetDecalageColonne(maxDecalage);
    }
  }
  DisposerAscenseurs();
  MettreAJourPositionsAscenseurs();
  FMiseAJourAscenseurs = false;
  if (!(ancien == FHautGauche)) HautGaucheDeplace(ancien);
}

void TQelCustomAbstractList::DefilerPixels(TCodeAscenseur ACode, int APos) {
  const int client = RectangleClient().width();
  const int max = std::max(0, ColWidths(0) - client);
  int d = FDecalageColonne;
  switch (ACode) {
    case TCodeAscenseur::LigneAvant: d -= QFontMetrics(font()).horizontalAdvance(QLatin1Char('0')); break;
    case TCodeAscenseur::LigneApres: d += QFontMetrics(font()).horizontalAdvance(QLatin1Char('0')); break;
    case TCodeAscenseur::PageAvant: d -= client; break;
    case TCodeAscenseur::PageApres: d += client; break;
    case TCodeAscenseur::Position: d = APos; break;
    case TCodeAscenseur::Suivi:
      if (AOption(goThumbTracking)) d = APos;
      break;
    case TCodeAscenseur::Debut: d = 0; break;
    case TCodeAscenseur::Fin: d = max; break;
  }
  d = std::clamp(d, 0, max);
  if (d == FDecalageColonne) return;
  SetDecalageColonne(d);
  InvaliderZone({0, 0, 0, FFixedRows});
  MettreAJourPositionsAscenseurs();
}

void TQelCustomAbstractList::ModifierAscenseur(bool AVertical, TCodeAscenseur ACode, int APos) {
  if (SaisieEnCours) return;
  if (TabStop() && isEnabled() && !AQelOption(AvecModification) && isVisible()) setFocus(Qt::OtherFocusReason);
  if (!AVertical && FColCount == 1) {
    DefilerPixels(ACode, APos);
    InvaliderListe();
    return;
  }
  const TInfosDessinListe I = CalculerInfosDessin();
  const TInfosAxeListe& A = AVertical ? I.Vert : I.Horz;
  const int dernier = AVertical ? (FRowCount > FFixedRows ? FRowCount - 1 : FRowCount) : FColCount - FRightFixedCols - 1;
  const TListCoord celluleMax = AVertical ? TListCoord{FHautGauche.X, dernier} : TListCoord{dernier, FHautGauche.Y};
  const int mini = A.NombreFixes;
  const int maxi = std::min(std::max(AVertical ? CalculerHautGaucheMax(celluleMax).Y : CalculerHautGaucheMax(celluleMax).X,
                                     mini),
                            std::max(mini, A.NombreCellules - 1));
  const int courant = A.PremiereDefilante;
  int nouveau = courant;
  switch (ACode) {
    case TCodeAscenseur::LigneAvant: nouveau = courant - 1; break;
    case TCodeAscenseur::LigneApres: nouveau = courant + 1; break;
    case TCodeAscenseur::PageAvant: {
      const TListCoord m = CalculerHautGaucheMax(FHautGauche);
      nouveau = courant - std::max(1, courant - (AVertical ? m.Y : m.X));
      break;
    }
    case TCodeAscenseur::PageApres: nouveau = courant + std::max(1, A.DerniereComplete - A.PremiereDefilante); break;
    case TCodeAscenseur::Position: nouveau = MulDiv(APos, maxi - mini, KPositionMaxAscenseur) + mini; break;
    case TCodeAscenseur::Suivi:
      if (AOption(goThumbTracking)) nouveau = MulDiv(APos, maxi - mini, KPositionMaxAscenseur) + mini;
      break;
    case TCodeAscenseur::Debut: nouveau = mini; break;
    case TCodeAscenseur::Fin: nouveau = maxi; break;
  }
  nouveau = std::clamp(nouveau, mini, maxi);
  if (nouveau != courant) {
    if (AVertical)
      DeplacerHautGauche(FHautGauche.X, nouveau);
    else
      DeplacerHautGauche(nouveau, FHautGauche.Y);
  }
  InvaliderListe();
}

bool TQelCustomAbstractList::Molette(bool ABas) {
  if (SaisieEnCours) return false;
  if (ABas) {
    const int max = CalculerHautGaucheMax({FColCount - 1, FRowCount - 1}).Y;
    if (FHautGauche.Y < max) DeplacerHautGauche(FHautGauche.X, FHautGauche.Y + 1);
  } else if (FHautGauche.Y > FFixedRows) {
    DeplacerHautGauche(FHautGauche.X, FHautGauche.Y - 1);
  }
  return true;
}

void TQelCustomAbstractList::wheelEvent(QWheelEvent* AEvent) {
  const int delta = AEvent->angleDelta().y();
  if (delta == 0 || !Molette(delta < 0)) {
    QWidget::wheelEvent(AEvent);
    return;
  }
  AEvent->accept();
}

void TQelCustomAbstractList::RendreCelluleVisible(TListCoord ACell) {
  ACell.X = std::max(ACell.X, FFixedCols);
  ACell.Y = std::max(ACell.Y, FFixedRows);
  const TInfosDessinListe I = CalculerInfosDessin();
  if (ACell.X >= FHautGauche.X && ACell.X <= I.Horz.DerniereComplete && ACell.Y >= FHautGauche.Y &&
      ACell.Y <= I.Vert.DerniereComplete)
    return;
  const TListCoord ancien = FHautGauche;
  const TListCoord max = CalculerHautGaucheMax(ACell);
  if (ACell.X < FHautGauche.X)
    FHautGauche.X = ACell.X;
  else if (ACell.X > I.Horz.DerniereComplete)
    FHautGauche.X = max.X;
  const int seuil = AQelOption(AvecCreation) ? FHautGauche.Y - 1 : FHautGauche.Y;
  if (ACell.Y < seuil)
    FHautGauche.Y = ACell.Y;
  else if (ACell.Y > I.Vert.DerniereComplete)
    FHautGauche.Y = max.Y;
  if (!(ancien == FHautGauche)) HautGaucheDeplace(ancien);
}

void TQelCustomAbstractList::RendreSelectionVisible() {
  if (FSelection.Count() == 0) return;
  const TInfosDessinListe I = CalculerInfosDessin();
  for (auto it = FSelection.Iterateur(); it.Valide();) {
    const int ligne = static_cast<int>(it.Suivant()) + FFixedRows - 1;
    if (ligne >= FHautGauche.Y && ligne <= I.Vert.DerniereComplete) return;
  }
  const int ligne = static_cast<int>(FSelection.Element(0)) + FFixedRows - 1;
  const TListCoord ancien = FHautGauche;
  if (ligne < FHautGauche.Y)
    FHautGauche.Y = std::max(ligne, FFixedRows);
  else if (ligne > I.Vert.DerniereComplete)
    FHautGauche.Y = CalculerHautGaucheMax({FHautGauche.X, std::min(ligne, FRowCount - 1)}).Y;
  if (!(ancien == FHautGauche)) HautGaucheDeplace(ancien);
}

// ------------------------------------------------------------------ current cell

TListRect TQelCustomAbstractList::ZoneSelection() const {
  return {std::min(FCourant.X, FAncre.X), std::min(FCourant.Y, FAncre.Y), std::max(FCourant.X, FAncre.X),
          std::max(FCourant.Y, FAncre.Y)};
}

void TQelCustomAbstractList::InvaliderRectClient(const QRect& ARect) {
  if (ARect.isEmpty()) return;
  update(ARect.translated(RectangleClient().topLeft()));
}

void TQelCustomAbstractList::InvaliderDifference(const TListRect& AAncienne) {
  const TListRect nouvelle = ZoneSelection();
  if (nouvelle == AAncienne) return;
  const TInfosDessinListe I = CalculerInfosDessin();
  const QRegion difference =
      QRegion(RectangleZone(I, AAncienne, true)).xored(QRegion(RectangleZone(I, nouvelle, true)));
  if (!difference.isEmpty()) update(difference.translated(RectangleClient().topLeft()));
}

void TQelCustomAbstractList::DeplacerCourant(int ACol, int ARow, bool ADeplacerAncre) {
  if (ACol < 0 || ACol >= FColCount || ARow < 0 || ARow >= FRowCount) Erreur(QelList_RS_IndiceHorsLimites);
  if (!SelectionnerCellule(ACol, ARow)) return;
  const TListRect ancienne = ZoneSelection();
  const TListCoord ancien = FCourant;
  FCourant = {ACol, ARow};
  if (ADeplacerAncre || !AOption(goRangeSelect)) FAncre = FCourant;
  InvaliderDifference(ancienne);
  InvaliderCellule(ancien.X, ancien.Y);
  InvaliderCellule(ACol, ARow);
}

void TQelCustomAbstractList::DeplacerAncre(TListCoord ACell) {
  if (AOption(goRangeSelect) && !AOption(goEditing)) {
    if (ACell.X < 0 || ACell.X >= FColCount || ACell.Y < 0 || ACell.Y >= FRowCount)
      Erreur(QelList_RS_IndiceHorsLimites);
    const TListRect ancienne = ZoneSelection();
    FAncre = ACell;
    InvaliderDifference(ancienne);
  } else {
    DeplacerCourant(ACell.X, ACell.Y, true);
  }
}

// ------------------------------------------------------------------ invalidation

void TQelCustomAbstractList::InvaliderZone(const TListRect& ACells) {
  InvaliderRectClient(RectangleZone(CalculerInfosDessin(), ACells, true));
}

void TQelCustomAbstractList::InvaliderCellule(int ACol, int ARow) { InvaliderZone({ACol, ARow, ACol, ARow}); }

void TQelCustomAbstractList::InvaliderLigne(int ARow) { InvaliderZone({0, ARow, FColCount - 1, ARow}); }

void TQelCustomAbstractList::InvaliderListe() { update(); }

// ------------------------------------------------------------------ screens' entries

void TQelCustomAbstractList::ActualiserNombreLignes(int N, int AMode, int K) {
  SetRowCount(N + FFixedRows);
  NombreLignesChange();
  if (K > 0) {
    const int ligne = std::clamp(K + FFixedRows - 1, FFixedRows, std::max(FFixedRows, FRowCount - 1));
    const int max = CalculerHautGaucheMax({FColCount - 1, FRowCount - 1}).Y;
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
    if (w->isWindow() || (EstConteneurListe && EstConteneurListe(w))) {
      FConteneur = w;
      return;
    }
  }
}

QWidget* ProprietaireListe(const QWidget* AListe) {
  const auto* liste = dynamic_cast<const TQelCustomAbstractList*>(AListe);
  return liste ? liste->Conteneur() : nullptr;
}

bool TQelCustomAbstractList::event(QEvent* AEvent) {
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
  bool ok = true;
  if (OnSelectCell) OnSelectCell(this, ACol, ARow, ok);
  return ok;
}
void TQelCustomAbstractList::TailleChangee(int, int) {}
void TQelCustomAbstractList::HautGaucheChange() {
  if (OnTopLeftChanged) OnTopLeftChanged(this);
}
void TQelCustomAbstractList::DefilementAutomatique(TDirectionsDefilement ADirections) {
  TListCoord a = FAncre;
  if ((ADirections & ddGauche) && a.X > FFixedCols) --a.X;
  if ((ADirections & ddDroite) && a.X < FColCount - FRightFixedCols - 1) ++a.X;
  if ((ADirections & ddHaut) && a.Y > FFixedRows) --a.Y;
  if ((ADirections & ddBas) && a.Y < FRowCount - 1) ++a.Y;
  if (!(a == FAncre)) DeplacerAncre(a);
}
void TQelCustomAbstractList::LargeursColonnesChangees() {
  MettreAJourEtendueAscenseurs();
  if (OnColWidthsChanged) OnColWidthsChanged(this);
}
void TQelCustomAbstractList::HauteursLignesChangees() {
  MettreAJourEtendueAscenseurs();
  if (OnRowHeightsChanged) OnRowHeightsChanged(this);
}

// ------------------------------------------------------------------ creation images

void TQelCustomAbstractList::ChargerImage(QPixmap& AImage, const char* ANom) {
  if (!AImage.isNull()) return;
  const QString nom = QString::fromLatin1(ANom);
  QImage image;
  if (QFile::exists(CheminImageRessource(TBitmap::ClasseGraphique, nom)))
    image = ChargerImageRessource(TBitmap::ClasseGraphique, nom)->Image();
  else
    image = ImageCreationListe(nom);
  QPixmap p = QPixmap::fromImage(image);
  p.setMask(p.createMaskFromColor(VersQColor(KTransparentCreation)));
  AImage = p;
}

const QPixmap& TQelCustomAbstractList::ImageCreationGauche() {
  ChargerImage(FImageGauche, "CREATIONGAUCHE");
  return FImageGauche;
}
const QPixmap& TQelCustomAbstractList::ImageCreationDroite() {
  ChargerImage(FImageDroite, "CREATIONDROITE");
  return FImageDroite;
}
const QPixmap& TQelCustomAbstractList::ImageCreationPlus() {
  ChargerImage(FImagePlus, "CREATIONPLUS");
  return FImagePlus;
}
const QPixmap* TQelCustomAbstractList::ImageGaucheCreation() {
  switch (FCreateBitmap) {
    case TCreateBitmap::cbIndicators: return &ImageCreationGauche();
    case TCreateBitmap::cbPlus: return &ImageCreationPlus();
    case TCreateBitmap::cbCustom: return &FImagePersonnalisee;
    case TCreateBitmap::cbNone: break;
  }
  return nullptr;
}

// ------------------------------------------------------------------ painting

bool TQelCustomAbstractList::AppelProprietaire(const std::function<bool()>& AAppel) {
  try {
    return AAppel();
  } catch (const std::exception& e) {
    Traceur::TracerChaine(TraceurGlobal(), QString::fromUtf8(KTraceErreurDessin) + QString::fromUtf8(e.what()));
  } catch (...) {
    Traceur::TracerChaine(TraceurGlobal(), QString::fromUtf8(KTraceErreurInconnue));
  }
  return false;
}

void TQelCustomAbstractList::paintEvent(QPaintEvent* AEvent) {
  QPainter P(this);
  const QRect client = RectangleClient();
  if (FBorderStyle == TBorderStyleListe::bsSingle) qDrawWinPanel(&P, rect(), palette(), true);
  // The corner between both scroll bars.
  if (FAscH->isVisibleTo(this) && FAscV->isVisibleTo(this))
    P.fillRect(QRect(FAscV->x(), FAscH->y(), FAscV->width(), FAscH->height()), palette().button());
  P.translate(client.topLeft());
  P.setClipRect(QRect(QPoint(0, 0), client.size()));
  const QRect zone = AEvent->rect().translated(-client.topLeft()).intersected(QRect(QPoint(0, 0), client.size()));
  FCanvas = &P;
  AppelProprietaire([&] {
    Peindre(P, zone);
    return true;
  });
  FCanvas = nullptr;
}

void TQelCustomAbstractList::Peindre(QPainter& P, const QRect& AZone) {
  if (SurAfficherInfos) AppelProprietaire([this] {
      SurAfficherInfos(this);
      return true;
    });
  const TInfosDessinListe I = CalculerInfosDessin();
  const int fx = I.Horz.LimiteFixe, fy = I.Vert.LimiteFixe, lim = I.Horz.LimiteDefilement;
  const int gx = I.Horz.LimiteGrille, gy = I.Vert.LimiteGrille;
  const int cg = FHautGauche.X, lh = FHautGauche.Y, droite = FColCount - FRightFixedCols;
  const int dec = FDecalageColonne;
  const bool fv = AOption(goFixedVertLine), fh = AOption(goFixedHorzLine);
  const TColor lignes = FColor == KCouleurLignesGrises ? KCouleurLignesSurGris : CouleurLignes();
  const TColor lf = CouleurLignesFixes();
  // 1. grid lines
  DessinerLignes(P, I, 0, 0, QRect(QPoint(0, 0), QPoint(fx, fy)), lf, FFixedColor, fv, fh);
  DessinerLignes(P, I, cg, 0, QRect(QPoint(fx - dec, 0), QPoint(lim, fy)), lf, FFixedColor, fv, fh);
  DessinerLignes(P, I, 0, lh, QRect(QPoint(0, fy), QPoint(fx, gy)), lf, FFixedColor, fv, fh);
  DessinerLignes(P, I, cg, lh, QRect(QPoint(fx - dec, fy), QPoint(lim, gy)), lignes, FColor, AOption(goVertLine),
                 AOption(goHorzLine));
  DessinerLignes(P, I, droite, 0, QRect(QPoint(lim, 0), QPoint(gx, fy)), lf, FFixedColor, fv, fh);
  DessinerLignes(P, I, droite, lh, QRect(QPoint(lim, fy), QPoint(gx, gy)), lf, FFixedColor, fv, fh);
  // 2. cells
  DessinerCellules(P, AZone, I, 0, 0, 0, 0, fx, fy, gdFixed, FFixedColor);
  DessinerCellules(P, AZone, I, cg, 0, fx - dec, 0, lim, fy, gdFixed, FFixedColor);
  DessinerCellules(P, AZone, I, 0, lh, 0, fy, fx, gy, gdFixed, FFixedColor);
  DessinerCellules(P, AZone, I, cg, lh, fx - dec, fy, lim, gy, 0, FColor);
  DessinerCellules(P, AZone, I, droite, 0, lim, 0, gx, fy, gdFixed, FFixedColor);
  DessinerCellules(P, AZone, I, droite, lh, lim, fy, gx, gy, gdFixed, FFixedColor);
  // 3. outside the cells (up to the client's right edge, so that no pixel stays unpainted)
  const QColor dehors = VersQColor(CouleurHorsCellules());
  if (gx < lim) P.fillRect(QRect(QPoint(gx, 0), QPoint(I.Horz.TailleClient - 1, gy - 1)), dehors);
  if (gx > lim) {
    // Between the last scrolling column and the right fixed band.
    int x = fx - dec;
    for (int c = cg; c <= DerniereColonneBandes(I.Horz) && x < lim; ++c) x += ColWidths(c) + I.Horz.LargeurLigne;
    if (x < lim) P.fillRect(QRect(QPoint(x, 0), QPoint(lim - 1, gy - 1)), dehors);
  }
  if (gy < I.Vert.TailleClient)
    P.fillRect(QRect(QPoint(0, gy), QPoint(I.Horz.TailleClient - 1, I.Vert.TailleClient - 1)), dehors);
  // 4. creation row text
  if (FModeSkin && AQelOption(AvecCreation) && !CreationEnCours) DessinerTexteCreation(P, I);
}

void TQelCustomAbstractList::DessinerLignes(QPainter& P, const TInfosDessinListe& I, int ACol, int ARow,
                                            const QRect& ARect, TColor AOn, TColor AOff, bool AVertOn, bool AHorzOn) {
  // ARect's right and bottom points are exclusive edges here.
  const int left = ARect.left(), top = ARect.top(), right = ARect.right(), bottom = ARect.bottom();
  const int lwc = I.Horz.LargeurLigne, lwr = I.Vert.LargeurLigne;
  if ((lwc == 0 && lwr == 0) || right <= left || bottom <= top) return;
  const TEtatPeintre etat(P);
  const int derniere = ACol < FColCount - FRightFixedCols ? DerniereColonneBandes(I.Horz) : FColCount - 1;
  auto verticales = [&] {
    if (lwc == 0) return;
    const QColor couleur = VersQColor(AVertOn ? AOn : AOff);
    int c = ACol;
    if (c > derniere) return;
    int x = left + ColWidths(c) + lwc / 2;
    while (x < right) {
      // The pen centred on x covers the gap between two columns; filled as a rectangle so that
      // a clipped repaint covers exactly the same pixels as a whole one.
      P.fillRect(QRect(x - lwc / 2, top, lwc, bottom - top), couleur);
      if (++c > derniere) break;
      x += ColWidths(c) + lwc;
    }
  };
  auto horizontales = [&] {
    if (lwr == 0) return;
    const QColor couleur = VersQColor(AHorzOn ? AOn : AOff);
    int r = ARow;
    if (r >= FRowCount) return;
    int y = top + RowHeights(r) + lwr / 2;
    while (y < bottom) {
      P.fillRect(QRect(left, y - lwr / 2, right - left, lwr), couleur);
      if (++r >= FRowCount) break;
      y += RowHeights(r) + lwr;
    }
  };
  if (AVertOn) {
    horizontales();
    verticales();
  } else {
    verticales();
    horizontales();
  }
}

void TQelCustomAbstractList::DessinerCellules(QPainter& P, const QRect& AZone, const TInfosDessinListe& I, int ACol,
                                              int ARow, int AStartX, int AStartY, int AStopX, int AStopY,
                                              TListQelDrawState AState, TColor ACouleur) {
  if (ACol >= FColCount) return;
  const int derniere = ACol < FColCount - FRightFixedCols ? DerniereColonneBandes(I.Horz) : FColCount - 1;
  const int lwc = I.Horz.LargeurLigne, lwr = I.Vert.LargeurLigne;
  const bool creation = AQelOption(AvecCreation);
  const int ligneCreation = FFixedRows - 1;
  bool visite = false;
  // The owner's pointers are always restored once saved, whatever a drawing raised.
  struct TRestauration {
    TQelCustomAbstractList* Liste;
    bool& Visite;
    ~TRestauration() {
      if (Visite && Liste->SurRestaurerPointeurs) Liste->AppelProprietaire([this] {
          Liste->SurRestaurerPointeurs(Liste);
          return true;
        });
    }
  } restauration{this, visite};
  int y = AStartY;
  for (int r = ARow; y < AStopY && r < FRowCount; ++r) {
    const int bottom = y + RowHeights(r);
    const bool donnee = r >= FFixedRows;
    if (donnee) {
      const TListCoord cellule{ACol, r};
      if (!visite) {
        visite = true;
        AppelProprietaire([&] {
          if (SurSauverPointeurs) SurSauverPointeurs(this);
          return true;
        });
        AppelProprietaire([&] { return SurAccederAuPremier ? SurAccederAuPremier(this, cellule) : false; });
      } else {
        AppelProprietaire([&] { return SurAvancer ? SurAvancer(this, cellule) : false; });
      }
    }
    int x = AStartX;
    for (int c = ACol; x < AStopX && c <= derniere; ++c) {
      const int right = x + ColWidths(c);
      QRect rect(QPoint(x, y), QPoint(right - 1, bottom - 1));
      if (rect.intersects(AZone)) {
        TListQelDrawState etat = AState;
        if (donnee && !AQelOption(SansSelection) && EstSelectionnee(r - FFixedRows + 1)) etat |= gdSelected;
        const TEtatPeintre sauvegarde(P);
        const bool surCreation = r == ligneCreation;
        if (FDefaultDrawing) {
          P.setFont(font());
          TColor texte = (c >= FFixedCols && (donnee || surCreation)) ? FCouleurPolice : CouleurPoliceTitre();
          TColor fond;
          if ((etat & gdSelected) && c >= FFixedCols && c < FColCount - FRightFixedCols) {
            fond = CouleurSelection();
            texte = clHighlightText;
          } else if (!surCreation) {
            fond = ACouleur;
          } else if (creation) {
            fond = FCreateColor;
            texte = CouleurPoliceCreation();
          } else {
            fond = ACouleur;
          }
          P.fillRect(rect, VersQColor(fond));
          P.setBrush(VersQColor(fond));
          P.setPen(VersQColor(texte));
        }
        AppelProprietaire([&] {
          DessinerCelluleListe(c, r, rect, etat);
          return true;
        });
        if (FDefaultDrawing && FCtl3D && (etat & gdFixed) && !(surCreation && creation)) {
          P.setPen(QPen(VersQColor(clBtnHighlight), 1));
          const int l = x, t = y, rr = right - 1, b = bottom - 1;
          if (AOption(goFixedVertLine) || c == ACol) {
            P.drawLine(l, b, l, t);
            P.drawLine(l, t, rr, t);
          } else {
            P.drawLine(l - 1, t, rr, t);
          }
        }
      }
      x = right + lwc;
    }
    y = bottom + lwr;
  }
}

void TQelCustomAbstractList::DessinerTexteCreation(QPainter& P, const TInfosDessinListe& I) {
  if (LibelleCreationCourt.isEmpty() && LibelleCreationLong.isEmpty()) return;
  const int ligne = FFixedRows - 1;
  if (ligne < 0) return;
  int top = 0;
  for (int r = 0; r < ligne; ++r) top += RowHeights(r) + I.Vert.LargeurLigne;
  const int bottom = top + RowHeights(ligne);
  const bool derniereVisible = I.Horz.DerniereComplete >= FColCount - 1;
  int left = 0;
  int right = derniereVisible ? I.Horz.LimiteGrille - 1 : I.Horz.TailleClient - 1;  // exclusive
  if (FCreateBitmap != TCreateBitmap::cbNone) {
    if (FHautGauche.X == 0) {
      const QPixmap* image = ImageGaucheCreation();
      if (image) left += image->width() + 2;
    }
    if (FCreateBitmap == TCreateBitmap::cbIndicators && derniereVisible) right -= ImageCreationDroite().width() + 2;
  }
  if (right <= left) return;
  const QRect rect(QPoint(left, top), QPoint(right - 1, bottom - 1));
  const TEtatPeintre etat(P);
  QFont f = font();
  f.setBold(true);
  P.setFont(f);
  const QFontMetrics fm(f);
  const QString modele = LoadResString(QelList_RS_TexteCreation);
  QString texte = Format(modele, {LibelleCreationLong});
  if (LibelleCreationLong.isEmpty() || fm.horizontalAdvance(texte) >= rect.width())
    texte = Format(modele, {LibelleCreationCourt});
  P.fillRect(rect, VersQColor(FCreateColor));
  P.setPen(VersQColor(CouleurPoliceCreation()));
  const QRect zoneTexte = rect.adjusted(3, 2, -3, 0);
  P.drawText(zoneTexte, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, texte);
}
