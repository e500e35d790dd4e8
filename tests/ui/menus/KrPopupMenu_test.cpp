/*
 * Tests the popup menu, its skinned variant and the main menu, which lay out and draw their rows
 * through a shared style. Geometry is checked without showing anything: the menu is polished,
 * resized to its hint, then measured or grabbed into an image whose pixels are compared. Showing
 * is tested either with a stub that returns at once, or with a real popup that a queued call
 * inspects and closes from inside its event loop. The menu animation is a setting of the whole
 * application, so the tests that touch it restore it at the end.
 */
#include "ui/menus/KrPopupMenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <stdexcept>

#include "support/ui/Captures.h"
#include "ui/graphics/ListeImages.h"
#include "ui/graphics/UtilitairesCouleur.h"
#include "ui/menus/KrMainMenu.h"
#include "ui/menus/KrSkinMenu.h"
#include "ui/menus/MenuUtilitaires.h"
#include "ui/skin/Skinnable.h"

namespace {

// The empty handler matters: an action with nothing connected to triggered is taken for a title
// row, and would be measured and drawn as one.
QAction* AjouterItem(QMenu& AMenu, const QString& ATexte) {
  QAction* a = AMenu.addAction(ATexte);
  QObject::connect(a, &QAction::triggered, [] {});
  return a;
}

// A popup whose showing is replaced: it notes what it saw, and can fail.
template <class TMenu>
class TMenuSansAffichage : public TMenu {
 public:
  using TMenu::TMenu;
  bool Echouer = false;
  int Affichages = 0;
  // This flag and the next start at the opposite of what the tests expect, so a showing that did
  // not take place cannot pass for a good one.
  bool AnimationPendantAffichage = true;
  bool EnAffichagePendant = false;

 protected:
  // Stands in for the step that opens the window and waits; the rest of Popup, before and after
  // it, runs as usual.
  void ExecuterPopup(const QPoint&) override {
    ++Affichages;
    AnimationPendantAffichage = QApplication::isEffectEnabled(Qt::UI_AnimateMenu);
    // The base class depends on the template parameter, so the method is only found through
    // this->.
    EnAffichagePendant = this->EnAffichage();
    // Thrown last, so that the notes above are already taken when the showing fails.
    if (Echouer) throw std::runtime_error("échec");
  }
};

// Menu animation on for the test, back as it was afterwards.
class TAnimationActive {
 public:
  // The initialisers read both settings before the body changes them. UI_General is switched on
  // too, because Qt reports the menu effect as off while the general one is off.
  TAnimationActive()
      : FGeneral(QApplication::isEffectEnabled(Qt::UI_General)),
        FAvant(QApplication::isEffectEnabled(Qt::UI_AnimateMenu)) {
    QApplication::setEffectEnabled(Qt::UI_General, true);
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, true);
  }
  ~TAnimationActive() {
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, FAvant);
    QApplication::setEffectEnabled(Qt::UI_General, FGeneral);
  }

 private:
  bool FGeneral;
  bool FAvant;
};

// A skinned widget holding skin data.
class TControleSkinne : public QWidget, public TSkinnableDelegue {
 public:
  // QWidget is the first base, so it is already built when the delegate receives the pointer.
  TControleSkinne() : TSkinnableDelegue(this) {}
};

// The bounding box of the pixels that differ from the background in the rectangle.
QRect ZoneDessinee(const QImage& AImage, const QRect& ARect, QRgb AFond) {
  // Starts null: uniting it with a first pixel gives that pixel, and an image without any
  // difference leaves it empty, which the callers can test. The rectangle must lie within the
  // image, as pixel() needs valid coordinates.
  QRect zone;
  for (int y = ARect.top(); y <= ARect.bottom(); ++y)
    for (int x = ARect.left(); x <= ARect.right(); ++x)
      if (AImage.pixel(x, y) != AFond) zone |= QRect(x, y, 1, 1);
  return zone;
}

void Preparer(QMenu& AMenu) {
  // The style has to be in place before the size hint is asked for, or the rows would be measured
  // without it. The resize then gives the menu the size its rows are laid out in, with no window
  // shown.
  AMenu.ensurePolished();
  AMenu.resize(AMenu.sizeHint());
}

}  // namespace

