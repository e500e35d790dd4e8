/*
 * Lets callers fill and read a message box by text and entry name, without handling its widgets.
 * Calls reach TKrCustomNCheckBox, which looks up the box's content frame afresh each time and
 * passes them on. Changes to texts, entries and size limits go through Modifier, which then sizes
 * the box; ticking, enabling or grouping an entry does not. The constructors at the end pass
 * ClasseCadre<TFrameNCheckBox> when the box is built, so that the lookup finds the frame type it
 * expects.
 */
#include "ui/boites/KrMessagesNCheckBox.h"

#include "ui/controls/KrCheckBox.h"

// ---------------------------------------------------------------------------------------------
int32_t TKrCustomNCheckBox::QueryInterface(const TGUID& iid, void** obj) {
  // Every interface request goes to the box, so a caller holding INCheckBoxable can reach whatever
  // else the box answers, such as IDelai on a box with a delay. Once the box is destroyed, the
  // request fails with a null result.
  if (FParent == nullptr) {
    *obj = nullptr;
    return E_NOINTERFACE_;
  }
  return FParent->QueryInterface(iid, obj);
}

TFrameNCheckBox* TKrCustomNCheckBox::Cadre() const {
  // Null in two cases: the box is gone, or its content is not a TFrameNCheckBox. Callers must test
  // for it.
  return FParent != nullptr ? CadreNCheckBox(*FParent) : nullptr;
}

template <class TAction>
void TKrCustomNCheckBox::Modifier(TAction&& AAction) {
  TFrameNCheckBox* cadre = Cadre();
  if (cadre == nullptr) return;
  AAction(*cadre);
  // The guarded pointer is tested again after the change, so a box destroyed while the action ran
  // is not sized.
  if (FParent != nullptr) FParent->TaillerAuContenu();
}

namespace {

template <class T>
T* EntreeDe(TFrameNCheckBox* ACadre, const QString& ANom) {
  // The cast also filters by kind: an entry of another type gives null, just like a missing one.
  // Asking for the group of a check box therefore yields 0 rather than an error.
  return ACadre != nullptr ? dynamic_cast<T*>(ACadre->Entree(ANom)) : nullptr;
}

}  // namespace

// An empty answer is ambiguous: it means either an empty text or no frame.
QString TKrCustomNCheckBox::GetTexteMessage() { return Cadre() ? Cadre()->TexteMessage() : QString(); }
QString TKrCustomNCheckBox::GetTexteQuestion() { return Cadre() ? Cadre()->TexteQuestion() : QString(); }
QString TKrCustomNCheckBox::GetTexteCheckBoxBas() { return Cadre() ? Cadre()->TexteCheckBoxBas() : QString(); }
QString TKrCustomNCheckBox::GetTitreMessage() { return Cadre() ? Cadre()->TitreMessage() : QString(); }
QString TKrCustomNCheckBox::GetTitreQuestion() { return Cadre() ? Cadre()->TitreQuestion() : QString(); }

void TKrCustomNCheckBox::SetTexteMessage(const QString& ATexte) {
  // Capturing by reference holds here and in the setters below because Modifier runs the action
  // before it returns.
  Modifier([&](TFrameNCheckBox& c) { c.SetTexteMessage(ATexte); });
}
void TKrCustomNCheckBox::SetTexteQuestion(const QString& ATexte) {
  Modifier([&](TFrameNCheckBox& c) { c.SetTexteQuestion(ATexte); });
}
void TKrCustomNCheckBox::SetTexteCheckBoxBas(const QString& ATexte) {
  Modifier([&](TFrameNCheckBox& c) { c.SetTexteCheckBoxBas(ATexte); });
}
void TKrCustomNCheckBox::SetTitreMessage(const QString& ATexte) {
  Modifier([&](TFrameNCheckBox& c) { c.SetTitreMessage(ATexte); });
}
void TKrCustomNCheckBox::SetTitreQuestion(const QString& ATexte) {
  Modifier([&](TFrameNCheckBox& c) { c.SetTitreQuestion(ATexte); });
}

