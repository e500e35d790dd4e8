#pragma once
// The common ground of the skinned wrapper controls: a Qt widget class extended with the skin
// pack's skin-data property and its pack skin link (ISkinnable), the name of the skin object it
// paints from ("panel", "edit"...) and, for most of them, a window rounded by a 5 × 5 ellipse once
// that skin object exists in its skin data. A line edit counts among the pack's edits, anything
// else among its base controls.

#include <QLineEdit>
#include <QResizeEvent>
#include <QString>
#include <type_traits>
#include <utility>

#include "ui/controls/PeintureSkin.h"
#include "ui/skin/Skinnable.h"

template <class TBase>
class TKrbsSkinControle : public TBase, public TControleSkinPack, public TSkinnableDeleguePack {
 public:
  template <class... TArgs>
  TKrbsSkinControle(const QString& ANomObjetSkin, bool ARegionArrondie, TArgs&&... AArgs)
      : TBase(std::forward<TArgs>(AArgs)...),
        TControleSkinPack(std::is_base_of_v<QLineEdit, TBase> ? TClassePack::Edition : TClassePack::Controle),
        TSkinnableDeleguePack(this),
        FSkinDataName(ANomObjetSkin),
        FRegionArrondie(ARegionArrondie) {}

  [[nodiscard]] QString SkinDataName() const { return FSkinDataName; }
  void SetSkinDataName(const QString& ANom) {
    FSkinDataName = ANom;
    SetSkinIndex(-1);
    MettreAJourRegion();
    this->update();
  }
  // The skin object of SkinDataName in the control's skin data (its number looked up once);
  // null when there is none.
  [[nodiscard]] const TObjetSkin* ObjetSkin() {
    TKrbsSkinData* skin = GetKrSkinData();
    if (skin == nullptr) return nullptr;
    if (SkinIndex() < 0) SetSkinIndex(skin->IndexObjetSkin(FSkinDataName));
    return skin->ObjetSkin(SkinIndex());
  }
  // Whether the window is rounded once the skin object is resolved.
  [[nodiscard]] bool RegionArrondie() const { return FRegionArrondie; }

 protected:
  // Before painting: skin data looked for up the parents when none, the window's region updated.
  void PreparerPeinture() {
    SkinInformations().InitSiNecessaire();
    MettreAJourRegion();
  }
  void MettreAJourRegion() {
    if (!FRegionArrondie) return;
    const QRegion region = ObjetSkin() != nullptr ? RegionControleSkin(this->width(), this->height()) : QRegion();
    if (region == this->mask()) return;
    if (region.isEmpty())
      this->clearMask();
    else
      this->setMask(region);
  }
  void resizeEvent(QResizeEvent* AEvent) override {
    TBase::resizeEvent(AEvent);
    MettreAJourRegion();
  }

 private:
  QString FSkinDataName;
  bool FRegionArrondie;
};
