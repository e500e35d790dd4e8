#include "foundation/time/Horloge.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>
#include <QTimerEvent>
#include <algorithm>
#include <chrono>
#include <climits>
#include <ctime>
#include <memory>
#include <unordered_map>

#include "foundation/kernel/Assertions.h"
#include "foundation/kernel/ObjetInterfacable.h"

KR_RESOURCESTRING(Horloge_RS_HorsFilPrincipal, "Minuterie armée hors du fil principal");

namespace {

// The Qt timers of the system clock. One object receives every timer event; each timer is
// known by its own number, never by Qt's id (Qt reuses ids once a timer is killed). Delays
// longer than a Qt timer takes run as a chain of shorter ones.
class TRecepteurMinuteries : public QObject {
 public:
  uint64_t Armer(int64_t ms, bool periodique, std::function<void()> echeance) {
    const uint64_t numero = ++FDernierNumero;
    TMinuteurQt m;
    m.Intervalle = std::max<int64_t>(ms, periodique ? 1 : 0);
    m.Periodique = periodique;
    m.Echeance = std::make_shared<std::function<void()>>(std::move(echeance));
    m.Restant = m.Intervalle;
    FMinuteurs.emplace(numero, std::move(m));
    Lancer(numero, FMinuteurs.at(numero));
    return numero;
  }

  void Desarmer(uint64_t numero) {
    const auto it = FMinuteurs.find(numero);
    if (it == FMinuteurs.end()) return;
    killTimer(it->second.IdQt);
    FParIdQt.erase(it->second.IdQt);
    FMinuteurs.erase(it);
  }

 protected:
  void timerEvent(QTimerEvent* e) override {
    const auto id = FParIdQt.find(e->timerId());
    if (id == FParIdQt.end()) {
      killTimer(e->timerId());
      return;
    }
    const uint64_t numero = id->second;
    TMinuteurQt& m = FMinuteurs.at(numero);
    if (m.Restant > 0) {
      // One piece of a long delay has run: on to the next piece.
      Relancer(numero, m);
      return;
    }
    const auto echeance = m.Echeance;  // the callback may disarm the timer
    if (!m.Periodique)
      Desarmer(numero);
    else if (m.Intervalle > INT_MAX) {
      m.Restant = m.Intervalle;
      Relancer(numero, m);
    }
    (*echeance)();
  }

 private:
  struct TMinuteurQt {
    int64_t Intervalle = 0;
    bool Periodique = false;
    std::shared_ptr<std::function<void()>> Echeance;
    int64_t Restant = 0;  // what is left of the delay after the piece under way
    int64_t Morceau = 0;  // the piece under way
    int IdQt = 0;
  };

  // Starts the next piece of the delay: a repeating Qt timer when the whole period fits.
  void Lancer(uint64_t numero, TMinuteurQt& m) {
    m.Morceau = std::min<int64_t>(m.Restant, INT_MAX);
    m.Restant -= m.Morceau;
    m.IdQt = startTimer(std::chrono::milliseconds(m.Morceau), Qt::PreciseTimer);
    FParIdQt.emplace(m.IdQt, numero);
  }
  void Relancer(uint64_t numero, TMinuteurQt& m) {
    killTimer(m.IdQt);
    FParIdQt.erase(m.IdQt);
    Lancer(numero, m);
  }

  uint64_t FDernierNumero = 0;
  std::unordered_map<uint64_t, TMinuteurQt> FMinuteurs;
  std::unordered_map<int, uint64_t> FParIdQt;
};

class THorlogeSysteme : public TObjetInterfacable, public virtual IHorloge {
 public:
  THorlogeSysteme() : TObjetInterfacable(false) { FDepart.start(); }
  KR_INTERFACES(TObjetInterfacable, IHorloge)

  QDateTime Maintenant() override { return QDateTime::currentDateTime(); }
  // The wall clock and the system's local time as Qt reads them, without a QDateTime (the
  // black list reads it at every check; within one second without converting again).
  TDateTime MaintenantDateTime() override {
    timespec ts{};
    TDateTime valeur = 0;
    if (clock_gettime(CLOCK_REALTIME, &ts) != 0 || !TDateTimeDepuisMomentSysteme(ts, valeur))
      return IHorloge::MaintenantDateTime();
    return valeur;
  }
  int64_t MillisecondesEcoulees() override { return FDepart.elapsed(); }

  uint64_t Armer(int64_t ms, bool periodique, std::function<void()> echeance) override {
    const QCoreApplication* app = QCoreApplication::instance();
    KR_ASSERT(app && QThread::currentThread() == app->thread(), LoadResString(Horloge_RS_HorsFilPrincipal));
    if (!FRecepteur) FRecepteur = std::make_unique<TRecepteurMinuteries>();
    return FRecepteur->Armer(ms, periodique, std::move(echeance));
  }
  void Desarmer(uint64_t numero) override {
    if (FRecepteur) FRecepteur->Desarmer(numero);
  }

 private:
  QElapsedTimer FDepart;
  std::unique_ptr<TRecepteurMinuteries> FRecepteur;  // made at the first timer, on the main thread
};

}  // namespace

IPtr<IHorloge> HorlogeSysteme() {
  // Never freed: timers and readings may come until the process ends.
  static THorlogeSysteme* const horloge = Creer<THorlogeSysteme>();
  return IPtr<IHorloge>(horloge);
}

IPtr<IHorloge> GetHorloge() {
  IPtr<IHorloge> h = GetExtensionAs<IHorloge>();
  return h ? h : HorlogeSysteme();
}

void InstallerHorloge(const IPtr<IHorloge>& horloge) {
  TSingletonDictionnaireExtensions::SupprimerExtension(IHorloge::IID);
  TSingletonDictionnaireExtensions::AjouterExtension(IHorloge::IID, horloge ? horloge : HorlogeSysteme());
}
