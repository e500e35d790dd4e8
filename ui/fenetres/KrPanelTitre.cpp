/*
 * Builds and runs a title band whose contents are placed by a single layout pass, Disposer.
 * Setters that change the caption, the picture or the set of buttons end by calling it, and it may
 * change the band's own height and report that through SurHauteurChange. Fixed buttons live in an
 * array indexed by TBoutonTitre, added ones in a named list, and both send mouse entry and exit to
 * SurvolChange. That method owns the hover state: it restarts the wake-up timer, whose expiry
 * leads to AfficherHint, while a second timer takes the balloon away. Controls are held in
 * QPointers, so a deleted one reads as null.
 */
#include "ui/fenetres/KrPanelTitre.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>

#include "ui/controls/PeintureSkin.h"
#include "ui/fenetres/I_MonsieurFiche.h"
#include "ui/graphics/ImagesRessources.h"
#include "ui/graphics/JeuxCouleurs.h"
#include "ui/graphics/Polices.h"
#include "ui/graphics/UtilitairesAffichage.h"

namespace {

// Name of the dynamic Qt property that carries a control's hint text. SetHint writes it and Hint
// reads it back, so the text belongs to the control and disappears with it.
const char* const KProprieteHint = "krHint";

// The toggle group of each fixed button (0: none).
constexpr int KGroupes[btNombre] = {0, 5, 0, 0, 0, 0, 1, 3, 2, 4, 1};

}  // namespace

// The label has to exist before SetCouleurTexte, which edits its palette. The initial height of 41
// holds only until the first Disposer: with automatic height on and an empty caption, it becomes
// max(0 + 8, 22) = 22.
TKrCustomPanelTitre::TKrCustomPanelTitre(QWidget* AParent)
    : TKrCustomPanelArrondi(AParent), FColor(JeuCouleursIntegre(KJeuCouleursNeutre).CouleurFoncee), FTransmetteur(this) {
  setFont(PoliceArial(8, true));
  FLibelle = new QLabel(this);
  FLibelle->setTextFormat(Qt::PlainText);
  FLibelle->setWordWrap(true);
  FLibelle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  FLibelle->setAutoFillBackground(false);
  SetCouleurTexte(clWhite);
  FMinuterieAffichage.SurEcheance.Add(
      TMulticastEvent<TMinuterie*>::Fonction(this, [this](TMinuterie*) { AfficherHint(); }));
  // One balloon per hover: once it is hidden FSurvol stays set, so the wake-up timer starts again
  // only when the mouse moves to another control.
  FMinuterieMasquage.SurEcheance.Add(TMulticastEvent<TMinuterie*>::Fonction(this, [this](TMinuterie*) {
    FMinuterieMasquage.Arreter();
    OublierHint();
  }));
  resize(185, 41);
}

// The balloon is deleted at once, not with deleteLater as in OublierHint: its data points to
// FHintProprietes, a member of this band, which a deferred deletion could outlive.
TKrCustomPanelTitre::~TKrCustomPanelTitre() {
  FSurvol = nullptr;
  FMinuterieAffichage.Arreter();
  FMinuterieMasquage.Arreter();
  if (FHint) delete FHint.data();
}

// Answers for the activation interface here and leaves other identifiers, and a null obj, to the
// rounded-panel base. No reference is counted: _AddRef and _Release return a constant, and the
// widget's lifetime does not depend on them.
int32_t TKrCustomPanelTitre::QueryInterface(const TGUID& iid, void** obj) {
  if (obj != nullptr && iid == ITransmetteurActivable::IID) {
    *obj = static_cast<ITransmetteurActivable*>(this);
    return S_OK_;
  }
  return TArrondissableDelegue::QueryInterface(iid, obj);
}

void TKrCustomPanelTitre::SetEnabled(bool AEnabled) {
  setEnabled(AEnabled);
  MAJActivationDesDescandants(AEnabled);
}

// ---------------------------------------------------------------------------------------------
bool TKrCustomPanelTitre::Bouton(TBoutonTitre ABouton) const { return FBoutons[ABouton] != nullptr; }

