#include "ui/controls/KrbsSkinTabs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include "support/ui/Captures.h"
#include "ui/graphics/JeuxCouleurs.h"
#include "ui/graphics/Lisibilite.h"
#include "ui/skin/SkinDefaut.h"
#include "support/ui/Couleurs.h"

namespace {
QRgb PixelOnglet(const QImage& AImage, int x, int y) { return AImage.pixel(x, y) & 0xFFFFFFu; }
}  // namespace

TEST(KrbsSkinTabs, BordureDesPages) {
  TKrbsSkinPageControl controle;
  TKrbsSkinTabSheet* page = controle.AjouterPage(QStringLiteral("Un"));
  EXPECT_EQ(page->BorderWidth(), 5);
  page->SetBorderWidth(1);
  EXPECT_EQ(page->BorderWidth(), 4);
  page->SetBorderWidth(9);
  EXPECT_EQ(page->BorderWidth(), 9);
  EXPECT_EQ(controle.KrRayonCourbure(), 7);
  EXPECT_TRUE(controle.KrMode());
}

TEST(KrbsSkinTabs, DefileurQuandLesOngletsDebordent) {
  TKrbsSkinPageControl controle;
  controle.SetTabWidth(80);
  // Room for three tabs beside the scroller (42 pixels).
  controle.resize(3 * 80 + 42, 150);
  controle.show();
  for (const char* nom : {"Un", "Deux", "Trois", "Quatre", "Cinq"}) controle.AjouterPage(QString::fromLatin1(nom));
  ASSERT_NE(controle.Defileur(), nullptr);
  EXPECT_EQ(controle.Defileur()->Minimum(), 0);
  EXPECT_EQ(controle.Defileur()->Maximum(), 2);
  controle.Defileur()->SetPosition(2);
  EXPECT_EQ(controle.PremierOngletVisible(), 2);
  EXPECT_TRUE(controle.RectangleOnglet(1).isEmpty());
  EXPECT_EQ(controle.RectangleOnglet(2).x(), 0);
  controle.resize(500, 150);
  EXPECT_EQ(controle.Defileur(), nullptr);
  EXPECT_EQ(controle.PremierOngletVisible(), 0);

  controle.Page(1)->SetTabVisible(false);
  EXPECT_EQ(controle.PageVisible(1), controle.Page(2));
  EXPECT_EQ(controle.PageVisible(4), nullptr);
}

