#pragma once
// The message boxes that host no control: the four kinds of box with TFrameNCheckBox as their
// content, reached through INCheckBoxable (texts, titles, the bottom check box, entries added and
// removed by name, sizes). Each box answers the interface through its TKrCustomNCheckBox, which
// forwards every operation to the box's content frame and then sizes the box to the frame. The
// confirmation and information captions name the application with its year.

#include <memory>

#include "foundation/kernel/Interfaces.h"
#include "ui/boites/KrMessages.h"
#include "ui/boites/KrSkinCadreNCheckBox.h"

class INCheckBoxable : public virtual IInterface {
 public:
  KR_INTERFACE("{AD9A1CDA-A97F-4F4F-8E42-B47B917A2C1F}");
  virtual QString GetTexteMessage() = 0;
  virtual QString GetTexteQuestion() = 0;
  virtual QString GetTexteCheckBoxBas() = 0;
  virtual QString GetTitreMessage() = 0;
  virtual QString GetTitreQuestion() = 0;
  virtual void SetTexteMessage(const QString& ATexte) = 0;
  virtual void SetTexteQuestion(const QString& ATexte) = 0;
  virtual void SetTexteCheckBoxBas(const QString& ATexte) = 0;
  virtual void SetTitreMessage(const QString& ATexte) = 0;
  virtual void SetTitreQuestion(const QString& ATexte) = 0;
  virtual bool GetCheckBoxBasChecked() = 0;
  virtual void SetCheckBoxBasChecked(bool AChecked) = 0;
  // By entry name (exact match); unknown names give false, 0 or an empty event, and setters do
  // nothing. Checked and OnClick concern check boxes and radio buttons, the group radio buttons.
  virtual bool GetCheckBoxChecked(const QString& ANom) = 0;
  virtual bool GetCheckBoxEnabled(const QString& ANom) = 0;
  virtual int GetRadioButtonGroupe(const QString& ANom) = 0;
  virtual TNotifyEvent GetCheckBoxOnClick(const QString& ANom) = 0;
  virtual void SetCheckBoxChecked(const QString& ANom, bool AChecked) = 0;
  virtual void SetCheckBoxEnabled(const QString& ANom, bool AEnabled) = 0;
  virtual void SetRadioButtonGroupe(const QString& ANom, int AGroupe) = 0;
  virtual void SetCheckBoxOnClick(const QString& ANom, const TNotifyEvent& AOnClick) = 0;
  // The visible entries (check boxes, radio buttons and push buttons alike); names from 1.
  virtual uint32_t GetNbCheckBox() = 0;
  virtual QString GetNomCheckBox(uint32_t ANumero) = 0;
  virtual void SetHauteurMin(int AHauteur) = 0;
  virtual int GetHauteurMin() = 0;
  virtual void SetHauteurMax(int AHauteur) = 0;
  virtual int GetHauteurMax() = 0;
  virtual void SetLargeur(int ALargeur) = 0;
  virtual int GetLargeur() = 0;
  virtual void AjouterUneCheckBox(const QString& ATexte, int ANiveau, const QString& ANom, int APosition,
                                  bool AChecked, const TNotifyEvent& AOnClick) = 0;
  virtual void AjouterUnRadioButton(const QString& ATexte, int ANiveau, const QString& ANom, int APosition,
                                    bool AChecked, const TNotifyEvent& AOnClick) = 0;
  virtual void AjouterUnBouton(const QString& ATitre, const QString& ANom, int APosition,
                               const TNotifyEvent& AOnClick) = 0;
  virtual void SupprimerUneCkeckBox(const QString& ANom) = 0;
  virtual void SupprimerUnRadioButton(const QString& ANom) = 0;
};

// INCheckBoxable of a box: every operation on the box's TFrameNCheckBox (none: setters do nothing,
// getters answer empty), the box sized to the frame after each change. Not reference counted: it
// lives as long as its box, which answers for it.
class TKrCustomNCheckBox : public INCheckBoxable {
 public:
  explicit TKrCustomNCheckBox(TKrCustomBoiteDeDialogue* AParent) : FParent(AParent) {}

  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t _AddRef() override { return 1; }
  int32_t _Release() override { return 1; }

