/*
 * Checks how state travels through skinned containers: enabling goes from a panel to the widgets
 * inside it once GestionActivation is on, and skin data set on a window reaches its children,
 * which take their colours and fonts from it. Callbacks record what fired and in what order, and
 * colours are read from grabbed images with the alpha byte masked off. Skin data is passed by
 * pointer, so each test declares it before the widgets that use it. Two placement helpers are
 * checked on plain coordinates.
 */
#include "ui/controls/KrSkinPanel.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include "support/ui/Captures.h"
#include "ui/controls/KrCheckBox.h"
#include "ui/controls/KrPuceTitre.h"
#include "ui/controls/KrbsSkinButton.h"
#include "ui/skin/SkinDefaut.h"
#include "support/ui/Couleurs.h"

namespace {

// A font whose line is that many pixels high (an invalid font when none is found).
QFont PoliceDeHauteurPanel(int AHauteur) {
  for (const char* famille : {"Liberation Sans", "Liberation Serif", "Liberation Mono", "DejaVu Sans", "Arial"})
    for (int taille = 6; taille < 40; ++taille) {
      // The line height for a given pixel size depends on the fonts installed, so sizes 6 to 39 of
      // each family are tried until one measures exactly AHauteur.
      QFont f(QString::fromLatin1(famille));
      f.setPixelSize(taille);
      if (QFontMetrics(f).height() == AHauteur) return f;
    }
  return {};
}

}  // namespace

TEST(KrSkinPanel, GestionActivation) {
  QWidget fenetre;
  auto* panneau = new TKrSkinPanel(&fenetre);
  auto* edit = new QLineEdit(panneau);
  auto* interieur = new TKrSkinPanel(panneau);
  auto* editInterieur = new QLineEdit(interieur);
  EXPECT_FALSE(panneau->GestionActivation());

  // Without GestionActivation only the panel's own state changes. This cannot amount to
  // QWidget::setEnabled on the panel, which would disable both edits along with their parent.
  panneau->SetEnabled(false);
  EXPECT_FALSE(panneau->Enabled());
  EXPECT_TRUE(edit->isEnabled());
  EXPECT_TRUE(editInterieur->isEnabled());

  int activations = 0;
  panneau->SetSurActivation([&](QObject*) { ++activations; });
  panneau->SetGestionActivation(true);
  panneau->SetEnabled(false);
  EXPECT_FALSE(edit->isEnabled());
  EXPECT_FALSE(interieur->Enabled());  // set through its own setter
  EXPECT_FALSE(editInterieur->isEnabled());  // inside a disabled widget
  panneau->SetEnabled(true);
  EXPECT_TRUE(edit->isEnabled());
  EXPECT_TRUE(interieur->Enabled());
  // Disabling does not call it; only the switch back to enabled did.
  EXPECT_EQ(activations, 1);
}

TEST(KrSkinPanel, EvenementsEtCouleur) {
  TKrbsSkinData skin;
  skin.SetSkinJeuxCouleurs(JeuCouleursIntegre(KJeuCouleursViolette));
  TKrSkinPanel panneau;
  std::vector<std::string> ordre;
  panneau.OnPreResize = [&](TKrCustomSkinPanel*) { ordre.push_back("avant"); };
  panneau.OnPostResize = [&](TKrCustomSkinPanel*) { ordre.push_back("apres"); };
  panneau.OnPaint = [&](TKrCustomSkinPanel*, QPainter&) { ordre.push_back("peint"); };
  TKrbsSkinData* recue = nullptr;
  panneau.OnPostInitSkinData = [&](TKrbsSkinData* s) { recue = s; };
  panneau.resize(50, 30);
  panneau.SetKrSkinData(&skin);
  EXPECT_EQ(recue, &skin);
  EXPECT_EQ(panneau.Color(), JeuCouleursIntegre(KJeuCouleursViolette).CouleurLight);
  const QImage image = panneau.grab().toImage();
  EXPECT_EQ(image.pixel(10, 10) & 0xFFFFFFu, Rgb(JeuCouleursIntegre(KJeuCouleursViolette).CouleurLight));
  // Only the first two entries and the last are pinned, so further resizes or paints in between do
  // not matter. The size is asserted first because the list is indexed next.
  ASSERT_GE(ordre.size(), 3u);
  EXPECT_EQ(ordre[0], "avant");
  EXPECT_EQ(ordre[1], "apres");
  EXPECT_EQ(ordre.back(), "peint");
  ITransmetteurActivable* activable = nullptr;
  EXPECT_EQ(panneau.QueryInterface(ITransmetteurActivable::IID, reinterpret_cast<void**>(&activable)), S_OK_);
  EXPECT_NE(activable, nullptr);
}

