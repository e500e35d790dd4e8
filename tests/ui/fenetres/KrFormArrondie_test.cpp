/*
 * Exercises the rounded, frameless form and its skinned variant: layout of border, title band and
 * client area, shape mask, hit-test codes, dragging, closing, scaling to a work area and lookup by
 * name. Each test builds its own form, so no state passes between tests. Layout requests are
 * partly deferred to posted events, so the tests that depend on them flush the queue before
 * reading results. Painted results are checked by grabbing the widget and reading single pixels.
 */
#include "ui/fenetres/KrFormArrondie.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "support/BoucleEvenements.h"
#include "support/ui/Captures.h"
#include "ui/fenetres/KrSkinFormArrondie.h"
#include "ui/graphics/JeuxCouleurs.h"
#include "ui/graphics/ImagesRessources.h"
#include "support/ui/Couleurs.h"

namespace {

// Delivers what is already posted, without running an event loop, so a deferred layout happens at
// a known point in the test.
void Traiter() { QCoreApplication::sendPostedEvents(); }

}  // namespace

TEST(KrFormArrondie, GeometrieEtBordure) {
  TKrCustomFormArrondie forme;
  EXPECT_TRUE(forme.isWindow());
  EXPECT_TRUE(forme.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(forme.windowFlags() & Qt::NoDropShadowWindowHint);
  EXPECT_EQ(forme.size(), QSize(424, 211));
  EXPECT_EQ(forme.BorderWidth(), 4);
  TKrCustomPanelTitre* bande = forme.BarreDeTitre();
  ASSERT_NE(bande, nullptr);
  EXPECT_EQ(bande->objectName(), QStringLiteral("_BarreDeTitre"));
  EXPECT_EQ(bande->parentWidget(), &forme);
  // The band spans the width between the borders: 424 - 2 * 4 = 416.
  EXPECT_EQ(bande->geometry(), QRect(4, 4, 416, bande->height()));
  EXPECT_TRUE(bande->BoutonFermer());
  EXPECT_FALSE(bande->BoutonAide());
  EXPECT_EQ(forme.OrigineClient(), QPoint(4, 4 + bande->height() + 4));
  // From the height come off both borders (8), the band and the 4 pixel gap under it.
  EXPECT_EQ(forme.ClientHeight(), 211 - 8 - bande->height() - 4);

  // A zero width must leave the border at 4; the larger value below is taken and moves the client
  // origin with it.
  forme.SetBorderWidth(0);
  EXPECT_EQ(forme.BorderWidth(), 4);
  forme.SetBorderWidth(10);
  EXPECT_EQ(forme.BorderWidth(), 10);
  EXPECT_EQ(forme.OrigineClient(), QPoint(10, 10 + bande->height() + 4));
  forme.SetBorderWidth(4);

  const int client = forme.ClientHeight();
  const int hauteur = forme.height();
  // Hiding the title keeps the client height and takes the band plus its 4 pixel gap off the
  // window; showing it again must restore the exact height.
  forme.SetAvecTitre(false);
  EXPECT_EQ(forme.ClientHeight(), client);
  EXPECT_EQ(forme.height(), hauteur - bande->height() - 4);
  forme.SetAvecTitre(true);
  EXPECT_EQ(forme.height(), hauteur);
}

TEST(KrFormArrondie, MasqueEtCouleurDeBordure) {
  TKrCustomFormArrondie forme;
  // The upper left corner stays square, while the two right-hand corners, at the last pixels of a
  // 424 x 211 window, are cut away.
  const QRegion masque = forme.mask();
  EXPECT_TRUE(masque.contains(QPoint(0, 0)));
  EXPECT_TRUE(masque.contains(QPoint(8, 8)));
  EXPECT_FALSE(masque.contains(QPoint(423, 0)));
  EXPECT_FALSE(masque.contains(QPoint(423, 210)));
  // Left edge at mid-height, hence pure border; the mask drops the alpha byte before comparing.
  EXPECT_EQ(forme.grab().toImage().pixel(0, 105) & 0xFFFFFFu, Rgb(0x737373));

  // Declared before the form that receives its address, so it is destroyed after it.
  TKrbsSkinData skin;
  skin.SetSkinJeuxCouleurs(JeuCouleursIntegre(KJeuCouleursViolette));
  TKrSkinFormArrondie skinee;
  skinee.SetKrSkinData(&skin);
  EXPECT_EQ(skinee.grab().toImage().pixel(0, 105) & 0xFFFFFFu, Rgb(0xA64280));
  EXPECT_EQ(skinee.grab().toImage().pixel(200, 150) & 0xFFFFFFu, Rgb(skin.SkinJeuxCouleurs().CouleurLight));
  EXPECT_EQ(skinee.minimumSize(), QSize(100, 100));
}

TEST(KrFormArrondie, CodesDeZone) {
  TKrCustomFormArrondie forme;
  forme.AjouterBoutonTitre(-1, QStringLiteral("x"));
  TKrCustomPanelTitre* bande = forme.BarreDeTitre();
  // ZoneAFenetre is queried in form coordinates, so points taken in the band are mapped first.
  const QPoint fermer = bande->mapTo(&forme, bande->BoutonTitre(btFermer)->geometry().center());
  const QPoint surBande = bande->mapTo(&forme, QPoint(100, bande->height() / 2 + 2));
  const QPoint client(200, 150);
  struct TCas {
    bool Resizeable;
    QPoint Point;  // in the widget
    int Code;
  };
  // Without resizing, the edges answer HTNOWHERE; with it, the same points give a side. At (420,
  // 207), 4 pixels from both the right and the bottom, the corner wins over either side.
  const TCas cas[] = {
      {false, fermer, HTBORDER},
      {false, surBande, HTOBJECT},
      {false, client, HTCLIENT},
      {false, QPoint(1, 100), HTNOWHERE},
      {false, QPoint(422, 100), HTNOWHERE},
      {false, QPoint(200, 209), HTNOWHERE},
      {true, QPoint(100, 5), HTTOP},  // over the band, within the top 8 pixels
      {true, surBande, HTOBJECT},
      {true, QPoint(1, 100), HTLEFT},
      {true, QPoint(422, 100), HTRIGHT},
      {true, QPoint(200, 209), HTBOTTOM},
      {true, QPoint(420, 207), HTBOTTOMRIGHT},
      {true, client, HTCLIENT},
  };
  for (const TCas& c : cas) {
    forme.SetResizeable(c.Resizeable);
    EXPECT_EQ(forme.ZoneAFenetre(c.Point), c.Code) << c.Point.x() << "," << c.Point.y() << " " << c.Resizeable;
  }
  // The band lies at negative client y.
  EXPECT_LT(forme.RectangleTitre().bottom(), 0);
}

// The window shifts by the pointer's travel within the band: (130, 25) - (100, 10) = (30, 15).
TEST(KrFormArrondie, DeplacementParLaBande) {
  TKrCustomFormArrondie forme;
  forme.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&forme));
  const QPoint depart = forme.pos();
  TKrCustomPanelTitre* bande = forme.BarreDeTitre();
  QTest::mousePress(bande, Qt::LeftButton, {}, QPoint(100, 10));
  QTest::mouseMove(bande, QPoint(130, 25));
  QTest::mouseRelease(bande, Qt::LeftButton, {}, QPoint(130, 25));
  EXPECT_EQ(forme.pos(), depart + QPoint(30, 15));
}

