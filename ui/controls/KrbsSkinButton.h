#pragma once
// The program's push button, painted from the skin object "button" of its skin data (or, without
// one, as a flat framed button): default and cancel keys, accelerators, group buttons that stay
// down, a glyph strip of 1 to 4 cells (normal, disabled, pressed, hot; magenta transparent), a
// width that follows the caption, alignment groups of buttons packed side by side, and a modal
// result handed to its dialog.

#include <QAction>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "ui/controls/ControleDialogue.h"
#include "ui/graphics/Graphique.h"
#include "ui/skin/Skinnable.h"

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TLeftRight { taLeftJustify, taRightJustify };

class TKrbsSkinButton : public QWidget, public TControleSkinPack, public TSkinnableDeleguePack, public IControleDialogue {
 public:
  static constexpr const char* KNomObjetSkin = "button";

  explicit TKrbsSkinButton(QWidget* AParent = nullptr);
  ~TKrbsSkinButton() override;

  [[nodiscard]] QString Caption() const { return FCaption; }
  // Shown as plain text; "&" marks the accelerator ("&&" a literal "&").
  void SetCaption(const QString& ACaption);

  [[nodiscard]] bool UseSkinSize() const { return FUseSkinSize; }
  void SetUseSkinSize(bool v);
  [[nodiscard]] bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool v) { FAllowAllUp = v; }
  [[nodiscard]] bool CanFocused() const { return FCanFocused; }
  // Also the tab stop (and whether the button takes the focus at all).
  void SetCanFocused(bool v);
  [[nodiscard]] bool Down() const { return FDown; }
  // A group button going down releases the other down buttons of its group (unless AllowAllUp).
  void SetDown(bool ADown);
  [[nodiscard]] int GroupIndex() const { return FGroupIndex; }
  // A non-zero group makes the button unfocusable.
  void SetGroupIndex(int AGroupIndex);
  [[nodiscard]] const TBitmap& Glyph() const { return FGlyph; }
  void SetGlyph(const TGraphic* AGlyph);  // copied; null empties it
  [[nodiscard]] int NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(int ANumGlyphs);  // 1..4, other values clamped
  [[nodiscard]] int Margin() const { return FMargin; }
  // -1 centres glyph and text as one block; values below -1 are refused (answer false).
  bool SetMargin(int AMargin);
  [[nodiscard]] int Spacing() const { return FSpacing; }
  void SetSpacing(int ASpacing);
  [[nodiscard]] TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout ALayout);
  [[nodiscard]] bool Default() const { return FDefault; }
  void SetDefault(bool ADefault);
  [[nodiscard]] bool Cancel() const { return FCancel; }
  void SetCancel(bool ACancel) { FCancel = ACancel; }
  [[nodiscard]] TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult AModalResult) { FModalResult = AModalResult; }
  [[nodiscard]] bool CharteGraphique() const { return FCharteGraphique; }
  void SetCharteGraphique(bool v);
  [[nodiscard]] TLeftRight GroupeAlignement() const { return FGroupeAlignement; }
  // Given to every button of the same alignment group.
  void SetGroupeAlignement(TLeftRight AGroupeAlignement);
  [[nodiscard]] int GroupeAlignementIndex() const { return FGroupeAlignementIndex; }
  // -1: no group; another value packs the group at once.
  void SetGroupeAlignementIndex(int AIndex);
  [[nodiscard]] QAction* Action() const { return FAction; }
  void SetAction(QAction* AAction) { FAction = AAction; }
  // Whether the button reacts to Enter now (its Default, or being the focused button).
  [[nodiscard]] bool DefaultActif() const { return FDefaultActif; }
  [[nodiscard]] bool Hot() const { return FHot; }

  TNotifyEvent OnClick;

  // The caption's width in the button's font + 30 (+ 60 from 26 characters on), at least 75.
  [[nodiscard]] int LargeurPreferee() const;
  // With CharteGraphique, gives the button its preferred width (a right-aligned button keeps
  // its right edge) and packs its alignment group.
  void AjusterLargeur();
  // Packs the buttons of the same parent and alignment group against this one, without gaps.
  void AlignerGroupe();
  // The button's action: modal result to the dialog, then the click handler or the action.
  virtual void Click();

  // Where glyph and text go in ARect (see the class comment of the painting in the source).
  static void CalculerPositions(const QSize& AGlyphe, const QSize& ATexte, int AMargin, int ASpacing,
                                TButtonLayout ALayout, const QRect& ARect, QPoint& APosGlyphe, QPoint& APosTexte);
  // The glyph cell (1-based) for a state.
  [[nodiscard]] int NumeroGlyphe(bool AEnfonce, bool AHot) const;
  // Whether the button looks pressed now.
  [[nodiscard]] bool AspectEnfonce() const;

  bool ToucheDialogue(const QKeyEvent& AEvent) override;
  bool CaractereDialogue(QChar ACaractere) override;
  void ChangementFocus(QWidget* ANouveau) override;

  [[nodiscard]] QSize sizeHint() const override { return {75, 26}; }

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
  void keyPressEvent(QKeyEvent* AEvent) override;
  void keyReleaseEvent(QKeyEvent* AEvent) override;
  void mousePressEvent(QMouseEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;
  void enterEvent(QEnterEvent* AEvent) override;
  void leaveEvent(QEvent* AEvent) override;
  void focusInEvent(QFocusEvent* AEvent) override;
  void focusOutEvent(QFocusEvent* AEvent) override;
  void changeEvent(QEvent* AEvent) override;
  void showEvent(QShowEvent* AEvent) override;

 private:
  [[nodiscard]] bool PeutPrendreFocus() const;
  void LibererGroupe();
  void PeindreSkin(QPainter& APainter, const TObjetSkin& AObjet, TKrbsSkinData& ASkinData);
  // With UseSkinSize, the window takes the shape of the skin object's mask (black inside);
  // otherwise it stays rectangular. A skin object of resize mode 1 gives the button its size.
  void AjusterASkin(const TObjetSkin* AObjet, TKrbsSkinData* ASkinData);
  void PeindreSansSkin(QPainter& APainter);
  void DessinerTexteEtGlyphe(QPainter& APainter, const QRect& ARect, bool AEnfonce, bool AHot);

  QString FCaption;
  bool FUseSkinSize = true;
  bool FAllowAllUp = false;
  bool FCanFocused = true;
  bool FDown = false;
  int FGroupIndex = 0;
  TBitmap FGlyph;
  int FNumGlyphs = 1;
  int FMargin = -1;
  int FSpacing = 0;
  TButtonLayout FLayout = blGlyphLeft;
  bool FDefault = false;
  bool FCancel = false;
  TModalResult FModalResult = mrNone;
  bool FCharteGraphique = true;
  TLeftRight FGroupeAlignement = taRightJustify;
  int FGroupeAlignementIndex = -1;
  QPointer<QAction> FAction;

  bool FDefaultActif = false;
  bool FHot = false;
  bool FSourisTenue = false;
  bool FEnfonceAuClic = false;
  bool FPriseFocus = false;
  QSize FTailleMasque;
  const TKrbsSkinData* FSkinMasque = nullptr;
  bool FMasqueUtilise = false;
};
