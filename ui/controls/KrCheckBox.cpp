/*
 * Draws and drives check boxes and radio buttons, with their sizing, mouse, keyboard and focus
 * behaviour. The common base turns a released mouse button, a released key or an accelerator into
 * Click, which calls the derived class's Basculer; that changes the state through SetState or
 * SetChecked, and these store it before calling Changement. There a check box reports to OnClick,
 * while a radio button first unchecks the others of its group. Retailler must be run after
 * whatever changes the caption, font or wrapping, since the painting relies on the same measures.
 */
#include "ui/controls/KrCheckBox.h"
#include "ui/controls/EnfantsDirects.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>

#include "ui/controls/PeintureSkin.h"
#include "ui/graphics/JeuxCouleurs.h"
#include "ui/graphics/Polices.h"
#include "ui/graphics/UtilitairesAffichage.h"

namespace {
// The radio button that lost the focus just now (cleared once the focus change is over).
QPointer<TKrCustomRadioButton> GRadioPrecedent;
}  // namespace

TKrCustomCBRB::TKrCustomCBRB(QWidget* AParent)
    : QWidget(AParent),
      CouleurMarque(JeuxCouleursNeutre().CouleurFoncee),
      CouleurCadre(JeuxCouleursNeutre().CouleurMoyen1),
      CouleurInactive(JeuxCouleursNeutre().CouleurMoyen1),
      CouleurEnfoncee(JeuxCouleursNeutre().CouleurMoyen1),
      FColor(JeuxCouleursNeutre().CouleurLight) {
  setFont(PoliceArial(8));
  resize(93, 17);
  setFocusPolicy(Qt::StrongFocus);
  // Cleared last: Retailler does nothing while FCreation is set, so the font and size set above do
  // not start a fitting during construction.
  FCreation = false;
}

TKrCustomCBRB::~TKrCustomCBRB() { FDestruction = true; }

void TKrCustomCBRB::SetCaption(const QString& ACaption) {
  if (ACaption == FCaption) return;
  FCaption = ACaption;
  Retailler();
  update();
}

void TKrCustomCBRB::SetAutoSize(bool v) {
  FAutoSize = v;
  Retailler();
}

void TKrCustomCBRB::SetWordWrap(bool v) {
  if (v == FWordWrap) return;
  FWordWrap = v;
  Retailler();
}

void TKrCustomCBRB::SetChecked(bool AChecked) {
  // A grayed control has FChecked false, so the state is tested too; otherwise SetChecked(false)
  // could not take it out of gray.
  if (AChecked == FChecked && FState != cbGrayed) return;
  FChecked = AChecked;
  FState = AChecked ? cbChecked : cbUnchecked;
  update();
  // Called once the new state is stored, so a handler that reads Checked or State sees the new
  // value.
  Changement();
}

void TKrCustomCBRB::SetState(TCheckBoxState AState) {
  if (FDestruction) return;
  // There is no test for an equal state: setting the same one again still notifies.
  FState = AState;
  FChecked = AState == cbChecked;
  update();
  Changement();
}

void TKrCustomCBRB::SetTransparent(bool v) {
  FTransparent = v;
  update();
}

TColor TKrCustomCBRB::Color() const {
  // Read from the parent's palette at each call, so a change of the parent's colour shows at the
  // next paint without being copied here.
  if (FParentColor && parentWidget() != nullptr) return DepuisQColor(parentWidget()->palette().color(parentWidget()->backgroundRole()));
  return FColor;
}

void TKrCustomCBRB::SetColor(TColor AColor) {
  FColor = AColor;
  FParentColor = false;
  update();
}

void TKrCustomCBRB::SetParentColor(bool v) {
  FParentColor = v;
  update();
}

void TKrCustomCBRB::Click() { Basculer(); }

bool TKrCustomCBRB::EstFocalise() const { return TabStop() && hasFocus(); }

int TKrCustomCBRB::HauteurW() const { return TKrRetaillageObjet::HauteurTexteSelonPolice(font(), QStringLiteral("W")); }

