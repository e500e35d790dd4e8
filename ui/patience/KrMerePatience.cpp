/*
 * Implements a frameless progress window in three layers: the base keeps the progress state and
 * the sizing rules, the skinnable layer creates and places the controls, and the last one takes
 * its colours from a skin. Construction has two steps, since the initialisation calls virtual
 * methods that build the controls and so needs the complete object. Changes of value end in
 * DonnerValeursBarre, which copies the state to the bar, sometimes after a throttle. Changes of
 * text or options go through Redimensionner, which measures the visible controls, resizes the
 * window and has them placed. The window's life is governed by its reference count.
 */
#include "ui/patience/KrMerePatience.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "foundation/time/Horloge.h"
#include "ui/controls/KrbsSkinButton.h"
#include "ui/controls/KrbsSkinCtrls.h"
#include "ui/controls/PeintureSkin.h"
#include "ui/graphics/ImagesRessources.h"
#include "ui/graphics/JeuxCouleurs.h"
#include "ui/graphics/Polices.h"
#include "ui/saisie/KrGaugeInfinie.h"

namespace {

// A wrapped label's height depends on its width, so its size hint would not give the height it
// takes at the width it really has.
int HauteurLabel(const QLabel* ALabel) {
  return ALabel->wordWrap() ? ALabel->heightForWidth(ALabel->width()) : ALabel->sizeHint().height();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TKrMerePatience

TKrMerePatience::TKrMerePatience()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint) {}

TKrMerePatience::~TKrMerePatience() = default;

int32_t TKrMerePatience::QueryInterface(const TGUID& iid, void** obj) {
  if (iid == IProgression::IID || iid == IInterface::IID) {
    *obj = static_cast<IProgression*>(this);
    // The pointer handed out carries a reference that the caller must release.
    _AddRef();
    return S_OK_;
  }
  *obj = nullptr;
  return E_NOINTERFACE_;
}

int32_t TKrMerePatience::_Release() {
  // The count is kept in a local because the member no longer exists after the delete. The caller
  // must not use the window once this returns 0.
  const int32_t n = --FReferences;
  if (n == 0) delete this;
  return n;
}

// To be called once, on a complete object: it calls virtual methods, and a second call would
// create a second set of controls. PreparerFenetre goes first because it sets the margins and
// minimum size read below.
void TKrMerePatience::Initialiser(const QString& ATexte, uint8_t AOptions) {
  PreparerFenetre();
  setFont(PoliceArial(9));
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, Qt::black);
  setPalette(palette);
  FInterruption = false;
  const QMargins bordure = contentsMargins();
  resize(std::max(minimumWidth(), 400 + bordure.left() + bordure.right()),
         std::max(minimumHeight(), 80 + bordure.top() + bordure.bottom()));
  // Centred on the provisional size; the final Redimensionner keeps the top-left corner, so a
  // larger window extends to the right and downwards.
  if (QScreen* ecran = QGuiApplication::primaryScreen())
    move(ecran->availableGeometry().center() - rect().center());

  FMinimum = 0;
  FMaximum = 100;
  FValeur = 0;
  FDernierRafraichissement = 0;
  FOptions = AOptions;

  // Plain text format shows any markup in the caller's text literally. The fixed width gives
  // wrapped labels a known width before the first layout, which HauteurLabel relies on.
  auto creerLabel = [this](const QString& ATexteLabel, bool AEnveloppe) {
    auto* l = new QLabel(ATexteLabel, this);
    l->setTextFormat(Qt::PlainText);
    if (AEnveloppe) {
      l->setWordWrap(true);
      l->setFixedWidth(KLargeurTextes);
    }
    return l;
  };
  FLabelTexte = creerLabel(ATexte, true);
  FLabelInfo = creerLabel(QString(), true);
  FLabelPatienter = creerLabel(LoadResString(KrPatience_RS_VeuillezPatienter), false);
  FBarre = CreerBarreProgression(AOptions);
  FJauge = CreerJaugeInfinie();
  FLogo = new QLabel(this);
  FLogo->setScaledContents(true);
  FLogo->setPixmap(QPixmap::fromImage(ImageAvecTransparence(
      ChargerImageRessource(TKrPngImage::ClasseGraphique, QStringLiteral("LogoCorvaneFairePatienter"))->Image())));
  FBouton = CreerBoutonInterrompre();

