/*
 * Builds one control out of an inner string list, two scroll bands, a sort band, counters and a
 * message panel for the empty area. The constructor creates the children, then wires the inner
 * list's events, colours everything, lays it out and hooks drag and drop, in that order because
 * later steps use what earlier ones made. Afterwards events flow from the inner list through the
 * relays of RelierListe, which refresh bands, layout or bubble and call the outer handlers with
 * this control as the sender. DisposerListe is the common point for geometry, RecolorerSelonSkin
 * for colours.
 */
#include "ui/listes/KrSkinListe.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QToolTip>
#include <algorithm>

#include "ui/graphics/Lisibilite.h"
#include "ui/graphics/Polices.h"
#include "ui/listes/AscenseursListe.h"
#include "ui/listes/CurseurTri.h"
#include "ui/menus/KrSkinMenu.h"

namespace {

constexpr int KLargeurBande = 17;
constexpr int KHauteurBandeTri = 13;
constexpr int KRayon = 8;
constexpr TColor KGrisSelection = 0x808080;
constexpr TColor KRouge = 0x0000FF;
constexpr TColor KVert = 0x008000;

// The text in that colour, or the nearest shade of it that reads on the ground.
void Colorer(QWidget* AWidget, TColor AFond, TColor ATexte) {
  QPalette p = AWidget->palette();
  p.setColor(QPalette::Window, VersQColor(AFond));
  p.setColor(QPalette::WindowText, VersQColor(CouleurTexteLisible(ATexte, {AFond})));
  AWidget->setPalette(p);
  // Without this, a plain child widget does not paint the Window colour of its palette.
  AWidget->setAutoFillBackground(true);
}

// The inner list of a skinned list: its context menu and ghost colours follow the skinned list.
class TQelStringListSkin : public TQelStringList {
 public:
  TQelStringListSkin(TKrSkinListe* AListe) : TQelStringList(AListe), FListe(AListe) {}

 protected:
  // Returning true means the request was dealt with, even when no menu opens: a right click on a
  // title row or on an unselected row is swallowed. From the keyboard there is no click position,
  // so the menu opens at the control's top-left corner, whatever the selection.
  bool MenuContextuel(QPoint APointClient, QPoint, bool AClavier) override {
    if (!PopupMenu) return false;
    if (AClavier) {
      PopupMenu->popup(FListe->mapToGlobal(QPoint(0, 0)));
      return true;
    }
    const TListCoord cell = MouseToCell(APointClient.x(), APointClient.y());
    // Converts a grid row to a data row counted from 1: with one fixed row, grid row 1 is data row
    // 1.
    if (cell.Y >= FixedRows() && EstSelectionnee(cell.Y - FixedRows() + 1))
      PopupMenu->popup(mapToGlobal(APointClient + RectangleClient().topLeft()));
    return true;
  }
  // A handler on the outer list decides both colours alone. Otherwise the ghost is in the
  // selection colour over the list and, outside it, red when the drag deletes and green when it
  // does not, with white as the second colour.
  void CouleursFantomeParDefaut(TColor& ACouleurFond, TColor& ACouleurForme, QPoint APointClient) override {
    if (FListe->SurAccederCouleursFantome) {
      FListe->SurAccederCouleursFantome(FListe, ACouleurFond, ACouleurForme);
      return;
    }
    if (QRect(QPoint(0, 0), RectangleClient().size()).contains(APointClient))
      ACouleurFond = CouleurSelection();
    else
      ACouleurFond = TypeGlisser() == TTypeGlisser::Suppression ? KRouge : KVert;
    ACouleurForme = clWhite;
  }

 private:
  TKrSkinListe* FListe;
};

// Shows the list again, when it was visible, as its last reference goes.
class TRestaurationVisibilite : public TObjetInterfacable, public IRestaurationVisibilite {
 public:
  // Visibility is read at construction, so the object has to be created before the widget is
  // hidden.
  explicit TRestaurationVisibilite(QWidget* AListe) : FListe(AListe), FVisible(AListe->isVisible()) {}
  KR_INTERFACES(TObjetInterfacable, IRestaurationVisibilite)
  ~TRestaurationVisibilite() override {
    if (FListe && FVisible) FListe->show();
  }

 private:
  // Becomes null if the widget is destroyed while a caller still holds the reference, and the
  // destructor then does nothing.
  QPointer<QWidget> FListe;
  bool FVisible;
};

}  // namespace

// ------------------------------------------------------------------ counters and free zone

void TInfosLibelle::SetCaption(const QString& ACaption) {
  FLabel->setText(ACaption);
  if (FAutosize) {
    // An automatic label follows its text with 10 extra pixels. Its new width moves its
    // neighbours, hence the new layout of the band.
    FLabel->resize(QFontMetrics(FLabel->font()).horizontalAdvance(ACaption) + 10, FLabel->height());
    FListeMere->AscenseurH()->Disposer();
  }
}