TEST(KrFormArrondie, DispositionRegroupeeEtBoutons) {
  TKrCustomFormArrondie forme;
  // Flushes whatever construction posted, so the count read next starts from a settled form.
  Traiter();
  const int avant = forme.NombreDispositions();
  // Fifty requests must collapse into a single pending layout, run at the next flush: the counter
  // rises by 1, not 50.
  for (int i = 0; i < 50; ++i) forme.SupprimerBoutonTitre(QStringLiteral("x"));
  EXPECT_TRUE(forme.DispositionEnAttente());
  Traiter();
  EXPECT_EQ(forme.NombreDispositions(), avant + 1);
  EXPECT_FALSE(forme.DispositionEnAttente());
  EXPECT_TRUE(forme.BarreDeTitre()->NomsBoutons().isEmpty());

  // The band growing grows the window by as much.
  const int hauteur = forme.height();
  const int bande = forme.BarreDeTitre()->height();
  QFont grande = forme.BarreDeTitre()->font();
  grande.setPixelSize(30);
  forme.BarreDeTitre()->setFont(grande);
  forme.BarreDeTitre()->SetCaption(QStringLiteral("Titre"));
  // Read without flushing: the band and the window must have grown by the time SetCaption returns.
  const int delta = forme.BarreDeTitre()->height() - bande;
  EXPECT_GT(delta, 0);
  EXPECT_EQ(forme.height(), hauteur + delta);
  EXPECT_EQ(forme.OrigineClient().y(), 4 + forme.BarreDeTitre()->height() + 4);
}