  // These three need all the controls to exist. Visibility is settled before Redimensionner, which
  // leaves hidden controls out of its sums.
  AppliquerOptions();
  RafraichirProgression();
  Redimensionner();
}

// The endless gauge and the progress bar exclude each other: exactly one of them is shown.
void TKrMerePatience::AppliquerOptions() {
  const bool jauge = FOptions & OptionsProgression::JaugeInfinie;
  FJauge->setVisible(jauge);
  FBarre->setVisible(!jauge);
  FLabelInfo->setVisible(FOptions & OptionsProgression::TexteInfo);
  FBouton->setVisible(FOptions & OptionsProgression::Interruptible);
}

// Sums the heights of the visible rows with a gap before each row after the first. With a text 20
// high, no info, a bar of 16 and a button of 25 taller than the waiting label, the height is 20 +
// 16 + 25 + 2 * KEcart, raised to 80 if less. The rows counted here must match those
// DisposerControles places.
void TKrMerePatience::Redimensionner() {
  int hauteur = HauteurLabel(FLabelTexte);
  for (QWidget* w : {static_cast<QWidget*>(FLabelInfo), FJauge, FBarre}) {
    if (w->isHidden()) continue;
    hauteur += (w == FLabelInfo ? HauteurLabel(FLabelInfo) : w->height()) + KEcart;
  }
  const bool bouton = !FBouton->isHidden();
  const QSize patienter = FLabelPatienter->sizeHint();
  hauteur += std::max(patienter.height(), bouton ? FBouton->height() : 0) + KEcart;
  hauteur = std::max(hauteur, 80);
  int largeur = std::max(FLabelInfo->width(), FLabelTexte->width());
  if (bouton) largeur = std::max(largeur, patienter.width() + FBouton->width() + KEcart);
  // The height is added to the width because the logo is a square as tall as the client area,
  // placed left of the texts.
  largeur = std::max(largeur + hauteur + KEcart, 400);
  // The sizes above are the client area's; the window adds its border.
  const QMargins bordure = contentsMargins();
  resize(std::max(largeur + bordure.left() + bordure.right(), minimumWidth()),
         std::max(hauteur + bordure.top() + bordure.bottom(), minimumHeight()));
  DisposerControles();
}

// Paints at once instead of queuing an update, as the caller may be busy and not return to the
// event loop for a while.
void TKrMerePatience::RepeindreSiVisible() {
  if (isVisible()) repaint();
}

void TKrMerePatience::AfficherTexte(const QString& ATexte) {
  FLabelTexte->setText(ATexte);
  Redimensionner();
  RepeindreSiVisible();
}

void TKrMerePatience::SetTexteInfoProgression(const QString& ATexte) {
  FLabelInfo->setText(ATexte);
  Redimensionner();
  RepeindreSiVisible();
}

// The value is stored as given; only Avancer brings it back within the bounds.
void TKrMerePatience::SetValeur(uint32_t AValeur) {
  if (AValeur == FValeur) return;
  FValeur = AValeur;
  RafraichirLimite();
}

// Counting up starts again from the new minimum, even if it is the same as before; a countdown
// keeps its value.
void TKrMerePatience::SetValeurMin(uint32_t AValeur) {
  FMinimum = AValeur;
  if (!Decompte()) FValeur = AValeur;
  RafraichirProgression();
}

// A countdown starts again from the new maximum. An unchanged maximum returns early, so it does
// not restart a countdown.
void TKrMerePatience::SetValeurMax(uint32_t AValeur) {
  if (AValeur == FMaximum) return;
  FMaximum = AValeur;
  if (Decompte()) FValeur = AValeur;
  RafraichirProgression();
}

