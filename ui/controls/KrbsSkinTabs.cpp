/*
 * Runs a tabbed page control whose sheets add themselves to FPages, the list that fixes tab order
 * and that FActive indexes. Changes of caption, image, visibility, size or strip side go through
 * Disposer, which settles the scroller and then gives the pages the room beside the strip. Tab
 * rectangles are not stored: Disposition works them out on each call for the hit tests. Clicks and
 * keys pass through ChoisirPage, where OnChanging can refuse, and then SetActivePageIndex, which
 * also serves as the direct way in.
 */
#include "ui/controls/KrbsSkinTabs.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>

#include "ui/controls/PeintureSkin.h"
#include "ui/graphics/JeuxCouleurs.h"
#include "ui/graphics/Polices.h"


// ---------------------------------------------------------------------------------------------
TKrbsSkinTabSheet::TKrbsSkinTabSheet(TKrbsSkinPageControl* AControl) : QWidget(AControl), FControle(AControl) {
  setAutoFillBackground(false);
  // On a resize Qt then repaints only the newly uncovered part, which suits a background tiled
  // from the top left corner.
  setAttribute(Qt::WA_StaticContents);
  hide();
  SetBorderWidth(5);
  if (AControl != nullptr) {
    // The page must be in the list before Disposer and SetActivePageIndex, which work on FPages.
    // The first page added finds FActive at -1 and becomes the active one; later pages stay
    // hidden.
    AControl->FPages.append(this);
    AControl->Disposer();
    if (AControl->FActive < 0) AControl->SetActivePageIndex(AControl->PageCount() - 1);
  }
}

TKrbsSkinTabSheet::~TKrbsSkinTabSheet() {
  // The link is null when the control is being destroyed first; otherwise the page takes itself
  // out of the list.
  if (FControle) FControle->RetirerPage(this);
}

void TKrbsSkinTabSheet::SetCaption(const QString& ACaption) {
  FCaption = ACaption;
  if (FControle) FControle->Disposer();
}

void TKrbsSkinTabSheet::SetImageIndex(int AIndex) {
  FImageIndex = AIndex;
  if (FControle) FControle->Disposer();
}

void TKrbsSkinTabSheet::SetTabVisible(bool v) {
  FTabVisible = v;
  if (FControle) FControle->Disposer();
}

// The border never goes below the control's own border plus 0.3 of its corner radius, which keeps
// the content clear of the rounded corners. With a border of 2 and a radius of 20 the minimum is 2
// + 6 = 8, so a request for 5 gives 8.
void TKrbsSkinTabSheet::SetBorderWidth(int ABorderWidth) {
  int minimum = 0;
  if (FControle)
    minimum = static_cast<int>(FControle->GetLargeurBordure()) +
              static_cast<int>(std::nearbyint(FControle->GetRayonCourbure() * 0.3));
  FBorderWidth = std::max(ABorderWidth, minimum);
  setContentsMargins(FBorderWidth, FBorderWidth, FBorderWidth, FBorderWidth);
}

void TKrbsSkinTabSheet::changeEvent(QEvent* AEvent) {
  QWidget::changeEvent(AEvent);
  // Repainting the page does not repaint the control that carries its tab, so the control is told
  // as well.
  if (AEvent->type() == QEvent::EnabledChange && FControle) FControle->update();
}

void TKrbsSkinTabSheet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PeindreFond(p);
}

void TKrbsSkinTabSheet::PeindreFond(QPainter& APainter) {
  if (width() <= 0 || height() <= 0 || !FControle) return;
  TKrbsSkinData* skin = FControle->GetKrSkinData();
  // An object is looked up only when there is skin data that is not empty, so skin can be used
  // without a test wherever objet is not null.
  const TObjetSkin* objet = skin != nullptr && !skin->SkinVide() ? FControle->ObjetOnglet() : nullptr;
  const TBitmap* image = objet != nullptr && objet->Valeurs.contains(QStringLiteral("imageFond"))
                             ? skin->ImageSkin(objet->Valeurs.value(QStringLiteral("imageFond")))
                             : nullptr;
  if (image == nullptr || image->Empty()) {
    APainter.fillRect(rect(), VersQColor(skin != nullptr ? FControle->CouleurFond() : clBtnFace));
    return;
  }
  // The bounds are inclusive to cover the partial last tile: a width of 250 with a picture 100
  // wide gives columns 0, 1 and 2. On an exact multiple the extra column falls outside and is
  // clipped.
  for (int x = 0; x <= width() / image->Width(); ++x)
    for (int y = 0; y <= height() / image->Height(); ++y)
      APainter.drawImage(x * image->Width(), y * image->Height(), image->Image());
}

