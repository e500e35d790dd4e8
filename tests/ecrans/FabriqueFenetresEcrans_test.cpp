#include "ecrans/FabriqueFenetresEcrans.h"

#include <gtest/gtest.h>

#include "ecrans/EcranPrincipalRelais.h"
#include "foundation/kernel/ObjetInterfacable.h"
#include "ui/fenetres/I_MonsieurFiche.h"
#include "ui/graphics/I_GestionCacheImages.h"
#include "ui/patience/KrMerePatience.h"
#include "ui/skin/GestionSkin.h"
#include "support/ui/ReponsesMessages.h"

namespace {

// The service answer of the program, set for one test.
class ModeServiceForce {
 public:
  explicit ModeServiceForce(bool service) : FAncien(CrochetModeService) {
    CrochetModeService = service ? +[] { return true; } : +[] { return false; };
  }
  ~ModeServiceForce() { CrochetModeService = FAncien; }

 private:
  TypeModeService FAncien;
};

}  // namespace

TEST(FabriqueFenetresEcrans, InteractiveLesServicesDuToolkit) {
  ModeServiceForce interactif(false);
  TFabriqueFenetresEcrans fabrique;
  ASSERT_TRUE(TFabriqueFenetresEcrans::AvecEcrans());
  {
    TReponsesMessages boites;  // no skin file: the manager says so and runs without
    EXPECT_TRUE(Interroger<IGestionSkin>(fabrique.CreerGestionSkin(QString())));
  }
  EXPECT_TRUE(Interroger<IMonsieurFiche>(fabrique.CreerMonsieurFiche()));
  EXPECT_TRUE(Interroger<IGestionCacheImages>(fabrique.CreerGestionCacheImages()));
  const IPtr<IProgression> patience = fabrique.CreerPatience(QStringLiteral("Chargement"), 0);
  auto* fenetre = dynamic_cast<TKrMerePatience*>(patience.get());
  ASSERT_NE(fenetre, nullptr);
  EXPECT_EQ(fenetre->Caption(), QStringLiteral("Chargement"));
  bool fait = false;
  AppelsFenetresRelais().clear();
  fabrique.Patienter(QStringLiteral("Attente"), [&] { fait = true; });
  EXPECT_TRUE(fait);
  EXPECT_NE(dynamic_cast<TEcranPrincipalRelais*>(fabrique.CreerEcranPrincipal().get()), nullptr);
  EXPECT_TRUE(AppelsFenetresRelais().isEmpty());  // the real windows, not the recorder
}

TEST(FabriqueFenetresEcrans, UnServiceGardeLeComportementSansEcran) {
  ModeServiceForce service(true);
  TFabriqueFenetresEcrans fabrique;
  EXPECT_FALSE(TFabriqueFenetresEcrans::AvecEcrans());
  EXPECT_FALSE(Interroger<IGestionSkin>(fabrique.CreerGestionSkin(QString())));
  EXPECT_FALSE(Interroger<IMonsieurFiche>(fabrique.CreerMonsieurFiche()));
  const IPtr<IProgression> patience = fabrique.CreerPatience(QStringLiteral("Chargement"), 0);
  EXPECT_EQ(dynamic_cast<TKrMerePatience*>(patience.get()), nullptr);
  AppelsFenetresRelais().clear();
  bool fait = false;
  fabrique.Patienter(QStringLiteral("Attente"), [&] { fait = true; });
  EXPECT_TRUE(fait);
  EXPECT_EQ(AppelsFenetresRelais(), QStringList{QStringLiteral("Patienter(Attente)")});
  EXPECT_EQ(dynamic_cast<TEcranPrincipalRelais*>(fabrique.CreerEcranPrincipal().get()), nullptr);
}
