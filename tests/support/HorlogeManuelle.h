#pragma once
// A clock that moves only when the test says so, and the fixture that puts one in force.
//
//   THorlogeManuelleInstallee horloge(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)));
//   TMinuterie m;  m.Demarrer(1000, false);
//   horloge->Avancer(999);   // nothing
//   horloge->Avancer(1);     // m fires
//
// Avancer fires the timers that fall due, in the order of their expiries (timers due at the
// same millisecond in the order they were armed); while a callback runs, the clock reads the
// callback's expiry. A periodic timer is re-armed before its callback runs, so the callback
// may stop it. Timers armed by a callback fire within the same Avancer when they fall due.

#include <QDateTime>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/kernel/ObjetInterfacable.h"
#include "foundation/time/Horloge.h"

class THorlogeManuelle : public TObjetInterfacable, public virtual IHorloge {
 public:
  explicit THorlogeManuelle(const QDateTime& maintenant = QDateTime(QDate(2026, 1, 5), QTime(8, 0)));
  KR_INTERFACES(TObjetInterfacable, IHorloge)

  QDateTime Maintenant() override;
  int64_t MillisecondesEcoulees() override;
  uint64_t Armer(int64_t ms, bool periodique, std::function<void()> echeance) override;
  void Desarmer(uint64_t numero) override;

  // Sets the date and time (the monotonic count and the timers do not move, as when a
  // system's date is changed).
  void DefinirMaintenant(const QDateTime& maintenant);
  // Moves time forward by `ms` (a negative value counts as 0), firing the timers due.
  void Avancer(int64_t ms);
  // From now on, every reading (Maintenant or MillisecondesEcoulees) moves the clock by `ms`
  // once it has answered, without firing timers (the next Avancer fires those that fell due).
  void DefinirPasParLecture(int64_t ms) { FPasParLecture = ms; }

  [[nodiscard]] int NombreMinuteriesArmees() const;

 private:
  struct TArmee {
    uint64_t Numero;
    int64_t Echeance;  // on the monotonic count
    uint64_t Ordre;    // arming order, for timers due at the same millisecond
    int64_t Intervalle;
    bool Periodique;
    std::shared_ptr<std::function<void()>> Appel;
  };

  void Lire();

  QDateTime FReference;   // the date and time at FEcouleReference
  int64_t FEcouleReference = 0;
  int64_t FEcoule = 0;
  int64_t FPasParLecture = 0;
  uint64_t FDernierNumero = 0;
  uint64_t FDernierOrdre = 0;
  std::vector<TArmee> FArmees;
};

// Puts a manual clock in force for the life of the object; the clock in force before it
// comes back afterwards.
class THorlogeManuelleInstallee {
 public:
  explicit THorlogeManuelleInstallee(const QDateTime& maintenant = QDateTime(QDate(2026, 1, 5), QTime(8, 0)));
  ~THorlogeManuelleInstallee();
  THorlogeManuelleInstallee(const THorlogeManuelleInstallee&) = delete;
  THorlogeManuelleInstallee& operator=(const THorlogeManuelleInstallee&) = delete;

  THorlogeManuelle* operator->() const { return FHorloge.get(); }
  THorlogeManuelle& operator*() const { return *FHorloge; }

 private:
  IPtr<THorlogeManuelle> FHorloge;
  IPtr<IHorloge> FAvant;
};