// ---------------------------------------------------------------------------------------------
TKrbsSkinPageControl::TKrbsSkinPageControl(QWidget* AParent)
    : QWidget(AParent),
      TControleSkinPack(TClassePack::PageControl),
      TSkinnableDeleguePack(this),
      TArrondissableDelegue(this),
      FCouleurOngletSurvol(JeuxCouleursNeutre().CouleurMoyen1),
      FCouleurOngletActif(JeuxCouleursNeutre().CouleurFoncee),
      FCouleurTexteInactifSelection(JeuxCouleursNeutre().CouleurMoyen1),
      FCouleurTexteInactifAutres(JeuxCouleursNeutre().CouleurFoncee) {
  TKrCustomArrondi& arrondi = Arrondi();
  arrondi.SetParentRayonCourbure(false);
  arrondi.SetParentCoinsArrondis(false);
  arrondi.SetRayonCourbure(FKrRayonCourbure);
  arrondi.SetCoinsArrondis(KCoinsArrondisParDefaut);
  arrondi.SetBordure(true);
  arrondi.SetLargeurBordure(2);
  arrondi.SetMAJRegion(true);
  SetOnInitialiseSkinData([this](TKrbsSkinData* s) { AppliquerSkin(s); });
  // Without tracking, Qt sends mouse moves only while a button is held, and the hovered tab would
  // not follow the pointer.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  resize(289, 193);
}

TKrbsSkinPageControl::~TKrbsSkinPageControl() {
  // The pages are Qt children, deleted later by the QWidget destructor. By then FPages is gone, so
  // their links are cut here to keep them from calling RetirerPage.
  for (TKrbsSkinTabSheet* page : FPages) page->FControle = nullptr;
}

int32_t TKrbsSkinPageControl::QueryInterface(const TGUID& iid, void** obj) {
  // The skin link answers first; what it does not know goes to the rounding link, whose answer is
  // final.
  if (TSkinnableDeleguePack::QueryInterface(iid, obj) == S_OK_) return S_OK_;
  return TArrondissableDelegue::QueryInterface(iid, obj);
}

TKrbsSkinTabSheet* TKrbsSkinPageControl::AjouterPage(const QString& ACaption) {
  // The constructor already puts the page in FPages, so it must not be added again here. Qt
  // parentage makes the control its owner. A first page is also activated there, so OnChange runs
  // before the caption is set.
  auto* page = new TKrbsSkinTabSheet(this);
  page->SetCaption(ACaption);
  return page;
}

// Reached from the page's destructor: APage serves only as an address to find and must not be
// called. An unknown page is ignored.
void TKrbsSkinPageControl::RetirerPage(TKrbsSkinTabSheet* APage) {
  const int i = static_cast<int>(FPages.indexOf(APage));
  if (i < 0) return;
  FPages.removeAt(i);
  // Once the last page is gone this gives -1, which lets the next page added activate itself.
  if (FActive >= PageCount()) FActive = PageCount() - 1;
  FOngletSurvol = -1;
  Disposer();
}

TKrbsSkinTabSheet* TKrbsSkinPageControl::Page(int AIndex) const {
  return AIndex >= 0 && AIndex < PageCount() ? FPages.at(AIndex) : nullptr;
}

// Counts shown tabs only, since n goes down just for those: with A, a hidden B and C,
// PageVisible(1) is C. A negative or too large n gives null.
TKrbsSkinTabSheet* TKrbsSkinPageControl::PageVisible(int n) const {
  for (TKrbsSkinTabSheet* page : FPages)
    if (page->TabVisible() && n-- == 0) return page;
  return nullptr;
}

