#pragma once
// The common ground of the skinned wrapper controls: a Qt widget class extended with its skin
// link (ISkinnable), the name of the skin object it paints from ("panel", "edit"...) and, for most
// of them, a window rounded by a 5 × 5 ellipse once that skin object exists in its skin data.

#include <QResizeEvent>
#include <QString>
#include <utility>

#include "ui/controls/PeintureSkin.h"
#include "ui/skin/Skinnable.h"

template <class TBase>
class TKrbsSkinControle : public TBase, public TSkinnableDelegue {
 public:
  template <class... TArgs>
  TKrbsSkinControle(const QString& ANomObjetSkin, bool ARegionArrondie, TArgs&&... AArgs)
      : TBase(std::forward<TArgs>(AArgs)...),
        TSkinnableDelegue(this),
        FSkinDataName(ANomObjetSkin),
        FRegionArrondie(ARegionArrondie) {}

  [[nodiscard]] QString SkinDataName() const { return FSkinDataName; }
  void SetSkinDataName(const QString& ANom) {
    FSkinDataName = ANom;
    MettreAJourRegion();
    this->update();
  }
  // The skin object of SkinDataName in the control's skin data; null when there is none.
  [[nodiscard]] const TObjetSkin* ObjetSkin() {
    TKrbsSkinData* skin = GetKrSkinData();
    return skin != nullptr ? skin->ObjetSkin(FSkinDataName) : nullptr;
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