int TKrCustomCBRB::LargeurDisponible() const {
  // The inverse of the width computed in Retailler; the two must change together, or wrapped text
  // would be measured for a width it does not get.
  if (EstCaseACocher()) return width() - KTailleCase - 14 + (FCaption.isEmpty() ? 12 : 0);
  return width() - KTailleCase - 12;
}

QSize TKrCustomCBRB::TailleTexte() const {
  const QFontMetrics fm(font());
  const int hw = HauteurW();
  if (FWordWrap) {
    // The height of 100000 stands for "no limit", so the result is the full height of the wrapped
    // text. The width is kept at 1 or more for a control narrower than its box and margins.
    const QRect r = fm.boundingRect(QRect(0, 0, std::max(1, LargeurDisponible()), 100000),
                                    Qt::TextWordWrap | Qt::TextShowMnemonic, FCaption);
    return {r.width(), std::max(hw, r.height())};
  }
  // Measured without the "&" marks, which are not drawn; an empty caption still has the height of
  // one line.
  const int largeur = TKrRetaillageObjet::LargeurTexteSelonPolice(font(), TexteSansAccelerateur(FCaption));
  return {largeur, hw};
}

void TKrCustomCBRB::Retailler() {
  if (!FAutoSize || FCreation) return;
  const QSize texte = TailleTexte();
  // The taller of box and text, plus margins: a text 14 high, with a box of at most 16, gives 14 +
  // 2 + 4 = 20.
  const int hauteur = std::max(KTailleCase, texte.height() + 2) + 4;
  int largeur = width();
  // A wrapped caption keeps the width it was given and adapts its height alone. Otherwise the
  // width follows the text, and a check box without a caption shrinks to KTailleCase + 2.
  if (!FWordWrap) {
    if (EstCaseACocher())
      largeur = texte.width() + KTailleCase + 14 - (FCaption.isEmpty() ? 12 : 0);
    else
      largeur = texte.width() + KTailleCase + 12;
  }
  // resize comes back here through the derived classes' resizeEvent; the comparison ends that
  // loop, as the second pass finds the computed size already in place.
  if (largeur != width() || hauteur != height()) resize(largeur, hauteur);
  update();
}

bool TKrCustomCBRB::CaractereDialogue(QChar ACaractere) {
  const QChar acc = Accelerateur(FCaption);
  if (acc.isNull() || acc != ACaractere || !isEnabled() || !isVisible()) return false;
  // Taking the focus runs other controls' handlers, which may destroy this one: the pointer is
  // checked before Click. The key counts as taken either way.
  QPointer<TKrCustomCBRB> moi(this);
  if (focusPolicy() != Qt::NoFocus) setFocus(Qt::ShortcutFocusReason);
  if (moi != nullptr) Click();
  return true;
}

