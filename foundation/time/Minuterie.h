#pragma once
// TMinuterie: a single-shot or periodic timer of the main thread, on the program's clock
// (Horloge.h). SurEcheance fires at each expiry.
//
//   TMinuterie inactivite;
//   inactivite.DefinirTag(ident);
//   inactivite.SurEcheance.Add(this, &TTransport::SurInactivite);
//   inactivite.Demarrer(120000, false);
//
// Repousser moves a single-shot timer's expiry to a delay from now, as Demarrer would, without
// re-arming it on the clock each time: the later expiry is noted, and when the armed one comes
// first the timer arms itself again for what is left instead of firing. For a timer put off
// on every event of a busy flow (an inactivity delay restarted at each read), where arming
// costs far more than reading the clock.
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
  // Single-shot: the timer fires `ms` milliseconds from now (a negative delay counts as 0) and
  // not before, the same moment as Demarrer(ms, false) gives. An inactive or periodic timer is
  // started as by Demarrer(ms, false).
  void Repousser(int64_t ms);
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
  void Armer(int64_t ms);

  IPtr<IHorloge> FHorloge;  // the clock the timer runs on while active
  uint64_t FNumero = 0;
  // The expiry a Repousser asked for, on FHorloge's monotonic count, when later than the
  // armed one (AucuneEcheance otherwise).
  static constexpr int64_t AucuneEcheance = INT64_MIN;
  int64_t FEcheanceRepoussee = AucuneEcheance;
  int64_t FEcheanceArmee = 0;  // a single-shot timer's armed expiry, on the same count
  int64_t FIntervalle = 0;
  bool FPeriodique = false;
  int64_t FTag = 0;
};
