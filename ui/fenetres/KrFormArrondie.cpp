/*
 * Runs a frameless window that draws its own outline and title band and handles its own moves and
 * resizes. Layout goes through Disposer, which places the band, sets the contents margins,
 * computes the grip and the rounded region, then posts one refresh of the band; it does nothing
 * until InitialiserFormeArrondie has run. A left press on the window, or on the band through the
 * event filter, reaches Presser, which asks ZoneA for a code and starts a system move or resize.
 * When the system refuses, Presser records a drag that the mouse move and release handlers carry
 * out.
 */
#include "ui/fenetres/KrFormArrondie.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ui/fenetres/I_MonsieurFiche.h"
#include "ui/graphics/JeuxCouleurs.h"
#include "ui/graphics/Polices.h"

namespace {

constexpr Qt::WindowFlags KDrapeauxFenetre = Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint;

// The bottom right is the one corner with a code; near the others ZoneA answers with a single
// edge.
bool EstRedimensionnement(int ACode) {
  return ACode == HTLEFT || ACode == HTRIGHT || ACode == HTTOP || ACode == HTBOTTOM || ACode == HTBOTTOMRIGHT;
}

Qt::Edges Bords(int ACode) {
  switch (ACode) {
    case HTLEFT: return Qt::LeftEdge;
    case HTRIGHT: return Qt::RightEdge;
    case HTTOP: return Qt::TopEdge;
    case HTBOTTOM: return Qt::BottomEdge;
    case HTBOTTOMRIGHT: return Qt::RightEdge | Qt::BottomEdge;
    default: return {};
  }
}

}  // namespace

TKrCustomFormArrondie::TKrCustomFormArrondie(QWidget* AOwner)
    : TKrCustomFormArrondie(AOwner, TSansInitialisation{}) {
  // Must come before Disposer, which returns at once until this call has set FInitialise.
  InitialiserFormeArrondie();
  Disposer();
}

// Leaves the band null and FInitialise false, so a layout asked for before the derived constructor
// has done its setup has no effect.
TKrCustomFormArrondie::TKrCustomFormArrondie(QWidget* AOwner, TSansInitialisation)
    : QWidget(AOwner, KDrapeauxFenetre), TArrondissableDelegue(this), FColor(JeuxCouleursNeutre().CouleurLight) {}

TKrCustomFormArrondie::~TKrCustomFormArrondie() {
  // The band is a child, deleted later by QWidget's destructor; its events must not be filtered
  // here once this class's part is gone.
  if (FBarreDeTitre != nullptr) FBarreDeTitre->removeEventFilter(this);
}

