/*
 * Exercises the skinned controls in memory: each test builds a skin, hands it to controls with
 * SetKrSkinData(), usually paints them off screen with grab(), then reads back masks, colours or
 * pixels. A painting pass comes before most mask and picture checks because that is when they are
 * expected to be up to date. Skins are locals declared ahead of the controls that point to them,
 * so that they are destroyed after them. Where schemes are involved, the skin gets the reference
 * scheme first and the wanted one next. The last tests cover a disabled scroll bar's contrast,
 * captures for the eye, and repeated or null skin data.
 */
#include "ui/controls/KrbsSkinCtrls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QVBoxLayout>

#include "support/ui/Captures.h"
#include "ui/controls/KrbsSkinBoxCtrls.h"
#include "ui/controls/KrbsSkinButton.h"
#include "ui/skin/SkinDefaut.h"
#include "support/ui/Couleurs.h"

namespace {

// A skin holding only a gauge whose bar picture is one colour.
void SkinJauge(TKrbsSkinData& ASkin, TColor ACouleurBarre) {
  // Both pictures are 20 x 12 and each zone covers its whole picture, so a pixel of the painted
  // gauge can only be the white of the background or the bar's single colour. The zones refer to
  // the pictures by the names "Fond" and "Barre", which must match those they are added under.
  auto fond = std::make_unique<TBitmap>();
  QImage f(20, 12, QImage::Format_RGB32);
  f.fill(Qt::white);
  fond->SetImage(f);
  auto barre = std::make_unique<TBitmap>();
  QImage b(20, 12, QImage::Format_RGB32);
  b.fill(VersQColor(ACouleurBarre));
  barre->SetImage(b);
  ASkin.AjouterImageSkin(QStringLiteral("Fond"), std::move(fond));
  ASkin.AjouterImageSkin(QStringLiteral("Barre"), std::move(barre));
  TObjetSkin jauge;
  jauge.Nom = QStringLiteral("gauge");
  jauge.ModeRetaillage = 0;
  jauge.Zones.insert(QStringLiteral("fond"), TZoneSkin{QStringLiteral("Fond"), QRect(0, 0, 20, 12)});
  jauge.Zones.insert(QStringLiteral("barre"), TZoneSkin{QStringLiteral("Barre"), QRect(0, 0, 20, 12)});
  ASkin.AjouterObjetSkin(jauge);
}

}  // namespace

// Three cases: a bar already in the wanted colour, a bar in another colour, and a colour changed
// after the recolouring.
TEST(KrbsSkinGauge, BarreRecoloreeDepuisSaCouleurDominante) {
  // Same colour as KrCouleur: the bar is left as it is.
  {
    TKrbsSkinData skin;
    SkinJauge(skin, TKrbsSkinGauge::KCouleurParDefaut);
    TKrbsSkinGauge g;
    EXPECT_EQ(g.KrCouleur(), 0x33FF33u);
    EXPECT_EQ(g.height(), 17);
    g.SetKrSkinData(&skin);
    (void)g.grab();
    // An ASSERT, since the picture is dereferenced just below. The mask 0xFFFFFF drops the alpha
    // byte that QImage::pixel() returns, so that only the colour is compared.
    ASSERT_NE(g.ImageBarre(), nullptr);
    EXPECT_EQ(g.CouleurDominanteBarre(), TKrbsSkinGauge::KCouleurParDefaut);
    EXPECT_EQ(g.ImageBarre()->Image().pixel(5, 5) & 0xFFFFFFu, Rgb(TKrbsSkinGauge::KCouleurParDefaut));
  }
  // Another colour: the gauge's own copy is recoloured, the skin's picture is not.
  TKrbsSkinData skin;
  SkinJauge(skin, 0x2020C0);
  TKrbsSkinGauge g;
  g.resize(100, 17);
  // Value 50 on a width of 100 fills the left part: x = 10 falls in the bar and x = 90 past it,
  // where the white background shows.
  g.SetValue(50);
  g.SetKrSkinData(&skin);
  const QImage image = g.grab().toImage();
  EXPECT_EQ(g.CouleurDominanteBarre(), 0x2020C0u);
  EXPECT_EQ(g.ImageBarre()->Image().pixel(5, 5) & 0xFFFFFFu, Rgb(TKrbsSkinGauge::KCouleurParDefaut));
  // The skin's picture must stay 0x2020C0: the skin can serve several controls, each with its own
  // colour.
  EXPECT_EQ(skin.ImageSkin(QStringLiteral("Barre"))->Image().pixel(5, 5) & 0xFFFFFFu, Rgb(0x2020C0));
  EXPECT_EQ(image.pixel(10, 8) & 0xFFFFFFu, Rgb(TKrbsSkinGauge::KCouleurParDefaut));
  EXPECT_EQ(image.pixel(90, 8) & 0xFFFFFFu, 0xFFFFFFu);

  // A new KrCouleur recolours from the old one.
  g.SetKrCouleur(0xFF0000);
  EXPECT_EQ(g.ImageBarre()->Image().pixel(5, 5) & 0xFFFFFFu, Rgb(0xFF0000));
}

