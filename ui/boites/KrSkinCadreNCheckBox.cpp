/*
 * Lays out the scrolling content of a message box by hand, without Qt layouts. A text or size
 * setter stores its value, stops if nothing changed, and otherwise goes through the texts and ends
 * in Disposer, which stacks the visible pieces from the top, sets the heights and decides on the
 * scroll bar. Size changes apply the widths first, because the heights are worked out from them.
 * The hidden flags of the widgets are shared state: they decide which pieces take room and how
 * wide the texts are.
 */
#include "ui/boites/KrSkinCadreNCheckBox.h"

#include <algorithm>

#include "ui/controls/KrSkinCheckBox.h"
#include "ui/controls/KrbsSkinButton.h"
#include "ui/controls/KrbsSkinCtrls.h"
#include "ui/graphics/Polices.h"

namespace {

constexpr int KTaillePolice = 9;
// Room the entry panel gives back to the text above it, and leaves under itself.
constexpr int KRemonteeEntrees = 7;
constexpr int KMargeSousEntrees = 5;
constexpr int KMargeCheckBoxBas = 4;
// The labels and the bottom check box are 30 narrower than the frame, the entry panel 45.
constexpr int KRetraitLibelles = 30;
constexpr int KRetraitEntrees = 45;
// A width change toggles the scroll bar at most once each way.
constexpr int KProfondeurMax = 2;


QLabel* CreerLibelle(QWidget* AParent, bool AGras) {
  auto* libelle = new QLabel(AParent);
  // Plain text, so that markup characters in a message show as typed. The label starts hidden and
  // AfficherTextes shows it once it has a text.
  libelle->setTextFormat(Qt::PlainText);
  libelle->setWordWrap(true);
  libelle->setFont(PoliceArial(KTaillePolice, AGras));
  QPalette palette = libelle->palette();
  palette.setColor(QPalette::WindowText, Qt::black);
  libelle->setPalette(palette);
  libelle->hide();
  return libelle;
}

// Auto size off, the width, auto size on again: the height follows the text wrapped there.
void ReglerLargeur(TKrCustomCBRB& ACase, int ALargeur) {
  ACase.SetAutoSize(false);
  // The width never falls below 1, even when the indent exceeds the room left.
  ACase.resize(std::max(1, ALargeur), ACase.height());
  ACase.SetAutoSize(true);
}

}  // namespace

// The initialisers run in the order of the declarations in the class: FPanelMessages must stay
// declared before the labels, the entry panel and the bottom check box, which take it as parent.
TFrameNCheckBox::TFrameNCheckBox(QWidget* AParent)
    : TKrFrame(AParent),
      FScrollBar(new TKrbsSkinScrollBar(Qt::Vertical, this)),
      FPanelMessages(new QWidget(this)),
      FLabelTitreMessage(CreerLibelle(FPanelMessages, true)),
      FLabelMessage(CreerLibelle(FPanelMessages, false)),
      FLabelTitreQuestion(CreerLibelle(FPanelMessages, true)),
      FLabelMessageQuestion(CreerLibelle(FPanelMessages, false)),
      FPanelCheckBox(new QWidget(FPanelMessages)),
      FCheckBoxBas(new TKrSkinCheckBox(FPanelMessages)) {
  FPanelMessages->setFont(PoliceArial(KTaillePolice));
  QPalette palette = FPanelMessages->palette();
  palette.setColor(QPalette::WindowText, Qt::black);
  FPanelMessages->setPalette(palette);
  FScrollBar->resize(KLargeurBarre, FScrollBar->height());
  // This hidden flag is the only record of whether the bar is in use: LargeurBarre and Disposer
  // both read it.
  FScrollBar->hide();
  // Scrolled by whole lines, whatever the thumb's position.
  QObject::connect(FScrollBar, &QScrollBar::valueChanged, FPanelMessages, [this](int APosition) {
    // Rounds down to a whole step: with lines of 16, position 40 moves the panel to -32.
    // FPasDefilement is at least 1, so the division is always defined.
    FPanelMessages->move(FPanelMessages->x(), -(APosition / FPasDefilement * FPasDefilement));
  });
  FPanelCheckBox->hide();
  FCheckBoxBas->SetWordWrap(true);
  FCheckBoxBas->hide();
  AppliquerLargeurs();
  AfficherTextes();
  Disposer();
}

void TFrameNCheckBox::ChangerTexte(QString& AStocke, const QString& ATexte) {
  // An unchanged text skips the layout, which would also scroll back to the top.
  if (ATexte == AStocke) return;
  AStocke = ATexte;
  AfficherTextes();
  Disposer();
}

