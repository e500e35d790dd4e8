/*
 * A frameless dialog that places its own title band, content panel and button row, without Qt
 * layouts. Disposer derives the positions from the box's size, while the client-size methods
 * convert between content size and outer size. Creation has two steps: a bare constructor, then
 * CreerBoite called from the body of the class being built. An answer is recorded in FBoutonClique
 * before FermerBoite closes the box, and ShowModal turns it into a modal result. FDisposition
 * marks a layout or setup in progress and keeps Disposer from running inside it. The skinned
 * classes replace the band and the colours.
 */
#include "ui/boites/KrBoiteDeDialogue.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "foundation/kernel/ResourceStrings.h"
#include "ui/boites/KrSkinCadreNCheckBox.h"
#include "ui/controls/KrbsSkinButton.h"
#include "ui/fenetres/Centrage.h"
#include "ui/fenetres/I_MonsieurFiche.h"
#include "ui/fenetres/KrPanelTitre.h"
#include "ui/fenetres/KrSkinPanelTitre.h"
#include "ui/graphics/JeuxCouleurs.h"
#include "ui/graphics/Polices.h"
#include "ui/skin/KrbsSkinData.h"

KR_RESOURCESTRING(KrBoiteDeDialogue_RS_Oui, "&Oui");
KR_RESOURCESTRING(KrBoiteDeDialogue_RS_OuiPourTous, "Oui pour tous");
KR_RESOURCESTRING(KrBoiteDeDialogue_RS_Non, "&Non");
KR_RESOURCESTRING(KrBoiteDeDialogue_RS_NonPourTous, "Non pour tous");
KR_RESOURCESTRING(KrBoiteDeDialogue_RS_Annuler, "&Annuler");
KR_RESOURCESTRING(KrBoiteDeDialogue_RS_Valider, "&Valider");
KR_RESOURCESTRING(KrBoiteDeDialogue_RS_Reessayer, "&Réessayer");
KR_RESOURCESTRING(KrBoiteDeDialogue_RS_Fermer, "&Fermer");
KR_RESOURCESTRING(KrBoiteDeDialogue_RS_Creer, "&Créer");
KR_RESOURCESTRING(KrBoiteDeDialogue_RS_Interrompre, "&Interrompre");
KR_RESOURCESTRING(KrBoiteDeDialogue_RS_Exporter, "&Exporter");

namespace {

// Indexed by button kind, with 0 for no button. Kinds 9 and 10 also give 0, so the modal result
// alone does not tell them from a box left without an answer. ResultatModalBouton in the help
// dialogs maps the kinds by its own rules; a change here does not reach it.
constexpr TModalResult KResultats[KNombreBoutonsBD] = {0, 6, 10, 7, 9, 2, 1, 4, 1, 0, 0, 1};

const TJeuxCouleurs& Violette() { return JeuCouleursIntegre(KJeuCouleursViolette); }

}  // namespace

QString CaptionBouton(int ABouton) {
  switch (ABouton) {
    case KrBYes: return LoadResString(KrBoiteDeDialogue_RS_Oui);
    case KrBYesToAll: return LoadResString(KrBoiteDeDialogue_RS_OuiPourTous);
    case KrBNo: return LoadResString(KrBoiteDeDialogue_RS_Non);
    case KrBNoToAll: return LoadResString(KrBoiteDeDialogue_RS_NonPourTous);
    case KrBCancel: return LoadResString(KrBoiteDeDialogue_RS_Annuler);
    case KrBOK: return LoadResString(KrBoiteDeDialogue_RS_Valider);
    case KrBRetry: return LoadResString(KrBoiteDeDialogue_RS_Reessayer);
    case KrBFermer: return LoadResString(KrBoiteDeDialogue_RS_Fermer);
    case KrBCreer: return LoadResString(KrBoiteDeDialogue_RS_Creer);
    case KrBInterrompre: return LoadResString(KrBoiteDeDialogue_RS_Interrompre);
    case KrBExporter: return LoadResString(KrBoiteDeDialogue_RS_Exporter);
    default: return {};
  }
}

TModalResult ResultatBouton(int ABouton) {
  // Brings the number into 0..127 even when negative, since % keeps the sign in C++: -1 becomes
  // 127, which is past the table and gives 0, while 130 becomes 2 and gives 10.
  const int b = ((ABouton % 128) + 128) % 128;
  return b < KNombreBoutonsBD ? KResultats[b] : 0;
}

