/*
 * Keeps simulated time as a millisecond count, FEcoule, from which both readings and all timer
 * expiries derive. Armer stores expiries on that count, and Avancer moves it from one due timer to
 * the next up to its target.
 */
#include "support/HorlogeManuelle.h"

#include <algorithm>

THorlogeManuelle::THorlogeManuelle(const QDateTime& maintenant) : FReference(maintenant) {}

void THorlogeManuelle::Lire() { FEcoule += FPasParLecture; }

QDateTime THorlogeManuelle::Maintenant() {
  // With a reference of 08:00:00 set at count 500, a count of 1500 reads 08:00:01.
  const QDateTime r = FReference.addMSecs(FEcoule - FEcouleReference);
  Lire();
  return r;
}

int64_t THorlogeManuelle::MillisecondesEcoulees() {
  const int64_t r = FEcoule;
  Lire();
  return r;
}

void THorlogeManuelle::DefinirMaintenant(const QDateTime& maintenant) {
  FReference = maintenant;
  FEcouleReference = FEcoule;
}

uint64_t THorlogeManuelle::Armer(int64_t ms, bool periodique, std::function<void()> echeance) {
  // A periodic interval of 0 would stay due forever and Avancer would never end, hence the minimum
  // of 1.
  const int64_t intervalle = std::max<int64_t>(ms, periodique ? 1 : 0);
  FArmees.push_back({++FDernierNumero, FEcoule + intervalle, ++FDernierOrdre, intervalle, periodique,
                     std::make_shared<std::function<void()>>(std::move(echeance))});
  return FDernierNumero;
}

void THorlogeManuelle::Desarmer(uint64_t numero) {
  std::erase_if(FArmees, [numero](const TArmee& a) { return a.Numero == numero; });
}

int THorlogeManuelle::NombreMinuteriesArmees() const { return static_cast<int>(FArmees.size()); }

void THorlogeManuelle::Avancer(int64_t ms) {
  const int64_t cible = FEcoule + std::max<int64_t>(ms, 0);
  for (;;) {
    const auto prochaine = std::min_element(FArmees.begin(), FArmees.end(), [](const TArmee& a, const TArmee& b) {
      return a.Echeance != b.Echeance ? a.Echeance < b.Echeance : a.Ordre < b.Ordre;
    });
    if (prochaine == FArmees.end() || prochaine->Echeance > cible) break;
    // Readings may already have moved the clock past this expiry; the maximum keeps it from going
    // back.
    FEcoule = std::max(FEcoule, prochaine->Echeance);
    // This shared copy keeps the callback alive if it disarms itself or arms timers that
    // reallocate FArmees.
    const auto appel = prochaine->Appel;
    if (prochaine->Periodique) {
      // Counted from the expiry, not the clock: a 1000 ms timer armed at 0 fires at 1000 and 2000
      // during Avancer(2500), then waits for 3000.
      prochaine->Echeance += prochaine->Intervalle;
      prochaine->Ordre = ++FDernierOrdre;
    } else {
      FArmees.erase(prochaine);
    }
    (*appel)();
  }
  FEcoule = std::max(FEcoule, cible);
}

THorlogeManuelleInstallee::THorlogeManuelleInstallee(const QDateTime& maintenant)
    : FHorloge(Creer<THorlogeManuelle>(maintenant)), FAvant(GetExtensionAs<IHorloge>()) {
  InstallerHorloge(FHorloge);
}

THorlogeManuelleInstallee::~THorlogeManuelleInstallee() { InstallerHorloge(FAvant); }