// Takes -1, which hides all the pages. It neither asks OnChanging nor skips an unchanged index, so
// OnChange runs on each valid call.
void TKrbsSkinPageControl::SetActivePageIndex(int AIndex) {
  if (AIndex < -1 || AIndex >= PageCount()) return;
  FActive = AIndex;
  for (int i = 0; i < PageCount(); ++i) FPages.at(i)->setVisible(i == AIndex);
  // In several rows, a new selection can move the tabs under a still pointer, so the hovered index
  // is forgotten until the next mouse move.
  FOngletSurvol = -1;
  update();
  if (OnChange) OnChange(this);
}

void TKrbsSkinPageControl::SetKrMode(bool v) {
  FKrMode = v;
  update();
}

void TKrbsSkinPageControl::SetKrRayonCourbure(int v) {
  FKrRayonCourbure = std::max(0, v);
  update();
}

// Zero or less means the default height, as HauteurOnglet reads it.
void TKrbsSkinPageControl::SetTabHeight(int v) {
  FTabHeight = v;
  Disposer();
}

// Zero or less means that each tab is measured from its caption and image.
void TKrbsSkinPageControl::SetTabWidth(int v) {
  FTabWidth = v;
  Disposer();
}

void TKrbsSkinPageControl::AppliquerSkin(TKrbsSkinData* ASkinData) {
  const TJeuxCouleurs& jeu = ASkinData->SkinJeuxCouleurs();
  FCouleurFond = jeu.CouleurLight;
  FCouleurOngletActif = jeu.CouleurFoncee;
  FCouleurTexteInactifAutres = jeu.CouleurFoncee;
  FCouleurOngletSurvol = jeu.CouleurMoyen1;
  FCouleurTexteInactifSelection = jeu.CouleurMoyen1;
  GetCouleurBordure().SetCouleurActive(jeu.CouleurFoncee);
  GetCouleurBordure().SetCouleurInactive(jeu.CouleurFoncee);
  // An existing scroller holds a palette made from the earlier background colour and has to be
  // given the new one.
  if (FDefileur) {
    QPalette pal = FDefileur->palette();
    pal.setColor(QPalette::Window, VersQColor(FCouleurFond));
    FDefileur->setPalette(pal);
  }
  // The tab font can come from the skin, so the widths, and with them the rows or the scroller,
  // may have changed.
  Disposer();
}

const TObjetSkin* TKrbsSkinPageControl::ObjetOnglet() const {
  TKrbsSkinData* skin = const_cast<TKrbsSkinPageControl*>(this)->GetKrSkinData();
  return skin != nullptr ? skin->ObjetSkin(QStringLiteral("tab")) : nullptr;
}

// ---------------------------------------------------------------------------------------------
int TKrbsSkinPageControl::HauteurOnglet() const { return FTabHeight > 0 ? FTabHeight : KHauteurElementDefaut; }

QFont TKrbsSkinPageControl::PoliceOnglet(bool AGras) const {
  QFont police = font();
  // With the skin font in use there are three cases: the object's own font, Arial at 12 pixels
  // when there is no "tab" object, and the control's font when the object names none. Bold is
  // always the caller's choice.
  if (const_cast<TKrbsSkinPageControl*>(this)->GetUseSkinFont()) {
    const TObjetSkin* objet = ObjetOnglet();
    if (objet != nullptr && objet->Police) {
      police.setFamily(objet->Police->Nom);
      police.setPointSize(objet->Police->Hauteur);
      police.setItalic(objet->Police->Italique);
    } else if (objet == nullptr) {
      police = PoliceArialPixels(12);
    }
  }
  police.setBold(AGras);
  return police;
}

int TKrbsSkinPageControl::LargeurImageOnglet(int AIndex) const {
  // FImages can be read here because ImageOnglet gives -1 when there is no list.
  return ImageOnglet(AIndex) >= 0 ? FImages->Width() + KEcartImage : 0;
}

int TKrbsSkinPageControl::LargeurOnglet(int AIndex) const {
  if (FTabWidth > 0) return FTabWidth;
  // Measured bold, as the selected tab shows it.
  return QFontMetrics(PoliceOnglet(true)).horizontalAdvance(FPages.at(AIndex)->Caption()) + LargeurImageOnglet(AIndex) +
         2 * KMargeTexte;
}

int TKrbsSkinPageControl::ImageOnglet(int AIndex) const {
  if (FImages == nullptr || AIndex < 0 || AIndex >= PageCount() || FImages->Count() <= AIndex) return -1;
  const int image = FPages.at(AIndex)->ImageIndex();
  return image >= 0 && image < FImages->Count() ? image : -1;
}