void TInfosLibelle::SetWidth(int W) {
  // An automatic width belongs to the text and would be replaced at the next caption, so a width
  // set by hand is ignored.
  if (FAutosize) return;
  FLabel->resize(W, FLabel->height());
  FListeMere->AscenseurH()->Disposer();
}

void TInfosLibelle::SetVisible(bool V) {
  FVisible = V;
  FLabel->setVisible(V);
  FListeMere->AscenseurH()->ReevaluerVisibilite();
}

void TInfosLibelle::SetAutosize(bool A) {
  FAutosize = A;
  if (A) {
    FLabel->resize(QFontMetrics(FLabel->font()).horizontalAdvance(FLabel->text()), FLabel->height());
    FListeMere->AscenseurH()->Disposer();
  }
}

TInfosZoneLibre::TInfosZoneLibre(TKrSkinListe* AListe) : FListeMere(AListe) {
  FPanel = new QWidget(AListe);
  FPanel->hide();
  FLabel = new QLabel(FPanel);
  FLabel->setWordWrap(true);
  FLabel->setAlignment(Qt::AlignCenter);
  FLabel->setTextFormat(Qt::PlainText);
  FLabel->setFont(PoliceArial(9, true));
  Colorer(FLabel, clWhite, clBlack);
  // The label stays transparent and lets the panel's colour through; Colorer had just turned its
  // background on.
  FLabel->setAutoFillBackground(false);
}

void TInfosZoneLibre::SetCaption(const QString& ACaption) {
  if (ACaption == FLabel->text()) return;
  FLabel->setText(ACaption);
  Actualiser();
}

void TInfosZoneLibre::SetVisible(bool V) {
  FVisible = V;
  Actualiser();
}

void TInfosZoneLibre::SetCouleurFond(TColor C) { Colorer(FPanel, C, clBlack); }

// Hides the panel first and shows it again only if every condition holds, so an early return
// leaves it hidden. It needs a text, the visible flag, free space below the last row, a list
// scrolled to its top and room for one line of text.
void TInfosZoneLibre::Actualiser() {
  FPanel->hide();
  TQelStringList* l = FListeMere->Liste();
  if (!l || !FVisible || FLabel->text().isEmpty()) return;
  const TInfosDessinListe I = l->CalculerInfosDessin();
  const QRect client = l->RectangleClient();
  // The zone starts just past the grid's last line. Both corners belong to a QRect built from two
  // points, hence the - 1 on the right and bottom.
  const QRect zone(QPoint(I.Horz.LargeurLigne, I.Vert.LimiteGrille + I.Vert.LargeurLigne),
                   QPoint(client.width() - 1, client.height() - 1));
  // A top row other than the first one after the fixed rows means that the list is scrolled.
  if (zone.isEmpty() || l->LigneHaut() != l->FixedRows()) return;
  const int hauteurTexte = QFontMetrics(FLabel->font()).height();
  if (zone.height() < hauteurTexte + 4) return;
  // The zone is in the inner list's client coordinates, while the panel is a child of the outer
  // control; both offsets are needed to pass from one to the other.
  FPanel->setGeometry(zone.translated(l->geometry().topLeft() + client.topLeft()));
  FLabel->setGeometry(2, 2, std::max(0, zone.width() - 4), std::max(0, zone.height() - 4));
  FPanel->show();
  // Panel and inner list are siblings, so the panel has to be on top to be seen.
  FPanel->raise();
}

// ------------------------------------------------------------------ construction

TKrSkinListe::TKrSkinListe(QWidget* AOwner) : TKrPanelArrondi(AOwner), TSkinnableDelegue(this) {
  SetRayonCourbure(KRayon);
  SetCoinsArrondis(TCoinsArrondis{akBasDroit});
  // Runs when skin data arrives and reloads the images too, unlike the call at the end of this
  // constructor, which sets reference colours so that the control is usable without a skin.
  SetOnInitialiseSkinData([this](TKrbsSkinData* ASkin) {
    if (ASkin) RecolorerSelonSkin(ASkin->SkinJeuxCouleurs(), true);
  });
  FBandeTri = new TBandeTri(this);
  FBandeTri->hide();
  FListe = CreerListe(this);
  // The two bands created below do the scrolling, so the inner list must not show bars of its own.
  FListe->SetScrollBars(TScrollStyle::ssNone);
  FListe->SetModeSkin(true);
  FListe->SetCreateBitmap(TCreateBitmap::cbNone);
  FListe->SetBorderStyle(TBorderStyleListe::bsNone);
  FListe->SetTabStop(false);
  FAscV = new TKrAscenseurVListe(this);
  FAscH = new TKrAscenseurHListe(this);
  FAscV->resize(KLargeurBande, KLargeurBande);
  FAscH->resize(KLargeurBande, KLargeurBande);
  // The counters work on labels that belong to the horizontal band, which therefore has to exist
  // first.
  FLibelleExtraction = std::make_unique<TInfosLibelle>(this, FAscH->LabelExtraction());
  FLibelleSelection = std::make_unique<TInfosLibelle>(this, FAscH->LabelSelection());
  FZoneLibre = std::make_unique<TInfosZoneLibre>(this);
  SetScrollBars(TScrollStyle::ssBoth);
  resize(FListe->ColCount() * FListe->DefaultColWidth(), FListe->RowCount() * FListe->DefaultRowHeight());
  // The relays use both bands and the free zone, so they are wired once these exist.
  RelierListe();
  RecolorerSelonSkin(JeuxCouleursReference(), false);
  DisposerListe();
  // Stays last: it walks through the children present at that moment, and a child added later gets
  // neither drops nor the event filter.
  RelierGlisserDeposer();
}