TEST(KrPopupMenu, ValeursALaCreation) {
  TKrPopupMenu menu;
  EXPECT_TRUE(menu.OwnerDraw());
  EXPECT_EQ(menu.MenuItemHeight, 21);
  EXPECT_EQ(menu.SeparatorHeight, 21);
  EXPECT_EQ(menu.BarWidth, 20);
  EXPECT_EQ(menu.BarColor, clBtnFace);
  // Colours are held with red in the low byte: 0x008000 is green, 0xFF0000 blue and 0x0000FF red.
  EXPECT_EQ(menu.Color, 0x008000u);
  EXPECT_EQ(menu.SeparatorColor, 0xFF0000u);
  EXPECT_EQ(menu.SelectedBorderColor, 0xFF00FFu);
  EXPECT_EQ(menu.SelectedColor, 0x0000FFu);
  EXPECT_EQ(menu.SelectedFontColor, 0xFFFFFFu);
  EXPECT_TRUE(menu.FlatMenu);
  EXPECT_EQ(menu.RayonCourbure, 8);
  EXPECT_TRUE(menu.Degrade);
  EXPECT_TRUE(menu.UseSystemFont);
  EXPECT_EQ(menu.FontName, QStringLiteral("Arial"));
  EXPECT_EQ(menu.FontSize, 9);
  EXPECT_TRUE(menu.FontMenuTitre.bold());
  EXPECT_EQ(menu.FontMenuTitre.pointSize(), 8);
  EXPECT_FALSE(menu.PositionnementLikeBarMenu);
}

TEST(KrPopupMenu, HauteursDesItemsEtMargeDuBas) {
  TKrPopupMenu menu;
  // Hidden and placed first on purpose: the extra height must go to the first visible row, not to
  // the first action.
  QAction* cache = AjouterItem(menu, QStringLiteral("Caché"));
  cache->setVisible(false);
  QAction* premier = AjouterItem(menu, QStringLiteral("Ouvrir"));
  QAction* separateur = menu.addSeparator();
  QAction* dernier = AjouterItem(menu, QStringLiteral("Fermer"));
  QMenu* sousMenu = menu.AjouterSousMenu(QStringLiteral("Plus"));
  AjouterItem(*sousMenu, QStringLiteral("Un"));
  AjouterItem(*sousMenu, QStringLiteral("Deux"));
  Preparer(menu);
  // 21 for MenuItemHeight plus the 4 extra pixels makes 25.
  EXPECT_EQ(menu.actionGeometry(premier).height(), 25) << "le premier visible a 4 de plus";
  EXPECT_EQ(menu.actionGeometry(separateur).height(), 21);
  EXPECT_EQ(menu.actionGeometry(dernier).height(), 21);
  EXPECT_EQ(menu.actionGeometry(premier).top(), 0);
  const QRect plus = menu.actionGeometry(sousMenu->menuAction());
  // bottom() is the last pixel row inside the rectangle, hence the + 1 before the margin is added.
  // The sub-menu's row is the last one.
  EXPECT_EQ(menu.height(), plus.bottom() + 1 + TStyleMenu::KMargeBasPopup);
  // The width: caption + picture column + 20, the same for every row.
  EXPECT_GE(menu.actionGeometry(premier).width(),
            QFontMetrics(menu.PoliceItems()).horizontalAdvance(QStringLiteral("Ouvrir")) + menu.BarWidth + 20);

  // Sub-menus are measured with the same properties.
  Preparer(*sousMenu);
  // The same style object, not an equal one: a property changed on the popup therefore counts for
  // its sub-menus too.
  EXPECT_EQ(sousMenu->style(), menu.StyleMenu());
  EXPECT_EQ(sousMenu->actionGeometry(sousMenu->actions()[0]).height(), 25);
  EXPECT_EQ(sousMenu->actionGeometry(sousMenu->actions()[1]).height(), 21);
  // A plain QMenu added later gets the drawing too.
  auto* simple = new QMenu(QStringLiteral("Simple"), &menu);
  AjouterItem(*simple, QStringLiteral("A"));
  AjouterItem(*simple, QStringLiteral("B"));
  menu.addMenu(simple);
  Preparer(*simple);
  EXPECT_EQ(simple->style(), menu.StyleMenu());
  EXPECT_EQ(simple->actionGeometry(simple->actions()[0]).height(), 25);
  EXPECT_EQ(simple->actionGeometry(simple->actions()[1]).height(), 21);
}

