#pragma once
// TMinuterie: a single-shot or periodic timer of the main thread, on the program's clock
// (Horloge.h). SurEcheance fires at each expiry.
//
//   TMinuterie inactivite;
//   inactivite.DefinirTag(ident);
//   inactivite.SurEcheance.Add(this, &TTransport::SurInactivite);
//   inactivite.Demarrer(120000, false);
//
// Demarrer arms the timer on the clock in force at that moment and Arreter disarms it there.
// Once Arreter (or the destructor) has run, SurEcheance never fires for the earlier start. A
// handler may stop, restart or destroy the timer that fires (nothing of the timer is touched
// after the event); a single-shot timer is no longer active when its event fires. Main thread
// only. Not copyable: the clock holds its address while it runs.

#include <QtGlobal>
#include <cstdint>

#include "foundation/kernel/MulticastEvent.h"
#include "foundation/time/Horloge.h"

class TMinuterie {
 public:
  TMinuterie() = default;
  ~TMinuterie() { Arreter(); }
  Q_DISABLE_COPY_MOVE(TMinuterie)

  // (Re)starts the timer: first expiry in `ms` milliseconds (a negative delay counts as 0),
  // then every `ms` milliseconds when `periodique` (at least 1).
  void Demarrer(int64_t ms, bool periodique);
  void Arreter();

  [[nodiscard]] bool Active() const { return FNumero != 0; }
  // The delay of the last start.
  [[nodiscard]] int64_t Intervalle() const { return FIntervalle; }
  [[nodiscard]] bool Periodique() const { return FPeriodique; }
  // A value of the owner's, carried for the handlers (e.g. the ident of a connection).
  [[nodiscard]] int64_t Tag() const { return FTag; }
  void DefinirTag(int64_t tag) { FTag = tag; }

  TMulticastEvent<TMinuterie*> SurEcheance;

 private:
  void Echeance();

  IPtr<IHorloge> FHorloge;  // the clock the timer runs on while active
  uint64_t FNumero = 0;
  int64_t FIntervalle = 0;
  bool FPeriodique = false;
  int64_t FTag = 0;
};