TEST(KrbsSkinTabs, CouleursDesOngletsSansSkin) {
  QWidget fenetre;
  auto* controle = new TKrbsSkinPageControl(&fenetre);
  controle->setGeometry(0, 0, 300, 150);
  controle->SetTabWidth(80);
  controle->AjouterPage(QStringLiteral("Un"));
  controle->AjouterPage(QStringLiteral("Deux"));
  controle->AjouterPage(QStringLiteral("Trois"));
  fenetre.show();
  fenetre.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre));
  controle->setFocus();
  ASSERT_TRUE(controle->hasFocus());
  controle->SetActivePageIndex(0);
  QMouseEvent survol(QEvent::MouseMove, QPointF(120, 10), controle->mapToGlobal(QPointF(120, 10)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(controle, &survol);
  EXPECT_EQ(controle->OngletSurvol(), 1);
  const QImage image = controle->grab().toImage();
  EXPECT_EQ(PixelOnglet(image, 40, 1), Rgb(0xB59385));   // selected and focused
  EXPECT_EQ(PixelOnglet(image, 120, 1), Rgb(0xD2BDB6));  // hot
  EXPECT_EQ(PixelOnglet(image, 200, 1), Rgb(clBtnFace));
  EXPECT_EQ(PixelOnglet(image, 40, controle->HauteurOnglet()), Rgb(0xB59385));  // over the frame
  EnregistrerCapture(image, QStringLiteral("PageControl_sans_skin"));

  controle->SetActivePageIndex(2);
  EXPECT_EQ(controle->OngletSurvol(), -1);
  controle->clearFocus();
  EXPECT_EQ(controle->StyleOnglet(2, false, true).Fond, 0xD2BDB6u);
}

TEST(KrbsSkinTabs, TexteDesPagesInactivesJamaisGras) {
  TKrbsSkinPageControl controle;
  controle.AjouterPage(QStringLiteral("Un"));
  controle.AjouterPage(QStringLiteral("Deux"));
  controle.Page(0)->setEnabled(false);
  controle.Page(1)->setEnabled(false);
  // Their colours: the scheme's middle and dark ones, made readable on the tab.
  for (bool hot : {false, true}) {
    const auto choisie = controle.StyleOnglet(0, hot, true);
    EXPECT_FALSE(choisie.Gras);
    EXPECT_EQ(choisie.Texte, CouleurTexteLisible(JeuxCouleursNeutre().CouleurMoyen1, {choisie.Fond}));
    EXPECT_GE(ContrasteCouleurs(choisie.Texte, choisie.Fond), KContrasteLisible);
    const auto autre = controle.StyleOnglet(1, hot, false);
    EXPECT_FALSE(autre.Gras);
    EXPECT_EQ(autre.Texte, CouleurTexteLisible(JeuxCouleursNeutre().CouleurFoncee, {autre.Fond}));
    EXPECT_GE(ContrasteCouleurs(autre.Texte, autre.Fond), KContrasteLisible);
  }
  controle.Page(1)->setEnabled(true);
  EXPECT_TRUE(controle.StyleOnglet(1, true, false).Gras);
}

TEST(KrbsSkinTabs, FormeDeLOnglet) {
  // Radius 0: a plain rectangle; otherwise the top-right corner is cut.
  EXPECT_EQ(TKrbsSkinPageControl::FormeOnglet(60, 20, 0), QRegion(0, 0, 60, 20));
  const QRegion arrondie = TKrbsSkinPageControl::FormeOnglet(60, 20, 7);
  EXPECT_FALSE(arrondie.contains(QPoint(59, 0)));
  EXPECT_TRUE(arrondie.contains(QPoint(0, 0)));
  EXPECT_TRUE(arrondie.contains(QPoint(59, 19)));
  // A radius beyond half the height: the ellipse is cut by the bottom.
  const QRegion grande = TKrbsSkinPageControl::FormeOnglet(60, 20, 15);
  EXPECT_TRUE(grande.boundingRect().height() <= 20);
  EXPECT_FALSE(grande.contains(QPoint(59, 0)));

  TKrbsSkinPageControl controle;
  controle.AjouterPage(QStringLiteral("Un"));
  controle.SetKrRayonCourbure(0);
  QImage image(60, 20, QImage::Format_RGB32);
  QPainter p(&image);
  controle.DessinerOnglet(0, QRect(0, 0, 60, 20), p, true, false);
  p.end();
  EXPECT_EQ(PixelOnglet(image, 59, 0), Rgb(0xD2BDB6));
}

TEST(KrbsSkinTabs, CouleursDuSkin) {
  TKrbsSkinData skin;
  skin.SetSkinJeuxCouleurs(JeuCouleursIntegre(KJeuCouleursViolette));
  TKrbsSkinPageControl controle;
  controle.SetKrSkinData(&skin);
  EXPECT_EQ(controle.CouleurFond(), skin.SkinJeuxCouleurs().CouleurLight);
  EXPECT_EQ(controle.GetCouleurBordure().CouleurActive(), skin.SkinJeuxCouleurs().CouleurFoncee);
}

namespace {

// Five tabs of the given widths (0: from the caption) in a control of that width, shown.
struct TCinqOnglets {
  TCinqOnglets(int ALargeur, int ALargeurOnglet) {
    controle.SetTabWidth(ALargeurOnglet);
    controle.resize(ALargeur, 150);
    for (const char* nom : {"Un", "Deux", "Trois", "Quatre", "Cinq"}) controle.AjouterPage(QString::fromLatin1(nom));
    controle.show();
  }
  TKrbsSkinPageControl controle;
};

}  // namespace

TEST(KrbsSkinTabs, DefileurPeintSesDeuxMoitiesCommeDesBoutons) {
  // Each half is a framed button face with its arrow: the inside of the frame, away from the
  // arrow, shows the button colour, at the start and once the tabs are scrolled.
  TCinqOnglets f(250, 80);
  TKrDefileurOnglets* defileur = f.controle.Defileur();
  ASSERT_NE(defileur, nullptr);
  const QRgb bouton = defileur->palette().color(QPalette::Button).rgb() & 0xFFFFFFu;
  for (int position : {0, 1, defileur->Maximum()}) {
    defileur->SetPosition(position);
    const QImage image = f.controle.grab().toImage();
    const QPoint origine = defileur->geometry().topLeft();
    const int moitie = defileur->width() / 2;
    for (int cote = 0; cote < 2; ++cote) {
      SCOPED_TRACE(testing::Message() << "position " << position << ", half " << cote);
      EXPECT_EQ(PixelOnglet(image, origine.x() + cote * moitie + 2, origine.y() + 2), bouton);
      EXPECT_EQ(PixelOnglet(image, origine.x() + cote * moitie + moitie - 3, origine.y() + defileur->height() - 3), bouton);
    }
    if (position == defileur->Maximum()) EnregistrerCapture(image, QStringLiteral("PageControl_defile_sans_skin"));
  }
}

TEST(KrbsSkinTabs, ADefilementCompletLeDernierOngletEstEntierAGaucheDuDefileur) {
  const struct {
    int largeur, largeurOnglet;
  } cas[] = {{250, 80}, {282, 80}, {300, 80}, {200, 0}, {230, 0}};
  for (const auto& c : cas) {
    SCOPED_TRACE(testing::Message() << c.largeur << " / " << c.largeurOnglet);
    TCinqOnglets f(c.largeur, c.largeurOnglet);
    TKrDefileurOnglets* defileur = f.controle.Defileur();
    ASSERT_NE(defileur, nullptr);
    defileur->SetPosition(defileur->Maximum());
    const QRect dernier = f.controle.RectangleOnglet(4);
    ASSERT_FALSE(dernier.isEmpty());
    EXPECT_LE(dernier.right(), defileur->x() - 1);
    // And no tab more could have stayed: the one before the first visible does not fit.
    const int premier = f.controle.PremierOngletVisible();
    ASSERT_GT(premier, 0);
    f.controle.DefilerOnglets(premier - 1);
    EXPECT_LT(f.controle.RectangleOnglet(4).width(), dernier.width()) << "cut short, or not shown";
    EXPECT_LE(f.controle.RectangleOnglet(4).right(), defileur->x() - 1) << "never under the scroller";
  }
}

TEST(KrbsSkinTabs, AvecLeSkinParDefautPagesUniesEtTextesDansLeJeu) {
  // The default skin recoloured as the skin manager does (drawn in the reference scheme, then
  // given the window's scheme): pages are plain in the control's colour, and the selected
  // tab's text (on the dark tab) takes the scheme's lightest colour.
  TKrbsSkinData skin;
  GenererSkinDefaut(skin);
  skin.SetSkinJeuxCouleurs(JeuxCouleursReference());
  const TJeuxCouleurs& violette = JeuCouleursIntegre(KJeuCouleursViolette);
  skin.SetSkinJeuxCouleurs(violette);
  TCinqOnglets f(250, 80);
  f.controle.SetKrSkinData(&skin);
  f.controle.SetActivePageIndex(1);
  f.controle.Defileur()->SetPosition(1);
  const QImage image = f.controle.grab().toImage();
  EnregistrerCapture(image, QStringLiteral("PageControl_defile_skin_Violette"));

  const QRect page = f.controle.Page(1)->geometry();
  for (const QPoint& p : {QPoint(0, 0), QPoint(23, 23), QPoint(24, 24), QPoint(47, 30), QPoint(100, 50)}) {
    SCOPED_TRACE(testing::Message() << p.x() << "," << p.y());
    EXPECT_EQ(PixelOnglet(image, page.x() + p.x(), page.y() + p.y()), Rgb(violette.CouleurLight));
  }
  // Some pixels of the selected tab's bold text are exactly the text colour: the scheme's, not
  // the reference scheme's (the rounded corner, which shows the page colour, left out).
  const QRect onglet = f.controle.RectangleOnglet(1).adjusted(0, 0, -f.controle.KrRayonCourbure(), 0);
  int dansLeJeu = 0;
  int reference = 0;
  for (int y = onglet.top(); y <= onglet.bottom(); ++y)
    for (int x = onglet.left(); x <= onglet.right(); ++x) {
      dansLeJeu += PixelOnglet(image, x, y) == Rgb(violette.CouleurLight);
      reference += PixelOnglet(image, x, y) == Rgb(JeuxCouleursReference().CouleurLight);
    }
  EXPECT_GT(dansLeJeu, 0);
  EXPECT_EQ(reference, 0);
}

TEST(KrbsSkinTabs, ClavierEtOnChanging) {
  // Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDn and Ctrl+PgUp change pages from a control on a page,
  // going round; the arrows when the control has the focus, stopping at the ends. Disabled
  // pages and hidden tabs are skipped; OnChanging may keep the page; the tab scrolls into view.
  QWidget fenetre;
  auto* controle = new TKrbsSkinPageControl(&fenetre);
  controle->setGeometry(0, 0, 250, 150);
  controle->SetTabWidth(80);
  for (const char* nom : {"Un", "Deux", "Trois", "Quatre", "Cinq"}) controle->AjouterPage(QString::fromLatin1(nom));
  controle->Page(2)->setEnabled(false);
  auto* champ = new QLineEdit(controle->Page(0));
  fenetre.show();
  fenetre.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre));
  champ->setFocus();
  int changements = 0;
  controle->OnChange = [&](QObject*) { ++changements; };
  bool autoriser = true;
  int demandes = 0;
  controle->OnChanging = [&](QObject* s, bool& a) {
    EXPECT_EQ(s, controle);
    ++demandes;
    a = autoriser;
  };

  const struct {
    Qt::Key touche;
    Qt::KeyboardModifiers modificateurs;
    int page;
  } suite[] = {
      {Qt::Key_Tab, Qt::ControlModifier, 1},        {Qt::Key_Tab, Qt::ControlModifier, 3},  // the disabled page skipped
      {Qt::Key_PageDown, Qt::ControlModifier, 4},   {Qt::Key_PageDown, Qt::ControlModifier, 0},  // round
      {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 4}, {Qt::Key_PageUp, Qt::ControlModifier, 3},
  };
  for (const auto& c : suite) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, c.touche, c.modificateurs);
    EXPECT_EQ(controle->ActivePageIndex(), c.page) << int(c.touche);
    const QRect onglet = controle->RectangleOnglet(c.page);
    EXPECT_FALSE(onglet.isEmpty()) << "the tab of page " << c.page << " shows";
    if (controle->Defileur() != nullptr) {
      EXPECT_LE(onglet.right(), controle->Defileur()->x() - 1) << c.page;
    }
  }
  EXPECT_EQ(changements, 6);
  EXPECT_EQ(demandes, 6);

  controle->setFocus();
  QTest::keyClick(controle, Qt::Key_Right);
  EXPECT_EQ(controle->ActivePageIndex(), 4);
  QTest::keyClick(controle, Qt::Key_Right);
  EXPECT_EQ(controle->ActivePageIndex(), 4) << "the arrows stop at the last page";
  controle->Page(3)->SetTabVisible(false);
  QTest::keyClick(controle, Qt::Key_Left);
  EXPECT_EQ(controle->ActivePageIndex(), 1) << "hidden tab and disabled page skipped";

  autoriser = false;
  QTest::keyClick(controle, Qt::Key_Left);
  EXPECT_EQ(controle->ActivePageIndex(), 1);
  QMouseEvent clic(QEvent::MouseButtonPress, QPointF(controle->RectangleOnglet(4).center()),
                   controle->mapToGlobal(QPointF(controle->RectangleOnglet(4).center())), Qt::LeftButton, Qt::LeftButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(controle, &clic);
  EXPECT_EQ(controle->ActivePageIndex(), 1) << "OnChanging kept the page against the click too";
  controle->SetActivePageIndex(0);
  EXPECT_EQ(controle->ActivePageIndex(), 0) << "a change by code does not ask";
  EXPECT_EQ(demandes, 10);
}