TEST(KrPopupMenu, TitreInactifCentreEnGrasSansEperluette) {
  TKrPopupMenu menu;
  // No gradient, and the same white for the rows and the picture column, so that the only pixels
  // that differ from the background are those of the text.
  menu.Degrade = false;
  menu.Color = clWhite;
  menu.BarColor = clWhite;
  QAction* titre = menu.addAction(QStringLiteral("&Titre"));  // nothing connected: a title row
  titre->setEnabled(false);
  ASSERT_TRUE(TMenuUtilitaires::EstTitre(titre));
  Preparer(menu);
  // The fixed format makes the pixels opaque, as needed to compare them with qRgb values.
  const QImage image = menu.grab().toImage().convertToFormat(QImage::Format_RGB32);
  EnregistrerCapture(image, QStringLiteral("KrPopupMenu_titre"));
  const QRect item = menu.actionGeometry(titre);
  const QRect texte = ZoneDessinee(image, item, qRgb(255, 255, 255));
  ASSERT_FALSE(texte.isEmpty());
  // Centred in the item, in the bold title font, "&" left out (no mnemonic line either).
  const QRect attendu = QFontMetrics(menu.FontMenuTitre).boundingRect(QStringLiteral("Titre"));
  // Two pixels of tolerance, as the drawn glyph edges need not match the font metrics exactly.
  EXPECT_LE(std::abs(texte.width() - attendu.width()), 2) << texte.width() << " / " << attendu.width();
  QFont normale = menu.FontMenuTitre;
  normale.setBold(false);
  // Wider than the same text in the normal weight: this is what proves the bold.
  EXPECT_GT(texte.width(), QFontMetrics(normale).boundingRect(QStringLiteral("Titre")).width());
  const QPoint centreItem = item.adjusted(0, 4, 0, 0).center();  // the first row starts 4 lower
  EXPECT_LE(std::abs(texte.center().x() - centreItem.x()), 2);
  EXPECT_LE(std::abs(texte.center().y() - centreItem.y()), 3);
  EXPECT_LE(texte.height(), QFontMetrics(menu.FontMenuTitre).height());
  // Drawn grey, as every disabled row.
  bool gris = false;
  // One pixel of the full grey is enough, since smoothed edges mix the text colour with the
  // background.
  for (int y = texte.top(); y <= texte.bottom(); ++y)
    for (int x = texte.left(); x <= texte.right(); ++x)
      if (image.pixel(x, y) == qRgb(0x80, 0x80, 0x80)) gris = true;
  EXPECT_TRUE(gris);
}

TEST(KrPopupMenu, PopupCoupeLAnimationEtLaRetablitMemeEnCasDErreur) {
  const TAnimationActive animation;
  TMenuSansAffichage<TKrPopupMenu> menu;
  AjouterItem(menu, QStringLiteral("Ouvrir"));
  QStringList evenements;
  menu.OnInitBeforePopup = [&](TKrPopupMenu* m) {
    EXPECT_EQ(m, &menu);
    evenements << QStringLiteral("init");
  };
  menu.OnPopupClosed = [&](TKrPopupMenu*) {
    // The closing event comes once the menu has left its showing state, so a handler already sees
    // EnAffichage false.
    evenements << QStringLiteral("fermé");
    EXPECT_FALSE(menu.EnAffichage());
  };
  // The stub returns at once, so both events have been noted when Popup comes back.
  menu.Popup(10, 10);
  EXPECT_EQ(evenements, (QStringList{QStringLiteral("init"), QStringLiteral("fermé")}));
  EXPECT_FALSE(menu.AnimationPendantAffichage);
  EXPECT_TRUE(menu.EnAffichagePendant);
  EXPECT_TRUE(QApplication::isEffectEnabled(Qt::UI_AnimateMenu));

  menu.Echouer = true;
  evenements.clear();
  // The exception must reach the caller, yet the closing event and the restored animation are
  // still expected: both have to happen on the failure path too.
  EXPECT_THROW(menu.Popup(10, 10), std::runtime_error);
  EXPECT_EQ(evenements, (QStringList{QStringLiteral("init"), QStringLiteral("fermé")}));
  EXPECT_TRUE(QApplication::isEffectEnabled(Qt::UI_AnimateMenu)) << "rétablie malgré l'erreur";

  // Animation off before: left off.
  QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
  menu.Echouer = false;
  menu.Popup(10, 10);
  // The earlier state is put back, not simply "on": an application that runs without animation
  // must stay so.
  EXPECT_FALSE(QApplication::isEffectEnabled(Qt::UI_AnimateMenu));
}

