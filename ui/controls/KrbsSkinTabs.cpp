#include "ui/controls/KrbsSkinTabs.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>

#include "ui/controls/PeintureSkin.h"
#include "ui/graphics/Lisibilite.h"
#include "ui/graphics/JeuxCouleurs.h"
#include "ui/graphics/Polices.h"

namespace {

constexpr TColor KFondSurvolOnglet = 0xD2BDB6;
constexpr TColor KFondActifFocus = 0xB59385;
constexpr TColor KFondActif = 0xD2BDB6;
// Between a tab's picture and its caption.
constexpr int KEcartImage = 4;

}  // namespace

// ---------------------------------------------------------------------------------------------
TKrbsSkinTabSheet::TKrbsSkinTabSheet(TKrbsSkinPageControl* AControl) : QWidget(AControl), FControle(AControl) {
  setAutoFillBackground(false);
  setAttribute(Qt::WA_StaticContents);
  hide();
  SetBorderWidth(5);
  if (AControl != nullptr) {
    AControl->FPages.append(this);
    AControl->Disposer();
    if (AControl->FActive < 0) AControl->SetActivePageIndex(AControl->PageCount() - 1);
  }
}

TKrbsSkinTabSheet::~TKrbsSkinTabSheet() {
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
  if (AEvent->type() == QEvent::EnabledChange && FControle) FControle->update();
}

void TKrbsSkinTabSheet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PeindreFond(p);
}

void TKrbsSkinTabSheet::PeindreFond(QPainter& APainter) {
  if (width() <= 0 || height() <= 0 || !FControle) return;
  TKrbsSkinData* skin = FControle->GetKrSkinData();
  const TObjetSkin* objet = skin != nullptr && !skin->SkinVide() ? FControle->ObjetOnglet() : nullptr;
  const TBitmap* image = objet != nullptr && objet->Valeurs.contains(QStringLiteral("imageFond"))
                             ? skin->ImageSkin(objet->Valeurs.value(QStringLiteral("imageFond")))
                             : nullptr;
  if (image == nullptr || image->Empty()) {
    APainter.fillRect(rect(), VersQColor(skin != nullptr ? FControle->CouleurFond() : clBtnFace));
    return;
  }
  for (int x = 0; x <= width() / image->Width(); ++x)
    for (int y = 0; y <= height() / image->Height(); ++y)
      APainter.drawImage(x * image->Width(), y * image->Height(), image->Image());
}

// ---------------------------------------------------------------------------------------------
TKrDefileurOnglets::TKrDefileurOnglets(QWidget* AParent) : QWidget(AParent) {}

void TKrDefileurOnglets::SetMaximum(int v) {
  FMaximum = std::max(0, v);
  FPosition = std::min(FPosition, FMaximum);
  update();
}

void TKrDefileurOnglets::SetPosition(int v) {
  v = std::clamp(v, 0, FMaximum);
  if (v == FPosition) return;
  FPosition = v;
  update();
  if (OnChange) OnChange(v);
}

void TKrDefileurOnglets::mousePressEvent(QMouseEvent* AEvent) {
  if (AEvent->button() != Qt::LeftButton) return;
  SetPosition(FPosition + (AEvent->position().x() < width() / 2.0 ? -1 : 1));
}

void TKrDefileurOnglets::SetSkin(TKrbsSkinData* ASkinData, const QString& ANomObjet) {
  FSkinData = ASkinData;
  FNomObjet = ANomObjet;
  update();
}