void TKrCustomCBRB::paintEvent(QPaintEvent*) {
  // Everything is drawn into an image and copied to the screen in one go, so that no half-drawn
  // state appears.
  QImage image(size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    if (FTransparent)
      TKrDessinerObjet::DoTrans(p, this, true);
    else
      p.fillRect(rect(), VersQColor(Color()));
    const int hw = HauteurW();
    // Centres the box in the height hw + 6 that Retailler gives a single line when the text
    // decides the height. With a wrapped caption the box therefore stays near the top instead of
    // moving to the middle.
    const int y0 = (hw + 6 - KTailleCase) / 2;
    const bool droiteAGauche = layoutDirection() == Qt::RightToLeft;
    DessinerCase(p, droiteAGauche ? width() - 12 : 1, y0);

    const QSize texte = TailleTexte();
    const int haut = texte.height() > height() ? 1 : (height() - texte.height()) / 2;
    // These QRect corners are inclusive, hence the extra - 1 on the right edge.
    const QRect zone = droiteAGauche ? QRect(QPoint(6, haut), QPoint(width() - KTailleCase - 6 - 1, height() - 2))
                                     : QRect(QPoint(KTailleCase + 6, haut), QPoint(width() - 6 - 1, height() - 2));
    p.setFont(font());
    p.setPen(VersQColor(isEnabled() ? CouleurTexte : CouleurInactive));
    p.setBrush(Qt::NoBrush);
    const int format = (FWordWrap ? Qt::TextWordWrap : Qt::TextSingleLine) | Qt::TextShowMnemonic | Qt::AlignTop |
                       (droiteAGauche ? Qt::AlignRight : Qt::AlignLeft);
    p.drawText(zone, format, FCaption);

    if (EstFocalise()) {
      const int h = height();
      const int f = std::max(KTailleCase, texte.height() + 2) + 4;
      int haut2 = 1, bas = h - 1;
      // On a control taller than its fitted height the focus rectangle surrounds the content only:
      // with h = 30 and f = 20, haut2 is 5 + 2 = 7 and bas is 25 - 2 = 23.
      if (h >= f) {
        haut2 = (h - f) / 2 + 2;
        bas = (h + f) / 2 - 2;
      }
      // The same extent as in Retailler, so the rectangle ends with the caption even when the
      // control is wider.
      int etendue = texte.width() + KTailleCase + (EstCaseACocher() ? 14 : 12);
      if (EstCaseACocher() && FCaption.isEmpty()) etendue -= 12;
      int droite = std::min(etendue, width()) - 5;
      if (EstCaseACocher() && FCaption.isEmpty()) droite += 6;
      const QRect focus = droiteAGauche ? QRect(QPoint(width() - std::min(etendue, width()) + 5, haut2), QPoint(width() - 1, bas - 1))
                                        : QRect(QPoint(0, haut2), QPoint(droite - 1, bas - 1));
      DessinerRectanglePointille(p, focus, clBlack);
    }
  }
  QPainter ecran(this);
  ecran.drawImage(0, 0, image);
}

void TKrCustomCBRB::mousePressEvent(QMouseEvent* AEvent) {
  if (AEvent->button() != Qt::LeftButton) return;
  // The press only shows the pushed look and takes the focus; the click waits for the release,
  // which cancels it when made outside the control.
  FPresse = true;
  if (isEnabled() && focusPolicy() != Qt::NoFocus) setFocus(Qt::MouseFocusReason);
  update();
}

void TKrCustomCBRB::mouseReleaseEvent(QMouseEvent* AEvent) {
  if (AEvent->button() != Qt::LeftButton || !FPresse) return;
  // Cleared before Click, so a repaint made by the handler no longer shows the box pushed.
  FPresse = false;
  update();
  if (rect().contains(AEvent->position().toPoint())) Click();
}

void TKrCustomCBRB::keyPressEvent(QKeyEvent* AEvent) {
  // Returning without the base class leaves the event accepted, so Enter does not travel up to the
  // window, where the dispatcher would offer it to the other controls.
  if (ValiderParClavier() && (AEvent->key() == Qt::Key_Space || AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter))
    return;  // taken: the release clicks
  QWidget::keyPressEvent(AEvent);
}

void TKrCustomCBRB::keyReleaseEvent(QKeyEvent* AEvent) {
  const int k = AEvent->key();
  // Automatic repeats are left out, so holding the key down toggles once, at the real release.
  if (ValiderParClavier() && !AEvent->isAutoRepeat() && (k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter) &&
      hasFocus() && isEnabled()) {
    update();
    Click();
    return;
  }
  QWidget::keyReleaseEvent(AEvent);
}

void TKrCustomCBRB::focusInEvent(QFocusEvent* AEvent) {
  QWidget::focusInEvent(AEvent);
  if (!FDestruction) update();
}

void TKrCustomCBRB::focusOutEvent(QFocusEvent* AEvent) {
  QWidget::focusOutEvent(AEvent);
  if (!FDestruction) update();
}

void TKrCustomCBRB::changeEvent(QEvent* AEvent) {
  QWidget::changeEvent(AEvent);
  if (AEvent->type() == QEvent::FontChange) Retailler();
  if (AEvent->type() == QEvent::EnabledChange) update();
}