// An empty name means the button has no resource picture. That is the case of btBasculeCours, and
// ChargerImageBouton then loads nothing.
QString TKrCustomPanelTitre::NomImageBouton(TBoutonTitre ABouton) {
  switch (ABouton) {
    case btFermer: return QStringLiteral("CroixPourFermetureFenetre");
    case btPleinEcran: return QStringLiteral("PleinEcranPourBandeauTitre");
    case btMaximiser: return QStringLiteral("FenetreTailleMaximiser");
    case btRestaurer: return QStringLiteral("FenetreTaillePersonnalisee");
    case btConfiguration: return QStringLiteral("OutilsPourBandeauTitre");
    case btAide: return QStringLiteral("MonsieurFiche");
    case btPunaise: return QStringLiteral("PunaisePourBandeauTitre");
    case btContact: return QStringLiteral("ContactPourBandeauTitre");
    case btPhoto: return QStringLiteral("PhotoPourBandeauTitre");
    case btAssistant: return QStringLiteral("AssistantSaisieAppreciation");
    default: return {};
  }
}

// Does nothing when the button is absent, so the picture loaders can be called at any time.
void TKrCustomPanelTitre::ChargerImageBouton(TBoutonTitre ABouton) {
  if (FBoutons[ABouton] != nullptr && !NomImageBouton(ABouton).isEmpty())
    FBoutons[ABouton]->ChargerImage(NomImageBouton(ABouton));
}

void TKrCustomPanelTitre::ChargerImageBoutonAide() { ChargerImageBouton(btAide); }
void TKrCustomPanelTitre::ChargerImageBoutonAssistant() { ChargerImageBouton(btAssistant); }
void TKrCustomPanelTitre::ChargerImageBoutonFermer() { ChargerImageBouton(btFermer); }
void TKrCustomPanelTitre::ChargerImageBoutonConfiguration() { ChargerImageBouton(btConfiguration); }
void TKrCustomPanelTitre::ChargerImageBoutonPleinEcran() { ChargerImageBouton(btPleinEcran); }
void TKrCustomPanelTitre::ChargerImageBoutonPhoto() { ChargerImageBouton(btPhoto); }
void TKrCustomPanelTitre::ChargerImageBoutonPunaise() { ChargerImageBouton(btPunaise); }
void TKrCustomPanelTitre::ChargerImageBoutonContact() {
  ChargerImageBouton(btContact);
}

// Goes through the virtual method of each button, so a derived band can replace one picture
// without touching the others. Maximise and restore have no method of their own and go straight to
// ChargerImageBouton; btBasculeCours gets no picture.
void TKrCustomPanelTitre::ChargerImage(TBoutonTitre ABouton) {
  switch (ABouton) {
    case btFermer: ChargerImageBoutonFermer(); break;
    case btPleinEcran: ChargerImageBoutonPleinEcran(); break;
    case btConfiguration: ChargerImageBoutonConfiguration(); break;
    case btAide: ChargerImageBoutonAide(); break;
    case btPunaise: ChargerImageBoutonPunaise(); break;
    case btContact: ChargerImageBoutonContact(); break;
    case btPhoto: ChargerImageBoutonPhoto(); break;
    case btAssistant: ChargerImageBoutonAssistant(); break;
    case btMaximiser:
    case btRestaurer: ChargerImageBouton(ABouton); break;
    default: break;
  }
}

void TKrCustomPanelTitre::CreerBouton(TBoutonTitre ABouton) {
  auto* b = new TKrFlatBoutonImage(this);
  // Stored before ChargerImage runs, because ChargerImageBouton finds the button through this
  // array and would skip it otherwise.
  FBoutons[ABouton] = b;
  b->SetTransparent(true);
  if (KGroupes[ABouton] != 0) {
    b->SetGroupIndex(KGroupes[ABouton]);
    // A button in a group may be released again by a click, leaving the group with none pressed.
    b->SetAllowAllUp(true);
  }
  b->OnClick = [this, ABouton](QObject*) { CliqueBouton(ABouton); };
  b->OnMouseEnter = [this, b](QObject*) { SurvolChange(b); };
  b->OnMouseLeave = [this](QObject*) { SurvolChange(nullptr); };
  ChargerImage(ABouton);
  b->resize(KTailleBouton, KTailleBouton);
  b->show();
}