void TKrDefileurOnglets::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int w = width() / 2;
  const int h = height();
  const TObjetSkin* objet = FSkinData != nullptr && !FNomObjet.isEmpty() ? FSkinData->ObjetSkin(FNomObjet) : nullptr;
  const TZoneSkin* zones[2] = {objet != nullptr ? objet->Zone(QStringLiteral("haut")) : nullptr,
                               objet != nullptr ? objet->Zone(QStringLiteral("bas")) : nullptr};
  if (zones[0] != nullptr && zones[1] != nullptr) {
    p.fillRect(rect(), palette().color(QPalette::Window));
    for (int cote = 0; cote < 2; ++cote) {
      const bool actif = cote == 0 ? FPosition > 0 : FPosition < FMaximum;
      p.setOpacity(actif ? 1.0 : 0.35);
      DessinerZone(p, *FSkinData, *zones[cote], QRect(cote * w, 0, w, h), objet->ModeRetaillage, objet->Marges);
    }
    return;
  }
  p.setRenderHint(QPainter::Antialiasing, false);
  for (int cote = 0; cote < 2; ++cote) {
    const QRect r(cote * w, 0, w, h);
    p.fillRect(r.adjusted(0, 0, -1, -1), palette().color(QPalette::Button));
    p.setBrush(Qt::NoBrush);  // the frame only: the brush may still be the other arrow's
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    const bool actif = cote == 0 ? FPosition > 0 : FPosition < FMaximum;
    p.setBrush(palette().color(actif ? QPalette::ButtonText : QPalette::Mid));
    p.setPen(Qt::NoPen);
    const QPoint c = r.center();
    const int d = std::max(2, std::min(w, h) / 4);
    QPolygon fleche;
    if (cote == 0)
      fleche << QPoint(c.x() - d, c.y()) << QPoint(c.x() + d / 2, c.y() - d) << QPoint(c.x() + d / 2, c.y() + d);
    else
      fleche << QPoint(c.x() + d, c.y()) << QPoint(c.x() - d / 2, c.y() - d) << QPoint(c.x() - d / 2, c.y() + d);
    p.drawPolygon(fleche);
  }
}

// ---------------------------------------------------------------------------------------------
TKrbsSkinPageControl::TKrbsSkinPageControl(QWidget* AParent)
    : QWidget(AParent),
      TSkinnableDelegue(this),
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
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  resize(289, 193);
}

TKrbsSkinPageControl::~TKrbsSkinPageControl() {
  for (TKrbsSkinTabSheet* page : FPages) page->FControle = nullptr;
}

int32_t TKrbsSkinPageControl::QueryInterface(const TGUID& iid, void** obj) {
  if (TSkinnableDelegue::QueryInterface(iid, obj) == S_OK_) return S_OK_;
  return TArrondissableDelegue::QueryInterface(iid, obj);
}

TKrbsSkinTabSheet* TKrbsSkinPageControl::AjouterPage(const QString& ACaption) {
  auto* page = new TKrbsSkinTabSheet(this);
  page->SetCaption(ACaption);
  return page;
}

void TKrbsSkinPageControl::RetirerPage(TKrbsSkinTabSheet* APage) {
  const int i = static_cast<int>(FPages.indexOf(APage));
  if (i < 0) return;
  FPages.removeAt(i);
  if (FActive >= PageCount()) FActive = PageCount() - 1;
  FOngletSurvol = -1;
  Disposer();
}

TKrbsSkinTabSheet* TKrbsSkinPageControl::Page(int AIndex) const {
  return AIndex >= 0 && AIndex < PageCount() ? FPages.at(AIndex) : nullptr;
}

TKrbsSkinTabSheet* TKrbsSkinPageControl::PageVisible(int n) const {
  for (TKrbsSkinTabSheet* page : FPages)
    if (page->TabVisible() && n-- == 0) return page;
  return nullptr;
}

void TKrbsSkinPageControl::SetActivePageIndex(int AIndex) {
  if (AIndex < -1 || AIndex >= PageCount()) return;
  FActive = AIndex;
  for (int i = 0; i < PageCount(); ++i) FPages.at(i)->setVisible(i == AIndex);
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

void TKrbsSkinPageControl::SetTabHeight(int v) {
  FTabHeight = v;
  Disposer();
}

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
  if (FDefileur) {
    QPalette pal = FDefileur->palette();
    pal.setColor(QPalette::Window, VersQColor(FCouleurFond));
    FDefileur->setPalette(pal);
  }
  Disposer();
}

const TObjetSkin* TKrbsSkinPageControl::ObjetOnglet() const {
  TKrbsSkinData* skin = const_cast<TKrbsSkinPageControl*>(this)->GetKrSkinData();
  return skin != nullptr ? skin->ObjetSkin(QStringLiteral("tab")) : nullptr;
}

// ---------------------------------------------------------------------------------------------
int TKrbsSkinPageControl::HauteurOnglet() const { return FTabHeight > 0 ? FTabHeight : KHauteurElementDefaut; }

int TKrbsSkinPageControl::LargeurOnglet(int AIndex) const {
  if (FTabWidth > 0) return FTabWidth;
  QFont gras = font();
  gras.setBold(true);
  const int image = ImageOnglet(AIndex) >= 0 ? FImages->Width() + KEcartImage : 0;
  return QFontMetrics(gras).horizontalAdvance(FPages.at(AIndex)->Caption()) + image + 20;
}

