#pragma once
// The link between a widget and its skin data. A skinned widget implements ISkinnable (through
// TSkinnableDelegue, which hands every operation to the widget's TKrCustomSkinnable, or, for the
// skin pack's controls, TSkinnableDeleguePack and its TKrBSCustomSkinnable); a widget without
// skin data looks for it up its parent chain the first time it paints, and giving skin data to a
// widget gives it at once to every descendant that has none.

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

// What both skin links share: the control served (not owned), the handler fired when skin data
// is given, the skin-font flag, and the look-up among the parents. TLien is the link itself.
template <class TLien>
class TLienSkin {
 public:
  TLienSkin(const TLienSkin&) = delete;
  TLienSkin& operator=(const TLienSkin&) = delete;

  // Looks for skin data among the parents and takes it; answers whether some was found.
  bool Init() {
    TKrbsSkinData* trouvee = nullptr;
    const bool ok = TOutilSkinnable::ChercherSkinDataParent(FControl, trouvee);
    if (ok) static_cast<TLien*>(this)->SetKrSkinData(trouvee);
    return ok;
  }
  void InitSiNecessaire() {
    if (!static_cast<TLien*>(this)->IsInitialized()) Init();
  }
  [[nodiscard]] bool GetUseSkinFont() const { return FUseSkinFont; }
  void SetUseSkinFont(bool v) { FUseSkinFont = v; }
  [[nodiscard]] TEventInitSkinData GetOnInitialiseSkinData() const { return FOnInitialiseSkinData; }
  void SetOnInitialiseSkinData(TEventInitSkinData e) { FOnInitialiseSkinData = std::move(e); }

 protected:
  explicit TLienSkin(QWidget* AControl) : FControl(AControl) {}
  ~TLienSkin() = default;
  void SignalerSkinData(TKrbsSkinData* ASkinData) {
    if (ASkinData != nullptr && FOnInitialiseSkinData) FOnInitialiseSkinData(ASkinData);
  }

  QPointer<QWidget> FControl;

 private:
  TEventInitSkinData FOnInitialiseSkinData;
  bool FUseSkinFont = true;
};

// The skin link of a skinned widget, owned by it.
class TKrCustomSkinnable : public TLienSkin<TKrCustomSkinnable> {
 public:
  explicit TKrCustomSkinnable(QWidget* AControl) : TLienSkin(AControl) {}

  [[nodiscard]] TKrbsSkinData* GetKrSkinData() const { return FKrSkinData; }
  // Nothing when unchanged; otherwise stores it, hands it to the children (null too) and,
  // when not null, fires OnInitialiseSkinData.
  void SetKrSkinData(TKrbsSkinData* ASkinData);
  [[nodiscard]] bool IsInitialized() const { return FKrSkinData != nullptr; }
  // With the children: as SetKrSkinData(null); without: the field alone is cleared.
  void ResetSkinData(bool ATraiteControleFils);

 private:
  TKrbsSkinData* FKrSkinData = nullptr;
};

// What a control of the skin pack carries and the pack's skin link reads and writes: its own
// skin-data property (not owned) and, for the pack's base controls, the number of the skin object
// it paints from (-1 while not looked up). Three classes of the pack: the base controls, the
// edits, the page control.
class TControleSkinPack {
 public:
  enum class TClassePack { Controle, Edition, PageControl };
  explicit TControleSkinPack(TClassePack AClasse) : FClassePack(AClasse) {}
  TControleSkinPack(const TControleSkinPack&) = delete;
  TControleSkinPack& operator=(const TControleSkinPack&) = delete;
  [[nodiscard]] TClassePack ClassePack() const { return FClassePack; }
  [[nodiscard]] TKrbsSkinData* SkinData() const { return FSkinData; }
  // The pack's setter: new skin data is read afresh (its skin object looked up again).
  virtual void SetSkinData(TKrbsSkinData* ASkinData) {
    if (ASkinData != FSkinData) FSkinIndex = -1;
    FSkinData = ASkinData;
  }
  [[nodiscard]] int SkinIndex() const { return FSkinIndex; }
  void SetSkinIndex(int AIndex) { FSkinIndex = AIndex; }

 protected:
  virtual ~TControleSkinPack() = default;

 private:
  TClassePack FClassePack;
  TKrbsSkinData* FSkinData = nullptr;
  int FSkinIndex = -1;
};

// The skin link of a skinned control of the pack, owned by it: the skin data is the control's
// own skin-data property (see TControleSkinPack). Unlike TKrCustomSkinnable, setting skin data
// hands it to the children only when it changed and is not null, and fires OnInitialiseSkinData
// on every non-null set (unchanged too); a reset clears the control's own data only.
class TKrBSCustomSkinnable : public TLienSkin<TKrBSCustomSkinnable> {
 public:
  explicit TKrBSCustomSkinnable(QWidget* AControl) : TLienSkin(AControl) {}

  // Reads (AEcriture false) or writes the control's skin data: a control that is none of the
  // pack's leaves ASkinData as it was; a write of a different value calls the control's setter
  // (a base control given null forgets its skin object), then, with APropager and a non-null
  // value, hands it to the children.
  void AccesSkinData(bool AEcriture, bool APropager, TKrbsSkinData*& ASkinData) const;
  [[nodiscard]] TKrbsSkinData* GetKrSkinData() const;
  void SetKrSkinData(TKrbsSkinData* ASkinData);
  [[nodiscard]] bool IsInitialized() const { return GetKrSkinData() != nullptr; }
  // With the children: as SetKrSkinData(null); without: the control's data alone, not handed
  // on. Either way only the control's own skin data is cleared.
  void ResetSkinData(bool ATraiteControleFils);
};

// ISkinnable for a widget class: derive from QWidget (first) and from this, construct it with
// the widget, and call SkinInformations().InitSiNecessaire() at the start of paintEvent. The
// widget is owned by its Qt parent: reference counting is not used. TLien is the skin link:
// TKrCustomSkinnable (TSkinnableDelegue) or, for the pack's controls, TKrBSCustomSkinnable
// (TSkinnableDeleguePack).
template <class TLien>
class TSkinnableDelegueDe : public virtual ISkinnable {
 public:
  explicit TSkinnableDelegueDe(QWidget* AControl) : FSkinnable(AControl) {}

  int32_t QueryInterface(const TGUID& iid, void** obj) override {
    if (obj == nullptr) return E_NOINTERFACE_;
    *obj = nullptr;
    if (iid == ISkinnable::IID)
      *obj = static_cast<ISkinnable*>(this);
    else if (iid == IInterface::IID)
      *obj = static_cast<IInterface*>(this);
    else
      return E_NOINTERFACE_;
    return S_OK_;
  }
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

  [[nodiscard]] TLien& SkinInformations() { return FSkinnable; }

 protected:
  ~TSkinnableDelegueDe() override = default;

 private:
  TLien FSkinnable;
};

using TSkinnableDelegue = TSkinnableDelegueDe<TKrCustomSkinnable>;
using TSkinnableDeleguePack = TSkinnableDelegueDe<TKrBSCustomSkinnable>;