TEST(KrbsSkinTabs, DefileurDessineDepuisLObjetUpdownDuSkin) {
  // Skinned, the scroller draws its halves from the skin's "updown" object (named by the tab
  // object): the arrows' faces in the scheme, the end it cannot go to faded.
  TKrbsSkinData skin;
  GenererSkinDefaut(skin);
  skin.SetSkinJeuxCouleurs(JeuxCouleursReference());
  const TJeuxCouleurs& violette = JeuCouleursIntegre(KJeuCouleursViolette);
  skin.SetSkinJeuxCouleurs(violette);
  TCinqOnglets f(250, 80);
  f.controle.SetKrSkinData(&skin);
  TKrDefileurOnglets* defileur = f.controle.Defileur();
  ASSERT_NE(defileur, nullptr);
  EXPECT_EQ(defileur->NomObjetSkin(), QStringLiteral("updown"));
  const auto couleurs = violette.Couleurs();
  const auto dansLeJeu = [&](const QImage& AImage, int ACote) {
    int n = 0;
    const int moitie = defileur->width() / 2;
    for (int y = 0; y < defileur->height(); ++y)
      for (int x = ACote * moitie; x < (ACote + 1) * moitie; ++x)
        n += std::find(couleurs.begin(), couleurs.end(), DepuisQColor(AImage.pixel(x, y))) != couleurs.end();
    return n;
  };
  defileur->SetPosition(1);
  const QImage milieu = defileur->grab().toImage();
  EXPECT_GT(dansLeJeu(milieu, 0), 20);
  EXPECT_GT(dansLeJeu(milieu, 1), 20);
  defileur->SetPosition(0);
  const QImage debut = defileur->grab().toImage();
  EXPECT_LT(dansLeJeu(debut, 0), dansLeJeu(milieu, 0) / 2) << "the back arrow faded at the start";
  EXPECT_EQ(dansLeJeu(debut, 1), dansLeJeu(milieu, 1));
  EnregistrerCapture(f.controle.grab().toImage(), QStringLiteral("PageControl_defileur_skin_Violette"));
}