bool TKrCustomNCheckBox::GetCheckBoxBasChecked() { return Cadre() != nullptr && Cadre()->CheckBoxBasChecked(); }
void TKrCustomNCheckBox::SetCheckBoxBasChecked(bool AChecked) {
  // Goes straight to the frame rather than through Modifier, so the box keeps its size.
  if (TFrameNCheckBox* cadre = Cadre()) cadre->SetCheckBoxBasChecked(AChecked);
}

bool TKrCustomNCheckBox::GetCheckBoxChecked(const QString& ANom) {
  // TKrCustomCBRB covers check boxes and radio buttons alike; a push button does not match and
  // reads as unchecked.
  auto* c = EntreeDe<TKrCustomCBRB>(Cadre(), ANom);
  return c != nullptr && c->Checked();
}

bool TKrCustomNCheckBox::GetCheckBoxEnabled(const QString& ANom) {
  // Looked up as a plain QWidget, so push buttons are covered too.
  auto* c = EntreeDe<QWidget>(Cadre(), ANom);
  // Qt also reports a widget as disabled while one of its ancestors is, so false does not prove
  // that the entry itself was switched off.
  return c != nullptr && c->isEnabled();
}

int TKrCustomNCheckBox::GetRadioButtonGroupe(const QString& ANom) {
  auto* r = EntreeDe<TKrCustomRadioButton>(Cadre(), ANom);
  // 0 is also the answer for an unknown name, so it does not prove that a radio button belongs to
  // group 0.
  return r != nullptr ? r->GroupeIndex() : 0;
}

TNotifyEvent TKrCustomNCheckBox::GetCheckBoxOnClick(const QString& ANom) {
  auto* c = EntreeDe<TKrCustomCBRB>(Cadre(), ANom);
  return c != nullptr ? c->OnClick : TNotifyEvent();
}

void TKrCustomNCheckBox::SetCheckBoxChecked(const QString& ANom, bool AChecked) {
  if (auto* c = EntreeDe<TKrCustomCBRB>(Cadre(), ANom)) c->SetChecked(AChecked);
}

void TKrCustomNCheckBox::SetCheckBoxEnabled(const QString& ANom, bool AEnabled) {
  // Under a disabled ancestor, Qt keeps the entry disabled until that ancestor is enabled again.
  if (auto* c = EntreeDe<QWidget>(Cadre(), ANom)) c->setEnabled(AEnabled);
}

void TKrCustomNCheckBox::SetRadioButtonGroupe(const QString& ANom, int AGroupe) {
  if (auto* r = EntreeDe<TKrCustomRadioButton>(Cadre(), ANom)) r->SetGroupeIndex(AGroupe);
}

void TKrCustomNCheckBox::SetCheckBoxOnClick(const QString& ANom, const TNotifyEvent& AOnClick) {
  // Replaces the entry's previous handler; an empty event removes it.
  if (auto* c = EntreeDe<TKrCustomCBRB>(Cadre(), ANom)) c->OnClick = AOnClick;
}

uint32_t TKrCustomNCheckBox::GetNbCheckBox() { return Cadre() ? Cadre()->NbCheckBox() : 0; }
QString TKrCustomNCheckBox::GetNomCheckBox(uint32_t ANumero) {
  // Numbers start at 1, so a full walk runs from 1 up to and including GetNbCheckBox().
  return Cadre() ? Cadre()->NomCheckBox(ANumero) : QString();
}

void TKrCustomNCheckBox::SetHauteurMin(int AHauteur) {
  // The new limit takes effect at once, since the box is sized again straight after.
  Modifier([&](TFrameNCheckBox& c) { c.SetHauteurMin(AHauteur); });
}
int TKrCustomNCheckBox::GetHauteurMin() { return Cadre() ? Cadre()->HauteurMin() : 0; }
void TKrCustomNCheckBox::SetHauteurMax(int AHauteur) {
  Modifier([&](TFrameNCheckBox& c) { c.SetHauteurMax(AHauteur); });
}
int TKrCustomNCheckBox::GetHauteurMax() { return Cadre() ? Cadre()->HauteurMax() : 0; }
void TKrCustomNCheckBox::SetLargeur(int ALargeur) {
  Modifier([&](TFrameNCheckBox& c) { c.SetLargeur(ALargeur); });
}
int TKrCustomNCheckBox::GetLargeur() { return Cadre() ? Cadre()->Largeur() : 0; }