TKrSkinListe::~TKrSkinListe() {
  // Makes DisposerListe return at once if a child still triggers a layout during destruction.
  FDestruction = true;
  // Prevents a late skin notification from recolouring children that are being destroyed.
  SkinInformations().SetOnInitialiseSkinData(nullptr);
  // The inner list's relays reach this object: the children go while it still stands.
  delete FListe;
  FListe = nullptr;
}

// The skin delegate answers first; the rounding delegate is asked only for what the first one does
// not know.
int32_t TKrSkinListe::QueryInterface(const TGUID& iid, void** obj) {
  if (TSkinnableDelegue::QueryInterface(iid, obj) == S_OK_) return S_OK_;
  return TArrondissableDelegue::QueryInterface(iid, obj);
}

TQelStringList* TKrSkinListe::CreerListe(QWidget*) { return new TQelStringListSkin(this); }

const TJeuxCouleurs& TKrSkinListe::JeuCourant() {
  TKrbsSkinData* skin = GetKrSkinData();
  return skin ? skin->SkinJeuxCouleurs() : JeuxCouleursReference();
}

// ------------------------------------------------------------------ drag and drop

void TKrSkinListe::RelierGlisserDeposer() {
  setAcceptDrops(true);
  // Qt delivers a drag to the child under the mouse, not to its parent. The children therefore
  // accept drops too, and the filter brings their events back to this control.
  for (QWidget* enfant : findChildren<QWidget*>()) {
    enfant->setAcceptDrops(true);
    enfant->installEventFilter(this);
  }
}

// Reports a drag that started in this control or one of its children as coming from the control
// itself, so handlers can compare the source with the list they know. Another source passes
// unchanged, including null, which Qt gives for a drag from another application.
QObject* TKrSkinListe::SourceGlisser(QObject* ASource) const {
  auto* w = qobject_cast<QWidget*>(ASource);
  return w && (w == this || isAncestorOf(w)) ? const_cast<TKrSkinListe*>(this) : ASource;
}

// Returns true when the event was a drag event and is finished with. Positions are converted to
// this control's coordinates, whichever child received them.
bool TKrSkinListe::TraiterGlisser(QWidget* AWidget, QEvent* AEvent) {
  switch (AEvent->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      break;
    default:
      return false;
  }
  // Enter and move events derive from QDropEvent in Qt, so one cast serves the three types let
  // through above.
  auto* e = static_cast<QDropEvent*>(AEvent);
  const QPoint point = AWidget == this ? e->position().toPoint() : AWidget->mapTo(this, e->position().toPoint());
  QObject* source = SourceGlisser(e->source());
  if (AEvent->type() == QEvent::Drop) {
    if (OnDragDrop) OnDragDrop(this, source, point.x(), point.y());
    e->acceptProposedAction();
    return true;
  }
  // Without an OnDragOver handler the answer stays no and the drag is refused.
  bool accepter = false;
  if (OnDragOver) OnDragOver(this, source, point.x(), point.y(), accepter);
  if (accepter)
    e->acceptProposedAction();
  else
    e->ignore();
  return true;
}

void TKrSkinListe::dragEnterEvent(QDragEnterEvent* AEvent) { TraiterGlisser(this, AEvent); }
void TKrSkinListe::dragMoveEvent(QDragMoveEvent* AEvent) { TraiterGlisser(this, AEvent); }
void TKrSkinListe::dropEvent(QDropEvent* AEvent) { TraiterGlisser(this, AEvent); }

bool TKrSkinListe::eventFilter(QObject* AObjet, QEvent* AEvent) {
  // The control's own drag events are excluded because the overrides above already handle them;
  // they would otherwise be processed twice.
  if (auto* w = qobject_cast<QWidget*>(AObjet); w && w != this && isAncestorOf(w) && TraiterGlisser(w, AEvent))
    return true;
  return TKrPanelArrondi::eventFilter(AObjet, AEvent);
}

// ------------------------------------------------------------------ layout

void TKrSkinListe::resizeEvent(QResizeEvent* AEvent) {
  TKrPanelArrondi::resizeEvent(AEvent);
  DisposerListe();
}