TEST(KrbsSkinTabs, ImagesDesOnglets) {
  // A page's picture shows on its tab, before its caption (the tab widens by the picture),
  // greyed when the page is disabled; none without a list, with a list too short for the
  // tab's position, or for a page without picture number.
  QImage rouge(16, 16, QImage::Format_ARGB32);
  rouge.fill(Qt::red);
  TListeImages images;
  images.Ajouter(rouge);
  images.Ajouter(rouge);
  TKrbsSkinPageControl controle;
  controle.resize(400, 120);
  for (const char* nom : {"Un", "Deux", "Trois"}) controle.AjouterPage(QString::fromLatin1(nom));
  controle.show();
  const int sansImage = controle.RectangleOnglet(0).width();
  controle.Page(0)->SetImageIndex(1);
  controle.Page(1)->SetImageIndex(0);
  controle.Page(2)->SetImageIndex(0);  // third tab, list of two: no picture
  EXPECT_EQ(controle.RectangleOnglet(0).width(), sansImage) << "no list yet";
  controle.SetImages(&images);
  EXPECT_EQ(controle.RectangleOnglet(0).width(), sansImage + 16 + 4);
  controle.Page(1)->setEnabled(false);
  const QImage image = controle.grab().toImage();
  EnregistrerCapture(image, QStringLiteral("PageControl_images"));
  const auto rouges = [&](int AOnglet) {
    const QRect r = controle.RectangleOnglet(AOnglet);
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) n += PixelOnglet(image, x, y) == 0xFF0000u;
    return n;
  };
  EXPECT_EQ(rouges(0), 16 * 16);
  EXPECT_EQ(rouges(1), 0) << "greyed on a disabled page";
  EXPECT_EQ(rouges(2), 0);
  controle.Page(0)->SetImageIndex(-1);
  EXPECT_EQ(controle.RectangleOnglet(0).width(), sansImage);
}

