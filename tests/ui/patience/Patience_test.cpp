/*
 * Checks that Patienter shows a TPatienter window around an action, disables the other windows
 * meanwhile, and frees it whether the action returns or throws. The action runs inside the call,
 * so the window is observed from there, and a QPointer tells afterwards that it was destroyed. The
 * remaining tests use the window directly or replace the routine through its hook.
 */
#include "ui/patience/Patience.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <stdexcept>

#include "support/ui/Captures.h"

namespace {

// Patienter gives no access to its window, so the tests look for it among the top-level widgets;
// null means none exists.
TPatienter* PatienterOuvert() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* p = dynamic_cast<TPatienter*>(w)) return p;
  return nullptr;
}

}  // namespace

TEST(Patience, MontreLeTextePendantLActionPuisLibereLaFenetre) {
  QWidget principale;
  principale.show();
  QPointer<TPatienter> vue;
  bool executee = false;
  Patienter(QStringLiteral("Chargement en cours ..."), [&] {
    vue = PatienterOuvert();
    // A failed ASSERT leaves only the lambda, not the test; executee then stays false and is
    // caught after the call.
    ASSERT_TRUE(vue);
    EXPECT_TRUE(vue->isVisible());
    EXPECT_EQ(vue->Texte()->text(), QStringLiteral("Chargement en cours ..."));
    EXPECT_EQ(vue->size(), QSize(TPatienter::KLargeur, TPatienter::KHauteur));
    EXPECT_FALSE(principale.isEnabled());
    EnregistrerCapture(*vue, QStringLiteral("patienter"));
    executee = true;
  });
  EXPECT_TRUE(executee);
  EXPECT_FALSE(vue);
  EXPECT_TRUE(principale.isEnabled());
}

TEST(Patience, MasqueEtLibereMemeQuandLActionLeve) {
  QWidget principale;
  principale.show();
  QPointer<TPatienter> vue;
  bool visible = false;
  EXPECT_THROW(Patienter(QStringLiteral("Chargement en cours ..."),
                         [&] {
                           vue = PatienterOuvert();
                           visible = vue && vue->isVisible();
                           // Nothing in the action closes the window, so its removal has to happen
                           // while the exception travels through Patienter.
                           throw std::runtime_error("échec");
                         }),
               std::runtime_error);
  EXPECT_TRUE(visible);
  EXPECT_FALSE(vue);
  EXPECT_EQ(PatienterOuvert(), nullptr);
  EXPECT_TRUE(principale.isEnabled());
}

TEST(Patience, UnTexteLargeElargitLaFenetre) {
  TPatienter p;
  p.SetTexte(QStringLiteral("Court"));
  EXPECT_EQ(p.width(), TPatienter::KLargeur);
  const QString long_ = QStringLiteral("Un texte bien plus large que la bande du bas de la fenêtre");
  p.SetTexte(long_);
  EXPECT_EQ(p.width(), QFontMetrics(p.Texte()->font()).horizontalAdvance(long_) + 16);
}

TEST(Patience, LaRoutineEstRemplacable) {
  const TypePatienter avant = CrochetPatienter;
  // Static, so the lambda can write to it without capturing anything.
  static QString vu;
  CrochetPatienter = [](const QString& ATexte, const std::function<void()>& AAction) {
    vu = ATexte;
    // The replacement takes over the whole job, including running the action.
    AAction();
  };
  int appels = 0;
  Patienter(QStringLiteral("Autre"), [&] { ++appels; });
  CrochetPatienter = avant;
  EXPECT_EQ(vu, QStringLiteral("Autre"));
  EXPECT_EQ(appels, 1);
}

TEST(Patience, LImageDuProgrammeAuDessusDuTexte) {
  // The window shows the program's picture (not a blank white square), without its magenta.
  TPatienter p;
  p.SetTexte(QStringLiteral("Chargement en cours ..."));
  p.show();
  const QImage image = p.grab().toImage();
  EnregistrerCapture(image, QStringLiteral("patienter_image"));
  const QRect zone = p.Image()->geometry();
  int dessines = 0;
  int magenta = 0;
  for (int y = zone.top(); y <= zone.bottom(); ++y)
    for (int x = zone.left(); x <= zone.right(); ++x) {
      // Masks out the alpha byte, so that only red, green and blue are compared.
      const QRgb c = image.pixel(x, y) & 0xFFFFFFu;
      dessines += c != 0xFFFFFFu;
      magenta += c == 0xFF00FFu;
    }
  EXPECT_GT(dessines, 1000);
  EXPECT_EQ(magenta, 0);
}
