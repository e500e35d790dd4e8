/*
 * Runs the help box for an identifier: a standalone editor is built with the current skin, loads
 * the resource, and its dialog is executed modally. The editor owns the dialog and lives until the
 * call returns, so both go on each way out, exceptions included.
 */
#include "ui/aide/MonsieurFiche.h"

#include <memory>

#include "foundation/application/ApplicationBibliotheque.h"
#include "foundation/trace/Trace.h"
#include "ui/aide/KrCadreTraductionEditeur.h"
#include "ui/skin/I_GestionSkin.h"

void (*TMonsieurFiche::AvantAffichage)(TKrTraductionEditeur* AEditeur) = nullptr;

// Failures (missing or unreadable resource) give 0 without a message, and are traced.
int TMonsieurFiche::AfficherFiche(const QString& AIdentifiant) {
  if (AIdentifiant.isEmpty()) return 0;
  try {
    TKrbsSkinData* skin = nullptr;
    if (IPtr<IGestionSkin> gestion = GetGestionSkin()) skin = gestion->GetSkinData(1);
    auto editeur = std::make_unique<TKrTraductionEditeur>(nullptr, true, skin);
    editeur->ChargerDepuisRessource(AIdentifiant);
    TBoiteEditeur* dialogue = editeur->Dialogue();
    // A document of type KrAucun has a bare frame and no dialog to execute.
    if (dialogue == nullptr) return 0;
    if (AvantAffichage != nullptr) AvantAffichage(editeur.get());
    return dialogue->exec();
  } catch (...) {
    Traceur::TracerChaine(TraceurGlobal(), QStringLiteral("Aide ") + AIdentifiant + QStringLiteral(" : ") +
                                               MessageException(std::current_exception()));
    return 0;
  }
}

QString TMonsieurFiche::TitreFiche(const QString& AIdentifiant) { return TitreAide(AIdentifiant); }

void EnregistrerMonsieurFiche() {
  // A service registered earlier, whichever it is, stays in place.
  if (GetMonsieurFiche() != nullptr) return;
  TSingletonDictionnaireExtensions::AjouterExtension(IMonsieurFiche::IID, IPtr<IMonsieurFiche>(Creer<TMonsieurFiche>()));
}