namespace {

const char* NomPosition(TTabPosition APosition) {
  switch (APosition) {
    case TTabPosition::tpTop: return "haut";
    case TTabPosition::tpBottom: return "bas";
    case TTabPosition::tpLeft: return "gauche";
    case TTabPosition::tpRight: return "droite";
  }
  return "";
}

constexpr TTabPosition KPositions[] = {TTabPosition::tpTop, TTabPosition::tpBottom, TTabPosition::tpLeft,
                                       TTabPosition::tpRight};

}  // namespace

TEST(KrbsSkinTabs, OngletsEnHautEnBasAGaucheEtADroite) {
  // Five 80-long tabs in a 300 x 200 control: the strip (20 thick) takes the side named, the
  // pages the rest; tabs run along the strip from its start; on a side, the strip (200 long)
  // overflows and the scroller, turned, stands at its foot.
  struct TCas {
    TTabPosition Position;
    QRect Bande, Pages, Onglet1;
    QRect Defileur;  // null: no scroller
  };
  const TCas cas[] = {
      {TTabPosition::tpTop, {0, 0, 300, 20}, {0, 20, 300, 180}, {80, 0, 80, 20}, {258, 0, 42, 20}},
      {TTabPosition::tpBottom, {0, 180, 300, 20}, {0, 0, 300, 180}, {80, 180, 80, 20}, {258, 180, 42, 20}},
      // The second tab ends under the scroller: cut at its top.
      {TTabPosition::tpLeft, {0, 0, 20, 200}, {20, 0, 280, 200}, {0, 80, 20, 78}, {0, 158, 20, 42}},
      {TTabPosition::tpRight, {280, 0, 20, 200}, {0, 0, 280, 200}, {280, 80, 20, 78}, {280, 158, 20, 42}},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(NomPosition(c.Position));
    TCinqOnglets f(300, 80);
    f.controle.resize(300, 200);
    f.controle.SetTabPosition(c.Position);
    EXPECT_EQ(f.controle.TabPosition(), c.Position);
    EXPECT_EQ(f.controle.Bande(), c.Bande);
    EXPECT_EQ(f.controle.ZonePages(), c.Pages);
    const int b = static_cast<int>(f.controle.GetLargeurBordure());
    EXPECT_EQ(f.controle.Page(0)->geometry(), c.Pages.adjusted(b, b, -b, -b));
    EXPECT_EQ(f.controle.RectangleOnglet(1), c.Onglet1);
    ASSERT_NE(f.controle.Defileur(), nullptr);
    EXPECT_EQ(f.controle.Defileur()->geometry(), c.Defileur);
    EXPECT_EQ(f.controle.Defileur()->Vertical(), f.controle.OngletsVerticaux());
    // The last tab once scrolled to the end ends before the scroller.
    f.controle.Defileur()->SetPosition(f.controle.Defileur()->Maximum());
    const QRect dernier = f.controle.RectangleOnglet(4);
    ASSERT_FALSE(dernier.isEmpty());
    EXPECT_TRUE(c.Bande.contains(dernier));
    EXPECT_FALSE(dernier.intersects(f.controle.Defileur()->geometry()));
    // A click on a tab selects its page, whatever the side.
    QTest::mouseClick(&f.controle, Qt::LeftButton, {}, dernier.center());
    EXPECT_EQ(f.controle.ActivePageIndex(), 4);
  }
}