TEST(KrbsSkinControles, RegionArrondieUneFoisLObjetSkinPresent) {
  TKrbsSkinData skin;
  GenererSkinDefaut(skin);
  QWidget w;
  w.resize(300, 200);
  auto* panneau = new TKrbsSkinPanel(&w);
  auto* edit = new TKrbsSkinEdit(&w);
  auto* bouton = new TKrbsSkinButton(&w);
  auto* glissiere = new TKrbsSkinSlider(&w);
  auto* defilement = new TKrbsSkinScrollBox(&w);
  // The size is fixed here because the masks are compared further down with the region for exactly
  // 80 x 20.
  for (QWidget* c : std::initializer_list<QWidget*>{panneau, edit, bouton, glissiere, defilement}) c->resize(80, 20);
  (void)w.grab();
  EXPECT_TRUE(panneau->mask().isEmpty());  // no skin data yet
  TKrbsSkinData vide;
  panneau->SetKrSkinData(&vide);
  (void)panneau->grab();
  EXPECT_TRUE(panneau->mask().isEmpty());  // no "panel" object
  panneau->ResetSkinData(false);

  // The child exists before its parent gets the skin and is never given one itself, so the pointer
  // it returns can only come from the parent.
  auto* parent = new TKrbsSkinPanel(&w);  // a skinned parent hands its skin data down
  parent->setGeometry(0, 100, 200, 60);
  auto* enfant = new TKrbsSkinEdit(parent);
  enfant->resize(50, 17);
  parent->SetKrSkinData(&skin);
  EXPECT_EQ(enfant->GetKrSkinData(), &skin);

  for (ISkinnable* s : std::initializer_list<ISkinnable*>{panneau, edit, bouton, glissiere, defilement}) s->SetKrSkinData(&skin);
  (void)w.grab();
  EXPECT_EQ(panneau->mask(), RegionControleSkin(80, 20));
  EXPECT_EQ(edit->mask(), RegionControleSkin(80, 20));
  // Shows that the region really cuts the corner; the equality above would hold for a plain
  // rectangle too.
  EXPECT_FALSE(panneau->mask().contains(QPoint(0, 0)));
  EXPECT_TRUE(glissiere->mask().isEmpty());
  EXPECT_TRUE(defilement->mask().isEmpty());
  // The button keeps its own shape: its skin object's mask, and only with UseSkinSize.
  EXPECT_FALSE(bouton->mask().isEmpty());
  EXPECT_NE(bouton->mask(), RegionControleSkin(80, 20));
  // The button already has a mask at this point, so the next paint has to remove it, not merely
  // stop setting one.
  bouton->SetUseSkinSize(false);
  (void)bouton->grab();
  EXPECT_TRUE(bouton->mask().isEmpty());
}