int TKrbsSkinPageControl::ImageOnglet(int AIndex) const {
  if (FImages == nullptr || AIndex < 0 || AIndex >= PageCount() || FImages->Count() <= AIndex) return -1;
  const int image = FPages.at(AIndex)->ImageIndex();
  return image >= 0 && image < FImages->Count() ? image : -1;
}

void TKrbsSkinPageControl::SetImages(const TListeImages* AImages) {
  FImages = AImages;
  Disposer();
}

QRect TKrbsSkinPageControl::ZonePages() const {
  const int h = HauteurOnglet();
  return {0, h, width(), std::max(0, height() - h)};
}

QRect TKrbsSkinPageControl::RectangleOnglet(int AIndex) const {
  if (AIndex < FPremierVisible || AIndex >= PageCount() || !FPages.at(AIndex)->TabVisible()) return {};
  int x = 0;
  for (int i = FPremierVisible; i < AIndex; ++i)
    if (FPages.at(i)->TabVisible()) x += LargeurOnglet(i);
  return {x, 0, LargeurOnglet(AIndex), HauteurOnglet()};
}

int TKrbsSkinPageControl::NombreOngletsCaches() const {
  int total = 0;
  QList<int> largeurs;
  for (int i = 0; i < PageCount(); ++i)
    if (FPages.at(i)->TabVisible()) {
      largeurs << LargeurOnglet(i);
      total += largeurs.last();
    }
  if (total <= width()) return 0;
  // Dropping tabs from the start until the rest fits beside the scroller.
  const int place = width() - LargeurDefileur();
  int caches = 0;
  while (total > place && caches < largeurs.size() - 1) total -= largeurs.at(caches++);
  return caches;
}

void TKrbsSkinPageControl::DefilerOnglets(int APremier) {
  FPremierVisible = std::clamp(APremier, 0, std::max(0, PageCount() - 1));
  update();
}

void TKrbsSkinPageControl::VerifierDefilement() {
  const int caches = NombreOngletsCaches();
  if (caches == 0) {
    delete FDefileur.data();
    FPremierVisible = 0;
    return;
  }
  const int h = HauteurOnglet();
  if (FDefileur == nullptr) {
    FDefileur = new TKrDefileurOnglets(this);
    QPalette pal = FDefileur->palette();
    pal.setColor(QPalette::Window, VersQColor(FCouleurFond));
    FDefileur->setPalette(pal);
    FDefileur->SetPosition(FPremierVisible);
    FDefileur->OnChange = [this](int p) { DefilerOnglets(p); };
    FDefileur->show();
  }
  const TObjetSkin* objet = ObjetOnglet();
  FDefileur->SetSkin(GetKrSkinData(), objet != nullptr ? objet->Textes.value(QStringLiteral("updown")) : QString());
  FDefileur->SetMaximum(caches);
  if (FPremierVisible > caches) DefilerOnglets(caches);
  FDefileur->setGeometry(width() - LargeurDefileur(), 0, LargeurDefileur(), std::min(h, KHauteurElementDefaut));
  FDefileur->raise();
}

void TKrbsSkinPageControl::Disposer() {
  const QRect zone = ZonePages();
  const int bordure = static_cast<int>(GetLargeurBordure());
  for (TKrbsSkinTabSheet* page : FPages) page->setGeometry(zone.adjusted(bordure, bordure, -bordure, -bordure));
  SetMAJRegion(true);
  VerifierDefilement();
  update();
}

