/*
 * Gives containers the skin's lightest colour and passes it on to their children through the
 * palette. Each constructor installs a handler for arriving skin data, and each paintEvent asks
 * for that data first, so the handler can set the colour before the background is filled. Frame
 * and plain panel also ask as soon as they get a parent. Two helpers at the end position controls
 * next to each other.
 */
#include "ui/controls/KrSkinPanel.h"

#include <QEvent>

namespace {
// The widget's background role takes the colour, so that children following their parent's
// colour find it.
void CouleurPalette(QWidget& AWidget, TColor AColor) {
  QPalette pal = AWidget.palette();
  pal.setColor(QPalette::Window, VersQColor(AColor));
  AWidget.setPalette(pal);
}

void InitSiSansSkin(TSkinnableDelegue& ASkinnable) {
  // A widget being destroyed or without parent looks for nothing.
  ASkinnable.SkinInformations().InitSiNecessaire();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
TKrSkinFrame::TKrSkinFrame(QWidget* AOwner, TKrbsSkinData* ASkinData) : TKrFrame(AOwner), TSkinnableDelegue(this) {
  setObjectName(QString());
  // The handler has to be in place before skin data is set below. OnPostInitSkinData is still
  // empty at that point, as the caller can only assign it after construction.
  SetOnInitialiseSkinData([this](TKrbsSkinData* s) { SkinRecue(s); });
  if (ASkinData != nullptr) SetKrSkinData(ASkinData);
}

TKrSkinFrame::~TKrSkinFrame() {
  // Runs while the frame's members and child widgets still exist.
  if (OnDestroy) OnDestroy();
}

void TKrSkinFrame::SkinRecue(TKrbsSkinData* ASkinData) {
  FColor = ASkinData->SkinJeuxCouleurs().CouleurLight;
  CouleurPalette(*this, FColor);
  update();
  // Called last, so that the receiver already finds the new colour in Color().
  if (OnPostInitSkinData) OnPostInitSkinData(ASkinData);
}

bool TKrSkinFrame::event(QEvent* AEvent) {
  const bool r = TKrFrame::event(AEvent);
  // The base class has handled the event by now. A frame that was just detached has no parent to
  // search and is left alone.
  if (AEvent->type() == QEvent::ParentChange && parentWidget() != nullptr) InitSiSansSkin(*this);
  return r;
}

void TKrSkinFrame::showEvent(QShowEvent* AEvent) {
  TKrFrame::showEvent(AEvent);
  // Showing and hiding call the same function without an argument; the receiver has to ask the
  // frame which of the two happened.
  if (OnShowingChanged) OnShowingChanged();
}

void TKrSkinFrame::hideEvent(QHideEvent* AEvent) {
  TKrFrame::hideEvent(AEvent);
  if (OnShowingChanged) OnShowingChanged();
}

void TKrSkinFrame::paintEvent(QPaintEvent*) {
  InitSiSansSkin(*this);
  QPainter p(this);
  p.fillRect(rect(), VersQColor(FColor));
}

// ---------------------------------------------------------------------------------------------
TKrCustomSkinPanel::TKrCustomSkinPanel(QWidget* AParent)
    : QWidget(AParent), TSkinnableDelegue(this), FTransmetteur(this) {
  // Goes through the virtual InitSkinData, so a derived panel can replace the reaction.
  SetOnInitialiseSkinData([this](TKrbsSkinData* s) { InitSkinData(s); });
}

int32_t TKrCustomSkinPanel::QueryInterface(const TGUID& iid, void** obj) {
  // The cast matters: with several bases, the interface part lies at another address than the
  // panel itself, and a void pointer would not be adjusted later.
  if (obj != nullptr && iid == ITransmetteurActivable::IID) {
    *obj = static_cast<ITransmetteurActivable*>(this);
    return S_OK_;
  }
  return TSkinnableDelegue::QueryInterface(iid, obj);
}

// With FGestionActivation off, SetEnabled(false) makes Enabled() false while Qt's isEnabled()
// stays as it was. SetGestionActivation only stores its flag, so switch it before calling this for
// the state to reach the children.
void TKrCustomSkinPanel::SetEnabled(bool AEnabled) {
  FEnabled = AEnabled;
  if (FGestionActivation) {
    setEnabled(AEnabled);
    MAJActivationDesDescandants(AEnabled);
  } else {
    // Qt would disable every child: the widget stays enabled and only the flag changes.
    update();
  }
}

void TKrCustomSkinPanel::SetColor(TColor AColor) {
  FColor = AColor;
  CouleurPalette(*this, AColor);
  update();
}

void TKrCustomSkinPanel::InitSkinData(TKrbsSkinData* ASkinData) {
  // Replaces a colour set earlier by the caller; one that should last belongs in
  // OnPostInitSkinData, which runs afterwards.
  SetColor(ASkinData->SkinJeuxCouleurs().CouleurLight);
  if (OnPostInitSkinData) OnPostInitSkinData(ASkinData);
}

void TKrCustomSkinPanel::PreResize() {
  if (OnPreResize) OnPreResize(this);
}

void TKrCustomSkinPanel::PostResize() {
  if (OnPostResize) OnPostResize(this);
}

void TKrCustomSkinPanel::resizeEvent(QResizeEvent* AEvent) {
  // Qt sends this event once the geometry has changed, so PreResize already sees the new size too.
  PreResize();
  QWidget::resizeEvent(AEvent);
  PostResize();
}

bool TKrCustomSkinPanel::event(QEvent* AEvent) {
  const bool r = QWidget::event(AEvent);
  if (AEvent->type() == QEvent::ParentChange && parentWidget() != nullptr) InitSiSansSkin(*this);
  return r;
}

void TKrCustomSkinPanel::paintEvent(QPaintEvent*) {
  InitSiSansSkin(*this);
  QPainter p(this);
  p.fillRect(rect(), VersQColor(FColor));
  // Paints over the background with the same painter, which is valid only during the call.
  if (OnPaint) OnPaint(this, p);
}

// ---------------------------------------------------------------------------------------------
TKrSkinPanelArrondi::TKrSkinPanelArrondi(QWidget* AParent) : TKrPanelArrondi(AParent), TSkinnableDelegue(this) {
  SetOnInitialiseSkinData([this](TKrbsSkinData* s) {
    const TJeuxCouleurs& jeu = s->SkinJeuxCouleurs();
    SetColor(jeu.CouleurLight);
    // SetColor serves the panel's own drawing; the palette is for children that follow their
    // parent's colour.
    CouleurPalette(*this, jeu.CouleurLight);
    GetCouleurBordure().SetCouleurActive(jeu.CouleurFoncee);
    GetCouleurBordure().SetCouleurInactive(jeu.CouleurFoncee);
  });
}

int32_t TKrSkinPanelArrondi::QueryInterface(const TGUID& iid, void** obj) {
  // An interface that both bases know is answered by the skin side.
  if (TSkinnableDelegue::QueryInterface(iid, obj) == S_OK_) return S_OK_;
  return TArrondissableDelegue::QueryInterface(iid, obj);
}

void TKrSkinPanelArrondi::paintEvent(QPaintEvent* AEvent) {
  InitSiSansSkin(*this);
  TKrPanelArrondi::paintEvent(AEvent);
}

// ---------------------------------------------------------------------------------------------
void PlacerApresLibelle(QWidget* AControl, const QWidget* ALibelle, int AOffset) {
  if (AControl == nullptr) return;
  // x() is relative to the parent, so control and label should share one. A label at 10, 50 wide,
  // with offset 5 gives 65; without a label the result is 5.
  AControl->move(AOffset + (ALibelle != nullptr ? ALibelle->x() + ALibelle->width() : 0), AControl->y());
}

void PlacerAGaucheDe(QWidget* ABouton, const QWidget* AAutre, int AEcart) {
  if (ABouton == nullptr) return;
  int reference = 0;
  if (AAutre != nullptr)
    reference = AAutre->x();
  else if (ABouton->parentWidget() != nullptr)
    reference = ABouton->parentWidget()->contentsRect().width();
  // With the other control at 200, a button 80 wide and a gap of 6, the left edge is 114. The
  // button's current width counts, so size it first.
  ABouton->move(reference - ABouton->width() - AEcart, ABouton->y());
}