TEST(KrbsSkinTabs, LesFlechesSuiventLaBande) {
  // Left and Right change pages under tabs on top or at the bottom, Up and Down beside tabs on
  // a side; the other pair does nothing.
  for (TTabPosition position : KPositions) {
    SCOPED_TRACE(NomPosition(position));
    QWidget fenetre;
    auto* controle = new TKrbsSkinPageControl(&fenetre);
    controle->setGeometry(0, 0, 400, 300);
    controle->SetTabPosition(position);
    for (const char* nom : {"Un", "Deux", "Trois"}) controle->AjouterPage(QString::fromLatin1(nom));
    fenetre.show();
    fenetre.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre));
    controle->setFocus();
    const bool cote = position == TTabPosition::tpLeft || position == TTabPosition::tpRight;
    QTest::keyClick(controle, cote ? Qt::Key_Right : Qt::Key_Down);
    EXPECT_EQ(controle->ActivePageIndex(), 0);
    QTest::keyClick(controle, cote ? Qt::Key_Down : Qt::Key_Right);
    EXPECT_EQ(controle->ActivePageIndex(), 1);
    QTest::keyClick(controle, cote ? Qt::Key_Up : Qt::Key_Left);
    EXPECT_EQ(controle->ActivePageIndex(), 0);
    QTest::keyClick(controle, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(controle->ActivePageIndex(), 1);
  }
}

TEST(KrbsSkinTabs, LeCoinArrondiTourneAvecLOnglet) {
  // A tab is drawn as a top tab whose top-right corner is rounded: at the bottom it stays so,
  // on the left it turns a quarter back (the corner comes to the top-left), on the right a
  // quarter forward (bottom-right). The rounded corner shows the strip's colour; the three
  // others the tab's.
  struct TCas {
    TTabPosition Position;
    QSize Taille;     // of the tab's rectangle
    QPoint Arrondi;   // the rounded corner
  };
  const TCas cas[] = {
      {TTabPosition::tpTop, {60, 20}, {59, 0}},
      {TTabPosition::tpBottom, {60, 20}, {59, 0}},
      {TTabPosition::tpLeft, {20, 60}, {0, 0}},
      {TTabPosition::tpRight, {20, 60}, {19, 59}},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(NomPosition(c.Position));
    TKrbsSkinPageControl controle;
    controle.AjouterPage(QStringLiteral("Un"));
    controle.SetTabPosition(c.Position);
    QImage image(c.Taille, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    controle.DessinerOnglet(0, QRect(QPoint(0, 0), c.Taille), p, true, false);
    p.end();
    const int w = c.Taille.width() - 1, h = c.Taille.height() - 1;
    for (const QPoint& coin : {QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h)}) {
      SCOPED_TRACE(testing::Message() << coin.x() << "," << coin.y());
      EXPECT_EQ(PixelOnglet(image, coin.x(), coin.y()), coin == c.Arrondi ? Rgb(clBtnFace) : Rgb(0xD2BDB6));
    }
  }
}

TEST(KrbsSkinTabs, UneLegendeTropLongueFinitParDesPointsDeSuspension) {
  // A tab longer than the room (the strip, less the scroller when there is one) is cut at the
  // room, never under the scroller, and its caption ends in "…" within the tab's margins; a
  // click on it scrolls it whole into view when it can.
  const QString longue = QStringLiteral("Une légende bien trop longue pour tenir dans l'onglet");
  for (TTabPosition position : KPositions) {
    SCOPED_TRACE(NomPosition(position));
    TKrbsSkinPageControl seul;
    seul.resize(150, 150);
    seul.SetTabPosition(position);
    seul.AjouterPage(longue);
    seul.show();
    EXPECT_EQ(seul.Defileur(), nullptr);
    const QRect r = seul.RectangleOnglet(0);
    EXPECT_EQ(seul.OngletsVerticaux() ? r.height() : r.width(), 150);
    const QFont police = seul.font();
    const QString affichee = seul.CaptionAffichee(0, 150, police);
    EXPECT_TRUE(affichee.endsWith(u'…')) << affichee.toStdString();
    EXPECT_LE(QFontMetrics(police).horizontalAdvance(affichee), 150 - 20);
    EXPECT_EQ(seul.CaptionAffichee(0, 2000, police), longue);
  }
  // Beside the scroller: the third 100-long tab of a 290-wide strip straddles the scroller.
  TKrbsSkinPageControl controle;
  controle.SetTabWidth(100);
  controle.resize(290, 120);
  for (const char* nom : {"Un", "Deux", "Troisième page", "Quatre"}) controle.AjouterPage(QString::fromUtf8(nom));
  controle.show();
  ASSERT_NE(controle.Defileur(), nullptr);
  const QRect coupe = controle.RectangleOnglet(2);
  EXPECT_EQ(coupe, QRect(200, 0, 48, 20));
  const QString affichee = controle.CaptionAffichee(2, coupe.width(), controle.font());
  EXPECT_TRUE(affichee.endsWith(u'…')) << affichee.toStdString();
  EXPECT_LT(affichee.size(), 8);
  EnregistrerCapture(controle.grab().toImage(), QStringLiteral("PageControl_onglet_coupe"));
  QTest::mouseClick(&controle, Qt::LeftButton, {}, coupe.center());
  EXPECT_EQ(controle.ActivePageIndex(), 2);
  const QRect entier = controle.RectangleOnglet(2);
  EXPECT_EQ(entier.width(), 100) << "scrolled whole into view";
  EXPECT_LE(entier.right(), controle.Defileur()->x() - 1);
}

