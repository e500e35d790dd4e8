#pragma once
// The drag ghost: a small borderless window floating over everything, that follows the mouse
// while rows are dragged out of a list (deletion) or elsewhere (move), and the bubble that shows
// the hint of a title cell. Its text is its caption. Rounded ghosts have a rounded window region,
// bubbles (AvecFleche) an arrow at a bottom corner and a size that follows their text.

#include <QFont>
#include <QPoint>
#include <QRegion>
#include <QString>
#include <QWidget>

#include "ui/graphics/Couleur.h"

class QPainter;

class TFantome : public QWidget {
 public:
  explicit TFantome(QWidget* AOwner = nullptr);
  TFantome(const TFantome&) = delete;
  TFantome& operator=(const TFantome&) = delete;

  [[nodiscard]] const QString& Caption() const { return FCaption; }
  void SetCaption(const QString& ACaption);
  [[nodiscard]] TColor Couleur() const { return FCouleur; }
  void SetCouleur(TColor ACouleur);
  [[nodiscard]] TColor CouleurPolice() const { return FCouleurPolice; }
  void SetCouleurPolice(TColor ACouleur);

  bool FormeArrondie = false;
  bool AvecFleche = false;
  bool FlecheADroite = false;
  bool AncreBas = false;
  bool RegionARecalculer = true;

  // The window region of a rounded ghost of that size.
  [[nodiscard]] static QRegion RegionArrondie(int ALargeur, int AHauteur, bool AAvecFleche, bool AFlecheADroite);
  // The corner diameter: 16, or the smaller side when either is below 16.
  [[nodiscard]] static int DiametreCoin(int ALargeur, int AHauteur);
  // The size a bubble wants for its caption (the current size otherwise).
  [[nodiscard]] QSize TailleVoulue() const;
  // Gives a bubble the size of its caption, keeping its right edge (arrow on the right) or its
  // bottom edge (AncreBas) in place.
  void AjusterTaille();

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;

 private:
  [[nodiscard]] QSize TailleTexte() const;
  void RecalculerRegion();

  QString FCaption;
  TColor FCouleur = clBtnFace;
  TColor FCouleurPolice = clWindowText;
  QRegion FRegion;
};

// Places the ghost for a screen point, sizes its width to its caption and, with AGarder, keeps it
// inside the screen (a rounded bubble then flips its arrow to the right when it would pass the
// monitor's right edge).
void PlacerFantome(TFantome* AFantome, QPoint APoint, bool AGarder);
// Hides and frees the ghost; the reference becomes null (nothing when already null).
void LibererFantome(TFantome*& AFantome);
// Places the ghost (without keeping it inside the screen) and colours it for a point of the list:
// yellow with black text inside the list (0, 0, width, height), red with white text outside.
void ColorerFantomeLigne(TFantome* AFantome, QPoint APointEcran, QPoint APointListe, int AHauteurListe,
                         int ALargeurListe);
// Width of the widest line of the text (lines separated by CR LF) in the painter's font; 0
// without a painter.
[[nodiscard]] int LargeurTexteMultiligne(const QPainter* ACanvas, const QString& ATexte);
[[nodiscard]] int LargeurTexteMultiligne(const QFont& AFont, const QString& ATexte);
