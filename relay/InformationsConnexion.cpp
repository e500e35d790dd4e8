/*
 * Tells when an automatic reconnection attempt is due, from the period's start and its last marked
 * attempt; asking also closes a period that has lasted too long.
 */
#include "relay/InformationsConnexion.h"

#include "foundation/time/Horloge.h"

namespace {

constexpr double MillisecondesParMinute = 60000.0;

// The span between two readings of the clock, in minutes.
double Minutes(int64_t de, int64_t a) {
  return static_cast<double>(a >= de ? a - de : de - a) / MillisecondesParMinute;
}

}  // namespace

void TInformationsConnexion::SetConnecte(bool connecte) {
  FConnecte = connecte;
  // Closing leaves the times and a pending publication request untouched.
  if (!connecte) return;
  FPublierApresLogin = true;
  FDebut = MillisecondesEcoulees();
  FDerniereActivite = FDebut;
}

void TInformationsConnexion::MarquerActivite() {
  if (FConnecte) FDerniereActivite = MillisecondesEcoulees();
}

bool TInformationsConnexion::ConnexionValide(bool progressif, double inactiviteMinMinutes, double dureeMaxMinutes) {
  if (!FConnecte) return false;
  const int64_t maintenant = MillisecondesEcoulees();
  if (dureeMaxMinutes > 0 && Minutes(FDebut, maintenant) > dureeMaxMinutes) {
    SetConnecte(false);
    return false;
  }
  // Stays 0 until an attempt is marked, so the first one is due at once.
  const double actif = Minutes(FDebut, FDerniereActivite);
  const double inactif = Minutes(FDerniereActivite, maintenant);
  if (!(actif > 0)) return true;
  // The wait grows with the period: an attempt marked at minute 5 makes the next due at 10, then
  // 20.
  if (progressif) return inactif >= actif;
  return !(inactiviteMinMinutes > 0 && inactif < inactiviteMinMinutes);
}
