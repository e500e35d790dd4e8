/*
 * Checks which windows the factory creates, depending on whether the program runs interactively or
 * as a service. The first two tests force the answer through the global CrochetModeService hook,
 * then look at the real type of what the factory returns and at the calls kept by the shared
 * AppelsFenetresRelais recorder. The last one feeds ProgrammeAvecEcrans a table of command lines
 * and environments, without touching the hook.
 */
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
  // The hook is a plain function pointer, so the lambdas cannot capture `service`. The unary plus
  // turns each one into a pointer, which gives both branches of the conditional the same type.
  explicit ModeServiceForce(bool service) : FAncien(CrochetModeService) {
    CrochetModeService = service ? +[] { return true; } : +[] { return false; };
  }
  // Puts back the earlier hook even when an ASSERT leaves the test early.
  ~ModeServiceForce() { CrochetModeService = FAncien; }

 private:
  TypeModeService FAncien;
};

}  // namespace

TEST(FabriqueFenetresEcrans, InteractiveLesServicesDuToolkit) {
  // Set before the factory is created and kept until the test ends, so all its calls see the same
  // mode.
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
  // The cast tells the real waiting window from a progress object without a screen.
  auto* fenetre = dynamic_cast<TKrMerePatience*>(patience.get());
  ASSERT_NE(fenetre, nullptr);
  EXPECT_EQ(fenetre->Caption(), QStringLiteral("Chargement"));
  bool fait = false;
  // The recorder is global, so calls left by other code are cleared before the check at the end.
  AppelsFenetresRelais().clear();
  // The flag is captured by reference and read just after, so the work must be finished when
  // Patienter returns.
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
  // Cleared after CreerPatience, so the list compared below holds what Patienter and nothing
  // earlier recorded.
  AppelsFenetresRelais().clear();
  bool fait = false;
  fabrique.Patienter(QStringLiteral("Attente"), [&] { fait = true; });
  EXPECT_TRUE(fait);
  // The work still runs in a service, but the wait goes to the recorder, with its title, instead
  // of a window.
  EXPECT_EQ(AppelsFenetresRelais(), QStringList{QStringLiteral("Patienter(Attente)")});
  EXPECT_EQ(dynamic_cast<TEcranPrincipalRelais*>(fabrique.CreerEcranPrincipal().get()), nullptr);
}

// Windows or console, from the command line and the environment the program starts with.
TEST(FabriqueFenetresEcrans, FenetresSeulementInteractivesEtAvecUnePlateformeQuiLesOuvre) {
  // Each row gives the arguments, the environment and the expected answer. For example,
  // "wayland;xcb" with DISPLAY=:0 gives windows because the second platform of the list can open,
  // while "wayland" alone with the same DISPLAY does not.
  const struct {
    const char* cas;
    QStringList arguments;  // after the program's path
    QStringList environnement;  // NAME=value
    bool fenetres;
  } cas[] = {
      {"rien: une session SSH sans affichage", {}, {}, false},
      {"X11", {}, {"DISPLAY=:0"}, true},
      {"Wayland", {}, {"WAYLAND_DISPLAY=wayland-0"}, true},
      {"DISPLAY vide", {}, {"DISPLAY="}, false},
      {"offscreen", {"127.0.0.1", "49300"}, {"QT_QPA_PLATFORM=offscreen"}, true},
      {"offscreen avec options", {}, {"QT_QPA_PLATFORM=offscreen:configfile=/tmp/e.json"}, true},
      {"xcb sans DISPLAY", {}, {"QT_QPA_PLATFORM=xcb"}, false},
      {"xcb avec DISPLAY", {}, {"QT_QPA_PLATFORM=xcb", "DISPLAY=:1"}, true},
      {"wayland sans WAYLAND_DISPLAY", {}, {"QT_QPA_PLATFORM=wayland", "DISPLAY=:0"}, false},
      {"liste: wayland puis xcb", {}, {"QT_QPA_PLATFORM=wayland;xcb", "DISPLAY=:0"}, true},
      {"-platform l'emporte", {"-platform", "offscreen"}, {"QT_QPA_PLATFORM=xcb"}, true},
      {"--platform xcb sans affichage", {"--platform", "xcb"}, {"QT_QPA_PLATFORM=offscreen"}, false},
      {"service", {"127.0.0.1", "49300", "-svc"}, {"DISPLAY=:0"}, false},
      {"service /SVC", {"/SVC"}, {"QT_QPA_PLATFORM=offscreen"}, false},
      {"installation", {"-InstallerServiceNT", "-Identifiant", "R", "-install"}, {"DISPLAY=:0"}, false},
      {"suppression", {"/DesinstallerServiceNT"}, {"DISPLAY=:0"}, false},
      {"suppression de tous", {"-DesinstallerServicesNTCorvane", "-Critere", "x"}, {"DISPLAY=:0"}, false},
      {"après --, rien n'est lu", {"--", "-InstallerServiceNT"}, {"DISPLAY=:0"}, true},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.cas);
    // Starts empty, so the display settings of the machine running the tests cannot change a
    // result.
    QProcessEnvironment environnement;
    // Splits at the first "=" only: the name is the first section and the value is all the rest.
    // "QT_QPA_PLATFORM=offscreen:configfile=/tmp/e.json" thus keeps its second "=", and "DISPLAY="
    // gives a variable that is present but empty.
    for (const QString& v : c.environnement) environnement.insert(v.section(u'=', 0, 0), v.section(u'=', 1));
    // The program's path comes first, as in a real argument list, and the row's arguments follow
    // it.
    EXPECT_EQ(TFabriqueFenetresEcrans::ProgrammeAvecEcrans(QStringList{QStringLiteral("/opt/RelaisVELIMAR")} + c.arguments,
                                                           environnement),
              c.fenetres);
  }
}