void TKrCustomNCheckBox::AjouterUneCheckBox(const QString& ATexte, int ANiveau, const QString& ANom, int APosition,
                                            bool AChecked, const TNotifyEvent& AOnClick) {
  // The box is sized after each addition, so adding five entries sizes it five times.
  Modifier([&](TFrameNCheckBox& c) { c.AjouterUneCheckBox(ATexte, ANiveau, ANom, APosition, AChecked, AOnClick); });
}

void TKrCustomNCheckBox::AjouterUnRadioButton(const QString& ATexte, int ANiveau, const QString& ANom,
                                              int APosition, bool AChecked, const TNotifyEvent& AOnClick) {
  Modifier([&](TFrameNCheckBox& c) { c.AjouterUnRadioButton(ATexte, ANiveau, ANom, APosition, AChecked, AOnClick); });
}

void TKrCustomNCheckBox::AjouterUnBouton(const QString& ATitre, const QString& ANom, int APosition,
                                         const TNotifyEvent& AOnClick) {
  Modifier([&](TFrameNCheckBox& c) { c.AjouterUnBouton(ATitre, ANom, APosition, AOnClick); });
}

void TKrCustomNCheckBox::SupprimerUneCkeckBox(const QString& ANom) {
  // Removal goes by name alone and is the same call as in SupprimerUnRadioButton, so neither
  // method checks the kind of entry it removes.
  Modifier([&](TFrameNCheckBox& c) { c.Supprimer(ANom); });
}

void TKrCustomNCheckBox::SupprimerUnRadioButton(const QString& ANom) {
  Modifier([&](TFrameNCheckBox& c) { c.Supprimer(ANom); });
}

// ---------------------------------------------------------------------------------------------
TKrSkinBoiteDeDialogueNCheckBox::TKrSkinBoiteDeDialogueNCheckBox(QWidget* AOwner, TKrbsSkinData* ASkinData,
                                                                 const QString& ACaption, TKrBDBoutons ABoutons)
    : TKrAvecNCheckBox<TKrCustomSkinBoiteDeDialogue>(AOwner, TSansInitialisationBoite{}) {
  // The frame is created here, after the base has made its TKrCustomNCheckBox. That order works
  // because the latter only stores a pointer to the box and looks for the frame on each call.
  CreerBoite(ABoutons, ASkinData, nullptr, &ClasseCadre<TFrameNCheckBox>, ACaption);
}

TKrConfirmationNCheckBox::TKrConfirmationNCheckBox(QWidget* AOwner, TKrbsSkinData* ASkinData, TKrBDBoutons ABoutons)
    : TKrAvecNCheckBox<TKrcustomConfirmation>(AOwner) {
  InitialiserMessage(ABoutons, ASkinData, &ClasseCadre<TFrameNCheckBox>, CaptionConfirmation(true));
}

TKrInformationNCheckBox::TKrInformationNCheckBox(QWidget* AOwner, TKrbsSkinData* ASkinData)
    : TKrAvecNCheckBox<TKrCustomInformation>(AOwner) {
  InitialiserInformation(CaptionInformation(true), ASkinData, &ClasseCadre<TFrameNCheckBox>);
}

// Unlike the other kinds, the base TKrMrFiche is already a concrete class that initialises itself,
// so the frame class is handed to its constructor and nothing is left for the body. Initialising
// again here would build the box twice.
TKrMrFicheNCheckBox::TKrMrFicheNCheckBox(QWidget* AOwner, TKrbsSkinData* ASkinData, const QString& ACaption)
    : TKrAvecNCheckBox<TKrMrFiche>(AOwner, ASkinData, &ClasseCadre<TFrameNCheckBox>, ACaption) {}

INCheckBoxable* NCheckBoxable(TKrCustomBoiteDeDialogue& ABoite) {
  void* obj = nullptr;
  if (ABoite.QueryInterface(INCheckBoxable::IID, &obj) != S_OK_) return nullptr;
  // The cast from void* is valid because QueryInterface stored an INCheckBoxable pointer. The
  // result is not reference counted and must not be used after the box is destroyed.
  return static_cast<INCheckBoxable*>(obj);
}

TFrameNCheckBox* CadreNCheckBox(const TKrCustomBoiteDeDialogue& ABoite) {
  return dynamic_cast<TFrameNCheckBox*>(ABoite.Cadre());
}
