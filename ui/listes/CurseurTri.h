#pragma once
// A sort cursor of the skinned list's sort strip: the "TriCurseur" picture centred over the
// column the screen sorts by, which the user drags onto another column (or double-clicks to sort
// again). Number 1 or 2. Main thread only.

#include <QImage>
#include <QLabel>
#include <QWidget>

#include "ui/graphics/Couleur.h"

class TKrSkinListe;

class TCurseurTri : public QWidget {
 public:
  TCurseurTri(TKrSkinListe* AListe, int ANumero, QWidget* ABande);
  TCurseurTri(const TCurseurTri&) = delete;
  TCurseurTri& operator=(const TCurseurTri&) = delete;

  [[nodiscard]] int Numero() const { return FNumero; }
  // The named-column number pointed at (0 = none).
  [[nodiscard]] int Colonne() const { return FColonne; }
  // The other cursor's column while the two are compared (PlacerCurseurs).
  int AutreColonne = 0;
  // Points the cursor at column N (a displayed one that is not the other cursor's, searched
  // before then after N in the second order), places it and notifies a change.
  void SetColonne(int N);
  void SetColonneParNom(const QString& ANom);
  void PlacerCurseur();
  [[nodiscard]] const QImage& Image() const { return FImage; }
  void SetImage(const QImage& AImage);
  // The "TriCurseur" picture, recoloured to the skin when one is set.
  void ChargerImage();
  [[nodiscard]] bool EnGlissement() const { return FGlisse; }

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
  void mousePressEvent(QMouseEvent* AEvent) override;
  void mouseMoveEvent(QMouseEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* AEvent) override;

 private:
  [[nodiscard]] bool Affichee(int N) const;
  // The cursor's centre on the strip kept within its limits.
  [[nodiscard]] int CentreBorne(int ACentre) const;

  TKrSkinListe* FListe;
  int FNumero;
  QImage FImage;
  QLabel* FLabel;
  int FColonne = 0;
  int FDecalage = 0;
  bool FGlisse = false;
};

// The sort strip: a plain panel in the skin's light colour; a left click (its release) chooses
// the column under it.
class TBandeTri : public QWidget {
 public:
  explicit TBandeTri(TKrSkinListe* AListe);
  void SetCouleur(TColor ACouleur);

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;

 private:
  TKrSkinListe* FListe;
  TColor FCouleur = clWhite;
};
