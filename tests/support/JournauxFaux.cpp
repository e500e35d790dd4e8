/*
 * Filters the recorded entries by title and swaps the fake journals into the extension dictionary
 * for the fixture's lifetime.
 */
#include "support/JournauxFaux.h"

std::vector<TJournauxFaux::TEntree> TJournauxFaux::EntreesDeTitre(const QString& titre) const {
  std::vector<TEntree> r;
  for (const TEntree& e : Entrees)
    if (e.Titre == titre) r.push_back(e);
  return r;
}

TJournauxFauxInstalles::TJournauxFauxInstalles()
    : FJournaux(Creer<TJournauxFaux>()), FAvant(GetJournauxEvenements()) {
  // FAvant was read in the initialiser list, before this removal, so the destructor still has the
  // earlier journals to put back.
  if (FAvant) TSingletonDictionnaireExtensions::SupprimerExtension(IJournauxEvenements::IID);
  TSingletonDictionnaireExtensions::AjouterExtension(IJournauxEvenements::IID,
                                                     IPtr<IJournauxEvenements>(FJournaux));
}

TJournauxFauxInstalles::~TJournauxFauxInstalles() {
  TSingletonDictionnaireExtensions::SupprimerExtension(IJournauxEvenements::IID);
  // With none registered before, the dictionary is left without journals.
  if (FAvant) TSingletonDictionnaireExtensions::AjouterExtension(IJournauxEvenements::IID, FAvant);
}