void TKrbsSkinPageControl::SetImages(const TListeImages* AImages) {
  // Only the pointer is kept, so the list must outlive its use here or be replaced with null
  // first.
  FImages = AImages;
  Disposer();
}

void TKrbsSkinPageControl::SetTabPosition(TTabPosition APosition) {
  if (APosition == FTabPosition) return;
  FTabPosition = APosition;
  // The scroller turns with the strip.
  delete FDefileur.data();
  // Deleting the scroller has cleared its guarded pointer, so Disposer makes a new one if the tabs
  // still overflow.
  Disposer();
}

void TKrbsSkinPageControl::SetMultiLine(bool AMultiLine) {
  if (AMultiLine == FMultiLine) return;
  FMultiLine = AMultiLine;
  Disposer();
}

// The length left for tabs: the whole strip, less the scroller when there is one.
int TKrbsSkinPageControl::FinZoneOnglets() const {
  return LongueurBande() - (FDefileur != nullptr ? LargeurDefileur() : 0);
}

// Works in two steps: places along the strip first, whatever its side, then rectangles for that
// side. Both lists are indexed by page; a tab that is hidden or scrolled away keeps a null
// rectangle and row -1.
TKrbsSkinPageControl::TDisposition TKrbsSkinPageControl::Disposition() const {
  TDisposition d;
  d.Onglets.fill(QRect(), PageCount());
  d.RangeesOnglets.fill(-1, PageCount());
  // Along the strip: each shown tab's row, start and length.
  struct TPlace {
    int Page, Rangee, Debut, Longueur;
  };
  QList<TPlace> places;
  const int longueur = LongueurBande();
  if (FMultiLine) {
    int rangee = 0, pos = 0;
    for (int i = 0; i < PageCount(); ++i) {
      if (!FPages.at(i)->TabVisible()) continue;
      const int l = LargeurOnglet(i);
      // A tab that would overrun starts a new row: in a strip of 200, widths 90, 80 and 60 put the
      // third at the start of row 1, as 170 + 60 exceeds 200. Testing pos > 0 keeps a tab wider
      // than the strip from leaving an empty row before it; it is cut to the strip instead.
      if (pos > 0 && pos + l > longueur) {
        ++rangee;
        pos = 0;
      }
      places.append({i, rangee, pos, std::min(l, longueur)});
      pos += l;
    }
    d.Rangees = rangee + 1;
  } else {
    const int fin = FinZoneOnglets();
    int pos = 0;
    for (int i = FPremierVisible; i < PageCount(); ++i) {
      if (!FPages.at(i)->TabVisible()) continue;
      const int l = LargeurOnglet(i);
      // The last tab is cut where the room ends: with fin at 200, a tab of 60 starting at 170 gets
      // 30. Those beyond get no place.
      if (pos < fin) places.append({i, 0, pos, std::min(l, fin - pos)});
      pos += l;
    }
  }
  // The selected tab's row comes next to the pages, the others follow in turn.
  int rangeeChoisie = 0;
  for (const TPlace& p : places)
    if (p.Page == FActive) rangeeChoisie = p.Rangee;
  const int t = HauteurOnglet();
  const int epaisseur = d.Rangees * t;
  for (const TPlace& p : places) {
    // With 3 rows and row 1 selected, rows 1, 2 and 0 get ranks 0, 1 and 2. Adding the number of
    // rows keeps the remainder from going negative.
    const int rang = (p.Rangee - rangeeChoisie + d.Rangees) % d.Rangees;  // 0: next to the pages
    QRect r;
    switch (FTabPosition) {
      // Rank 0 touches the pages, so a top strip counts upwards from its lower edge: with two rows
      // of 20, rank 0 is at y = 20 and rank 1 at y = 0. The left strip does the same in x, while
      // bottom and right count away from their near edge.
      case TTabPosition::tpTop: r = QRect(p.Debut, epaisseur - (rang + 1) * t, p.Longueur, t); break;
      case TTabPosition::tpBottom: r = QRect(p.Debut, height() - epaisseur + rang * t, p.Longueur, t); break;
      case TTabPosition::tpLeft: r = QRect(epaisseur - (rang + 1) * t, p.Debut, t, p.Longueur); break;
      case TTabPosition::tpRight: r = QRect(width() - epaisseur + rang * t, p.Debut, t, p.Longueur); break;
    }
    d.Onglets[p.Page] = r;
    d.RangeesOnglets[p.Page] = p.Rangee;
  }
  return d;
}