void TFrameNCheckBox::SetTexteMessage(const QString& ATexte) { ChangerTexte(FTexteMessage, ATexte); }
void TFrameNCheckBox::SetTexteQuestion(const QString& ATexte) { ChangerTexte(FTexteQuestion, ATexte); }
void TFrameNCheckBox::SetTitreMessage(const QString& ATexte) { ChangerTexte(FTitreMessage, ATexte); }
void TFrameNCheckBox::SetTitreQuestion(const QString& ATexte) { ChangerTexte(FTitreQuestion, ATexte); }

void TFrameNCheckBox::SetTexteCheckBoxBas(const QString& ATexte) {
  // The font is set before the text, so that the layout started by ChangerTexte sees the check box
  // in its final font.
  QFont police = FCheckBoxBas->font();
  police.setPointSize(KTaillePolice);
  FCheckBoxBas->setFont(police);
  ChangerTexte(FTexteCheckBoxBas, ATexte);
}

bool TFrameNCheckBox::CheckBoxBasChecked() const { return FCheckBoxBas->Checked(); }
void TFrameNCheckBox::SetCheckBoxBasChecked(bool AChecked) { FCheckBoxBas->SetChecked(AChecked); }

void TFrameNCheckBox::ChangerTaille(int& AStockee, int AValeur) {
  if (AValeur == AStockee) return;
  AStockee = AValeur;
  // The order matters: Disposer asks each label for its height at its current width, so widths and
  // texts must be in place before it.
  AppliquerLargeurs();
  AfficherTextes();
  Disposer();
}

void TFrameNCheckBox::SetLargeur(int ALargeur) { ChangerTaille(FLargeur, ALargeur); }
void TFrameNCheckBox::SetHauteurMin(int AHauteur) { ChangerTaille(FHauteurMin, AHauteur); }
void TFrameNCheckBox::SetHauteurMax(int AHauteur) { ChangerTaille(FHauteurMax, AHauteur); }

int TFrameNCheckBox::HauteurLigne() const {
  // As the labels lay their lines out: a second line adds one line's height.
  const int largeur = std::max(1, FLabelMessage->width());
  QLabel mesure;
  mesure.setFont(FLabelMessage->font());
  mesure.setWordWrap(true);
  mesure.setText(QStringLiteral("X"));
  // Margins count in both measures and cancel out: if one line takes 17 and two take 33, the line
  // height is 16.
  const int une = mesure.heightForWidth(largeur);
  mesure.setText(QStringLiteral("X\nX"));
  return std::max(1, mesure.heightForWidth(largeur) - une);
}

// Tests isHidden, not isVisible, which stays false until the box itself is on screen. A shown bar
// costs 19 + 2 = 21 pixels.
int TFrameNCheckBox::LargeurBarre() const { return FScrollBar->isHidden() ? 0 : FScrollBar->width() + 2; }

// With the default width: 418 - 45 = 373, or 352 with the bar.
int TFrameNCheckBox::LargeurEntrees() const { return std::max(1, FLargeur - KRetraitEntrees - LargeurBarre()); }

void TFrameNCheckBox::RedimensionnerEntree(QWidget* AControle) const {
  // Taking off x keeps the right edges aligned: at level 1 (x = 8) a panel of 373 leaves 365. Push
  // buttons keep their own width, and a control already destroyed reads as null and is skipped.
  if (auto* c = dynamic_cast<TKrCustomCBRB*>(AControle)) ReglerLargeur(*c, FPanelCheckBox->width() - c->x());
}

// Sets widths only and leaves the height of the frame and the message panel to Disposer. Texts get
// 418 - 30 = 388, or 367 with the bar. Empiler comes last because entries that wrap differently
// may change height.
void TFrameNCheckBox::AppliquerLargeurs() {
  const int s = LargeurBarre();
  const int largeurTextes = std::max(1, FLargeur - KRetraitLibelles - s);
  resize(std::max(1, FLargeur), height());
  FPanelMessages->resize(std::max(1, FLargeur - s), FPanelMessages->height());
  for (QLabel* libelle : {FLabelTitreMessage, FLabelMessage, FLabelTitreQuestion, FLabelMessageQuestion})
    libelle->setFixedWidth(largeurTextes);
  ReglerLargeur(*FCheckBoxBas, largeurTextes);
  FPanelCheckBox->resize(LargeurEntrees(), FPanelCheckBox->height());
  for (const TEntree& e : FEntrees) RedimensionnerEntree(e.Controle);
  Empiler();
}

void TFrameNCheckBox::AfficherTextes() {
  // The strings are held by reference, which is fine as the table lives only for this call.
  const struct {
    QLabel* libelle;
    const QString& texte;
  } libelles[] = {{FLabelTitreMessage, FTitreMessage},
                  {FLabelMessage, FTexteMessage},
                  {FLabelTitreQuestion, FTitreQuestion},
                  {FLabelMessageQuestion, FTexteQuestion}};
  for (const auto& l : libelles) {
    l.libelle->setText(l.texte);
    // An empty text hides its label, and Disposer then skips both the label and its gap.
    l.libelle->setHidden(l.texte.isEmpty());
  }
  FCheckBoxBas->SetCaption(FTexteCheckBoxBas);
  FCheckBoxBas->setHidden(FTexteCheckBoxBas.isEmpty());
}

