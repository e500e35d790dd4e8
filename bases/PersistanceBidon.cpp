/*
 * Applies creations, changes and deletions directly to the table, giving each new record a fresh
 * ident and turning a refusal into an exception.
 */
#include "bases/PersistanceBidon.h"

uint32_t TPersistanceBidonPourIdentsAuto::Creer(void* enregistrement) {
  const uint32_t ident = FTable->NouvelIdent();
  FTable->SetIdent(enregistrement, ident);
  const uint32_t numero = FTable->CreerArticle(enregistrement);
  if (numero == 0) {
    // Takes the ident back after a refusal: if 8 was drawn, the last ident is set to 7.
    FTable->SetDernierIdent(ident - 1);
    throw EExceptionCreationImpossible(FTable->NomClasse());
  }
  return numero;
}

void TPersistanceBidonPourIdentsAuto::Modifier(uint32_t numero, const void* enregistrement) {
  if (!FTable->ModifierArticle(numero, enregistrement)) throw EExceptionModificationImpossible();
}

void TPersistanceBidonPourIdentsAuto::Supprimer(uint32_t numero) {
  if (!FTable->SupprimerArticle(numero)) throw EExceptionArticleInexistant(FTable, numero);
}
