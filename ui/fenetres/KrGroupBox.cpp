/*
 * Draws a group box with a caption band at the top and a rounded frame that starts within that
 * band, so the caption interrupts the frame's upper line. Disposer reserves the border and the
 * band through the contents margins and runs again when the size or the font changes. The
 * check-box variant puts a real check box in the band in place of the painted caption. The skin
 * variants register a callback that copies colours and font from the skin, and ask for the skin's
 * initialisation before they paint.
 */
#include "ui/fenetres/KrGroupBox.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui/fenetres/KrSkinPanelTitre.h"
#include "ui/graphics/JeuxCouleurs.h"
#include "ui/graphics/Polices.h"
#include "ui/graphics/UtilitairesAffichage.h"

namespace {

// The smallest border width of a rounded frame: its border + 0.3 × its radius (half to even).
int BordureMinimale(TKrCustomArrondi& AArrondi) {
  // A border of 1 and a radius of 8 give 1 + 2 (2.4 rounded) = 3.
  return static_cast<int>(AArrondi.GetLargeurBordure()) + static_cast<int>(std::nearbyint(AArrondi.GetRayonCourbure() * 0.3));
}

}  // namespace

TKrCustomGroupBox::TKrCustomGroupBox(QWidget* AParent)
    : QWidget(AParent),
      TArrondissableDelegue(this),
      FTransmetteur(this),
      FCouleurLibelleInactif(JeuxCouleursNeutre().CouleurMoyen1) {
  TKrCustomArrondi& arrondi = Arrondi();
  arrondi.SetRayonCourbure(8);
  arrondi.SetCoinsArrondis(KCoinsArrondisParDefaut);
  arrondi.SetParentRayonCourbure(true);
  arrondi.SetParentCoinsArrondis(true);
  arrondi.SetBordure(true);
  arrondi.SetLargeurBordure(1);
  arrondi.GetCouleurBordure().SetCouleurActive(JeuxCouleursNeutre().CouleurMoyen1);
  arrondi.GetCouleurBordure().SetCouleurInactive(JeuxCouleursNeutre().CouleurMoyen1);
  arrondi.SetMAJRegion(true);
  setFont(PoliceArial(8));
  resize(185, 105);
  // Within this constructor only this class's layout can run; the check-box variant lays itself
  // out again once its check box exists.
  Disposer();
}

int32_t TKrCustomGroupBox::QueryInterface(const TGUID& iid, void** obj) {
  // With several bases the interface's address can differ from the object's, hence the cast before
  // it is stored as void*.
  if (obj != nullptr && iid == ITransmetteurActivable::IID) {
    *obj = static_cast<ITransmetteurActivable*>(this);
    return S_OK_;
  }
  return TArrondissableDelegue::QueryInterface(iid, obj);
}

void TKrCustomGroupBox::SetEnabled(bool AEnabled) {
  FEnabled = AEnabled;
  // Without FGestionActivation only the flag changes: the caption is drawn in the inactive colour,
  // but the box and its children keep their Qt state.
  if (FGestionActivation) {
    setEnabled(AEnabled);
    MAJActivationDesDescandants(AEnabled);
  }
  update();
}

void TKrCustomGroupBox::SetBorderWidth(int ABorderWidth) {
  FBorderWidth = std::max(ABorderWidth, BordureMinimale(Arrondi()));
  Disposer();
}

void TKrCustomGroupBox::SetCaption(const QString& ACaption) {
  FCaption = ACaption;
  update();
}

TColor TKrCustomGroupBox::Color() const { return DepuisQColor(palette().color(QPalette::Window)); }

void TKrCustomGroupBox::SetColor(TColor AColor) {
  // The colour lives in the palette's Window role, not in a field: paintEvent reads it there, and
  // children without a colour of their own inherit it.
  QPalette pal = palette();
  pal.setColor(QPalette::Window, VersQColor(AColor));
  setPalette(pal);
  update();
}

// Measured on a fixed letter, so the band's height depends on the font and not on the caption,
// even an empty one.
int TKrCustomGroupBox::HauteurTitre() const { return TKrRetaillageObjet::HauteurTexteSelonPolice(font(), QStringLiteral("W")); }

void TKrCustomGroupBox::Disposer() {
  setContentsMargins(FBorderWidth, FBorderWidth + HauteurTitre(), FBorderWidth, FBorderWidth);
  SetMAJRegion(true);
  update();
}

void TKrCustomGroupBox::resizeEvent(QResizeEvent* AEvent) {
  QWidget::resizeEvent(AEvent);
  Disposer();
}

