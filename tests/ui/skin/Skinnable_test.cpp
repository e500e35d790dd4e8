#include "ui/skin/Skinnable.h"

#include <gtest/gtest.h>

#include <QPainter>

#include "support/ui/Captures.h"

namespace {

// A skinned widget: takes its skin data lazily when it paints, and paints with the scheme's
// darkest colour.
class TWidgetSkinne : public QWidget, public TSkinnableDelegue {
 public:
  explicit TWidgetSkinne(QWidget* parent = nullptr) : QWidget(parent), TSkinnableDelegue(this) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    SkinInformations().InitSiNecessaire();
    QPainter p(this);
    const TKrbsSkinData* skin = GetKrSkinData();
    p.fillRect(rect(), VersQColor(skin != nullptr ? skin->SkinJeuxCouleurs().CouleurSombre : clWhite));
  }
};

}  // namespace

TEST(Skinnable, DonnerLesDonneesAUneFenetreLesDonneAuxDescendantsSansDonnees) {
  TKrbsSkinData principale, autre;
  QWidget fenetre;
  auto* panneau = new TWidgetSkinne(&fenetre);
  auto* simple = new QWidget(panneau);              // not skinned: searched through
  auto* bouton = new TWidgetSkinne(simple);
  auto* dejaSkinne = new TWidgetSkinne(&fenetre);
  auto* sousDejaSkinne = new TWidgetSkinne(dejaSkinne);
  dejaSkinne->SetKrSkinData(&autre);
  EXPECT_EQ(sousDejaSkinne->GetKrSkinData(), &autre);

  int appels = 0;
  panneau->SetOnInitialiseSkinData([&](TKrbsSkinData* d) {
    EXPECT_EQ(d, &principale);
    ++appels;
  });
  TOutilSkinnable::PropagerSkinData(&fenetre, &principale);
  EXPECT_EQ(panneau->GetKrSkinData(), &principale);
  EXPECT_EQ(bouton->GetKrSkinData(), &principale) << "sous un widget non skinné";
  EXPECT_EQ(dejaSkinne->GetKrSkinData(), &autre) << "déjà initialisé : gardé";
  EXPECT_EQ(sousDejaSkinne->GetKrSkinData(), &autre);
  panneau->SetKrSkinData(&principale);
  EXPECT_EQ(appels, 1) << "mêmes données deux fois : un seul appel";

  TKrbsSkinData* trouvee = nullptr;
  EXPECT_TRUE(TOutilSkinnable::ChercherSkinData(bouton, trouvee));
  EXPECT_EQ(trouvee, &principale);
  EXPECT_TRUE(TOutilSkinnable::ChercherSkinData(simple, trouvee)) << "par les parents";
  EXPECT_EQ(trouvee, &principale);

  TOutilSkinnable::PropagerSkinData(&fenetre, nullptr);  // null resets every skinned child
  EXPECT_EQ(panneau->GetKrSkinData(), nullptr);
  EXPECT_EQ(bouton->GetKrSkinData(), nullptr);
  EXPECT_EQ(dejaSkinne->GetKrSkinData(), nullptr);
  EXPECT_EQ(sousDejaSkinne->GetKrSkinData(), nullptr);
}

TEST(Skinnable, RechercheParesseuseAuPremierDessin) {
  TKrbsSkinData skin;
  skin.SetSkinJeuxCouleurs(JeuCouleursIntegre(KJeuCouleursViolette));
  TWidgetSkinne fenetre;
  fenetre.resize(40, 20);
  auto* enfant = new TWidgetSkinne(&fenetre);
  enfant->setGeometry(10, 5, 20, 10);

  // No skinned ancestor holds skin data: nothing found.
  EXPECT_FALSE(enfant->SkinInformations().Init());
  (void)fenetre.grab();
  EXPECT_EQ(enfant->GetKrSkinData(), nullptr);

  fenetre.SkinInformations().ResetSkinData(false);
  fenetre.SkinInformations().SetKrSkinData(&skin);
  enfant->ResetSkinData(false);  // cleared alone, as a widget created later would be
  EXPECT_FALSE(enfant->IsInitialized());
  const QImage image = fenetre.grab().toImage();
  EXPECT_EQ(enfant->GetKrSkinData(), &skin) << "prises chez le parent en se dessinant";
  EXPECT_EQ(DepuisQColor(image.pixel(15, 8)), 0x80265Du);
  EnregistrerCapture(image, QStringLiteral("skinnable-violette"));
}

TEST(Skinnable, InterfaceParLeDictionnaireDesInterfaces) {
  TWidgetSkinne w;
  IPtr<ISkinnable> s = Interroger<ISkinnable>(static_cast<IInterface*>(static_cast<ISkinnable*>(&w)));
  ASSERT_NE(s.get(), nullptr);
  EXPECT_TRUE(s->GetUseSkinFont());
  s->SetUseSkinFont(false);
  EXPECT_FALSE(w.GetUseSkinFont());
  QWidget simple;
  EXPECT_EQ(TOutilSkinnable::Skinnable(&simple), nullptr);
  EXPECT_EQ(TOutilSkinnable::Skinnable(nullptr), nullptr);
  TKrbsSkinData* trouvee = reinterpret_cast<TKrbsSkinData*>(1);
  EXPECT_FALSE(TOutilSkinnable::ChercherSkinData(&simple, trouvee));
  EXPECT_EQ(trouvee, nullptr);
}