TEST(KrPopupMenu, FenetreArrondieAvantDeSAfficher) {
  const TAnimationActive animation;
  TKrPopupMenu menu;
  AjouterItem(menu, QStringLiteral("Ouvrir"));
  AjouterItem(menu, QStringLiteral("Fermer"));
  // Initial values contrary to those expected, so that the checks fail if the queued call did not
  // run.
  bool visible = false, animationPendant = true;
  QRegion masque;
  QSize taille;
  // Popup does not return until the menu closes. The call is queued beforehand, runs inside the
  // popup's event loop while the window is visible, and ends that loop with close(); without it
  // the test would wait forever.
  QMetaObject::invokeMethod(
      &menu,
      [&] {
        visible = menu.isVisible();
        animationPendant = QApplication::isEffectEnabled(Qt::UI_AnimateMenu);
        masque = menu.mask();
        taille = menu.size();
        menu.close();
      },
      Qt::QueuedConnection);
  menu.Popup(100, 100);
  EXPECT_TRUE(visible);
  EXPECT_FALSE(animationPendant);
  EXPECT_TRUE(QApplication::isEffectEnabled(Qt::UI_AnimateMenu));
  ASSERT_FALSE(taille.isEmpty());
  // The 8 is the default RayonCourbure, and the region is recomputed from the size the window had
  // while shown. The top left corner stays square, the three others are cut.
  EXPECT_EQ(masque, TMenuUtilitaires::RegionMenuArrondie(taille, 8));
  EXPECT_TRUE(masque.contains(QPoint(0, 0))) << "coin haut gauche carré";
  EXPECT_FALSE(masque.contains(QPoint(taille.width() - 1, 0)));
  EXPECT_FALSE(masque.contains(QPoint(0, taille.height() - 1)));
  EXPECT_FALSE(masque.contains(QPoint(taille.width() - 1, taille.height() - 1)));
  EXPECT_TRUE(masque.contains(QPoint(taille.width() / 2, taille.height() / 2)));
}

TEST(MenuUtilitaires, RegionArrondieEtDernierVisible) {
  const QRegion r = TMenuUtilitaires::RegionMenuArrondie(QSize(40, 30), 8);
  EXPECT_TRUE(r.contains(QPoint(0, 0)));
  EXPECT_TRUE(r.contains(QPoint(7, 7)));
  EXPECT_FALSE(r.contains(QPoint(39, 0)));
  // Halfway down the right edge the full width is kept: only the corners are cut.
  EXPECT_TRUE(r.contains(QPoint(39, 15)));
  EXPECT_TRUE(r.contains(QPoint(20, 29)));
  EXPECT_EQ(TMenuUtilitaires::RegionMenuArrondie(QSize(40, 30), 0), QRegion(0, 0, 40, 30));

  QMenu menu;
  // An empty menu gives 0, the same answer as a menu whose first item is the last visible one, so
  // the result alone does not prove that an item exists.
  EXPECT_EQ(TMenuUtilitaires::DernierItemVisible(&menu), 0);
  QAction* a = AjouterItem(menu, QStringLiteral("A"));
  QAction* b = AjouterItem(menu, QStringLiteral("B"));
  QAction* c = AjouterItem(menu, QStringLiteral("C"));
  c->setVisible(false);
  EXPECT_TRUE(TMenuUtilitaires::IsLastMenuVisible(b, &menu));
  EXPECT_FALSE(TMenuUtilitaires::IsLastMenuVisible(a, &menu));
  // A hidden item is not the last visible one even though it is last in the list; B takes that
  // place, at index 1.
  EXPECT_FALSE(TMenuUtilitaires::IsLastMenuVisible(c, &menu)) << "caché";
  EXPECT_EQ(TMenuUtilitaires::DernierItemVisible(&menu), 1);
  a->setVisible(false);
  EXPECT_EQ(TMenuUtilitaires::PremierItemVisible(&menu), 1);
  EXPECT_FALSE(TMenuUtilitaires::EstTitre(a));
  // A lone dash as caption makes a separator, just as addSeparator does.
  EXPECT_TRUE(TMenuUtilitaires::EstSeparateur(menu.addAction(QStringLiteral("-"))));
  // An action without a handler is a title only if it is neither a separator nor the entry of a
  // sub-menu, which have nothing connected either.
  EXPECT_FALSE(TMenuUtilitaires::EstTitre(menu.addSeparator()));
  EXPECT_FALSE(TMenuUtilitaires::EstTitre(menu.addMenu(QStringLiteral("Sous"))->menuAction()));
  EXPECT_TRUE(TMenuUtilitaires::EstTitre(menu.addAction(QStringLiteral("Titre"))));
}

TEST(MenuUtilitaires, LigneDeSeparationALaMiHauteur) {
  QImage image(60, 21, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The inner block ends the painter before the image is read and filled again.
    QPainter p(&image);
    TMenuUtilitaires::Menu_DrawLineItem(p, image.rect(), 0x0000FF, 20, true);
  }
  // Height 21 puts the line on row 10. With the column at the left it runs from 20 + 4 = 24 to 59
  // - 2 = 57; the second case is its mirror image, from 59 - 57 = 2 to 59 - 24 = 35.
  EXPECT_EQ(ZoneDessinee(image, image.rect(), qRgb(255, 255, 255)), QRect(QPoint(24, 10), QPoint(57, 10)));
  image.fill(Qt::white);
  {
    QPainter p(&image);
    TMenuUtilitaires::Menu_DrawLineItem(p, image.rect(), 0x0000FF, 20, false);
  }
  EXPECT_EQ(ZoneDessinee(image, image.rect(), qRgb(255, 255, 255)), QRect(QPoint(2, 10), QPoint(35, 10)));
  EXPECT_EQ(TMenuUtilitaires::ImageCoche(true).size(), QSize(13, 13));
}

