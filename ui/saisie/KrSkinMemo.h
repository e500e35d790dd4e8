#pragma once
// The skinned memo: a multi-line text box with a thin rounded border (radius 2 on all corners,
// 1 pixel in the neutral scheme's first middle colour), no scroll bars or border of its own,
// which drives an external skinned vertical bar and offers its own context menu of edit
// commands.

#include <QPlainTextEdit>
#include <QPointer>
#include <functional>

#include "ui/controls/Arrondi.h"
#include "ui/controls/KrbsSkinCtrls.h"
#include "ui/menus/KrSkinMenu.h"
#include "ui/skin/Skinnable.h"

class TKrSkinMemo : public QPlainTextEdit, public TArrondissableDelegue, public TSkinnableDelegue {
 public:
  explicit TKrSkinMemo(QWidget* AParent = nullptr);
  Q_DISABLE_COPY_MOVE(TKrSkinMemo)
  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t _AddRef() override { return 1; }
  int32_t _Release() override { return 1; }

  // The external bar the memo drives (not owned: whoever places it owns it; it may go first).
  // Its range and position start at 0.
  [[nodiscard]] TKrbsSkinScrollBar* VScrollBar() const { return FVScrollBar; }
  void SetVScrollBar(TKrbsSkinScrollBar* ABarre);

  // Fired after the context menu is built, with the menu, so that the owner can change it.
  std::function<void(TKrSkinPopupMenu*)> OnPopup;
  // A menu of the owner's shown in place of the built-in one (null: the built-in one).
  QPointer<QMenu> PopupMenu;

  // The built-in context menu, owned by the memo (replacing the previous one): "Annuler", "-",
  // "Couper", "Copier", "Coller", "Supprimer", "-", "Sélectionner tout", each enabled as the
  // memo's state allows; then OnPopup.
  TKrSkinPopupMenu* CreerMenuContextuel();
  [[nodiscard]] TKrSkinPopupMenu* MenuContextuel() const { return FMenu; }

  // Visible lines (the client height over the height of "Wq"), line count and first visible
  // line; the bar follows them.
  [[nodiscard]] int LignesVisibles() const;
  [[nodiscard]] int NombreLignes() const;
  [[nodiscard]] int PremiereLigneVisible() const;
  void MettreAJourBarre();

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;
  void showEvent(QShowEvent* AEvent) override;
  void hideEvent(QHideEvent* AEvent) override;
  void wheelEvent(QWheelEvent* AEvent) override;
  void contextMenuEvent(QContextMenuEvent* AEvent) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void BarreDeplacee(int APosition);

  QPointer<TKrbsSkinScrollBar> FVScrollBar;
  QPointer<TKrSkinPopupMenu> FMenu;
  QRegion FRegion;
  bool FMiseAJourBarre = false;  // set while the memo moves the bar itself
};
