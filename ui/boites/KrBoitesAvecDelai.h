#pragma once
// Message boxes that close themselves after a delay, for the messages nobody may be there to
// answer (service, automatic reconnection, socket errors). The delay runs on the program's
// clock; each tick answers the box with its closing default (the answer of Escape: 1 for a box
// whose only button closes) and, when the box is shown, closes it, journalling that answer when
// the box offered a choice. A box still waiting in the queue is not closed by the ticks that
// come before it is shown.

#include <memory>

#include "foundation/kernel/Interfaces.h"
#include "foundation/time/Minuterie.h"
#include "ui/boites/KrMessagesNCheckBox.h"

class IDelai : public virtual IInterface {
 public:
  KR_INTERFACE("{DB79A92D-6C78-4E8C-AA51-07D518D650BC}");
  // The delay in milliseconds, 0 when none is set.
  virtual uint32_t GetDelai() = 0;
  // Sets, changes (counting starts now) or, with 0, removes the delay.
  virtual void SetDelai(uint32_t ADelai) = 0;
  // What a tick does: answers the box with its closing default and closes it when shown.
  virtual void Expirer() = 0;
};

class TKrCustomDelai {
 public:
  explicit TKrCustomDelai(TKrCustomBoiteDeDialogue* AParent) : FParent(AParent) {}
  TKrCustomDelai(const TKrCustomDelai&) = delete;
  TKrCustomDelai& operator=(const TKrCustomDelai&) = delete;
  ~TKrCustomDelai();

  [[nodiscard]] uint32_t GetDelai() const;
  void SetDelai(uint32_t ADelai);
  void Expirer();

 private:
  void SurTick(TMinuterie* ATimer);

  QPointer<TKrCustomBoiteDeDialogue> FParent;
  std::unique_ptr<TMinuterie> FTimer;
};

// A box of the given kind with its delay object.
template <class TBase>
class TKrAvecDelai : public TBase, public IDelai {
 public:
  template <class... TArgs>
  explicit TKrAvecDelai(TArgs&&... AArgs) : TBase(std::forward<TArgs>(AArgs)...), FDelai(this) {}

  int32_t QueryInterface(const TGUID& iid, void** obj) override {
    if (iid == IDelai::IID) {
      *obj = static_cast<IDelai*>(this);
      return S_OK_;
    }
    return TBase::QueryInterface(iid, obj);
  }
  int32_t _AddRef() override { return 1; }
  int32_t _Release() override { return 1; }

  uint32_t GetDelai() override { return FDelai.GetDelai(); }
  void SetDelai(uint32_t ADelai) override { FDelai.SetDelai(ADelai); }
  void Expirer() override { FDelai.Expirer(); }

 private:
  TKrCustomDelai FDelai;
};

using TKrInformationNCheckBoxAvecDelai = TKrAvecDelai<TKrInformationNCheckBox>;
using TKrConfirmationNCheckBoxAvecDelai = TKrAvecDelai<TKrConfirmationNCheckBox>;
using TKrMrFicheNCheckBoxAvecDelai = TKrAvecDelai<TKrMrFicheNCheckBox>;
using TKrSkinBoiteDeDialogueNCheckBoxAvecDelai = TKrAvecDelai<TKrSkinBoiteDeDialogueNCheckBox>;
