#pragma once
// A light picture button of title bands and title bars: a strip of six cells (normal, disabled,
// pressed, down, hot, down and hot) of which the state's cell is drawn, with an optional caption
// over it. Buttons of the same parent sharing a non-zero GroupIndex stay down one at a time.

#include <QFont>
#include <QImage>
#include <QWidget>
#include <memory>

#include "ui/controls/ControleDialogue.h"
#include "ui/graphics/Graphique.h"

class TKrFlatBoutonImage : public QWidget {
 public:
  static constexpr int KNombreCellules = 6;

  explicit TKrFlatBoutonImage(QWidget* AParent = nullptr);

  // Null frees the strip (the button then draws nothing). A PNG picture with Transparent on is
  // drawn over TransparentColor; the button takes the size of one cell.
  void SetImage(const TGraphic* AImage);
  // Loads the PNG / bitmap resource of that name and sets it.
  void ChargerImage(const QString& ANom);
  void ChargerImageBitmap(const QString& ANom);
  // Sets the current strip again (after a change of skin).
  void ActualiserImage();
  [[nodiscard]] const TBitmap* Image() const { return FImage.get(); }

  [[nodiscard]] bool GetEnfonce() const { return FEnfonce; }
  void SetEnfonce(bool AEnfonce);
  [[nodiscard]] bool Transparent() const { return FTransparent; }
  void SetTransparent(bool v);
  [[nodiscard]] TColor TransparentColor() const { return FTransparentColor; }
  void SetTransparentColor(TColor c);
  [[nodiscard]] int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int v) { FGroupIndex = v; }
  [[nodiscard]] bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool v);
  [[nodiscard]] QString Caption() const { return FCaption; }
  void SetCaption(const QString& ACaption);

  // The cell drawn for the current state (0..5).
  [[nodiscard]] int Cellule() const;
  [[nodiscard]] bool Hot() const { return FHot; }
  [[nodiscard]] bool Presse() const { return FPresse; }

  TNotifyEvent OnClick;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

  [[nodiscard]] QSize sizeHint() const override { return size(); }

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
  void enterEvent(QEnterEvent* AEvent) override;
  void leaveEvent(QEvent* AEvent) override;
  void mousePressEvent(QMouseEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;
  void changeEvent(QEvent* AEvent) override;
  virtual void Click();

 private:
  // Builds the picture of the current cell and repaints.
  void ConstruireEtat();
  // Builds it without asking for a paint (from the paint itself); false without a strip.
  bool ConstruireImageEtat();
  void InformerGroupe();
  void GroupeChange(TKrFlatBoutonImage* AEmetteur);

  std::unique_ptr<TBitmap> FImage;
  QImage FEtat;  // the state's cell with the caption; null when to be rebuilt
  bool FEnfonce = false;
  bool FHot = false;
  bool FPresse = false;
  bool FTransparent = true;
  TColor FTransparentColor = clFuchsia;
  int FGroupIndex = 0;
  bool FAllowAllUp = false;
  QString FCaption;
};