TEST(KrSkinPopupMenu, CouleursDuDegradeSelonLeJeu) {
  struct Cas {
    int Jeu;
    TColor Debut, Fin;
  };
  for (const Cas& c : {Cas{KJeuCouleursViolette, 0xFFEFF9, 0xE59FCA}, Cas{KJeuCouleursNeutre, 0xF2F2F2, 0xB2B2B3}}) {
    // Both are output parameters, set to 0 first so that a value left unwritten shows up.
    TColor debut = 0, fin = 0;
    TKrSkinPopupMenu::CouleursDegrade(JeuCouleursIntegre(c.Jeu), debut, fin);
    EXPECT_EQ(debut, c.Debut) << c.Jeu;
    EXPECT_EQ(fin, c.Fin) << c.Jeu;
  }
}

TEST(KrSkinPopupMenu, PrendLesCouleursDuControleSkinne) {
  TKrbsSkinData skin;
  skin.SetSkinJeuxCouleurs(JeuCouleursIntegre(KJeuCouleursViolette));
  TControleSkinne controle;
  controle.SetKrSkinData(&skin);
  const TJeuxCouleurs& violette = JeuCouleursIntegre(KJeuCouleursViolette);

  TMenuSansAffichage<TKrSkinPopupMenu> menu;
  menu.PopupComponent = &controle;
  // The colours are fetched during Popup, before the showing step, so the stub is enough to check
  // them without a window.
  menu.Popup(0, 0);
  EXPECT_EQ(menu.Affichages, 1);
  EXPECT_EQ(menu.Color, 0xFFEFF9u);
  EXPECT_EQ(menu.EndGradientColor, 0xE59FCAu);
  EXPECT_EQ(menu.BarColor, 0xFFEFF9u);
  // The skin also narrows the picture column, from the 20 set at creation to 10.
  EXPECT_EQ(menu.BarWidth, 10);
  EXPECT_EQ(menu.SelectedColor, violette.CouleurFoncee);
  EXPECT_EQ(menu.SelectedBorderColor, violette.CouleurMoyen1);
  EXPECT_EQ(menu.SeparatorColor, violette.CouleurFoncee);

  TMenuSansAffichage<TKrSkinPopupMenu> plat(&controle);  // the parent serves when no component is named
  // Without a gradient the background is CouleurMoyen1 rather than the gradient's starting colour.
  plat.Degrade = false;
  plat.Popup(0, 0);
  EXPECT_EQ(plat.Color, violette.CouleurMoyen1);
  EXPECT_EQ(plat.BarColor, violette.CouleurMoyen1);

  // A control without skin data: the creation colours stay.
  QWidget sansSkin;
  TMenuSansAffichage<TKrSkinPopupMenu> inchange;
  inchange.PopupComponent = &sansSkin;
  inchange.Popup(0, 0);
  EXPECT_EQ(inchange.Affichages, 1);
  EXPECT_EQ(inchange.Color, 0x008000u);
  // Still the creation value: with no skin found, neither the gradient nor the column width is
  // touched.
  EXPECT_EQ(inchange.EndGradientColor, 0u);
  EXPECT_EQ(inchange.BarWidth, 20);
  EXPECT_EQ(inchange.SelectedColor, 0x0000FFu);
}

TEST(KrSkinPopupMenu, MontreParQMenuPopupPrendAussiLesCouleurs) {
  // A skinned list's context menu is shown by QMenu::popup, not by Popup.
  TKrbsSkinData skin;
  skin.SetSkinJeuxCouleurs(JeuCouleursIntegre(KJeuCouleursViolette));
  TControleSkinne controle;
  controle.SetKrSkinData(&skin);
  TKrSkinPopupMenu menu(&controle);
  menu.addAction(QStringLiteral("Déconnecter l'utilisateur"));
  // Unlike Popup, QMenu::popup returns at once, so the menu is checked while visible and closed by
  // hand at the end. With no PopupComponent named, the colours come from the parent.
  menu.popup(QPoint(0, 0));
  EXPECT_TRUE(menu.isVisible());
  EXPECT_EQ(menu.Color, 0xFFEFF9u);
  EXPECT_EQ(menu.EndGradientColor, 0xE59FCAu);
  EXPECT_EQ(menu.SelectedColor, JeuCouleursIntegre(KJeuCouleursViolette).CouleurFoncee);
  menu.close();
}

