/*
 * Drives the TKrSkinPatience waiting window through its IProgression interface and checks the
 * effect on the window's own widgets. Option bits choose what shows (bar or endless gauge,
 * information text, button) and how the value moves, and they can be changed while the window
 * lives. Reference counting governs its lifetime: the window goes with the last IProgression
 * reference. The refresh test replaces the clock by a manual one, so time passes only when the
 * test advances it.
 */
#include "ui/patience/KrMerePatience.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPointer>
#include <QTest>

#include "support/HorlogeManuelle.h"
#include "support/ui/Captures.h"
#include "ui/controls/KrbsSkinButton.h"
#include "ui/controls/KrbsSkinCtrls.h"
#include "ui/graphics/JeuxCouleurs.h"
#include "ui/saisie/KrGaugeInfinie.h"

namespace {

namespace OP = OptionsProgression;

// Holds one window under two views. Only Progression counts as a reference; Patience is a plain
// pointer that dangles once the last reference is gone. Patience must be declared first, because
// Progression is initialised from it.
struct TFenetre {
  explicit TFenetre(uint8_t AOptions, const QString& ATexte = QStringLiteral("Connexion au serveur de données"))
      : Patience(TKrSkinPatience::CreerAvecTexte(ATexte, AOptions, nullptr)), Progression(Patience) {}
  TKrSkinPatience* Patience;
  IPtr<IProgression> Progression;
};

}  // namespace

TEST(KrMerePatience, SansOptionBarreSansTexteNiBouton) {
  TFenetre f(0);
  TKrSkinPatience& p = *f.Patience;
  EXPECT_FALSE(p.BarreProgression()->isHidden());
  EXPECT_TRUE(p.JaugeInfinie()->isHidden());
  EXPECT_TRUE(p.LabelInfo()->isHidden());
  EXPECT_TRUE(p.BoutonInterrompre()->isHidden());
  EXPECT_GE(p.width(), 416);
  EXPECT_GE(p.height(), 96);
  EXPECT_EQ(p.LabelPatienter()->text(), QStringLiteral("Veuillez patienter."));
  EXPECT_EQ(p.Caption(), QStringLiteral("Connexion au serveur de données"));
  EXPECT_EQ(f.Progression->GetOptions(), 0);
  // Inside the 8-pixel border: the logo square as high as the client area, the texts to its
  // right, the bar to the client area's right edge.
  const int client = p.height() - 2 * TKrCustomPatienceSkinnable::KBordure;
  // At the minimum height of 96 the client area is 96 - 16 = 80 high, so the logo is an 80-pixel
  // square and the texts start at 8 + 80 + 4 = 92.
  EXPECT_EQ(p.Logo()->geometry(), QRect(8, 8, client, client));
  EXPECT_EQ(p.LabelTexte()->x(), 8 + client + 4);
  // QRect::right() is the last pixel covered: in a window 416 wide it is 407, which leaves pixels
  // 408 to 415 for the border.
  EXPECT_EQ(p.BarreProgression()->geometry().right(), p.width() - 9);
  f.Progression->SetValeur(40);
  f.Progression->Afficher();
  EXPECT_TRUE(p.isVisible());
  EnregistrerCapture(p, QStringLiteral("patience_options0"));
  f.Progression->Masquer();
  EXPECT_FALSE(p.isVisible());
}

TEST(KrMerePatience, OptionsJaugeTexteEtBouton) {
  TFenetre f(OP::JaugeInfinie | OP::TexteInfo | OP::Interruptible);
  TKrSkinPatience& p = *f.Patience;
  EXPECT_TRUE(p.BarreProgression()->isHidden());
  // The unused bar is also moved out of the window, not just hidden.
  EXPECT_EQ(p.BarreProgression()->y(), -100);
  EXPECT_FALSE(p.JaugeInfinie()->isHidden());
  EXPECT_TRUE(p.Jauge()->StartAuto());
  EXPECT_FALSE(p.LabelInfo()->isHidden());
  auto* bouton = static_cast<TKrbsSkinButton*>(p.BoutonInterrompre());
  EXPECT_EQ(bouton->Caption(), QStringLiteral("&Interrompre"));
  EXPECT_EQ(bouton->x(), p.LabelPatienter()->x() + p.LabelPatienter()->width() + 4);
  const int hauteur = p.height();
  f.Progression->SetTexteInfoProgression(QStringLiteral("Lecture des fiches\nsur plusieurs lignes\net encore une"));
  EXPECT_GT(p.height(), hauteur);
  EXPECT_GT(p.JaugeInfinie()->y(), p.LabelInfo()->y());
  f.Progression->Afficher();
  EnregistrerCapture(p, QStringLiteral("patience_jauge_bouton"));
  EXPECT_FALSE(f.Progression->InterruptionDemandee());
  QTest::mouseClick(bouton, Qt::LeftButton);
  EXPECT_TRUE(f.Progression->InterruptionDemandee());

  // Options take effect on a window already showing: the gauge is hidden and its animation
  // stopped, and the bar comes back.
  f.Progression->SetOptions(0);
  EXPECT_TRUE(p.JaugeInfinie()->isHidden());
  EXPECT_FALSE(p.Jauge()->StartAuto());
  EXPECT_TRUE(p.BoutonInterrompre()->isHidden());
  EXPECT_FALSE(p.BarreProgression()->isHidden());
}