// The values are unsigned, so both directions guard against wrapping. Counting down from 3 by 5
// gives 0, then the minimum if that is higher. Counting up from 98 by 5 gives 103, brought back to
// a maximum of 100, and a sum beyond 32 bits stops at UINT32_MAX before the clamp.
void TKrMerePatience::Avancer(uint32_t APas) {
  if (Decompte())
    FValeur -= std::min(APas, FValeur);
  else
    FValeur = APas > UINT32_MAX - FValeur ? UINT32_MAX : FValeur + APas;
  if (FValeur < FMinimum) FValeur = FMinimum;
  if (FValeur > FMaximum) FValeur = FMaximum;
  RafraichirLimite();
}

void TKrMerePatience::SetOptions(uint8_t AOptions) {
  FOptions = AOptions;
  AppliquerOptions();
  Redimensionner();
  RepeindreSiVisible();
}

// With the throttle option, a change that follows the last refresh too closely is not displayed.
// It is not lost: FValeur holds it and the next refresh shows it.
void TKrMerePatience::RafraichirLimite() {
  if ((FOptions & OptionsProgression::RafraichirLimite) && FRafraichi &&
      MillisecondesEcoulees() - FDernierRafraichissement < KDelaiRafraichissementMs)
    return;
  RafraichirProgression();
}

void TKrMerePatience::RafraichirProgression() {
  // The time is noted even without the throttle option, so switching the option on later measures
  // from the real last refresh.
  FDernierRafraichissement = MillisecondesEcoulees();
  FRafraichi = true;
  ++FNombreRafraichissements;
  DonnerValeursBarre();
}

// With Restant, a value of 30 out of 100 gives "70", and a value above the maximum gives "0"
// instead of wrapping. In a countdown the value already is what remains, so it is given unchanged.
QString TKrMerePatience::TexteBarre() const {
  const bool restant = (FOptions & OptionsProgression::Restant) && !Decompte();
  return QString::number(restant ? FMaximum - std::min(FValeur, FMaximum) : FValeur);
}

void TKrMerePatience::Afficher() {
  show();
  raise();
  // Draws the content before returning, so the window is not blank if the caller starts working
  // straight away.
  repaint();
}

void TKrMerePatience::Masquer() { hide(); }

void TKrMerePatience::keyPressEvent(QKeyEvent* AEvent) {
  if (AEvent->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(AEvent);
}

void TKrMerePatience::mousePressEvent(QMouseEvent* AEvent) {
  // The window has no title bar, so a left press anywhere that reaches it starts a move handled by
  // the system. The window handle is null until the native window exists.
  if (AEvent->button() == Qt::LeftButton && windowHandle()) windowHandle()->startSystemMove();
  QWidget::mousePressEvent(AEvent);
}

void TKrMerePatience::showEvent(QShowEvent* AEvent) {
  FDesactivees.Desactiver(this);
  QWidget::showEvent(AEvent);
}

void TKrMerePatience::hideEvent(QHideEvent* AEvent) {
  FDesactivees.Reactiver();
  QWidget::hideEvent(AEvent);
}

// ---------------------------------------------------------------------------------------------
// TKrCustomPatienceSkinnable

TKrCustomPatienceSkinnable::TKrCustomPatienceSkinnable() : TSkinnableDelegue(this), TArrondissableDelegue(this) {}

int32_t TKrCustomPatienceSkinnable::QueryInterface(const TGUID& iid, void** obj) {
  if (TKrMerePatience::QueryInterface(iid, obj) == S_OK_) return S_OK_;
  // The widget delegates count nothing, but this window does: what they hand out takes a
  // reference, which the caller's release gives back.
  if (TSkinnableDelegue::QueryInterface(iid, obj) == S_OK_ || TArrondissableDelegue::QueryInterface(iid, obj) == S_OK_) {
    _AddRef();
    return S_OK_;
  }
  return E_NOINTERFACE_;
}

// The cast holds because CreerBarreProgression creates this type; an override returning another
// kind of widget would break it. The same goes for Jauge().
TKrbsSkinGauge* TKrCustomPatienceSkinnable::Barre() const { return static_cast<TKrbsSkinGauge*>(FBarre); }

// Gives the window its own rounding and border instead of the parent's, and neutral colours that
// stay in place when no skin is supplied.
void TKrCustomPatienceSkinnable::PreparerFenetre() {
  SetRayonCourbure(8);
  SetParentRayonCourbure(false);
  SetParentCoinsArrondis(false);
  SetMAJRegion(true);
  SetBordure(true);
  SetLargeurBordure(2);
  GetCouleurBordure().SetCouleurActive(JeuxCouleursNeutre().CouleurFoncee);
  // The client area is inset by the border, where the outline paints its frame.
  setContentsMargins(KBordure, KBordure, KBordure, KBordure);
  setMinimumSize(400 + 2 * KBordure, 80 + 2 * KBordure);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, VersQColor(JeuxCouleursNeutre().CouleurClaire));
  setPalette(palette);
}