TEST(KrbsSkinTabs, MultiLignesRangeesSansDefileur) {
  // Five 80-long tabs in a 200-long strip: three rows of two, two, one; no scroller; the pages
  // lose the three rows; the row of the selected tab comes next to the pages.
  for (TTabPosition position : KPositions) {
    SCOPED_TRACE(NomPosition(position));
    TCinqOnglets f(200, 80);
    f.controle.resize(200, 200);
    f.controle.SetTabPosition(position);
    ASSERT_NE(f.controle.Defileur(), nullptr);
    f.controle.SetMultiLine(true);
    EXPECT_TRUE(f.controle.MultiLine());
    EXPECT_EQ(f.controle.Defileur(), nullptr);
    EXPECT_EQ(f.controle.NombreRangees(), 3);
    const QRect pages = f.controle.ZonePages();
    EXPECT_EQ(f.controle.OngletsVerticaux() ? pages.width() : pages.height(), 200 - 3 * 20);
    const QRect bande = f.controle.Bande();
    EXPECT_FALSE(bande.intersects(pages));
    std::vector<int> rangees;
    for (int i = 0; i < 5; ++i) {
      rangees.push_back(f.controle.RangeeOnglet(i));
      EXPECT_TRUE(bande.contains(f.controle.RectangleOnglet(i))) << i;
    }
    EXPECT_EQ(rangees, (std::vector<int>{0, 0, 1, 1, 2}));
    // Next to the pages: the row whose tabs touch the page area.
    const auto contreLesPages = [&](int AOnglet) {
      return f.controle.RectangleOnglet(AOnglet).adjusted(-1, -1, 1, 1).intersects(pages);
    };
    for (int choisi : {0, 3, 4}) {
      f.controle.SetActivePageIndex(choisi);
      for (int i = 0; i < 5; ++i)
        EXPECT_EQ(contreLesPages(i), rangees[static_cast<size_t>(i)] == rangees[static_cast<size_t>(choisi)])
            << "selected " << choisi << ", tab " << i;
    }
    // A click on a tab of a far row selects it and brings its row to the pages.
    f.controle.SetActivePageIndex(0);
    QTest::mouseClick(&f.controle, Qt::LeftButton, {}, f.controle.RectangleOnglet(4).center());
    EXPECT_EQ(f.controle.ActivePageIndex(), 4);
    EXPECT_TRUE(contreLesPages(4));
    f.controle.SetMultiLine(false);
    EXPECT_EQ(f.controle.NombreRangees(), 1);
    EXPECT_NE(f.controle.Defileur(), nullptr);
  }
}

TEST(KrbsSkinTabs, CapturesDesPositionsDansLesTroisJeux) {
  // Each position (and rows of tabs on top) with pictures, in the default skin recoloured to
  // each of the three schemes: the pages take the scheme's lightest colour, the selected tab
  // its dark one, the others its medium one.
  QImage rouge(12, 12, QImage::Format_ARGB32);
  rouge.fill(QColor(0xC0, 0x30, 0x30));
  TListeImages images;
  images.Ajouter(rouge);
  struct TDisposition {
    const char* Nom;
    TTabPosition Position;
    bool MultiLignes;
  };
  const TDisposition dispositions[] = {{"haut", TTabPosition::tpTop, false},
                                       {"bas", TTabPosition::tpBottom, false},
                                       {"gauche", TTabPosition::tpLeft, false},
                                       {"droite", TTabPosition::tpRight, false},
                                       {"rangees", TTabPosition::tpTop, true}};
  for (int numero : {KJeuCouleursNeutre, KJeuCouleursReference, KJeuCouleursViolette}) {
    TKrbsSkinData skin;
    GenererSkinDefaut(skin);
    skin.SetSkinJeuxCouleurs(JeuxCouleursReference());
    const TJeuxCouleurs& jeu = JeuCouleursIntegre(numero);
    skin.SetSkinJeuxCouleurs(jeu);
    for (const TDisposition& d : dispositions) {
      SCOPED_TRACE(testing::Message() << numero << " " << d.Nom);
      QWidget fenetre;
      fenetre.resize(340, 240);
      auto* controle = new TKrbsSkinPageControl(&fenetre);
      controle->setGeometry(10, 10, 320, 220);
      controle->SetTabPosition(d.Position);
      controle->SetMultiLine(d.MultiLignes);
      for (const char* nom : {"Connexion", "Sécurité", "Adresses", "Journal", "Paramètres"})
        controle->AjouterPage(QString::fromUtf8(nom));
      controle->SetImages(&images);
      controle->Page(0)->SetImageIndex(0);
      controle->SetKrSkinData(&skin);
      controle->SetActivePageIndex(d.MultiLignes ? 4 : 1);
      fenetre.show();
      const QImage image = controle->grab().toImage();
      EnregistrerCapture(image, QStringLiteral("PageControl_%1_%2").arg(QString::fromLatin1(d.Nom), jeu.Nom));
      const QRect choisi = controle->RectangleOnglet(controle->ActivePageIndex());
      const QRect autre = controle->RectangleOnglet(controle->ActivePageIndex() == 1 ? 2 : 3);
      ASSERT_FALSE(choisi.isEmpty());
      ASSERT_FALSE(autre.isEmpty());
      // Tab pixels near the start of the tab's length, away from the text and the rounded corner.
      const auto pres = [&](const QRect& r) {
        return controle->OngletsVerticaux() ? QPoint(r.center().x(), r.top() + 3) : QPoint(r.left() + 3, r.center().y());
      };
      EXPECT_EQ(PixelOnglet(image, pres(choisi).x(), pres(choisi).y()), Rgb(jeu.CouleurFoncee));
      EXPECT_EQ(PixelOnglet(image, pres(autre).x(), pres(autre).y()), Rgb(jeu.CouleurMoyen1));
      const QPoint page = controle->ZonePages().center();
      EXPECT_EQ(PixelOnglet(image, page.x(), page.y()), Rgb(jeu.CouleurLight));
    }
  }
}