void TKrSkinListe::paintEvent(QPaintEvent* AEvent) {
  // Comes before the base class paints, so that the first picture can already use the skin's
  // colours.
  SkinInformations().InitSiNecessaire();
  TKrPanelArrondi::paintEvent(AEvent);
}

// Computes the whole layout from the current size and visible bands. With 200 × 100, both bands
// and no sort band, the vertical band is at (183, 1) and measures 17 × 82, the horizontal one is
// at (0, 83) and measures 183 × 17, and the list at (1, 1) gets 182 × 82. A missing band leaves a
// border of one pixel instead.
void TKrSkinListe::DisposerListe() {
  // Events can ask for a layout before the inner list exists or while it is being destroyed.
  if (!FListe || FDestruction) return;
  const int w = width(), h = height();
  // isVisibleTo tells whether the child would show along with this control. isVisible would be
  // false while the control itself is hidden, and the layout would lose its bands.
  const int hauteurTri = FBandeTri->isVisibleTo(this) ? KHauteurBandeTri : 0;
  FBandeTri->setGeometry(1, 1, std::max(0, w - 2), hauteurTri);
  const int haut = hauteurTri > 0 ? 1 + hauteurTri : 1;
  const bool v = FAscV->isVisibleTo(this);
  const bool hz = FAscH->isVisibleTo(this);
  if (hz) FAscH->setGeometry(0, h - KLargeurBande, std::max(0, w - (v ? KLargeurBande : 0)), KLargeurBande);
  if (v) FAscV->setGeometry(w - KLargeurBande, haut, KLargeurBande, std::max(0, h - haut - (hz ? KLargeurBande : 0)));
  FListe->setGeometry(1, haut, std::max(0, w - (v ? KLargeurBande + 1 : 2)),
                      std::max(0, h - haut - (hz ? KLargeurBande : 1)));
  // Follows the list's new geometry, from which the free zone computes its own position.
  FZoneLibre->Actualiser();
  PlacerCurseurs();
  for (TCurseurTri* c : FCurseurs)
    if (c) c->PlacerCurseur();
}

void TKrSkinListe::ArrondirCoins() {
  // The bottom-right corner is rounded only when both bands meet there.
  const bool deux = FAscV->isVisibleTo(this) && FAscH->isVisibleTo(this);
  SetCoinsArrondis(deux ? TCoinsArrondis{akBasDroit} : TCoinsArrondis{});
  update();
}

// The setting is not stored here but read back from the two scroll bars. Each is tested against
// its own band, so a hidden band or window does not change the answer.
TScrollStyle TKrSkinListe::ScrollBars() const {
  const bool v = FAscV->Ascenseur()->isVisibleTo(FAscV);
  const bool h = FAscH->Ascenseur()->isVisibleTo(FAscH);
  if (v && h) return TScrollStyle::ssBoth;
  if (v) return TScrollStyle::ssVertical;
  if (h) return TScrollStyle::ssHorizontal;
  return TScrollStyle::ssNone;
}

void TKrSkinListe::SetScrollBars(TScrollStyle S) {
  FAscV->Ascenseur()->setVisible(S == TScrollStyle::ssVertical || S == TScrollStyle::ssBoth);
  FAscH->Ascenseur()->setVisible(S == TScrollStyle::ssHorizontal || S == TScrollStyle::ssBoth);
  FAscV->ReevaluerVisibilite();
  FAscH->ReevaluerVisibilite();
}

void TKrSkinListe::SetBorderStyle(TBorderStyleListe B) {
  FListe->SetBorderStyle(B);
  DisposerListe();
}

void TKrSkinListe::SetColCount(int N) {
  FListe->SetColCount(N);
  // RelierListe wires an event for the row count but none for the column count, so the horizontal
  // bar's range is refreshed here.
  FAscH->MettreAJourEtendue();
}

void TKrSkinListe::SetFixedCols(int N) {
  FListe->SetFixedCols(N);
  FAscH->MettreAJourEtendue();
}

// ------------------------------------------------------------------ buttons and levels