// ---------------------------------------------------------------------------------------------
TKrbsSkinPageControl::TStyleOnglet TKrbsSkinPageControl::StyleOnglet(int AIndex, bool AHot, bool ASelected) const {
  const TObjetSkin* objet = ObjetOnglet();
  const bool skin = objet != nullptr;
  const bool focus = hasFocus();
  TStyleOnglet s{};
  if (AHot && !ASelected)
    s.Fond = skin ? FCouleurOngletSurvol : KFondSurvolOnglet;
  else if (ASelected && focus)
    s.Fond = skin ? FCouleurOngletActif : KFondActifFocus;
  else if (!ASelected)
    s.Fond = skin ? FCouleurOngletSurvol : clBtnFace;
  else
    s.Fond = skin ? FCouleurOngletActif : KFondActif;
  s.Focus = ASelected && focus;
  const TKrbsSkinTabSheet* page = Page(AIndex);
  const bool pageActive = page != nullptr && page->isEnabled();
  const auto couleur = [&](const char* nom) { return objet != nullptr ? objet->Couleur(QString::fromLatin1(nom)) : clBlack; };
  if (AHot && !ASelected && pageActive && isEnabled()) {
    s.Texte = couleur("texteSurvol");
    s.Gras = true;
  } else if (!isEnabled() || !pageActive) {
    s.Texte = ASelected ? FCouleurTexteInactifSelection : FCouleurTexteInactifAutres;
    s.Gras = false;
  } else if (!ASelected) {
    s.Texte = couleur("texte");
    s.Gras = false;
  } else {
    s.Texte = couleur(focus ? "texteFocus" : "texteActif");
    s.Gras = true;
  }
  // Every caption readable on its tab, whatever the scheme: the skin's colour, or the nearest
  // shade of it that reads.
  s.Texte = CouleurTexteLisible(s.Texte, {s.Fond});
  return s;
}

QRegion TKrbsSkinPageControl::FormeOnglet(int w, int h, int ARayon) {
  const int r = std::max(0, ARayon);
  QRegion forme(0, 0, std::max(0, w - r), h);
  if (r == 0) return QRegion(0, 0, w, h);
  forme += QRegion(w - 2 * r, 0, 2 * r, 2 * r, QRegion::Ellipse) & QRegion(0, 0, w, h);
  if (r < h) forme += QRegion(w - r, r, r, h - r);
  return forme;
}

void TKrbsSkinPageControl::DessinerOnglet(int AIndex, const QRect& R, QPainter& ACanvas, bool AHot, bool ASelected) {
  if (AIndex < 0 || AIndex >= PageCount()) return;
  const int w = R.width();
  const int h = R.height();
  if (w <= 0 || h <= 0) return;
  const TStyleOnglet style = StyleOnglet(AIndex, AHot, ASelected);
  const bool skin = ObjetOnglet() != nullptr;
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(VersQColor(skin ? FCouleurFond : clBtnFace));
  {
    QPainter p(&image);
    const QRegion forme = FormeOnglet(w, h, FKrMode ? FKrRayonCourbure : 0);
    for (const QRect& r : forme) p.fillRect(r, VersQColor(style.Fond));
    if (style.Focus) DessinerRectanglePointille(p, QRect(QPoint(2, 2), QPoint(w - FKrRayonCourbure, h - 2)), clBlack);
    QFont police = font();
    if (GetUseSkinFont()) {
      const TObjetSkin* objet = ObjetOnglet();
      if (objet != nullptr && objet->Police) {
        police.setFamily(objet->Police->Nom);
        police.setPointSize(objet->Police->Hauteur);
        police.setItalic(objet->Police->Italique);
      } else if (objet == nullptr) {
        police = PoliceArialPixels(12);
      }
    }
    police.setBold(style.Gras);
    p.setFont(police);
    p.setPen(VersQColor(style.Texte));
    const QString caption = FPages.at(AIndex)->Caption();
    if (const int numero = ImageOnglet(AIndex); numero >= 0) {
      // The picture, then the caption, the two centred together.
      const int texte = QFontMetrics(police).horizontalAdvance(caption);
      const int x = std::max(2, (w - FImages->Width() - KEcartImage - texte) / 2);
      const bool actif = isEnabled() && FPages.at(AIndex)->isEnabled();
      FImages->Dessiner(p, x, (h - FImages->Height()) / 2, numero, actif);
      p.drawText(QRect(x + FImages->Width() + KEcartImage, 0, w, h), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                 caption);
    } else {
      p.drawText(QRect(0, 0, w, h), Qt::AlignCenter | Qt::TextSingleLine, caption);
    }
  }
  ACanvas.drawImage(R.topLeft(), image);
}