// Two entries 17 high go to 0 and 21; the total is then 42 and the panel gets 40, so 2 of the last
// gap of 4 remain below.
void TFrameNCheckBox::Empiler() {
  int total = 0;
  for (const TEntree& e : FEntrees) {
    // A control destroyed elsewhere leaves its entry behind with a null QPointer.
    if (e.Controle == nullptr) continue;
    e.Controle->move(e.Controle->x(), total);
    total += e.Controle->height() + KEcartEntrees;
  }
  FPanelCheckBox->resize(FPanelCheckBox->width(), FEntrees.empty() ? 0 : std::max(0, total - 2));
}

// Walks down the content with y as the next free position, then compares the total with
// FHauteurMax. If the scroll bar has to appear or go, the text width changes, so everything is
// measured again by a recursive call.
void TFrameNCheckBox::Disposer(int AProfondeur) {
  FPanelMessages->move(0, 0);
  int y = 0;
  for (QLabel* libelle : {FLabelTitreMessage, FLabelMessage, FLabelTitreQuestion, FLabelMessageQuestion}) {
    if (libelle->isHidden()) continue;
    libelle->setGeometry(KGaucheLibelles, y, libelle->width(), libelle->heightForWidth(libelle->width()));
    y += libelle->height() + KEcartLibelles;
  }
  if (!FPanelCheckBox->isHidden()) {
    // A label 20 high leaves y at 35, and the panel goes to 28. With no label above, y stays 0
    // rather than turning negative.
    if (y != 0) y -= KRemonteeEntrees;
    FPanelCheckBox->move(KGaucheEntrees, y);
    y += FPanelCheckBox->height();
    if (FPanelCheckBox->height() != 0) y += KMargeSousEntrees;
  }
  if (!FCheckBoxBas->isHidden()) {
    // Short content pushes the check box down: with a minimum of 118 and a box 17 high it sits at
    // 97 when y is 60. Once y passes 97 it simply follows the content.
    const int haut = std::max(y, FHauteurMin - FCheckBoxBas->height() - KMargeCheckBoxBas);
    FCheckBoxBas->move(KGaucheCheckBoxBas, haut);
    y = haut + FCheckBoxBas->height();
  }
  const bool barre = !FScrollBar->isHidden();
  // Depths 0 and 1 may toggle the bar, depth 2 keeps what it finds, so the recursion ends even if
  // the two widths disagree about the need for a bar.
  if (AProfondeur < KProfondeurMax && ((y <= FHauteurMax && barre) || (y > FHauteurMax && !barre))) {
    FScrollBar->setHidden(barre);
    AppliquerLargeurs();
    AfficherTextes();
    Disposer(AProfondeur + 1);
    // The nested call has finished the layout; the y of this one was measured at the old width.
    return;
  }
  FPanelMessages->resize(FPanelMessages->width(), y);
  // With the bar, the visible height is a whole number of text lines (the texts start at the
  // top), and so is every scroll position: the last line in view is never cut in half.
  FPasDefilement = barre ? HauteurLigne() : 1;
  // With a maximum of 418 and lines of 16, 418 % 16 = 2 and 416 is visible. A line taller than the
  // maximum is still shown whole.
  const int visible = barre ? std::max(FPasDefilement, FHauteurMax - FHauteurMax % FPasDefilement) : FHauteurMax;
  // The minimum wins over the maximum when they cross.
  resize(width(), std::max(FHauteurMin, std::min(y, visible)));
  if (!FScrollBar->isHidden()) {
    FScrollBar->setGeometry(FLargeur - KLargeurBarre + 1, 0, KLargeurBarre, visible);
    const int reste = std::max(0, y - visible);
    // Rounded up because scrolling rounds down: with 84 left over and lines of 16 the range ends
    // at 96. Ending at 84 would stop the panel at 80 and keep the last 4 pixels out of reach.
    FScrollBar->setRange(0, (reste + FPasDefilement - 1) / FPasDefilement * FPasDefilement);
    FScrollBar->setSingleStep(FPasDefilement);
    FScrollBar->setPageStep(std::max(FPasDefilement, visible));
  }
  // Every layout returns to the top. Changing the range may clamp the old value and move the panel
  // through valueChanged; going to 0 brings bar and panel together again.
  FScrollBar->setValue(0);
}