bool TKrSkinListe::AvecBoutonCle() const { return FAscV->AvecBouton(TKrAscenseurVListe::bCle); }
void TKrSkinListe::SetAvecBoutonCle(bool B) { FAscV->SetAvecBouton(TKrAscenseurVListe::bCle, B); }
bool TKrSkinListe::AvecBoutonCrayon() const { return FAscV->AvecBouton(TKrAscenseurVListe::bCrayon); }
void TKrSkinListe::SetAvecBoutonCrayon(bool B) { FAscV->SetAvecBouton(TKrAscenseurVListe::bCrayon, B); }
bool TKrSkinListe::AvecBoutonPoubelle() const { return FAscV->AvecBouton(TKrAscenseurVListe::bPoubelle); }
void TKrSkinListe::SetAvecBoutonPoubelle(bool B) { FAscV->SetAvecBouton(TKrAscenseurVListe::bPoubelle, B); }
bool TKrSkinListe::AvecBoutonDeploiement() const { return FAscV->AvecBouton(TKrAscenseurVListe::bDeploiement); }
void TKrSkinListe::SetAvecBoutonDeploiement(bool B) { FAscV->SetAvecBouton(TKrAscenseurVListe::bDeploiement, B); }
bool TKrSkinListe::AvecBoutonStat() const { return FAscV->AvecBouton(TKrAscenseurVListe::bStat); }
void TKrSkinListe::SetAvecBoutonStat(bool B) { FAscV->SetAvecBouton(TKrAscenseurVListe::bStat, B); }
// The state is that of the band's button: deployed and statistical modes have no copy in this
// class that could differ from what the user sees.
bool TKrSkinListe::EstDeployee() const { return FAscV->Enfonce(TKrAscenseurVListe::bDeploiement); }
void TKrSkinListe::SetEstDeployee(bool B) { FAscV->SetEnfonce(TKrAscenseurVListe::bDeploiement, B); }
bool TKrSkinListe::EstStatistique() const { return FAscV->Enfonce(TKrAscenseurVListe::bStat); }
void TKrSkinListe::SetEstStatistique(bool B) { FAscV->SetEnfonce(TKrAscenseurVListe::bStat, B); }
int TKrSkinListe::NombreNiveaux() const { return FAscV->NombreNiveaux(); }
void TKrSkinListe::SetNombreNiveaux(int N) { FAscV->SetNombreNiveaux(N); }
int TKrSkinListe::NiveauCourant() const { return FAscV->NiveauCourant(); }
void TKrSkinListe::SetNiveauCourant(int V) { FAscV->SetNiveauCourant(V); }
bool TKrSkinListe::AvecBoutonSansCumul() const { return FAscV->AvecBoutonSansCumul(); }
void TKrSkinListe::SetAvecBoutonSansCumul(bool B) { FAscV->SetAvecBoutonSansCumul(B); }

// ------------------------------------------------------------------ columns

int TKrSkinListe::AjouterColonne(const QString& ANom, int ALargeur, const QString& AHint, TQelEditCellProc AProcEdition,
                                 TQelDrawCellProc AProcDrawCell, TQelDrawCellProc AProcDrawCellCreation,
                                 TQelDrawCellProc AProcDrawCellTitre) {
  const int n = FListe->AjouterColonne(ANom, ALargeur, AHint, AProcEdition, AProcDrawCell, AProcDrawCellCreation,
                                       AProcDrawCellTitre);
  FAscH->MettreAJourEtendue();
  return n;
}

// With AMasquer, a visible control is hidden and the result shows it again when its last reference
// goes. The caller must keep that result while rebuilding the columns, since dropping it brings
// the list back at once. The result is null when nothing was hidden.
IPtr<IRestaurationVisibilite> TKrSkinListe::SupprimerColonnes(bool AMasquer) {
  IPtr<IRestaurationVisibilite> restauration;
  if (AMasquer && isVisible()) {
    restauration = Creer<TRestaurationVisibilite>(this);
    hide();
  }
  FListe->SupprimerColonnes();
  return restauration;
}

// Adds a left border of 1, the columns, the lines between them and either the vertical band or a
// right border of 1. Three columns of 100 with lines of 1 give 303, then 320 with a band of 17. A
// single border adds 4.
int TKrSkinListe::LargeurTotale() const {
  const int lw = (FListe->AOption(goFixedVertLine) || FListe->AOption(goVertLine)) ? FListe->ListLineWidth() : 0;
  int total = 1;
  for (int c = 0; c < FListe->ColCount(); ++c) total += FListe->ColWidths(c) + (c + 1 < FListe->ColCount() ? lw : 0);
  total += FAscV->isVisibleTo(this) ? FAscV->width() : 1;
  if (FListe->BorderStyle() == TBorderStyleListe::bsSingle) total += 4;
  return total;
}

// Creates the menu on first use and returns the same one afterwards. It also becomes the inner
// list's menu, without which MenuContextuel opens nothing. The control is its parent and so frees
// it.
TKrSkinPopupMenu* TKrSkinListe::GetMenuContextuel() {
  if (!FMenuPropre) {
    FMenuPropre = new TKrSkinPopupMenu(this);
    FMenuPropre->PopupComponent = this;
    FMenuContextuel = FMenuPropre;
    FListe->PopupMenu = FMenuPropre;
  }
  return FMenuPropre;
}

// ------------------------------------------------------------------ colours, counters, hints