QRect TKrbsSkinPageControl::Bande() const {
  const int e = NombreRangees() * HauteurOnglet();
  switch (FTabPosition) {
    case TTabPosition::tpTop: return {0, 0, width(), e};
    case TTabPosition::tpBottom: return {0, height() - e, width(), e};
    case TTabPosition::tpLeft: return {0, 0, e, height()};
    case TTabPosition::tpRight: return {width() - e, 0, e, height()};
  }
  return {};
}

// The sizes stop at 0 when the control is smaller than its strip.
QRect TKrbsSkinPageControl::ZonePages() const {
  const QRect b = Bande();
  switch (FTabPosition) {
    case TTabPosition::tpTop: return {0, b.height(), width(), std::max(0, height() - b.height())};
    case TTabPosition::tpBottom: return {0, 0, width(), std::max(0, height() - b.height())};
    case TTabPosition::tpLeft: return {b.width(), 0, std::max(0, width() - b.width()), height()};
    case TTabPosition::tpRight: return {0, 0, std::max(0, width() - b.width()), height()};
  }
  return {};
}

QRect TKrbsSkinPageControl::RectangleOnglet(int AIndex) const {
  if (AIndex < 0 || AIndex >= PageCount()) return {};
  return Disposition().Onglets.at(AIndex);
}

int TKrbsSkinPageControl::RangeeOnglet(int AIndex) const {
  if (AIndex < 0 || AIndex >= PageCount()) return -1;
  return Disposition().RangeesOnglets.at(AIndex);
}

// How many shown tabs must go from the start for the rest to fit, which is also the scroller's
// maximum. With a strip of 200, a scroller of 40 and widths 80, 70, 60 and 50, the total 260 must
// come down to 160: dropping 80 and 70 leaves 110, so the answer is 2. At least one tab stays,
// however wide.
int TKrbsSkinPageControl::NombreOngletsCaches() const {
  if (FMultiLine) return 0;
  int total = 0;
  QList<int> largeurs;
  for (int i = 0; i < PageCount(); ++i)
    if (FPages.at(i)->TabVisible()) {
      largeurs << LargeurOnglet(i);
      total += largeurs.last();
    }
  if (total <= LongueurBande()) return 0;
  // Dropping tabs from the start until the rest fits beside the scroller.
  const int place = LongueurBande() - LargeurDefileur();
  int caches = 0;
  while (total > place && caches < largeurs.size() - 1) total -= largeurs.at(caches++);
  return caches;
}

void TKrbsSkinPageControl::DefilerOnglets(int APremier) {
  // The inner maximum keeps the bounds in order when there are no pages.
  FPremierVisible = std::clamp(APremier, 0, std::max(0, PageCount() - 1));
  update();
}

void TKrbsSkinPageControl::VerifierDefilement() {
  const int caches = NombreOngletsCaches();
  if (caches == 0) {
    delete FDefileur.data();
    // Everything fits again, so the strip goes back to its first tab; otherwise the skipped ones
    // would stay out of reach without a scroller.
    FPremierVisible = 0;
    return;
  }
  if (FDefileur == nullptr) {
    FDefileur = new TKrDefileurOnglets(this);
    QPalette pal = FDefileur->palette();
    pal.setColor(QPalette::Window, VersQColor(FCouleurFond));
    FDefileur->setPalette(pal);
    FDefileur->SetPosition(FPremierVisible);
    // Connected after SetPosition, so the starting position is not sent back to DefilerOnglets.
    FDefileur->OnChange = [this](int p) { DefilerOnglets(p); };
    // A child made after its parent is on screen stays hidden until shown.
    FDefileur->show();
  }
  const TObjetSkin* objet = ObjetOnglet();
  FDefileur->SetSkin(GetKrSkinData(), objet != nullptr ? objet->Textes.value(QStringLiteral("updown")) : QString());
  FDefileur->SetMaximum(caches);
  // After a widening or the loss of a tab fewer need hiding, and the first tab shown is brought
  // back to the new limit.
  if (FPremierVisible > caches) DefilerOnglets(caches);
  // At the strip's far end: the right end of a top or bottom strip, the foot of a side one.
  const int epaisseur = std::min(HauteurOnglet(), static_cast<int>(KHauteurElementDefaut));
  const int l = LargeurDefileur();
  FDefileur->SetVertical(OngletsVerticaux());
  switch (FTabPosition) {
    case TTabPosition::tpTop: FDefileur->setGeometry(width() - l, 0, l, epaisseur); break;
    case TTabPosition::tpBottom: FDefileur->setGeometry(width() - l, height() - epaisseur, l, epaisseur); break;
    case TTabPosition::tpLeft: FDefileur->setGeometry(0, height() - l, epaisseur, l); break;
    case TTabPosition::tpRight: FDefileur->setGeometry(width() - epaisseur, height() - l, epaisseur, l); break;
  }
  // The pages are siblings of the scroller and could otherwise cover it.
  FDefileur->raise();
}