TEST(KrSkinPopupMenu, CapturesDansLesDeuxJeux) {
  for (const int jeu : {KJeuCouleursNeutre, KJeuCouleursViolette}) {
    TKrbsSkinData skin;
    skin.SetSkinJeuxCouleurs(JeuCouleursIntegre(jeu));
    TControleSkinne controle;
    controle.SetKrSkinData(&skin);
    TMenuSansAffichage<TKrSkinPopupMenu> menu;
    menu.PopupComponent = &controle;
    // Disabled and without a handler: a title row. The disabled "Fermer" further down has one, so
    // it shows an ordinary greyed item.
    menu.addAction(QStringLiteral("Élève"))->setEnabled(false);
    AjouterItem(menu, QStringLiteral("&Ouvrir\tCtrl+O"));
    QAction* coche = AjouterItem(menu, QStringLiteral("Afficher les absences"));
    coche->setCheckable(true);
    coche->setChecked(true);
    menu.addSeparator();
    AjouterItem(menu, QStringLiteral("Fermer"))->setEnabled(false);
    menu.AjouterSousMenu(QStringLiteral("Exporter"));
    // Called for the colours only, as the stub shows nothing; the menu is sized and grabbed
    // afterwards, or the capture would show the creation colours.
    menu.Popup(0, 0);
    Preparer(menu);
    QImage image = menu.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // What the window shape leaves out is transparent in the capture.
    const QRegion forme = TMenuUtilitaires::RegionMenuArrondie(image.size(), menu.RayonCourbure);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (!forme.contains(QPoint(x, y))) image.setPixel(x, y, qRgba(0, 0, 0, 0));
    EnregistrerCapture(image, QStringLiteral("KrSkinPopupMenu_") + JeuCouleursIntegre(jeu).Nom);
    // The bottom margin continues the last row's gradient, and the gradient starts at Color.
    EXPECT_EQ(DepuisQColor(image.pixel(0, image.height() - TStyleMenu::KMargeBasPopup)), menu.Color);
  }
}

TEST(KrMainMenu, ValeursEtHauteursDesItems) {
  QWidget fenetre;
  // Owned by its parent window, which deletes it at the end of the test.
  auto* barre = new TKrMainMenu(&fenetre);
  EXPECT_EQ(barre->SeparatorHeight, 10);
  EXPECT_EQ(barre->BarWidth, 26);
  EXPECT_EQ(barre->Color, clWhite);
  EXPECT_EQ(barre->SeparatorColor, 0x808080u);
  EXPECT_EQ(barre->SelectedColor, clHighlight);
  EXPECT_FALSE(barre->FlatMenu);
  QMenu* fichier = barre->AjouterMenu(QStringLiteral("&Fichier"));
  QAction* ouvrir = AjouterItem(*fichier, QStringLiteral("Ouvrir"));
  QAction* separateur = fichier->addSeparator();
  QAction* quitter = AjouterItem(*fichier, QStringLiteral("Quitter"));
  Preparer(*fichier);
  EXPECT_EQ(fichier->actionGeometry(ouvrir).height(), 25);
  EXPECT_EQ(fichier->actionGeometry(separateur).height(), 10);
  EXPECT_EQ(fichier->actionGeometry(quitter).height(), 21);
  // Caption, then the 26 of BarWidth, then 40: twice the extra width checked for the popup menu.
  EXPECT_GE(fichier->actionGeometry(quitter).width(),
            QFontMetrics(barre->PoliceItems()).horizontalAdvance(QStringLiteral("Quitter")) + 26 + 40);
  // A drop-down added as a plain QMenu is drawn by the menu too.
  QMenu* aide = barre->addMenu(QStringLiteral("Aide"));
  EXPECT_EQ(aide->style(), barre->StyleMenu());
}

TEST(KrMainMenu, NotifyEnterLoopAutourDesMenusDeroulants) {
  const TAnimationActive animation;
  TKrMainMenu barre;
  QMenu* fichier = barre.AjouterMenu(QStringLiteral("Fichier"));
  AjouterItem(*fichier, QStringLiteral("Ouvrir"));
  // The signals are sent by hand, which plays the opening and closing of the drop-down without any
  // window.
  emit fichier->aboutToShow();
  EXPECT_FALSE(QApplication::isEffectEnabled(Qt::UI_AnimateMenu));
  emit fichier->aboutToHide();
  EXPECT_TRUE(QApplication::isEffectEnabled(Qt::UI_AnimateMenu));

  QList<bool> notes;
  // The handler is told true on entering and false on leaving, in that order.
  barre.NotifyEnterLoop = [&](bool e) { notes << e; };
  emit fichier->aboutToShow();
  emit fichier->aboutToHide();
  EXPECT_EQ(notes, (QList<bool>{true, false}));

  // Off before entering: left off on leaving.
  barre.NotifyEnterLoop = [&](bool e) { barre.BasculerAnimationMenu(e); };
  QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
  emit fichier->aboutToShow();
  emit fichier->aboutToHide();
  EXPECT_FALSE(QApplication::isEffectEnabled(Qt::UI_AnimateMenu));
}