void TKrSkinListe::RecolorerSelonSkin(const TJeuxCouleurs& AJeu, bool AAvecSkin) {
  SetColor(AJeu.CouleurMoyen1);
  FListe->SetColor(clWhite);
  FListe->SetFixedColor(AJeu.CouleurLight);
  FListe->SetCouleurPoliceTitre(AJeu.CouleurFoncee);
  FListe->SetCouleurSelection(clHighlight);
  FListe->SetCouleurHorsCellules(AJeu.CouleurLight);
  FListe->SetCouleurLignes(AJeu.CouleurMoyen1);
  FListe->SetCouleurLignesFixes(AJeu.CouleurMoyen1);
  FListe->SetCreateColor(CouleurCreationParDefaut());
  FListe->SetCouleurPoliceCreation(CouleurPoliceCreationParDefaut());
  FAscV->SetCouleur(AJeu.CouleurMoyen1);
  FAscH->SetCouleur(AJeu.CouleurMoyen1);
  Colorer(FAscH->LabelExtraction(), AJeu.CouleurFoncee, clWhite);
  Colorer(FAscH->LabelSelection(), KGrisSelection, clWhite);
  static_cast<TBandeTri*>(FBandeTri)->SetCouleur(AJeu.CouleurLight);
  // The sort menu may not exist yet, in which case there is nothing to colour.
  if (FMenuTri) {
    FMenuTri->Color = AJeu.CouleurMoyen1;
    FMenuTri->BarColor = AJeu.CouleurMoyen1;
    FMenuTri->SelectedBorderColor = AJeu.CouleurMoyen1;
    FMenuTri->SelectedColor = AJeu.CouleurFoncee;
  }
  FZoneLibre->SetCouleurFond(AJeu.CouleurLight);
  // False during construction, when only the reference colours are applied and no image is
  // reloaded.
  if (AAvecSkin) {
    FAscV->RecolorerImages();
    for (TCurseurTri* c : FCurseurs)
      if (c) c->ChargerImage();
  }
}

// Touches a counter only if it is visible and automatic, which leaves captions set by hand alone.
// Fixed rows are not counted: 21 rows with one title row show 20.
void TKrSkinListe::MettreAJourLibelles() {
  if (FLibelleExtraction->Visible() && FLibelleExtraction->Automatique)
    FLibelleExtraction->SetCaption(QString::number(FListe->RowCount() - FListe->FixedRows()));
  if (FLibelleSelection->Visible() && FLibelleSelection->Automatique)
    FLibelleSelection->SetCaption(QString::number(FListe->NombreSelectionnees()));
}

// Clears the stored text as well as the bubble on screen, as Qt would otherwise show the old text
// again by itself. The remembered cell becomes (-1, -1), which no data cell can equal since their
// keys start at 1, so the same cell can show its bubble again.
void TKrSkinListe::EffacerBulle() {
  FListe->setToolTip(QString());
  QToolTip::hideText();
  FDerniereCelluleHint = {-1, -1};
}

// Runs at each mouse move over the inner list. Title rows and places outside the cells give n <= 0
// or a column of -1 and remove the bubble.
void TKrSkinListe::AfficherBulleCellule(int X, int Y) {
  const TListCoord cell = FListe->MouseToCell(X, Y);
  const int n = cell.Y - FListe->FixedRows() + 1;
  if (!FListe->ShowHint || cell.X == -1 || n <= 0) {
    EffacerBulle();
    return;
  }
  const TListCoord cle{cell.X + 1, n};
  // Staying in the same cell neither calls the handlers again nor makes the bubble flicker.
  if (cle == FDerniereCelluleHint) return;
  QString nom = FListe->NomColonneAffichee(cell.X + 1);
  int largeurSup = 0;
  QString texte;
  if (SurAccederHint) texte = SurAccederHint(this, cell.X + 1, n, nom, largeurSup);
  // A handler that answers true shows the bubble even if the text fits. Otherwise it appears only
  // for text too wide for its cell: in a column of 100, a text of 90 fits within 96 and shows
  // nothing, but with 10 more in largeurSup it needs 100 and the bubble appears.
  if (!(SurAutoriserHint && SurAutoriserHint(this, n, nom))) {
    const int largeurTexte = QFontMetrics(FListe->font()).horizontalAdvance(texte);
    if (FListe->ColWidths(cell.X) - 4 >= largeurTexte + largeurSup) {
      EffacerBulle();
      return;
    }
  }
  FListe->setToolTip(texte);
  QToolTip::showText(FListe->mapToGlobal(QPoint(X, Y) + FListe->RectangleClient().topLeft()), texte, FListe);
  // Remembered only once the bubble is shown; a cell whose text fits is examined again at the next
  // move.
  FDerniereCelluleHint = cle;
}

// ------------------------------------------------------------------ relays

