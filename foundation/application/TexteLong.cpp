/*
 * Passes a title and a long text to a replaceable routine; the default, installed on first use,
 * shows them through AfficherMessage with an Ok button.
 */
#include "foundation/application/TexteLong.h"

#include "foundation/application/KrMessagesAvecDelai.h"

TypeAfficherTexteLong CrochetAfficherTexteLong = nullptr;

void AfficherTexteLong(const QString& Titre, const QString& Texte) {
  if (!CrochetAfficherTexteLong) CrochetAfficherTexteLong = &AfficherTexteLongParDefaut;
  CrochetAfficherTexteLong(Titre, Texte);
}

void AfficherTexteLongParDefaut(const QString& Titre, const QString& Texte) {
  AfficherMessage(true, Texte, Titre, GB_Simple, BM_Ok);
}
