/*
 * Checks the group box and its check-box and skinned variants by reading their margins, drawn
 * pixels, child states and colours. The drawing tests render a box with grab(), then look up
 * pixels in the rows taken up by the caption. HauteurW gives the height of a "W" in the box's
 * font, which both the top margin and the row of the upper frame line depend on. The check-box
 * variant is driven by simulated mouse clicks on its title control, and the skinned ones take
 * their colours once a skin is attached.
 */
#include "ui/fenetres/KrGroupBox.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "support/ui/Captures.h"
#include "ui/graphics/JeuxCouleurs.h"
#include "ui/graphics/UtilitairesAffichage.h"
#include "support/ui/Couleurs.h"

namespace {
int HauteurW(const QWidget& w) { return TKrRetaillageObjet::HauteurTexteSelonPolice(w.font(), QStringLiteral("W")); }
}  // namespace

TEST(KrGroupBox, BordureEtZoneCliente) {
  TKrCustomGroupBox boite;
  EXPECT_EQ(boite.BorderWidth(), 10);
  const int h = HauteurW(boite);
  // The top margin adds one text height to the border, to leave room for the caption band.
  EXPECT_EQ(boite.contentsMargins(), QMargins(10, 10 + h, 10, 10));
  boite.SetBorderWidth(1);
  // A width of 1 is raised to 3, and the margins follow the raised value.
  EXPECT_EQ(boite.BorderWidth(), 3);
  EXPECT_EQ(boite.contentsMargins(), QMargins(3, 3 + h, 3, 3));
  boite.SetBorderWidth(10);
}

TEST(KrGroupBox, CadreEtLibelle) {
  QWidget parent;
  QPalette pal = parent.palette();
  // A white background leaves two known colours, white and the frame's, so what differs from both
  // in the caption rows counts as ink.
  pal.setColor(QPalette::Window, VersQColor(clWhite));
  parent.setPalette(pal);
  auto* boite = new TKrCustomGroupBox(&parent);
  boite->setGeometry(0, 0, 200, 100);
  const int h = HauteurW(*boite);
  const QRgb cadre = Rgb(JeuxCouleursNeutre().CouleurMoyen1);
  QImage image = boite->grab().toImage();
  // The upper line runs through the middle of the caption band, not along the top edge. With h =
  // 14 it lies on row 10, and row 9 is still background. The mask drops the alpha byte of the
  // pixel.
  EXPECT_EQ(image.pixel(100, h / 2 + 3) & 0xFFFFFFu, cadre);
  EXPECT_EQ(image.pixel(100, h / 2 + 2) & 0xFFFFFFu, Rgb(clWhite));
  EXPECT_EQ(image.pixel(100, 99) & 0xFFFFFFu, cadre);
  EXPECT_EQ(image.pixel(0, 60) & 0xFFFFFFu, cadre);

  boite->SetCaption(QStringLiteral("Options"));
  // Scans column by column from the left and gives the x of the first ink, or -1 when the rows
  // above h hold none.
  const auto premiereColonneEncree = [&](const QImage& im) {
    for (int x = 0; x < im.width(); ++x)
      for (int y = 0; y < h; ++y)
        if ((im.pixel(x, y) & 0xFFFFFFu) != Rgb(clWhite) && (im.pixel(x, y) & 0xFFFFFFu) != cadre) return x;
    return -1;
  };
  const auto derniereColonneEncree = [&](const QImage& im) {
    for (int x = im.width() - 1; x >= 0; --x)
      for (int y = 0; y < h; ++y)
        if ((im.pixel(x, y) & 0xFFFFFFu) != Rgb(clWhite) && (im.pixel(x, y) & 0xFFFFFFu) != cadre) return x;
    return -1;
  };
  image = boite->grab().toImage();
  EXPECT_LT(premiereColonneEncree(image), 5);
  EXPECT_LT(derniereColonneEncree(image), 100);
  // Right to left mirrors the caption: its ink now lies in the right half and reaches past x = 194
  // of 200.
  boite->setLayoutDirection(Qt::RightToLeft);
  image = boite->grab().toImage();
  EXPECT_GT(derniereColonneEncree(image), 194);
  EXPECT_GT(premiereColonneEncree(image), 100);
  EnregistrerCapture(image, QStringLiteral("GroupBox_droite_a_gauche"));
}