// The outline is set first because the band copies its radius and corners. FInitialise is set
// last: should the band's height callback fire during the setup, Disposer returns at once.
void TKrCustomFormArrondie::InitialiserFormeArrondie() {
  TKrCustomArrondi& arrondi = Arrondi();
  arrondi.SetParentRayonCourbure(false);
  arrondi.SetParentCoinsArrondis(false);
  arrondi.SetRayonCourbure(8);
  arrondi.SetMAJRegion(true);
  arrondi.SetBordure(true);
  arrondi.SetLargeurBordure(2);
  arrondi.GetCouleurBordure().SetCouleurActive(JeuxCouleursNeutre().CouleurFoncee);

  resize(424, 211);
  if (const QScreen* ecran = screen(); ecran != nullptr) {
    const QRect zone = ecran->availableGeometry();
    // Uses the size just set: 424 × 211 puts the top-left corner 212 left of and 105 above the
    // area's centre.
    move(zone.center() - QPoint(width() / 2, height() / 2));
  }

  FBarreDeTitre = CreerBarreDeTitre();
  FBarreDeTitre->setObjectName(QStringLiteral("_BarreDeTitre"));
  FBarreDeTitre->setParent(this);
  FBarreDeTitre->SetBoutonAide(false);
  FBarreDeTitre->SetBoutonFermer(true);
  FBarreDeTitre->SetBoutonMaximiser(false);
  FBarreDeTitre->SetBoutonConfiguration(false);
  FBarreDeTitre->OnAideClick = [this](QObject*) { BoutonAideClick(); };
  FBarreDeTitre->OnMaximiserClick = [this](QObject*) { BoutonMaximiserClick(); };
  FBarreDeTitre->OnFermerClick = [this](QObject*) { BoutonFermerClick(); };
  FBarreDeTitre->OnConfigurationClick = [this](QObject*) { BoutonConfigurationClick(); };
  FBarreDeTitre->SetImage(nullptr);
  FBarreDeTitre->SetVertAutoSize(true);
  FBarreDeTitre->SetVerticalAlignment(taVerticalCenter);
  FBarreDeTitre->SetBasculeCours(false);
  // Set after the sizing options above, so a height change they cause does not resize the window.
  FBarreDeTitre->SurHauteurChange = [this](QObject*, int a, int n) { HauteurTitreChange(a, n); };
  // The band is cut like the window's top.
  FBarreDeTitre->SetParentRayonCourbure(false);
  FBarreDeTitre->SetParentCoinsArrondis(false);
  FBarreDeTitre->SetRayonCourbure(arrondi.GetRayonCourbure());
  FBarreDeTitre->SetCoinsArrondis(arrondi.GetCoinsArrondis());
  // Presses on the band go to the band, not to the form; the filter lets the form see them first.
  FBarreDeTitre->installEventFilter(this);
  FBarreDeTitre->show();

  // The grip is a square with the thickness of a scroll bar in the current style, read once here.
  const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  FTaillePoignee = QSize(extent, extent);
  FIdentifiantAide.clear();
  FAvecTitre = true;
  FResizeable = false;
  FColor = JeuxCouleursNeutre().CouleurLight;
  FBorderWidth = 4;
  FInitialise = true;
}

// An override must return a band, not null: InitialiserFormeArrondie uses it without a test and
// makes it a child of the form.
TKrCustomPanelTitre* TKrCustomFormArrondie::CreerBarreDeTitre() {
  auto* bande = new TKrPanelTitre(this);
  bande->setFont(PoliceArial(9, true));
  bande->SetCouleurTexte(clWhite);
  bande->SetColor(JeuxCouleursNeutre().CouleurFoncee);
  bande->SetDegrade(false);
  return bande;
}

// ---------------------------------------------------------------------------------------------
void TKrCustomFormArrondie::SetAvecTitre(bool AAvecTitre) {
  if (AAvecTitre == FAvecTitre) return;
  // Read before the margins change, since it is derived from them.
  const int hauteurClient = ClientHeight();
  FAvecTitre = AAvecTitre;
  if (FBarreDeTitre != nullptr) FBarreDeTitre->setVisible(AAvecTitre);
  // SetClientHeight adds the margins in force, so the new ones must be in place. Hiding a band 20
  // high takes 24 off the top margin, then 24 off the window.
  AppliquerMarges();
  SetClientHeight(hauteurClient);
  Disposer();
  update();
}

void TKrCustomFormArrondie::SetBorderWidth(int ABorderWidth) {
  // With the initial outline, border 2 and radius 8, the minimum is 2 + 2 (2.4 rounded) = 4, so a
  // request for 1 gives 4. The window keeps its size; the client area takes the difference.
  const int minimum = static_cast<int>(Arrondi().GetLargeurBordure()) +
                      static_cast<int>(std::nearbyint(Arrondi().GetRayonCourbure() * 0.3));
  FBorderWidth = std::max(ABorderWidth, minimum);
  Disposer();
}

void TKrCustomFormArrondie::SetClientWidth(int v) {
  const QMargins m = contentsMargins();
  resize(v + m.left() + m.right(), height());
  // Needed for a hidden window: Qt holds back its resize event until it is shown, and the layout
  // would stay old until then.
  Disposer();
}

void TKrCustomFormArrondie::SetClientHeight(int v) {
  const QMargins m = contentsMargins();
  resize(width(), v + m.top() + m.bottom());
  Disposer();
}