// The answer recorded when the box is closed without a button. The most negative kind present
// wins: a box with yes and no gives KrBNo. A box with only KrBOK gives KrBFermer although it has
// no such button, and the modal result is then 1, the same as for KrBOK.
TKrBDBouton BoutonFermetureParDefaut(TKrBDBoutons ABoutons) {
  for (TKrBDBouton b : {KrBCancel, KrBNoToAll, KrBNo})
    if (ABoutons.Contient(b)) return b;
  return KrBFermer;
}

// ---------------------------------------------------------------------------------------------
TKrCustomBoiteDeDialogue::TKrCustomBoiteDeDialogue(QWidget* AOwner, TSansInitialisationBoite)
    : QDialog(AOwner, Qt::Dialog | Qt::FramelessWindowHint), TArrondissableDelegue(this), TSkinnableDelegue(this) {}

// The work is done in the constructor's body because a virtual call made while a base constructor
// runs does not reach the derived class. Derived classes therefore start from the bare constructor
// and call CreerBoite themselves, so that their own CreerBarreDeTitre is used.
TKrCustomBoiteDeDialogue::TKrCustomBoiteDeDialogue(QWidget* AOwner)
    : TKrCustomBoiteDeDialogue(AOwner, TSansInitialisationBoite{}) {
  CreerBoite({}, nullptr, nullptr, nullptr, QString());
}

TKrCustomBoiteDeDialogue::~TKrCustomBoiteDeDialogue() {
  // A visible box going away wakes the boxes waiting for it.
  if (isVisible() && SurBoiteMasquee) SurBoiteMasquee();
  // Hidden and without focus before its children go, so that the focus does not travel from
  // one dying child to the next.
  hide();
  if (QWidget* focus = QApplication::focusWidget(); focus != nullptr && isAncestorOf(focus)) focus->clearFocus();
  setFocusProxy(nullptr);
  // The frame first, then the buttons (their events may reach into the box).
  delete FCadre.data();
  for (auto& b : FBoutonsBD) delete b.data();
}

int32_t TKrCustomBoiteDeDialogue::QueryInterface(const TGUID& iid, void** obj) {
  // The skin delegate answers first; the rounding delegate is asked only for what the first does
  // not provide.
  if (TSkinnableDelegue::QueryInterface(iid, obj) == S_OK_) return S_OK_;
  return TArrondissableDelegue::QueryInterface(iid, obj);
}

void TKrCustomBoiteDeDialogue::CreerBoite(TKrBDBoutons ABoutons, TKrbsSkinData* ASkinData, const TGraphic* AImage,
                                          TClasseCadre AClasseCadre, const QString& ACaption) {
  InitialiserBoite(ABoutons, ACaption, ASkinData, AImage, AClasseCadre);
}

