#pragma once
// The popup menu in the colours of the skin data of the control it opens for.

#include <QPointer>

#include "ui/graphics/JeuxCouleurs.h"
#include "ui/menus/KrPopupMenu.h"

class TKrSkinPopupMenu : public TKrPopupMenu {
 public:
  explicit TKrSkinPopupMenu(QWidget* AOwner = nullptr) : TKrPopupMenu(AOwner) {}

  // The control the menu opens for; when none, the menu's parent widget.
  QPointer<QWidget> PopupComponent;

  // Takes the colours of the control's skin data (when it has some), then shows the menu; a
  // menu shown otherwise (QMenu::popup, exec) takes them as it shows.
  void Popup(int x, int y) override;

  // The gradient colours drawn from a scheme: the light colour made 0.3 points less saturated
  // and 0.07 points darker, and the first medium colour 0.3 points more saturated and 0.07
  // points lighter (percent scales).
  static void CouleursDegrade(const TJeuxCouleurs& AJeu, TColor& ADebut, TColor& AFin);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void PrendreCouleursDuControle();
};