// The fixed height matters: Redimensionner reads the widget's height before any layout has taken
// place.
QWidget* TKrCustomPatienceSkinnable::CreerBarreProgression(uint8_t) {
  auto* barre = new TKrbsSkinGauge(this);
  barre->setFixedHeight(16);
  barre->setFont(PoliceArialPixels(14));
  barre->SetKrCouleur(3407667);
  return barre;
}

QWidget* TKrCustomPatienceSkinnable::CreerJaugeInfinie() {
  auto* jauge = new TKrGaugeInfinie(this);
  jauge->setFixedHeight(16);
  // The animation stays off at creation; AppliquerOptions starts it if the gauge is shown.
  jauge->SetStartAuto(false);
  jauge->SetCouleurFond(clWhite);
  jauge->SetNbImage(3);
  jauge->SetChangeCouleurPicture(true);
  jauge->SetCouleur(0x0000FF);  // red
  return jauge;
}

TKrGaugeInfinie* TKrCustomPatienceSkinnable::Jauge() const { return static_cast<TKrGaugeInfinie*>(FJauge); }

QWidget* TKrCustomPatienceSkinnable::CreerBoutonInterrompre() {
  auto* bouton = new TKrbsSkinButton(this);
  bouton->setFixedHeight(25);
  bouton->setFont(PoliceArialPixels(14));
  bouton->SetCanFocused(true);
  bouton->SetNumGlyphs(1);
  bouton->SetCharteGraphique(true);
  bouton->SetCaption(LoadResString(KrPatience_RS_Interrompre));
  bouton->AjusterLargeur();
  bouton->OnClick = [this](QObject*) { DemanderInterruption(); };
  return bouton;
}

void TKrCustomPatienceSkinnable::AppliquerOptions() {
  TKrMerePatience::AppliquerOptions();
  // Runs after the base has set the visibility, so the gauge is animated only when it is in use.
  Jauge()->SetStartAuto(!Jauge()->isHidden());
}

// The gauge takes signed integers, so larger values are capped: 3000000000 becomes 2147483647.
// Comparing first avoids needless updates, and the bounds go before the value so that it is set
// against the new range.
void TKrCustomPatienceSkinnable::DonnerValeursBarre() {
  auto* barre = Barre();
  const auto borne = [](uint32_t v) { return static_cast<int>(std::min<uint32_t>(v, INT32_MAX)); };
  if (barre->MinValue() != borne(FMinimum) || barre->MaxValue() != borne(FMaximum))
    barre->SetMinMax(borne(FMinimum), borne(FMaximum));
  if (barre->Value() != borne(FValeur)) barre->SetValue(borne(FValeur));
}