void TKrbsSkinPageControl::Disposer() {
  // The scroller first: the rows (and so the page area) do not depend on it, the room does.
  VerifierDefilement();
  const QRect zone = ZonePages();
  const int bordure = static_cast<int>(GetLargeurBordure());
  // Hidden pages are placed too, so that changing page only has to switch visibility.
  for (TKrbsSkinTabSheet* page : FPages) page->setGeometry(zone.adjusted(bordure, bordure, -bordure, -bordure));
  SetMAJRegion(true);
  update();
}

// ---------------------------------------------------------------------------------------------
void TKrbsSkinPageControl::resizeEvent(QResizeEvent* AEvent) {
  QWidget::resizeEvent(AEvent);
  // The new size can change the number of rows, the need for a scroller and the room for the
  // pages.
  Disposer();
}

void TKrbsSkinPageControl::mousePressEvent(QMouseEvent* AEvent) {
  if (AEvent->button() != Qt::LeftButton) return;
  const QPoint p = AEvent->position().toPoint();
  // A null rectangle contains no point, so hidden and scrolled-off tabs cannot be hit. A disabled
  // page's tab is passed over.
  for (int i = 0; i < PageCount(); ++i)
    if (RectangleOnglet(i).contains(p) && FPages.at(i)->isEnabled()) {
      ChoisirPage(i);
      return;
    }
}

// Tells whether the page changed. The -1 that PageVoisine returns for no neighbour is turned away
// here, so callers can pass it straight on.
bool TKrbsSkinPageControl::ChoisirPage(int AIndex) {
  if (AIndex < 0 || AIndex >= PageCount() || AIndex == FActive) return false;
  bool autoriser = true;
  // The handler receives autoriser by reference and sets it to false to keep the current page.
  if (OnChanging) OnChanging(this, autoriser);
  if (!autoriser) return false;
  SetActivePageIndex(AIndex);
  RendreOngletVisible(AIndex);
  return true;
}

int TKrbsSkinPageControl::PageVoisine(int ASens, bool ABoucler) const {
  const int n = PageCount();
  if (n == 0) return -1;
  // With no active page the search starts just outside the list, so the first step lands on the
  // first or the last page.
  int i = FActive < 0 ? (ASens > 0 ? -1 : n) : FActive;
  for (int pas = 0; pas < n; ++pas) {
    i += ASens;
    if (i < 0 || i >= n) {
      if (!ABoucler) return -1;
      // Wraps both ways: with 4 pages, 4 becomes 0 and -1 becomes 3.
      i = (i + n) % n;
    }
    // Back at the start, no other page can be chosen; with no active page, the limit of n steps
    // ends the search instead.
    if (i == FActive) return -1;
    const TKrbsSkinTabSheet* page = FPages.at(i);
    if (page->TabVisible() && page->isEnabled()) return i;
  }
  return -1;
}

