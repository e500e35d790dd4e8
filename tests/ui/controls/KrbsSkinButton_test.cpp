/*
 * Drives TKrbsSkinButton and TKrFlatBoutonImage with key, mouse, enter and leave events, then
 * checks clicks, states, sizes and painted pixels. Clicks are counted by OnClick handlers that
 * capture local counters. Keyboard tests first make the window active, since focus depends on it,
 * and a window that records keys tells whether a button consumed one. Painting is checked by
 * grabbing a widget, which paints it on the spot, with or without a skin.
 */
#include "ui/controls/KrbsSkinButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <vector>

#include "support/ui/Captures.h"
#include "ui/controls/KrFlatBoutonImage.h"
#include "ui/skin/SkinDefaut.h"
#include "support/ui/Couleurs.h"

namespace {

// A window that notes the keys that reached it.
class TFenetreTouches : public QWidget {
 public:
  TFenetreTouches() { resize(500, 200); }
  std::vector<int> Touches;

 protected:
  void keyPressEvent(QKeyEvent* e) override { Touches.push_back(e->key()); }
};

// A key press as the window system delivers it to the focused widget (it travels up to the
// window when the widget does not take it).
void Touche(QWidget* AWidget, int AKey, Qt::KeyboardModifiers AModificateurs = Qt::NoModifier, const QString& ATexte = {}) {
  QKeyEvent e(QEvent::KeyPress, AKey, AModificateurs, ATexte);
  // Delivered synchronously, so the event can live on the stack and its effect can be checked on
  // the next line.
  QApplication::sendEvent(AWidget, &e);
}

// Called before setFocus, because a widget only holds the keyboard focus in the active window. The
// return type must stay void, since ASSERT_TRUE returns without a value.
void Activer(QWidget& w) {
  w.show();
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// A caption of ANombre characters exactly ALargeur pixels wide in that font (kerning off), built
// from the font's own advances.
QString TexteDeLargeur(const QFont& AFont, int ANombre, int ALargeur) {
  const QFontMetrics fm(AFont);
  const QString jeu = QStringLiteral("ilIjtfr1aeonuxzsckvyhdgbpqFLTZEPSBKRXYHADNUVCGOQwmMW");
  // possible[n][l]: a character reaching n characters and l pixels.
  std::vector<std::vector<QChar>> possible(static_cast<size_t>(ANombre + 1), std::vector<QChar>(static_cast<size_t>(ALargeur + 1)));
  std::vector<std::vector<bool>> atteint(static_cast<size_t>(ANombre + 1), std::vector<bool>(static_cast<size_t>(ALargeur + 1)));
  // The table starts from the empty text. Row n is complete before it is read, because a character
  // only leads from row n to row n + 1.
  atteint[0][0] = true;
  for (int n = 0; n < ANombre; ++n)
    for (int l = 0; l <= ALargeur; ++l) {
      if (!atteint[static_cast<size_t>(n)][static_cast<size_t>(l)]) continue;
      for (QChar c : jeu) {
        const int l2 = l + fm.horizontalAdvance(c);
        // The first character to reach a cell is kept. With only i (3 pixels) and a (6 pixels),
        // the cell for 2 characters and 9 pixels is first reached from 3 by adding a; coming later
        // from 6 by adding i finds it taken.
        if (l2 > ALargeur || atteint[static_cast<size_t>(n + 1)][static_cast<size_t>(l2)]) continue;
        atteint[static_cast<size_t>(n + 1)][static_cast<size_t>(l2)] = true;
        possible[static_cast<size_t>(n + 1)][static_cast<size_t>(l2)] = c;
      }
    }
  if (!atteint[static_cast<size_t>(ANombre)][static_cast<size_t>(ALargeur)]) return {};
  QString texte;
  int l = ALargeur;
  // Walks back from the full width, hence prepend. In the same example, 9 gives a, then 9 - 6 = 3
  // gives i, and the text is "ia".
  for (int n = ANombre; n > 0; --n) {
    const QChar c = possible[static_cast<size_t>(n)][static_cast<size_t>(l)];
    texte.prepend(c);
    l -= fm.horizontalAdvance(c);
  }
  // Advances of single characters are rounded: the whole text is measured and corrected one
  // character at a time.
  for (int tour = 0; tour < 50 && fm.horizontalAdvance(texte) != ALargeur; ++tour) {
    // Each turn tries every listed character at every position and keeps the one replacement that
    // comes closest. Only a strict gain counts, so the gap shrinks each turn. Without a gain, or
    // after 50 turns, the text is returned as it is, so callers must measure it.
    int meilleur = std::abs(fm.horizontalAdvance(texte) - ALargeur);
    QString suivant = texte;
    for (int i = 0; i < texte.size(); ++i)
      for (QChar c : jeu) {
        QString essai = texte;
        essai[i] = c;
        const int ecart = std::abs(fm.horizontalAdvance(essai) - ALargeur);
        if (ecart < meilleur) {
          meilleur = ecart;
          suivant = essai;
        }
      }
    if (suivant == texte) break;
    texte = suivant;
  }
  return texte;
}

// Grabs anew at each call, so it shows the state of the moment, even for a widget not yet shown;
// the alpha byte is dropped.
QRgb Pixel(QWidget& w, int x, int y) { return w.grab().toImage().pixel(x, y) & 0xFFFFFFu; }

}  // namespace

TEST(KrbsSkinButton, LargeurPrefereeSuitLeLibelle) {
  QWidget parent;
  auto* b = new TKrbsSkinButton(&parent);
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPixelSize(11);
  // Pair kerning would make the whole text differ from the sum of its characters, on which
  // TexteDeLargeur builds.
  f.setKerning(false);
  b->setFont(f);
  b->SetCaption(QStringLiteral("OK"));
  EXPECT_EQ(b->LargeurPreferee(), 75);
  EXPECT_EQ(b->width(), 75);

  struct Cas {
    int Caracteres;
    int Attendu;
  };
  // All three texts measure 200 pixels; only the number of characters varies. At 25 the button
  // adds 30 and is 230 wide, at 26 and 30 it adds 60 and is 260 wide.
  for (const Cas& c : {Cas{30, 260}, Cas{25, 230}, Cas{26, 260}}) {
    const QString texte = TexteDeLargeur(f, c.Caracteres, 200);
    ASSERT_FALSE(texte.isEmpty()) << c.Caracteres;
    ASSERT_EQ(QFontMetrics(f).horizontalAdvance(texte), 200);
    b->SetCaption(texte);
    EXPECT_EQ(b->LargeurPreferee(), c.Attendu) << c.Caracteres;
    EXPECT_EQ(b->width(), c.Attendu) << c.Caracteres;
  }

  // Without the charter the width stays.
  b->SetCharteGraphique(false);
  b->SetCaption(QStringLiteral("OK"));
  // 260 remains from the caption of 26 characters, the last case of the loop.
  EXPECT_EQ(b->width(), 260);
}

TEST(KrbsSkinButton, GroupeAlignementGardeSonBord) {
  QWidget parent;
  parent.resize(600, 100);
  auto* a = new TKrbsSkinButton(&parent);
  auto* b = new TKrbsSkinButton(&parent);
  a->setGeometry(300, 10, 75, 26);
  b->setGeometry(375, 10, 75, 26);
  // The default alignment keeps the group's right edge at 375 + 75 = 450. Were b to grow to 90, it
  // would start at 360 and a, still 75 wide, at 285.
  a->SetGroupeAlignementIndex(1);
  b->SetGroupeAlignementIndex(1);
  b->SetCaption(QStringLiteral("Enregistrer"));  // wider than 75
  EXPECT_GT(b->width(), 75);
  EXPECT_EQ(b->x() + b->width(), 450);  // right edge kept
  EXPECT_EQ(a->x() + a->width(), b->x());  // packed against it
  EXPECT_EQ(a->width(), 75);

  // Left-aligned group: the left edge stays and the next button follows.
  a->SetGroupeAlignement(taLeftJustify);
  // Set on a, read on b: the alignment belongs to the whole group.
  EXPECT_EQ(b->GroupeAlignement(), taLeftJustify);
  const int gauche = a->x();
  a->SetCaption(QStringLiteral("Enregistrer tout"));
  EXPECT_EQ(a->x(), gauche);
  EXPECT_EQ(b->x(), a->x() + a->width());
}

TEST(KrbsSkinButton, ProprietesEtRefus) {
  TKrbsSkinButton b;
  EXPECT_EQ(b.width(), 75);
  EXPECT_EQ(b.height(), 26);
  EXPECT_EQ(b.Margin(), -1);
  // A refused margin returns false and leaves the old one. NumGlyphs below behaves otherwise: 9 is
  // brought down to 4 instead of being refused.
  EXPECT_FALSE(b.SetMargin(-2));
  EXPECT_EQ(b.Margin(), -1);
  EXPECT_TRUE(b.SetMargin(3));
  EXPECT_EQ(b.Margin(), 3);
  EXPECT_TRUE(b.CanFocused());
  // Joining a group makes the button unable to take focus, although SetCanFocused was not called.
  b.SetGroupIndex(2);
  EXPECT_FALSE(b.CanFocused());
  EXPECT_EQ(b.focusPolicy(), Qt::NoFocus);
  b.SetNumGlyphs(9);
  EXPECT_EQ(b.NumGlyphs(), 4);
}

TEST(KrbsSkinButton, CalculerPositions) {
  const QRect r(0, 0, 100, 40);  // centre (50, 20)
  const QSize g(16, 16), t(30, 13);
  struct Cas {
    int Margin;
    TButtonLayout Layout;
    QPoint Glyphe, Texte;
  };
  // With margin 2 the glyph sits 2 from its edge and the text follows after a gap of 4: 2 + 16 + 4
  // = 22. With -1 both are centred as one block: 16 + 4 + 30 = 50, so it starts at 25. Stacked, 16
  // + 4 + 13 = 33 is odd and the expected gap is 3: the glyph ends at 4 + 16 = 20 and the text
  // starts at 23.
  const Cas cas[] = {
      {2, blGlyphLeft, {2, 12}, {22, 14}},   {2, blGlyphRight, {82, 12}, {48, 14}},
      {2, blGlyphTop, {42, 2}, {35, 22}},    {2, blGlyphBottom, {42, 22}, {35, 5}},
      {-1, blGlyphLeft, {25, 12}, {45, 14}}, {-1, blGlyphRight, {59, 12}, {25, 14}},
      {-1, blGlyphTop, {42, 4}, {35, 23}},   {-1, blGlyphBottom, {42, 20}, {35, 4}},
  };
  for (const Cas& c : cas) {
    QPoint pg, pt;
    TKrbsSkinButton::CalculerPositions(g, t, c.Margin, 4, c.Layout, r, pg, pt);
    EXPECT_EQ(pg, c.Glyphe) << c.Margin << " " << c.Layout;
    EXPECT_EQ(pt, c.Texte) << c.Margin << " " << c.Layout;
  }
}

TEST(KrbsSkinButton, ToucheEchapAvecCtrlNonConsommee) {
  TFenetreTouches w;
  auto* annuler = new TKrbsSkinButton(&w);
  annuler->SetCancel(true);
  int clics = 0;
  annuler->OnClick = [&](QObject*) { ++clics; };
  Activer(w);
  annuler->setFocus();
  // With Ctrl held the Cancel button lets Escape through, and it travels up to the window, which
  // records it.
  Touche(annuler, Qt::Key_Escape, Qt::ControlModifier);
  EXPECT_EQ(clics, 0);
  ASSERT_EQ(w.Touches.size(), 1u);
  EXPECT_EQ(w.Touches[0], Qt::Key_Escape);

  Touche(annuler, Qt::Key_Escape);
  EXPECT_EQ(clics, 1);
  EXPECT_EQ(w.Touches.size(), 1u) << w.Touches.back();  // consumed
}

TEST(KrbsSkinButton, EntreeCliqueLeBoutonFocalise) {
  TFenetreTouches w;
  auto* edit = new QLineEdit(&w);
  auto* a = new TKrbsSkinButton(&w);
  auto* b = new TKrbsSkinButton(&w);
  a->move(0, 40);
  b->move(100, 40);
  b->SetDefault(true);
  int clicsA = 0, clicsB = 0;
  a->OnClick = [&](QObject*) { ++clicsA; };
  b->OnClick = [&](QObject*) { ++clicsB; };
  Activer(w);

  a->setFocus();
  // A focused button takes over the default role, so b loses it although SetDefault was called on
  // b alone.
  EXPECT_TRUE(a->DefaultActif());
  EXPECT_FALSE(b->DefaultActif());
  QTest::keyClick(a, Qt::Key_Return);
  EXPECT_EQ(clicsA, 1);
  EXPECT_EQ(clicsB, 0);

  // From an edit, Enter goes to the default button.
  edit->setFocus();
  EXPECT_FALSE(a->DefaultActif());
  EXPECT_TRUE(b->DefaultActif());
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(clicsA, 1);
  EXPECT_EQ(clicsB, 1);

  // Space presses and releases a click.
  a->setFocus();
  QTest::keyPress(a, Qt::Key_Space);
  EXPECT_TRUE(a->Down());
  QTest::keyRelease(a, Qt::Key_Space);
  EXPECT_FALSE(a->Down());
  EXPECT_EQ(clicsA, 2);
}

TEST(KrbsSkinButton, AccelerateurDonneFocusEtClique) {
  TFenetreTouches w;
  auto* edit = new QLineEdit(&w);
  auto* b = new TKrbsSkinButton(&w);
  b->move(0, 40);
  b->SetCaption(QStringLiteral("&Valider"));
  int clics = 0;
  b->OnClick = [&](QObject*) { ++clics; };
  Activer(w);
  edit->setFocus();
  // Sent to the edit, which has the focus: the button must answer to its letter V although the key
  // was typed elsewhere.
  Touche(edit, Qt::Key_V, Qt::AltModifier, QStringLiteral("v"));
  EXPECT_EQ(clics, 1);
  EXPECT_TRUE(b->hasFocus());
  // A double && stands for a plain ampersand, so the search goes on past it to the B, and the
  // displayed text keeps one &.
  EXPECT_EQ(Accelerateur(QStringLiteral("A && &B")), QChar(u'B'));
  EXPECT_EQ(TexteSansAccelerateur(QStringLiteral("A && &B")), QStringLiteral("A & B"));
}

TEST(KrbsSkinButton, ResultatModal) {
  QDialog d;
  auto* ok = new TKrbsSkinButton(&d);
  ok->SetModalResult(mrOk);
  d.show();
  // A marker: finding it again shows that the first click left the result alone.
  d.setResult(7);
  // While the button cannot take focus, a click applies no modal result and the dialog stays open.
  ok->SetCanFocused(false);
  ok->Click();
  EXPECT_EQ(d.result(), 7);
  EXPECT_TRUE(d.isVisible());

  ok->SetCanFocused(true);
  ok->Click();
  EXPECT_EQ(d.result(), mrOk);
  EXPECT_FALSE(d.isVisible());
}

TEST(KrbsSkinButton, ClicQuiLibereLeDialogue) {
  auto* d = new QDialog;
  auto* ok = new TKrbsSkinButton(d);
  ok->SetModalResult(mrOk);
  d->show();
  bool appele = false;
  ok->OnClick = [&](QObject*) {
    // Set before the delete, since destroying the button also destroys its OnClick member, where
    // the lambda was stored with its captures.
    appele = true;
    delete d;  // the handler frees the dialog, the button with it
  };
  // Click must not touch the button once the handler has returned, even though a modal result is
  // set. From here on neither ok nor d may be used.
  ok->Click();
  EXPECT_TRUE(appele);
}

TEST(KrbsSkinButton, BoutonsDeGroupe) {
  QWidget w;
  w.resize(300, 100);
  auto* a = new TKrbsSkinButton(&w);
  auto* b = new TKrbsSkinButton(&w);
  b->move(100, 0);
  a->SetGroupIndex(1);
  b->SetGroupIndex(1);
  int clicsA = 0;
  a->OnClick = [&](QObject*) { ++clicsA; };
  w.show();

  QTest::mouseClick(a, Qt::LeftButton);
  EXPECT_TRUE(a->Down());
  EXPECT_EQ(clicsA, 1);
  QTest::mouseClick(b, Qt::LeftButton);
  EXPECT_TRUE(b->Down());
  EXPECT_FALSE(a->Down());  // released by b

  // Already down, AllowAllUp false: stays down, no click.
  QTest::mouseClick(a, Qt::LeftButton);
  // b had released a, so this press counts as a new one and clicks.
  EXPECT_EQ(clicsA, 2);
  QTest::mouseClick(a, Qt::LeftButton);
  EXPECT_TRUE(a->Down());
  EXPECT_EQ(clicsA, 2);

  // With AllowAllUp: comes up and clicks.
  a->SetAllowAllUp(true);
  QTest::mouseClick(a, Qt::LeftButton);
  EXPECT_FALSE(a->Down());
  EXPECT_EQ(clicsA, 3);
}

TEST(KrbsSkinButton, BoutonSimpleRelacheDehors) {
  QWidget w;
  w.resize(300, 100);
  auto* a = new TKrbsSkinButton(&w);
  int clics = 0;
  a->OnClick = [&](QObject*) { ++clics; };
  w.show();
  QTest::mousePress(a, Qt::LeftButton);
  EXPECT_TRUE(a->Down());
  // (200, 50) is relative to a and lies outside its 75 by 26, so the button comes up without a
  // click.
  QTest::mouseRelease(a, Qt::LeftButton, {}, QPoint(200, 50));
  EXPECT_FALSE(a->Down());
  EXPECT_EQ(clics, 0);
  QTest::mouseClick(a, Qt::LeftButton);
  EXPECT_EQ(clics, 1);
}

TEST(KrbsSkinButton, PeintureSansSkin) {
  QWidget w;
  w.resize(200, 60);
  auto* b = new TKrbsSkinButton(&w);
  b->SetCanFocused(false);
  b->SetGroupIndex(1);
  b->SetDown(true);
  // (0, 0) lies on the border and (5, 5) on the face. Down and hot share the border colour and
  // differ in the face.
  EXPECT_EQ(Pixel(*b, 0, 0), Rgb(0x800000));
  EXPECT_EQ(Pixel(*b, 5, 5), Rgb(0xB59385));
  EnregistrerCapture(*b, QStringLiteral("KrbsSkinButton_sans_skin_enfonce"));

  b->SetDown(false);
  // The pointer does not really move: hot is switched on by a hand-made enter event and cleared by
  // a leave event.
  QEnterEvent entree(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
  QApplication::sendEvent(b, &entree);
  EXPECT_TRUE(b->Hot());
  EXPECT_EQ(Pixel(*b, 0, 0), Rgb(0x800000));
  EXPECT_EQ(Pixel(*b, 5, 5), Rgb(0xD2BDB6));
  EnregistrerCapture(*b, QStringLiteral("KrbsSkinButton_sans_skin_survol"));

  QEvent sortie(QEvent::Leave);
  QApplication::sendEvent(b, &sortie);
  EXPECT_EQ(Pixel(*b, 5, 5), Rgb(clBtnFace));
}

TEST(KrbsSkinButton, CapturesAvecSkin) {
  TKrbsSkinData skin;
  GenererSkinDefaut(skin);
  skin.SetSkinJeuxCouleurs(JeuxCouleursReference());
  for (int j : {KJeuCouleursReference, KJeuCouleursViolette}) {
    skin.SetSkinJeuxCouleurs(JeuCouleursIntegre(j));
    QWidget w;
    w.resize(320, 40);
    w.setAutoFillBackground(true);
    auto* a = new TKrbsSkinButton(&w);
    auto* b = new TKrbsSkinButton(&w);
    auto* c = new TKrbsSkinButton(&w);
    a->setGeometry(5, 5, 90, 26);
    b->setGeometry(110, 5, 90, 26);
    c->setGeometry(215, 5, 90, 26);
    a->SetCaption(QStringLiteral("&Valider"));
    b->SetCaption(QStringLiteral("Annuler"));
    c->SetCaption(QStringLiteral("Aide"));
    b->setEnabled(false);
    c->SetGroupIndex(1);
    c->SetDown(true);
    // The parent is a plain QWidget, so each button is given the skin itself.
    a->SetKrSkinData(&skin);
    b->SetKrSkinData(&skin);
    c->SetKrSkinData(&skin);
    const QImage image = w.grab().toImage();
    // The face comes from the skin: not the unskinned button face.
    EXPECT_NE(image.pixel(50, 18) & 0xFFFFFFu, Rgb(clBtnFace));
    EnregistrerCapture(image, QStringLiteral("KrbsSkinButton_skin_") + JeuCouleursIntegre(j).Nom);
  }
}

TEST(KrFlatBoutonImage, BandeEtCellules) {
  QWidget w;
  auto* b = new TKrFlatBoutonImage(&w);
  EXPECT_EQ(b->size(), QSize(20, 20));
  // Without a strip nothing is drawn: the parent's background shows.
  w.resize(40, 40);
  w.setAutoFillBackground(true);
  QPalette pal = w.palette();
  pal.setColor(QPalette::Window, Qt::white);
  w.setPalette(pal);
  EXPECT_EQ(Pixel(w, 5, 5), 0xFFFFFFu);

  TBitmap bande;
  QImage image(120, 20, QImage::Format_RGB32);
  // Red holds the cell number times 10, so cellule() reads back which cell was painted: red 40
  // means cell 4.
  for (int i = 0; i < 6; ++i) {
    QPainter p(&image);
    p.fillRect(i * 20, 0, 20, 20, QColor(10 * i, 100, 200));
  }
  bande.SetImage(image);
  b->SetImage(&bande);
  EXPECT_EQ(b->size(), QSize(20, 20));
  auto cellule = [&] { return qRed(w.grab().toImage().pixel(5, 5)) / 10; };
  EXPECT_EQ(cellule(), 0);
  QEnterEvent entree(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
  QApplication::sendEvent(b, &entree);
  // The cells are 0 at rest, 1 disabled, 2 pressed, 3 down, 4 hot, 5 down and hot. Disabled wins
  // at the end, where the button is still down.
  EXPECT_EQ(cellule(), 4);
  QTest::mousePress(b, Qt::LeftButton);
  EXPECT_EQ(b->Cellule(), 2);
  QTest::mouseRelease(b, Qt::LeftButton);
  EXPECT_EQ(b->Cellule(), 0);  // hot cleared by the press, not down (no group)
  b->SetGroupIndex(1);
  b->SetEnfonce(true);
  EXPECT_EQ(cellule(), 3);
  QApplication::sendEvent(b, &entree);
  EXPECT_EQ(cellule(), 5);
  EnregistrerCapture(w, QStringLiteral("KrFlatBoutonImage_actif"));
  b->setEnabled(false);
  EXPECT_EQ(cellule(), 1);
  EnregistrerCapture(w, QStringLiteral("KrFlatBoutonImage_inactif"));
  b->SetImage(nullptr);
  EXPECT_EQ(Pixel(w, 5, 5), 0xFFFFFFu);
}

// A strip too narrow for its six cells (the 2 × 2 stand-in of a missing picture) draws nothing,
// once: painting never asks for another paint, which kept the event loop busy for ever (a greyed
// dialog's title band starved the program's idle turns).
TEST(KrFlatBoutonImage, UneBandeSansCellulesNeRedemandePasDePeinture) {
  class TCompteur : public QObject {
   public:
    int Peintures = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++Peintures;
      return false;
    }
  } compteur;
  for (const bool actif : {true, false}) {
    SCOPED_TRACE(actif);
    QWidget w;
    w.resize(40, 40);
    auto* b = new TKrFlatBoutonImage(&w);
    TBitmap bande;
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    bande.SetImage(image);
    b->SetImage(&bande);
    b->resize(20, 20);
    b->setEnabled(actif);
    // Counting starts here, so that only the paints from show() onwards matter.
    compteur.Peintures = 0;
    b->installEventFilter(&compteur);
    w.show();
    for (int tour = 0; tour < 20; ++tour) QCoreApplication::processEvents();
    EXPECT_GE(compteur.Peintures, 1);
    // If each paint asked for another, the count would climb with the 20 turns of the loop; the
    // limit of 2 leaves room for one repaint on showing.
    EXPECT_LE(compteur.Peintures, 2);
  }
}

TEST(KrFlatBoutonImage, Groupe) {
  QWidget w;
  // Siblings of other classes are not members of the group (a label beside the buttons was once
  // taken for one and called through).
  auto* libelle = new QLabel(QStringLiteral("x"), &w);
  auto* bouton = new TKrbsSkinButton(&w);
  // Same index as the image buttons but another class: it must stay out of their group and not go
  // down with them.
  bouton->SetGroupIndex(3);
  auto* a = new TKrFlatBoutonImage(&w);
  auto* b = new TKrFlatBoutonImage(&w);
  b->move(30, 0);
  a->SetGroupIndex(3);
  b->SetGroupIndex(3);
  int clics = 0;
  a->OnClick = [&](QObject*) { ++clics; };
  w.show();
  QTest::mouseClick(a, Qt::LeftButton);
  EXPECT_TRUE(a->GetEnfonce());
  EXPECT_EQ(clics, 1);
  QTest::mouseClick(b, Qt::LeftButton);
  EXPECT_TRUE(b->GetEnfonce());
  EXPECT_FALSE(a->GetEnfonce());
  QTest::mouseClick(b, Qt::LeftButton);
  EXPECT_TRUE(b->GetEnfonce());  // AllowAllUp false
  b->SetAllowAllUp(true);
  EXPECT_TRUE(a->AllowAllUp());  // the group takes it
  QTest::mouseClick(b, Qt::LeftButton);
  EXPECT_FALSE(b->GetEnfonce());
  EXPECT_EQ(libelle->text(), QStringLiteral("x"));
  EXPECT_FALSE(bouton->Down());
}

TEST(KrbsSkinButton, ObjetSkinDeTailleFixe) {
  // A skin object of resize mode 1 gives the button its area's size.
  TKrbsSkinData skin;
  auto face = std::make_unique<TBitmap>();
  QImage image(60, 22, QImage::Format_RGB32);
  image.fill(QColor(200, 210, 220));
  face->SetImage(image);
  skin.AjouterImageSkin(QStringLiteral("Face"), std::move(face));
  TObjetSkin objet;
  // b is not told any object name, so this is the one it looks for by itself.
  objet.Nom = QStringLiteral("button");
  objet.ModeRetaillage = 1;
  objet.Zones.insert(QStringLiteral("normal"), TZoneSkin{QStringLiteral("Face"), QRect(0, 0, 60, 22)});
  skin.AjouterObjetSkin(objet);
  TKrbsSkinButton b;
  b.SetKrSkinData(&skin);
  (void)b.grab();
  EXPECT_EQ(b.size(), QSize(60, 22));
  EXPECT_TRUE(b.mask().isEmpty());  // no mask area
  EXPECT_EQ(b.grab().toImage().pixel(30, 2) & 0xFFFFFFu, QColor(200, 210, 220).rgb() & 0xFFFFFFu);
}

TEST(KrbsSkinButton, MasqueDuSkinGardeLInterieur) {
  // The default skin's mask is black inside a rounded outline: the button keeps its inside and
  // loses its corners, and it shows in its parent's painting.
  TKrbsSkinData skin;
  GenererSkinDefaut(skin);
  QWidget parent;
  parent.resize(120, 60);
  auto* b = new TKrbsSkinButton(&parent);
  b->SetCaption(QStringLiteral("Oui"));
  b->setGeometry(10, 10, 75, 30);
  parent.show();
  b->SetKrSkinData(&skin);
  (void)parent.grab();
  ASSERT_FALSE(b->mask().isEmpty());
  // (37, 15) is the middle and (5, 5) lies just inside the rounding; (0, 0) and (74, 29) are
  // extreme corners of the 75 by 30 button and must be cut.
  EXPECT_TRUE(b->mask().contains(QPoint(37, 15)));
  EXPECT_TRUE(b->mask().contains(QPoint(5, 5)));
  EXPECT_FALSE(b->mask().contains(QPoint(0, 0)));
  EXPECT_FALSE(b->mask().contains(QPoint(74, 29)));
  const QImage vue = parent.grab().toImage();
  // The button sits at (10, 10), so its pixel (37, 3) is (47, 13) in the parent.
  EXPECT_EQ(vue.pixel(10 + 37, 10 + 3), b->grab().toImage().pixel(37, 3)) << "the button is drawn in its parent";
}
