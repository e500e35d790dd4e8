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

namespace {

// A control of the skin pack: its own skin-data property, reached through the pack's skin link.
class TWidgetPack : public QWidget, public TControleSkinPack, public TSkinnableDeleguePack {
 public:
  explicit TWidgetPack(QWidget* parent = nullptr, TClassePack AClasse = TClassePack::Controle)
      : QWidget(parent), TControleSkinPack(AClasse), TSkinnableDeleguePack(this) {}

 protected:
  void paintEvent(QPaintEvent*) override { SkinInformations().InitSiNecessaire(); }
};

}  // namespace

TEST(Skinnable, LeLienDUnControleDuPackDiffereDeCeluiDUnControleDeLaBibliotheque) {
  // The same steps on a class-library control (TKrCustomSkinnable) and on a pack control
  // (TKrBSCustomSkinnable), each with a skinned child that has no data of its own.
  struct TCas {
    const char* Nom;
    bool Pack;
    int AppelsApresDeuxFois;     // the same data set twice
    bool EnfantGardeApresNul;    // the parent given null
    bool EnfantGardeApresReset;  // the parent reset with its children
  };
  const TCas cas[] = {
      {"bibliothèque", false, 1, false, false},
      {"pack", true, 2, true, true},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Nom);
    TKrbsSkinData skin;
    QWidget fenetre;
    QWidget* parent = c.Pack ? static_cast<QWidget*>(new TWidgetPack(&fenetre)) : new TWidgetSkinne(&fenetre);
    ISkinnable* lien = TOutilSkinnable::Skinnable(parent);
    ASSERT_NE(lien, nullptr);
    auto* enfant = new TWidgetSkinne(parent);
    int appels = 0;
    lien->SetOnInitialiseSkinData([&](TKrbsSkinData* d) {
      EXPECT_EQ(d, &skin);
      ++appels;
    });
    lien->SetKrSkinData(&skin);
    EXPECT_EQ(enfant->GetKrSkinData(), &skin);
    lien->SetKrSkinData(&skin);
    EXPECT_EQ(appels, c.AppelsApresDeuxFois);
    // An unchanged value is not handed on again.
    enfant->ResetSkinData(false);
    lien->SetKrSkinData(&skin);
    EXPECT_EQ(enfant->GetKrSkinData(), nullptr);
    enfant->SetKrSkinData(&skin);

    appels = 0;
    lien->SetKrSkinData(nullptr);
    EXPECT_EQ(appels, 0) << "null fires nothing";
    EXPECT_FALSE(lien->IsInitialized());
    EXPECT_EQ(enfant->GetKrSkinData(), c.EnfantGardeApresNul ? &skin : nullptr);

    enfant->SetKrSkinData(&skin);
    lien->SetKrSkinData(&skin);
    lien->ResetSkinData(true);
    EXPECT_EQ(lien->GetKrSkinData(), nullptr);
    EXPECT_EQ(enfant->GetKrSkinData(), c.EnfantGardeApresReset ? &skin : nullptr);
    lien->SetKrSkinData(&skin);
    lien->ResetSkinData(false);
    EXPECT_EQ(lien->GetKrSkinData(), nullptr);
    EXPECT_EQ(enfant->GetKrSkinData(), &skin) << "without the children: the control alone";
  }
}

TEST(Skinnable, LeLienDuPackLitEtEcritLaProprieteDuControle) {
  TKrbsSkinData skin, autre;
  // The pack link's data is the control's own property, both ways.
  TWidgetPack controle;
  controle.SetSkinData(&skin);
  EXPECT_EQ(controle.GetKrSkinData(), &skin);
  EXPECT_TRUE(controle.IsInitialized());
  controle.SetKrSkinData(&autre);
  EXPECT_EQ(controle.SkinData(), &autre);

  // A base control given null forgets its skin object; another value is read afresh too.
  for (auto classe : {TControleSkinPack::TClassePack::Controle, TControleSkinPack::TClassePack::Edition,
                      TControleSkinPack::TClassePack::PageControl}) {
    TWidgetPack c(nullptr, classe);
    c.SetKrSkinData(&skin);
    c.SetSkinIndex(3);
    c.SetKrSkinData(&skin);
    EXPECT_EQ(c.SkinIndex(), 3) << "unchanged: kept";
    c.SetKrSkinData(nullptr);
    EXPECT_EQ(c.SkinIndex(), -1);
  }

  // A widget that is none of the pack's controls: nothing read or written.
  QWidget simple;
  TKrBSCustomSkinnable lien(&simple);
  TKrbsSkinData* valeur = &autre;
  lien.AccesSkinData(false, false, valeur);
  EXPECT_EQ(valeur, &autre);
  lien.SetKrSkinData(&skin);
  EXPECT_EQ(lien.GetKrSkinData(), nullptr);
  EXPECT_FALSE(lien.IsInitialized());

  // The lazy look-up when the control first paints.
  TWidgetSkinne fenetre;
  fenetre.resize(40, 20);
  auto* pack = new TWidgetPack(&fenetre);
  pack->setGeometry(0, 0, 20, 20);
  int appels = 0;
  pack->SetOnInitialiseSkinData([&](TKrbsSkinData*) { ++appels; });
  fenetre.SkinInformations().SetKrSkinData(&skin);
  EXPECT_EQ(pack->SkinData(), &skin);
  pack->ResetSkinData(false);
  appels = 0;
  EXPECT_FALSE(pack->SkinInformations().IsInitialized());
  (void)fenetre.grab();
  EXPECT_EQ(pack->SkinData(), &skin);
  EXPECT_EQ(appels, 1);
}