void TFrameNCheckBox::AjouterEntree(QWidget* AControle, const QString& ANom, const TNotifyEvent& AOnClick,
                                    bool AChecked, const QString& ACaption, int ANiveau, int APosition) {
  // The indent comes first, since RedimensionnerEntree takes x off the width. Empiler later
  // changes only the vertical position.
  AControle->move(ANiveau * KRetraitNiveau, 0);
  if (auto* c = dynamic_cast<TKrCustomCBRB*>(AControle)) {
    c->setFont(FPanelCheckBox->font());
    c->SetChecked(AChecked);
    if (AOnClick) c->OnClick = AOnClick;
    RedimensionnerEntree(c);
    c->SetCaption(ACaption);
  } else if (auto* b = dynamic_cast<TKrbsSkinButton*>(AControle)) {
    b->SetCaption(ACaption);
    if (AOnClick) b->OnClick = AOnClick;
  }
  // Duplicate names are accepted; Entree and Supprimer then act on the first in list order.
  TEntree entree{ANom.isEmpty() ? ACaption : ANom, AControle};
  if (APosition < 0 || static_cast<size_t>(APosition) > FEntrees.size())
    FEntrees.push_back(std::move(entree));
  else
    FEntrees.insert(FEntrees.begin() + APosition, std::move(entree));
  // Qt does not show a child added to a parent that is already visible, and a hidden entry would
  // not be counted by NbCheckBox.
  AControle->show();
  // Must precede Disposer, which reads the panel's height.
  Empiler();
  FPanelCheckBox->setHidden(FEntrees.empty());
  Disposer();
}

void TFrameNCheckBox::AjouterUneCheckBox(const QString& ATexte, int ANiveau, const QString& ANom, int APosition,
                                         bool AChecked, const TNotifyEvent& AOnClick) {
  auto* c = new TKrSkinCheckBox(FPanelCheckBox);
  c->SetWordWrap(true);
  c->SetUseSkinFont(false);
  AjouterEntree(c, ANom, AOnClick, AChecked, ATexte, ANiveau, APosition);
}

void TFrameNCheckBox::AjouterUnRadioButton(const QString& ATexte, int ANiveau, const QString& ANom, int APosition,
                                           bool AChecked, const TNotifyEvent& AOnClick) {
  auto* r = new TKrSkinRadioButton(FPanelCheckBox);
  r->SetWordWrap(true);
  r->SetUseSkinFont(false);
  AjouterEntree(r, ANom, AOnClick, AChecked, ATexte, ANiveau, APosition);
}

void TFrameNCheckBox::AjouterUnBouton(const QString& ATitre, const QString& ANom, int APosition,
                                      const TNotifyEvent& AOnClick) {
  auto* b = new TKrbsSkinButton(FPanelCheckBox);
  // Packed left to right from the panel's left: a right-aligned group would push the earlier
  // buttons out of the panel.
  b->SetGroupeAlignement(taLeftJustify);
  b->SetGroupeAlignementIndex(0);
  AjouterEntree(b, ANom, AOnClick, false, ATitre, 0, APosition);
}

void TFrameNCheckBox::Supprimer(const QString& ANom) {
  const auto it = std::find_if(FEntrees.begin(), FEntrees.end(), [&](const TEntree& e) { return e.Nom == ANom; });
  if (it == FEntrees.end()) return;
  // Without the focus first: a dying child must not pass it on.
  if (QWidget* controle = it->Controle; controle != nullptr) {
    if (controle->hasFocus()) controle->clearFocus();
    // Destroyed at once, so pointers obtained earlier from Entree are no longer valid. The entry's
    // QPointer turns null by itself until the entry is erased.
    delete controle;
  }
  FEntrees.erase(it);
  FPanelCheckBox->setHidden(FEntrees.empty());
  Disposer();
}

// Null also when the entry exists but its control has been destroyed.
QWidget* TFrameNCheckBox::Entree(const QString& ANom) const {
  for (const TEntree& e : FEntrees)
    if (e.Nom == ANom) return e.Controle;
  return nullptr;
}

uint32_t TFrameNCheckBox::NbCheckBox() const {
  uint32_t n = 0;
  // isHidden reflects the entry's own flag, so the count is right even before the box is shown.
  for (const TEntree& e : FEntrees)
    if (e.Controle != nullptr && !e.Controle->isHidden()) ++n;
  return n;
}

// Numbers follow the same rule as NbCheckBox: of three entries with the second hidden, number 2 is
// the third. Number 0 matches nothing and gives an empty name.
QString TFrameNCheckBox::NomCheckBox(uint32_t ANumero) const {
  uint32_t n = 0;
  for (const TEntree& e : FEntrees) {
    if (e.Controle == nullptr || e.Controle->isHidden()) continue;
    if (++n == ANumero) return e.Nom;
  }
  return {};
}
