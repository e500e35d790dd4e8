#pragma once
// Section titles: a bullet picture, the title text and a horizontal rule to its right, the text
// line at the bottom of the label. The skinned title takes its bullet from the skin object
// "puce" (an 8 × 8 disc without it), its colours from the scheme and its font from slot 2.

#include <QWidget>
#include <memory>

#include "ui/graphics/Graphique.h"
#include "ui/skin/Skinnable.h"

class TKrCustomPuceTitre : public QWidget {
 public:
  explicit TKrCustomPuceTitre(QWidget* AParent = nullptr);

  [[nodiscard]] QString Caption() const { return FCaption; }
  void SetCaption(const QString& ACaption);  // plain text
  [[nodiscard]] bool VertAutoSize() const { return FVertAutoSize; }
  void SetVertAutoSize(bool v);
  // An optional picture drawn after the text (not owned; null: none).
  void SetSecondeImage(const TGraphic* AImage);
  [[nodiscard]] bool Transparent() const { return FTransparent; }
  void SetTransparent(bool v);
  [[nodiscard]] TColor Color() const { return FColor; }
  void SetColor(TColor AColor);

  // The label's height with VertAutoSize: the tallest of bullet, text and second picture + 3.
  [[nodiscard]] int HauteurAutomatique() const;

 protected:
  // The bullet and the rule; none here (the base is also what runs while the label is built).
  [[nodiscard]] virtual int LargeurPuce() const { return 0; }
  [[nodiscard]] virtual int HauteurPuce() const { return 0; }
  [[nodiscard]] virtual const TGraphic* GraphiquePuce() const { return nullptr; }
  [[nodiscard]] virtual TColor CouleurTraitPeinte() const { return clBlack; }
  [[nodiscard]] virtual int LargeurTraitPeinte() const { return 0; }
  void paintEvent(QPaintEvent* AEvent) override;
  void changeEvent(QEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;
  void AjusterHauteur();

 private:
  QString FCaption;
  bool FVertAutoSize = true;
  const TGraphic* FSecondeImage = nullptr;
  bool FTransparent = false;
  TColor FColor = clBtnFace;
};

class TKrPuceTitre : public TKrCustomPuceTitre {
 public:
  explicit TKrPuceTitre(QWidget* AParent = nullptr);

  [[nodiscard]] TColor CouleurTrait() const { return FCouleurTrait; }
  void SetCouleurTrait(TColor c);
  [[nodiscard]] int LargeurTrait() const { return FLargeurTrait; }
  void SetLargeurTrait(int v);
  [[nodiscard]] const TBitmap& Picture() const { return FPicture; }
  // The bullet picture (copied); the label repaints.
  void SetPicture(const TGraphic* APicture);

 protected:
  [[nodiscard]] int LargeurPuce() const override { return FPicture.Width(); }
  [[nodiscard]] int HauteurPuce() const override { return FPicture.Height(); }
  [[nodiscard]] const TGraphic* GraphiquePuce() const override { return FPicture.Empty() ? nullptr : &FPicture; }
  [[nodiscard]] TColor CouleurTraitPeinte() const override { return FCouleurTrait; }
  [[nodiscard]] int LargeurTraitPeinte() const override { return FLargeurTrait; }

 private:
  TColor FCouleurTrait;
  int FLargeurTrait = 1;
  TBitmap FPicture;
};

class TKrSkinPuceTitre : public TKrPuceTitre, public TSkinnableDelegue {
 public:
  static constexpr int KPolice = 2;
  static constexpr int KTaillePuceParDefaut = 8;

  explicit TKrSkinPuceTitre(QWidget* AParent = nullptr);

  // Whether the skin object "puce" was found in the skin data.
  [[nodiscard]] bool AvecElement() const { return FAvecElement; }

 protected:
  [[nodiscard]] int LargeurPuce() const override;
  [[nodiscard]] int HauteurPuce() const override;
  void paintEvent(QPaintEvent* AEvent) override;

 private:
  // Looks the bullet up in the skin data and builds the bullet picture.
  void ChercherElement();
  void ConstruirePuce();

  bool FAvecElement = false;
  QRect FRectElement;
  TColor FCouleurTransparente = 0;
  QImage FImageElement;
  TKrbsSkinData* FSkinCherche = nullptr;
  bool FCherche = false;
};