void TKrCustomPanelTitre::SetBouton(TBoutonTitre ABouton, bool AValeur) {
  // Maximise and restore are created and freed as a pair, with btMaximiser standing for both.
  if (ABouton == btRestaurer) ABouton = btMaximiser;
  if (AValeur == Bouton(ABouton)) return;
  if (AValeur) {
    CreerBouton(ABouton);
    if (ABouton == btMaximiser) {
      CreerBouton(btRestaurer);
      // CreerBouton shows both buttons and Disposer gives them the same place, so one must be
      // hidden straight away.
      AfficherEtatFenetre(true);
    } else if (ABouton == btBasculeCours) {
      FBoutons[ABouton]->SetEnfonce(!FAfficherCoursSelection);
    } else if (ABouton == btAide) {
      SetHintBoutonAide(FHintBoutonAide);
    }
  } else {
    // Must come before the delete. Afterwards FSurvol would already be null, SurvolChange(nullptr)
    // would return at once, and the timers and balloon would be left running.
    if (FSurvol == FBoutons[ABouton]) SurvolChange(nullptr);
    delete FBoutons[ABouton].data();
    if (ABouton == btMaximiser) {
      if (FSurvol == FBoutons[btRestaurer]) SurvolChange(nullptr);
      delete FBoutons[btRestaurer].data();
    }
  }
  Disposer();
}

bool TKrCustomPanelTitre::BoutonConfigurationEnabled() const {
  return FBoutons[btConfiguration] != nullptr && FBoutons[btConfiguration]->isEnabled();
}

void TKrCustomPanelTitre::SetBoutonConfigurationEnabled(bool v) {
  if (FBoutons[btConfiguration] != nullptr) FBoutons[btConfiguration]->setEnabled(v);
}

// Help goes first to the help character when an identifier is set and the character is available;
// OnAideClick is called only if that is not possible. The course toggle changes its state before
// its event, so the handler reads the new value. The remaining buttons go through the table below.
void TKrCustomPanelTitre::CliqueBouton(TBoutonTitre ABouton) {
  TKrFlatBoutonImage* b = FBoutons[ABouton];
  switch (ABouton) {
    case btAide:
      if (!FIdentifiantAide.isEmpty()) {
        if (const IPtr<IMonsieurFiche> fiche = GetMonsieurFiche(); fiche != nullptr) {
          fiche->AfficherFiche(FIdentifiantAide);
          return;
        }
      }
      if (OnAideClick) OnAideClick(b);
      return;
    case btBasculeCours:
      SetAfficherCoursSelection(!FAfficherCoursSelection);
      if (OnBasculeCoursClick) OnBasculeCoursClick(b);
      return;
    default: break;
  }
  // Indexed by TBoutonTitre, so the entries must keep the enum's order. Maximise and restore share
  // OnMaximiserClick; a handler can tell them apart by the sender.
  const TNotifyEvent* evenements[btNombre] = {&OnFermerClick, &OnPleinEcranClick, &OnMaximiserClick, &OnMaximiserClick,
                                             &OnConfigurationClick, &OnAideClick, &OnPunaiseClick, &OnContactClick,
                                             &OnPhotoClick, &OnAssistantClick, &OnBasculeCoursClick};
  if (*evenements[ABouton]) (*evenements[ABouton])(b);
}

// ---------------------------------------------------------------------------------------------
TKrFlatBoutonImage* TKrCustomPanelTitre::AjouterBouton(int APosition, const QString& ANom) {
  auto* b = new TKrFlatBoutonImage(this);
  b->SetTransparent(true);
  b->OnMouseEnter = [this, b](QObject*) { SurvolChange(b); };
  b->OnMouseLeave = [this](QObject*) { SurvolChange(nullptr); };
  b->resize(KTailleBouton, KTailleBouton);
  b->show();
  const auto n = static_cast<int>(FBoutonsNommes.size());
  // With two named buttons, position 2 inserts at the end, while 3 or -1 appends: the result is
  // the same. Names are not checked for duplicates, and BoutonNomme and SupprimerBouton take the
  // first match.
  if (APosition < 0 || APosition > n)
    FBoutonsNommes.emplace_back(ANom, b);
  else
    FBoutonsNommes.insert(FBoutonsNommes.begin() + APosition, {ANom, b});
  Disposer();
  return b;
}

void TKrCustomPanelTitre::SupprimerBouton(const QString& ANom) {
  for (auto it = FBoutonsNommes.begin(); it != FBoutonsNommes.end(); ++it) {
    if (it->first != ANom) continue;
    if (FSurvol == it->second) SurvolChange(nullptr);
    delete it->second.data();
    FBoutonsNommes.erase(it);
    Disposer();
    // Leaving here is required: erase has invalidated the iterator.
    return;
  }
}

TKrFlatBoutonImage* TKrCustomPanelTitre::BoutonNomme(const QString& ANom) const {
  for (const auto& [nom, bouton] : FBoutonsNommes)
    if (nom == ANom) return bouton;
  return nullptr;
}

