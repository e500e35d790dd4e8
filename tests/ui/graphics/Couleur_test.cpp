/*
 * Checks the conversion between TColor and QColor both ways, and the lookup of system colours in
 * the application palette.
 */
#include "ui/graphics/Couleur.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

TEST(Couleur, UneValeurBGRDevientLaCouleurQtAttendue) {
  struct Cas {
    TColor Couleur;
    int R, G, B;
  };
  const Cas cas[] = {
      {0xE5FFFE, 254, 255, 229}, {0x0000FF, 255, 0, 0}, {0xFF0000, 0, 0, 255},
      {0x00FF00, 0, 255, 0},     {clFuchsia, 255, 0, 255}, {clBlack, 0, 0, 0},
  };
  for (const Cas& c : cas) {
    const QColor q = VersQColor(c.Couleur);
    EXPECT_EQ(q.red(), c.R) << std::hex << c.Couleur;
    EXPECT_EQ(q.green(), c.G) << std::hex << c.Couleur;
    EXPECT_EQ(q.blue(), c.B) << std::hex << c.Couleur;
    EXPECT_EQ(q.alpha(), 255);
    EXPECT_EQ(DepuisQColor(q), c.Couleur) << "aller-retour";
  }
  EXPECT_EQ(DepuisQColor(QColor(254, 255, 229, 10)), 0xE5FFFEu) << "alpha ignoré";
}

TEST(Couleur, UneCouleurSystemeEstLueDansLaPaletteDeLApplication) {
  EXPECT_TRUE(EstCouleurSysteme(clBtnFace));
  EXPECT_FALSE(EstCouleurSysteme(0x00FFFFFF));

  // The palette belongs to the whole application, so it is saved here and put back at the end. The
  // checks between are EXPECT, which carry on after a failure and let the restoring line run.
  const QPalette avant = QApplication::palette();
  QPalette palette = avant;
  // A different colour per role shows which role and group a system colour is read from;
  // clGrayText comes from the disabled text.
  palette.setColor(QPalette::Active, QPalette::Button, QColor(1, 2, 3));
  palette.setColor(QPalette::Active, QPalette::Highlight, QColor(4, 5, 6));
  palette.setColor(QPalette::Disabled, QPalette::Text, QColor(7, 8, 9));
  palette.setColor(QPalette::Active, QPalette::Window, QColor(10, 11, 12));
  QApplication::setPalette(palette);

  EXPECT_EQ(VersQColor(clBtnFace), QColor(1, 2, 3));
  EXPECT_EQ(VersQColor(clHighlight), QColor(4, 5, 6));
  EXPECT_EQ(VersQColor(clGrayText), QColor(7, 8, 9));
  EXPECT_EQ(VersQColor(0xFF0000C8), QColor(10, 11, 12)) << "numéro inconnu : fond de fenêtre";

  QApplication::setPalette(avant);
}
