#pragma once
// The link between a widget and its skin data. A skinned widget implements ISkinnable (through
// TSkinnableDelegue, which hands every operation to the widget's TKrCustomSkinnable); a widget
// without skin data looks for it up its parent chain the first time it paints, and giving skin
// data to a widget gives it at once to every descendant that has none.

#include <QPointer>
#include <QWidget>
#include <functional>

#include "foundation/kernel/Interfaces.h"
#include "foundation/kernel/ObjetInterfacable.h"
#include "ui/skin/KrbsSkinData.h"

using TEventInitSkinData = std::function<void(TKrbsSkinData* AKrbsSkinData)>;

class ISkinnable : public virtual IInterface {
 public:
  KR_INTERFACE("{ADFAF31E-B697-40A4-917B-A68180A263C9}");
  virtual TKrbsSkinData* GetKrSkinData() = 0;
  virtual void SetKrSkinData(TKrbsSkinData* ASkinData) = 0;
  virtual bool IsInitialized() = 0;
  virtual TEventInitSkinData GetOnInitialiseSkinData() = 0;
  virtual void SetOnInitialiseSkinData(TEventInitSkinData AEventInitSkinData) = 0;
  virtual bool GetUseSkinFont() = 0;
  virtual void SetUseSkinFont(bool AUseSkinFont) = 0;
  virtual void ResetSkinData(bool ATraiteControleFils) = 0;
};

// Finding skin data up the parent chain and handing it down to the children.
class TOutilSkinnable : public TClasseNonInstanciable {
 public:
  // The widget's skin link, null when it has none (or is no longer fully a skinned widget,
  // as while it is being destroyed).
  [[nodiscard]] static ISkinnable* Skinnable(QWidget* AControl);
  // The widget's own skin data when it is initialised, otherwise that of its parents.
  static bool ChercherSkinData(QWidget* AControl, TKrbsSkinData*& AObjetSkinData);
  // The skin data of the first initialised skinned parent.
  static bool ChercherSkinDataParent(QWidget* AControl, TKrbsSkinData*& AObjetSkinData);
  // Gives the skin data to every skinned child that has none (every one when ASkinData is
  // null); the children of other widgets are searched in turn.
  static void PropagerSkinData(QWidget* AControl, TKrbsSkinData* ASkinData);
};

// The skin link of a skinned widget, owned by it.
class TKrCustomSkinnable {
 public:
  explicit TKrCustomSkinnable(QWidget* AControl) : FControl(AControl) {}
  TKrCustomSkinnable(const TKrCustomSkinnable&) = delete;
  TKrCustomSkinnable& operator=(const TKrCustomSkinnable&) = delete;

  [[nodiscard]] TKrbsSkinData* GetKrSkinData() const { return FKrSkinData; }
  // Nothing when unchanged; otherwise stores it, hands it to the children (null too) and,
  // when not null, fires OnInitialiseSkinData.
  void SetKrSkinData(TKrbsSkinData* ASkinData);
  [[nodiscard]] bool IsInitialized() const { return FKrSkinData != nullptr; }
  // Looks for skin data among the parents and takes it; answers whether some was found.
  bool Init();
  void InitSiNecessaire() {
    if (!IsInitialized()) Init();
  }
  [[nodiscard]] bool GetUseSkinFont() const { return FUseSkinFont; }
  void SetUseSkinFont(bool v) { FUseSkinFont = v; }
  // With the children: as SetKrSkinData(null); without: the field alone is cleared.
  void ResetSkinData(bool ATraiteControleFils);
  [[nodiscard]] TEventInitSkinData GetOnInitialiseSkinData() const { return FOnInitialiseSkinData; }
  void SetOnInitialiseSkinData(TEventInitSkinData e) { FOnInitialiseSkinData = std::move(e); }

 private:
  QPointer<QWidget> FControl;
  TKrbsSkinData* FKrSkinData = nullptr;
  TEventInitSkinData FOnInitialiseSkinData;
  bool FUseSkinFont = true;
};

// ISkinnable for a widget class: derive from QWidget (first) and from this, construct it with
// the widget, and call SkinInformations().InitSiNecessaire() at the start of paintEvent. The
// widget is owned by its Qt parent: reference counting is not used.
class TSkinnableDelegue : public virtual ISkinnable {
 public:
  explicit TSkinnableDelegue(QWidget* AControl) : FSkinnable(AControl) {}

  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t _AddRef() override { return 1; }
  int32_t _Release() override { return 1; }

  TKrbsSkinData* GetKrSkinData() override { return FSkinnable.GetKrSkinData(); }
  void SetKrSkinData(TKrbsSkinData* ASkinData) override { FSkinnable.SetKrSkinData(ASkinData); }
  bool IsInitialized() override { return FSkinnable.IsInitialized(); }
  TEventInitSkinData GetOnInitialiseSkinData() override { return FSkinnable.GetOnInitialiseSkinData(); }
  void SetOnInitialiseSkinData(TEventInitSkinData e) override { FSkinnable.SetOnInitialiseSkinData(std::move(e)); }
  bool GetUseSkinFont() override { return FSkinnable.GetUseSkinFont(); }
  void SetUseSkinFont(bool v) override { FSkinnable.SetUseSkinFont(v); }
  void ResetSkinData(bool ATraiteControleFils) override { FSkinnable.ResetSkinData(ATraiteControleFils); }

  [[nodiscard]] TKrCustomSkinnable& SkinInformations() { return FSkinnable; }

 protected:
  ~TSkinnableDelegue() override = default;

 private:
  TKrCustomSkinnable FSkinnable;
};