QStringList TKrCustomPanelTitre::NomsBoutons() const {
  QStringList noms;
  for (const auto& entree : FBoutonsNommes) noms << entree.first;
  return noms;
}

void TKrCustomPanelTitre::AfficherEtatFenetre(bool ANormal) {
  if (FBoutons[btMaximiser] != nullptr) FBoutons[btMaximiser]->setVisible(ANormal);
  if (FBoutons[btRestaurer] != nullptr) FBoutons[btRestaurer]->setVisible(!ANormal);
}

// ---------------------------------------------------------------------------------------------
void TKrCustomPanelTitre::SetCaption(const QString& ACaption) {
  FLibelle->setText(ACaption);
  Disposer();
}

void TKrCustomPanelTitre::SetVertAutoSize(bool v) {
  FVertAutoSize = v;
  Disposer();
}

void TKrCustomPanelTitre::SetVerticalAlignment(TVerticalAlignment v) {
  FVerticalAlignment = v;
  Disposer();
}

void TKrCustomPanelTitre::SetAfficherCoursSelection(bool v) {
  FAfficherCoursSelection = v;
  // The button is pressed when the selection is not shown, the inverse of the flag; SetBouton
  // applies the same rule on creation.
  if (FBoutons[btBasculeCours] != nullptr) FBoutons[btBasculeCours]->SetEnfonce(!v);
  Disposer();
}

void TKrCustomPanelTitre::SetImage(const TGraphic* AImage) {
  if (AImage == nullptr || AImage->Empty()) {
    FImage.reset();
    delete FControleImage.data();
    Disposer();
    return;
  }
  // SetImageTransparentColor passes FImage itself back in to rebuild the pixmap. Without this
  // test, reset would destroy the source before Assign reads it. A new picture is copied into an
  // object of its own class, so the PNG case below can still be recognised.
  if (AImage != FImage.get()) {
    FImage.reset(AImage->Classe().Creer());
    FImage->Assign(*AImage);
  }
  TBitmap bitmap;
  if (const auto* png = dynamic_cast<const TKrPngImage*>(FImage.get()))
    png->InitTransparentBitmap(bitmap, FImageTransparentColor);
  else
    bitmap.Assign(*FImage);
  if (FControleImage == nullptr) {
    FControleImage = new QLabel(this);
    FControleImage->setAutoFillBackground(false);
    FControleImage->setScaledContents(true);
    FControleImage->show();
  }
  FControleImage->setPixmap(
      QPixmap::fromImage(ImageAvecTransparence(bitmap.Image(), FImageTransparentColor)));
  FControleImage->resize(KTailleBouton, KTailleBouton);
  Disposer();
}

void TKrCustomPanelTitre::SetImageTransparentColor(TColor c) {
  FImageTransparentColor = c;
  if (FImage != nullptr) SetImage(FImage.get());
}

// The title is looked up once, here. Without a help character the hint is cleared, even if one
// appears later.
void TKrCustomPanelTitre::SetIdentifiantAide(const QString& AIdentifiant) {
  FIdentifiantAide = AIdentifiant;
  QString titre;
  if (!AIdentifiant.isEmpty())
    if (const IPtr<IMonsieurFiche> fiche = GetMonsieurFiche(); fiche != nullptr) titre = fiche->TitreFiche(AIdentifiant);
  SetHintBoutonAide(titre);
}

// The text is kept even when the help button is absent; SetBouton applies it when the button is
// created.
void TKrCustomPanelTitre::SetHintBoutonAide(const QString& AHint) {
  FHintBoutonAide = AHint;
  if (FBoutons[btAide] != nullptr) SetHint(FBoutons[btAide], AHint);
}

void TKrCustomPanelTitre::SetHint(QWidget* AControle, const QString& AHint) {
  if (AControle != nullptr) AControle->setProperty(KProprieteHint, AHint);
}

QString TKrCustomPanelTitre::Hint(const QWidget* AControle) {
  return AControle != nullptr ? AControle->property(KProprieteHint).toString() : QString();
}

void TKrCustomPanelTitre::SetDegrade(bool v) {
  FDegrade = v;
  update();
}

void TKrCustomPanelTitre::SetCouleurDebutDegrade(TColor c) {
  FCouleurDebutDegrade = c;
  update();
}

void TKrCustomPanelTitre::SetCouleurFinDegrade(TColor c) {
  FCouleurFinDegrade = c;
  update();
}