void TKrCustomBoiteDeDialogue::InitialiserBoite(TKrBDBoutons ABoutons, const QString& ACaption,
                                                TKrbsSkinData* ASkinData, const TGraphic* AImage,
                                                TClasseCadre AClasseCadre) {
  // Blocks Disposer during the setup: the resize and the band's events below would otherwise lay
  // out a panel and a button row that do not exist yet.
  FDisposition = true;
  TKrCustomArrondi& arrondi = Arrondi();
  arrondi.SetRayonCourbure(KRayon);
  arrondi.SetParentRayonCourbure(false);
  arrondi.SetParentCoinsArrondis(false);
  arrondi.SetMAJRegion(true);
  arrondi.SetBordure(true);
  arrondi.SetLargeurBordure(2);
  arrondi.GetCouleurBordure().SetCouleurActive(Violette().CouleurFoncee);

  resize(KLargeurInitiale, KHauteurInitiale);
  if (const QScreen* ecran = screen(); ecran != nullptr)
    move(ecran->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  FAvecTitre = true;
  FIdentifiantAide.clear();

  // The band is created by a method so that a derived class can supply its own; the settings that
  // follow apply to whichever band comes back.
  FBarreDeTitre = CreerBarreDeTitre();
  FBarreDeTitre->setParent(this);
  FBarreDeTitre->SetBoutonAide(false);
  FBarreDeTitre->OnAideClick = [this](QObject*) { BoutonAideTitreClick(); };
  FBarreDeTitre->SetBoutonFermer(true);
  FBarreDeTitre->OnFermerClick = [this](QObject*) { BoutonFermerTitreClick(); };
  FBarreDeTitre->SetBoutonConfiguration(false);
  // The handler is looked up at the click, so one assigned after the creation is still found.
  FBarreDeTitre->OnConfigurationClick = [this](QObject* s) {
    if (OnBoutonConfigutationTitreClick) OnBoutonConfigutationTitreClick(s);
  };
  FBarreDeTitre->SetImage(nullptr);
  FBarreDeTitre->SetParentRayonCourbure(false);
  FBarreDeTitre->SetParentCoinsArrondis(false);
  FBarreDeTitre->SetRayonCourbure(KRayon);
  FBarreDeTitre->SetCoinsArrondis(arrondi.GetCoinsArrondis());
  FBarreDeTitre->SetVertAutoSize(true);
  FBarreDeTitre->SetVerticalAlignment(taVerticalCenter);
  FBarreDeTitre->SetBasculeCours(false);
  FBarreDeTitre->SetDegrade(false);
  FBarreDeTitre->installEventFilter(this);
  // The box grows or shrinks with the band so that the content keeps its height: a band going from
  // 24 to 40 pixels makes the box 16 pixels taller. Changes made during a layout are ignored, as
  // that layout is already taking the new height into account.
  FBarreDeTitre->SurHauteurChange = [this](QObject*, int AAncienne, int ANouvelle) {
    if (!FDisposition) resize(width(), height() + ANouvelle - AAncienne);
  };
  FBarreDeTitre->show();

  FPanelContenu = new TKrPanelArrondi(this);
  FPanelContenu->SetParentRayonCourbure(false);
  FPanelContenu->SetParentCoinsArrondis(false);
  FPanelContenu->SetCoinsArrondis({});
  FPanelContenu->show();

  SetColor(Violette().CouleurClaire);
  setWindowTitle(ACaption);
  FBarreDeTitre->SetCaption(ACaption);
  FBoutons = {};
  FBoutonClique = KrBAucun;
  FLargeurs.fill(0);
  for (auto& e : OnBoutonClick) e = nullptr;
  // Reset before SetBoutons runs below, which copies these flags to the new buttons.
  FBoutonsActifs.fill(true);
  FBoutonsActifs[KrBAucun] = false;

  FBarreBoutons = new QWidget(this);
  FBarreBoutons->setObjectName(QStringLiteral("_BarreBoutons"));
  // Lets the row itself take the focus when FocaliserBouton is asked for a button the box does not
  // have.
  FBarreBoutons->setFocusPolicy(Qt::StrongFocus);
  FBarreBoutons->show();

  // Installed before the skin is given, so that the callback is in place when the skin is
  // initialised just below.
  SetOnInitialiseSkinData([this](TKrbsSkinData* s) { SkinRecue(s); });
  if (ASkinData != nullptr) {
    SetKrSkinData(ASkinData);
    SkinInformations().InitSiNecessaire();
  }
  FDisposition = false;
  // Even without buttons the row has to be sized, to a height of 0, and the minimum width set.
  if (!ABoutons.EstVide())
    SetBoutons(ABoutons);
  else
    TaillerBarreBoutons();
  if (AImage != nullptr) FBarreDeTitre->SetImage(AImage);
  // The frame comes after the buttons because sizing the box to its content counts the height of
  // the button row. SetClassOfCadre ends with TaillerAuContenu itself, so both branches size the
  // box.
  if (AClasseCadre != nullptr)
    SetClassOfCadre(AClasseCadre);
  else
    TaillerAuContenu();
  Disposer();
}

TKrCustomPanelTitre* TKrCustomBoiteDeDialogue::CreerBarreDeTitre() {
  auto* bande = new TKrPanelTitre(this);
  bande->setFont(PoliceArial(9, true));
  bande->SetCouleurTexte(clWhite);
  bande->SetColor(Violette().CouleurFoncee);
  return bande;
}

// The gap between buttons depends on whether there is a skin, so they are placed again when one
// arrives.
void TKrCustomBoiteDeDialogue::SkinRecue(TKrbsSkinData*) { PlacerBoutons(); }

// ---------------------------------------------------------------------------------------------
TModalResult TKrCustomBoiteDeDialogue::ShowModal() {
  FReponseDonnee = false;
  exec();
  // The value returned by exec() is of no use here: FermerBoite passes Rejected whatever the
  // button was. The answer is in FBoutonClique.
  return ResultatBouton(FBoutonClique);
}

void TKrCustomBoiteDeDialogue::MontrerBoite(bool) { ShowModal(); }

void TKrCustomBoiteDeDialogue::FermerBoite() {
  FReponseDonnee = true;
  // done() is called only on a visible box, so a second call after the box has closed does nothing
  // more than set the flag.
  if (isVisible()) done(QDialog::Rejected);
}

TKrbsSkinButton* TKrCustomBoiteDeDialogue::Bouton(TKrBDBouton ABouton) const {
  return ABouton < KNombreBoutonsBD ? FBoutonsBD[ABouton].data() : nullptr;
}

void TKrCustomBoiteDeDialogue::SetBoutons(TKrBDBoutons ABoutons) {
  // Read before the buttons change, because the row counts in HauteurAutour. Setting both back at
  // the end leaves the content area as it was and lets the outer size absorb the difference.
  const int hauteurClient = ClientHeight();
  const int largeurClient = ClientWidth();
  for (int k = 0; k < KNombreBoutonsBD; ++k) {
    delete FBoutonsBD[k].data();
    FBoutonsBD[k] = nullptr;
    FLargeurs[k] = 0;
  }
  FBoutons = {};
  for (int k = KNombreBoutonsBD - 1; k >= 1; --k) {
    const auto kind = static_cast<TKrBDBouton>(k);
    if (!ABoutons.Contient(kind)) continue;
    auto* bouton = new TKrbsSkinButton(FBarreBoutons);
    bouton->SetCharteGraphique(false);
    bouton->SetCaption(CaptionBouton(k));
    // The kind is captured by value, so each button reports its own.
    bouton->OnClick = [this, kind](QObject* s) { CliqueBouton(kind, s); };
    bouton->setEnabled(FBoutonsActifs[k]);
    if (GetKrSkinData() != nullptr) bouton->SetKrSkinData(GetKrSkinData());
    // Measured after the caption and the skin are set, since both can change the width wanted.
    FLargeurs[k] = bouton->LargeurPreferee();
    bouton->resize(FLargeurs[k], KHauteurBarreBoutons);
    bouton->show();
    FBoutonsBD[k] = bouton;
    FBoutons.Ajouter(kind);
  }
  QWidget* precedent = nullptr;
  // The buttons were created from the last kind to the first, and Qt's default tab order follows
  // creation. This pass chains them by rising kind, which is their order from left to right.
  for (int k = 1; k < KNombreBoutonsBD; ++k) {
    if (FBoutonsBD[k] == nullptr) continue;
    if (precedent != nullptr) setTabOrder(precedent, FBoutonsBD[k]);
    precedent = FBoutonsBD[k];
  }
  TaillerBarreBoutons();
  // Layout is held back while the box widens to its new minimum; the client size setters that
  // follow run with layout allowed again.
  FDisposition = true;
  resize(std::max(width(), minimumWidth()), height());
  FDisposition = false;
  SetClientWidth(largeurClient);
  SetClientHeight(hauteurClient);
}

void TKrCustomBoiteDeDialogue::TaillerBarreBoutons() {
  int largeur = 0;
  if (!FBoutons.EstVide()) {
    // Two buttons of 80 and 70 pixels need 1 + 82 + 72 = 155 without a skin and 1 + 80 + 70 = 151
    // with one, where the buttons touch.
    largeur = 1;
    const bool sansSkin = GetKrSkinData() == nullptr;
    for (int k = 1; k < KNombreBoutonsBD; ++k)
      if (FBoutonsBD[k] != nullptr) largeur += FLargeurs[k] + (sansSkin ? 2 : 0);
  }
  FBarreBoutons->resize(largeur, FBoutons.EstVide() ? 0 : KHauteurBarreBoutons);
  // Keeps the box from being made narrower than its buttons plus the two borders.
  setMinimumWidth(largeur + 2 * KBordure);
  PlacerBoutons();
}

void TKrCustomBoiteDeDialogue::PlacerBoutons() {
  // A skin can arrive before the row has been created.
  if (FBarreBoutons == nullptr) return;
  // Goes from right to left, starting with the highest kind. In a row 300 wide without a skin, a
  // last button of 70 lands at x 230 and the one before it, 80 wide, at x 148, after a gap of 2.
  int curseur = FBarreBoutons->width();
  const bool sansSkin = GetKrSkinData() == nullptr;
  for (int k = KNombreBoutonsBD - 1; k >= 1; --k) {
    TKrbsSkinButton* b = FBoutonsBD[k];
    if (b == nullptr) continue;
    b->setGeometry(curseur - FLargeurs[k], 0, FLargeurs[k], KHauteurBarreBoutons);
    curseur = b->x() - (sansSkin ? 2 : 0);
  }
}

void TKrCustomBoiteDeDialogue::SetClassOfCadre(TClasseCadre AClasse) {
  delete FCadre.data();
  // Null while the new frame is being created: a frame that lays itself out in its constructor, as
  // TCadreMessage does, then does not count as the box's content and does not resize the box too
  // early.
  FCadre = nullptr;
  FClasseCadre = AClasse;
  if (AClasse != nullptr) {
    FCadre = AClasse(FPanelContenu);
    FCadre->show();
  }
  TaillerAuContenu();
}

void TKrCustomBoiteDeDialogue::SetAvecTitre(bool v) {
  if (v == FAvecTitre) return;
  // Taken with the old setting and put back with the new one, so it is the box that changes
  // height, not the content.
  const int h = ClientHeight();
  FAvecTitre = v;
  FBarreDeTitre->setVisible(v);
  SetClientHeight(h);
}

void TKrCustomBoiteDeDialogue::SetBordureContenu(int ABordure, bool AArrondi) {
  // The client size depends on the border, so it is read before the two members change and applied
  // again after.
  const int h = ClientHeight();
  const int w = ClientWidth();
  FBordureContenu = ABordure;
  FContenuArrondi = AArrondi;
  SetClientWidth(w);
  SetClientHeight(h);
}

// The height of the box that is not content: borders, title band and button row with their gaps,
// and the inner border when the content is rounded. It has to agree with the arithmetic in
// Disposer, or a frame sized through SetClientHeight would come out at another height.
int TKrCustomBoiteDeDialogue::HauteurAutour() const {
  int h = 2 * KBordure;
  if (FAvecTitre && FBarreDeTitre != nullptr) h += FBarreDeTitre->height() + KEcart;
  if (FBarreBoutons != nullptr && !FBoutons.EstVide()) h += FBarreBoutons->height() + KEcart;
  if (FContenuArrondi) h += 2 * FBordureContenu;
  return h;
}

int TKrCustomBoiteDeDialogue::LargeurAutour() const {
  return 2 * KBordure + (FContenuArrondi ? 2 * FBordureContenu : 0);
}

int TKrCustomBoiteDeDialogue::ClientWidth() const { return width() - LargeurAutour(); }
int TKrCustomBoiteDeDialogue::ClientHeight() const { return height() - HauteurAutour(); }
void TKrCustomBoiteDeDialogue::SetClientWidth(int AValeur) {
  // The minimum width wins, so a narrow frame in a box with many buttons ends up wider than it
  // asked for.
  resize(std::max(AValeur + LargeurAutour(), minimumWidth()), height());
}
void TKrCustomBoiteDeDialogue::SetClientHeight(int AValeur) { resize(width(), AValeur + HauteurAutour()); }

void TKrCustomBoiteDeDialogue::TaillerAuContenu() {
  if (FCadre != nullptr) {
    SetClientWidth(FCadre->width());
    SetClientHeight(FCadre->height());
  } else {
    SetClientWidth(KLargeurSansCadre);
    SetClientHeight(KHauteurSansCadre);
  }
  // Called explicitly because a resize to the same size sends no resize event, and a new frame
  // would then stay unplaced.
  Disposer();
}

void TKrCustomBoiteDeDialogue::Disposer() {
  // Moving the children can change the band's height or resize the box, which leads back here; the
  // flag stops that recursion. The second test covers events that arrive before the band exists.
  if (FDisposition || FBarreDeTitre == nullptr) return;
  FDisposition = true;
  const int largeur = width() - 2 * KBordure;
  int haut = KBordure;
  if (FAvecTitre) {
    // The band gets its width first and lays itself out next, because its automatic height may
    // depend on the width. Its height is read for haut only after that.
    FBarreDeTitre->setGeometry(KBordure, KBordure, largeur, FBarreDeTitre->height());
    FBarreDeTitre->Disposer();
    haut += FBarreDeTitre->height() + KEcart;
  }
  // Moves up from the bottom border as the row and its gap are taken off; what remains between
  // haut and bas goes to the content.
  int bas = height() - KBordure;
  if (!FBoutons.EstVide()) {
    FBarreBoutons->setGeometry(KBordure, bas - KHauteurBarreBoutons, largeur, KHauteurBarreBoutons);
    FBarreBoutons->show();
    bas -= KHauteurBarreBoutons + KEcart;
  } else {
    FBarreBoutons->setGeometry(KBordure, bas, 0, 0);
  }
  // A box too small for its bands gives the panel a height of 0 rather than a negative one.
  FPanelContenu->setGeometry(KBordure, haut, largeur, std::max(0, bas - haut));
  if (FCadre != nullptr) {
    const int b = FContenuArrondi ? FBordureContenu : 0;
    FCadre->setGeometry(b, b, std::max(0, largeur - 2 * b), std::max(0, bas - haut - 2 * b));
  }
  PlacerBoutons();
  SetMAJRegion(true);
  // No painter is passed here; the call that draws is the one in paintEvent, on the same region.
  AppliquerArrondis(true, nullptr, FRegion, rect(), false);
  FDisposition = false;
  update();
}

namespace {
// The window colour of the palette, which the children that follow their parent's colour read.
void DonnerCouleurFond(QWidget& AWidget, TColor AColor) {
  QPalette palette = AWidget.palette();
  palette.setColor(QPalette::Window, VersQColor(AColor));
  AWidget.setPalette(palette);
}
}  // namespace

void TKrCustomBoiteDeDialogue::SetColor(TColor AColor) {
  FColor = AColor;
  DonnerCouleurFond(*this, AColor);
  update();
}

void TKrCustomBoiteDeDialogue::SetCouleurContenu(TColor AColor) {
  FPanelContenu->SetColor(AColor);
  DonnerCouleurFond(*FPanelContenu, AColor);
}

QString TKrCustomBoiteDeDialogue::Caption() const { return FBarreDeTitre->Caption(); }

void TKrCustomBoiteDeDialogue::SetCaption(const QString& ACaption) {
  // A longer caption can make the band taller. Putting the content height back afterwards makes
  // the box follow the band.
  const int h = ClientHeight();
  FBarreDeTitre->SetCaption(ACaption);
  setWindowTitle(ACaption);
  SetClientHeight(h);
  Disposer();
}

void TKrCustomBoiteDeDialogue::FocaliserBouton(TKrBDBouton ABouton) {
  // Without that button the row takes the focus, so it does not stay on a control elsewhere.
  if (TKrbsSkinButton* b = Bouton(ABouton))
    b->setFocus(Qt::OtherFocusReason);
  else
    FBarreBoutons->setFocus(Qt::OtherFocusReason);
}

TKrCustomBoiteDeDialogue* TKrCustomBoiteDeDialogue::BoiteDeDialogueParente(QObject* AControle) {
  // The search starts at the control itself, so a box given as argument is its own answer. An
  // object that is not a widget gives null at once.
  for (QObject* o = qobject_cast<QWidget*>(AControle); o != nullptr; o = o->parent())
    if (auto* boite = dynamic_cast<TKrCustomBoiteDeDialogue*>(o)) return boite;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
void TKrCustomBoiteDeDialogue::CliqueBouton(TKrBDBouton ABouton, QObject* ASender) {
  // The handler may delete the box. The guarded pointer then reads null and FermerBoite is not
  // called on a dead object.
  QPointer<TKrCustomBoiteDeDialogue> moi(this);
  // Recorded before the handler runs, so that the answer is already in place if the handler closes
  // the box itself.
  FBoutonClique = ABouton;
  if (FBoutons.Contient(ABouton) && OnBoutonClick[ABouton]) OnBoutonClick[ABouton](ASender);
  if (moi != nullptr) FermerBoite();
}

void TKrCustomBoiteDeDialogue::BoutonFermerTitreClick() {
  QPointer<TKrCustomBoiteDeDialogue> moi(this);
  // The same order as for a button, with the answer chosen from the buttons the box has.
  FBoutonClique = BoutonFermetureParDefaut(FBoutons);
  if (OnBoutonFermerTitreClick) OnBoutonFermerTitreClick(this);
  if (moi != nullptr) FermerBoite();
}

void TKrCustomBoiteDeDialogue::BoutonAideTitreClick() {
  // The help service is used when the band shows its help button and an identifier is set. If
  // either is lacking, or no service is registered, the box's own event runs instead. Once the
  // service has been called the event is skipped, even when it returned 0 because nothing was
  // shown.
  if (FBarreDeTitre->BoutonAide() && !FIdentifiantAide.isEmpty()) {
    if (IPtr<IMonsieurFiche> fiche = GetMonsieurFiche()) {
      fiche->AfficherFiche(FIdentifiantAide);
      return;
    }
  }
  if (OnBoutonAideTitreClick) OnBoutonAideTitreClick(this);
}

void TKrCustomBoiteDeDialogue::keyPressEvent(QKeyEvent* AEvent) {
  // QDialog would reject the box by itself without recording an answer, and ShowModal would then
  // report an older one. Escape with a modifier goes on to QDialog.
  if (AEvent->key() == Qt::Key_Escape && AEvent->modifiers() == Qt::NoModifier) {
    FBoutonClique = BoutonFermetureParDefaut(FBoutons);
    FermerBoite();
    return;
  }
  QDialog::keyPressEvent(AEvent);
}

void TKrCustomBoiteDeDialogue::Deplacer() {
  // The window has no system frame to drag, so the move is handed to the window system. There is
  // no handle until the native window has been created.
  if (QWindow* fenetre = windowHandle()) fenetre->startSystemMove();
}

void TKrCustomBoiteDeDialogue::mousePressEvent(QMouseEvent* AEvent) {
  if (AEvent->button() == Qt::LeftButton) Deplacer();
  QDialog::mousePressEvent(AEvent);
}

bool TKrCustomBoiteDeDialogue::event(QEvent* AEvent) {
  // The box's own reaction to Escape, also when a focused child lets the key through.
  if (AEvent->type() == QEvent::ShortcutOverride) {
    auto* touche = static_cast<QKeyEvent*>(AEvent);
    if (touche->key() == Qt::Key_Escape && touche->modifiers() == Qt::NoModifier) {
      // ShortcutOverride comes ahead of the key press proper. If that press still reaches the box
      // afterwards, FermerBoite finds it hidden and does not call done() again.
      keyPressEvent(touche);
      AEvent->accept();
      return true;
    }
  }
  return QDialog::event(AEvent);
}

void TKrCustomBoiteDeDialogue::paintEvent(QPaintEvent*) {
  SkinInformations().InitSiNecessaire();
  QPainter p(this);
  p.fillRect(rect(), VersQColor(FColor));
  // Drawn after the background, which would otherwise cover the border.
  AppliquerArrondis(true, &p, FRegion, rect(), true);
}

void TKrCustomBoiteDeDialogue::resizeEvent(QResizeEvent* AEvent) {
  QDialog::resizeEvent(AEvent);
  Disposer();
}

void TKrCustomBoiteDeDialogue::showEvent(QShowEvent* AEvent) {
  QDialog::showEvent(AEvent);
  // The order matters: the layout gives the real height, TenirDansLEcran may then reduce it, and
  // only the final size can be centred.
  Disposer();
  TenirDansLEcran();
  CentrerDansLEcran();
}

void TKrCustomBoiteDeDialogue::TenirDansLEcran() {
  const QScreen* ecran = screen();
  // TFrameNCheckBox is the one frame whose height is limited here; a box with another content
  // keeps its size even when it is taller than the screen.
  auto* cadre = dynamic_cast<TFrameNCheckBox*>(FCadre.data());
  if (ecran == nullptr || cadre == nullptr) return;
  const int excedent = frameGeometry().height() - ecran->availableGeometry().height();
  if (excedent <= 0) return;
  // A box of 1200 pixels on a screen with 1040 available is 160 too tall, so a frame of 900 is
  // limited to 740. The limit does not go below 1.
  cadre->SetHauteurMax(std::max(1, cadre->height() - excedent));
  TaillerAuContenu();
}

void TKrCustomBoiteDeDialogue::CentrerDansLEcran() { CentrerSurEcranDisponible(*this); }

// One hook shared by the boxes of the program, called when a box is hidden; it may be empty.
std::function<void()> TKrCustomBoiteDeDialogue::SurBoiteMasquee;

void TKrCustomBoiteDeDialogue::hideEvent(QHideEvent* AEvent) {
  QDialog::hideEvent(AEvent);
  if (SurBoiteMasquee) SurBoiteMasquee();
}

// ---------------------------------------------------------------------------------------------
TKrBoiteDeDialogueGenerale::TKrBoiteDeDialogueGenerale(QWidget* AOwner, TKrBDBoutons ABoutons,
                                                       const QString& ACaption, TClasseCadre AClasseCadre)
    : TKrCustomBoiteDeDialogue(AOwner, TSansInitialisationBoite{}) {
  // Called from this body, after the bare base constructor, so the buttons, caption and frame are
  // applied in a single setup.
  CreerBoite(ABoutons, nullptr, nullptr, AClasseCadre, ACaption);
}

bool TKrBoiteDeDialogueGenerale::Aide() const { return BarreDeTitre()->BoutonAide(); }
void TKrBoiteDeDialogueGenerale::SetAide(bool v) {
  BarreDeTitre()->SetBoutonAide(v);
  // A button added to the band or removed from it can change the room left for the caption, so the
  // whole box is laid out again. The other setters of this class do the same.
  Disposer();
}
bool TKrBoiteDeDialogueGenerale::Configuration() const { return BarreDeTitre()->BoutonConfiguration(); }
void TKrBoiteDeDialogueGenerale::SetConfiguration(bool v) {
  BarreDeTitre()->SetBoutonConfiguration(v);
  Disposer();
}
bool TKrBoiteDeDialogueGenerale::BoutonFermerTitre() const { return BarreDeTitre()->BoutonFermer(); }
void TKrBoiteDeDialogueGenerale::SetBoutonFermerTitre(bool v) {
  BarreDeTitre()->SetBoutonFermer(v);
  Disposer();
}
void TKrBoiteDeDialogueGenerale::SetImage(const TGraphic* AImage) {
  BarreDeTitre()->SetImage(AImage);
  Disposer();
}

// ---------------------------------------------------------------------------------------------
TKrCustomSkinBoiteDeDialogue::TKrCustomSkinBoiteDeDialogue(QWidget* AOwner, TSansInitialisationBoite)
    : TKrCustomBoiteDeDialogue(AOwner, TSansInitialisationBoite{}) {}

TKrCustomSkinBoiteDeDialogue::TKrCustomSkinBoiteDeDialogue(QWidget* AOwner, TKrbsSkinData* ASkinData,
                                                           TClasseCadre AClasseCadre, const QString& ACaption,
                                                           TKrBDBoutons ABoutons)
    : TKrCustomBoiteDeDialogue(AOwner, TSansInitialisationBoite{}) {
  // Runs once the object is of this class, so InitialiserBoite gets the skinned band from
  // CreerBarreDeTitre and passes the skin on to this class's SkinRecue.
  CreerBoite(ABoutons, ASkinData, nullptr, AClasseCadre, ACaption);
}

TKrCustomPanelTitre* TKrCustomSkinBoiteDeDialogue::CreerBarreDeTitre() {
  auto* bande = new TKrSkinPanelTitreDlg(this);
  QFont police = bande->font();
  police.setPointSize(9);
  bande->setFont(police);
  return bande;
}

void TKrCustomSkinBoiteDeDialogue::SkinRecue(TKrbsSkinData* ASkinData) {
  // The skin is dereferenced without a test: it must not be null here.
  const TJeuxCouleurs& jeu = ASkinData->SkinJeuxCouleurs();
  SetColor(jeu.CouleurLight);
  GetCouleurBordure().SetCouleurActive(jeu.CouleurFoncee);
  // The band gets the skin only if it is of the skinned kind; a derived class may have created
  // another one.
  if (auto* bande = dynamic_cast<TKrSkinCustomPanelTitre*>(BarreDeTitre())) bande->SetKrSkinData(ASkinData);
  // Last, so that the buttons are placed with the skin's spacing, without gaps.
  PlacerBoutons();
}

bool TKrCustomSkinBoiteDeDialogue::event(QEvent* AEvent) {
  // The base class handles the event first and its result is returned unchanged; the activation is
  // only observed here.
  const bool r = TKrCustomBoiteDeDialogue::event(AEvent);
  if (AEvent->type() == QEvent::WindowActivate || AEvent->type() == QEvent::WindowDeactivate) {
    const bool active = AEvent->type() == QEvent::WindowActivate;
    // The band is changed and the box repainted only when the state really differs, so a repeated
    // activation event costs nothing.
    if (auto* bande = dynamic_cast<TKrSkinPanelTitreDlg*>(BarreDeTitre()); bande != nullptr && bande->Active() != active) {
      bande->SetActive(active);
      update();
    }
  }
  return r;
}