  QString GetTexteMessage() override;
  QString GetTexteQuestion() override;
  QString GetTexteCheckBoxBas() override;
  QString GetTitreMessage() override;
  QString GetTitreQuestion() override;
  void SetTexteMessage(const QString& ATexte) override;
  void SetTexteQuestion(const QString& ATexte) override;
  void SetTexteCheckBoxBas(const QString& ATexte) override;
  void SetTitreMessage(const QString& ATexte) override;
  void SetTitreQuestion(const QString& ATexte) override;
  bool GetCheckBoxBasChecked() override;
  void SetCheckBoxBasChecked(bool AChecked) override;
  bool GetCheckBoxChecked(const QString& ANom) override;
  bool GetCheckBoxEnabled(const QString& ANom) override;
  int GetRadioButtonGroupe(const QString& ANom) override;
  TNotifyEvent GetCheckBoxOnClick(const QString& ANom) override;
  void SetCheckBoxChecked(const QString& ANom, bool AChecked) override;
  void SetCheckBoxEnabled(const QString& ANom, bool AEnabled) override;
  void SetRadioButtonGroupe(const QString& ANom, int AGroupe) override;
  void SetCheckBoxOnClick(const QString& ANom, const TNotifyEvent& AOnClick) override;
  uint32_t GetNbCheckBox() override;
  QString GetNomCheckBox(uint32_t ANumero) override;
  void SetHauteurMin(int AHauteur) override;
  int GetHauteurMin() override;
  void SetHauteurMax(int AHauteur) override;
  int GetHauteurMax() override;
  void SetLargeur(int ALargeur) override;
  int GetLargeur() override;
  void AjouterUneCheckBox(const QString& ATexte, int ANiveau, const QString& ANom, int APosition, bool AChecked,
                          const TNotifyEvent& AOnClick) override;
  void AjouterUnRadioButton(const QString& ATexte, int ANiveau, const QString& ANom, int APosition, bool AChecked,
                            const TNotifyEvent& AOnClick) override;
  void AjouterUnBouton(const QString& ATitre, const QString& ANom, int APosition, const TNotifyEvent& AOnClick) override;
  void SupprimerUneCkeckBox(const QString& ANom) override;
  void SupprimerUnRadioButton(const QString& ANom) override;

 private:
  [[nodiscard]] TFrameNCheckBox* Cadre() const;
  // Runs the change on the frame, then sizes the box to it.
  template <class TAction>
  void Modifier(TAction&& AAction);

  QPointer<TKrCustomBoiteDeDialogue> FParent;
};

// A box answering INCheckBoxable through its own TKrCustomNCheckBox (freed before the box).
template <class TBase>
class TKrAvecNCheckBox : public TBase {
 public:
  ~TKrAvecNCheckBox() override { FNCheckBox.reset(); }

  int32_t QueryInterface(const TGUID& iid, void** obj) override {
    if (iid == INCheckBoxable::IID && FNCheckBox != nullptr) {
      *obj = static_cast<INCheckBoxable*>(FNCheckBox.get());
      return S_OK_;
    }
    return TBase::QueryInterface(iid, obj);
  }
  [[nodiscard]] INCheckBoxable& NCheckBox() { return *FNCheckBox; }

 protected:
  template <class... TArgs>
  explicit TKrAvecNCheckBox(TArgs&&... AArgs)
      : TBase(std::forward<TArgs>(AArgs)...), FNCheckBox(std::make_unique<TKrCustomNCheckBox>(this)) {}

 private:
  std::unique_ptr<TKrCustomNCheckBox> FNCheckBox;
};

class TKrSkinBoiteDeDialogueNCheckBox : public TKrAvecNCheckBox<TKrCustomSkinBoiteDeDialogue> {
 public:
  explicit TKrSkinBoiteDeDialogueNCheckBox(QWidget* AOwner = nullptr, TKrbsSkinData* ASkinData = nullptr,
                                           const QString& ACaption = QString(), TKrBDBoutons ABoutons = {});
};

class TKrConfirmationNCheckBox : public TKrAvecNCheckBox<TKrcustomConfirmation> {
 public:
  explicit TKrConfirmationNCheckBox(QWidget* AOwner = nullptr, TKrbsSkinData* ASkinData = nullptr,
                                    TKrBDBoutons ABoutons = {KrBYes, KrBNo});
};

class TKrInformationNCheckBox : public TKrAvecNCheckBox<TKrCustomInformation> {
 public:
  explicit TKrInformationNCheckBox(QWidget* AOwner = nullptr, TKrbsSkinData* ASkinData = nullptr);
};

class TKrMrFicheNCheckBox : public TKrAvecNCheckBox<TKrMrFiche> {
 public:
  explicit TKrMrFicheNCheckBox(QWidget* AOwner = nullptr, TKrbsSkinData* ASkinData = nullptr,
                               const QString& ACaption = QString());
};

// The box's INCheckBoxable, null when it has none.
[[nodiscard]] INCheckBoxable* NCheckBoxable(TKrCustomBoiteDeDialogue& ABoite);
// The box's content frame when it is a TFrameNCheckBox, else null.
[[nodiscard]] TFrameNCheckBox* CadreNCheckBox(const TKrCustomBoiteDeDialogue& ABoite);
