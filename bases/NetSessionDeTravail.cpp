/*
 * Raises and clears the session's modified flag, firing the change event only when the flag really
 * switches from one state to the other.
 */
#include "bases/NetSessionDeTravail.h"

void TNetSessionDeTravail::SignalerModification() {
  if (FModifiee || !SuiviActif()) return;
  FModifiee = true;
  const IPtr<TNetSessionDeTravail> garde(this);
  FSurChangement.Invoke(this);
}

void TNetSessionDeTravail::FinModification() {
  if (!FModifiee) return;
  FModifiee = false;
  const IPtr<TNetSessionDeTravail> garde(this);
  FSurChangement.Invoke(this);
}