void TKrCustomPanelTitre::SetColor(TColor AColor) {
  FColor = AColor;
  update();
}

// Only the WindowText role changes, the one QLabel draws its text with; the rest of the palette is
// kept.
void TKrCustomPanelTitre::SetCouleurTexte(TColor AColor) {
  FCouleurTexte = AColor;
  QPalette pal = FLibelle->palette();
  pal.setColor(QPalette::WindowText, VersQColor(AColor));
  FLibelle->setPalette(pal);
}

// ---------------------------------------------------------------------------------------------
void TKrCustomPanelTitre::Disposer() {
  // The resize below can come back here through resizeEvent, and the height handler may call
  // setters that do the same. Such nested calls return at once, leaving the outer pass to finish.
  if (FDisposition) return;
  FDisposition = true;
  int x = width();
  std::vector<TKrFlatBoutonImage*> places;
  for (int i = 0; i < btNombre; ++i) {
    TKrFlatBoutonImage* b = FBoutons[i];
    // Restore takes no step of its own; it receives maximise's position below. Maximise keeps its
    // place even while hidden, since restore is then the one showing.
    if (b == nullptr || i == btRestaurer) continue;
    if (i == btBasculeCours && b->isHidden()) continue;
    // In a band 185 wide the first button lands at 185 - 26 = 159 and the second at 133, which
    // leaves 8 pixels between 18-pixel buttons.
    x -= KPasBouton;
    b->setGeometry(x, b->y(), KTailleBouton, KTailleBouton);
    places.push_back(b);
    if (i == btMaximiser && FBoutons[btRestaurer] != nullptr) {
      FBoutons[btRestaurer]->setGeometry(x, b->y(), KTailleBouton, KTailleBouton);
      places.push_back(FBoutons[btRestaurer]);
    }
  }
  for (const auto& entree : FBoutonsNommes) {
    TKrFlatBoutonImage* b = entree.second;
    if (b == nullptr || b->isHidden()) continue;
    x -= KPasBouton;
    b->setGeometry(x, b->y(), KTailleBouton, KTailleBouton);
    places.push_back(b);
  }
  int b = 0;
  if (FControleImage != nullptr) {
    FControleImage->setGeometry(8, FControleImage->y(), KTailleBouton, KTailleBouton);
    b = 8 + KTailleBouton;
  }
  // With two buttons in a band 185 wide, x is 133: without a picture the caption starts at 8 and
  // is 125 wide; with one, b is 26, so it starts at 34 and is 99 wide. The lower bound of 0 covers
  // bands too narrow for their buttons.
  const int largeur = std::max(0, x - b - 8);
  const int hauteurLibelle = FLibelle->text().isEmpty() ? 0 : FLibelle->heightForWidth(largeur);
  FLibelle->setGeometry(b + 8, FLibelle->y(), largeur, std::max(0, hauteurLibelle));
  if (FVertAutoSize) {
    // Depends on the wrapped height just computed for this width: a 30-pixel label gives a band of
    // 38, and a 10-pixel one stays at the minimum of 22.
    const int nouvelle = std::max(FLibelle->height() + 8, KHauteurMinimale);
    const int ancienne = height();
    if (nouvelle != ancienne) {
      resize(width(), nouvelle);
      if (SurHauteurChange) SurHauteurChange(this, ancienne, nouvelle);
    }
  }
  // Read after the resize and its handler, so the vertical placement uses the final height. For H
  // = 38 and h = 30, centring puts the caption at 4 and the buttons at 10; bottom alignment puts
  // them at 4 and 18.
  const int H = height();
  const int h = FLibelle->height();
  int hautLibelle = 0;
  int hautBoutons = 0;
  switch (FVerticalAlignment) {
    case taVerticalCenter:
      hautLibelle = (H - h) / 2;
      hautBoutons = (H - KTailleBouton) / 2;
      break;
    case taAlignBottom:
      hautLibelle = std::max(0, H - h - 4);
      hautBoutons = std::max(0, H - 20);
      break;
    case taAlignTop:
      hautLibelle = std::min(H, 4);
      hautBoutons = std::min(H, 2);
      break;
  }
  FLibelle->move(FLibelle->x(), hautLibelle);
  for (TKrFlatBoutonImage* bouton : places) bouton->move(bouton->x(), hautBoutons);
  if (FControleImage != nullptr) FControleImage->move(FControleImage->x(), hautBoutons);
  FDisposition = false;
  update();
}

