#include "foundation/time/Minuterie.h"

#include <algorithm>
#include <utility>

void TMinuterie::Demarrer(int64_t ms, bool periodique) {
  Arreter();
  FIntervalle = ms;
  FPeriodique = periodique;
  FHorloge = GetHorloge();
  Armer(ms);
}

void TMinuterie::Armer(int64_t ms) {
  if (!FPeriodique) FEcheanceArmee = FHorloge->MillisecondesEcoulees() + std::max<int64_t>(ms, 0);
  FNumero = FHorloge->Armer(ms, FPeriodique, [this] { Echeance(); });
}

void TMinuterie::Repousser(int64_t ms) {
  if (FNumero == 0 || FPeriodique) {
    Demarrer(ms, false);
    return;
  }
  const int64_t echeance = FHorloge->MillisecondesEcoulees() + std::max<int64_t>(ms, 0);
  if (echeance < FEcheanceArmee) {
    Demarrer(ms, false);  // sooner than armed: armed again
    return;
  }
  FIntervalle = ms;
  FEcheanceRepoussee = echeance > FEcheanceArmee ? echeance : AucuneEcheance;
}

void TMinuterie::Arreter() {
  FEcheanceRepoussee = AucuneEcheance;
  if (FNumero == 0) return;
  const uint64_t numero = std::exchange(FNumero, 0);
  const IPtr<IHorloge> horloge = std::move(FHorloge);
  horloge->Desarmer(numero);
}

void TMinuterie::Echeance() {
  // The clock has already let go of a single-shot timer (FHorloge stays until the next start:
  // this runs inside the clock).
  if (!FPeriodique) {
    FNumero = 0;
    if (FEcheanceRepoussee != AucuneEcheance) {
      // Put off since it was armed: armed again for what is left, silently.
      const int64_t reste = std::exchange(FEcheanceRepoussee, AucuneEcheance) - FHorloge->MillisecondesEcoulees();
      if (reste > 0) {
        Armer(reste);
        return;
      }
    }
  }
  SurEcheance.Invoke(this);  // may stop, restart or destroy this timer
}