TEST(KrSkinFrame, NomsEffacesEtSkin) {
  class TPage : public TKrSkinFrame {
   public:
    explicit TPage(QWidget* AOwner, TKrbsSkinData* ASkin = nullptr) : TKrSkinFrame(AOwner, ASkin) {
      setObjectName(QString());
    }
  };
  TKrbsSkinData skin;
  skin.SetSkinJeuxCouleurs(JeuCouleursIntegre(KJeuCouleursViolette));
  TKrSkinPanel fenetre;
  fenetre.SetKrSkinData(&skin);
  auto* a = new TPage(&fenetre);
  auto* b = new TPage(&fenetre, &skin);
  EXPECT_TRUE(a->objectName().isEmpty());
  EXPECT_EQ(b->Color(), JeuCouleursIntegre(KJeuCouleursViolette).CouleurLight);
  EXPECT_EQ(a->size(), QSize(320, 240));
  // A frame put in a skinned parent finds its skin data at once.
  TPage libre(nullptr);
  // libre was built without parent or skin, so what arrives here can only come from setParent.
  TKrbsSkinData* recue = nullptr;
  libre.OnPostInitSkinData = [&](TKrbsSkinData* s) { recue = s; };
  libre.setParent(&fenetre);
  EXPECT_EQ(recue, &skin);
  libre.setParent(nullptr);
  bool detruit = false;
  auto* c = new TPage(nullptr);
  c->OnDestroy = [&] { detruit = true; };
  delete c;
  EXPECT_TRUE(detruit);
}

TEST(KrSkinPanelArrondi, CouleursDuSkin) {
  TKrbsSkinData skin;
  skin.SetSkinJeuxCouleurs(JeuCouleursIntegre(KJeuCouleursViolette));
  TKrSkinPanelArrondi panneau;
  panneau.resize(80, 40);
  panneau.SetKrSkinData(&skin);
  const TJeuxCouleurs& jeu = JeuCouleursIntegre(KJeuCouleursViolette);
  EXPECT_EQ(panneau.Color(), jeu.CouleurLight);
  EXPECT_EQ(panneau.GetCouleurBordure().CouleurActive(), jeu.CouleurFoncee);
  EXPECT_EQ(panneau.GetCouleurBordure().CouleurInactive(), jeu.CouleurFoncee);
  EXPECT_NE(TOutilSkinnable::Skinnable(&panneau), nullptr);
  EXPECT_NE(Arrondissable(&panneau), nullptr);
}

TEST(Placement, PlacerAGaucheDeEtApresLibelle) {
  QWidget parent;
  parent.resize(400, 100);
  auto* b = new TKrbsSkinButton(&parent);
  auto* autre = new TKrbsSkinButton(&parent);
  autre->move(300, 0);
  // No neighbour means the parent's right edge: 400 - 75 - 8 = 317. With one, its left edge
  // counts: 300 - 75 - 4 = 221.
  PlacerAGaucheDe(b, nullptr, 8);
  EXPECT_EQ(b->x(), 400 - 75 - 8);
  PlacerAGaucheDe(b, autre, 4);
  EXPECT_EQ(b->x(), 300 - 75 - 4);
  auto* libelle = new QWidget(&parent);
  libelle->setGeometry(10, 0, 60, 20);
  auto* champ = new QWidget(&parent);
  // The label ends at 10 + 60 = 70 and the gap of 5 gives 75; without a label the gap is counted
  // from the parent's left.
  PlacerApresLibelle(champ, libelle, 5);
  EXPECT_EQ(champ->x(), 75);
  PlacerApresLibelle(champ, nullptr, 5);
  EXPECT_EQ(champ->x(), 5);
}