// Nothing is painted here: the colours must be taken during SetKrSkinData() itself.
TEST(KrbsSkinControles, CouleursDuJeuALArriveeDuSkin) {
  TKrbsSkinData skin;
  GenererSkinDefaut(skin);
  // The reference scheme comes first as the one the default skin is drawn in; the second call then
  // recolours from it to the violet one.
  skin.SetSkinJeuxCouleurs(JeuxCouleursReference());
  skin.SetSkinJeuxCouleurs(JeuCouleursIntegre(KJeuCouleursViolette));
  const TColor light = JeuCouleursIntegre(KJeuCouleursViolette).CouleurLight;
  TKrbsSkinSlider glissiere;
  TKrbsSkinScrollBox defilement;
  TKrbsSkinListBox liste;
  TKrbsSkinData* recue = nullptr;
  // Set before the list gets its skin, otherwise the call it waits for would already have passed.
  liste.OnPostInitSkinData = [&](TKrbsSkinData* s) { recue = s; };
  glissiere.SetKrSkinData(&skin);
  defilement.SetKrSkinData(&skin);
  liste.SetKrSkinData(&skin);
  EXPECT_EQ(glissiere.CouleurFond(), light);
  EXPECT_EQ(defilement.Color(), light);
  EXPECT_EQ(liste.Color(), light);
  EXPECT_EQ(recue, &skin);
  EXPECT_NE(dynamic_cast<TKrbsSkinScrollBar*>(liste.verticalScrollBar()), nullptr);
  EXPECT_NE(dynamic_cast<TKrbsSkinScrollBar*>(liste.horizontalScrollBar()), nullptr);
  // The test gives the skin to the list only; the list must pass it on to its own scroll bars.
  EXPECT_EQ(dynamic_cast<TKrbsSkinScrollBar*>(liste.verticalScrollBar())->GetKrSkinData(), &skin);
}