void TKrCustomFormArrondie::SetColor(TColor AColor) {
  FColor = AColor;
  update();
}

// The title becomes the hint of the help button. With an empty identifier or no help character the
// hint is set to an empty text, so that of the previous identifier does not remain.
void TKrCustomFormArrondie::SetIdentifiantAide(const QString& AIdentifiant) {
  FIdentifiantAide = AIdentifiant;
  QString titre;
  if (!AIdentifiant.isEmpty())
    if (const IPtr<IMonsieurFiche> fiche = GetMonsieurFiche(); fiche != nullptr) titre = fiche->TitreFiche(AIdentifiant);
  if (FBarreDeTitre != nullptr) FBarreDeTitre->SetHintBoutonAide(titre);
}

TKrFlatBoutonImage* TKrCustomFormArrondie::AjouterBoutonTitre(int APosition, const QString& ANom) {
  TKrFlatBoutonImage* b = FBarreDeTitre != nullptr ? FBarreDeTitre->AjouterBouton(APosition, ANom) : nullptr;
  // Several buttons added in a row share one refresh.
  PosterDisposition();
  return b;
}

void TKrCustomFormArrondie::SupprimerBoutonTitre(const QString& ANom) {
  if (FBarreDeTitre != nullptr) FBarreDeTitre->SupprimerBouton(ANom);
  PosterDisposition();
}

// ---------------------------------------------------------------------------------------------
void TKrCustomFormArrondie::AppliquerMarges() {
  // The 4 is the band's own offset from the window's top: with a border of 4, a band 20 high ends
  // at 24 and the client area starts at 28.
  const int haut = FAvecTitre && FBarreDeTitre != nullptr ? FBarreDeTitre->height() + 4 : 0;
  setContentsMargins(FBorderWidth, FBorderWidth + haut, FBorderWidth, FBorderWidth);
}

void TKrCustomFormArrondie::Disposer() {
  if (!FInitialise) return;
  // The band comes before the margins, which are computed from its height.
  if (FBarreDeTitre != nullptr) {
    if (FAvecTitre) {
      FBarreDeTitre->setGeometry(4, 4, std::max(0, width() - 8), FBarreDeTitre->height());
      FBarreDeTitre->Disposer();
    } else {
      // Without a title the band loses its width but keeps its height, which AppliquerMarges needs
      // when the title returns.
      FBarreDeTitre->setGeometry(0, 0, 0, FBarreDeTitre->height());
    }
  }
  AppliquerMarges();
  const int droite = ClientWidth() + 2 * FBorderWidth;
  const int bas = ClientHeight() + 2 * FBorderWidth;
  // Kept in client coordinates, because ZoneA compares it with client points.
  FPoignee = QRect(droite - FTaillePoignee.width(), bas - FTaillePoignee.height(), FTaillePoignee.width(),
                   FTaillePoignee.height());
  SetMAJRegion(true);
  // No painter is given, so nothing is drawn here; paintEvent makes the same call with one.
  AppliquerArrondis(true, nullptr, FRegion, rect(), false);
  PosterDisposition();
}

// While the title shows, the window grows by as much as the band and the client height stays: a
// band going from 20 to 26 takes a window of 211 to 217.
void TKrCustomFormArrondie::HauteurTitreChange(int AAncienne, int ANouvelle) {
  SetMAJRegion(true);
  resize(width(), height() + (ANouvelle - AAncienne));
  Disposer();
}

// The flag falls only when event() receives the request, so repeated calls before that give one
// refresh. Qt deletes the posted event.
void TKrCustomFormArrondie::PosterDisposition() {
  if (FDispositionEnAttente) return;
  FDispositionEnAttente = true;
  QCoreApplication::postEvent(this, new QEvent(KEvenementDisposition));
}

