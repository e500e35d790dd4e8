/*
 * Holds a hash from identifier to interlocutor, where an object registered under several
 * identifiers is referenced once for each.
 */
#include "communication/endpoints/GestionnaireInterlocuteurs.h"

#include "foundation/kernel/KrExceptions.h"
#include "foundation/text/KrFormat.h"
#include "foundation/kernel/ResourceStrings.h"


void TGestionnaireInterlocuteurs::EnregistrerInterlocuteur(const QList<int32_t>& ids,
                                                           const IPtr<IInterlocuteur>& interlocuteur) {
  for (const int32_t id : ids) {
    // Identifiers inserted before the duplicate stay registered when this raises: with {4, 7, 4},
    // both 4 and 7 remain.
    if (FInterlocuteurs.contains(id))
      throw EListError(LoadResString(RTLConsts_RS_DoublonsNonAutorises));
    FInterlocuteurs.insert(id, interlocuteur);
  }
}

bool TGestionnaireInterlocuteurs::ChercherInterlocuteur(int32_t id, IPtr<IInterlocuteur>& interlocuteur) {
  // An unknown identifier gives null, so the caller's earlier reference is overwritten even when
  // the answer is false.
  interlocuteur = FInterlocuteurs.value(id);
  return static_cast<bool>(interlocuteur);
}

void TGestionnaireInterlocuteurs::ViderInterlocuteurs() {
  auto anciens = std::move(FInterlocuteurs);
  FInterlocuteurs.clear();
  anciens.clear();  // releases every reference after the table is already empty
}