void TKrSkinListe::RelierListe() {
  TQelStringList* l = FListe;
  // Captures which member to read, not its present content, so a handler assigned to this control
  // after construction is still found. The inner list's own pointer is dropped and handlers
  // receive this control instead.
  auto notifier = [this](TNotifyListe TKrSkinListe::*AEvent) {
    return [this, AEvent](TQelCustomAbstractList*) {
      if (this->*AEvent) (this->*AEvent)(this);
    };
  };
  // ADefaut is the answer when no handler is set: false for the two navigation requests, true for
  // the permissions, so that a list without handlers allows these actions.
  auto requete = [this](std::function<bool(TKrSkinListe*, const TListCoord&)> TKrSkinListe::*AEvent, bool ADefaut) {
    return [this, AEvent, ADefaut](TQelCustomAbstractList*, const TListCoord& c) {
      return this->*AEvent ? (this->*AEvent)(this, c) : ADefaut;
    };
  };
  l->OnClick = notifier(&TKrSkinListe::OnClick);
  l->OnDblClick = notifier(&TKrSkinListe::OnDblClick);
  l->OnMouseLeave = notifier(&TKrSkinListe::OnMouseLeave);
  l->SurSelection = notifier(&TKrSkinListe::SurSelection);
  l->SurSuppression = notifier(&TKrSkinListe::SurSuppression);
  l->SurModification = notifier(&TKrSkinListe::SurModification);
  l->SurSauverPointeurs = notifier(&TKrSkinListe::SurSauverPointeurs);
  l->SurRestaurerPointeurs = notifier(&TKrSkinListe::SurRestaurerPointeurs);
  l->SurTerminerEdition = notifier(&TKrSkinListe::SurTerminerEdition);
  l->SurAccederAuPremier = requete(&TKrSkinListe::SurAccederAuPremier, false);
  l->SurAvancer = requete(&TKrSkinListe::SurAvancer, false);
  l->SurRequeteSelection = requete(&TKrSkinListe::SurRequeteSelection, true);
  l->SurRequeteSuppression = requete(&TKrSkinListe::SurRequeteSuppression, true);
  l->SurRequeteDeplacement = requete(&TKrSkinListe::SurRequeteDeplacement, true);
  l->SurRequeteModification = requete(&TKrSkinListe::SurRequeteModification, true);
  l->SurRequeteCreation = requete(&TKrSkinListe::SurRequeteCreation, true);
  l->SurCreation = [this](TQelCustomAbstractList*) { return SurCreation ? SurCreation(this) : false; };
  l->SurTerminerCreation = [this](TQelCustomAbstractList*) {
    return SurTerminerCreation ? SurTerminerCreation(this) : true;
  };
  l->SurParseur = [this](TQelCustomAbstractList*, const QString& c) { return SurParseur ? SurParseur(this, c) : -1; };
  l->SurAccederInfoFantome = [this](TQelCustomAbstractList*, int c, int r) {
    return SurAccederInfoFantome ? SurAccederInfoFantome(this, c, r) : QString();
  };
  l->OnQelHint = [this](TQelCustomAbstractList*, int c, int r) { return OnQelHint ? OnQelHint(this, c, r) : QString(); };
  l->SurDeplacement = [this](TQelCustomAbstractList*, Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
    if (SurDeplacement) SurDeplacement(this, b, s, x, y);
  };
  l->OnMouseDown = [this](TQelCustomAbstractList*, Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
    if (OnMouseDown) OnMouseDown(this, b, s, x, y);
  };
  l->OnMouseUp = [this](TQelCustomAbstractList*, Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
    if (OnMouseUp) OnMouseUp(this, b, s, x, y);
  };
  l->OnKeyDown = [this](TQelCustomAbstractList*, int& k, Qt::KeyboardModifiers s) {
    if (OnKeyDown) OnKeyDown(this, k, s);
  };
  // The relay is set whether or not the outer control has a handler, so the default behaviour has
  // to be called from here or editing would not continue.
  l->SurContinuerEdition = [this](TQelCustomAbstractList* ASender, const TListCoord& c, int t, TListCoord& o) {
    if (SurContinuerEdition)
      SurContinuerEdition(this, c, t, o);
    else
      ASender->ContinuerEditionParDefaut(c, t, o);
  };
  l->OnMouseMove = [this](TQelCustomAbstractList*, Qt::KeyboardModifiers s, int x, int y) {
    // The bubble is settled before the outer handler runs.
    AfficherBulleCellule(x, y);
    if (OnMouseMove) OnMouseMove(this, s, x, y);
  };
  l->OnMouseEnter = [this](TQelCustomAbstractList*) {
    if (OnMouseEnter) OnMouseEnter(this);
    EffacerBulle();
  };
  l->OnColumnMoved = [this](TQelCustomAbstractList*, int de, int a) {
    DisposerListe();
    if (OnColumnMoved) OnColumnMoved(this, de, a);
  };
  l->OnRowMoved = [this](TQelCustomAbstractList*, int de, int a) {
    if (OnRowMoved) OnRowMoved(this, de, a);
  };
  // The layout comes first, then the bar's range, and the outer handler sees both up to date.
  l->OnColWidthsChanged = [this](TQelCustomAbstractList*) {
    DisposerListe();
    FAscH->MettreAJourEtendue();
    if (OnColWidthsChanged) OnColWidthsChanged(this);
  };
  l->SurTailleColonneChangee = [this](TQelCustomAbstractList*, int n) {
    DisposerListe();
    FAscH->MettreAJourEtendue();
    if (SurTailleColonneChangee) SurTailleColonneChangee(this, n);
  };
  l->OnRowHeightsChanged = [this](TQelCustomAbstractList*) {
    DisposerListe();
    FAscV->MettreAJourEtendue();
    if (OnRowHeightsChanged) OnRowHeightsChanged(this);
  };
  l->OnRowCountChanged = [this](TQelCustomAbstractList*) {
    FAscV->MettreAJourEtendue();
    if (OnRowCountChanged) OnRowCountChanged(this);
    // Placed after the handler, so that the free zone takes into account what the handler changed
    // in the list.
    FZoneLibre->Actualiser();
  };
  l->OnTopLeftChanged = [this](TQelCustomAbstractList*) {
    FListe->update();
    // Scrolling also concerns the layout, since the free zone shows only while the list is at its
    // top.
    DisposerListe();
    FAscH->SynchroniserPosition();
    FAscV->SynchroniserPosition();
    if (OnTopLeftChanged) OnTopLeftChanged(this);
  };
  l->SurAfficherInfos = [this](TQelCustomAbstractList*) {
    // The automatic counters are written first, which lets the handler replace their captions.
    MettreAJourLibelles();
    if (SurAfficherInfos) SurAfficherInfos(this);
  };
  l->OnDrawCell = [this](TQelCustomAbstractList*, int c, int r, QRect& rect, TListQelDrawState e) {
    if (OnDrawCell) OnDrawCell(this, c, r, rect, e);
  };
  l->OnSelectCell = [this](TQelCustomAbstractList*, int c, int r, bool& ok) {
    if (OnSelectCell) OnSelectCell(this, c, r, ok);
  };
  l->OnPreTopLeftChanged = [this](TQelCustomAbstractList*, const TListCoord& ancien, const TListCoord& nouveau) {
    if (OnPreTopLeftChanged) OnPreTopLeftChanged(this, ancien, nouveau);
  };
  l->SurAutoriserTailleColonne = [this](TQelCustomAbstractList*, int c, int largeur) {
    return SurAutoriserTailleColonne ? SurAutoriserTailleColonne(this, c, largeur) : true;
  };
  l->SurAutoriserDeplacementColonne = [this](TQelCustomAbstractList*, int c, int cible) {
    return SurAutoriserDeplacementColonne ? SurAutoriserDeplacementColonne(this, c, cible) : true;
  };
  l->OnEndDrag = [this](TQelCustomAbstractList* ASender, QObject* ACible, int x, int y) {
    if (!OnEndDrag) return;
    // The point arrives in the inner list's client coordinates; handlers expect those of this
    // control, as in OnDragDrop. A target inside the control is likewise reported as the control.
    const QPoint p = ASender->mapTo(this, QPoint(x, y) + ASender->RectangleClient().topLeft());
    OnEndDrag(this, SourceGlisser(ACible), p.x(), p.y());
  };
  l->SurDecalageColonne = [this](TQelCustomAbstractList*, int) {
    // While the user drags the thumb, the thumb leads the list; moving it back from the list's
    // position would disturb the drag.
    if (!FAscH->PouceGlisse()) FAscH->SynchroniserPosition();
  };
}