void TKrCustomGroupBox::changeEvent(QEvent* AEvent) {
  QWidget::changeEvent(AEvent);
  // The font sets the title's height and so the top margin; a new palette or reading direction
  // leaves the margins as they are.
  if (AEvent->type() == QEvent::FontChange) Disposer();
  if (AEvent->type() == QEvent::PaletteChange || AEvent->type() == QEvent::LayoutDirectionChange) InvalidateNC();
}

void TKrCustomGroupBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int h = TKrRetaillageObjet::HauteurTexteSelonPolice(font(), QStringLiteral("W"));
  const int W = width();
  const int H = height();
  const QColor fond = palette().color(QPalette::Window);
  p.fillRect(rect(), fond);
  p.fillRect(QRect(0, 0, W, h + FBorderWidth), fond);
  // The frame starts a little below the middle of the text. For a text height of 14 and a box 105
  // high, it starts at 7 + 3 = 10 and is 95 high.
  AppliquerArrondis(false, &p, FRegionCadre, QRect(0, h / 2 + 3, W, H - (h / 2 + 3)), false);
  // The box's own text (the check-box variant shows its caption in its check box).
  if (FCaption.isEmpty()) return;
  p.setFont(font());
  // A box narrower than its caption shortens it ("…"): the caption never covers the frame's far
  // corner.
  const QString texte = p.fontMetrics().elidedText(FCaption, Qt::ElideRight, std::max(0, W - FBorderWidth));
  const int largeur = p.fontMetrics().horizontalAdvance(texte);
  const int x = layoutDirection() == Qt::RightToLeft ? W - largeur : 0;
  const QRect zone(x, 0, largeur, h);
  // Wipes the frame's line behind the caption, so it must come after the frame and before the
  // text.
  p.fillRect(zone, fond);
  // Both tests count: FEnabled can be false while Qt still has the box enabled, and a disabled
  // parent disables the box without touching FEnabled.
  p.setPen(VersQColor(FEnabled && isEnabled() ? clBlack : FCouleurLibelleInactif));
  p.drawText(zone, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, texte);
}

// ---------------------------------------------------------------------------------------------
TKrSkinGroupBox::TKrSkinGroupBox(QWidget* AParent) : TKrCustomGroupBox(AParent), TSkinnableDelegue(this) {
  SetOnInitialiseSkinData([this](TKrbsSkinData* s) {
    GetCouleurBordure().SetCouleurActive(s->SkinJeuxCouleurs().CouleurMoyen1);
    // The skin's font is optional here; TKrSkinCheckBoxGroupBox applies it without this test.
    if (GetUseSkinFont()) setFont(PoliceDepuisSkin(font(), s->Police(KPolice)));
    update();
  });
}

int32_t TKrSkinGroupBox::QueryInterface(const TGUID& iid, void** obj) {
  if (TSkinnableDelegue::QueryInterface(iid, obj) == S_OK_) return S_OK_;
  return TKrCustomGroupBox::QueryInterface(iid, obj);
}

void TKrSkinGroupBox::paintEvent(QPaintEvent* AEvent) {
  // The callback may change the border colour and the font, so it has to run before the base class
  // paints with them.
  SkinInformations().InitSiNecessaire();
  TKrCustomGroupBox::paintEvent(AEvent);
}

bool TKrSkinGroupBox::event(QEvent* AEvent) {
  const bool r = TKrCustomGroupBox::event(AEvent);
  // Asked for after the base class has handled the new parent. A box left without a parent is
  // skipped here and served by its next paint.
  if (AEvent->type() == QEvent::ParentChange && parentWidget() != nullptr) SkinInformations().InitSiNecessaire();
  return r;
}

// ---------------------------------------------------------------------------------------------
TKrCustomCheckBoxGroupBox::TKrCustomCheckBoxGroupBox(QWidget* AParent) : TKrCustomGroupBox(AParent) {
  FCase = new TKrCustomCheckBox(this);
  FCase->SetTabStop(false);
  // The check box works with the mouse but takes no keyboard focus.
  FCase->setFocusPolicy(Qt::NoFocus);
  FCase->SetCaption(objectName());
  FCase->SetTransparent(false);
  FCase->setFont(font());
  FCase->installEventFilter(this);
  Disposer();
}

void TKrCustomCheckBoxGroupBox::SetCaption(const QString& ACaption) {
  // The text goes to the check box and FCaption is left alone; while that is empty, paintEvent
  // stops before drawing a caption. The layout follows because in right-to-left reading the
  // position depends on the check box's width.
  FCase->SetCaption(ACaption);
  Disposer();
}