TEST(KrbsSkinEdit, RetourAuDebutEnPerdantLeFocus) {
  TKrbsSkinEdit edit;
  edit.setText(QStringLiteral("un texte assez long pour défiler"));
  edit.setCursorPosition(20);
  // Sent by hand because the edit is never shown and so has no real focus to lose. sendEvent()
  // returns once the event is handled, so the position can be read at once.
  QFocusEvent perte(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(&edit, &perte);
  EXPECT_EQ(edit.cursorPosition(), 0);
}

TEST(KrbsSkinEdit, MenuContextuel) {
  TKrbsSkinEdit edit;
  // Builds a new menu at each call and copies texts and states out of it, since the next call
  // destroys it. Separators are left out, so the indexes count entries only: 0 is undo, 5 is
  // select all.
  auto etats = [&] {
    std::vector<std::pair<QString, bool>> items;
    for (QAction* a : edit.CreerMenuContextuel()->actions())
      if (!a->isSeparator()) items.emplace_back(a->text(), a->isEnabled());
    return items;
  };
  // Read-only and empty: nothing to undo, copy, change or select, so each entry must be disabled.
  edit.setReadOnly(true);
  const auto vide = etats();
  ASSERT_EQ(vide.size(), 6u);
  EXPECT_EQ(vide[0].first, QStringLiteral("Annuler"));
  EXPECT_EQ(vide[5].first, QStringLiteral("Sélectionner tout"));
  for (const auto& [texte, actif] : vide) EXPECT_FALSE(actif) << texte.toStdString();

  edit.setReadOnly(false);
  edit.setText(QStringLiteral("abc"));
  // Gives undo something to take back, as setText() clears a QLineEdit's undo history. The text is
  // then "abcd" with two characters selected, which leaves select all something to do until
  // selectAll() below.
  edit.insert(QStringLiteral("d"));
  edit.setSelection(0, 2);
  const auto plein = etats();
  EXPECT_TRUE(plein[0].second);   // undo
  EXPECT_TRUE(plein[1].second);   // cut
  EXPECT_TRUE(plein[2].second);   // copy
  EXPECT_TRUE(plein[4].second);   // delete
  EXPECT_TRUE(plein[5].second);   // select all
  edit.selectAll();
  EXPECT_FALSE(etats()[5].second);
  // The previous menu is replaced.
  QPointer<TKrSkinPopupMenu> ancien = edit.MenuContextuel();
  // The QPointer turns null only when the menu is destroyed. No event loop runs in between, so a
  // deleteLater() would not be enough, and a caller must not keep a menu past the next call.
  edit.CreerMenuContextuel();
  EXPECT_TRUE(ancien.isNull());
}

TEST(KrbsSkinPanelEdit, ZoneEdition) {
  TKrbsSkinPanelEdit p;
  p.resize(100, 17);
  EXPECT_TRUE(p.font().bold());
  IControleFacadeEdition* facade = nullptr;
  ASSERT_EQ(p.QueryInterface(IControleFacadeEdition::IID, reinterpret_cast<void**>(&facade)), S_OK_);
  QRect r;
  facade->ZoneEdition(r);
  // Margins of 2 at the left and right and 1 above and below: 100 - 4 = 96 and 17 - 2 = 15.
  EXPECT_EQ(r, QRect(2, 1, 96, 15));
}

TEST(KrbsSkinControles, BarreDeDefilementInactiveVisible) {
  // A disabled skinned scroll bar must still show where it is against the window's
  // background: some of its pixels differ clearly (in grey level) from that background.
  TKrbsSkinData skin;
  GenererSkinDefaut(skin);
  skin.SetSkinJeuxCouleurs(JeuxCouleursReference());
  // The same skin goes through the three schemes in turn, each recolouring starting from the one
  // before.
  for (int j : {KJeuCouleursReference, KJeuCouleursViolette, KJeuCouleursNeutre}) {
    skin.SetSkinJeuxCouleurs(JeuCouleursIntegre(j));
    for (Qt::Orientation sens : {Qt::Horizontal, Qt::Vertical}) {
      SCOPED_TRACE(testing::Message() << JeuCouleursIntegre(j).Nom.toStdString() << (sens == Qt::Horizontal ? " h" : " v"));
      QWidget w;
      w.resize(200, 200);
      auto* barre = new TKrbsSkinScrollBar(sens, &w);
      barre->setGeometry(20, 20, sens == Qt::Horizontal ? 150 : 16, sens == Qt::Horizontal ? 16 : 150);
      barre->setRange(0, 10);
      barre->SetKrSkinData(&skin);
      barre->setEnabled(false);
      w.show();
      const QImage image = w.grab().toImage();
      // The reference grey comes from the window's palette, not from a pixel, so it does not
      // depend on what was painted.
      const int fond = qGray(w.palette().color(QPalette::Window).rgb());
      int ecart = 0;
      // QRect::bottom() and right() are the last row and column inside, hence <=: a bar 16 high at
      // y = 20 is read from 20 to 35. Only the largest difference is kept, so one pixel clear
      // enough is sufficient.
      for (int y = barre->y(); y <= barre->geometry().bottom(); ++y)
        for (int x = barre->x(); x <= barre->geometry().right(); ++x) ecart = std::max(ecart, std::abs(qGray(image.pixel(x, y)) - fond));
      EXPECT_GE(ecart, 40);
    }
  }
}

// Writes four pictures, two schemes by enabled and disabled, to be looked at. The only check is
// that an image came out; how it looks is not compared.
TEST(KrbsSkinControles, Captures) {
  TKrbsSkinData skin;
  GenererSkinDefaut(skin);
  skin.SetSkinJeuxCouleurs(JeuxCouleursReference());
  for (int j : {KJeuCouleursReference, KJeuCouleursViolette}) {
    skin.SetSkinJeuxCouleurs(JeuCouleursIntegre(j));
    for (bool actif : {true, false}) {
      QWidget w;
      w.resize(260, 330);
      auto* l = new QVBoxLayout(&w);
      auto* bouton = new TKrbsSkinButton;
      bouton->SetCaption(QStringLiteral("&Valider"));
      l->addWidget(bouton);
      auto* barre = new TKrbsSkinScrollBar(Qt::Horizontal);
      barre->setRange(0, 10);
      l->addWidget(barre);
      auto* jauge = new TKrbsSkinGauge;
      jauge->SetValue(60);
      l->addWidget(jauge);
      auto* panneau = new TKrbsSkinPanel;
      panneau->SetCaption(QStringLiteral("Panneau"));
      l->addWidget(panneau);
      auto* panneauEdit = new TKrbsSkinPanelEdit;
      panneauEdit->SetCaption(QStringLiteral("Valeur"));
      l->addWidget(panneauEdit);
      auto* glissiere = new TKrbsSkinSlider;
      glissiere->setValue(30);
      l->addWidget(glissiere);
      auto* edit = new TKrbsSkinEdit;
      edit->setText(QStringLiteral("Texte"));
      l->addWidget(edit);
      auto* mdp = new TKrbsSkinPasswordEdit;
      mdp->setText(QStringLiteral("secret"));
      l->addWidget(mdp);
      auto* liste = new TKrbsSkinListBox;
      for (int i = 0; i < 8; ++i) liste->addItem(QStringLiteral("Élément %1").arg(i));
      l->addWidget(liste);
      auto* boite = new TKrbsSkinScrollBox;
      l->addWidget(boite);
      liste->setFixedHeight(100);
      boite->setFixedHeight(40);
      // The layout has made the controls children of w. Only direct ones are taken, which leaves
      // inner widgets such as the list's scroll bars to their owners.
      for (QWidget* c : w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) c->setEnabled(actif);
      for (QWidget* c : w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (ISkinnable* s = TOutilSkinnable::Skinnable(c)) s->SetKrSkinData(&skin);
      w.show();
      const QImage image = w.grab().toImage();
      EXPECT_FALSE(image.isNull());
      EnregistrerCapture(image, QStringLiteral("KrbsSkinCtrls_%1_%2").arg(JeuCouleursIntegre(j).Nom, actif ? QStringLiteral("actif") : QStringLiteral("inactif")));
    }
  }
}

TEST(KrbsSkinControles, LesControlesDuPackPassentParLeurProprieteEtReagissentAChaqueDonnee) {
  // Pack controls hold their skin data in their own property, through the pack's skin link:
  // their skin reaction runs on every non-null set (the scroll box takes the scheme's colour
  // again), and a base control given null forgets the skin object it looked up.
  TKrbsSkinData skin;
  GenererSkinDefaut(skin);
  skin.SetSkinJeuxCouleurs(JeuxCouleursReference());
  skin.SetSkinJeuxCouleurs(JeuCouleursIntegre(KJeuCouleursViolette));
  const TColor light = JeuCouleursIntegre(KJeuCouleursViolette).CouleurLight;
  TKrbsSkinScrollBox defilement;
  defilement.SetKrSkinData(&skin);
  EXPECT_EQ(defilement.SkinData(), &skin);
  // Moves the colour away from the scheme's, so that finding it again proves the second set, with
  // the same pointer, was applied and not skipped.
  defilement.SetColor(clWindow);
  defilement.SetKrSkinData(&skin);
  EXPECT_EQ(defilement.Color(), light);

  TKrbsSkinPanel panneau;
  panneau.resize(80, 20);
  panneau.SetKrSkinData(&skin);
  (void)panneau.grab();
  EXPECT_EQ(panneau.SkinIndex(), skin.IndexObjetSkin(QStringLiteral("panel")));
  // Needed beside the equality above, which would also hold if both sides gave -1.
  EXPECT_GE(panneau.SkinIndex(), 0);
  // Null must drop the index and the object pointer together, or the panel would still refer to an
  // object of a skin it no longer has.
  panneau.SetKrSkinData(nullptr);
  EXPECT_EQ(panneau.SkinIndex(), -1);
  EXPECT_EQ(panneau.ObjetSkin(), nullptr);

  const struct {
    const char* Nom;
    TControleSkinPack* Controle;
    TControleSkinPack::TClassePack Classe;
  } classes[] = {{"panneau", &panneau, TControleSkinPack::TClassePack::Controle},
                 {"défilement", &defilement, TControleSkinPack::TClassePack::Controle}};
  // Read through base pointers, so the class asked for is the one each control reports for itself.
  for (const auto& c : classes) EXPECT_EQ(c.Controle->ClassePack(), c.Classe) << c.Nom;
  TKrbsSkinEdit edit;
  TKrbsSkinPasswordEdit motDePasse;
  TKrbsSkinButton bouton;
  EXPECT_EQ(edit.ClassePack(), TControleSkinPack::TClassePack::Edition);
  EXPECT_EQ(motDePasse.ClassePack(), TControleSkinPack::TClassePack::Edition);
  EXPECT_EQ(bouton.ClassePack(), TControleSkinPack::TClassePack::Controle);
  bouton.SetKrSkinData(&skin);
  EXPECT_EQ(bouton.SkinData(), &skin);
}
