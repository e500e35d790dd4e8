#include "ecrans/FabriqueFenetresEcrans.h"

#include <QApplication>

#include "ecrans/EcranPrincipalRelais.h"
#include "ui/aide/MonsieurFiche.h"
#include "ui/graphics/GestionCacheImages.h"
#include "ui/patience/KrMerePatience.h"
#include "ui/patience/Patience.h"
#include "ui/saisie/I_Saisies.h"
#include "ui/skin/GestionSkin.h"

bool TFabriqueFenetresEcrans::AvecEcrans() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr && !ApplicationEnModeService();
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

void TFabriqueFenetresEcrans::Patienter(const QString& texte, const std::function<void()>& travail) {
  if (!AvecEcrans()) return TFabriqueFenetresSansEcran::Patienter(texte, travail);
  ::Patienter(texte, travail);
}

IPtr<IProgression> TFabriqueFenetresEcrans::CreerPatience(const QString& texte, uint8_t options) {
  if (!AvecEcrans()) return TFabriqueFenetresSansEcran::CreerPatience(texte, options);
  TKrbsSkinData* skin = nullptr;
  if (auto gestion = GetGestionSkin()) skin = gestion->GetSkinDataPrincipale();
  return IPtr<IProgression>(TKrSkinPatience::CreerAvecTexte(texte, options, skin));
}

void TFabriqueFenetresEcrans::TerminerSaisieDynamique() { (void)::TerminerSaisieDynamique(false); }