void TKrCustomFormArrondie::TraiterDisposition() {
  if (FBarreDeTitre == nullptr) return;
  FBarreDeTitre->update();
  // True stands for the normal state, false for maximised, minimised or full screen.
  if (FAvecTitre)
    FBarreDeTitre->AfficherEtatFenetre(!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)));
}

QRect TKrCustomFormArrondie::RectangleTitre() const {
  if (FBarreDeTitre == nullptr) return {};
  // The band's place (4, 4) less the client origin (border, border + height + 4). With a border of
  // 4 and a height of 20 that is (0, -24).
  return {4 - FBorderWidth, -FBarreDeTitre->height() - FBorderWidth, FBarreDeTitre->width(), FBarreDeTitre->height()};
}

int TKrCustomFormArrondie::ZoneA(const QPoint& AClient) const {
  int code = QRect(QPoint(0, 0), contentsRect().size()).contains(AClient) ? HTCLIENT : HTNOWHERE;
  const bool titre = FBarreDeTitre != nullptr && FAvecTitre;
  if (titre && RectangleTitre().contains(AClient)) {
    const QPoint p = AClient - RectangleTitre().topLeft();
    // ControleA is given a point in the band's own coordinates. Over a title button the code is
    // HTBORDER, which Presser declines, so the click reaches the button; elsewhere on the band
    // HTOBJECT lets the window be dragged.
    code = dynamic_cast<TKrFlatBoutonImage*>(FBarreDeTitre->ControleA(p.x(), p.y())) != nullptr ? HTBORDER : HTOBJECT;
  }
  if (!FResizeable) return code;
  const int x = AClient.x();
  const int y = AClient.y();
  const int t = titre && !FBarreDeTitre->isHidden() ? 1 : 0;
  const int h = FBarreDeTitre != nullptr ? FBarreDeTitre->height() : 0;
  // From here the first match wins and replaces the code found above, even that of a title button.
  // The grip is tested before the edges, which would otherwise hide the diagonal resize.
  if (FPoignee.contains(AClient)) return HTBOTTOMRIGHT;
  if (std::abs(t * (h + 4) + y - height()) < KLargeurZone) return HTBOTTOM;
  if (std::abs(x - width()) < KLargeurZone) return HTRIGHT;
  // With the title shown and a border of 4, h + 8 + y is the distance from the window's top, so
  // rows 0 to 7 resize it.
  if (std::abs(t * (h + 8) + y) < KLargeurZone) return HTTOP;
  if (std::abs(x) < KLargeurZone) return HTLEFT;
  return code;
}

// ---------------------------------------------------------------------------------------------
void TKrCustomFormArrondie::BoutonFermerClick() {
  // The handler is told first; close() is then called without asking it.
  if (OnBoutonFermerTitreClick) OnBoutonFermerTitreClick(this);
  close();
}

void TKrCustomFormArrondie::BoutonMaximiserClick() {
  if (OnBoutonMaximiserTitreClick) OnBoutonMaximiserTitreClick(this);
  if (windowState() & Qt::WindowMinimized) {
    showNormal();
  } else if (windowState() & Qt::WindowMaximized) {
    showNormal();
    if (FBarreDeTitre != nullptr) FBarreDeTitre->AfficherEtatFenetre(true);
  } else {
    showMaximized();
    if (FBarreDeTitre != nullptr) FBarreDeTitre->AfficherEtatFenetre(false);
  }
}

void TKrCustomFormArrondie::BoutonConfigurationClick() {
  if (OnBoutonConfigutationTitreClick) OnBoutonConfigutationTitreClick(this);
  PosterDisposition();
}

void TKrCustomFormArrondie::BoutonAideClick() {
  // The help character comes first. The handler is a fallback for an empty identifier, a help
  // button that is off or no registered character; it is not called when the help text is shown.
  const IPtr<IMonsieurFiche> fiche = FIdentifiantAide.isEmpty() ? nullptr : GetMonsieurFiche();
  if (FBarreDeTitre != nullptr && FBarreDeTitre->BoutonAide() && fiche != nullptr)
    fiche->AfficherFiche(FIdentifiantAide);
  else if (OnBoutonAideTitreClick)
    OnBoutonAideTitreClick(this);
  PosterDisposition();
}