void TKrbsSkinPageControl::RendreOngletVisible(int AIndex) {
  if (FDefileur == nullptr || AIndex < 0 || AIndex >= PageCount()) return;
  int premier = FPremierVisible;
  if (AIndex < premier) premier = AIndex;
  // Forward until the tab ends before the scroller, or it is the first one shown.
  const auto fin = [&](int APremier) {
    int x = 0;
    for (int i = APremier; i <= AIndex; ++i)
      if (FPages.at(i)->TabVisible()) x += LargeurOnglet(i);
    return x;
  };
  while (premier < AIndex && premier < FDefileur->Maximum() && fin(premier) > FinZoneOnglets()) ++premier;
  // Goes through the scroller rather than FPremierVisible, so that its position and the strip stay
  // together; its OnChange leads to DefilerOnglets.
  if (premier != FPremierVisible) FDefileur->SetPosition(premier);
}

void TKrbsSkinPageControl::keyPressEvent(QKeyEvent* AEvent) {
  const bool ctrl = AEvent->modifiers() & Qt::ControlModifier;
  const bool maj = AEvent->modifiers() & Qt::ShiftModifier;
  int sens = 0;
  bool boucler = true;
  switch (AEvent->key()) {
    case Qt::Key_Tab: sens = ctrl ? (maj ? -1 : 1) : 0; break;
    // Qt commonly reports Shift+Tab as Key_Backtab, so the backward move is accepted in both
    // forms.
    case Qt::Key_Backtab: sens = ctrl ? -1 : 0; break;
    case Qt::Key_PageDown: sens = ctrl ? 1 : 0; break;
    case Qt::Key_PageUp: sens = ctrl ? -1 : 0; break;
    case Qt::Key_Right:
    case Qt::Key_Left:
    case Qt::Key_Down:
    case Qt::Key_Up: {
      // Along the strip: Left and Right across tabs on top or at the bottom, Up and Down along
      // tabs on a side.
      const bool suivant = AEvent->key() == Qt::Key_Right || AEvent->key() == Qt::Key_Down;
      // True when the key's direction matches the strip's: Up or Down with tabs on a side, Left or
      // Right with tabs on top or at the bottom.
      const bool leLongDeLaBande = (AEvent->key() == Qt::Key_Up || AEvent->key() == Qt::Key_Down) == OngletsVerticaux();
      // Keys that a page leaves unhandled reach its parent, this control. Plain arrows therefore
      // count only when the control itself has the focus, while the Ctrl shortcuts also work from
      // inside a page.
      if (!ctrl && hasFocus() && leLongDeLaBande) {
        sens = suivant ? 1 : -1;
        // Arrows stop at either end; the Ctrl shortcuts go round.
        boucler = false;
      }
      break;
    }
    default: break;
  }
  // Keys with no use here go to QWidget, which lets them travel on to the parent.
  if (sens == 0) {
    QWidget::keyPressEvent(AEvent);
    return;
  }
  ChoisirPage(PageVoisine(sens, boucler));
  // Accepted even when no page could be chosen, so that the shortcut does not also act on a
  // parent.
  AEvent->accept();
}

void TKrbsSkinPageControl::mouseMoveEvent(QMouseEvent* AEvent) {
  int survol = -1;
  for (int i = 0; i < PageCount(); ++i)
    if (RectangleOnglet(i).contains(AEvent->position().toPoint())) survol = i;
  // Mouse moves are frequent; a repaint is asked for only when the hovered tab changes.
  if (survol != FOngletSurvol) {
    FOngletSurvol = survol;
    update();
  }
}

void TKrbsSkinPageControl::leaveEvent(QEvent* AEvent) {
  QWidget::leaveEvent(AEvent);
  // No move event comes once the pointer is outside, so the hover has to be cleared here.
  if (FOngletSurvol != -1) {
    FOngletSurvol = -1;
    update();
  }
}

void TKrbsSkinPageControl::changeEvent(QEvent* AEvent) {
  QWidget::changeEvent(AEvent);
  // A new font changes the measured tab widths and needs a fresh layout; a change of enabled state
  // only needs a repaint.
  if (AEvent->type() == QEvent::FontChange) Disposer();
  if (AEvent->type() == QEvent::EnabledChange) update();
}

void TKrbsSkinPageControl::focusInEvent(QFocusEvent* AEvent) {
  QWidget::focusInEvent(AEvent);
  update();
}

void TKrbsSkinPageControl::focusOutEvent(QFocusEvent* AEvent) {
  QWidget::focusOutEvent(AEvent);
  update();
}