void TKrCustomCheckBoxGroupBox::SetCBChecked(bool v) {
  FCase->SetChecked(v);
  FCase->update();
}

void TKrCustomCheckBoxGroupBox::SetCBState(TCheckBoxState v) {
  FCase->SetState(v);
  FCase->update();
}

int TKrCustomCheckBoxGroupBox::HauteurTitre() const {
  // A small font does not bring the band below KTailleCase.
  return std::max(TKrCustomGroupBox::HauteurTitre(), static_cast<int>(TKrCustomCBRB::KTailleCase));
}

void TKrCustomCheckBoxGroupBox::Disposer() {
  TKrCustomGroupBox::Disposer();
  // Guards a layout asked for before the check box exists.
  if (FCase == nullptr) return;
  // The contents width plus both borders is the box's width. With an outline of 1, a box of 185
  // and a check box of 80, x is -1, or 185 + 1 - 80 = 106 from right to left.
  const int bordure = static_cast<int>(GetLargeurBordure());
  // In the band, against the frame's left edge (its right edge in right-to-left reading).
  const int x = layoutDirection() == Qt::RightToLeft ? contentsRect().width() + 2 * BorderWidth() + bordure - FCase->width()
                                                     : -bordure;
  FCase->move(x, 0);
  // Keeps the check box in front of children added after it.
  FCase->raise();
}

void TKrCustomCheckBoxGroupBox::changeEvent(QEvent* AEvent) {
  // Done before the base class, whose handling of the new font runs the layout: the check box then
  // already has that font.
  if (AEvent->type() == QEvent::FontChange && FCase != nullptr) FCase->setFont(font());
  // The base class does not lay out again on a change of direction, yet the check box has to
  // change sides.
  if (AEvent->type() == QEvent::LayoutDirectionChange && FCase != nullptr) Disposer();
  TKrCustomGroupBox::changeEvent(AEvent);
}

bool TKrCustomCheckBoxGroupBox::eventFilter(QObject* AObjet, QEvent* AEvent) {
  // A double click on the caption check box is a second click: it toggles again.
  if (AObjet == FCase && AEvent->type() == QEvent::MouseButtonDblClick) {
    auto* e = static_cast<QMouseEvent*>(AEvent);
    if (e->button() == Qt::LeftButton) {
      // Qt sends the double click in place of the second press, so a press and a release are made
      // up here at the same position. Returning true keeps the double click itself from the check
      // box; the real release still follows.
      QMouseEvent presse(QEvent::MouseButtonPress, e->position(), e->globalPosition(), Qt::LeftButton, Qt::LeftButton,
                         e->modifiers());
      QCoreApplication::sendEvent(FCase, &presse);
      QMouseEvent relache(QEvent::MouseButtonRelease, e->position(), e->globalPosition(), Qt::LeftButton, Qt::NoButton,
                          e->modifiers());
      QCoreApplication::sendEvent(FCase, &relache);
      return true;
    }
  }
  return TKrCustomGroupBox::eventFilter(AObjet, AEvent);
}

// ---------------------------------------------------------------------------------------------
TKrSkinCheckBoxGroupBox::TKrSkinCheckBoxGroupBox(QWidget* AParent)
    : TKrCustomCheckBoxGroupBox(AParent), TSkinnableDelegue(this) {
  SetOnInitialiseSkinData([this](TKrbsSkinData* s) {
    const TJeuxCouleurs& jeu = s->SkinJeuxCouleurs();
    SetColor(jeu.CouleurLight);
    CaseTitre()->CouleurMarque = jeu.CouleurFoncee;
    CaseTitre()->CouleurEnfoncee = jeu.CouleurMoyen1;
    CaseTitre()->update();
    GetCouleurBordure().SetCouleurActive(jeu.CouleurMoyen1);
    // Goes through changeEvent, which passes the font on to the check box and lays the box out
    // again.
    setFont(PoliceDepuisSkin(font(), s->Police(KPolice)));
    update();
  });
}

int32_t TKrSkinCheckBoxGroupBox::QueryInterface(const TGUID& iid, void** obj) {
  if (TSkinnableDelegue::QueryInterface(iid, obj) == S_OK_) return S_OK_;
  return TKrCustomGroupBox::QueryInterface(iid, obj);
}

void TKrSkinCheckBoxGroupBox::paintEvent(QPaintEvent* AEvent) {
  SkinInformations().InitSiNecessaire();
  TKrCustomCheckBoxGroupBox::paintEvent(AEvent);
}