// Squeezed narrower than its caption, the box shortens the caption ("…") rather than drawing it
// over its frame: the frame's top-right corner stays, in both directions.
TEST(KrGroupBox, SerreeSonLibelleNeCouvrePasLeCadre) {
  QWidget parent;
  QPalette pal = parent.palette();
  pal.setColor(QPalette::Window, VersQColor(clWhite));
  parent.setPalette(pal);
  auto* boite = new TKrCustomGroupBox(&parent);
  boite->setGeometry(0, 0, 90, 60);
  boite->SetCaption(QStringLiteral("Paramètres de connexion"));
  const int h = HauteurW(*boite);
  const QRgb cadre = Rgb(JeuxCouleursNeutre().CouleurMoyen1);
  for (const Qt::LayoutDirection sens : {Qt::LeftToRight, Qt::RightToLeft}) {
    SCOPED_TRACE(sens == Qt::LeftToRight ? "gauche à droite" : "droite à gauche");
    boite->setLayoutDirection(sens);
    const QImage image = boite->grab().toImage();
    EnregistrerCapture(image, sens == Qt::LeftToRight ? QStringLiteral("GroupBox_serree") : QStringLiteral("GroupBox_serree_rtl"));
    // These start values cannot come from a pixel, so the first ink found replaces both, and a
    // last column still at -1 means that no caption was drawn.
    int premiere = image.width(), derniere = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y) & 0xFFFFFFu;
        if (p != Rgb(clWhite) && p != cadre) {
          premiere = std::min(premiere, x);
          derniere = std::max(derniere, x);
        }
      }
    ASSERT_GE(derniere, 0) << "a caption is drawn";
    // The caption keeps off the far corner of the frame.
    if (sens == Qt::LeftToRight)
      EXPECT_LT(derniere, boite->width() - boite->BorderWidth());
    else
      EXPECT_GE(premiere, boite->BorderWidth());
  }
}

TEST(KrGroupBox, GestionActivation) {
  TKrCustomGroupBox boite;
  auto* edit = new QLineEdit(&boite);
  EXPECT_TRUE(boite.GestionActivation());
  boite.SetEnabled(false);
  EXPECT_FALSE(edit->isEnabled());
  boite.SetEnabled(true);
  EXPECT_TRUE(edit->isEnabled());
  // Without this relay the box reports itself disabled while its child stays enabled. Qt disables
  // the children of a disabled QWidget, so the box has to keep this state apart from Qt's own.
  boite.SetGestionActivation(false);
  boite.SetEnabled(false);
  EXPECT_FALSE(boite.Enabled());
  EXPECT_TRUE(edit->isEnabled());
}

TEST(KrCheckBoxGroupBox, CaseDansLaBande) {
  QWidget parent;
  auto* boite = new TKrCustomCheckBoxGroupBox(&parent);
  boite->setGeometry(0, 0, 200, 100);
  boite->SetCaption(QStringLiteral("<b>Activer</b>"));
  parent.show();
  TKrCustomCheckBox* caseTitre = boite->CaseTitre();
  EXPECT_EQ(caseTitre->Caption(), QStringLiteral("<b>Activer</b>"));
  EXPECT_EQ(caseTitre->y(), 0);
  EXPECT_EQ(caseTitre->x(), -1);
  EXPECT_GE(boite->contentsMargins().top(), 10 + 11);

  int clics = 0;
  boite->SetOnCBClick([&](QObject*) { ++clics; });
  QTest::mouseClick(caseTitre, Qt::LeftButton, {}, QPoint(6, caseTitre->height() / 2));
  EXPECT_TRUE(boite->CBChecked());
  EXPECT_EQ(clics, 1);
  // A double click as the platform delivers it: press, release, double click, release.
  const QPoint surCase(6, caseTitre->height() / 2);
  // The first click turns the box off and the double click turns it on again, so the count goes
  // from 1 to 3 and the final state is checked.
  QTest::mouseClick(caseTitre, Qt::LeftButton, {}, surCase);
  QTest::mouseDClick(caseTitre, Qt::LeftButton, {}, surCase);
  QTest::mouseRelease(caseTitre, Qt::LeftButton, {}, surCase);
  EXPECT_TRUE(boite->CBChecked());
  EXPECT_EQ(clics, 3);
  // Elsewhere in the band: nothing.
  QTest::mouseClick(boite, Qt::LeftButton, {}, QPoint(150, 3));
  EXPECT_TRUE(boite->CBChecked());
  EXPECT_EQ(clics, 3);

  boite->SetCBChecked(false);
  EXPECT_FALSE(caseTitre->Checked());
  boite->SetCBAllowGrayed(true);
  boite->SetCBState(cbGrayed);
  EXPECT_EQ(boite->CBState(), cbGrayed);

  boite->setLayoutDirection(Qt::RightToLeft);
  // Mirror of x = -1: the title control sticks out by one pixel past the right edge, 200 + 1.
  EXPECT_EQ(caseTitre->x() + caseTitre->width(), 201);
}

TEST(KrSkinGroupBox, CouleursDuSkin) {
  // Declared before the boxes, the skin is destroyed after them.
  TKrbsSkinData skin;
  skin.SetSkinJeuxCouleurs(JeuCouleursIntegre(KJeuCouleursViolette));
  const TJeuxCouleurs& jeu = skin.SkinJeuxCouleurs();
  TKrSkinGroupBox boite;
  boite.SetKrSkinData(&skin);
  EXPECT_EQ(boite.GetCouleurBordure().CouleurActive(), jeu.CouleurMoyen1);

  TKrSkinCheckBoxGroupBox caseBoite;
  caseBoite.SetKrSkinData(&skin);
  EXPECT_EQ(caseBoite.Color(), jeu.CouleurLight);
  // The skin is given to the box alone, which passes the mark and pressed colours on to its title
  // check box.
  EXPECT_EQ(caseBoite.CaseTitre()->CouleurMarque, jeu.CouleurFoncee);
  EXPECT_EQ(caseBoite.CaseTitre()->CouleurEnfoncee, jeu.CouleurMoyen1);
}
