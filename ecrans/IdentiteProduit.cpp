/*
 * Copies the registered application information into a plain structure; with nothing registered,
 * the structure keeps its defaults and Connue stays false.
 */
#include "ecrans/IdentiteProduit.h"

#include "foundation/application/ApplicationCorvane.h"

TIdentiteProduit IdentiteProduit() {
  TIdentiteProduit identite;
  const IPtr<IInformationApplication> info = GetInformationApplication();
  if (!info) return identite;
  identite.Connue = true;
  identite.Version = info->GetVersion();
  identite.Produit = info->GetProduit();
  identite.Composant = info->GetComposant();
  identite.CodeLangue = info->GetCodeLangue();
  identite.Annee = info->GetAnnee();
  return identite;
}
