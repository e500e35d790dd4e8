/*
 * Checks the hint windows, from plain geometry up to live widgets. Balloon placement is tested on
 * fixed rectangles, then through the sequence a caller follows: CalcHintRect gives the size, the
 * caller moves the rectangle into place, and ActivateHintData takes the data and shows the hint.
 * Further tests send input to a second window to see what closes a hint, and watch the
 * application-wide tooltip animation setting while one shows.
 */
#include "ui/controls/KrHint.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

#include "support/ui/Captures.h"
#include "ui/controls/KrFrame.h"

// In the second case the control's middle is 1860 + 50 / 2 = 1885. A balloon from 1880 would end
// at 2030, past 1920, so it moves to 1885 - 150 = 1735. In the third, 1060 + 40 passes 1080, so
// the top becomes 1020. Each axis is decided on its own.
TEST(KrHintBulle, PlacementContreLeControle) {
  const QRect moniteur(0, 0, 1920, 1080);
  struct Cas {
    QRect Bulle, Controle;
    QRect Attendu;
    int Coin;
  };
  const Cas cas[] = {
      // Below and right of the control: beak top-left.
      {{100, 120, 150, 40}, {90, 100, 50, 20}, {100, 120, 150, 40}, cbHautGauche},
      // Near the right edge: shifted left, its right edge at the control's middle, beak on the right.
      {{1880, 520, 150, 40}, {1860, 500, 50, 20}, {1885 - 150, 520, 150, 40}, cbHautDroit},
      // Near the bottom edge: moved up, its bottom at the control's middle, beak at the bottom.
      {{100, 1060, 150, 40}, {90, 1050, 50, 20}, {100, 1060 - 40, 150, 40}, cbBasGauche},
      // Both: bottom-right.
      {{1880, 1060, 150, 40}, {1860, 1050, 50, 20}, {1885 - 150, 1060 - 40, 150, 40}, cbBasDroit},
  };
  for (const Cas& c : cas) {
    int coin = -1;
    EXPECT_EQ(TKrHintBulle::Placer(c.Bulle, c.Controle, moniteur, coin), c.Attendu) << c.Bulle.x() << "," << c.Bulle.y();
    EXPECT_EQ(coin, c.Coin);
  }
}

TEST(KrHintBulle, TailleEtRegion) {
  TKrHintBulle bulle;
  const QString texte = QStringLiteral("Un texte d'aide assez long pour passer à la ligne plusieurs fois de suite");
  const QRect r = bulle.CalcHintRect(1000, texte, nullptr);
  // The text wraps at 200 pixels even though 1000 is passed as the maximum, so the expected size
  // is built on a measure made with that width.
  const QRect mesure = bulle.fontMetrics().boundingRect(QRect(0, 0, 200, 0), Qt::TextWordWrap, texte);
  EXPECT_LE(mesure.width(), 200);
  EXPECT_EQ(bulle.Rayon(), 8);
  EXPECT_EQ(r.width(), mesure.width() + 6 + 2 * 8 + 10);
  EXPECT_EQ(r.height(), mesure.height() + 2 + 10);
  const QRect court = bulle.CalcHintRect(1000, QStringLiteral("i"), nullptr);
  EXPECT_LE(bulle.Rayon(), court.height() / 2);

  for (int coin = 0; coin < 4; ++coin) {
    const QRegion region = TKrHintBulle::RegionBulle(120, 50, 8, coin);
    // Both arrays are indexed by corner: top left, top right, bottom left, bottom right. The last
    // pixel of a 120 by 50 region is (119, 49). Each tip is read 2 pixels inside its corner, and
    // the extreme pixel diagonally opposite must be cut away by the radius of 8.
    const QPoint pointe[] = {{2, 2}, {117, 2}, {2, 47}, {117, 47}};
    const QPoint oppose[] = {{119, 49}, {0, 49}, {119, 0}, {0, 0}};
    EXPECT_TRUE(region.contains(pointe[coin])) << coin;   // the beak's tip
    EXPECT_FALSE(region.contains(oppose[coin])) << coin;  // a rounded corner
    EXPECT_TRUE(region.contains(QPoint(60, 25))) << coin;
  }
}

