/*
 * Chooses between real windows and the windowless factory it derives from. ProgrammeAvecEcrans
 * answers from arguments and environment alone, so it needs no application object; AvecEcrans
 * answers from the one actually running. Each creation method tests AvecEcrans again and passes
 * the call to the base class when there are no screens.
 */
#include "ecrans/FabriqueFenetresEcrans.h"

#include <QApplication>
#include <algorithm>

#include "ecrans/EcranPrincipalRelais.h"
#include "ecrans/TraductionsQt.h"
#include "foundation/application/ApplicationBibliotheque.h"
#include "foundation/service/ServiceNTCorvane.h"
#include "ui/aide/MonsieurFiche.h"
#include "ui/graphics/GestionCacheImages.h"
#include "ui/patience/KrMerePatience.h"
#include "ui/patience/Patience.h"
#include "ui/saisie/I_Saisies.h"
#include "ui/skin/GestionSkin.h"

bool TFabriqueFenetresEcrans::AvecEcrans() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr && !ApplicationEnModeService();
}

namespace {

// A name of Qt's platform list ("name:options") opens windows in that environment.
bool PlateformeAvecFenetres(const QString& entree, const QProcessEnvironment& environnement) {
  // Options are cut off before the comparison: "xcb:a=b" is treated as "xcb".
  const QString nom = entree.section(u':', 0, 0).trimmed();
  if (nom.isEmpty()) return false;
  if (nom == QLatin1String("xcb")) return !environnement.value(QStringLiteral("DISPLAY")).isEmpty();
  // The prefix test also accepts variants such as wayland-egl. A name that is neither xcb nor
  // wayland is accepted without looking at a display variable.
  if (nom.startsWith(QLatin1String("wayland"))) return !environnement.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
  return true;
}

// The command-line operations on the service, which end the run before any window.
bool OperationDeService(const QStringList& arguments) {
  static const QStringList operations{QStringLiteral("InstallerServiceNT"), QStringLiteral("DesinstallerServiceNT"),
                                      QStringLiteral("DesinstallerServicesNTCorvane")};
  // Starts at 1 because argument 0 is the program itself. One leading character is removed, so
  // -InstallerServiceNT and /InstallerServiceNT match but --InstallerServiceNT does not.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a == QLatin1String("--")) break;  // the program reads nothing beyond
    if (a.size() > 1 && (a[0] == u'-' || a[0] == u'/') && operations.contains(a.mid(1))) return true;
  }
  return false;
}

}  // namespace

// Service requests win over any display setting. Then the -platform argument replaces
// QT_QPA_PLATFORM, the last one given counting, and a -platform without a value is ignored.
bool TFabriqueFenetresEcrans::ProgrammeAvecEcrans(const QStringList& arguments,
                                                  const QProcessEnvironment& environnement) {
  if (TServiceNTCorvane::ArgumentsDemandentService(arguments) || OperationDeService(arguments)) return false;
  QString plateformes = environnement.value(QStringLiteral("QT_QPA_PLATFORM"));
  for (qsizetype i = 1; i + 1 < arguments.size(); ++i)
    if (arguments[i] == QLatin1String("-platform") || arguments[i] == QLatin1String("--platform"))
      plateformes = arguments[i + 1];
  if (!plateformes.trimmed().isEmpty()) {
    // One usable name is enough: "xcb;wayland" with only WAYLAND_DISPLAY set gives true.
    const QStringList noms = plateformes.split(u';', Qt::SkipEmptyParts);
    return std::any_of(noms.begin(), noms.end(),
                       [&](const QString& nom) { return PlateformeAvecFenetres(nom, environnement); });
  }
  return !environnement.value(QStringLiteral("DISPLAY")).isEmpty() ||
         !environnement.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
}

TQtApplicationEcrans::TQtApplicationEcrans(int& argc, char** argv) : TApplicationProtegee<QApplication>(argc, argv) {
  // Closing or hiding the last window must not end the loop; the main window does that through
  // TerminerApplication.
  setQuitOnLastWindowClosed(false);
  TTraductionsQt::Installer();
}

std::unique_ptr<IEcranPrincipalRelais> TFabriqueFenetresEcrans::CreerEcranPrincipal() {
  if (!AvecEcrans()) return TFabriqueFenetresSansEcran::CreerEcranPrincipal();
  return std::make_unique<TEcranPrincipalRelais>();
}

IPtr<IInterface> TFabriqueFenetresEcrans::CreerGestionSkin(const QString& fichierSkin) {
  if (!AvecEcrans()) return TFabriqueFenetresSansEcran::CreerGestionSkin(fichierSkin);
  return IPtr<IInterface>(IPtr<IGestionSkin>(Creer<TGestionSkinRelais>(fichierSkin)));
}

IPtr<IInterface> TFabriqueFenetresEcrans::CreerMonsieurFiche() {
  if (!AvecEcrans()) return TFabriqueFenetresSansEcran::CreerMonsieurFiche();
  return IPtr<IInterface>(IPtr<IMonsieurFiche>(Creer<TMonsieurFiche>()));
}

IPtr<IInterface> TFabriqueFenetresEcrans::CreerGestionCacheImages() {
  if (!AvecEcrans()) return TFabriqueFenetresSansEcran::CreerGestionCacheImages();
  return IPtr<IInterface>(IPtr<IGestionCacheImages>(Creer<TGestionCacheImages>()));
}

// The leading :: is needed to reach the free function; without it the method would call itself
// without end.
void TFabriqueFenetresEcrans::Patienter(const QString& texte, const std::function<void()>& travail) {
  if (!AvecEcrans()) return TFabriqueFenetresSansEcran::Patienter(texte, travail);
  ::Patienter(texte, travail);
}

IPtr<IProgression> TFabriqueFenetresEcrans::CreerPatience(const QString& texte, uint8_t options) {
  if (!AvecEcrans()) return TFabriqueFenetresSansEcran::CreerPatience(texte, options);
  // Stays null when there is no skin manager, and the progress window is then created without skin
  // data.
  TKrbsSkinData* skin = nullptr;
  if (auto gestion = GetGestionSkin()) skin = gestion->GetSkinDataPrincipale();
  return IPtr<IProgression>(TKrSkinPatience::CreerAvecTexte(texte, options, skin));
}

void TFabriqueFenetresEcrans::TerminerSaisieDynamique() { (void)::TerminerSaisieDynamique(false); }