// ---------------------------------------------------------------------------------------------
void TKrCustomFormArrondie::AjusterAuMoniteur() {
  if (const QScreen* ecran = screen(); ecran != nullptr) AjusterAuMoniteur(ecran->availableGeometry());
}

void TKrCustomFormArrondie::AjusterAuMoniteur(const QRect& AZoneTravail) {
  const int64_t w = width();
  const int64_t h = height();
  if (w <= 0 || h <= 0 || AZoneTravail.width() <= 0 || AZoneTravail.height() <= 0) return;
  // Whole percents, rounded down so that the result fits: 1600 × 1200 in 1280 × 800 gives 80 and
  // 66, so 66, and the window becomes 1056 × 792. At 100 or more nothing changes: the form is
  // never enlarged.
  const int64_t s = std::min(AZoneTravail.width() * int64_t{100} / w, AZoneTravail.height() * int64_t{100} / h);
  if (s >= 100) return;
  const auto echelle = [s](int v) { return static_cast<int>(v * s / 100); };
  QFont police = font();
  // A font sized in points reports a pixel size of -1, so the unit in use is the one scaled. Qt
  // refuses a pixel size of 0, hence the minimum of 1.
  if (police.pixelSize() > 0)
    police.setPixelSize(std::max(1, echelle(police.pixelSize())));
  else
    police.setPointSizeF(police.pointSizeF() * static_cast<double>(s) / 100.0);
  setFont(police);
  for (QWidget* enfant : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // Disposer places the band, and an owned window, though a direct child, has its own place on
    // the screen.
    if (enfant == FBarreDeTitre || enfant->isWindow()) continue;
    const QRect g = enfant->geometry();
    enfant->setGeometry(echelle(g.x()), echelle(g.y()), echelle(g.width()), echelle(g.height()));
  }
  resize(static_cast<int>(w * s / 100), static_cast<int>(h * s / 100));
  Disposer();
}

// topLevelWidgets promises no order: of two forms with the same name, either may be returned. An
// empty name matches a form that has none.
TKrCustomFormArrondie* TKrCustomFormArrondie::TrouverForme(const QString& ANom) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* forme = dynamic_cast<TKrCustomFormArrondie*>(w);
        forme != nullptr && forme->objectName().compare(ANom, Qt::CaseInsensitive) == 0)
      return forme;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
bool TKrCustomFormArrondie::event(QEvent* AEvent) {
  if (AEvent->type() == KEvenementDisposition) {
    // Lowered before the refresh, so that a request made during it is posted and not lost.
    FDispositionEnAttente = false;
    ++FNombreDispositions;
    TraiterDisposition();
    return true;
  }
  return QWidget::event(AEvent);
}

void TKrCustomFormArrondie::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The background goes first, as the outline is drawn over it.
  p.fillRect(rect(), VersQColor(FColor));
  AppliquerArrondis(true, &p, FRegion, rect(), true);
}

void TKrCustomFormArrondie::resizeEvent(QResizeEvent* AEvent) {
  QWidget::resizeEvent(AEvent);
  Disposer();
}

void TKrCustomFormArrondie::showEvent(QShowEvent* AEvent) {
  QWidget::showEvent(AEvent);
  // Spontaneous events come from the window system, for instance on restoring a minimised window;
  // only a showing asked for by the program fits the form to its screen.
  if (!AEvent->spontaneous()) AjusterAuMoniteur();
}