TEST(KrPuceTitre, PuceParDefautEtHauteur) {
  QWidget parent;
  auto* puce = new TKrSkinPuceTitre(&parent);
  const QFont f = PoliceDeHauteurPanel(13);
  // The font returned by a failed search is sized in points, for which pixelSize() answers -1.
  ASSERT_NE(f.pixelSize(), -1);
  puce->setFont(f);
  puce->SetCaption(QStringLiteral("Titre"));
  puce->resize(200, 10);
  EXPECT_FALSE(puce->AvecElement());
  // The 10 pixels asked for do not last: a font line of 13 pixels leads to 16, and the rows read
  // below count on it.
  EXPECT_EQ(puce->HauteurAutomatique(), 16);
  const QImage image = puce->grab().toImage();
  EXPECT_EQ(puce->height(), 16);
  // Integer division: 16 - 6 = 10, so haut is 6 and the bullet is read at (4, 10).
  const int m = 16 - 13 / 2;
  const int haut = m - 4;
  EXPECT_EQ(image.pixel(4, haut + 4) & 0xFFFFFFu, Rgb(0xB3B3B3));
  EXPECT_NE(image.pixel(0, haut) & 0xFFFFFFu, Rgb(clFuchsia));  // magenta is transparent
  // The rule: one pixel high, its bottom 3 pixels above the label's bottom.
  EXPECT_EQ(image.pixel(190, 16 - 4) & 0xFFFFFFu, Rgb(0xB3B3B3));
  EXPECT_NE(image.pixel(190, 16 - 3) & 0xFFFFFFu, Rgb(0xB3B3B3));
  EXPECT_NE(image.pixel(190, 16 - 5) & 0xFFFFFFu, Rgb(0xB3B3B3));
  puce->SetLargeurTrait(3);
  const QImage epais = puce->grab().toImage();
  // A thicker rule grows upwards from the same bottom: rows 10 to 12 are covered and row 9 stays
  // free.
  EXPECT_EQ(epais.pixel(190, 16 - 6) & 0xFFFFFFu, Rgb(0xB3B3B3));
  EXPECT_NE(epais.pixel(190, 16 - 7) & 0xFFFFFFu, Rgb(0xB3B3B3));
}

TEST(KrSkinPuceTitre, AvecSkin) {
  TKrbsSkinData skin;
  GenererSkinDefaut(skin);
  skin.SetSkinJeuxCouleurs(JeuxCouleursReference());
  // Set on the skin, not on the title: the 11 points checked below must arrive through the skin's
  // font 2.
  skin.Police(2).Font.setPointSize(11);
  for (int j : {KJeuCouleursReference, KJeuCouleursViolette}) {
    skin.SetSkinJeuxCouleurs(JeuCouleursIntegre(j));
    const TJeuxCouleurs& jeu = JeuCouleursIntegre(j);
    for (bool actif : {true, false}) {
      TKrSkinPanel fenetre;
      fenetre.resize(260, 200);
      auto* puce = new TKrSkinPuceTitre(&fenetre);
      puce->setGeometry(5, 5, 250, 20);
      puce->SetCaption(QStringLiteral("Paramètres de connexion"));
      auto* arrondi = new TKrSkinPanelArrondi(&fenetre);
      arrondi->setGeometry(5, 40, 250, 80);
      arrondi->SetBordure(true);
      auto* case1 = new TKrCustomCheckBox(arrondi);
      case1->move(10, 10);
      case1->SetCaption(QStringLiteral("Option"));
      auto* bouton = new TKrbsSkinButton(&fenetre);
      bouton->SetCaption(QStringLiteral("OK"));
      PlacerAGaucheDe(bouton, nullptr, 5);
      // PlacerAGaucheDe has set x, which is kept here; only y changes.
      bouton->move(bouton->x(), 150);
      // Switched on before SetEnabled, so that actif reaches the check box two levels down inside
      // arrondi.
      fenetre.SetGestionActivation(true);
      // Given to the window once its children exist; the title must then show the skin's colours
      // without having been given the skin itself.
      fenetre.SetKrSkinData(&skin);
      fenetre.SetEnabled(actif);
      EXPECT_TRUE(puce->AvecElement());
      EXPECT_EQ(puce->CouleurTrait(), jeu.CouleurMoyen1);
      EXPECT_EQ(puce->Color(), jeu.CouleurLight);
      EXPECT_EQ(puce->font().pointSize(), 11);
      EXPECT_EQ(case1->isEnabled(), actif);
      const QImage image = fenetre.grab().toImage();
      EnregistrerCapture(image, QStringLiteral("KrSkinPanel_%1_%2").arg(jeu.Nom, actif ? QStringLiteral("actif") : QStringLiteral("inactif")));
    }
  }
}
