#pragma once
// The owner-drawn main menu of the program's windows: a menu bar whose drop-downs are drawn by
// the program (side bar, gradient background, highlighted selection, separators, check marks,
// title rows) and can be made flat with rounded corners.

#include <QMenuBar>
#include <functional>

#include "ui/graphics/ListeImages.h"
#include "ui/menus/KrMenuItem.h"
#include "ui/menus/StyleMenu.h"

class TKrMainMenu : public QMenuBar, public TProprietesMenu {
 public:
  // Called with true when one of the menu's drop-downs opens and with false when it closes.
  using TypeNotifyEnterLoop = std::function<void(bool AEntree)>;

  explicit TKrMainMenu(QWidget* AOwner = nullptr);
  ~TKrMainMenu() override;

  TColor BorderColor = 0;
  // The default handler switches menu animation off while a drop-down is open
  // (BasculerAnimationMenu); a window may put its own.
  TypeNotifyEnterLoop NotifyEnterLoop;

  // A drop-down drawn by the menu, added at the end of the bar.
  QMenu* AjouterMenu(const QString& ATitre);
  // Gives every drop-down (and sub-menu) the menu's drawing.
  void AttacherItems();
  // The default NotifyEnterLoop: on entering, menu animation is switched off when on; on
  // leaving, switched back on when it was.
  void BasculerAnimationMenu(bool AEntree);

  [[nodiscard]] TStyleMenu* StyleMenu() const { return FStyle; }

  // The items' pictures come from Images, or from the menu's own list (its check mark alone)
  // while Images is null.
  [[nodiscard]] const TListeImages* ListeImagesEnUsage() const override;
  // The own list's check mark.
  void DessinerCoche(QPainter& ACanvas, int x, int y, bool AActif) const override;

 protected:
  void actionEvent(QActionEvent* event) override;

 private:
  void Relier(QMenu* AMenu);
  void EntreeBoucleMenu();
  void SortieBoucleMenu();

  TStyleMenu* FStyle;
  TListeImages FImagesPropres;
  bool FAnimationSuspendue = false;
};
