#pragma once
// The program's one clock: the local date and time, elapsed milliseconds on a monotonic
// count, and the timers of the main thread's event loop. Every "now" and every timer of the
// program goes through the clock in force (GetHorloge), so that tests replace it with a
// manual clock and never wait for real time.
//
// The system clock (HorlogeSysteme) is installed by the foundation's registration; another
// clock is put in its place with InstallerHorloge. When no clock is installed (before the
// registrations, after the class finalisers) the system clock answers.
//
// Timers are usually reached through TMinuterie (Minuterie.h), which arms and disarms them on
// the clock in force when it starts.

#include <QDateTime>
#include <cstdint>
#include <functional>

#include "foundation/kernel/DictionnaireExtensions.h"
#include "foundation/kernel/Interfaces.h"
#include "foundation/time/KrDateTime.h"

class IHorloge : public virtual IInterface {
 public:
  KR_INTERFACE("{88D22489-C3D0-4B86-A833-70E1D9008AD0}");

  // The local date and time.
  [[nodiscard]] virtual QDateTime Maintenant() = 0;
  // The same as a TDateTime (the system clock reads it without building a QDateTime).
  [[nodiscard]] virtual TDateTime MaintenantDateTime() { return TDateTimeDepuisQDateTime(Maintenant()); }
  // Milliseconds on a monotonic count from an origin of the clock's own: only differences
  // mean something (elapsed time); setting the date and time does not move it.
  [[nodiscard]] virtual int64_t MillisecondesEcoulees() = 0;

  // Arms a timer of the main thread: `echeance` runs once `ms` milliseconds from now (a
  // negative delay counts as 0) and then, when `periodique`, every `ms` milliseconds (at
  // least 1) until the timer is disarmed. Answers the timer's number, never 0. Main thread
  // only.
  virtual uint64_t Armer(int64_t ms, bool periodique, std::function<void()> echeance) = 0;
  // Disarms a timer: from then on its callback is never called, even when it was due. A
  // number that is not armed (fired single-shot, already disarmed, 0) is ignored; a
  // callback may disarm its own timer or any other.
  virtual void Desarmer(uint64_t numero) = 0;
};

// The clock in force: the installed one, else the system clock. Never null.
[[nodiscard]] IPtr<IHorloge> GetHorloge();
// Puts `horloge` in force in place of the installed clock (null: the system clock again).
// Timers keep running on the clock they were armed on.
void InstallerHorloge(const IPtr<IHorloge>& horloge);
// The clock of the system (wall clock, monotonic count, timers over the Qt event loop); it
// lives as long as the process.
[[nodiscard]] IPtr<IHorloge> HorlogeSysteme();

// Shorthands reading the clock in force.
[[nodiscard]] inline QDateTime Maintenant() { return GetHorloge()->Maintenant(); }
[[nodiscard]] inline TDateTime MaintenantDateTime() { return GetHorloge()->MaintenantDateTime(); }
[[nodiscard]] inline int64_t MillisecondesEcoulees() { return GetHorloge()->MillisecondesEcoulees(); }