TEST(KrHintBulle, ProcheDuBordDroitDeLEcran) {
  QWidget fenetre;
  const QRect ecran = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(ecran.size(), QSize(1920, 1080));  // the tests' offscreen desktop
  // With a desktop starting at 0, right() is 1919: the window starts at 1819, the control at 1849
  // and the hint is asked for at 1859, which leaves 61 pixels, fewer than this text needs.
  fenetre.setGeometry(ecran.right() - 100, ecran.top() + 100, 80, 60);
  auto* controle = new QWidget(&fenetre);
  controle->setGeometry(30, 10, 40, 20);
  fenetre.show();
  TKrHintBulle bulle;
  auto data = std::make_unique<TKrHintData>();
  data->HintControl = controle;
  const QString texte = QStringLiteral("Aide du contrôle");
  // The data is only lent here; it is moved into the hint below, so this call has to come first.
  QRect r = bulle.CalcHintRect(200, texte, data.get());
  const QPoint coin = controle->mapToGlobal(QPoint(0, controle->height()));
  r.moveTo(coin.x() + 10, coin.y());
  bulle.ActivateHintData(r, texte, std::move(data));
  EXPECT_TRUE(bulle.isVisible());
  EXPECT_LE(bulle.geometry().right(), ecran.right());
  EXPECT_TRUE(bulle.CoinBec() == cbHautDroit || bulle.CoinBec() == cbBasDroit);
  const QPoint milieu = controle->mapToGlobal(QPoint(controle->width() / 2, 0));
  EXPECT_EQ(bulle.geometry().x() + bulle.width(), milieu.x());
  EnregistrerCapture(bulle, QStringLiteral("KrHintBulle"));
  bulle.hide();
}

TEST(KrHint, SensibleClavier) {
  QWidget autre;
  autre.show();
  // The hint data holds a plain pointer to it, so it is declared before the hint and outlives it.
  TKrHintProprietes proprietes;
  proprietes.SensibleClavier = false;
  TKrHint hint;
  auto data = std::make_unique<TKrHintData>();
  data->Proprietes = &proprietes;
  hint.ActivateHintData(QRect(10, 10, 100, 20), QStringLiteral("aide"), std::move(data));
  ASSERT_TRUE(hint.isVisible());
  QKeyEvent touche(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  // Sent to another window: the hint has to notice input that is not addressed to it.
  QApplication::sendEvent(&autre, &touche);
  EXPECT_TRUE(hint.isVisible());
  QMouseEvent clic(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&autre, &clic);
  EXPECT_FALSE(hint.isVisible());

  // Keyboard-sensitive (the default): a key hides it.
  proprietes.SensibleClavier = true;
  hint.ActivateHint(QRect(10, 10, 100, 20), QStringLiteral("aide"));
  QApplication::sendEvent(&autre, &touche);
  EXPECT_FALSE(hint.isVisible());
}

TEST(KrHintSansAnimation, AnimationCoupeePendantLAffichage) {
  const bool general = QApplication::isEffectEnabled(Qt::UI_General);
  const bool avant = QApplication::isEffectEnabled(Qt::UI_AnimateTooltip);
  // UI_General is the master switch: while it is off, isEffectEnabled answers false for the
  // tooltip effect too. Both are process-wide, so their old values are put back at the end.
  QApplication::setEffectEnabled(Qt::UI_General, true);
  QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, true);
  // The hint notes the setting while it shows.
  class THintEspion : public TKrHintSansAnimation {
   public:
    bool AnimationPendant = true;

   protected:
    void showEvent(QShowEvent* e) override {
      // Read while ActivateHint is still running; once that call returns, the setting must be on
      // again although the hint still shows.
      AnimationPendant = QApplication::isEffectEnabled(Qt::UI_AnimateTooltip);
      TKrHintSansAnimation::showEvent(e);
    }
  } hint;
  hint.ActivateHint(QRect(0, 0, 50, 20), QStringLiteral("x"));
  EXPECT_FALSE(hint.AnimationPendant);
  EXPECT_TRUE(QApplication::isEffectEnabled(Qt::UI_AnimateTooltip));
  hint.hide();
  QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, avant);
  QApplication::setEffectEnabled(Qt::UI_General, general);
}

TEST(KrFrame, SansContenu320Sur240) {
  class TCadreVide : public TKrFrame {
   public:
    using TKrFrame::TKrFrame;
  };
  TCadreVide cadre;
  EXPECT_EQ(cadre.size(), QSize(320, 240));
}
