/*
 * Puts a skin manager in force for the box tests, on a generated default skin, and forces service
 * mode; both last as long as their objects.
 */
#include "ContexteSkinBoites.h"

#include "foundation/kernel/DictionnaireExtensions.h"
#include "ui/skin/FichierSkin.h"
#include "ui/skin/SkinDefaut.h"

TGestionSkinBoites::TGestionSkinBoites(const TJeuxCouleurs& AJeu) {
  TKrbsSkinData skin;
  GenererSkinDefaut(skin);
  // The file is written before the manager that receives its name is created.
  EcrireFichierSkin(skin, FContexte.Dossier(QStringLiteral("exe")) + u'/' + QLatin1String(KNomFichierSkin));
  FGestion = IPtr<TGestionSkinRelais>(Creer<TGestionSkinRelais>(QString::fromLatin1(KNomFichierSkin), nullptr, false));
  TSingletonDictionnaireExtensions::AjouterExtension(IGestionSkin::IID, IPtr<IGestionSkin>(FGestion.get()));
  // The scheme goes to skin 1, the one SkinData answers.
  FGestion->SetJeuCouleurs(1, AJeu);
}

TGestionSkinBoites::~TGestionSkinBoites() { TSingletonDictionnaireExtensions::SupprimerExtension(IGestionSkin::IID); }

TKrbsSkinData* TGestionSkinBoites::SkinData() const { return FGestion->GetSkinData(1); }

TModeServiceImpose::TModeServiceImpose() : FAvant(CrochetModeService) {
  // The former hook, saved in FAvant, comes back on destruction.
  CrochetModeService = [] { return true; };
}

TModeServiceImpose::~TModeServiceImpose() { CrochetModeService = FAvant; }