TEST(KrFormArrondie, EchapFermeEtBoutonFermer) {
  TKrCustomFormArrondie forme;
  forme.show();
  // The form is on the stack and shown again below, so closing must hide it, not delete it.
  QTest::keyClick(&forme, Qt::Key_Escape);
  EXPECT_FALSE(forme.isVisible());

  forme.show();
  int fermetures = 0;
  // The handler is told of the click but does not replace the closing: both are expected.
  forme.OnBoutonFermerTitreClick = [&](QObject*) { ++fermetures; };
  QTest::mouseClick(forme.BarreDeTitre()->BoutonTitre(btFermer), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(fermetures, 1);
  EXPECT_FALSE(forme.isVisible());
}

TEST(KrFormArrondie, AjusterAuMoniteur) {
  TKrCustomFormArrondie forme;
  auto* edit = new QLineEdit(&forme);
  edit->setGeometry(100, 100, 200, 20);
  forme.resize(2000, 500);
  // Width is the limit: 1600 / 2000 = 0.8, applied to the height (500 to 400) and to the child's
  // position and size (100 to 80, 200 to 160, 20 to 16).
  forme.AjusterAuMoniteur(QRect(0, 0, 1600, 1000));
  EXPECT_EQ(forme.width(), 1600);
  EXPECT_EQ(forme.height(), 400);
  EXPECT_EQ(edit->geometry(), QRect(80, 80, 160, 16));

  // A second call must not scale again, which would give 1280.
  forme.AjusterAuMoniteur(QRect(0, 0, 1600, 1000));  // fits now
  EXPECT_EQ(forme.width(), 1600);
  forme.AjusterAuMoniteur(QRect());  // no work area: nothing
  EXPECT_EQ(forme.width(), 1600);
}

TEST(KrFormArrondie, TrouverParNom) {
  TKrCustomFormArrondie forme;
  forme.setObjectName(QStringLiteral("FenetreConnexion"));
  // The lookup ignores case, and gives null when no form bears the name.
  EXPECT_EQ(TKrCustomFormArrondie::TrouverForme(QStringLiteral("fenetreconnexion")), &forme);
  EXPECT_EQ(TKrCustomFormArrondie::TrouverForme(QStringLiteral("Autre")), nullptr);
}

TEST(KrSkinFormArrondie, ProprietesDeLaBandeEtActivation) {
  TKrSkinFormArrondie forme;
  ASSERT_NE(forme.BandeDlg(), nullptr);
  forme.SetCaption(QStringLiteral("<b>Connexion</b>"));
  EXPECT_EQ(forme.BarreDeTitre()->Caption(), QStringLiteral("<b>Connexion</b>"));
  // Plain text keeps the tags visible as typed instead of letting the label render them as markup.
  EXPECT_EQ(forme.BarreDeTitre()->Libelle()->textFormat(), Qt::PlainText);
  forme.SetAide(true);
  forme.SetMaximiser(true);
  EXPECT_TRUE(forme.BarreDeTitre()->BoutonAide());
  EXPECT_TRUE(forme.Maximiser());
  // Allowing maximising does not turn on the double click; that is a separate switch.
  EXPECT_FALSE(forme.DblClickTitreMaximiser());
  forme.SetDblClickTitreMaximiser(true);
  EXPECT_TRUE(forme.DblClickTitreMaximiser());

  int aides = 0;
  forme.OnBoutonAideTitreClick = [&](QObject*) { ++aides; };
  QTest::mouseClick(forme.BarreDeTitre()->BoutonTitre(btAide), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(aides, 1);

  // Sent directly to the form, so the band's active state is tested without depending on the
  // window manager.
  QEvent desactivation(QEvent::WindowDeactivate);
  QCoreApplication::sendEvent(&forme, &desactivation);
  EXPECT_FALSE(forme.BandeDlg()->Active());
  QEvent activation(QEvent::WindowActivate);
  QCoreApplication::sendEvent(&forme, &activation);
  EXPECT_TRUE(forme.BandeDlg()->Active());
}

TEST(KrSkinFormArrondie, Captures) {
  for (int jeu : {KJeuCouleursNeutre, KJeuCouleursViolette}) {
    TKrbsSkinData skin;
    skin.SetSkinJeuxCouleurs(JeuCouleursIntegre(jeu));
    // The skin gets its pictures before the form is attached to it.
    for (const char* nom : {"CroixPourFermetureFenetre", "MonsieurFiche"}) {
      auto bitmap = std::make_unique<TBitmap>();
      bitmap->Assign(*ChargerImageRessource(TBitmap::ClasseGraphique, QString::fromLatin1(nom)));
      skin.AjouterImage(std::move(bitmap), QString::fromLatin1(nom), nullptr, true);
    }
    TKrSkinFormArrondie forme;
    forme.SetKrSkinData(&skin);
    forme.SetCaption(QStringLiteral("Connexion au serveur"));
    forme.SetAide(true);
    Traiter();
    for (bool active : {true, false}) {
      // Set on the band itself, so both looks are captured without activating a window.
      forme.BandeDlg()->SetActive(active);
      const QImage image = forme.grab().toImage();
      EXPECT_FALSE(image.isNull());
      ASSERT_NE(forme.BarreDeTitre()->BoutonTitre(btFermer)->Image(), nullptr);
      EnregistrerCapture(image, QStringLiteral("FormeArrondie_%1_%2").arg(jeu).arg(active ? "active" : "inactive"));
    }
  }
}