void TKrCustomFormArrondie::keyPressEvent(QKeyEvent* AEvent) {
  // A handler replaces the Escape rule even when it returns false; the key then goes on to
  // QWidget. True means the key is used up.
  if (OnKeyDown) {
    if (OnKeyDown(AEvent)) return;
  } else if (AEvent->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(AEvent);
}

// True means the press is taken. False leaves it to its usual receiver, such as a title button or
// the client area.
bool TKrCustomFormArrondie::Presser(const QPoint& APoint, const QPointF& AGlobal) {
  const int code = ZoneAFenetre(APoint);
  if (code != HTOBJECT && !EstRedimensionnement(code)) return false;
  QWindow* fenetre = windowHandle();
  const bool systeme = fenetre != nullptr &&
                       (code == HTOBJECT ? fenetre->startSystemMove() : fenetre->startSystemResize(Bords(code)));
  // The mouse handlers do the work only in this case; FGlisse other than HTNOWHERE marks the drag
  // as running.
  if (!systeme) {
    FGlisse = code;
    FDepartGlisse = AGlobal;
    FGeometrieDepart = geometry();
  }
  return true;
}

void TKrCustomFormArrondie::mousePressEvent(QMouseEvent* AEvent) {
  if (AEvent->button() == Qt::LeftButton && Presser(AEvent->position().toPoint(), AEvent->globalPosition())) return;
  QWidget::mousePressEvent(AEvent);
}

void TKrCustomFormArrondie::mouseMoveEvent(QMouseEvent* AEvent) {
  if (FGlisse == HTNOWHERE) {
    QWidget::mouseMoveEvent(AEvent);
    return;
  }
  const QPoint d = (AEvent->globalPosition() - FDepartGlisse).toPoint();
  // Each move starts again from the geometry at the press, so clamped or rounded steps do not add
  // up.
  QRect g = FGeometrieDepart;
  const QSize mini = minimumSize();
  switch (FGlisse) {
    case HTOBJECT: g.moveTopLeft(g.topLeft() + d); break;
    // The moving edge stops at the minimum size; otherwise the size limit would push the opposite
    // edge along. On the right and bottom, limiting the size is enough: 400 wide, minimum 200,
    // dragged by -250, gives 200.
    case HTLEFT: g.setLeft(std::min(g.left() + d.x(), g.right() - mini.width())); break;
    case HTTOP: g.setTop(std::min(g.top() + d.y(), g.bottom() - mini.height())); break;
    case HTRIGHT: g.setWidth(std::max(mini.width(), g.width() + d.x())); break;
    case HTBOTTOM: g.setHeight(std::max(mini.height(), g.height() + d.y())); break;
    case HTBOTTOMRIGHT:
      g.setSize(QSize(std::max(mini.width(), g.width() + d.x()), std::max(mini.height(), g.height() + d.y())));
      break;
    default: break;
  }
  setGeometry(g);
}

void TKrCustomFormArrondie::mouseReleaseEvent(QMouseEvent* AEvent) {
  // Only the left button ends a drag.
  if (FGlisse != HTNOWHERE && AEvent->button() == Qt::LeftButton) {
    FGlisse = HTNOWHERE;
    return;
  }
  QWidget::mouseReleaseEvent(AEvent);
}

bool TKrCustomFormArrondie::eventFilter(QObject* AObjet, QEvent* AEvent) {
  if (AObjet != FBarreDeTitre) return QWidget::eventFilter(AObjet, AEvent);
  switch (AEvent->type()) {
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(AEvent);
      if (e->button() != Qt::LeftButton) break;
      // The position is mapped from the band to the form, as Presser expects. True keeps the press
      // from the band.
      return Presser(FBarreDeTitre->mapTo(this, e->position().toPoint()), e->globalPosition());
    }
    case QEvent::MouseMove:
      if (FGlisse != HTNOWHERE) {
        // The band holds the mouse after a press on it, so the drag's moves arrive here. They can
        // be passed on as they are: the drag reads only global positions.
        mouseMoveEvent(static_cast<QMouseEvent*>(AEvent));
        return true;
      }
      break;
    case QEvent::MouseButtonRelease:
      if (FGlisse != HTNOWHERE) {
        mouseReleaseEvent(static_cast<QMouseEvent*>(AEvent));
        return true;
      }
      break;
    default: break;
  }
  return QWidget::eventFilter(AObjet, AEvent);
}