void TKrCustomPanelTitre::resizeEvent(QResizeEvent* AEvent) {
  TKrCustomPanelArrondi::resizeEvent(AEvent);
  Disposer();
}

void TKrCustomPanelTitre::PeindreContenu(QPainter& APainter) {
  APainter.fillRect(rect(), VersQColor(FColor));
  if (FDegrade) TKrDessinerObjet::DrawGradient(APainter, rect(), true, {FCouleurDebutDegrade, FCouleurFinDegrade});
}

void TKrCustomPanelTitre::mouseReleaseEvent(QMouseEvent* AEvent) {
  TKrCustomPanelArrondi::mouseReleaseEvent(AEvent);
  // A release outside the band cancels the click. Qt also sends a release after a double click, so
  // OnClick runs for that one too.
  if (AEvent->button() == Qt::LeftButton && rect().contains(AEvent->position().toPoint()) && OnClick) OnClick(this);
}

void TKrCustomPanelTitre::mouseDoubleClickEvent(QMouseEvent* AEvent) {
  if (AEvent->button() == Qt::LeftButton && OnDblClick) {
    OnDblClick(this);
    return;
  }
  TKrCustomPanelArrondi::mouseDoubleClickEvent(AEvent);
}

bool TKrCustomPanelTitre::event(QEvent* AEvent) {
  // Qt's own tooltips stay off: the band shows its balloons itself.
  if (AEvent->type() == QEvent::ToolTip) return true;
  return TKrCustomPanelArrondi::event(AEvent);
}

// ---------------------------------------------------------------------------------------------
QWidget* TKrCustomPanelTitre::ControleA(int x, int y) const {
  const QList<QWidget*> enfants = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  // Searched backwards because later children are stacked above earlier ones, so the topmost match
  // wins. isHidden looks only at the child's own flag, so this works even while the band itself is
  // not on screen.
  for (auto it = enfants.rbegin(); it != enfants.rend(); ++it)
    if (!(*it)->isHidden() && (*it)->geometry().contains(x, y)) return *it;
  return nullptr;
}

bool TKrCustomPanelTitre::SuivreSouris(int x, int y) {
  QWidget* controle = ControleA(x, y);
  // Worked out before SurvolChange, which overwrites the previous control.
  const bool bouton = dynamic_cast<TKrFlatBoutonImage*>(controle) != nullptr ||
                      dynamic_cast<TKrFlatBoutonImage*>(FSurvol.data()) != nullptr;
  if (controle != FSurvol) SurvolChange(controle);
  return bouton;
}

// Each change of control drops the pending timers and the current balloon before starting a new
// wait. The early return keeps repeated calls for the same control, from SuivreSouris or the
// buttons' own events, from restarting the delay.
void TKrCustomPanelTitre::SurvolChange(QWidget* AControle) {
  if (AControle == FSurvol) return;
  FMinuterieAffichage.Arreter();
  FMinuterieMasquage.Arreter();
  OublierHint();
  FSurvol = AControle;
  if (AControle != nullptr)
    FMinuterieAffichage.Demarrer(style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), false);
}

void TKrCustomPanelTitre::OublierHint() {
  if (FHint) FHint->deleteLater();
  FHint = nullptr;
}

void TKrCustomPanelTitre::AfficherHint() {
  FMinuterieAffichage.Arreter();
  QWidget* controle = FSurvol;
  // The control may have been destroyed, hidden or left without a hint during the delay, so these
  // are checked on expiry rather than when the timer starts.
  if (controle == nullptr || controle->isHidden() || Hint(controle).isEmpty()) return;
  // The style's own duration is used up to a ceiling of 2500 ms.
  FMinuterieMasquage.Demarrer(
      std::min(KPauseMasquageHintMax, style()->styleHint(QStyle::SH_ToolTip_FallAsleepDelay)), false);
  OublierHint();
  auto data = std::make_unique<TKrHintData>();
  data->Proprietes = &FHintProprietes;
  data->HintControl = controle;
  auto* hint = new TKrHintBulle(controle);
  FHint = hint;
  // The rectangle needs the data while it is still owned here; ActivateHintData takes ownership of
  // it afterwards. In between, the rectangle is shifted by the mouse's screen position.
  QRect r = hint->CalcHintRect(KLargeurHintMax, Hint(controle), data.get());
  r.translate(QCursor::pos());
  hint->ActivateHintData(r, Hint(controle), std::move(data));
}