// Places the logo, then the visible labels and bars from top to bottom, then the waiting label and
// the button side by side on the last row.
void TKrCustomPatienceSkinnable::DisposerControles() {
  SetMAJRegion(true);
  const QRect client = contentsRect();
  const int cote = client.height();
  FLogo->setGeometry(client.left(), client.top(), cote, cote);
  const int x = client.left() + cote + KEcart;
  // QRect::right() is the last pixel inside, hence the + 1: a client area starting at 4 and 400
  // wide has a right() of 403 and ends at 404.
  const int largeur = client.right() + 1 - x;
  int y = client.top();
  for (QLabel* l : {FLabelTexte, FLabelInfo}) {
    if (l->isHidden()) continue;
    l->setGeometry(x, y, KLargeurTextes, HauteurLabel(l));
    y += l->height() + KEcart;
  }
  for (QWidget* w : {FJauge, FBarre}) {
    if (w->isHidden()) {
      // A hidden bar is parked above the window and takes no row.
      w->move(x, -100);
      continue;
    }
    w->setGeometry(x, y, largeur, w->height());
    y += w->height() + KEcart;
  }
  FLabelPatienter->adjustSize();
  FLabelPatienter->move(x, y);
  FBouton->move(x + FLabelPatienter->width() + KEcart, y);
  update();
}

// The controls must exist before the skin is passed down to the children, so the initialisation
// comes first.
void TKrCustomPatienceSkinnable::InitialiserSkinne(const QString& ATexte, uint8_t AOptions, TKrbsSkinData* ASkinData) {
  Initialiser(ATexte, AOptions);
  if (ASkinData) {
    SetKrSkinData(ASkinData);
    TOutilSkinnable::PropagerSkinData(this, ASkinData);
  }
}

void TKrCustomPatienceSkinnable::paintEvent(QPaintEvent*) {
  SkinInformations().InitSiNecessaire();
  QPainter p(this);
  // When the region is marked for update, it is handled by a call without a painter before the
  // outline is drawn.
  if (GetMAJRegion()) AppliquerArrondis(true, nullptr, FRegion, rect(), true);
  AppliquerArrondis(true, &p, FRegion, rect(), true);
}

void TKrCustomPatienceSkinnable::resizeEvent(QResizeEvent* AEvent) {
  // The rounded region depends on the window's size, so a resize marks it for update.
  SetMAJRegion(true);
  TKrMerePatience::resizeEvent(AEvent);
}

// ---------------------------------------------------------------------------------------------
// TKrSkinPatience

TKrSkinPatience* TKrSkinPatience::Creer() {
  return CreerAvecTexte(LoadResString(KrPatience_RS_TraitementEnCours), OptionsProgression::JaugeInfinie, nullptr);
}

// The initialisation is separate from the constructor, where virtual calls would not reach the
// overrides of derived classes. No reference is taken here on behalf of the caller.
TKrSkinPatience* TKrSkinPatience::CreerAvecTexte(const QString& ATexte, uint8_t AOptions, TKrbsSkinData* ASkinData) {
  auto* fenetre = new TKrSkinPatience();
  fenetre->InitialiserSkinne(ATexte, AOptions, ASkinData);
  return fenetre;
}

void TKrSkinPatience::InitialiserSkinne(const QString& ATexte, uint8_t AOptions, TKrbsSkinData* ASkinData) {
  TKrCustomPatienceSkinnable::InitialiserSkinne(ATexte, AOptions, ASkinData);
  // Replaces the neutral background and border with the skin's colours; without a skin they stay
  // as they are. The function is also called directly below, because the base call had already set
  // the skin before this handler was registered.
  auto appliquer = [this](TKrbsSkinData* ASkin) {
    if (!ASkin) return;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, VersQColor(ASkin->SkinJeuxCouleurs().CouleurLight));
    setPalette(palette);
    GetCouleurBordure().SetCouleurActive(ASkin->SkinJeuxCouleurs().CouleurFoncee);
    update();
  };
  SetOnInitialiseSkinData(appliquer);
  appliquer(ASkinData);
}