// ---------------------------------------------------------------------------------------------
void TKrbsSkinPageControl::paintEvent(QPaintEvent*) {
  SkinInformations().InitSiNecessaire();
  if (width() <= 0 || height() <= 0) return;
  QPainter p(this);
  const TColor fond = ObjetOnglet() != nullptr ? FCouleurFond : clBtnFace;
  p.fillRect(rect(), VersQColor(fond));
  AppliquerArrondis(false, &p, FRegionCadre, ZonePages(), false);
  if (PageCount() == 0) return;
  const int h = HauteurOnglet();
  QImage bande(width(), h, QImage::Format_RGB32);
  bande.fill(VersQColor(fond));
  {
    QPainter pb(&bande);
    for (int i = 0; i < PageCount(); ++i) {
      const QRect r = RectangleOnglet(i);
      if (!r.isEmpty()) DessinerOnglet(i, r, pb, i == FOngletSurvol, i == FActive);
    }
  }
  p.drawImage(0, 0, bande);
  // The selected tab again, over the frame's top line.
  if (const QRect r = RectangleOnglet(FActive); !r.isEmpty())
    DessinerOnglet(FActive, r.adjusted(0, 0, 0, static_cast<int>(GetLargeurBordure())), p, false, true);
}

void TKrbsSkinPageControl::resizeEvent(QResizeEvent* AEvent) {
  QWidget::resizeEvent(AEvent);
  Disposer();
}

void TKrbsSkinPageControl::mousePressEvent(QMouseEvent* AEvent) {
  if (AEvent->button() != Qt::LeftButton) return;
  const QPoint p = AEvent->position().toPoint();
  for (int i = 0; i < PageCount(); ++i)
    if (RectangleOnglet(i).contains(p) && FPages.at(i)->isEnabled()) {
      ChoisirPage(i);
      return;
    }
}

bool TKrbsSkinPageControl::ChoisirPage(int AIndex) {
  if (AIndex < 0 || AIndex >= PageCount() || AIndex == FActive) return false;
  bool autoriser = true;
  if (OnChanging) OnChanging(this, autoriser);
  if (!autoriser) return false;
  SetActivePageIndex(AIndex);
  RendreOngletVisible(AIndex);
  return true;
}

int TKrbsSkinPageControl::PageVoisine(int ASens, bool ABoucler) const {
  const int n = PageCount();
  if (n == 0) return -1;
  int i = FActive < 0 ? (ASens > 0 ? -1 : n) : FActive;
  for (int pas = 0; pas < n; ++pas) {
    i += ASens;
    if (i < 0 || i >= n) {
      if (!ABoucler) return -1;
      i = (i + n) % n;
    }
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
  // Forward until the tab ends left of the scroller, or it is the first one shown.
  const auto fin = [&](int APremier) {
    int x = 0;
    for (int i = APremier; i <= AIndex; ++i)
      if (FPages.at(i)->TabVisible()) x += LargeurOnglet(i);
    return x;
  };
  while (premier < AIndex && premier < FDefileur->Maximum() && fin(premier) > FDefileur->x()) ++premier;
  if (premier != FPremierVisible) FDefileur->SetPosition(premier);
}

void TKrbsSkinPageControl::keyPressEvent(QKeyEvent* AEvent) {
  const bool ctrl = AEvent->modifiers() & Qt::ControlModifier;
  const bool maj = AEvent->modifiers() & Qt::ShiftModifier;
  int sens = 0;
  bool boucler = true;
  switch (AEvent->key()) {
    case Qt::Key_Tab: sens = ctrl ? (maj ? -1 : 1) : 0; break;
    case Qt::Key_Backtab: sens = ctrl ? -1 : 0; break;
    case Qt::Key_PageDown: sens = ctrl ? 1 : 0; break;
    case Qt::Key_PageUp: sens = ctrl ? -1 : 0; break;
    case Qt::Key_Right:
    case Qt::Key_Left:
      if (!ctrl && hasFocus()) {
        sens = AEvent->key() == Qt::Key_Right ? 1 : -1;
        boucler = false;
      }
      break;
    default: break;
  }
  if (sens == 0) {
    QWidget::keyPressEvent(AEvent);
    return;
  }
  ChoisirPage(PageVoisine(sens, boucler));
  AEvent->accept();
}

void TKrbsSkinPageControl::mouseMoveEvent(QMouseEvent* AEvent) {
  int survol = -1;
  for (int i = 0; i < PageCount(); ++i)
    if (RectangleOnglet(i).contains(AEvent->position().toPoint())) survol = i;
  if (survol != FOngletSurvol) {
    FOngletSurvol = survol;
    update();
  }
}

void TKrbsSkinPageControl::leaveEvent(QEvent* AEvent) {
  QWidget::leaveEvent(AEvent);
  if (FOngletSurvol != -1) {
    FOngletSurvol = -1;
    update();
  }
}

void TKrbsSkinPageControl::changeEvent(QEvent* AEvent) {
  QWidget::changeEvent(AEvent);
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
