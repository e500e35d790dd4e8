#pragma once
// The toolkit's own check boxes and radio buttons: a flat 11-pixel square or circle in the
// scheme's colours with a filled square (hatched when grayed) or dot as the mark, an optional
// word-wrapped caption, automatic sizing to the caption, keyboard and accelerator handling, and
// OnClick on every change of state.

#include <QWidget>

#include "ui/controls/ControleDialogue.h"
#include "ui/graphics/Couleur.h"

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TKrCustomCBRB : public QWidget, public IControleDialogue {
 public:
  static constexpr int KTailleCase = 11;

  explicit TKrCustomCBRB(QWidget* AParent = nullptr);
  ~TKrCustomCBRB() override;

  [[nodiscard]] QString Caption() const { return FCaption; }
  // Plain text; "&" marks the accelerator.
  void SetCaption(const QString& ACaption);
  [[nodiscard]] bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool v);
  [[nodiscard]] bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool v);
  [[nodiscard]] bool Checked() const { return FChecked; }
  // Nothing when unchanged (unless grayed); otherwise the state follows and Changement runs.
  void SetChecked(bool AChecked);
  [[nodiscard]] TCheckBoxState State() const { return FState; }
  void SetState(TCheckBoxState AState);
  [[nodiscard]] bool AllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool v) { FAllowGrayed = v; }
  [[nodiscard]] bool Transparent() const { return FTransparent; }
  void SetTransparent(bool v);
  [[nodiscard]] bool TabStop() const { return focusPolicy() != Qt::NoFocus && focusPolicy() != Qt::ClickFocus; }
  void SetTabStop(bool v) { setFocusPolicy(v ? Qt::StrongFocus : Qt::ClickFocus); }

  // Colours: the background (the parent's while ParentColor), the mark, the box's outline, its
  // inside, everything when disabled, and the inside while the mouse is held on it.
  [[nodiscard]] TColor Color() const;
  void SetColor(TColor AColor);
  [[nodiscard]] bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool v);
  TColor CouleurMarque;
  TColor CouleurCadre;
  TColor CouleurFond = clWhite;
  TColor CouleurInactive;
  TColor CouleurEnfoncee;
  // The caption's colour (the font's).
  TColor CouleurTexte = clBlack;

  TNotifyEvent OnClick;

  // The click: Basculer, by the mouse, an accelerator or the keyboard.
  void Click();
  [[nodiscard]] virtual bool EstFocalise() const;
  [[nodiscard]] bool Presse() const { return FPresse; }
  // Sizes the control to its caption (when AutoSize).
  void Retailler();

  bool CaractereDialogue(QChar ACaractere) override;
  [[nodiscard]] QSize sizeHint() const override { return size(); }

 protected:
  virtual void Changement() = 0;
  virtual void Basculer() = 0;
  [[nodiscard]] virtual bool ValiderParClavier() const = 0;
  [[nodiscard]] virtual bool EstCaseACocher() const = 0;
  // The box or circle and its mark, at vertical position y0, in the rectangle (ALeft, y0) - (ALeft + 11, y0 + 11).
  virtual void DessinerCase(QPainter& APainter, int ALeft, int AY0) = 0;

  void paintEvent(QPaintEvent* AEvent) override;
  void mousePressEvent(QMouseEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;
  void keyPressEvent(QKeyEvent* AEvent) override;
  void keyReleaseEvent(QKeyEvent* AEvent) override;
  void focusInEvent(QFocusEvent* AEvent) override;
  void focusOutEvent(QFocusEvent* AEvent) override;
  void changeEvent(QEvent* AEvent) override;
  void showEvent(QShowEvent* AEvent) override;

  [[nodiscard]] int HauteurW() const;
  // The caption's size as drawn in AWidth (word-wrapped or not).
  [[nodiscard]] QSize TailleTexte() const;
  [[nodiscard]] int LargeurDisponible() const;

  bool FCreation = true;
  bool FDestruction = false;

 private:
  QString FCaption;
  bool FAutoSize = true;
  bool FWordWrap = false;
  bool FChecked = false;
  TCheckBoxState FState = cbUnchecked;
  bool FAllowGrayed = false;
  bool FTransparent = false;
  bool FPresse = false;
  TColor FColor;
  bool FParentColor = true;
};

class TKrCustomCheckBox : public TKrCustomCBRB {
 public:
  static constexpr int KTailleMarque = 7;
  explicit TKrCustomCheckBox(QWidget* AParent = nullptr);

 protected:
  void Changement() override;
  void Basculer() override;
  [[nodiscard]] bool ValiderParClavier() const override { return true; }
  [[nodiscard]] bool EstCaseACocher() const override { return true; }
  void DessinerCase(QPainter& APainter, int ALeft, int AY0) override;
  void resizeEvent(QResizeEvent* AEvent) override;
  void paintEvent(QPaintEvent* AEvent) override;

 private:
  bool FPeintureEnCours = false;
};

class TKrCustomRadioButton : public TKrCustomCBRB {
 public:
  static constexpr int KTaillePoint = 5;
  explicit TKrCustomRadioButton(QWidget* AParent = nullptr);

  [[nodiscard]] int GroupeIndex() const { return FGroupeIndex; }
  void SetGroupeIndex(int v) { FGroupeIndex = v; }

 protected:
  void Changement() override;
  void Basculer() override;
  [[nodiscard]] bool ValiderParClavier() const override { return false; }
  [[nodiscard]] bool EstCaseACocher() const override { return false; }
  void DessinerCase(QPainter& APainter, int ALeft, int AY0) override;
  void resizeEvent(QResizeEvent* AEvent) override;
  void focusInEvent(QFocusEvent* AEvent) override;
  void focusOutEvent(QFocusEvent* AEvent) override;
  void keyPressEvent(QKeyEvent* AEvent) override;

 private:
  int FGroupeIndex = 0;
};
