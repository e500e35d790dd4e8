/*
 * Fans calls out to the journals that Preparer creates. Entries reach only enabled journals, while
 * categories and levels reach disabled ones too; before Preparer the slots are empty and entries
 * go nowhere.
 */
#include "foundation/journal/Journaux.h"

#include "foundation/journal/JournalEvenementsHTML.h"
#include "foundation/journal/JournalEvenementsWindows.h"

namespace {

bool PositionValide(int position) { return position >= 0 && position < TJournaux::NombreJournaux; }

}  // namespace

void TJournaux::Preparer() {
  // A second call replaces both journals with new ones, and categories declared earlier are not
  // passed on to them.
  FJournaux[0] = IPtr<IJournalEvenements>(Creer<TJournalEvenementsHTML>());
  FJournaux[1] = IPtr<IJournalEvenements>(Creer<TJournalEvenementsWindows>());
}

void TJournaux::AjouterEvenement(const QString& categorie, const QString& genre, const QString& titre,
                                 const QString& detail, int niveau) {
  for (int i = 0; i < NombreJournaux; ++i)
    if (FJournaux[i] && FActifs[i]) FJournaux[i]->AjouterEvenement(categorie, genre, titre, detail, niveau);
}

void TJournaux::DeclarerCategorie(const QString& ident, const QString& nom, const QString& description,
                                  bool obligatoire, int niveauMax, int niveau) {
  // FActifs is not consulted, so a journal that is disabled now still knows the categories once it
  // is enabled again.
  for (const auto& j : FJournaux)
    if (j) j->DeclarerCategorie(ident, nom, description, obligatoire, niveauMax, niveau);
}

void TJournaux::SetNiveauActivation(const QString& categorie, int niveau) {
  for (const auto& j : FJournaux)
    if (j) j->SetNiveauActivation(categorie, niveau);
}

void TJournaux::SetJournalActif(int position, bool actif) {
  if (PositionValide(position)) FActifs[position] = actif;
}

IPtr<IJournalEvenements> TJournaux::GetJournal(int position) {
  // A position other than 0 or 1 gives an empty pointer instead of reading outside the array,
  // which the three methods below rely on.
  return PositionValide(position) ? FJournaux[position] : IPtr<IJournalEvenements>();
}

QString TJournaux::GetNomFichier(int position) {
  // The system journal does not offer the file interface, so position 1 gives an empty name.
  const auto f = Interroger<IJournalEvenementsFichier>(GetJournal(position));
  return f ? f->GetNomFichier() : QString();
}

QIODevice* TJournaux::GetFlux(int position) {
  const auto f = Interroger<IJournalEvenementsFichier>(GetJournal(position));
  return f ? f->GetFlux() : nullptr;
}

void TJournaux::Afficher(int position) {
  if (const auto j = GetJournal(position)) j->Afficher();
}