TEST(KrbsSkinTabs, LeMemeSkinDonneDeNouveauEstReappliqueCommePourLesControlesDuPack) {
  // The page control is a control of the skin pack: its skin data is its own property, and
  // giving the same skin data again re-applies it (after a change of scheme, its colours follow).
  TKrbsSkinData skin;
  skin.SetSkinJeuxCouleurs(JeuxCouleursReference());
  TKrbsSkinPageControl controle;
  EXPECT_EQ(controle.ClassePack(), TControleSkinPack::TClassePack::PageControl);
  controle.SetKrSkinData(&skin);
  EXPECT_EQ(controle.SkinData(), &skin);
  EXPECT_EQ(controle.CouleurFond(), JeuxCouleursReference().CouleurLight);
  const TJeuxCouleurs& violette = JeuCouleursIntegre(KJeuCouleursViolette);
  skin.SetSkinJeuxCouleurs(violette);
  controle.SetKrSkinData(&skin);
  EXPECT_EQ(controle.CouleurFond(), violette.CouleurLight);
  EXPECT_EQ(controle.GetCouleurBordure().CouleurActive(), violette.CouleurFoncee);
}

TEST(KrbsSkinTabs, DefileurSansSkinDesOngletsDeCote) {
  // Beside tabs on a side, the plain scroller's halves are its top (back, pointing up) and
  // bottom (forward, pointing down): the arrow's tip is the half's pixel nearest the end it
  // points to.
  TCinqOnglets f(300, 80);
  f.controle.resize(300, 200);
  f.controle.SetTabPosition(TTabPosition::tpLeft);
  TKrDefileurOnglets* defileur = f.controle.Defileur();
  ASSERT_NE(defileur, nullptr);
  defileur->SetPosition(1);
  const QImage image = defileur->grab().toImage();
  EnregistrerCapture(f.controle.grab().toImage(), QStringLiteral("PageControl_gauche_defile_sans_skin"));
  const QRgb fleche = defileur->palette().color(QPalette::ButtonText).rgb() & 0xFFFFFFu;
  const auto lignes = [&](int ADe, int AA) {
    std::vector<int> ys;
    for (int y = ADe; y < AA; ++y)
      for (int x = 0; x < image.width(); ++x)
        if (PixelOnglet(image, x, y) == fleche) {
          ys.push_back(y);
          break;
        }
    return ys;
  };
  const int moitie = defileur->height() / 2;
  const std::vector<int> haut = lignes(0, moitie);
  const std::vector<int> bas = lignes(moitie, defileur->height());
  ASSERT_FALSE(haut.empty());
  ASSERT_FALSE(bas.empty());
  // The width of the arrow on its first and last rows: the tip is one or two pixels wide.
  const auto largeur = [&](int y) {
    int n = 0;
    for (int x = 0; x < image.width(); ++x) n += PixelOnglet(image, x, y) == fleche;
    return n;
  };
  EXPECT_LT(largeur(haut.front()), largeur(haut.back())) << "up: narrow at the top";
  EXPECT_GT(largeur(bas.front()), largeur(bas.back())) << "down: narrow at the bottom";
}