TEST(KrMainMenu, CapturesDansLesDeuxJeux) {
  for (const int jeu : {KJeuCouleursNeutre, KJeuCouleursViolette}) {
    const TJeuxCouleurs& j = JeuCouleursIntegre(jeu);
    QWidget fenetre;
    auto* barre = new TKrMainMenu(&fenetre);
    barre->Color = j.CouleurLight;
    barre->EndGradientColor = j.CouleurMoyen1;
    barre->BarColor = j.CouleurMoyen1;
    barre->SelectedColor = j.CouleurFoncee;
    barre->SelectedBorderColor = j.CouleurSombre;
    barre->FontColor = clBlack;
    QMenu* fichier = barre->AjouterMenu(QStringLiteral("&Fichier"));
    barre->AjouterMenu(QStringLiteral("&Affichage"));
    barre->AjouterMenu(QStringLiteral("&Aide"));
    // Added without a handler, so it is drawn as a title row, unlike the items below.
    fichier->addAction(QStringLiteral("Connexions"));
    AjouterItem(*fichier, QStringLiteral("&Publier\tCtrl+P"));
    QAction* coche = AjouterItem(*fichier, QStringLiteral("Journal détaillé"));
    coche->setCheckable(true);
    coche->setChecked(true);
    fichier->addSeparator();
    AjouterItem(*fichier, QStringLiteral("Quitter"));
    // Takes the bar's own size hint but at least 300 pixels of width; the height of 0 sets no
    // minimum.
    barre->resize(barre->sizeHint().expandedTo(QSize(300, 0)));
    EnregistrerCapture(*barre, QStringLiteral("KrMainMenu_barre_") + j.Nom);
    Preparer(*fichier);
    const QImage image = fichier->grab().toImage();
    EnregistrerCapture(image, QStringLiteral("KrMainMenu_deroulant_") + j.Nom);
    // A horizontal gradient from Color to EndGradientColor behind the rows.
    const QRect derniere = fichier->actionGeometry(fichier->actions().last());
    const int y = derniere.bottom() - 1;
    EXPECT_EQ(DepuisQColor(image.pixel(derniere.left(), y)), j.CouleurLight);
    // Only a difference is required here, as the last pixel of the row need not hold the exact end
    // colour.
    EXPECT_NE(DepuisQColor(image.pixel(derniere.right(), y)), j.CouleurLight);
  }
}

TEST(KrMainMenu, ImagesNulRameneLaListePropre) {
  TKrMainMenu barre;
  EXPECT_EQ(barre.Images(), nullptr);
  ASSERT_NE(barre.ListeImagesEnUsage(), nullptr);
  // Without a list of its own to show, Images() is null while the list in use is the internal one,
  // which holds a single picture.
  EXPECT_EQ(barre.ListeImagesEnUsage()->Count(), 1) << "la coche";
  EXPECT_EQ(barre.ListeImagesEnUsage()->Width(), 16);
  TListeImages autres;
  QImage rouge(16, 16, QImage::Format_ARGB32);
  rouge.fill(Qt::red);
  autres.Ajouter(rouge);
  barre.SetImages(&autres);
  EXPECT_EQ(barre.Images(), &autres);
  EXPECT_EQ(barre.ListeImagesEnUsage(), &autres);
  barre.SetImages(nullptr);
  // Null is a valid value: it goes back to the internal list, whose count of 1 is checked again.
  EXPECT_EQ(barre.Images(), nullptr);
  EXPECT_EQ(barre.ListeImagesEnUsage()->Count(), 1);

  // An item shows its list picture, vertically centred, 4 pixels after the leading edge.
  barre.SetImages(&autres);
  barre.Degrade = false;
  QMenu* fichier = barre.AjouterMenu(QStringLiteral("Fichier"));
  auto* item = new TKrMenuItem(QStringLiteral("Imprimer"), fichier);
  // Connected by hand because the item is not made by AjouterItem; otherwise it would be a title
  // row.
  QObject::connect(item, &QAction::triggered, [] {});
  item->ImageIndex = 0;
  fichier->addAction(item);
  AjouterItem(*fichier, QStringLiteral("Quitter"));
  Preparer(*fichier);
  const QImage image = fichier->grab().toImage();
  const QRect g = fichier->actionGeometry(item);
  const QRect contenu = g.adjusted(0, 4, 0, 0);
  // The first row is 25 high, with its 4 extra pixels at the top. That leaves 21 for a picture of
  // 16, and (21 - 16) / 2 = 2, so the picture starts 6 pixels below the top of the row.
  const int y = contenu.top() + (contenu.height() - 16) / 2;
  EXPECT_EQ(image.pixel(g.left() + 4, y), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(g.left() + 4 + 15, y + 15), qRgb(255, 0, 0));
  // One pixel past the picture's right edge: it is neither stretched nor repeated.
  EXPECT_NE(image.pixel(g.left() + 4 + 16, y + 8), qRgb(255, 0, 0));
}

