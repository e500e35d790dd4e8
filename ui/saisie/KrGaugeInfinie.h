#pragma once
// The endless gauge: a row of small pictures (or rounded squares) sliding from left to right
// across a rounded white bar and starting again, for work of no foreseeable length.
//
// The row moves one pixel every 10 ms on a periodic timer of the program's clock, on the main
// thread (widgets paint only there): each step draws the bar's inside into an off-screen picture
// and the paint event copies it in one operation, so the bar does not flicker. The animation
// runs while StartAuto is on and the gauge is showing.

#include <QImage>
#include <QWidget>

#include "foundation/time/Minuterie.h"
#include "ui/controls/Arrondi.h"
#include "ui/graphics/Couleur.h"

class TKrGaugeInfinie : public QWidget, public TArrondissableDelegue {
 public:
  static constexpr int KIntervalleAnimation = 10;  // ms between two steps
  static constexpr TColor KCouleurTransparente = 0xFF00FF;

  // The picture is the program's resource "ImageJaugeInfinie"; 100 × 17 until it sets the height.
  explicit TKrGaugeInfinie(QWidget* AParent = nullptr);
  ~TKrGaugeInfinie() override;
  Q_DISABLE_COPY_MOVE(TKrGaugeInfinie)

  [[nodiscard]] bool StartAuto() const { return FStartAuto; }
  // Starts (when showing) or stops the animation.
  void SetStartAuto(bool AStartAuto);
  [[nodiscard]] TColor CouleurFond() const { return FCouleurFond; }
  void SetCouleurFond(TColor ACouleur);
  [[nodiscard]] int NbImage() const { return FNbImage; }
  // At least 1; the row is rebuilt.
  void SetNbImage(int ANbImage);
  [[nodiscard]] bool ChangeCouleurPicture() const { return FChangeCouleurPicture; }
  // Recolours a non-empty picture (whatever the new value).
  void SetChangeCouleurPicture(bool AChange);
  [[nodiscard]] TColor Couleur() const { return FCouleur; }
  // The squares' colour; with ChangeCouleurPicture, the picture is recoloured to it too.
  void SetCouleur(TColor ACouleur);

  // The picture drawn NbImage times (magenta is transparent). An empty picture: rounded squares.
  // Otherwise the gauge's height becomes the picture's height + 4.
  [[nodiscard]] const QImage& Picture() const { return FPicture; }
  void SetPicture(const QImage& APicture);
  // The row of NbImage pictures, 2 pixels apart (null without a picture).
  [[nodiscard]] const QImage& Rangee() const { return FRangee; }

  // The animation's state: x of the row's left end inside the bar, the size of a square, and
  // whether the timer runs.
  [[nodiscard]] int Position() const { return FPosition; }
  [[nodiscard]] int LargeurCarre() const { return FLargeurCarre; }
  [[nodiscard]] int HauteurCarre() const { return FHauteurCarre; }
  [[nodiscard]] bool Animee() const { return FMinuterie.Active(); }
  // The bar's inside as the last step drew it.
  [[nodiscard]] const QImage& ImageEtape() const { return FImageEtape; }

  // One step of the animation (the timer's work).
  void Pas();

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;
  void showEvent(QShowEvent* AEvent) override;
  void hideEvent(QHideEvent* AEvent) override;

 private:
  void Demarrer();
  void Arreter();
  [[nodiscard]] int PositionDepart() const { return 2 - FNbImage * (FLargeurCarre + 2); }
  void ConstruireRangee();
  void RecolorerPicture();

  bool FStartAuto = true;
  TColor FCouleurFond = clWhite;
  int FNbImage = 3;
  bool FChangeCouleurPicture = false;
  TColor FCouleur = 255;
  QImage FPicture;
  QImage FRangee;
  QImage FImageEtape;
  int FPosition = 2;
  int FLargeurCarre = 0;
  int FHauteurCarre = 0;
  bool FDejaDemarree = false;  // the row's start was set once: later starts resume
  TMinuterie FMinuterie;
};