TEST(KrMerePatience, ValeursMontantesEtDecompte) {
  {
    TFenetre f(OP::Decompte);
    IProgression& p = *f.Progression;
    // Counting down starts from the top, so a new maximum becomes the value.
    p.SetValeurMax(4);
    EXPECT_EQ(f.Patience->Valeur(), 4u);
    p.SetValeurMin(2);  // counting down: the value stays
    EXPECT_EQ(f.Patience->Valeur(), 4u);
    p.Avancer(10);  // 4 - 4 = 0, then raised to the minimum
    EXPECT_EQ(f.Patience->Valeur(), 2u);
    // The value is still 2 and the maximum still 4, so Avancer(10) can only take the 2 that
    // remain. It stops at 0, where an unsigned subtraction would wrap.
    p.SetValeurMin(0);
    p.SetValeurMax(4);
    p.Avancer(10);
    EXPECT_EQ(f.Patience->Valeur(), 0u);
    p.SetValeur(3);
    p.SetValeurMax(4);  // the same maximum: nothing, even counting down
    EXPECT_EQ(f.Patience->Valeur(), 3u);
    EXPECT_EQ(f.Patience->Barre()->Value(), 3);
    EXPECT_EQ(f.Patience->Barre()->MaxValue(), 4);
  }
  {
    TFenetre f(OP::Restant);
    IProgression& p = *f.Progression;
    p.SetValeurMin(10);  // counting up: the value follows the minimum
    EXPECT_EQ(f.Patience->Valeur(), 10u);
    p.Avancer(30);
    EXPECT_EQ(f.Patience->Valeur(), 40u);
    // This option shows what is left instead of the value: 100 - 40 = 60, the maximum being 100
    // without having been set.
    EXPECT_EQ(f.Patience->TexteBarre(), QStringLiteral("60"));
    // In 32 bits, 40 + UINT32_MAX would wrap to 39 and the bar would move backwards; the value has
    // to stop at 100.
    p.Avancer(UINT32_MAX);  // past the maximum (and past 32 bits)
    EXPECT_EQ(f.Patience->Valeur(), 100u);
    EXPECT_EQ(f.Patience->Barre()->Value(), 100);
    p.SetOptions(0);
    EXPECT_EQ(f.Patience->TexteBarre(), QStringLiteral("100"));
  }
}