TEST(KrPopupMenu, ResteDansSonEcranCommeUnMenuDeBarre) {
  TKrPopupMenu menu;
  menu.PositionnementLikeBarMenu = true;
  // A caption much longer than the 5 pixels left at the requested place, so the menu has to be
  // moved to fit.
  AjouterItem(menu, QStringLiteral("Un item assez long pour la largeur"));
  const QScreen* ecran = QGuiApplication::primaryScreen();
  ASSERT_NE(ecran, nullptr);
  const QRect moniteur = ecran->geometry();
  QRect geometrie;
  // Popup blocks until the menu closes: this queued call reads the final position from inside its
  // event loop, then closes it.
  QMetaObject::invokeMethod(
      &menu,
      [&] {
        geometrie = menu.geometry();
        menu.close();
      },
      Qt::QueuedConnection);
  // Asked for 5 pixels from the right edge of the screen; both sides are checked, since shifting
  // it left must not push it out on that side.
  menu.Popup(moniteur.right() - 5, moniteur.top() + 10);
  ASSERT_FALSE(geometrie.isEmpty());
  EXPECT_LE(geometrie.right(), moniteur.right());
  EXPECT_GE(geometrie.left(), moniteur.left());
}

TEST(MenuUtilitaires, BordureDeFenetreDessineeSurLaFenetre) {
  QImage image(10, 10, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    // 0x0000FF is red and serves for the border, 0x00FF00 is green and serves for the outer shape.
    TMenuUtilitaires::Menu_DrawWindowBorder(p, image.rect(), 0x0000FF, 0x00FF00);
  }
  const QRgb bord = qRgb(255, 0, 0), forme = qRgb(0, 255, 0);
  EXPECT_EQ(image.pixel(0, 0), forme) << "rangée du haut";
  // In this 10 by 10 image the border runs down columns 0 and 8, from row 1 to row 8. Row 0, row 9
  // and column 9 take the shape colour, as does the pixel just inside the left border, and the
  // middle stays untouched.
  EXPECT_EQ(image.pixel(0, 1), bord);
  EXPECT_EQ(image.pixel(0, 8), bord);
  EXPECT_EQ(image.pixel(8, 5), bord);
  EXPECT_EQ(image.pixel(1, 2), forme);
  EXPECT_EQ(image.pixel(9, 5), forme) << "colonne de droite";
  EXPECT_EQ(image.pixel(5, 9), forme) << "rangée du bas";
  EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
}

TEST(KrMainMenu, MenuPlatSansRayonGardeSonRectangle) {
  TKrMainMenu barre;
  QMenu* fichier = barre.AjouterMenu(QStringLiteral("Fichier"));
  QAction* separateur = fichier->addSeparator();  // a leading separator is a row as any other
  AjouterItem(*fichier, QStringLiteral("Ouvrir"));
  Preparer(*fichier);
  // 10 for the separator height plus the 4 extra pixels of the first visible row.
  EXPECT_EQ(fichier->actionGeometry(separateur).height(), 14);
  EXPECT_EQ(barre.StyleMenu()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, fichier),
            barre.StyleMenu()->baseStyle()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, fichier))
      << "pas plat : la bordure du style";

  barre.FlatMenu = true;
  barre.RayonCourbure = 0;
  // The style reads the menu's properties when asked, so the change counts at once, without
  // rebuilding the drop-down.
  EXPECT_EQ(barre.StyleMenu()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, fichier), 0);
  barre.StyleMenu()->FormerFenetre(fichier);
  // An empty mask means that no shape is applied: the window stays a full rectangle.
  EXPECT_TRUE(fichier->mask().isEmpty()) << "rectangulaire";
  barre.RayonCourbure = 8;
  barre.StyleMenu()->FormerFenetre(fichier);
  EXPECT_FALSE(fichier->mask().contains(QPoint(fichier->width() - 1, fichier->height() - 1)));
  EXPECT_TRUE(fichier->mask().contains(QPoint(0, 0))) << "le coin sous la barre reste carré";
}
