/*
 * Passes network error text to the shared timed box, OK button only.
 */
#include "communication/frames/MessagesTcp.h"

#include "foundation/application/KrMessagesAvecDelai.h"

void AfficherErreurReseauAvecDelai(const QString& aTexte) {
  AfficherMessageAvecDelai(aTexte, QString(), 5000, GB_Information, BM_Ok);
}
