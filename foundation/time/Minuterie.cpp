#include "foundation/time/Minuterie.h"

#include <utility>

void TMinuterie::Demarrer(int64_t ms, bool periodique) {
  Arreter();
  FIntervalle = ms;
  FPeriodique = periodique;
  FHorloge = GetHorloge();
  FNumero = FHorloge->Armer(ms, periodique, [this] { Echeance(); });
}

void TMinuterie::Arreter() {
  if (FNumero == 0) return;
  const uint64_t numero = std::exchange(FNumero, 0);
  const IPtr<IHorloge> horloge = std::move(FHorloge);
  horloge->Desarmer(numero);
}

void TMinuterie::Echeance() {
  // The clock has already let go of a single-shot timer (FHorloge stays until the next start:
  // this runs inside the clock).
  if (!FPeriodique) FNumero = 0;
  SurEcheance.Invoke(this);  // may stop, restart or destroy this timer
}