// ------------------------------------------------------------------ drawing procedures' helpers

TKrSkinListe* ListeSkinDeListe(const QWidget* AListe) {
  // Drawing code may pass any widget: one that is not a list, is not in skin mode or has another
  // kind of parent gives null, and so does a null pointer.
  const auto* l = dynamic_cast<const TQelCustomAbstractList*>(AListe);
  if (!l || !l->ModeSkin()) return nullptr;
  return dynamic_cast<TKrSkinListe*>(l->parentWidget());
}

// Distinguishes two fallbacks: white for a list outside a skinned control, grey for a skinned
// control that has no skin data.
TColor CouleurLegereListe(const QWidget* AListe) {
  TKrSkinListe* s = ListeSkinDeListe(AListe);
  if (!s) return clWhite;
  TKrbsSkinData* skin = s->GetKrSkinData();
  return skin ? skin->SkinJeuxCouleurs().CouleurLegere : KGrisSelection;
}

const TJeuxCouleurs& JeuxCouleursListe(const QWidget* AListe) {
  TKrSkinListe* s = ListeSkinDeListe(AListe);
  TKrbsSkinData* skin = s ? s->GetKrSkinData() : nullptr;
  // Falls back on the neutral set, while JeuCourant uses the reference set when there is no skin.
  return skin ? skin->SkinJeuxCouleurs() : JeuxCouleursNeutre();
}
