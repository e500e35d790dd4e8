/*
 * Covers the check box and radio button from layout to skinning: automatic size, painted pixels,
 * state changes by mouse, keyboard and code, radio groups, and colours and fonts taken from skin
 * data. Painting is checked on grabbed images, at positions derived from the font height. State
 * changes are observed through OnClick, which also fires when code changes the state. Keyboard
 * tests first activate the window, because focus depends on it.
 */
#include "ui/controls/KrCheckBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include "support/ui/Captures.h"
#include "ui/controls/KrSkinCheckBox.h"
#include "ui/skin/SkinDefaut.h"
#include "support/ui/Couleurs.h"

namespace {

// Show and activate the window, then wait, since setFocus() gives real focus only in an active
// window. A failed ASSERT leaves this helper but not the calling test.
void ActiverCase(QWidget& w) {
  w.show();
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

}  // namespace

TEST(KrCheckBox, TailleAutomatiqueSansLibelle) {
  TKrCustomCheckBox c;
  for (int taille : {8, 10, 11, 12, 14}) {
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(taille);
    c.setFont(f);
    const int h = QFontMetrics(f).height();
    EXPECT_EQ(c.width(), 13);
    // The row is at least 11 high, plus 4 of margin: a font height of 13 gives 15 + 4 = 19, and
    // one of 8 gives 11 + 4 = 15.
    EXPECT_EQ(c.height(), std::max(11, h + 2) + 4) << taille;
    // The literal value is checked only when the installed font really measures 13, since metrics
    // vary between machines.
    if (h == 13) {
      EXPECT_EQ(c.height(), 19);
    }
  }
  // With a caption: its width + 11 + 14 (radio: + 11 + 12).
  c.SetCaption(QStringLiteral("Option"));
  const int t = QFontMetrics(c.font()).horizontalAdvance(QStringLiteral("Option"));
  EXPECT_EQ(c.width(), t + 25);
  TKrCustomRadioButton r;
  r.setFont(c.font());
  r.SetCaption(QStringLiteral("Option"));
  EXPECT_EQ(r.width(), t + 23);
  // Word wrap keeps the width.
  c.SetWordWrap(true);
  // With wrapping on, the width set here is kept and a longer caption adds height instead, beyond
  // the one-line formula.
  c.resize(60, c.height());
  c.SetCaption(QStringLiteral("un libellé bien trop long pour une ligne"));
  EXPECT_EQ(c.width(), 60);
  EXPECT_GT(c.height(), std::max(11, QFontMetrics(c.font()).height() + 2) + 4);
}

TEST(KrCheckBox, Dessin) {
  QWidget w;
  w.resize(100, 40);
  auto* c = new TKrCustomCheckBox(&w);
  c->SetCaption(QStringLiteral("Case"));
  const int h = QFontMetrics(c->font()).height();
  // Top of the 11 pixel box, centred in a control of height h + 6: for h = 13, (19 - 11) / 2 = 4.
  // The box then spans columns 1 to 11 and rows y0 to y0 + 10.
  const int y0 = (h + 6 - 11) / 2;
  QImage image = c->grab().toImage();
  EXPECT_EQ(image.pixel(1, y0) & 0xFFFFFFu, Rgb(0xB3B3B3));
  EXPECT_EQ(image.pixel(11, y0 + 10) & 0xFFFFFFu, Rgb(0xB3B3B3));
  EXPECT_EQ(image.pixel(5, y0 + 5) & 0xFFFFFFu, 0xFFFFFFu);
  c->SetChecked(true);
  image = c->grab().toImage();
  // The mark is a 7 × 7 square from (3, y0 + 2) to (9, y0 + 8); the pixels diagonally outside it
  // stay white, which leaves a gap before the outline.
  EXPECT_EQ(image.pixel(3, y0 + 2) & 0xFFFFFFu, Rgb(0x737373));
  EXPECT_EQ(image.pixel(9, y0 + 8) & 0xFFFFFFu, Rgb(0x737373));
  EXPECT_EQ(image.pixel(2, y0 + 1) & 0xFFFFFFu, 0xFFFFFFu);
  EXPECT_EQ(image.pixel(10, y0 + 9) & 0xFFFFFFu, 0xFFFFFFu);
  c->SetState(cbGrayed);
  image = c->grab().toImage();
  // Counts mark-coloured pixels among the 49 of the mark's square. A solid mark would give 49 and
  // an empty one 0, so the bounds accept a hatched pattern without fixing its exact shape.
  int hachures = 0;
  for (int y = y0 + 2; y <= y0 + 8; ++y)
    for (int x = 3; x <= 9; ++x) hachures += (image.pixel(x, y) & 0xFFFFFFu) == Rgb(0x737373) ? 1 : 0;
  EXPECT_EQ(image.pixel(3, y0 + 2) & 0xFFFFFFu, Rgb(0x737373));
  EXPECT_GT(hachures, 5);
  EXPECT_LT(hachures, 45);
  c->SetChecked(true);
  c->setEnabled(false);
  image = c->grab().toImage();
  // A disabled mark takes the same grey as the outline.
  EXPECT_EQ(image.pixel(3, y0 + 2) & 0xFFFFFFu, Rgb(0xB3B3B3));
  EnregistrerCapture(image, QStringLiteral("KrCheckBox_inactive"));
}

TEST(KrCheckBox, TroisEtatsAuClic) {
  QWidget w;
  auto* c = new TKrCustomCheckBox(&w);
  c->SetAllowGrayed(true);
  std::vector<TCheckBoxState> etats;
  // The handler reads the state back, so the recorded list also proves that the state changes
  // before OnClick runs.
  c->OnClick = [&](QObject*) { etats.push_back(c->State()); };
  w.show();
  for (int i = 0; i < 3; ++i) QTest::mouseClick(c, Qt::LeftButton);
  // From unchecked, a click goes to grayed, then checked, then unchecked again.
  EXPECT_EQ(etats, (std::vector<TCheckBoxState>{cbGrayed, cbChecked, cbUnchecked}));
  EXPECT_FALSE(c->Checked());

  // Setting the same value does nothing; grayed to unchecked is a change.
  etats.clear();
  c->SetChecked(false);
  EXPECT_TRUE(etats.empty());
  // Both changes made from code fire OnClick, hence two entries. Checked() is not enough to detect
  // the second, as a grayed box must still count as different from an unchecked one.
  c->SetState(cbGrayed);
  c->SetChecked(false);
  EXPECT_EQ(etats.size(), 2u);

  // Disabled: a click changes nothing.
  c->setEnabled(false);
  etats.clear();
  c->Click();
  EXPECT_TRUE(etats.empty());
}

TEST(KrCheckBox, EspaceBasculeUneCaseMaisPasUnBoutonRadio) {
  QWidget w;
  auto* c = new TKrCustomCheckBox(&w);
  auto* r = new TKrCustomRadioButton(&w);
  r->move(0, 30);
  ActiverCase(w);
  c->setFocus();
  QTest::keyClick(c, Qt::Key_Space);
  EXPECT_TRUE(c->Checked());
  // The same key on a focused radio button must leave it unchecked.
  r->setFocus();
  QTest::keyClick(r, Qt::Key_Space);
  EXPECT_FALSE(r->Checked());
}

TEST(KrCheckBox, GroupesDeBoutonsRadio) {
  QWidget w;
  auto* a = new TKrCustomRadioButton(&w);
  auto* b = new TKrCustomRadioButton(&w);
  auto* c = new TKrCustomRadioButton(&w);
  // Another group index isolates this button, while the other two share the default group.
  c->SetGroupeIndex(1);
  // Checked before the handlers are attached, so the counter sees only what follows.
  b->SetChecked(true);
  c->SetChecked(true);
  int clics = 0;
  a->OnClick = [&](QObject*) { ++clics; };
  b->OnClick = [&](QObject*) { ++clics; };
  a->Click();
  EXPECT_TRUE(a->Checked());
  EXPECT_FALSE(b->Checked());
  EXPECT_TRUE(c->Checked());
  EXPECT_EQ(clics, 1);  // unchecking fires nothing
  // The tab stop moves with the selection: the button that lost the check leaves the tab order and
  // the checked one enters it.
  EXPECT_FALSE(b->TabStop());
  EXPECT_TRUE(a->TabStop());
  a->Click();  // already checked: nothing
  EXPECT_EQ(clics, 1);
}

TEST(KrCheckBox, FlechesSelectionnentLeBoutonRadioSuivant) {
  QWidget w;
  auto* a = new TKrCustomRadioButton(&w);
  auto* b = new TKrCustomRadioButton(&w);
  b->move(0, 30);
  ActiverCase(w);
  a->setFocus();
  a->SetChecked(true);
  // The arrow moves both the focus and the check to the next button, which unchecks the first.
  QTest::keyClick(a, Qt::Key_Down);
  EXPECT_TRUE(b->hasFocus());
  EXPECT_TRUE(b->Checked());
  EXPECT_FALSE(a->Checked());
  // Lets anything queued by the arrow key finish before the focus moves again.
  QCoreApplication::processEvents();
  // Focus coming from elsewhere does not select.
  auto* autre = new TKrCustomCheckBox(&w);
  autre->move(0, 60);
  // A child added to a window that is already visible stays hidden until shown, and a hidden
  // widget cannot take the focus.
  autre->show();
  autre->setFocus();
  QCoreApplication::processEvents();
  a->setFocus();
  EXPECT_FALSE(a->Checked());
}

TEST(KrCheckBox, Accelerateur) {
  QWidget w;
  auto* c = new TKrCustomCheckBox(&w);
  c->SetCaption(QStringLiteral("&Actif"));
  ActiverCase(w);
  QKeyEvent e(QEvent::KeyPress, Qt::Key_A, Qt::AltModifier, QStringLiteral("a"));
  // The key goes to the window and not to the box, which has to be found through the letter marked
  // in its caption.
  QApplication::sendEvent(&w, &e);
  EXPECT_TRUE(c->Checked());
}

TEST(KrSkinCheckBox, CouleursEtPolicesDuSkin) {
  // Declared before the windows of the loop, so the skin data outlives the controls that are given
  // its address.
  TKrbsSkinData skin;
  GenererSkinDefaut(skin);
  skin.SetSkinJeuxCouleurs(JeuxCouleursReference());
  // Only slot 1 is customised. The check box must show its size 10 and colour, while the radio
  // button keeps size 8 from slot 0.
  skin.Police(1).Font.setPointSize(10);
  skin.Police(1).Couleur = 0x0000FF;
  for (int j : {KJeuCouleursReference, KJeuCouleursViolette}) {
    skin.SetSkinJeuxCouleurs(JeuCouleursIntegre(j));
    const TJeuxCouleurs& jeu = JeuCouleursIntegre(j);
    for (bool actif : {true, false}) {
      QWidget w;
      w.resize(200, 90);
      w.setAutoFillBackground(true);
      auto* c = new TKrSkinCheckBox(&w);
      c->SetCaption(QStringLiteral("Case à cocher"));
      c->SetChecked(true);
      auto* g = new TKrSkinCheckBox(&w);
      g->move(0, 22);
      g->SetAllowGrayed(true);
      g->SetCaption(QStringLiteral("Grisée"));
      g->SetState(cbGrayed);
      auto* r = new TKrSkinRadioButton(&w);
      r->move(0, 44);
      r->SetCaption(QStringLiteral("Bouton &radio"));
      r->SetChecked(true);
      auto* r2 = new TKrSkinRadioButton(&w);
      r2->move(0, 64);
      r2->SetCaption(QStringLiteral("Autre"));
      for (QWidget* x : w.findChildren<QWidget*>()) x->setEnabled(actif);
      // Stops following the parent's colour before the skin is applied, so that Color() can be the
      // skin's light colour.
      c->SetParentColor(false);
      c->SetKrSkinData(&skin);
      r->SetKrSkinData(&skin);
      // The same values are expected enabled or disabled: these properties depend on the colour
      // set, not on the control's state.
      EXPECT_EQ(c->Color(), jeu.CouleurLight);
      EXPECT_EQ(c->CouleurMarque, jeu.CouleurFoncee);
      EXPECT_EQ(c->CouleurEnfoncee, jeu.CouleurMoyen1);
      EXPECT_EQ(c->font().pointSize(), 10);
      EXPECT_EQ(c->CouleurTexte, 0x0000FFu);
      EXPECT_EQ(r->font().pointSize(), 8);  // slot 0
      EXPECT_EQ(r->CouleurMarque, jeu.CouleurFoncee);
      // The others find the skin data up their parents when they paint.
      const QImage image = w.grab().toImage();
      EXPECT_EQ(g->GetKrSkinData(), nullptr);  // no skinned parent: nothing found
      // The name combines colour set and state, so the four passes produce four distinct captures.
      EnregistrerCapture(image, QStringLiteral("KrSkinCheckBox_%1_%2").arg(jeu.Nom, actif ? QStringLiteral("actif") : QStringLiteral("inactif")));
    }
  }
}