TEST(KrMerePatience, RafraichissementLimiteAUneFoisParDemiSeconde) {
  // Installed before the window is created, so that the window reads this clock from the start.
  THorlogeManuelleInstallee horloge;
  horloge->Avancer(10'000);
  TFenetre f(OP::RafraichirLimite);
  TKrSkinPatience& p = *f.Patience;
  // Puts the creation more than half a second back, so the next change is drawn at once and starts
  // a new interval.
  horloge->Avancer(1'000);
  const int avant = p.NombreRafraichissements();
  f.Progression->SetValeur(10);
  horloge->Avancer(100);
  f.Progression->SetValeur(20);
  EXPECT_EQ(p.NombreRafraichissements(), avant + 1);
  EXPECT_EQ(p.Barre()->Value(), 10);
  EXPECT_EQ(p.Valeur(), 20u);
  // 100 + 400 makes 500 since the last drawing, so this change is drawn. The bar jumps from 10 to
  // 25, because the 20 held back was stored in the meantime.
  horloge->Avancer(400);
  f.Progression->Avancer(5);
  EXPECT_EQ(p.NombreRafraichissements(), avant + 2);
  EXPECT_EQ(p.Barre()->Value(), 25);

  // Without the option every change shows.
  f.Progression->SetOptions(0);
  f.Progression->SetValeur(30);
  f.Progression->SetValeur(31);
  // Two more than before, one for each SetValeur; SetOptions itself adds none.
  EXPECT_EQ(p.NombreRafraichissements(), avant + 4);
}

TEST(KrMerePatience, DesactiveLesAutresFenetresEtSeLibereAvecSaDerniereReference) {
  QWidget autre;
  autre.show();
  QPointer<QWidget> garde;
  {
    TFenetre f(0);
    garde = f.Patience;
    f.Progression->Afficher();
    EXPECT_FALSE(autre.isEnabled());
    EXPECT_EQ(f.Patience->FenetresDesactivees(), 1);
    QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(f.Patience, &echap);
    EXPECT_FALSE(f.Patience->isVisible());
    EXPECT_TRUE(autre.isEnabled());
    f.Progression->Afficher();
    EXPECT_FALSE(autre.isEnabled());
    // A second reference keeps the window alive when the first is dropped. It is released at the
    // end of the block, while the window is still showing, so destruction must also enable the
    // other windows again.
    IPtr<IProgression> seconde = f.Progression;
    f.Progression = nullptr;
    EXPECT_TRUE(garde);
  }
  EXPECT_FALSE(garde);
  EXPECT_TRUE(autre.isEnabled());
}

TEST(KrMerePatience, CreationParDefaut) {
  IPtr<IProgression> p(TKrSkinPatience::Creer());
  auto* fenetre = dynamic_cast<TKrSkinPatience*>(p.get());
  ASSERT_NE(fenetre, nullptr);
  EXPECT_EQ(fenetre->Caption(), QStringLiteral("Traitement en cours ..."));
  EXPECT_EQ(p->GetOptions(), OP::JaugeInfinie);
  void* skinnable = nullptr;
  ASSERT_EQ(p->QueryInterface(ISkinnable::IID, &skinnable), S_OK_);
  // QueryInterface hands over a reference of its own. Without this release the count would not
  // reach zero and the window would outlive the test.
  static_cast<ISkinnable*>(skinnable)->_Release();
}

TEST(KrMerePatience, LogoEtContenuDansLeCadre) {
  // What the user sees: the logo (drawn in the reference scheme, its magenta corners
  // transparent), and nothing of the contents over the 8-pixel border, whatever shows.
  const uint8_t options[] = {0, OP::JaugeInfinie | OP::TexteInfo | OP::Interruptible};
  for (uint8_t o : options) {
    SCOPED_TRACE(testing::Message() << "options " << int(o));
    TFenetre f(o);
    TKrSkinPatience& p = *f.Patience;
    if (o & OP::TexteInfo) f.Progression->SetTexteInfoProgression(QStringLiteral("Lecture des fiches"));
    f.Progression->Afficher();
    const QImage image = p.grab().toImage();
    EnregistrerCapture(image, QStringLiteral("patience_logo_options%1").arg(o));

    const QRect logo = p.Logo()->geometry();
    int couleursDuLogo = 0;
    int magenta = 0;
    for (int y = logo.top(); y <= logo.bottom(); ++y)
      for (int x = logo.left(); x <= logo.right(); ++x) {
        const TColor c = DepuisQColor(image.pixel(x, y));
        couleursDuLogo += c == JeuxCouleursReference().CouleurMoyen1 || c == JeuxCouleursReference().CouleurFoncee;
        magenta += c == clFuchsia;
      }
    // The two scheme colours must fill over a quarter of the square: more than 1600 pixels out of
    // 6400 for an 80-pixel logo.
    EXPECT_GT(couleursDuLogo, logo.width() * logo.height() / 4);
    EXPECT_EQ(magenta, 0);

    const QRect interieur = p.rect().adjusted(8, 8, -8, -8);
    // Direct children only, because geometry() is relative to the parent and deeper widgets would
    // not be in the window's coordinates.
    for (QWidget* enfant : p.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (!enfant->isHidden()) {
        EXPECT_TRUE(interieur.contains(enfant->geometry())) << enfant->metaObject()->className();
      }
    }
    const TColor fond = DepuisQColor(p.palette().color(QPalette::Window).rgb());
    // One point in the middle of each side, four pixels in, which is halfway across the border.
    for (const QPoint& bord : {QPoint(4, p.height() / 2), QPoint(p.width() - 5, p.height() / 2), QPoint(p.width() / 2, 4),
                               QPoint(p.width() / 2, p.height() - 5)})
      EXPECT_EQ(DepuisQColor(image.pixel(bord)), fond) << bord.x() << "," << bord.y();
    f.Progression->Masquer();
  }
}