void TKrCustomCBRB::showEvent(QShowEvent* AEvent) {
  QWidget::showEvent(AEvent);
  // Accelerators work only once the dispatcher exists; showing any of these controls is enough to
  // create it.
  TDispatcheurDialogue::Installer(this);
  Retailler();
}

// ---------------------------------------------------------------------------------------------
TKrCustomCheckBox::TKrCustomCheckBox(QWidget* AParent) : TKrCustomCBRB(AParent) {}

void TKrCustomCheckBox::Changement() {
  // Follows the state, not the mouse: a change made by code calls OnClick as well.
  if (OnClick) OnClick(this);
}

void TKrCustomCheckBox::Basculer() {
  if (!isEnabled()) return;
  // With AllowGrayed the cycle is unchecked, grayed, checked, unchecked; without it the gray step
  // is skipped, but a control set to gray by code still leaves it for checked.
  switch (State()) {
    case cbUnchecked:
      SetState(AllowGrayed() ? cbGrayed : cbChecked);
      break;
    case cbChecked:
      SetState(cbUnchecked);
      break;
    case cbGrayed:
      SetState(cbChecked);
      break;
  }
}

void TKrCustomCheckBox::DessinerCase(QPainter& APainter, int ALeft, int AY0) {
  const bool actif = isEnabled();
  APainter.setPen(VersQColor(actif ? CouleurCadre : CouleurInactive));
  APainter.setBrush(Qt::NoBrush);
  // drawRect with a one-pixel pen covers one pixel more than the size it is given, hence the - 1;
  // the interior below then starts inside that frame.
  APainter.drawRect(ALeft, AY0, KTailleCase - 1, KTailleCase - 1);
  const QRect dedans(ALeft + 1, AY0 + 1, KTailleCase - 2, KTailleCase - 2);
  // A disabled box that is not pushed gets no fill, and the control's background shows through.
  if (Presse())
    APainter.fillRect(dedans, VersQColor(CouleurEnfoncee));
  else if (actif)
    APainter.fillRect(dedans, VersQColor(CouleurFond));
  if (State() == cbUnchecked) return;
  const TColor marque = actif ? CouleurMarque : CouleurInactive;
  const QRect r(ALeft + (KTailleCase - KTailleMarque) / 2, AY0 + (KTailleCase - KTailleMarque) / 2, KTailleMarque, KTailleMarque);
  if (State() == cbChecked) {
    APainter.fillRect(r, VersQColor(marque));
  } else {
    QImage hachures(r.size(), QImage::Format_ARGB32);
    hachures.fill(Qt::transparent);
    TKrDessinerObjet::DessinerHachures(hachures, hachures.rect(), 3, 1, marque);
    APainter.drawImage(r.topLeft(), hachures);
  }
}

void TKrCustomCheckBox::resizeEvent(QResizeEvent* AEvent) {
  Retailler();
  TKrCustomCBRB::resizeEvent(AEvent);
}

void TKrCustomCheckBox::paintEvent(QPaintEvent* AEvent) {
  // A paint that comes back while one is running is dropped instead of recursing.
  if (FPeintureEnCours) return;
  FPeintureEnCours = true;
  TKrCustomCBRB::paintEvent(AEvent);
  FPeintureEnCours = false;
}

// ---------------------------------------------------------------------------------------------
TKrCustomRadioButton::TKrCustomRadioButton(QWidget* AParent) : TKrCustomCBRB(AParent) {}

void TKrCustomRadioButton::Changement() {
  // Unchecking the siblings below comes back here on each of them; this return ends the chain and
  // keeps OnClick for the button that became checked.
  if (!Checked()) return;
  // The tab stop follows the checked button, so Tab enters the group at the current choice.
  SetTabStop(true);
  if (parentWidget() != nullptr)
    for (auto* r : EnfantsDirects<TKrCustomRadioButton>(parentWidget()))
      if (r != this && r->FGroupeIndex == FGroupeIndex) {
        r->SetChecked(false);
        r->SetTabStop(false);
      }
  // Called after the siblings are cleared, so the handler finds a single checked button among
  // those of the same parent and FGroupeIndex.
  if (OnClick) OnClick(this);
}

void TKrCustomRadioButton::Basculer() {
  // A click never unchecks a radio button; that happens when another of its group is chosen.
  if (!Checked()) SetChecked(true);
  update();
}

void TKrCustomRadioButton::DessinerCase(QPainter& APainter, int ALeft, int AY0) {
  const bool actif = isEnabled();
  APainter.setRenderHint(QPainter::Antialiasing, false);
  APainter.setPen(VersQColor(actif ? CouleurCadre : CouleurInactive));
  if (Presse())
    APainter.setBrush(VersQColor(CouleurEnfoncee));
  else if (actif)
    APainter.setBrush(VersQColor(CouleurFond));
  else
    APainter.setBrush(Qt::NoBrush);
  APainter.drawEllipse(ALeft, AY0, KTailleCase - 1, KTailleCase - 1);
  if (!Checked()) return;
  // The margin that centres the point within the circle.
  const int g = (KTailleCase - KTaillePoint) / 2;
  const QColor marque = VersQColor(actif ? CouleurMarque : CouleurInactive);
  APainter.setPen(marque);
  APainter.setBrush(marque);
  APainter.drawEllipse(ALeft + g, AY0 + g, KTaillePoint - 1, KTaillePoint - 1);
}

void TKrCustomRadioButton::resizeEvent(QResizeEvent* AEvent) {
  TKrCustomCBRB::resizeEvent(AEvent);
  Retailler();
}

void TKrCustomRadioButton::focusInEvent(QFocusEvent* AEvent) {
  TKrCustomCBRB::focusInEvent(AEvent);
  // Focus arriving from a sibling radio button (arrow keys) selects this one.
  QPointer<TKrCustomRadioButton> precedent = GRadioPrecedent;
  // Emptied before Click, so that a focus change made by the handler does not find an outdated
  // button.
  GRadioPrecedent = nullptr;
  if (precedent != nullptr && precedent != this && precedent->parentWidget() == parentWidget()) Click();
}

void TKrCustomRadioButton::focusOutEvent(QFocusEvent* AEvent) {
  // Qt sends the loss of focus before the gain, so the button gaining the focus finds this one in
  // its focusInEvent. The queued call runs after both; without it, a later return from another
  // kind of control would still look like a move between radio buttons and select one.
  GRadioPrecedent = this;
  // Forgotten once the focus change is over, whoever takes the focus.
  QMetaObject::invokeMethod(qApp, [] { GRadioPrecedent = nullptr; }, Qt::QueuedConnection);
  TKrCustomCBRB::focusOutEvent(AEvent);
}

void TKrCustomRadioButton::keyPressEvent(QKeyEvent* AEvent) {
  const int k = AEvent->key();
  const bool suivant = k == Qt::Key_Down || k == Qt::Key_Right;
  const bool precedent = k == Qt::Key_Up || k == Qt::Key_Left;
  if ((suivant || precedent) && parentWidget() != nullptr) {
    QList<TKrCustomRadioButton*> freres;
    // Disabled and hidden buttons are left out, so the arrows step over them.
    for (auto* r : EnfantsDirects<TKrCustomRadioButton>(parentWidget()))
      if (r->isEnabled() && r->isVisible()) freres.append(r);
    const auto i = freres.indexOf(this);
    if (i >= 0 && freres.size() > 1) {
      const auto n = freres.size();
      // Wraps at both ends: with 3 buttons, Up from index 0 gives (0 + 2) % 3 = 2 and Down from
      // index 2 gives 3 % 3 = 0. Only the focus moves here; the selection follows in the
      // focusInEvent of the button reached.
      freres[(i + (suivant ? 1 : n - 1)) % n]->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
  TKrCustomCBRB::keyPressEvent(AEvent);
}
